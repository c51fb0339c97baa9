#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractItemView;
class QTreeView;

namespace Ombrel
{
// Saves which collections of a view are expanded, selected and current, as
// keys ("c<id>"), and restores them later. A restore applies what it can at
// once; keys whose rows are not in the model yet are applied as the rows
// arrive, once per turn of the event loop in which rows arrived. When nothing is left to restore the saver deletes itself (later,
// through the event loop), so a caller that starts a restore need not keep
// it; it also goes when the view goes.
class OMBRELWIDGETS_EXPORT ETMViewStateSaver : public QObject
{
    Q_OBJECT
public:
    explicit ETMViewStateSaver(QObject *parent = nullptr);
    ~ETMViewStateSaver() override;

    void setView(QAbstractItemView *view);
    QAbstractItemView *view() const;

    QStringList expansionKeys() const;
    QStringList selectionKeys() const;
    QString currentIndexKey() const;

    void restoreExpanded(const QStringList &keys);
    void restoreSelection(const QStringList &keys);
    void restoreCurrentItem(const QString &key);

    // The key of a row and the row of a key in the view's model.
    static QString keyForIndex(const QModelIndex &index);
    QModelIndex indexForKey(const QString &key) const;

private:
    QModelIndexList indexesForKeys(const QStringList &keys) const;
    void processPending();
    void schedulePending();
    void checkDone();
    QTreeView *treeView() const;

    QPointer<QAbstractItemView> m_view;
    QStringList m_pendingExpanded;
    QStringList m_pendingSelection;
    QString m_pendingCurrent;
    bool m_watching = false;
    bool m_scheduled = false;
};
}
