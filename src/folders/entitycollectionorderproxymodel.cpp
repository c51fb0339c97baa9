#include "folders/entitycollectionorderproxymodel.h"
#include "folders/foldertreewidgetproxymodel.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/modelutil_p.h"
#include "kernel/travik_debug.h"
#include "kernel/util.h"

#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/specialmailcollections.h"
#include "zvidentity/identitymanager.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

using namespace Travik;

namespace
{
// Holds no rows: an index of it points at a value kept elsewhere, which it
// gives for every role. Sort keys keep the value each row is compared by,
// and Qt's own comparison of two values reads them through such indexes, so
// that values compare exactly as when they were read from the rows.
class ValueModel : public QAbstractItemModel
{
public:
    [[nodiscard]] QModelIndex indexOf(const QVariant &value) const
    {
        return createIndex(0, 0, &value);
    }
    QModelIndex index(int, int, const QModelIndex &) const override
    {
        return {};
    }
    QModelIndex parent(const QModelIndex &) const override
    {
        return {};
    }
    int rowCount(const QModelIndex &) const override
    {
        return 0;
    }
    int columnCount(const QModelIndex &) const override
    {
        return 1;
    }
    QVariant data(const QModelIndex &index, int) const override
    {
        return *static_cast<const QVariant *>(index.constInternalPointer());
    }
};

// Ignoring case, Qt compares two strings by the case folding of each UTF-16
// unit (a low surrogate folded together with the high one before it): the
// first difference decides, else the shorter comes first. Without
// surrogates that is a plain comparison of the two strings with each unit
// folded, and a name is folded once instead of at every comparison (and
// shared when folding changes nothing, as in most names). A name with
// surrogates is not folded and is compared as Qt compares it.
std::optional<QString> foldedUnits(const QString &name)
{
    QString folded = name;
    const QChar *units = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = units[i].unicode();
        char32_t fold = unit;
        if (unit < 0x80) {
            // ASCII folds its capitals to small letters and nothing else.
            if (unit >= u'A' && unit <= u'Z') {
                fold = unit + (u'a' - u'A');
            }
        } else if (QChar::isSurrogate(unit)) {
            return std::nullopt;
        } else {
            fold = QChar::toCaseFolded(char32_t(unit));
            if (QChar::requiresSurrogates(fold)) {
                return std::nullopt;
            }
        }
        if (fold != unit) {
            folded[i] = QChar(char16_t(fold));
        }
    }
    return folded;
}

struct IndexHash {
    size_t operator()(const QModelIndex &index) const noexcept
    {
        return qHash(index);
    }
};
}

// What a row is compared by, read once per row rather than once per
// comparison: sorting a level compares each row about log n times, and
// reading the row maps it down through every proxy each time.
struct EntityCollectionOrderProxyModel::SortKey {
    int rank = 0;
    bool unified = false;
    // Whether value holds a string, as it usually does.
    bool isString = false;
    // Whether foldedName holds the name folded as a comparison that
    // ignores case folds it.
    bool folded = false;
    qsizetype storedPosition = -1;
    QVariant value;
    QString foldedName;
};

class TRAVIK_NO_EXPORT EntityCollectionOrderProxyModel::Private
{
public:
    mutable QHash<Ombrel::Collection::Id, int> ranks;
    // Every folder that may be an outbox, drafts, sent-mail, trash or
    // templates folder (a few ids), kept as long as the ranks: asking the
    // kernel about each of the four kinds costs several look-ups of special
    // folders, agents and identities, for each folder ranked.
    mutable std::optional<QSet<Ombrel::Collection::Id>> specialCandidates;
    QStringList topLevelOrder;
    HierarchicalFolderMatcher matcher;
    bool manualSortingActive = false;
    QPointer<ZvIdentityManagementCore::IdentityManager> identities;
    // The sort key of each row of the source model compared since anything
    // a key is read from last changed, by the row's index in the source.
    // Any signal of the source drops them all (before the base class acts
    // on it), and so does a re-sort or a change of what ranks or stored
    // positions come from; the role and the stored order they were read
    // with are checked when they are used. The keys are compared where
    // they lie; the generation counts the times they were dropped.
    mutable std::unordered_map<QModelIndex, SortKey, IndexHash> keys;
    mutable quint64 keysGeneration = 0;
    mutable int keysRole = -1;
    mutable quint64 keysStoredOrder = 0;
    QList<QMetaObject::Connection> sourceConnections;
    // The model set as the source, kept to tell its rows apart from others
    // at each comparison without asking the base class.
    const QAbstractItemModel *source = nullptr;
    ValueModel values;
    // The search expression that rows are filtered by while
    // setFilterWildcardInOneLayout() lets the base map them anew, before the
    // base itself has it.
    std::optional<QRegularExpression> layoutWildcard;
    // For the last two search expressions asked about: whether a row with
    // rows below it is kept (it or a row below it passes), by its index in
    // the source. A row that does not pass itself is kept by what lies
    // below it, which a key asks about several times (the selection let
    // go before, the base's filtering, the rows shown before): an account
    // of thousands of folders is read through once per key. Dropped with
    // the sort keys, whenever the source changes.
    struct KeptRows {
        QRegularExpression expression;
        int role = -1;
        int column = -1;
        std::unordered_map<QModelIndex, bool, IndexHash> rows;
    };
    mutable QList<KeptRows> kept;
    KeptRows *findKept(const QRegularExpression &expression, int role, int column) const
    {
        for (KeptRows &known : kept) {
            if (known.role == role && known.column == column && known.expression == expression) {
                return &known;
            }
        }
        return nullptr;
    }
    void noteKept(const QRegularExpression &expression, int role, int column, const QModelIndex &row, bool keeps) const
    {
        KeptRows *known = findKept(expression, role, column);
        if (!known) {
            if (kept.size() == 2) {
                kept.removeLast();
            }
            kept.prepend(KeptRows{expression, role, column, {}});
            known = &kept.first();
        }
        known->rows.emplace(row, keeps);
    }

    void forgetKeys()
    {
        // Dropped with their table, and only when there are any: clearing
        // wipes every bucket of the table, as many as it ever held keys (a
        // whole level sorted), and folders arriving below many parents drop
        // the keys twice per parent, most often with none or few kept.
        if (!keys.empty()) {
            std::exchange(keys, {});
        }
        kept.clear();
        ++keysGeneration;
    }
    void forgetRanks()
    {
        ranks.clear();
        specialCandidates.reset();
        forgetKeys();
    }
};

namespace
{
bool isTopLevel(const Ombrel::Collection &collection)
{
    // The root's id, without building the root for every folder sorted.
    return collection.parentCollection().id() == 0;
}

// The row in the folder model below the proxies that pass a folder's name,
// id and, below the top level, display text through unchanged. The filter
// and the sorting read these for every row, many times, and each proxy in
// between costs a mapping per read and per parent.
QModelIndex folderModelIndex(QModelIndex index)
{
    for (;;) {
        const QAbstractItemModel *model = index.model();
        // By their exact classes: a cast walks the classes of every model
        // that is neither, for every row read.
        const QMetaObject *type = model ? model->metaObject() : nullptr;
        QModelIndex source;
        if (type == &FolderTreeWidgetProxyModel::staticMetaObject) {
            source = static_cast<const FolderTreeWidgetProxyModel *>(model)->mapToSource(index);
        } else if (type == &Ombrel::StatisticsProxyModel::staticMetaObject) {
            source = static_cast<const Ombrel::StatisticsProxyModel *>(model)->mapToSource(index);
        }
        if (!source.isValid()) {
            return index;
        }
        index = source;
    }
}

// The folder model below the proxies that folderModelIndex() reads through.
const QAbstractItemModel *folderModelBelow(const QAbstractItemModel *model)
{
    for (;;) {
        const QMetaObject *type = model ? model->metaObject() : nullptr;
        if (type != &FolderTreeWidgetProxyModel::staticMetaObject && type != &Ombrel::StatisticsProxyModel::staticMetaObject) {
            return model;
        }
        model = static_cast<const QAbstractProxyModel *>(model)->sourceModel();
    }
}
}

EntityCollectionOrderProxyModel::EntityCollectionOrderProxyModel(QObject *parent)
    : Ombrel::EntityOrderProxyModel(parent)
    , d(new Private)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // A folder found by the search or a typed path stays reachable: its
    // ancestors are shown too.
    setRecursiveFilteringEnabled(true);
    auto *specials = Ombrel::SpecialMailCollections::self();
    connect(specials, &Ombrel::SpecialCollections::defaultCollectionsChanged, this,
            &EntityCollectionOrderProxyModel::slotSpecialCollectionsChanged);
    connect(specials, &Ombrel::SpecialCollections::collectionsChanged, this,
            &EntityCollectionOrderProxyModel::slotSpecialCollectionsChanged);
    connectIdentities();
    // invalidate() and sort(), whoever calls them, announce a new layout
    // before they sort again.
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        // Filtering anew changes no row's key.
        if (!d->layoutWildcard) {
            d->forgetKeys();
        }
    });
}

EntityCollectionOrderProxyModel::~EntityCollectionOrderProxyModel()
{
    if (d->manualSortingActive) {
        saveOrder();
    }
}

void EntityCollectionOrderProxyModel::connectIdentities()
{
    // The drafts, templates and sent-mail folders of identities rank like the
    // default ones, so a change of an identity's folders changes ranks too.
    IKernel *kernel = Kernel::self()->kernelIf();
    ZvIdentityManagementCore::IdentityManager *identities = kernel ? kernel->identityManager() : nullptr;
    if (!identities) {
        return;
    }
    d->identities = identities;
    connect(identities, &ZvIdentityManagementCore::IdentityManager::changed, this,
            &EntityCollectionOrderProxyModel::slotSpecialCollectionsChanged);
}

void EntityCollectionOrderProxyModel::setTopLevelOrder(const QStringList &order)
{
    d->topLevelOrder = order;
    if (d->manualSortingActive) {
        // Manual order sorts by the stored order alone: the ranks and the
        // account order play no part until automatic order comes back, which
        // ranks afresh. Re-sorting here would sort the whole tree once more
        // each time the settings are applied.
        d->forgetRanks();
        return;
    }
    clearRanks();
}

QStringList EntityCollectionOrderProxyModel::topLevelOrder() const
{
    return d->topLevelOrder;
}

void EntityCollectionOrderProxyModel::clearRanks()
{
    d->forgetRanks();
    invalidate();
}

void EntityCollectionOrderProxyModel::setManualSortingActive(bool active)
{
    if (d->manualSortingActive == active) {
        return;
    }
    d->manualSortingActive = active;
    clearRanks();
}

bool EntityCollectionOrderProxyModel::isManualSortingActive() const
{
    return d->manualSortingActive;
}

void EntityCollectionOrderProxyModel::setFolderMatcher(const HierarchicalFolderMatcher &matcher)
{
    d->matcher = matcher;
    d->kept.clear();
    invalidateRowsFilter();
}

void EntityCollectionOrderProxyModel::setFilterWildcardInOneLayout(const QString &pattern)
{
    // The base maps every row anew, filtered by the new expression, and its
    // persistent indexes with them, walking their table once; then it takes
    // the expression itself and filters again only the few levels mapped
    // meanwhile, finding nothing to change.
    d->layoutWildcard = wildcardExpression(pattern);
    invalidate();
    setFilterWildcard(pattern);
    Q_ASSERT(filterRegularExpression() == *d->layoutWildcard);
    d->layoutWildcard.reset();
}

QRegularExpression EntityCollectionOrderProxyModel::wildcardExpression(const QString &pattern) const
{
    QRegularExpression expression = filterRegularExpression();
    expression.setPattern(QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion));
    return expression;
}

bool EntityCollectionOrderProxyModel::keepsUnder(const QRegularExpression &expression, const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid()) {
        return false;
    }
    if (acceptsRowUnder(expression, sourceIndex.row(), sourceIndex.parent())) {
        return true;
    }
    if (!isRecursiveFilteringEnabled()) {
        return false;
    }
    // Asked first: a sorting or filtering source maps the rows below each
    // row it is asked to count, folders without subfolders too.
    const QModelIndex row = sourceIndex.siblingAtColumn(0);
    if (!sourceModel()->hasChildren(row)) {
        return false;
    }
    // A typed path decides alone, without what is known for expressions.
    const bool noted = d->matcher.isEmpty();
    if (const Private::KeptRows *known = noted ? d->findKept(expression, filterRole(), filterKeyColumn()) : nullptr) {
        if (const auto found = known->rows.find(row); found != known->rows.end()) {
            return found->second;
        }
    }
    const quint64 generation = d->keysGeneration;
    bool keeps = false;
    const int children = sourceModel()->rowCount(row);
    for (int child = 0; child < children && !keeps; ++child) {
        keeps = keepsUnder(expression, sourceModel()->index(child, 0, row));
    }
    // Not noted when reading the rows made the source announce a change.
    if (noted && generation == d->keysGeneration) {
        d->noteKept(expression, filterRole(), filterKeyColumn(), row, keeps);
    }
    return keeps;
}

namespace
{
// A row's subtree under two search expressions: whether it keeps a row (the
// row passes or one below it does) under each, and the ranges that would
// change below the row were it shown under both.
struct SubtreeUnderBoth {
    bool before = false;
    bool after = false;
    int runs = 0;
};
}

int EntityCollectionOrderProxyModel::runsChangedBetween(const QRegularExpression &before, const QRegularExpression &after, int limit) const
{
    const QAbstractItemModel *folders = folderModelBelow(sourceModel());
    if (!folders || !d->matcher.isEmpty() || !isRecursiveFilteringEnabled() || filterKeyColumn() != 0) {
        return limit + 1;
    }
    // Read in the folder model, past the proxies between, which would map
    // every level to answer; a row those proxies hide is counted as well.
    const int role = filterRole();
    const auto passes = [](const QRegularExpression &expression, const QString &text) {
        return expression.pattern().isEmpty() || text.contains(expression);
    };
    const std::function<SubtreeUnderBoth(const QModelIndex &)> below = [&](const QModelIndex &parent) -> SubtreeUnderBoth {
        SubtreeUnderBoth subtree;
        int changed = 0;
        const int rows = folders->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = folders->index(row, 0, parent);
            SubtreeUnderBoth child = folders->hasChildren(index) ? below(index) : SubtreeUnderBoth{};
            const QString text = index.data(role).toString();
            child.before = child.before || passes(before, text);
            child.after = child.after || passes(after, text);
            changed += child.before != child.after ? 1 : 0;
            // A row hidden under either expression takes or brings its
            // rows with it.
            subtree.runs += child.before && child.after ? child.runs : 0;
            subtree.before = subtree.before || child.before;
            subtree.after = subtree.after || child.after;
        }
        // Each row of a level that comes or goes is a range of its own,
        // unless all of them do: sorted, the rows that change may lie
        // anywhere among the others.
        subtree.runs += changed == rows ? std::min(changed, 1) : changed;
        return subtree;
    };
    return std::min(below(QModelIndex()).runs, limit + 1);
}

QModelIndexList EntityCollectionOrderProxyModel::heldIndexes() const
{
    return persistentIndexList();
}

void EntityCollectionOrderProxyModel::slotSpecialCollectionsChanged()
{
    if (!d->manualSortingActive) {
        clearRanks();
    }
}

namespace
{
QSet<Ombrel::Collection::Id> specialFolderCandidates()
{
    // What the kernel compares a folder with: the default special folders,
    // each identity's folders (by id in text) and each agent's trash.
    QSet<Ombrel::Collection::Id> ids;
    auto *specials = Ombrel::SpecialMailCollections::self();
    for (const auto type : {Ombrel::SpecialMailCollections::Outbox, Ombrel::SpecialMailCollections::Drafts,
                            Ombrel::SpecialMailCollections::SentMail, Ombrel::SpecialMailCollections::Trash,
                            Ombrel::SpecialMailCollections::Templates}) {
        ids.insert(specials->defaultCollection(type).id());
    }
    IKernel *kernel = Kernel::self()->kernelIf();
    if (const ZvIdentityManagementCore::IdentityManager *identities = kernel ? kernel->identityManager() : nullptr) {
        for (const ZvIdentityManagementCore::Identity &identity : *identities) {
            for (const QString &folder : {identity.drafts(), identity.templates(), identity.fcc()}) {
                bool ok = false;
                const Ombrel::Collection::Id id = folder.toLongLong(&ok);
                if (ok) {
                    ids.insert(id);
                }
            }
        }
    }
    const Ombrel::AgentInstance::List agents = Util::agentInstances(true);
    for (const Ombrel::AgentInstance &agent : agents) {
        ids.insert(specials->collection(Ombrel::SpecialMailCollections::Trash, agent).id());
    }
    return ids;
}
}

int EntityCollectionOrderProxyModel::rankOf(const Ombrel::Collection &collection) const
{
    const auto cached = d->ranks.constFind(collection.id());
    if (cached != d->ranks.cend() && cached.value() != -1) {
        return cached.value();
    }
    Kernel *kernel = Kernel::self();
    if (!d->specialCandidates) {
        d->specialCandidates = specialFolderCandidates();
    }
    // The kernel's own answers decide; the candidates only spare asking for
    // the many folders that cannot be one of these.
    const bool mayBeSpecial = d->specialCandidates->contains(collection.id());
    int rank = 100;
    if (Kernel::folderIsInbox(collection)) {
        rank = 1;
    } else if (mayBeSpecial && kernel->folderIsDraftOrOutbox(collection)) {
        rank = kernel->folderIsDrafts(collection) ? 5 : 2;
    } else if (mayBeSpecial && kernel->folderIsSentMailFolder(collection)) {
        rank = 3;
    } else if (mayBeSpecial && kernel->folderIsTrash(collection)) {
        rank = 4;
    } else if (mayBeSpecial && kernel->folderIsTemplates(collection)) {
        rank = 6;
    } else if (Util::isVirtualCollection(collection)) {
        rank = 200;
    } else if (Util::isUnifiedMailboxesAgent(collection) && isTopLevel(collection)) {
        rank = 0;
    } else if (!d->topLevelOrder.isEmpty() && isTopLevel(collection)) {
        const QString resource = collection.resource();
        if (resource.isEmpty()) {
            qCDebug(TRAVIK_LOG) << " collection has not resource: " << collection;
            return rank;
        }
        const qsizetype position = d->topLevelOrder.indexOf(resource);
        if (position >= 0) {
            rank = int(position) + 1;
        }
    }
    d->ranks.insert(collection.id(), rank);
    return rank;
}

void EntityCollectionOrderProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    for (const QMetaObject::Connection &connection : std::as_const(d->sourceConnections)) {
        disconnect(connection);
    }
    d->sourceConnections.clear();
    d->forgetKeys();
    d->ranks.clear();
    d->source = sourceModel;
    if (sourceModel) {
        // Connected before the base class connects its own: a key read
        // before the change must be gone when the base sorts the rows the
        // change brings, moves or shows in another order.
        const auto forgetKeys = [this] {
            d->forgetKeys();
        };
        // A folder's rank follows its place and data (a folder moved to the
        // top level or into a virtual account ranks anew); rows arriving
        // change no other folder's rank, and a change of a row's data only
        // its own (new mail changes folders all the time).
        const auto forgetKeysAndRanks = [this] {
            d->forgetKeys();
            d->ranks.clear();
        };
        const auto forgetChangedRanks = [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            d->forgetKeys();
            if (!topLeft.isValid() || !bottomRight.isValid()) {
                d->ranks.clear();
                return;
            }
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                const QModelIndex folder = folderModelIndex(topLeft.sibling(row, 0));
                d->ranks.remove(folder.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong());
            }
        };
        using Model = QAbstractItemModel;
        d->sourceConnections = {
            connect(sourceModel, &Model::rowsAboutToBeInserted, this, forgetKeys),
            connect(sourceModel, &Model::rowsInserted, this, forgetKeys),
            connect(sourceModel, &Model::dataChanged, this, forgetChangedRanks),
            connect(sourceModel, &Model::headerDataChanged, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::layoutAboutToBeChanged, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::layoutChanged, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::modelAboutToBeReset, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::modelReset, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::rowsAboutToBeRemoved, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::rowsRemoved, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::rowsAboutToBeMoved, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::rowsMoved, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::columnsAboutToBeInserted, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::columnsInserted, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::columnsAboutToBeRemoved, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::columnsRemoved, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::columnsAboutToBeMoved, this, forgetKeysAndRanks),
            connect(sourceModel, &Model::columnsMoved, this, forgetKeysAndRanks),
            connect(sourceModel, &QObject::destroyed, this,
                    [this] {
                        d->forgetKeys();
                        d->ranks.clear();
                        d->source = nullptr;
                    }),
        };
    }
    Ombrel::EntityOrderProxyModel::setSourceModel(sourceModel);
}

EntityCollectionOrderProxyModel::SortKey EntityCollectionOrderProxyModel::sortKeyOf(const QModelIndex &sourceIndex) const
{
    SortKey key;
    const QModelIndex folder = folderModelIndex(sourceIndex);
    if (d->manualSortingActive) {
        std::optional<Ombrel::Collection> copy;
        key.unified = Util::isUnifiedMailboxesAgent(Ombrel::EntityTreeModel::collectionAt(folder, copy));
        key.storedPosition = storedPosition(sourceIndex);
        key.value = sourceIndex.data(sortRole());
    } else {
        // The rank is looked up by the folder's id, and computed only when
        // it is not known yet.
        std::optional<Ombrel::Collection> copy;
        const Ombrel::Collection &collection = Ombrel::EntityTreeModel::collectionAt(folder, copy);
        const auto cached = d->ranks.constFind(collection.id());
        key.rank = cached != d->ranks.cend() && cached.value() != -1 ? cached.value() : rankOf(collection);
        // Only an account's shown text adds to its name (offline, quota).
        const bool byName = sortRole() == Qt::DisplayRole && folder.parent().isValid();
        key.value = (byName ? folder : sourceIndex).data(sortRole());
    }
    key.isString = key.value.userType() == QMetaType::QString;
    if (key.isString && !isSortLocaleAware() && sortCaseSensitivity() == Qt::CaseInsensitive) {
        if (std::optional<QString> folded = foldedUnits(*static_cast<const QString *>(key.value.constData()))) {
            key.folded = true;
            key.foldedName = std::move(*folded);
        }
    }
    return key;
}

const EntityCollectionOrderProxyModel::SortKey &EntityCollectionOrderProxyModel::cachedSortKey(const QModelIndex &sourceIndex) const
{
    auto found = d->keys.find(sourceIndex);
    if (found == d->keys.end()) {
        // Read before it is stored: reading may make the source say that
        // something changed, which drops every key.
        SortKey key = sortKeyOf(sourceIndex);
        found = d->keys.emplace(sourceIndex, std::move(key)).first;
    }
    return found->second;
}

bool EntityCollectionOrderProxyModel::keyLessThan(const SortKey &left, const SortKey &right) const
{
    if (d->manualSortingActive) {
        if (left.unified != right.unified) {
            return left.unified;
        }
        // Listed children first, in the stored order; the others after them
        // as the base class sorts them.
        if (left.storedPosition >= 0 || right.storedPosition >= 0) {
            if (left.storedPosition < 0) {
                return false;
            }
            if (right.storedPosition < 0) {
                return true;
            }
            return left.storedPosition < right.storedPosition;
        }
    } else if (left.rank != right.rank) {
        return left.rank < right.rank;
    }
    if (left.isString && right.isString) {
        // Two names, the usual case, compared as the base class compares
        // strings, without two reads through a model and copies per
        // comparison.
        if (left.folded && right.folded && !isSortLocaleAware() && sortCaseSensitivity() == Qt::CaseInsensitive) {
            return left.foldedName.compare(right.foldedName, Qt::CaseSensitive) < 0;
        }
        const QString &leftName = *static_cast<const QString *>(left.value.constData());
        const QString &rightName = *static_cast<const QString *>(right.value.constData());
        return isSortLocaleAware() ? leftName.localeAwareCompare(rightName) < 0 : leftName.compare(rightName, sortCaseSensitivity()) < 0;
    }
    return QSortFilterProxyModel::lessThan(d->values.indexOf(left.value), d->values.indexOf(right.value));
}

bool EntityCollectionOrderProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *source = d->source;
    if (!source || left.model() != source || right.model() != source) {
        return keyLessThan(sortKeyOf(left), sortKeyOf(right));
    }
    if (d->keysRole != sortRole() || (d->manualSortingActive && d->keysStoredOrder != storedOrderStamp())) {
        d->forgetKeys();
        d->keysRole = sortRole();
        d->keysStoredOrder = storedOrderStamp();
    }
    // Keys stay where they are while others are added.
    const SortKey &leftKey = cachedSortKey(left);
    const quint64 generation = d->keysGeneration;
    const SortKey &rightKey = cachedSortKey(right);
    if (d->keysGeneration != generation) {
        // Reading the right row dropped the left one's key.
        return keyLessThan(sortKeyOf(left), sortKeyOf(right));
    }
    return keyLessThan(leftKey, rightKey);
}

bool EntityCollectionOrderProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QRegularExpression expression = d->layoutWildcard ? *d->layoutWildcard : filterRegularExpression();
    if (acceptsRowUnder(expression, sourceRow, sourceParent)) {
        return true;
    }
    // A row known to be kept by rows below it passes at once: the base
    // accepts it for them anyway, after reading through them again.
    if (!d->matcher.isEmpty() || !isRecursiveFilteringEnabled() || d->kept.isEmpty()) {
        return false;
    }
    const Private::KeptRows *known = d->findKept(expression, filterRole(), filterKeyColumn());
    if (!known) {
        return false;
    }
    const auto found = known->rows.find(sourceModel()->index(sourceRow, 0, sourceParent));
    return found != known->rows.end() && found->second;
}

bool EntityCollectionOrderProxyModel::acceptsRowUnder(const QRegularExpression &expression, int sourceRow, const QModelIndex &sourceParent) const
{
    if (d->matcher.isEmpty()) {
        // The base's wildcard filter, with the expression given: the rows
        // shown and those keepsUnder() foresees are judged alike.
        if (expression.pattern().isEmpty()) {
            return true;
        }
        const QAbstractItemModel *source = sourceModel();
        const int columns = source->columnCount(sourceParent);
        const int keyColumn = filterKeyColumn();
        if (keyColumn >= columns) {
            return true;
        }
        const int first = keyColumn < 0 ? 0 : keyColumn;
        const int last = keyColumn < 0 ? columns - 1 : keyColumn;
        for (int column = first; column <= last; ++column) {
            const QModelIndex index = source->index(sourceRow, column, sourceParent);
            // Below the accounts a folder's shown text is its name, read
            // where it is kept instead of through every proxy between.
            const QModelIndex folder = column == 0 && filterRole() == Qt::DisplayRole ? folderModelIndex(index) : QModelIndex();
            const QModelIndex read = folder.isValid() && folder.parent().isValid() ? folder : index;
            if (read.data(filterRole()).toString().contains(expression)) {
                return true;
            }
        }
        return false;
    }
    const QModelIndex index = folderModelIndex(sourceModel()->index(sourceRow, filterKeyColumn(), sourceParent));
    return d->matcher.matchesPath(index.model(), index, FolderNameRole);
}
