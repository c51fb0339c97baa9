#pragma once

#include "travik_export.h"

#include "folders/hierarchicalfoldermatcher.h"

#include "ombrel/collection.h"
#include "ombrel/entityproxymodels.h"

#include <QRegularExpression>

#include <memory>

namespace Travik
{
// Orders a folder tree: in automatic mode each level by rank (the special
// folders first in a fixed order, accounts in the user's account order,
// virtual folders last, equal ranks by name); in manual mode in the order the
// user made by drag and drop, which the base keeps. Filters rows by the
// search wildcard or, while one is set, by a typed folder path.
class TRAVIK_EXPORT EntityCollectionOrderProxyModel : public Ombrel::EntityOrderProxyModel
{
    Q_OBJECT
public:
    explicit EntityCollectionOrderProxyModel(QObject *parent = nullptr);
    ~EntityCollectionOrderProxyModel() override;

    // Agent-instance identifiers of the accounts in the user's order.
    void setTopLevelOrder(const QStringList &order);
    [[nodiscard]] QStringList topLevelOrder() const;
    void clearRanks();
    void setManualSortingActive(bool active);
    [[nodiscard]] bool isManualSortingActive() const;
    void setFolderMatcher(const HierarchicalFolderMatcher &matcher);
    // What a typed path is matched against: a folder's name as it is (its
    // edit text), not the display text, which on an account row may add to
    // the name ("Work (Offline)", a quota warning) that the user did not
    // type, and which costs that addition for every row tested.
    static constexpr int FolderNameRole = Qt::EditRole;

    // Sets the search wildcard (as setFilterWildcard() does) in one change
    // of the layout instead of removing and inserting, range by range, the
    // rows it hides and brings: each range a model removes or inserts walks
    // the table of all its persistent indexes, and that table keeps the size
    // of the largest expansion a view ever held, also once the view is
    // collapsed. Persistent indexes follow the change as any change of the
    // layout; those of rows it hides become invalid without any removal
    // announced, so their holders let go of them first (keepsUnder()).
    void setFilterWildcardInOneLayout(const QString &pattern);
    // The expression setFilterWildcard() makes of a pattern.
    [[nodiscard]] QRegularExpression wildcardExpression(const QString &pattern) const;
    // Whether the proxy keeps a row of its source model under the search
    // expression given instead of its own: it passes, or a row below it
    // does. While a typed path is set the path decides, as it does for the
    // rows shown.
    [[nodiscard]] bool keepsUnder(const QRegularExpression &expression, const QModelIndex &sourceIndex) const;

    // How many ranges of rows, at most limit + 1, the proxy would hide or
    // bring if it filtered by after instead of before, counting at most one
    // for the rows of a parent that all change and one for each other row
    // that changes below a parent shown with both; limit + 1 while a typed
    // path is set. Read in the folder model below the proxies between: an
    // estimate of what changing the expression costs range by range, each
    // range walking every persistent index of the proxy.
    [[nodiscard]] int runsChangedBetween(const QRegularExpression &before, const QRegularExpression &after, int limit) const;

    // The rows its users hold persistent indexes to (a view's expanded,
    // current and selected rows): found without mapping every row, which
    // would map those below collapsed folders too.
    [[nodiscard]] QModelIndexList heldIndexes() const;

    // The rank a folder sorts by in automatic mode (smaller first).
    [[nodiscard]] int rankOf(const Ombrel::Collection &collection) const;

    void setSourceModel(QAbstractItemModel *sourceModel) override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

public Q_SLOTS:
    void slotSpecialCollectionsChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    struct SortKey;
    [[nodiscard]] SortKey sortKeyOf(const QModelIndex &sourceIndex) const;
    [[nodiscard]] const SortKey &cachedSortKey(const QModelIndex &sourceIndex) const;
    [[nodiscard]] bool keyLessThan(const SortKey &left, const SortKey &right) const;
    [[nodiscard]] bool acceptsRowUnder(const QRegularExpression &expression, int sourceRow, const QModelIndex &sourceParent) const;
    void connectIdentities();
    class Private;
    std::unique_ptr<Private> const d;
};
}
