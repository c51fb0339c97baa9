#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <map>

class QAction;

// A named set of a program part's actions, as the shortcut editors see them:
// every action has a unique name in its collection. Actions added from
// outside belong to their Qt parents; actions the collection creates itself
// (addAction with a name only) belong to the collection, and removing one of
// those disposes of it, so that its shortcut stops working at once. An action
// that is destroyed leaves the collection.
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
    // Creates an action owned by the collection and adds it under the name.
    QAction *addAction(const QString &name);
    // Takes the action out; deletes it when the collection owns it.
    void removeAction(QAction *action);
    QAction *action(const QString &name) const;
    QList<QAction *> actions() const;

    // Gives the action its shortcut and keeps it as the action's default one.
    void setDefaultShortcut(QAction *action, const QKeySequence &shortcut);
    QKeySequence defaultShortcut(QAction *action) const;

private:
    // Takes the action out without deleting it; false when it was not in.
    bool takeAction(QAction *action);
    void forget(QObject *object);

    void insertEntry(quint64 key, const QString &name, QAction *action);
    void eraseEntry(quint64 key);

    QString m_componentName;
    QString m_displayName;
    // A program part may register thousands of actions (one per text
    // snippet, say): they are found by name and by action through hashes,
    // and kept in the order they were added under increasing keys.
    struct Entry {
        QString name;
        QAction *action;
    };
    std::map<quint64, Entry> m_entries;
    QHash<QString, quint64> m_byName;
    QHash<const QObject *, quint64> m_byAction;
    quint64 m_nextKey = 0;
};
