#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/collection.h"
#include "ombrel/item.h"
#include "ombrel/itemfetchscope.h"
#include "ombrel/job.h"

namespace Ombrel
{

// Fetches items by id or all items of a collection. What each item carries
// (payload part, tags, parent collection data) follows the fetch scope; by
// default items come without payload and with parents that carry only their
// id. An item or collection that does not exist makes the job fail.
class OMBREL_EXPORT ItemFetchJob : public Job
{
    Q_OBJECT
public:
    explicit ItemFetchJob(const Item &item, QObject *parent = nullptr);
    explicit ItemFetchJob(const Item::List &items, QObject *parent = nullptr);
    explicit ItemFetchJob(const Collection &collection, QObject *parent = nullptr);

    ItemFetchScope &fetchScope();
    void setFetchScope(const ItemFetchScope &scope);
    // Of a collection, fetches only the first `limit` items in id order
    // whose id is above afterId: a folder too big to hold at once is read
    // page by page, each page starting after the last id of the one before,
    // so that items deleted or moved away meanwhile shift nothing.
    void setPage(Item::Id afterId, int limit);
    Item::List items() const;

Q_SIGNALS:
    void itemsReceived(const Ombrel::Item::List &items);

protected:
    void doStart() override;

private:
    Item::List m_requested;
    Collection m_collection;
    bool m_byCollection = false;
    Item::Id m_pageAfter = -1;
    int m_pageLimit = -1;
    ItemFetchScope m_scope;
    Item::List m_items;
};

// Creates an item (flags, tags, attributes, payload) in a collection that
// allows creating items.
class OMBREL_EXPORT ItemCreateJob : public Job
{
    Q_OBJECT
public:
    ItemCreateJob(const Item &item, const Collection &collection, QObject *parent = nullptr);
    Item item() const; // the created item, with its id (without payload)

protected:
    void doStart() override;

private:
    Item m_item;
    Collection m_collection;
};

// Stores what was changed on the items: flags and tags (added, removed or
// replaced), remote id, the attributes they carry or removed, and their
// payload unless told to ignore it. Fails without changing anything when an
// item does not exist, its collection forbids changes, or (unless disabled)
// its revision is older than the stored one.
class OMBREL_EXPORT ItemModifyJob : public Job
{
    Q_OBJECT
public:
    explicit ItemModifyJob(const Item &item, QObject *parent = nullptr);
    explicit ItemModifyJob(const Item::List &items, QObject *parent = nullptr);

    void setIgnorePayload(bool ignore);
    bool ignorePayload() const;
    void disableRevisionCheck();

    Item item() const; // the first item as stored afterwards
    Item::List items() const;

protected:
    void doStart() override;

private:
    Item::List m_items;
    bool m_ignorePayload = false;
    bool m_revisionCheck = true;
};

// Moves items into another collection; all or none.
class OMBREL_EXPORT ItemMoveJob : public Job
{
    Q_OBJECT
public:
    ItemMoveJob(const Item &item, const Collection &destination, QObject *parent = nullptr);
    ItemMoveJob(const Item::List &items, const Collection &destination, QObject *parent = nullptr);

    Item::List items() const; // the moved items, as stored afterwards (without payload)
    Collection destinationCollection() const;

protected:
    void doStart() override;

private:
    Item::List m_items;
    Collection m_destination;
};

// Copies items into another collection; all or none.
class OMBREL_EXPORT ItemCopyJob : public Job
{
    Q_OBJECT
public:
    ItemCopyJob(const Item &item, const Collection &target, QObject *parent = nullptr);
    ItemCopyJob(const Item::List &items, const Collection &target, QObject *parent = nullptr);

    Item::List items() const; // the new copies

protected:
    void doStart() override;

private:
    Item::List m_items;
    Collection m_target;
    Item::List m_copies;
};

// Deletes items, or all items of a collection; all or none.
class OMBREL_EXPORT ItemDeleteJob : public Job
{
    Q_OBJECT
public:
    explicit ItemDeleteJob(const Item &item, QObject *parent = nullptr);
    explicit ItemDeleteJob(const Item::List &items, QObject *parent = nullptr);
    explicit ItemDeleteJob(const Collection &collection, QObject *parent = nullptr);

    Item::List deletedItems() const;

protected:
    void doStart() override;

private:
    Item::List m_items;
    Collection m_collection;
    bool m_byCollection = false;
    Item::List m_deleted;
};

} // namespace Ombrel
