#include "ombrel/entitytreemodel.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/itemjobs.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include <QIcon>
#include <QMimeData>

#include <algorithm>

namespace Ombrel
{

struct EntityTreeModel::Node {
    Collection collection;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    // Where the node was last found among its siblings: every parent()
    // asks for the row of a node, and a walk over the siblings each time
    // costs the width of a large account. Rows only shift when a sibling
    // before goes, and then the walk finds the new one.
    mutable size_t rowHint = 0;

    int row() const
    {
        if (!parent) {
            return 0;
        }
        const auto &siblings = parent->children;
        if (rowHint < siblings.size() && siblings[rowHint].get() == this) {
            return int(rowHint);
        }
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == this) {
                rowHint = i;
                return int(i);
            }
        }
        return -1;
    }
};

EntityTreeModel::EntityTreeModel(Monitor *monitor, QObject *parent)
    : QAbstractItemModel(parent)
    , m_monitor(monitor)
    , m_root(new Node)
{
    m_root->collection = Collection::root();
    reload();
    if (m_monitor) {
        connect(m_monitor, &Monitor::collectionAdded, this, &EntityTreeModel::onCollectionAdded);
        connect(m_monitor, &Monitor::collectionChanged, this, &EntityTreeModel::onCollectionChanged);
        connect(m_monitor, &Monitor::collectionMoved, this, &EntityTreeModel::onCollectionMoved);
        connect(m_monitor, &Monitor::collectionRemoved, this, &EntityTreeModel::onCollectionRemoved);
        connect(m_monitor, &Monitor::collectionStatisticsChanged, this, &EntityTreeModel::onStatisticsChanged);
        connect(m_monitor, &Monitor::monitoringChanged, this, [this] {
            beginResetModel();
            reload();
            endResetModel();
        });
    }
    connect(
        Store::instance(), &Store::storeReset, this,
        [this] {
            beginResetModel();
            reload();
            endResetModel();
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this,
        [this] {
            Collection::List all;
            for (const Node *node : std::as_const(m_nodes)) {
                all.append(node->collection);
            }
            Q_EMIT collectionTreeFetched(all);
        },
        Qt::QueuedConnection);
}

EntityTreeModel::~EntityTreeModel() = default;

Monitor *EntityTreeModel::monitor() const
{
    return m_monitor;
}

bool EntityTreeModel::isCollectionTreeLoaded() const
{
    return true;
}

void EntityTreeModel::reload()
{
    m_root->children.clear();
    m_nodes.clear();
    if (!m_monitor) {
        return;
    }
    // Store ids grow with creation, but a folder moved below a newer one
    // comes before its parent in id order: the folders are taken by depth,
    // siblings still in id order.
    Collection::List all = Store::instance()->collections();
    QHash<Collection::Id, Collection::Id> parents;
    for (const Collection &collection : std::as_const(all)) {
        parents.insert(collection.id(), collection.parentCollection().id());
    }
    QHash<Collection::Id, int> depths;
    for (const Collection &collection : std::as_const(all)) {
        int depth = 0;
        for (Collection::Id id = collection.id(); parents.value(id, 0) > 0; id = parents.value(id)) {
            ++depth;
        }
        depths.insert(collection.id(), depth);
    }
    std::stable_sort(all.begin(), all.end(), [&depths](const Collection &left, const Collection &right) {
        return depths.value(left.id()) < depths.value(right.id());
    });
    for (const Collection &collection : std::as_const(all)) {
        if (m_monitor->acceptsCollection(collection)) {
            insertCollection(collection, false);
        }
    }
}

EntityTreeModel::Node *EntityTreeModel::findNode(Collection::Id id) const
{
    return m_nodes.value(id, nullptr);
}

void EntityTreeModel::insertCollection(const Collection &collection, bool announce)
{
    if (!collection.isValid() || collection.id() == 0 || findNode(collection.id())) {
        return;
    }
    Node *parentNode = findNode(collection.parentCollection().id());
    if (!parentNode) {
        parentNode = m_root.get();
    }
    auto node = std::make_unique<Node>();
    node->collection = collection;
    node->parent = parentNode;
    const int row = int(parentNode->children.size());
    node->rowHint = size_t(row);
    if (announce) {
        beginInsertRows(indexFor(parentNode), row, row);
    }
    m_nodes.insert(collection.id(), node.get());
    parentNode->children.push_back(std::move(node));
    if (announce) {
        endInsertRows();
    }
}

EntityTreeModel::Node *EntityTreeModel::nodeFor(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex EntityTreeModel::indexFor(Node *node) const
{
    if (!node || node == m_root.get()) {
        return QModelIndex();
    }
    return createIndex(node->row(), 0, node);
}

QModelIndex EntityTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *parentNode = nodeFor(parent);
    if (column != 0 || row < 0 || row >= int(parentNode->children.size())) {
        return QModelIndex();
    }
    return createIndex(row, column, parentNode->children[size_t(row)].get());
}

QModelIndex EntityTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid()) {
        return QModelIndex();
    }
    return indexFor(nodeFor(child)->parent);
}

int EntityTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return int(nodeFor(parent)->children.size());
}

int EntityTreeModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent);
    return 1;
}

QVariant EntityTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const Collection &collection = nodeFor(index)->collection;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return collection.displayName();
    case Qt::DecorationRole: {
        const auto *display = collection.attribute<EntityDisplayAttribute>();
        const QString icon = display && !display->iconName().isEmpty() ? display->iconName() : QStringLiteral("folder");
        return QIcon::fromTheme(icon);
    }
    case CollectionRole:
        return QVariant::fromValue(collection);
    case CollectionIdRole:
        return collection.id();
    case OriginalCollectionNameRole:
        return collection.name();
    case MimeTypeRole:
        return Collection::mimeType();
    case RemoteIdRole:
        return collection.remoteId();
    case ParentCollectionRole:
        return QVariant::fromValue(collection.parentCollection());
    case EntityUrlRole:
        return collection.url().toString();
    case UnreadCountRole:
        return collection.statistics().unreadCount();
    case IsPopulatedRole:
        return true;
    default:
        return QVariant();
    }
}

bool EntityTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Renaming through the model is not stored here; the host uses jobs.
    Q_UNUSED(index);
    Q_UNUSED(value);
    Q_UNUSED(role);
    return false;
}

QVariant EntityTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return QStringLiteral("Name");
    }
    return QVariant();
}

Qt::ItemFlags EntityTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    const Collection &collection = nodeFor(index)->collection;
    if (collection.rights() & (Collection::CanCreateItem | Collection::CanCreateCollection)) {
        result |= Qt::ItemIsDropEnabled;
    }
    return result;
}

QHash<int, QByteArray> EntityTreeModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(CollectionRole, "collection");
    names.insert(CollectionIdRole, "collectionId");
    names.insert(OriginalCollectionNameRole, "originalName");
    names.insert(UnreadCountRole, "unreadCount");
    return names;
}

QStringList EntityTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *EntityTreeModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.column() == 0) {
            urls.append(nodeFor(index)->collection.url());
        }
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

bool EntityTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                   const QModelIndex &parent)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    if (!data || !parent.isValid() || (action != Qt::MoveAction && action != Qt::CopyAction)) {
        return false;
    }
    const Collection target = nodeFor(parent)->collection;
    const bool move = action == Qt::MoveAction;
    Item::List items;
    bool any = false;
    for (const QUrl &url : data->urls()) {
        const Collection collection = Collection::fromUrl(url);
        if (collection.isValid()) {
            if (collection == target) {
                continue;
            }
            if (move) {
                new CollectionMoveJob(collection, target, this);
            } else {
                new CollectionCopyJob(collection, target, this);
            }
            any = true;
            continue;
        }
        const Item item = Item::fromUrl(url);
        if (item.isValid()) {
            items.append(item);
        }
    }
    if (!items.isEmpty()) {
        if (move) {
            new ItemMoveJob(items, target, this);
        } else {
            new ItemCopyJob(items, target, this);
        }
        any = true;
    }
    return any;
}

Qt::DropActions EntityTreeModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions EntityTreeModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

void EntityTreeModel::onCollectionAdded(const Collection &collection, const Collection &parent)
{
    Q_UNUSED(parent);
    insertCollection(collection, true);
}

void EntityTreeModel::onCollectionChanged(const Collection &collection)
{
    Node *node = findNode(collection.id());
    if (!node) {
        insertCollection(collection, true);
        return;
    }
    node->collection = collection;
    const QModelIndex idx = indexFor(node);
    Q_EMIT dataChanged(idx, idx);
}

void EntityTreeModel::onCollectionMoved(const Collection &collection, const Collection &source,
                                        const Collection &destination)
{
    Q_UNUSED(source);
    Node *node = findNode(collection.id());
    if (!node) {
        insertCollection(collection, true);
        return;
    }
    Node *newParent = findNode(destination.id());
    if (!newParent) {
        newParent = m_root.get();
    }
    Node *oldParent = node->parent;
    const int oldRow = node->row();
    const int newRow = int(newParent->children.size());
    if (oldParent == newParent) {
        node->collection = collection;
        const QModelIndex idx = indexFor(node);
        Q_EMIT dataChanged(idx, idx);
        return;
    }
    // Told as a removal and an insertion rather than a move: sorting and
    // filtering proxies (Qt 6.4) keep stale rows, and indexes into row
    // mappings they freed, after a source row moves between two parents that
    // their filter hides. A view that keeps a moved folder's expansion and
    // current row does so itself.
    beginRemoveRows(indexFor(oldParent), oldRow, oldRow);
    std::unique_ptr<Node> owned = std::move(oldParent->children[size_t(oldRow)]);
    oldParent->children.erase(oldParent->children.begin() + oldRow);
    endRemoveRows();
    owned->parent = newParent;
    owned->collection = collection;
    owned->rowHint = size_t(newRow);
    beginInsertRows(indexFor(newParent), newRow, newRow);
    newParent->children.push_back(std::move(owned));
    endInsertRows();
}

void EntityTreeModel::removeNode(Node *node)
{
    for (const auto &child : node->children) {
        removeNode(child.get());
    }
    m_nodes.remove(node->collection.id());
}

void EntityTreeModel::onCollectionRemoved(const Collection &collection)
{
    Node *node = findNode(collection.id());
    if (!node) {
        return;
    }
    Node *parentNode = node->parent;
    const int row = node->row();
    beginRemoveRows(indexFor(parentNode), row, row);
    removeNode(node);
    parentNode->children.erase(parentNode->children.begin() + row);
    endRemoveRows();
}

void EntityTreeModel::onStatisticsChanged(Collection::Id id, const CollectionStatistics &statistics)
{
    Node *node = findNode(id);
    if (!node) {
        return;
    }
    node->collection.setStatistics(statistics);
    const QModelIndex idx = indexFor(node);
    Q_EMIT dataChanged(idx, idx);
}

QModelIndex EntityTreeModel::modelIndexForCollection(const QAbstractItemModel *model, const Collection &collection)
{
    if (!model || !collection.isValid() || model->rowCount() == 0) {
        return QModelIndex();
    }
    const QModelIndexList found = model->match(model->index(0, 0), CollectionIdRole, QVariant(collection.id()), 1,
                                               Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    return found.isEmpty() ? QModelIndex() : found.first();
}

Collection EntityTreeModel::updatedCollection(const QAbstractItemModel *model, const Collection &collection)
{
    const QModelIndex index = modelIndexForCollection(model, collection);
    if (!index.isValid()) {
        return collection;
    }
    return index.data(CollectionRole).value<Collection>();
}

Collection EntityTreeModel::updatedCollection(const QAbstractItemModel *model, Collection::Id id)
{
    const QModelIndex index = modelIndexForCollection(model, Collection(id));
    if (!index.isValid()) {
        return Collection();
    }
    return index.data(CollectionRole).value<Collection>();
}

} // namespace Ombrel
