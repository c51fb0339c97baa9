#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/itemfetchscope.h"
#include "ombrel/job.h"
#include "ombrel/tag.h"

namespace Ombrel
{

// Lists all tags, or the given ones (a tag that does not exist makes it fail).
class OMBREL_EXPORT TagFetchJob : public Job
{
    Q_OBJECT
public:
    explicit TagFetchJob(QObject *parent = nullptr);
    explicit TagFetchJob(const Tag &tag, QObject *parent = nullptr);
    explicit TagFetchJob(const Tag::List &tags, QObject *parent = nullptr);

    TagFetchScope &fetchScope();
    void setFetchScope(const TagFetchScope &scope);
    Tag::List tags() const;

Q_SIGNALS:
    void tagsReceived(const Ombrel::Tag::List &tags);

protected:
    void doStart() override;

private:
    Tag::List m_requested;
    bool m_all = false;
    TagFetchScope m_scope;
    Tag::List m_tags;
};

// Creates a tag; a tag without gid gets a fresh one. A tag with an existing
// gid fails unless merging is on, which hands back the existing tag.
class OMBREL_EXPORT TagCreateJob : public Job
{
    Q_OBJECT
public:
    explicit TagCreateJob(const Tag &tag, QObject *parent = nullptr);
    void setMergeIfExisting(bool merge);
    Tag tag() const; // the created (or merged) tag

protected:
    void doStart() override;

private:
    Tag m_tag;
    bool m_merge = false;
};

class OMBREL_EXPORT TagModifyJob : public Job
{
    Q_OBJECT
public:
    explicit TagModifyJob(const Tag &tag, QObject *parent = nullptr);
    Tag tag() const; // as stored afterwards

protected:
    void doStart() override;

private:
    Tag m_tag;
};

class OMBREL_EXPORT TagDeleteJob : public Job
{
    Q_OBJECT
public:
    explicit TagDeleteJob(const Tag &tag, QObject *parent = nullptr);
    explicit TagDeleteJob(const Tag::List &tags, QObject *parent = nullptr);

protected:
    void doStart() override;

private:
    Tag::List m_tags;
};

} // namespace Ombrel
