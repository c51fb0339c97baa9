#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;

// A named set of a program part's actions, as the shortcut editors see them:
// every action has a unique name in its collection. The collection does not
// own its actions (they belong to their Qt parents); an action that is
// destroyed leaves the collection.
class ZVWIDGETS_EXPORT ZvActionCollection : public QObject
{
    Q_OBJECT
public:
    explicit ZvActionCollection(QObject *parent = nullptr, const QString &componentName = QString());
    ~ZvActionCollection() override;

    QString componentName() const;
    void setComponentName(const QString &name);
    // Shown to the user in conflict questions; the component name when unset.
    QString componentDisplayName() const;
    void setComponentDisplayName(const QString &name);

    // Adds (or replaces) the action under the name; returns the action.
    QAction *addAction(const QString &name, QAction *action);
    void removeAction(QAction *action);
    QAction *action(const QString &name) const;
    QList<QAction *> actions() const;

private:
    void forget(QObject *object);

    QString m_componentName;
    QString m_displayName;
    QList<QPair<QString, QAction *>> m_actions;
};
