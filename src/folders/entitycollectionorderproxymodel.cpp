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

#include <optional>

using namespace Travik;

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

    void forgetRanks()
    {
        ranks.clear();
        specialCandidates.reset();
    }
};

namespace
{
bool isTopLevel(const Ombrel::Collection &collection)
{
    return collection.parentCollection() == Ombrel::Collection::root();
}

// The row in the folder model below the proxies that pass a folder's name,
// id and, below the top level, display text through unchanged. The filter
// and the sorting read these for every row, many times, and each proxy in
// between costs a mapping per read and per parent.
QModelIndex folderModelIndex(QModelIndex index)
{
    for (;;) {
        const QAbstractItemModel *model = index.model();
        QModelIndex source;
        if (const auto *proxy = qobject_cast<const FolderTreeWidgetProxyModel *>(model)) {
            source = proxy->mapToSource(index);
        } else if (const auto *statistics = qobject_cast<const Ombrel::StatisticsProxyModel *>(model)) {
            source = statistics->mapToSource(index);
        }
        if (!source.isValid()) {
            return index;
        }
        index = source;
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
    invalidateRowsFilter();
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
    } else if (isTopLevel(collection) && Util::isUnifiedMailboxesAgent(collection)) {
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

bool EntityCollectionOrderProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!d->manualSortingActive) {
        // Sorting compares every folder many times: the rank is looked up by
        // the folder's id, and the folder itself is read only for a rank not
        // known yet.
        const QModelIndex leftFolder = folderModelIndex(left);
        const QModelIndex rightFolder = folderModelIndex(right);
        const auto rankAt = [this](const QModelIndex &index) {
            const auto cached = d->ranks.constFind(index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong());
            if (cached != d->ranks.cend() && cached.value() != -1) {
                return cached.value();
            }
            return rankOf(ModelUtil::collectionAt(index));
        };
        const int leftRank = rankAt(leftFolder);
        const int rightRank = rankAt(rightFolder);
        if (leftRank != rightRank) {
            return leftRank < rightRank;
        }
        // Only an account's shown text adds to its name (offline, quota).
        if (sortRole() == Qt::DisplayRole && leftFolder.parent().isValid()) {
            return QSortFilterProxyModel::lessThan(leftFolder, rightFolder);
        }
        return QSortFilterProxyModel::lessThan(left, right);
    }
    const Ombrel::Collection leftCollection = ModelUtil::collectionAt(folderModelIndex(left));
    const Ombrel::Collection rightCollection = ModelUtil::collectionAt(folderModelIndex(right));
    const bool leftUnified = Util::isUnifiedMailboxesAgent(leftCollection);
    const bool rightUnified = Util::isUnifiedMailboxesAgent(rightCollection);
    if (leftUnified != rightUnified) {
        return leftUnified;
    }
    return Ombrel::EntityOrderProxyModel::lessThan(left, right);
}

bool EntityCollectionOrderProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (d->matcher.isEmpty()) {
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }
    const QModelIndex index = folderModelIndex(sourceModel()->index(sourceRow, filterKeyColumn(), sourceParent));
    return d->matcher.matchesPath(index.model(), index, FolderNameRole);
}
