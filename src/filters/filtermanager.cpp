/*
 * Keeps the mail filter list in memory in step with the filter agent's configuration file and
 * hands the filtering itself to that agent over D-Bus. The list is read once the storage service
 * runs; edits that end in listChanged() save it, ask the agent to reload and then signal. The
 * filters are raw pointers owned by the private object, so a reading or a replacement invalidates
 * pointers handed out before. Apart from that, a listing job and a monitor feed one map of tag
 * names. Filtering requests carry ids instead of items or collections and do not wait for an
 * answer.
 */
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"

#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/mailfilter.h"
#include "kernel/dbuscalls.h"
#include "kernel/mailfilteragentinterface.h"
#include "kernel/travik_debug.h"

#include "ombrel/item.h"
#include "ombrel/monitor.h"
#include "ombrel/tagattribute.h"
#include "ombrel/tagjobs.h"
#include "zvconfig/zvconfiggroup.h"

#include <QGlobalStatic>
#include <QSet>
#include <QTimer>
#include <QtCore/qapplicationstatic.h>

using namespace Travik;

namespace
{
const QString kFilterAgent = QStringLiteral("ombrel_mailfilter_agent");

// Keeps the order and any duplicates; an empty list gives an empty list, which is still sent.
QList<qint64> itemIds(const QList<Ombrel::Item> &items)
{
    QList<qint64> ids;
    ids.reserve(items.size());
    for (const Ombrel::Item &item : items) {
        ids.append(item.id());
    }
    return ids;
}

QList<qint64> collectionIds(const Ombrel::Collection::List &collections)
{
    QList<qint64> ids;
    ids.reserve(collections.size());
    for (const Ombrel::Collection &collection : collections) {
        ids.append(collection.id());
    }
    return ids;
}

ZvSharedConfig::Ptr filterAgentConfig()
{
    return ZvSharedConfig::openConfig(FilterImporterExporter::filterAgentConfigName());
}
}

class TRAVIK_NO_EXPORT FilterManager::FilterManagerPrivate
{
public:
    // The D-Bus interface gets the manager as its QObject parent and is deleted by it, which is
    // why the member is a plain pointer. The monitor has no parent and belongs to its unique_ptr.
    explicit FilterManagerPrivate(FilterManager *qq)
        : q(qq)
        , mTagMonitor(new Ombrel::Monitor)
        , mMailFilterAgentInterface(new OrgFreedesktopOmbrelMailFilterAgentInterface(
              Ombrel::ServerManager::agentServiceName(Ombrel::ServerManager::Agent, kFilterAgent),
              QLatin1String(FilterAgentObjectPath),
              QDBusConnection::sessionBus(),
              qq))
    {
    }

    // Frees the filters without writing, so the file keeps the list as last saved.
    ~FilterManagerPrivate()
    {
        clear();
    }

    void readConfig();
    void writeConfig(bool withSync) const;
    void clear();
    // Sends a request whose reply nobody reads; a failure is logged.
    void send(const QDBusPendingCall &call, const QString &name) const
    {
        warnOnDBusCallFailure(call, name, q);
    }

    QMap<QUrl, QString> mTagList;
    FilterManager *const q;
    const std::unique_ptr<Ombrel::Monitor> mTagMonitor;
    OrgFreedesktopOmbrelMailFilterAgentInterface *const mMailFilterAgentInterface;
    // Owned here, in the order in which they are saved. A pointer taken out of this list must be
    // deleted or handed to a new owner.
    QList<MailFilter *> mFilters;
    // The filter agent's file, open as long as the manager: every OK writes
    // all the filters, and opening the file afresh for each write would
    // parse all of it and throw it away again. The view is a second copy of
    // the file that another writer may have left behind (a file renamed over
    // it, truncated or removed): every reading and every save brings it up
    // to the file first (readConfig() here, writeFiltersToConfig() for the
    // save), which costs a comparison of the file's bytes while nobody else
    // changed it.
    ZvSharedConfig::Ptr config() const
    {
        if (!mConfig) {
            mConfig = filterAgentConfig();
        }
        return mConfig;
    }
    // Mutable because config() opens the file on first use, also from the const writeConfig().
    mutable ZvSharedConfig::Ptr mConfig;
    bool mInitialized = false;
    bool mHasTagList = false;
};

namespace
{
// The process-wide manager; it ends with the application.
// resetFilterManagerForTests() deletes it and the next instance() makes a new one.
struct ManagerHolder {
    std::unique_ptr<FilterManager> manager;
};
// Tied to the application object instead of the process, so the manager's QObjects are gone before
// the application is.
Q_APPLICATION_STATIC(ManagerHolder, s_manager)

struct ActionDictHolder {
    std::unique_ptr<FilterActionDict> dict;
};
// Unlike the manager, this needs no application object.
Q_GLOBAL_STATIC(ActionDictHolder, actionDictHolder)
}

void FilterManager::FilterManagerPrivate::readConfig()
{
    // A configuration opened just now has already been parsed; one kept from earlier may be older
    // than the file.
    if (mConfig) {
        mConfig->reparseConfiguration();
    }
    const ZvSharedConfig::Ptr config = this->config();
    // Deletes the old filters before the new ones are read, so receivers of filtersChanged() must
    // fetch filters() again and not use pointers they kept.
    clear();
    QStringList droppedFilters;
    mFilters = FilterImporterExporter::readFiltersFromConfig(config, false, droppedFilters);
    Q_EMIT q->filtersChanged();
}

void FilterManager::FilterManagerPrivate::writeConfig(bool withSync) const
{
    const ZvSharedConfig::Ptr config = this->config();
    FilterImporterExporter::writeFiltersToConfig(mFilters, config, false);
    // The sync puts the list on disk before the caller goes on; listChanged() relies on this, as
    // the agent reads the file when it reloads.
    if (withSync) {
        config->group(QStringLiteral("General")).sync();
    }
}

void FilterManager::FilterManagerPrivate::clear()
{
    qDeleteAll(mFilters);
    mFilters.clear();
}

FilterManager *FilterManager::instance()
{
    std::unique_ptr<FilterManager> &manager = s_manager->manager;
    if (!manager) {
        // The pointer is still null while the constructor runs, so nothing called from there may
        // use instance(): it would start building a second manager. The constructor is private,
        // which rules out std::make_unique.
        manager.reset(new FilterManager);
    }
    return manager.get();
}

void Travik::resetFilterManagerForTests()
{
    // Pointers to the manager and to its filters dangle after this.
    s_manager->manager.reset();
}

FilterActionDict *FilterManager::filterActionDict()
{
    ActionDictHolder *holder = actionDictHolder();
    if (!holder->dict) {
        holder->dict = std::make_unique<FilterActionDict>();
    }
    return holder->dict.get();
}

void FilterManager::resetFilterActionDict()
{
    // Pointers from an earlier filterActionDict() dangle after this.
    actionDictHolder()->dict.reset();
}

FilterManager::FilterManager()
    : d(std::make_unique<FilterManagerPrivate>(this))
{
    updateTagList();

    d->mTagMonitor->setObjectName(QStringLiteral("FilterManagerTagMonitor"));
    d->mTagMonitor->setTypeMonitored(Ombrel::Monitor::Tags);
    // The same attribute is requested as in updateTagList(), so tags from the monitor and from the
    // listing arrive with the same data.
    d->mTagMonitor->tagFetchScope().fetchAttribute<Ombrel::TagAttribute>();
    connect(d->mTagMonitor.get(), &Ombrel::Monitor::tagAdded, this, &FilterManager::slotTagAdded);
    connect(d->mTagMonitor.get(), &Ombrel::Monitor::tagRemoved, this, &FilterManager::slotTagRemoved);
    connect(d->mTagMonitor.get(), &Ombrel::Monitor::tagChanged, this, &FilterManager::slotTagChanged);

    // Qt D-Bus can marshal custom types only once they are registered, so this comes before any
    // request can be sent.
    registerFilterAgentDBusTypes();

    if (Ombrel::ServerManager::state() == Ombrel::ServerManager::Running) {
        // Deferred to the event loop so that whoever called instance() can still connect to
        // loadingFiltersDone().
        QTimer::singleShot(0, this, &FilterManager::slotReadConfig);
    } else {
        connect(Ombrel::ServerManager::self(), &Ombrel::ServerManager::stateChanged, this, &FilterManager::slotServerStateChanged);
    }
}

// Defined here, where FilterManagerPrivate is complete, as the unique_ptr needs for deleting it.
FilterManager::~FilterManager() = default;

void FilterManager::slotServerStateChanged(Ombrel::ServerManager::State state)
{
    if (state != Ombrel::ServerManager::Running) {
        return;
    }
    // Without this, a restart of the service would read the list again and emit
    // loadingFiltersDone() a second time.
    disconnect(Ombrel::ServerManager::self(), &Ombrel::ServerManager::stateChanged, this, &FilterManager::slotServerStateChanged);
    // The same end as when the server was running from the start.
    slotReadConfig();
}

void FilterManager::slotReadConfig()
{
    // Emits filtersChanged() while initialized() is still false on the first reading;
    // loadingFiltersDone() follows once it is true.
    d->readConfig();
    d->mInitialized = true;
    Q_EMIT loadingFiltersDone();
}

void FilterManager::updateTagList()
{
    auto *fetchJob = new Ombrel::TagFetchJob(this);
    fetchJob->fetchScope().fetchAttribute<Ombrel::TagAttribute>();
    connect(fetchJob, &ZvJob::result, this, &FilterManager::slotFinishedTagListing);
}

void FilterManager::slotFinishedTagListing(ZvJob *job)
{
    if (job->error() != ZvJob::NoError) {
        qCWarning(TRAVIK_LOG) << "failed to retrieve tags " << job->errorString();
    }
    // Also runs after an error: tags that did arrive are kept, but hasTagList() then stays false.
    // The signal below is sent either way, so nobody waits forever for a failed listing.
    if (const auto *fetchJob = qobject_cast<Ombrel::TagFetchJob *>(job)) {
        for (const Ombrel::Tag &tag : fetchJob->tags()) {
            d->mTagList.insert(tag.url(), tag.name());
        }
        d->mHasTagList = job->error() == ZvJob::NoError;
    }
    Q_EMIT tagListingFinished();
}

void FilterManager::slotTagAdded(const Ombrel::Tag &tag)
{
    d->mTagList.insert(tag.url(), tag.name());
    Q_EMIT tagListingFinished();
}

void FilterManager::slotTagChanged(const Ombrel::Tag &tag)
{
    const auto it = d->mTagList.find(tag.url());
    // A tag not in the map is not added here, though the signal is still sent.
    if (it != d->mTagList.end()) {
        it.value() = tag.name();
    }
    Q_EMIT tagListingFinished();
}

void FilterManager::slotTagRemoved(const Ombrel::Tag &tag)
{
    d->mTagList.remove(tag.url());
    Q_EMIT tagListingFinished();
}

QList<MailFilter *> FilterManager::filters() const
{
    return d->mFilters;
}

void FilterManager::setFilters(const QList<MailFilter *> &filters)
{
    // Filters handed back from the current list stay alive. Looked up in a
    // set: searching the new list for every old filter would make saving a
    // long list quadratic.
    const QSet<MailFilter *> kept(filters.cbegin(), filters.cend());
    // With A, B, C as current filters and C, D as new ones, A and B are deleted and C lives on in
    // the new list.
    for (MailFilter *filter : std::as_const(d->mFilters)) {
        if (!kept.contains(filter)) {
            delete filter;
        }
    }
    d->mFilters = filters;
    listChanged();
}

void FilterManager::appendFilters(const QList<MailFilter *> &filters, bool replaceIfNameExists)
{
    // With "Spam" and "Work" present and a new "Work" given, the old "Work" goes and the new one
    // is added at the end, not in the old place. Names are compared with the current list only, so
    // two new filters of the same name both stay.
    if (replaceIfNameExists) {
        QList<MailFilter *> replaced;
        for (const MailFilter *newFilter : filters) {
            d->mFilters.removeIf([&](MailFilter *current) {
                if (current->name() != newFilter->name()) {
                    return false;
                }
                // A filter listed twice is noted once, so it is deleted once. Deleting waits until
                // the loop is over because a removed filter may also be in the new list, whose
                // names are still being read.
                if (!replaced.contains(current)) {
                    replaced.append(current);
                }
                return true;
            });
        }
        // Nobody refers to the replaced filters any more, unless they are
        // being appended again.
        for (MailFilter *filter : std::as_const(replaced)) {
            if (!filters.contains(filter)) {
                delete filter;
            }
        }
    }
    d->mFilters.append(filters);
    listChanged();
}

void FilterManager::removeFilter(MailFilter *filter)
{
    // Compares pointers, not names, and removes every occurrence.
    d->mFilters.removeAll(filter);
    listChanged();
}

void FilterManager::beginUpdate()
{
}

void FilterManager::endUpdate()
{
    // For filters edited in place through their pointers. setFilters(), appendFilters() and
    // removeFilter() save by themselves and need no endUpdate().
    listChanged();
}

void FilterManager::cleanup()
{
    // The file still holds the filters, but the next call that ends in listChanged() writes the
    // list as it is then, without them.
    d->clear();
}

void FilterManager::listChanged()
{
    // The order matters: the file must be complete before the agent is told to read it. The signal
    // does not wait for the agent, so receivers cannot assume that it already uses the new list.
    d->writeConfig(true);
    d->send(d->mMailFilterAgentInterface->reload(), QStringLiteral("reload"));
    Q_EMIT filtersChanged();
}

bool FilterManager::initialized() const
{
    return d->mInitialized;
}

QMap<QUrl, QString> FilterManager::tagList() const
{
    return d->mTagList;
}

bool FilterManager::hasTagList() const
{
    return d->mHasTagList;
}

bool FilterManager::isValid() const
{
    return d->mMailFilterAgentInterface->isValid();
}

void FilterManager::filter(const Ombrel::Item &item, const QString &filterId, const QString &resourceId) const
{
    d->send(d->mMailFilterAgentInterface->filter(item.id(), filterId, resourceId), QStringLiteral("filter"));
}

void FilterManager::filter(const Ombrel::Item &item, FilterSet set, bool account, const QString &resourceId) const
{
    // The resource id is passed on only if account is set; otherwise an empty string is sent in
    // its place.
    d->send(d->mMailFilterAgentInterface->filterItem(item.id(), static_cast<int>(set), account ? resourceId : QString()),
            QStringLiteral("filterItem"));
}

void FilterManager::filter(const Ombrel::Collection &collection, FilterSet set) const
{
    filter(Ombrel::Collection::List{collection}, set);
}

void FilterManager::filter(const Ombrel::Collection::List &collections, FilterSet set) const
{
    // The set travels as a plain integer of combined bits: Inbound with Explicit is 1 + 4 = 5, and
    // All is 31.
    d->send(d->mMailFilterAgentInterface->filterCollections(collectionIds(collections), static_cast<int>(set)),
            QStringLiteral("filterCollections"));
}

void FilterManager::filter(const Ombrel::Collection &collection, const QStringList &filterIds) const
{
    filter(Ombrel::Collection::List{collection}, filterIds, Explicit);
}

void FilterManager::filter(const Ombrel::Collection::List &collections, const QStringList &filterIds, FilterSet set) const
{
    d->send(d->mMailFilterAgentInterface->applySpecificFiltersOnCollections(collectionIds(collections), filterIds, static_cast<int>(set)),
            QStringLiteral("applySpecificFiltersOnCollections"));
}

void FilterManager::filter(const QList<Ombrel::Item> &items, FilterSet set) const
{
    d->send(d->mMailFilterAgentInterface->filterItems(itemIds(items), static_cast<int>(set)), QStringLiteral("filterItems"));
}

void FilterManager::filter(const QList<Ombrel::Item> &items, SearchRule::RequiredPart requiredPart, const QStringList &filterIds) const
{
    // The part is sent as its enum number, so renumbering SearchRule::RequiredPart would change
    // what the agent receives.
    d->send(d->mMailFilterAgentInterface->applySpecificFilters(itemIds(items), static_cast<int>(requiredPart), filterIds),
            QStringLiteral("applySpecificFilters"));
}

QString FilterManager::createUniqueFilterName(const QString &name) const
{
    // Qualified because the plain name would find this one-argument member and not the free
    // function. The filters in memory are not consulted.
    return Travik::createUniqueFilterName(*d->mMailFilterAgentInterface, name);
}

void FilterManager::showFilterLogDialog(qlonglong windowId)
{
    d->send(d->mMailFilterAgentInterface->showFilterLogDialog(windowId), QStringLiteral("showFilterLogDialog"));
}
