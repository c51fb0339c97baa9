/*
 * Narrows a reorderable collection list to the rows whose account fits the current activities.
 * Each row is judged through the agent instance behind its collection, and swapping the activities
 * object or a change signalled by it judges the rows again.
 */
#include "folders/favoritecollectionorderproxymodel.h"

#include "kernel/modelutil_p.h"

#include "ombrel/agentmanager.h"

#include <QPointer>

namespace Travik
{
class TRAVIK_NO_EXPORT FavoriteCollectionOrderProxyModel::Private
{
public:
    // Not owned; reads as null once the object is destroyed, and filtering then goes on without
    // it.
    QPointer<Ombrel::AccountActivitiesAbstract> accountActivities;
};

FavoriteCollectionOrderProxyModel::FavoriteCollectionOrderProxyModel(QObject *parent)
    : Ombrel::EntityOrderProxyModel(parent)
    , d(std::make_unique<Private>())
{
}

FavoriteCollectionOrderProxyModel::~FavoriteCollectionOrderProxyModel() = default;

Ombrel::Collection FavoriteCollectionOrderProxyModel::parentCollection(const QModelIndex &sourceParent) const
{
    // The answer is the same for any parent, so a row's place in the source tree has no influence.
    Q_UNUSED(sourceParent)
    return Ombrel::Collection();
}

void FavoriteCollectionOrderProxyModel::setAccountActivities(Ombrel::AccountActivitiesAbstract *activities)
{
    // Without this the former object would still trigger refiltering, and setting the same one
    // twice would connect it twice.
    if (d->accountActivities) {
        disconnect(d->accountActivities, &Ombrel::AccountActivitiesAbstract::activitiesChanged, this,
                   &FavoriteCollectionOrderProxyModel::slotInvalidateFilter);
    }
    d->accountActivities = activities;
    if (d->accountActivities) {
        connect(d->accountActivities, &Ombrel::AccountActivitiesAbstract::activitiesChanged, this,
                &FavoriteCollectionOrderProxyModel::slotInvalidateFilter);
    }
    // Needed for null too, so that rows hidden by the former activities can return.
    slotInvalidateFilter();
}

void FavoriteCollectionOrderProxyModel::slotInvalidateFilter()
{
    invalidateRowsFilter();
}

bool FavoriteCollectionOrderProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (d->accountActivities) {
        const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
        const auto collection = ModelUtil::collectionAt(source);
        const Ombrel::AgentInstance instance = Ombrel::AgentManager::self()->instance(collection.resource());
        // With activities enabled their verdict is final: the proxy's own filter pattern is not
        // consulted.
        if (instance.activitiesEnabled()) {
            return d->accountActivities->filterAcceptsData(instance.activities());
        }
    }
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
}
