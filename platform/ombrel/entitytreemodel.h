#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/collection.h"

#include <QAbstractItemModel>
#include <QHash>

#include <memory>
#include <optional>

namespace Ombrel
{

class Monitor;

// The tree of the store's collections that a monitor accepts (parents above
// children, top-level collections below the invisible root), kept up to date
// from the monitor's notifications. It is filled completely when it is
// constructed; collectionTreeFetched() follows on the next turn of the event
// loop for callers that wait for it. A collection moved to another parent is
// announced as its removal and its insertion there, not as a row move. One
// column; items are not listed.
class OMBREL_EXPORT EntityTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles {
        ItemIdRole = Qt::UserRole + 1,
        ItemRole = Qt::UserRole + 2,
        MimeTypeRole = Qt::UserRole + 3,
        RemoteIdRole = Qt::UserRole + 4,
        ParentCollectionRole = Qt::UserRole + 7,
        CollectionIdRole = Qt::UserRole + 10,
        CollectionRole = Qt::UserRole + 11, // 267: the row's Collection
        OriginalCollectionNameRole = Qt::UserRole + 12, // 268: name() without display decorations
        EntityUrlRole = Qt::UserRole + 14,
        UnreadCountRole = Qt::UserRole + 15,
        IsPopulatedRole = Qt::UserRole + 17,
        TerminalUserRole = 2000,
    };

    // The model watches through the monitor, which it does not own.
    explicit EntityTreeModel(Monitor *monitor, QObject *parent = nullptr);
    ~EntityTreeModel() override;

    Monitor *monitor() const;
    bool isCollectionTreeLoaded() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Drag and drop: collections travel as their URLs ("text/uri-list");
    // dropping collection or item URLs onto a collection moves or copies them
    // there through the store's jobs.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

    // The index of the collection in any model whose rows carry
    // CollectionIdRole (this model and proxies on it); invalid when absent.
    static QModelIndex modelIndexForCollection(const QAbstractItemModel *model, const Collection &collection);
    // The same for many collections, in the order of the ids: what their
    // ancestors share is looked up once.
    static QModelIndexList modelIndexesForCollections(const QAbstractItemModel *model, const QList<Collection::Id> &ids);
    // The collection as the model currently holds it; the given collection
    // when the model lacks it (or for a null model).
    static Collection updatedCollection(const QAbstractItemModel *model, const Collection &collection);
    // The same by id; an invalid collection when the model lacks it.
    static Collection updatedCollection(const QAbstractItemModel *model, Collection::Id id);

    // The collection of a row of this model or of a StatisticsProxyModel
    // directly on it, read where this model keeps it; for any other row,
    // what CollectionRole gives, kept in copy. Proxies read it for every row
    // they filter or lay out, and a copy through a QVariant each time costs
    // more than the rest of the row.
    static const Collection &collectionAt(const QModelIndex &index, std::optional<Collection> &copy);

    // True while the rows that model (this model or a proxy on it) is about
    // to remove are collections deleted for good, not moved: nothing of them
    // comes back, so a view need not note anything to give back to them.
    static bool isDeletingRows(const QAbstractItemModel *model);

Q_SIGNALS:
    void collectionTreeFetched(const Ombrel::Collection::List &collections);
    void collectionPopulated(Ombrel::Collection::Id id);

private:
    // Reads the rows it passes on directly from this model.
    friend class StatisticsProxyModel;
    struct Node;
    // Inline, defined where they are used: every index, parent and row of
    // the tree is read through them.
    inline Node *nodeFor(const QModelIndex &index) const;
    inline QModelIndex indexFor(Node *node) const;
    Node *findNode(Collection::Id id) const;
    void reload();
    void insertCollection(const Collection &collection, bool announce);
    // Enters the node and all below it into the lookup by id, or takes them out.
    void registerSubtree(Node *node);
    void removeNode(Node *node);
    void onCollectionsAdded(const Collection::List &collections);
    void onCollectionChanged(const Collection &collection);
    void onCollectionMoved(const Collection &collection, const Collection &source, const Collection &destination);
    // Reads the folders below a moved node again from the store.
    void refreshSubfolders(Node *node);
    void onCollectionsRemoved(const Collection::List &collections);
    void onStatisticsChanged(Collection::Id id, const CollectionStatistics &statistics);

    Monitor *m_monitor;
    std::unique_ptr<Node> m_root;
    QHash<Collection::Id, Node *> m_nodes;
    bool m_deletingRows = false;
};

} // namespace Ombrel
