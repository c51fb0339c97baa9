#include "zvwidgets/zvactioncollection.h"

#include <QAction>
#include <QVariant>

namespace
{
// Kept on the action itself, so that it goes with the action.
constexpr char DefaultShortcutProperty[] = "zvDefaultShortcut";
}

ZvActionCollection::ZvActionCollection(QObject *parent, const QString &componentName)
    : QObject(parent)
    , m_componentName(componentName)
{
}

ZvActionCollection::~ZvActionCollection() = default;

QString ZvActionCollection::componentName() const
{
    return m_componentName;
}

void ZvActionCollection::setComponentName(const QString &name)
{
    m_componentName = name;
}

QString ZvActionCollection::componentDisplayName() const
{
    return m_displayName.isEmpty() ? m_componentName : m_displayName;
}

void ZvActionCollection::setComponentDisplayName(const QString &name)
{
    m_displayName = name;
}

QAction *ZvActionCollection::addAction(const QString &name, QAction *action)
{
    if (!action) {
        return nullptr;
    }
    for (auto &entry : m_actions) {
        if (entry.first == name) {
            if (entry.second != action) {
                disconnect(entry.second, nullptr, this, nullptr);
                entry.second = action;
                connect(action, &QObject::destroyed, this, &ZvActionCollection::forget);
            }
            return action;
        }
    }
    takeAction(action);
    m_actions.append({name, action});
    connect(action, &QObject::destroyed, this, &ZvActionCollection::forget);
    return action;
}

QAction *ZvActionCollection::addAction(const QString &name)
{
    auto *action = new QAction(this);
    action->setObjectName(name);
    return addAction(name, action);
}

void ZvActionCollection::removeAction(QAction *action)
{
    if (takeAction(action) && action->parent() == this) {
        delete action;
    }
}

bool ZvActionCollection::takeAction(QAction *action)
{
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        if (m_actions.at(i).second == action) {
            disconnect(action, nullptr, this, nullptr);
            m_actions.removeAt(i);
            return true;
        }
    }
    return false;
}

QAction *ZvActionCollection::action(const QString &name) const
{
    for (const auto &entry : m_actions) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return nullptr;
}

QList<QAction *> ZvActionCollection::actions() const
{
    QList<QAction *> list;
    list.reserve(m_actions.size());
    for (const auto &entry : m_actions) {
        list.append(entry.second);
    }
    return list;
}

void ZvActionCollection::setDefaultShortcut(QAction *action, const QKeySequence &shortcut)
{
    if (!action) {
        return;
    }
    action->setProperty(DefaultShortcutProperty, shortcut);
    action->setShortcut(shortcut);
}

QKeySequence ZvActionCollection::defaultShortcut(QAction *action) const
{
    return action ? action->property(DefaultShortcutProperty).value<QKeySequence>() : QKeySequence();
}

void ZvActionCollection::forget(QObject *object)
{
    m_actions.removeIf([object](const QPair<QString, QAction *> &entry) {
        return static_cast<QObject *>(entry.second) == object;
    });
}
