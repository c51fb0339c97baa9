/*
 * Runs tag operations as jobs: constructors and setters only record the request, and doStart()
 * carries it out against the one Store. Errors returned by the store go through
 * failOnStoreError(), while fetching and deleting look up the ids themselves and report a missing
 * one as DoesNotExist.
 */
#include "ombrel/tagjobs.h"
#include "ombrel/store.h"

namespace Ombrel
{

// m_all tells "all tags" apart from an empty list, which leaves it false and fetches nothing.
TagFetchJob::TagFetchJob(QObject *parent)
    : Job(parent)
    , m_all(true)
{
}

TagFetchJob::TagFetchJob(const Tag &tag, QObject *parent)
    : TagFetchJob(Tag::List{tag}, parent)
{
}

TagFetchJob::TagFetchJob(const Tag::List &tags, QObject *parent)
    : Job(parent)
    , m_requested(tags)
{
}

TagFetchScope &TagFetchJob::fetchScope()
{
    return m_scope;
}

void TagFetchJob::setFetchScope(const TagFetchScope &scope)
{
    m_scope = scope;
}

Tag::List TagFetchJob::tags() const
{
    return m_tags;
}

void TagFetchJob::doStart()
{
    Store *store = Store::instance();
    if (m_all) {
        m_tags = store->tags();
    } else {
        for (const Tag &requested : std::as_const(m_requested)) {
            const Tag tag = store->tag(requested.id());
            if (!tag.isValid()) {
                // One missing tag fails the whole fetch, so those already found are dropped: with
                // 3 present and 9 missing, tags() is empty rather than holding 3.
                m_tags.clear();
                fail(DoesNotExist, QStringLiteral("Tag %1 does not exist.").arg(requested.id()));
                return;
            }
            m_tags.append(tag);
        }
    }
    if (m_scope.fetchIdOnly()) {
        for (Tag &tag : m_tags) {
            // A tag rebuilt from its id alone loses gid, type and attributes, so its name() is
            // empty.
            tag = Tag(tag.id());
        }
    }
    if (!m_tags.isEmpty()) {
        Q_EMIT tagsReceived(m_tags);
    }
}

TagCreateJob::TagCreateJob(const Tag &tag, QObject *parent)
    : Job(parent)
    , m_tag(tag)
{
}

void TagCreateJob::setMergeIfExisting(bool merge)
{
    m_merge = merge;
}

Tag TagCreateJob::tag() const
{
    return m_tag;
}

void TagCreateJob::doStart()
{
    // createTag() takes m_tag by non-const reference, so what it writes there is what tag()
    // returns.
    failOnStoreError(Store::instance()->createTag(m_tag, m_merge));
}

TagModifyJob::TagModifyJob(const Tag &tag, QObject *parent)
    : Job(parent)
    , m_tag(tag)
{
}

Tag TagModifyJob::tag() const
{
    return m_tag;
}

void TagModifyJob::doStart()
{
    failOnStoreError(Store::instance()->modifyTag(m_tag));
}

TagDeleteJob::TagDeleteJob(const Tag &tag, QObject *parent)
    : TagDeleteJob(Tag::List{tag}, parent)
{
}

TagDeleteJob::TagDeleteJob(const Tag::List &tags, QObject *parent)
    : Job(parent)
    , m_tags(tags)
{
}

void TagDeleteJob::doStart()
{
    // Check every tag before deleting the first, so that a missing one leaves the others in place.
    for (const Tag &tag : std::as_const(m_tags)) {
        if (!Store::instance()->tag(tag.id()).isValid()) {
            fail(DoesNotExist, QStringLiteral("Tag %1 does not exist.").arg(tag.id()));
            return;
        }
    }
    for (const Tag &tag : std::as_const(m_tags)) {
        failOnStoreError(Store::instance()->deleteTag(tag));
    }
}

} // namespace Ombrel
