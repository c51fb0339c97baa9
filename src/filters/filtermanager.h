#pragma once

#include "travik_export.h"

#include "search/searchrule.h"

#include "ombrel/collection.h"
#include "ombrel/servermanager.h"
#include "ombrel/tag.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

class ZvJob;

namespace Ombrel
{
class Item;
}

namespace Travik
{
class FilterActionDict;
class MailFilter;

/**
 * The process-wide owner of the filter list that the storage service's filter
 * agent runs, and of the list of message tags (URL to name).
 *
 * The list is read from the agent's configuration file once the storage
 * service runs (on a later turn of the event loop: filters() is empty until
 * loadingFiltersDone()), handed out, and replaced or extended by the filter
 * editor; every change is written to the file, then the agent is asked to
 * reload and filtersChanged() is emitted. Filtering requests go to the agent
 * over D-Bus and return at once; failed calls are logged as warnings.
 *
 * filterActionDict() gives the process-wide action registry; it needs nothing
 * of the manager and does not create it. Use both from the GUI thread only.
 */
class TRAVIK_EXPORT FilterManager : public QObject
{
    Q_OBJECT
public:
    // The classes of filters a request applies; the value travels to the
    // agent unchanged.
    enum FilterSet {
        NoSet = 0x0,
        Inbound = 0x1,
        Outbound = 0x2,
        Explicit = 0x4,
        BeforeOutbound = 0x8,
        AllFolders = 0x10,
        All = Inbound | BeforeOutbound | Outbound | Explicit | AllFolders,
    };

    // The manager, created on first use once the application object exists;
    // it is deleted with the application.
    static FilterManager *instance();

    // The process-wide action registry, built on the first call and kept
    // until the process ends.
    static FilterActionDict *filterActionDict();
    // Tests: drops the registry; the next filterActionDict() builds it anew
    // (for instance in another language).
    static void resetFilterActionDict();

    ~FilterManager() override;

    // The filters in their order; they stay the manager's and live until the
    // list is next replaced, read or cleaned up.
    QList<MailFilter *> filters() const;
    // Takes the filters (the manager owns them from now on) in place of the
    // current ones, which are deleted unless they are in the new list; then
    // writes, reloads and signals.
    void setFilters(const QList<MailFilter *> &filters);
    // Appends the filters (owned by the manager from now on). With
    // replaceIfNameExists, current filters named like one of them are taken
    // out and deleted first. Then writes, reloads and signals.
    void appendFilters(const QList<MailFilter *> &filters, bool replaceIfNameExists = false);
    // Takes the filter out of the list without deleting it (the caller owns
    // it again); then writes, reloads and signals, also when it was not there.
    void removeFilter(MailFilter *filter);
    void beginUpdate();
    // Writes, reloads and signals.
    void endUpdate();
    // Deletes every filter in memory; writes and signals nothing.
    void cleanup();

    // The list was read once the storage service was running.
    bool initialized() const;
    // Tag URL to tag name.
    QMap<QUrl, QString> tagList() const;
    // The first tag listing arrived complete. Before that (and for good when
    // it failed) tagList() holds at most the tags reported since, so a tag
    // missing from it may well exist.
    bool hasTagList() const;
    // The filter agent's D-Bus service was found when the manager was made.
    bool isValid() const;

    // Requests to the filter agent; each returns at once.
    void filter(const Ombrel::Item &item, const QString &filterId, const QString &resourceId) const;
    void filter(const Ombrel::Item &item, FilterSet set, bool account, const QString &resourceId) const;
    void filter(const Ombrel::Collection &collection, FilterSet set = Explicit) const;
    void filter(const Ombrel::Collection::List &collections, FilterSet set = Explicit) const;
    void filter(const Ombrel::Collection &collection, const QStringList &filterIds) const;
    void filter(const Ombrel::Collection::List &collections, const QStringList &filterIds, FilterSet set = Explicit) const;
    void filter(const QList<Ombrel::Item> &items, FilterSet set = Explicit) const;
    void filter(const QList<Ombrel::Item> &items, SearchRule::RequiredPart requiredPart, const QStringList &filterIds) const;
    // Asks the agent for an unused name like the given one; blocks until it
    // answers or gives up. Empty when the call failed.
    QString createUniqueFilterName(const QString &name) const;
    void showFilterLogDialog(qlonglong windowId);

    class FilterManagerPrivate;

Q_SIGNALS:
    // After every reading of the file and every change of the list.
    void filtersChanged();
    // After the tag listing and every tag added, changed or removed.
    void tagListingFinished();
    // Once, after the first reading of the list.
    void loadingFiltersDone();

private Q_SLOTS:
    void slotServerStateChanged(Ombrel::ServerManager::State state);
    void slotFinishedTagListing(ZvJob *job);
    void slotReadConfig();
    void updateTagList();
    void slotTagAdded(const Ombrel::Tag &tag);
    void slotTagChanged(const Ombrel::Tag &tag);
    void slotTagRemoved(const Ombrel::Tag &tag);

private:
    FilterManager();
    // Writes the list, asks the agent to reload and emits filtersChanged().
    void listChanged();

    std::unique_ptr<FilterManagerPrivate> d;
};
}
