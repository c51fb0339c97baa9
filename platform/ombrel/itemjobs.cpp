/*
 * Implements the jobs that fetch, create, change, move, copy and delete items. The constructors
 * only keep their arguments; the store is used in doStart(), which Job::start() calls at most
 * once, so scope, page and options have to be set before that. Each doStart() hands the store's
 * error to failOnStoreError(), which does nothing when it is empty. The result getters hold final
 * data only once the job has run.
 */
#include "ombrel/itemjobs.h"
#include "ombrel/store.h"

namespace Ombrel
{

// Wraps the single item in a list so that one path serves both forms; the modify, move, copy and
// delete jobs delegate in the same way.
ItemFetchJob::ItemFetchJob(const Item &item, QObject *parent)
    : ItemFetchJob(Item::List{item}, parent)
{
}

ItemFetchJob::ItemFetchJob(const Item::List &items, QObject *parent)
    : Job(parent)
    , m_requested(items)
{
}

ItemFetchJob::ItemFetchJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , m_collection(collection)
    , m_byCollection(true)
{
}

// Gives access to the job's own scope, so edits made through the reference before the job runs
// take effect. A later setFetchScope() replaces them all.
ItemFetchScope &ItemFetchJob::fetchScope()
{
    return m_scope;
}

void ItemFetchJob::setFetchScope(const ItemFetchScope &scope)
{
    m_scope = scope;
}

// Used only when fetching by collection; a fetch of listed items ignores both values.
void ItemFetchJob::setPage(Item::Id afterId, int limit)
{
    m_pageAfter = afterId;
    m_pageLimit = limit;
}

Item::List ItemFetchJob::items() const
{
    return m_items;
}

void ItemFetchJob::doStart()
{
    Store *store = Store::instance();
    const StoreError error = m_byCollection ? store->fetchCollectionItems(m_collection, m_scope, m_items, m_pageAfter, m_pageLimit)
                                            : store->fetchItems(m_requested, m_scope, m_items);
    if (!error.isEmpty()) {
        // Drops anything filled in before the error, so items() is empty after a failed fetch.
        m_items.clear();
        failOnStoreError(error);
    } else if (!m_items.isEmpty()) {
        // Goes out during doStart(), ahead of the queued result. A fetch that finds nothing
        // succeeds without this signal.
        Q_EMIT itemsReceived(m_items);
    }
}

ItemCreateJob::ItemCreateJob(const Item &item, const Collection &collection, QObject *parent)
    : Job(parent)
    , m_item(item)
    , m_collection(collection)
{
}

Item ItemCreateJob::item() const
{
    return m_item;
}

void ItemCreateJob::doStart()
{
    failOnStoreError(Store::instance()->createItem(m_item, m_collection));
}

ItemModifyJob::ItemModifyJob(const Item &item, QObject *parent)
    : ItemModifyJob(Item::List{item}, parent)
{
}

ItemModifyJob::ItemModifyJob(const Item::List &items, QObject *parent)
    : Job(parent)
    , m_items(items)
{
}

void ItemModifyJob::setIgnorePayload(bool ignore)
{
    m_ignorePayload = ignore;
}

bool ItemModifyJob::ignorePayload() const
{
    return m_ignorePayload;
}

void ItemModifyJob::disableRevisionCheck()
{
    m_revisionCheck = false;
}

Item ItemModifyJob::item() const
{
    // first() must not be called on an empty list, so a job built from one answers with a default
    // Item.
    return m_items.isEmpty() ? Item() : m_items.first();
}

Item::List ItemModifyJob::items() const
{
    return m_items;
}

void ItemModifyJob::doStart()
{
    // Both options apply to the whole list, not to single items.
    failOnStoreError(Store::instance()->modifyItems(m_items, m_ignorePayload, m_revisionCheck));
}

ItemMoveJob::ItemMoveJob(const Item &item, const Collection &destination, QObject *parent)
    : ItemMoveJob(Item::List{item}, destination, parent)
{
}

ItemMoveJob::ItemMoveJob(const Item::List &items, const Collection &destination, QObject *parent)
    : Job(parent)
    , m_items(items)
    , m_destination(destination)
{
}

Item::List ItemMoveJob::items() const
{
    return m_items;
}

Collection ItemMoveJob::destinationCollection() const
{
    return m_destination;
}

void ItemMoveJob::doStart()
{
    failOnStoreError(Store::instance()->moveItems(m_items, m_destination));
}

ItemCopyJob::ItemCopyJob(const Item &item, const Collection &target, QObject *parent)
    : ItemCopyJob(Item::List{item}, target, parent)
{
}

ItemCopyJob::ItemCopyJob(const Item::List &items, const Collection &target, QObject *parent)
    : Job(parent)
    , m_items(items)
    , m_target(target)
{
}

Item::List ItemCopyJob::items() const
{
    // These are the copies, not the source items in m_items; the list is empty until the job has
    // run.
    return m_copies;
}

void ItemCopyJob::doStart()
{
    failOnStoreError(Store::instance()->copyItems(m_items, m_target, m_copies));
}

ItemDeleteJob::ItemDeleteJob(const Item &item, QObject *parent)
    : ItemDeleteJob(Item::List{item}, parent)
{
}

ItemDeleteJob::ItemDeleteJob(const Item::List &items, QObject *parent)
    : Job(parent)
    , m_items(items)
{
}

ItemDeleteJob::ItemDeleteJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , m_collection(collection)
    , m_byCollection(true)
{
}

Item::List ItemDeleteJob::deletedItems() const
{
    return m_deleted;
}

void ItemDeleteJob::doStart()
{
    Store *store = Store::instance();
    if (m_byCollection) {
        // Collection id 0 is refused in the same way as a missing collection, whether or not the
        // store knows it.
        if (!store->hasCollection(m_collection.id()) || m_collection.id() == 0) {
            fail(DoesNotExist, QStringLiteral("Collection %1 does not exist.").arg(m_collection.id()));
            return;
        }
        // The list is read when the job runs, not when it is constructed, so items added in
        // between are included.
        m_items = store->items(m_collection);
    }
    failOnStoreError(store->deleteItems(m_items, m_deleted));
}

} // namespace Ombrel
