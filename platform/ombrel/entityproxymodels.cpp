/*
 * Puts filters, ordering and extra columns between the entity tree and its views. MimeTypeChecker
 * decides by content type; EntityRightsFilterModel hides branches that lack the wanted rights;
 * EntityOrderProxyModel sorts siblings by an order kept in the configuration, cached per parent
 * and dropped when the configuration's revision moves; StatisticsProxyModel appends three columns
 * to an otherwise identical tree. The order model needs setOrderConfig() before it can save or
 * apply an order. The statistics model takes a direct path to an EntityTreeModel source and the
 * base class path for others.
 */
#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"

#include "zvconfig/zvconfiggroup.h"

#include <QItemSelection>
#include <QLocale>

#include <optional>

namespace Ombrel
{

namespace
{
Collection collectionAt(const QModelIndex &index)
{
    std::optional<Collection> copy;
    return EntityTreeModel::collectionAt(index, copy);
}

// The id of the row's collection, as collectionAt() gives it, without copying
// the collection out: sorting reads it for each side of every comparison.
Collection::Id collectionIdAt(const QModelIndex &index)
{
    bool ok = false;
    const Collection::Id id = index.data(EntityTreeModel::CollectionIdRole).toLongLong(&ok);
    // A row that gives no number counts as -1, the id of an invalid collection.
    return ok ? id : Collection().id();
}
} // namespace

// --- MimeTypeChecker ---------------------------------------------------------

QStringList MimeTypeChecker::wantedMimeTypes() const
{
    return m_wanted;
}

void MimeTypeChecker::setWantedMimeTypes(const QStringList &mimeTypes)
{
    m_wanted = mimeTypes;
}

void MimeTypeChecker::addWantedMimeType(const QString &mimeType)
{
    if (!m_wanted.contains(mimeType)) {
        m_wanted.append(mimeType);
    }
}

void MimeTypeChecker::removeWantedMimeType(const QString &mimeType)
{
    // Taking out the last type leaves an empty list, which accepts everything again.
    m_wanted.removeAll(mimeType);
}

bool MimeTypeChecker::hasWantedMimeTypes() const
{
    return !m_wanted.isEmpty();
}

bool MimeTypeChecker::isWantedMimeType(const QString &mimeType) const
{
    // Names are compared as strings: a wanted parent type does not take in its subtypes.
    return m_wanted.isEmpty() || m_wanted.contains(mimeType);
}

bool MimeTypeChecker::isWantedCollection(const Collection &collection) const
{
    if (m_wanted.isEmpty()) {
        return true;
    }
    // One shared type is enough. A collection without content types is refused once any type is
    // wanted.
    const QStringList types = collection.contentMimeTypes();
    return std::any_of(types.cbegin(), types.cend(), [this](const QString &type) {
        return m_wanted.contains(type);
    });
}

bool MimeTypeChecker::isWantedItem(const Item &item) const
{
    return isWantedMimeType(item.mimeType());
}

bool AccountActivitiesAbstract::hasActivitySupport() const
{
    return true;
}

// --- EntityRightsFilterModel ---------------------------------------------------

EntityRightsFilterModel::EntityRightsFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void EntityRightsFilterModel::setAccessRights(Collection::Rights rights)
{
    m_rights = rights;
    invalidateFilter();
}

Collection::Rights EntityRightsFilterModel::accessRights() const
{
    return m_rights;
}

bool EntityRightsFilterModel::hasRights(const QModelIndex &sourceIndex) const
{
    // ReadOnly is 0, so the mask below would refuse every row; it means no filter instead.
    if (m_rights == Collection::ReadOnly) {
        return true;
    }
    std::optional<Collection> copy;
    // One common bit is enough: rights 0x3 against a wanted 0x6 share 0x2 and pass.
    return EntityTreeModel::collectionAt(sourceIndex, copy).rights() & m_rights;
}

bool EntityRightsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return filterAcceptsIndex(sourceModel()->index(sourceRow, 0, sourceParent));
}

// Accepts a row for its own rights or for those of a descendant, so that the way to a matching
// collection stays visible. The recursion goes through filterAcceptsRow() and stops at the first
// hit; a branch without one is walked to its end.
bool EntityRightsFilterModel::filterAcceptsIndex(const QModelIndex &index) const
{
    if (hasRights(index)) {
        return true;
    }
    for (int row = 0; row < sourceModel()->rowCount(index); ++row) {
        if (filterAcceptsRow(row, index)) {
            return true;
        }
    }
    return false;
}

Qt::ItemFlags EntityRightsFilterModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QSortFilterProxyModel::flags(index);
    if (!index.isValid() || hasRights(mapToSource(index))) {
        return base;
    }
    // Such a row is shown for a descendant's sake and cannot be chosen itself.
    return base & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QModelIndexList EntityRightsFilterModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                               Qt::MatchFlags flags) const
{
    if (role < Qt::UserRole) {
        return QSortFilterProxyModel::match(start, role, value, hits, flags);
    }
    QModelIndexList result;
    // Roles from Qt::UserRole up are searched in the source and mapped back. The hits limit counts
    // source matches, before those this model hides are dropped.
    const QModelIndexList found = sourceModel()->match(mapToSource(start), role, value, hits, flags);
    for (const QModelIndex &index : found) {
        const QModelIndex proxyIndex = mapFromSource(index);
        if (proxyIndex.isValid()) {
            result.append(proxyIndex);
        }
    }
    return result;
}

// --- EntityOrderProxyModel ---------------------------------------------------

struct EntityOrderProxyModel::StoredOrders {
    // The configuration's revision the levels were read at; none after the
    // group was replaced.
    std::optional<quint64> revision;
    // Parent id to child id to position. An empty inner hash means the level was read and has no
    // usable entries, which spares reading it again; a missing one was not read yet.
    QHash<Collection::Id, QHash<Collection::Id, qsizetype>> levels;
    // Moves each time the levels are dropped.
    quint64 stamp = 0;

    // Drops the levels when the configuration moved since they were read.
    void follow(const ZvConfig &config)
    {
        // An empty optional differs from any revision, so the first call after a reset drops the
        // levels.
        if (revision != config.revision()) {
            levels.clear();
            revision = config.revision();
            ++stamp;
        }
    }
};

EntityOrderProxyModel::EntityOrderProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_orders(std::make_unique<StoredOrders>())
{
    setDynamicSortFilter(true);
}

// StoredOrders is complete here, as the unique_ptr needs to delete it.
EntityOrderProxyModel::~EntityOrderProxyModel() = default;

void EntityOrderProxyModel::setOrderConfig(const ZvConfigGroup &group)
{
    Q_EMIT layoutAboutToBeChanged();
    m_group = std::make_unique<ZvConfigGroup>(group);
    // The new group's configuration may have the same revision number as the old one; without the
    // reset, levels read from the old group would be kept.
    m_orders->revision.reset();
    ++m_orders->stamp;
    Q_EMIT layoutChanged();
    invalidate();
}

Collection EntityOrderProxyModel::parentCollection(const QModelIndex &sourceParent) const
{
    if (!sourceParent.isValid()) {
        // The top level belongs to the root collection, whose id 0 gives it the key "0".
        return Collection::root();
    }
    return collectionAt(sourceParent);
}

QString EntityOrderProxyModel::configKey(const QModelIndex &sourceParent) const
{
    const Collection parent = parentCollection(sourceParent);
    // Empty for a parent without a valid collection; saveLevel() then writes nothing.
    return parent.isValid() ? QString::number(parent.id()) : QString();
}

// Gives the positions of a parent's children by id, read from the group on first use. The
// reference points into the cache and may dangle once another level is added or the levels are
// dropped, so use it before the next call.
const QHash<Collection::Id, qsizetype> &EntityOrderProxyModel::storedOrder(const QModelIndex &sourceParent) const
{
    static const QHash<Collection::Id, qsizetype> none;
    if (!m_group || !m_group->config()) {
        return none;
    }
    const Collection parent = parentCollection(sourceParent);
    if (!parent.isValid()) {
        return none;
    }
    // Whatever changed the configuration (this model saving its order, a
    // level cleared, another writer, a reparse) may have changed a level.
    m_orders->follow(*m_group->config());
    auto level = m_orders->levels.find(parent.id());
    if (level == m_orders->levels.end()) {
        QHash<Collection::Id, qsizetype> positions;
        // The entries "c12", "c007", "c7", "c12" give child 12 position 0 and child 7 position 2;
        // a skipped entry leaves its gap.
        const QStringList order = m_group->readEntry(QString::number(parent.id()), QStringList());
        for (qsizetype position = 0; position < order.size(); ++position) {
            // "c<id>" in the id's own spelling: an entry a child's "c" plus
            // its number does not spell ("c007", "c 7") belongs to none.
            const QStringView entry = order.at(position);
            bool ok = false;
            const Collection::Id id = entry.startsWith(QLatin1Char('c')) ? entry.mid(1).toLongLong(&ok) : 0;
            // A child listed twice sorts at its first place.
            if (ok && QString::number(id) == entry.mid(1) && !positions.contains(id)) {
                positions.insert(id, position);
            }
        }
        level = m_orders->levels.insert(parent.id(), positions);
    }
    return level.value();
}

qsizetype EntityOrderProxyModel::storedPosition(const QModelIndex &sourceIndex) const
{
    // -1 stands for a child the stored order does not list.
    return storedOrder(sourceIndex.parent()).value(collectionIdAt(sourceIndex), -1);
}

quint64 EntityOrderProxyModel::storedOrderStamp() const
{
    if (m_group && m_group->config()) {
        // Checked first, so that a change to the configuration shows in the stamp even if no level
        // was read since.
        m_orders->follow(*m_group->config());
    }
    return m_orders->stamp;
}

// Listed children come before unlisted ones, in their stored order; two unlisted ones are left to
// the base class. With 12 at 0 and 7 at 1, child 30 sorts behind both.
bool EntityOrderProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QHash<Collection::Id, qsizetype> &order = storedOrder(left.parent());
    if (!order.isEmpty()) {
        const qsizetype leftPos = order.value(collectionIdAt(left), -1);
        const qsizetype rightPos = order.value(collectionIdAt(right), -1);
        if (leftPos >= 0 || rightPos >= 0) {
            if (leftPos < 0) {
                return false;
            }
            if (rightPos < 0) {
                return true;
            }
            return leftPos < rightPos;
        }
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

// Writes the order now shown, deeper levels before their parent's. Top-level children 12 and 7
// become the key "0" with the entries "c12" and "c7", the spelling storedOrder() expects. The
// caller must have checked m_group.
void EntityOrderProxyModel::saveLevel(const QModelIndex &proxyParent)
{
    QStringList order;
    for (int row = 0; row < rowCount(proxyParent); ++row) {
        const QModelIndex child = index(row, 0, proxyParent);
        order.append(QLatin1Char('c') + QString::number(collectionAt(child).id()));
        saveLevel(child);
    }
    const QString key = configKey(mapToSource(proxyParent));
    // A level without rows keeps whatever entry it had.
    if (!order.isEmpty() && !key.isEmpty()) {
        m_group->writeEntry(key, order);
    }
}

void EntityOrderProxyModel::saveOrder()
{
    if (m_group) {
        saveLevel(QModelIndex());
        m_group->sync();
    }
}

void EntityOrderProxyModel::clearOrder(const QModelIndex &parent)
{
    if (!m_group) {
        return;
    }
    m_group->deleteEntry(configKey(mapToSource(parent)));
    // Without a new sort the rows would stay where the deleted entry put them.
    invalidate();
}

void EntityOrderProxyModel::clearTreeOrder()
{
    if (!m_group) {
        return;
    }
    // Every key of the group goes, whoever wrote it, so the group must hold nothing but orders.
    // The list is fetched up front because the loop changes the group.
    const QStringList keys = m_group->keyList();
    for (const QString &key : keys) {
        m_group->deleteEntry(key);
    }
    invalidate();
}

// --- StatisticsProxyModel ------------------------------------------------------

namespace
{
// Unread, total and size: the switch in data() and the titles in headerData() must agree with this
// number and order.
constexpr int kExtraColumns = 3;
}

StatisticsProxyModel::StatisticsProxyModel(QObject *parent)
    : QIdentityProxyModel(parent)
{
}

void StatisticsProxyModel::setToolTipEnabled(bool enable)
{
    m_toolTip = enable;
}

bool StatisticsProxyModel::isToolTipEnabled() const
{
    return m_toolTip;
}

void StatisticsProxyModel::setExtraColumnsEnabled(bool enable)
{
    if (enable == m_extraColumns) {
        // Spares views a needless reset, which costs them selection and expansion.
        return;
    }
    beginResetModel();
    m_extraColumns = enable;
    endResetModel();
}

bool StatisticsProxyModel::isExtraColumnsEnabled() const
{
    return m_extraColumns;
}

void StatisticsProxyModel::setSourceModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections)) {
        // A former source would otherwise go on recounting columns and refreshing rows here.
        disconnect(connection);
    }
    m_sourceConnections.clear();
    // The number of source columns decides for every index whether it is an
    // extra one, and views ask for indexes of every row many times: it is
    // kept rather than asked of the source each time. Connected before the
    // base class connects, so it is up to date before this model passes a
    // change on.
    m_sourceColumns = model ? model->columnCount() : 0;
    // The meta objects must match exactly: calls through m_tree name EntityTreeModel and bypass
    // virtual dispatch, so overrides in a derived class would be skipped.
    m_tree = model && model->metaObject() == &EntityTreeModel::staticMetaObject && metaObject() == &StatisticsProxyModel::staticMetaObject
        ? static_cast<const EntityTreeModel *>(model)
        : nullptr;
    if (model) {
        const auto countColumns = [this] {
            m_sourceColumns = sourceModel() ? sourceModel()->columnCount() : 0;
        };
        m_sourceConnections = {connect(model, &QAbstractItemModel::columnsInserted, this, countColumns),
                               connect(model, &QAbstractItemModel::columnsRemoved, this, countColumns),
                               connect(model, &QAbstractItemModel::modelReset, this, countColumns),
                               connect(model, &QAbstractItemModel::layoutChanged, this, countColumns),
                               connect(model, &QObject::destroyed, this, [this] {
                                   // From here on the base class path is used instead of a
                                   // dangling pointer.
                                   m_tree = nullptr;
                               })};
    }
    QIdentityProxyModel::setSourceModel(model);
    if (model) {
        // Statistics live in the first column: refresh the extra ones with it.
        m_sourceConnections.append(
            connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (!m_extraColumns || topLeft.column() != 0) {
                    return;
                }
                const QModelIndex first = mapFromSource(topLeft);
                const QModelIndex last = mapFromSource(bottomRight);
                // With one source column the extra ones are 1 to 3, so the range runs from column
                // 1 to 1 + 3 - 1.
                Q_EMIT dataChanged(index(first.row(), sourceColumns(), first.parent()),
                                   index(last.row(), sourceColumns() + kExtraColumns - 1, last.parent()));
            }));
    }
}

// Inline: a member of an exported class that is not is called rather than
// inlined (another library could replace it), for every index asked.
inline int StatisticsProxyModel::sourceColumns() const
{
    return m_sourceColumns;
}

inline bool StatisticsProxyModel::isExtra(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.column() >= sourceColumns();
}

inline QModelIndex StatisticsProxyModel::firstColumn(const QModelIndex &index) const
{
    // Extra columns carry the internal pointer of their row's first column.
    return createIndex(index.row(), 0, index.internalPointer());
}

inline QModelIndex StatisticsProxyModel::sourceIndexOf(const QModelIndex &proxyIndex) const
{
    // Extra cells have no source cell. As a parent, the invalid index would mean the root, which
    // is why rowCount() turns columns above 0 away first.
    if (!proxyIndex.isValid() || isExtra(proxyIndex)) {
        return QModelIndex();
    }
    if (m_tree) {
        // Proxy and source indexes share row, column and internal pointer, so one can be rebuilt
        // from the other without a lookup.
        return m_tree->createIndex(proxyIndex.row(), proxyIndex.column(), proxyIndex.internalPointer());
    }
    return createSourceIndex(proxyIndex.row(), proxyIndex.column(), proxyIndex.internalPointer());
}

QModelIndex StatisticsProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < sourceColumns()) {
        // What the identity proxy does, without its calls through the
        // virtual mappings for each row a view lays out.
        const QModelIndex sourceParent = sourceIndexOf(parent);
        const QModelIndex sourceIndex =
            m_tree ? m_tree->EntityTreeModel::index(row, column, sourceParent) : sourceModel()->index(row, column, sourceParent);
        return sourceIndex.isValid() ? createIndex(sourceIndex.row(), sourceIndex.column(), sourceIndex.internalPointer()) : QModelIndex();
    }
    // With one source column, columns 1 to 3 pass and 4 is refused. The source knows nothing of
    // these, so the row is checked here.
    if (!m_extraColumns || column >= sourceColumns() + kExtraColumns || row < 0 || row >= rowCount(parent)) {
        return QModelIndex();
    }
    // The first column supplies the internal pointer by which parent() later finds the row.
    const QModelIndex first = QIdentityProxyModel::index(row, 0, parent);
    return first.isValid() ? createIndex(row, column, first.internalPointer()) : QModelIndex();
}

QModelIndex StatisticsProxyModel::parent(const QModelIndex &child) const
{
    // An extra cell has no source index, so the parent is looked up from its row's first column.
    const QModelIndex first = isExtra(child) ? firstColumn(child) : child;
    if (!m_tree) {
        return QIdentityProxyModel::parent(first);
    }
    const QModelIndex sourceParent = m_tree->EntityTreeModel::parent(sourceIndexOf(first));
    return sourceParent.isValid() ? createIndex(sourceParent.row(), sourceParent.column(), sourceParent.internalPointer()) : QModelIndex();
}

QModelIndex StatisticsProxyModel::sibling(int row, int column, const QModelIndex &idx) const
{
    // The base class would ask the source for the sibling, and that has no extra columns.
    return index(row, column, parent(idx));
}

int StatisticsProxyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() > 0) {
        return 0;
    }
    if (m_tree) {
        return m_tree->EntityTreeModel::rowCount(sourceIndexOf(parent));
    }
    return QIdentityProxyModel::rowCount(parent);
}

int StatisticsProxyModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() > 0) {
        return 0;
    }
    return sourceColumns() + (m_extraColumns ? kExtraColumns : 0);
}

bool StatisticsProxyModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

bool StatisticsProxyModel::canFetchMore(const QModelIndex &parent) const
{
    if (m_tree) {
        return m_tree->EntityTreeModel::canFetchMore(sourceIndexOf(parent));
    }
    return QIdentityProxyModel::canFetchMore(parent);
}

QModelIndex StatisticsProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    return sourceIndexOf(proxyIndex);
}

QItemSelection StatisticsProxyModel::mapSelectionToSource(const QItemSelection &selection) const
{
    QItemSelection sourceSelection;
    for (const QItemSelectionRange &range : selection) {
        const QModelIndex topLeft = mapToSource(range.topLeft());
        // The right edge is cut to the last source column: with one source column, a range over
        // columns 0 to 3 becomes 0 to 0. A range that starts in an extra column has no valid
        // topLeft and is dropped.
        const QModelIndex bottomRight = mapToSource(index(range.bottom(), std::min(range.right(), sourceColumns() - 1), range.parent()));
        if (topLeft.isValid() && bottomRight.isValid()) {
            sourceSelection.select(topLeft, bottomRight);
        }
    }
    return sourceSelection;
}

QVariant StatisticsProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const QModelIndex first = isExtra(index) ? firstColumn(index) : index;
    if (isExtra(index)) {
        // Extra cells repeat the row's tool tip and leave other roles, such as icons, empty.
        if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole) {
            return role == Qt::ToolTipRole ? data(first, role) : QVariant();
        }
        if (role == Qt::TextAlignmentRole) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        const CollectionStatistics statistics = collectionAt(first).statistics();
        switch (index.column() - sourceColumns()) {
        case 0:
            // Zero and the unknown -1 both leave the cell blank.
            return statistics.unreadCount() > 0 ? QVariant(statistics.unreadCount()) : QVariant();
        case 1:
            return statistics.count() > 0 ? QVariant(statistics.count()) : QVariant();
        default:
            return statistics.size() > 0 ? QVariant(QLocale().formattedDataSize(statistics.size())) : QVariant();
        }
    }
    if (role == Qt::ToolTipRole && m_toolTip && index.column() == 0) {
        const Collection collection = collectionAt(index);
        // While the count is unknown, the source's own tool tip is used instead.
        if (collection.isValid() && collection.statistics().count() >= 0) {
            const CollectionStatistics statistics = collection.statistics();
            // The name is escaped because the text is rich text and an angle bracket would be read
            // as markup. An unknown size of -1 is shown as 0.
            return QStringLiteral("<qt><b>%1</b><br/>Total: %2<br/>Unread: %3<br/>Size: %4</qt>")
                .arg(collection.displayName().toHtmlEscaped())
                .arg(statistics.count())
                .arg(statistics.unreadCount())
                .arg(QLocale().formattedDataSize(std::max<qint64>(0, statistics.size())));
        }
    }
    if (m_tree) {
        return m_tree->EntityTreeModel::data(sourceIndexOf(index), role);
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant StatisticsProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= sourceColumns() && role == Qt::DisplayRole) {
        static const char *const titles[] = {"Unread", "Total", "Size"};
        // With one source column, section 1 gives 0, "Unread"; sections past the last title are
        // empty.
        const int extra = section - sourceColumns();
        return extra < kExtraColumns ? QVariant(QString::fromLatin1(titles[extra])) : QVariant();
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags StatisticsProxyModel::flags(const QModelIndex &index) const
{
    if (isExtra(index)) {
        // Selecting these cells does not reach the source: mapSelectionToSource() cuts them away.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    if (m_tree) {
        return m_tree->EntityTreeModel::flags(sourceIndexOf(index));
    }
    return QIdentityProxyModel::flags(index);
}

} // namespace Ombrel
