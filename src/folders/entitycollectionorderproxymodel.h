#pragma once

#include "travik_export.h"

#include "folders/hierarchicalfoldermatcher.h"

#include "ombrel/collection.h"
#include "ombrel/entityproxymodels.h"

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
    void connectIdentities();
    class Private;
    std::unique_ptr<Private> const d;
};
}
