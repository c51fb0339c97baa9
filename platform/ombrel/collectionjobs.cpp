/*
 * Carries out collection operations as jobs. A constructor just keeps its arguments; doStart()
 * later makes one call to the Store singleton, reports an error through failOnStoreError() and
 * leaves any result in a member for the accessor. An accessor read before that gives the input or
 * an empty result.
 */
#include "ombrel/collectionjobs.h"
#include "ombrel/store.h"

namespace Ombrel
{

namespace
{
// An empty filter lets everything through; otherwise one shared type is enough, compared as plain
// strings.
bool sharesMimeType(const Collection &collection, const QStringList &mimeTypes)
{
    if (mimeTypes.isEmpty()) {
        return true;
    }
    const QStringList own = collection.contentMimeTypes();
    return std::any_of(mimeTypes.cbegin(), mimeTypes.cend(), [&own](const QString &type) {
        return own.contains(type);
    });
}
} // namespace

CollectionFetchJob::CollectionFetchJob(const Collection &collection, Type type, QObject *parent)
    : CollectionFetchJob(Collection::List{collection}, type, parent)
{
}

CollectionFetchJob::CollectionFetchJob(const Collection::List &collections, Type type, QObject *parent)
    : Job(parent)
    , m_bases(collections)
    , m_type(type)
{
}

CollectionFetchScope &CollectionFetchJob::fetchScope()
{
    return m_scope;
}

void CollectionFetchJob::setFetchScope(const CollectionFetchScope &scope)
{
    m_scope = scope;
}

Collection::List CollectionFetchJob::collections() const
{
    return m_result;
}

void CollectionFetchJob::doStart()
{
    // NonOverlappingRoots falls into the last case and gets depth 2 like Recursive.
    const int depth = m_type == Base ? 0 : m_type == FirstLevel ? 1 : 2;
    Collection::List fetched;
    const StoreError error = Store::instance()->fetchCollections(m_bases, depth, m_scope.includeStatistics(), fetched);
    if (!error.isEmpty()) {
        // m_result stays empty and collectionsReceived is not emitted.
        failOnStoreError(error);
        return;
    }
    for (const Collection &collection : std::as_const(fetched)) {
        if (!m_scope.resource().isEmpty() && collection.resource() != m_scope.resource()) {
            continue;
        }
        // Collections named explicitly with Base skip the MIME type check but not the resource
        // check above. Entries are judged one by one, so a child may be listed although its parent
        // was filtered out.
        if (m_type != Base && !sharesMimeType(collection, m_scope.contentMimeTypes())) {
            continue;
        }
        m_result.append(collection);
    }
    // No signal announces an empty result; collections() is then simply empty.
    if (!m_result.isEmpty()) {
        Q_EMIT collectionsReceived(m_result);
    }
}

CollectionCreateJob::CollectionCreateJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , m_collection(collection)
{
}

Collection CollectionCreateJob::collection() const
{
    return m_collection;
}

void CollectionCreateJob::doStart()
{
    // An empty error stands for success, so it can be passed on without a check.
    failOnStoreError(Store::instance()->createCollection(m_collection));
}

CollectionModifyJob::CollectionModifyJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , m_collection(collection)
{
}

Collection CollectionModifyJob::collection() const
{
    return m_collection;
}

void CollectionModifyJob::doStart()
{
    failOnStoreError(Store::instance()->modifyCollection(m_collection));
}

CollectionMoveJob::CollectionMoveJob(const Collection &collection, const Collection &destination, QObject *parent)
    : Job(parent)
    , m_collection(collection)
    , m_destination(destination)
{
}

Collection CollectionMoveJob::collection() const
{
    return m_collection;
}

void CollectionMoveJob::doStart()
{
    // m_collection is both the collection to move and the place for the stored result.
    failOnStoreError(Store::instance()->moveCollection(m_collection, m_destination, m_collection));
}

CollectionCopyJob::CollectionCopyJob(const Collection &source, const Collection &target, QObject *parent)
    : Job(parent)
    , m_source(source)
    , m_target(target)
{
}

Collection CollectionCopyJob::collection() const
{
    return m_copy;
}

void CollectionCopyJob::doStart()
{
    // m_copy keeps id -1 until the store fills it in.
    failOnStoreError(Store::instance()->copyCollection(m_source, m_target, m_copy));
}

CollectionDeleteJob::CollectionDeleteJob(const Collection &collection, QObject *parent)
    : Job(parent)
    , m_collection(collection)
{
}

void CollectionDeleteJob::doStart()
{
    failOnStoreError(Store::instance()->deleteCollection(m_collection));
}

} // namespace Ombrel
