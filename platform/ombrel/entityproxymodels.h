#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/collection.h"
#include "ombrel/item.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <memory>

class ZvConfigGroup;

namespace Ombrel
{

class EntityTreeModel;

// Decides whether a collection can hold content of the wanted MIME types.
// Without wanted types every collection and item is wanted.
class OMBREL_EXPORT MimeTypeChecker
{
public:
    QStringList wantedMimeTypes() const;
    void setWantedMimeTypes(const QStringList &mimeTypes);
    void addWantedMimeType(const QString &mimeType);
    void removeWantedMimeType(const QString &mimeType);
    bool hasWantedMimeTypes() const;
    bool isWantedCollection(const Collection &collection) const;
    bool isWantedItem(const Item &item) const;
    bool isWantedMimeType(const QString &mimeType) const;

private:
    QStringList m_wanted;
};

// A filter on the activities an account is shown in; the host implements it.
class OMBREL_EXPORT AccountActivitiesAbstract : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // True when data tagged with these activity identifiers may be shown.
    virtual bool filterAcceptsData(const QStringList &activities) const = 0;
    virtual bool hasActivitySupport() const;

Q_SIGNALS:
    void activitiesChanged();
};

// Keeps the collections that have any of the given rights, and their
// ancestors so that they stay reachable; rows without any of the rights are
// shown neither enabled nor selectable. Without rights every row passes.
class OMBREL_EXPORT EntityRightsFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit EntityRightsFilterModel(QObject *parent = nullptr);
    void setAccessRights(Collection::Rights rights);
    Collection::Rights accessRights() const;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // What filterAcceptsRow() answers for the row at the source index.
    bool filterAcceptsIndex(const QModelIndex &sourceIndex) const;

private:
    bool hasRights(const QModelIndex &sourceIndex) const;
    Collection::Rights m_rights = Collection::ReadOnly;
};

// Sorts the children of each collection in a stored manual order: the
// configuration group holds, under the id of the parent collection ("0" for
// the top level), the ordered list "c<id>" of its children. Children not in
// the list follow in the base class's order.
class OMBREL_EXPORT EntityOrderProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit EntityOrderProxyModel(QObject *parent = nullptr);
    ~EntityOrderProxyModel() override;

    void setOrderConfig(const ZvConfigGroup &group);
    // Writes the current order of every level into the group.
    void saveOrder();
    void clearOrder(const QModelIndex &parent);
    void clearTreeOrder();

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

protected:
    // The collection whose children the source parent lists (the key of the
    // stored order); an invalid collection gives no stored order.
    virtual Collection parentCollection(const QModelIndex &sourceParent) const;
    // Where a source row stands in its level's stored order: its position,
    // or -1 when the level has none or does not list the row's collection.
    qsizetype storedPosition(const QModelIndex &sourceIndex) const;
    // Moves whenever a stored position may have moved (the configuration
    // changed or was replaced): whatever keeps positions keeps this beside.
    quint64 storedOrderStamp() const;

private:
    QString configKey(const QModelIndex &sourceParent) const;
    // The stored position of each listed child of the level, by id.
    const QHash<Collection::Id, qsizetype> &storedOrder(const QModelIndex &sourceParent) const;
    void saveLevel(const QModelIndex &proxyParent);
    std::unique_ptr<ZvConfigGroup> m_group;
    // Each level's stored order, read once per revision of the
    // configuration: sorting compares the children of a level many times,
    // and reading and searching the level's list for each comparison costs
    // its length.
    struct StoredOrders;
    std::unique_ptr<StoredOrders> m_orders;
};

// Adds the statistics of each collection: a tool tip and, when extra columns
// are on (the default), the columns "Unread", "Total" and "Size" after the
// source's columns.
class OMBREL_EXPORT StatisticsProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit StatisticsProxyModel(QObject *parent = nullptr);
    void setToolTipEnabled(bool enable);
    bool isToolTipEnabled() const;
    void setExtraColumnsEnabled(bool enable);
    bool isExtraColumnsEnabled() const;

    void setSourceModel(QAbstractItemModel *model) override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QItemSelection mapSelectionToSource(const QItemSelection &selection) const override;

private:
    friend class EntityTreeModel;
    // Inline, defined where they are used: every index asked of this model
    // passes through them.
    inline int sourceColumns() const;
    inline bool isExtra(const QModelIndex &index) const;
    inline QModelIndex firstColumn(const QModelIndex &index) const;
    inline QModelIndex sourceIndexOf(const QModelIndex &proxyIndex) const;
    // The source when it is an EntityTreeModel itself (and this model no
    // subclass): views ask every row they lay out for its index, parent,
    // flags and children through the whole stack of proxies, and this
    // model then asks the tree directly instead of through the virtual
    // mappings of the base classes.
    const EntityTreeModel *m_tree = nullptr;
    bool m_toolTip = true;
    bool m_extraColumns = true;
    int m_sourceColumns = 0;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace Ombrel
