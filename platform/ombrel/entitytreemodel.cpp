#include "ombrel/entitytreemodel.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/entityproxymodels.h"
#include "ombrel/itemjobs.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include <QIcon>
#include <QIdentityProxyModel>
#include <QMimeData>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include <algorithm>

namespace Ombrel
{

struct EntityTreeModel::Node {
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

    const Collection &collection() const
    {
        return m_collection;
    }

    // The collection and what follows from it go together.
    void setCollection(const Collection &collection)
    {
        m_collection = collection;
        m_id = collection.id();
        m_flags = flagsOf(collection);
    }

    // The collection's id, which never changes for a node: the lookup by id
    // and the proxies read it for every row, and it is read here without a
    // visit to the collection's data elsewhere in memory.
    Collection::Id id() const
    {
        return m_id;
    }

    void setStatistics(const CollectionStatistics &statistics)
    {
        m_collection.setStatistics(statistics);
    }

    // Views ask every row they lay out for its flags: read here, beside the
    // row, rather than from the collection's own data elsewhere in memory.
    Qt::ItemFlags flags() const
    {
        return m_flags;
    }

private:
    static Qt::ItemFlags flagsOf(const Collection &collection)
    {
        Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        if (collection.rights() & (Collection::CanCreateItem | Collection::CanCreateCollection)) {
            result |= Qt::ItemIsDropEnabled;
        }
        return result;
    }

    Collection m_collection;
    Collection::Id m_id = -1;
    Qt::ItemFlags m_flags;
};

EntityTreeModel::EntityTreeModel(Monitor *monitor, QObject *parent)
    : QAbstractItemModel(parent)
    , m_monitor(monitor)
    , m_root(new Node)
{
    m_root->setCollection(Collection::root());
    reload();
    if (m_monitor) {
        connect(m_monitor, &Monitor::collectionsAdded, this, &EntityTreeModel::onCollectionsAdded);
        connect(m_monitor, &Monitor::collectionChanged, this, &EntityTreeModel::onCollectionChanged);
        connect(m_monitor, &Monitor::collectionMoved, this, &EntityTreeModel::onCollectionMoved);
        connect(m_monitor, &Monitor::collectionsRemoved, this, &EntityTreeModel::onCollectionsRemoved);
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
                all.append(node->collection());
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
    // Parents before their children: a folder moved below a newer one has
    // the smaller id.
    Collection::List all;
    Store::instance()->fetchCollections({Collection::root()}, 2, true, all);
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
    node->setCollection(collection);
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

// Inline: a member of an exported class that is not is called rather than
// inlined (another library could replace it).
inline EntityTreeModel::Node *EntityTreeModel::nodeFor(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

inline QModelIndex EntityTreeModel::indexFor(Node *node) const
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
    const Node *node = nodeFor(index);
    const Collection &collection = node->collection();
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
        return node->id();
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
    return nodeFor(index)->flags();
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
            urls.append(nodeFor(index)->collection().url());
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
    const Collection target = nodeFor(parent)->collection();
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

void EntityTreeModel::onCollectionsAdded(const Collection::List &collections)
{
    // Folders whose parent came with them go in with it; the others are
    // appended to their parents' rows, one insertion per parent. Rows and
    // order end as if each folder had been inserted alone.
    QHash<Collection::Id, Node *> arriving;
    std::vector<std::pair<Node *, std::vector<std::unique_ptr<Node>>>> byParent;
    QHash<Node *, size_t> parentSlot;
    for (const Collection &collection : collections) {
        if (!collection.isValid() || collection.id() == 0 || findNode(collection.id()) || arriving.contains(collection.id())) {
            continue;
        }
        auto node = std::make_unique<Node>();
        node->setCollection(collection);
        arriving.insert(node->id(), node.get());
        // The parent is copied out of the folder to be read: once.
        const Collection::Id parentId = collection.parentCollection().id();
        if (Node *newParent = arriving.value(parentId)) {
            node->parent = newParent;
            node->rowHint = newParent->children.size();
            newParent->children.push_back(std::move(node));
            continue;
        }
        Node *parentNode = findNode(parentId);
        node->parent = parentNode ? parentNode : m_root.get();
        auto slot = parentSlot.constFind(node->parent);
        if (slot == parentSlot.cend()) {
            slot = parentSlot.insert(node->parent, byParent.size());
            byParent.emplace_back(node->parent, std::vector<std::unique_ptr<Node>>());
        }
        byParent[*slot].second.push_back(std::move(node));
    }
    for (auto &[parentNode, nodes] : byParent) {
        const size_t first = parentNode->children.size();
        beginInsertRows(indexFor(parentNode), int(first), int(first + nodes.size() - 1));
        for (auto &node : nodes) {
            node->rowHint = parentNode->children.size();
            Node *added = node.get();
            parentNode->children.push_back(std::move(node));
            registerSubtree(added);
        }
        endInsertRows();
    }
}

void EntityTreeModel::onCollectionChanged(const Collection &collection)
{
    Node *node = findNode(collection.id());
    if (!node) {
        insertCollection(collection, true);
        return;
    }
    node->setCollection(collection);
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
        node->setCollection(collection);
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
    owned->setCollection(collection);
    owned->rowHint = size_t(newRow);
    Node *moved = owned.get();
    beginInsertRows(indexFor(newParent), newRow, newRow);
    newParent->children.push_back(std::move(owned));
    endInsertRows();
    refreshSubfolders(moved);
}

void EntityTreeModel::refreshSubfolders(Node *node)
{
    // The store gives the folders below a moved one the account of their new
    // place, and each of them a new chain of parents, but announces only the
    // moved folder: what lies below it is read afresh, as a model built now
    // would read it. A folder the store has elsewhere by now, or no longer,
    // is left to the announcement of that change, still to come.
    if (node->children.empty()) {
        return;
    }
    Collection::List below;
    if (!Store::instance()->fetchCollections({node->collection()}, 2, true, below).isEmpty()) {
        return;
    }
    std::vector<Node *> parents;
    QSet<Node *> seen;
    for (const Collection &collection : std::as_const(below)) {
        Node *child = findNode(collection.id());
        if (!child) {
            continue;
        }
        const Node *ancestor = child->parent;
        while (ancestor && ancestor != node) {
            ancestor = ancestor->parent;
        }
        if (!ancestor) {
            continue;
        }
        child->setCollection(collection);
        if (!seen.contains(child->parent)) {
            seen.insert(child->parent);
            parents.push_back(child->parent);
        }
    }
    // One announcement per level of siblings rather than per folder.
    for (Node *parent : parents) {
        const QModelIndex parentIndex = indexFor(parent);
        Q_EMIT dataChanged(index(0, 0, parentIndex), index(int(parent->children.size()) - 1, 0, parentIndex));
    }
}

void EntityTreeModel::registerSubtree(Node *node)
{
    std::vector<Node *> pending{node};
    while (!pending.empty()) {
        Node *next = pending.back();
        pending.pop_back();
        m_nodes.insert(next->id(), next);
        for (const auto &child : next->children) {
            pending.push_back(child.get());
        }
    }
}

void EntityTreeModel::removeNode(Node *node)
{
    std::vector<Node *> pending{node};
    while (!pending.empty()) {
        Node *next = pending.back();
        pending.pop_back();
        m_nodes.remove(next->id());
        for (const auto &child : next->children) {
            pending.push_back(child.get());
        }
    }
}

void EntityTreeModel::onCollectionsRemoved(const Collection::List &collections)
{
    // A removed folder tree comes children first: only the folders none of
    // whose ancestors go too leave their parents' rows, each run of
    // neighbouring rows at once, and take all below them along.
    QSet<Collection::Id> removed;
    for (const Collection &collection : collections) {
        removed.insert(collection.id());
    }
    std::map<Node *, std::vector<int>> rowsByParent;
    for (const Collection &collection : collections) {
        Node *node = findNode(collection.id());
        if (!node) {
            continue;
        }
        bool below = false;
        for (const Node *ancestor = node->parent; ancestor && !below; ancestor = ancestor->parent) {
            below = removed.contains(ancestor->id());
        }
        if (!below) {
            rowsByParent[node->parent].push_back(node->row());
        }
    }
    for (auto &[parentNode, rows] : rowsByParent) {
        // From the last row up, so that the rows still to go keep theirs.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (size_t i = 0; i < rows.size();) {
            const int last = rows[i];
            int first = last;
            for (++i; i < rows.size() && rows[i] == first - 1; ++i) {
                first = rows[i];
            }
            // Only while the rows are announced: what the proxies remove
            // later in answer (an ancestor a recursive filter no longer
            // keeps) stays.
            m_deletingRows = true;
            beginRemoveRows(indexFor(parentNode), first, last);
            m_deletingRows = false;
            for (int row = first; row <= last; ++row) {
                removeNode(parentNode->children[size_t(row)].get());
            }
            auto &siblings = parentNode->children;
            siblings.erase(siblings.begin() + first, siblings.begin() + last + 1);
            // The rows after them moved up: their hints follow at once,
            // rather than each costing a walk over the siblings later.
            for (size_t row = size_t(first); row < siblings.size(); ++row) {
                siblings[row]->rowHint = row;
            }
            endRemoveRows();
        }
    }
}

void EntityTreeModel::onStatisticsChanged(Collection::Id id, const CollectionStatistics &statistics)
{
    Node *node = findNode(id);
    if (!node) {
        return;
    }
    node->setStatistics(statistics);
    const QModelIndex idx = indexFor(node);
    Q_EMIT dataChanged(idx, idx);
}

const Collection &EntityTreeModel::collectionAt(const QModelIndex &index, std::optional<Collection> &copy)
{
    const QAbstractItemModel *model = index.model();
    if (model && index.column() == 0) {
        const QMetaObject *type = model->metaObject();
        if (type == &StatisticsProxyModel::staticMetaObject) {
            // Its rows of this model carry the nodes as they are.
            model = static_cast<const StatisticsProxyModel *>(model)->m_tree;
            type = model ? &EntityTreeModel::staticMetaObject : nullptr;
        }
        if (type == &EntityTreeModel::staticMetaObject) {
            return static_cast<const Node *>(index.internalPointer())->collection();
        }
    }
    copy = index.data(CollectionRole).value<Collection>();
    return *copy;
}

bool EntityTreeModel::isDeletingRows(const QAbstractItemModel *model)
{
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        model = proxy->sourceModel();
    }
    const auto *tree = qobject_cast<const EntityTreeModel *>(model);
    return tree && tree->m_deletingRows;
}

QModelIndex EntityTreeModel::modelIndexForCollection(const QAbstractItemModel *model, const Collection &collection)
{
    if (!collection.isValid()) {
        return QModelIndex();
    }
    return modelIndexesForCollections(model, {collection.id()}).constFirst();
}

QModelIndexList EntityTreeModel::modelIndexesForCollections(const QAbstractItemModel *model, const QList<Collection::Id> &ids)
{
    QModelIndexList found(ids.size());
    if (!model) {
        return found;
    }
    // The rows are found by id in this model and mapped up through the
    // proxies on it that keep its shape: asked for every stored folder of a
    // large account, a search through the rows would cost the whole tree
    // each time.
    QVarLengthArray<const QAbstractProxyModel *, 8> proxies;
    const QAbstractItemModel *source = model;
    while (qobject_cast<const QSortFilterProxyModel *>(source) || qobject_cast<const QIdentityProxyModel *>(source)) {
        const auto *proxy = static_cast<const QAbstractProxyModel *>(source);
        proxies.append(proxy);
        source = proxy->sourceModel();
    }
    std::reverse(proxies.begin(), proxies.end());
    const auto *tree = qobject_cast<const EntityTreeModel *>(source);
    if (!tree) {
        // Another model: a search through its rows.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const QModelIndexList match = model->rowCount() == 0
                ? QModelIndexList()
                : model->match(model->index(0, 0), CollectionIdRole, QVariant(ids.at(i)), 1, Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
            if (!match.isEmpty()) {
                found[i] = match.first();
            }
        }
        return found;
    }
    // A row's index in each model of the stack, bottom first, is mapped
    // from its parent's: a filter maps a row whose ancestor it hides to an
    // index of its own that no parent lists, and asking it for one makes it
    // keep a mapping of the hidden parent; so a row below a hidden one is
    // not asked for. Ancestors shared by the rows are mapped once.
    struct Stack {
        const EntityTreeModel *tree;
        const QVarLengthArray<const QAbstractProxyModel *, 8> &proxies;
        std::unordered_map<Node *, QVarLengthArray<QModelIndex, 4>> mapped;

        const QVarLengthArray<QModelIndex, 4> &rowsOf(Node *node)
        {
            if (const auto it = mapped.find(node); it != mapped.end()) {
                return it->second;
            }
            // Copied: the parent's entry is not kept in place by inserting.
            QVarLengthArray<QModelIndex, 4> parents;
            if (node->parent != tree->m_root.get()) {
                parents = rowsOf(node->parent);
            }
            QVarLengthArray<QModelIndex, 4> rows{tree->indexFor(node)};
            for (qsizetype level = 0; level < proxies.size(); ++level) {
                const QModelIndex parent = parents.isEmpty() ? QModelIndex() : parents.at(level + 1);
                QModelIndex index;
                if (rows.last().isValid() && (parents.isEmpty() || parent.isValid())) {
                    index = proxies.at(level)->mapFromSource(rows.last());
                    if (index.isValid() && index.parent() != parent) {
                        index = QModelIndex();
                    }
                }
                rows.append(index);
            }
            return mapped.emplace(node, rows).first->second;
        }
    } stack{tree, proxies, {}};
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (Node *node = tree->findNode(ids.at(i))) {
            found[i] = stack.rowsOf(node).last();
        }
    }
    return found;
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
