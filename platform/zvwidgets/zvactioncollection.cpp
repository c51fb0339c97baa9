/*
 * Keeps actions findable by name and by pointer while listing them in the order they were added.
 * The ordered map holds the entries under increasing keys, and two hashes lead from a name or an
 * action to its key, so the three containers must change together, which insertEntry and
 * eraseEntry see to. An action that moves to another name first leaves its old entry. The
 * destroyed signal of an action leads to forget, which drops the entry.
 */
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
    const auto named = m_byName.constFind(name);
    if (named == m_byName.cend()) {
        // An action already here under another name loses that entry first, so it never stands
        // under two names. It then gets a new key and moves to the end of the order.
        takeAction(action);
        insertEntry(m_nextKey++, name, action);
        return action;
    }
    // The name keeps its place in the order. The action it stood for leaves
    // the collection without being deleted, even one the collection made.
    const quint64 key = named.value();
    // Read before eraseEntry, which removes both the entry and the hash node that the iterator
    // points to.
    QAction *previous = m_entries.at(key).action;
    if (previous != action) {
        disconnect(previous, nullptr, this, nullptr);
        eraseEntry(key);
        takeAction(action);
        // Reuses the old key: with a, b and c under 0, 1 and 2, a new action for b goes in under 1
        // and is still listed second.
        insertEntry(key, name, action);
    }
    return action;
}

QAction *ZvActionCollection::addAction(const QString &name)
{
    auto *action = new QAction(this);
    // The parent set in the line above is what removeAction later takes as the sign of ownership.
    action->setObjectName(name);
    return addAction(name, action);
}

void ZvActionCollection::removeAction(QAction *action)
{
    // An action that is not in the collection is left alone, even if it is a child. The entry is
    // gone before the delete, so the destroyed signal has nothing left to clean up.
    if (takeAction(action) && action->parent() == this) {
        delete action;
    }
}

bool ZvActionCollection::takeAction(QAction *action)
{
    const auto found = m_byAction.constFind(action);
    if (found == m_byAction.cend()) {
        return false;
    }
    disconnect(action, nullptr, this, nullptr);
    eraseEntry(found.value());
    return true;
}

void ZvActionCollection::insertEntry(quint64 key, const QString &name, QAction *action)
{
    m_entries.emplace(key, Entry{name, action});
    m_byName.insert(name, key);
    m_byAction.insert(action, key);
    connect(action, &QObject::destroyed, this, &ZvActionCollection::forget);
}

void ZvActionCollection::eraseEntry(quint64 key)
{
    // The key must exist, as the result is not checked. The map entry goes last because the hash
    // keys are read from it.
    const auto entry = m_entries.find(key);
    m_byName.remove(entry->second.name);
    m_byAction.remove(entry->second.action);
    m_entries.erase(entry);
}

QAction *ZvActionCollection::action(const QString &name) const
{
    const auto found = m_byName.constFind(name);
    return found == m_byName.cend() ? nullptr : m_entries.at(found.value()).action;
}

QList<QAction *> ZvActionCollection::actions() const
{
    QList<QAction *> list;
    list.reserve(qsizetype(m_entries.size()));
    // The map iterates by ascending key, which gives the order of adding.
    for (const auto &[key, entry] : m_entries) {
        list.append(entry.action);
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
    // The object is already partly destroyed here, so its pointer serves only as a hash key and is
    // not dereferenced.
    const auto found = m_byAction.constFind(object);
    if (found != m_byAction.cend()) {
        eraseEntry(found.value());
    }
}
