#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/collection.h"
#include "ombrel/itemfetchscope.h"
#include "ombrel/job.h"

namespace Ombrel
{

// Lists collections: the given ones (Base), their children (FirstLevel) or
// everything below them (Recursive, parents before children). A collection
// that does not exist makes the job fail.
class OMBREL_EXPORT CollectionFetchJob : public Job
{
    Q_OBJECT
public:
    enum Type {
        Base,
        FirstLevel,
        Recursive,
        NonOverlappingRoots, // treated as Recursive
    };

    explicit CollectionFetchJob(const Collection &collection, Type type = FirstLevel, QObject *parent = nullptr);
    explicit CollectionFetchJob(const Collection::List &collections, Type type = Base, QObject *parent = nullptr);

    CollectionFetchScope &fetchScope();
    void setFetchScope(const CollectionFetchScope &scope);
    Collection::List collections() const;

Q_SIGNALS:
    void collectionsReceived(const Ombrel::Collection::List &collections);

protected:
    void doStart() override;

private:
    Collection::List m_bases;
    Type m_type;
    CollectionFetchScope m_scope;
    Collection::List m_result;
};

// Creates a collection below its parent collection (which needs the right to
// create collections); names are unique among siblings.
class OMBREL_EXPORT CollectionCreateJob : public Job
{
    Q_OBJECT
public:
    explicit CollectionCreateJob(const Collection &collection, QObject *parent = nullptr);
    Collection collection() const; // the created collection, with its id

protected:
    void doStart() override;

private:
    Collection m_collection;
};

// Stores the fields that were set on the collection and the attributes it
// carries (or removed); everything else stays as stored.
class OMBREL_EXPORT CollectionModifyJob : public Job
{
    Q_OBJECT
public:
    explicit CollectionModifyJob(const Collection &collection, QObject *parent = nullptr);
    Collection collection() const; // as stored afterwards

protected:
    void doStart() override;

private:
    Collection m_collection;
};

class OMBREL_EXPORT CollectionMoveJob : public Job
{
    Q_OBJECT
public:
    CollectionMoveJob(const Collection &collection, const Collection &destination, QObject *parent = nullptr);
    Collection collection() const; // as stored afterwards

protected:
    void doStart() override;

private:
    Collection m_collection;
    Collection m_destination;
};

// Copies a collection with its sub-collections and items.
class OMBREL_EXPORT CollectionCopyJob : public Job
{
    Q_OBJECT
public:
    CollectionCopyJob(const Collection &source, const Collection &target, QObject *parent = nullptr);
    Collection collection() const; // the new top copy

protected:
    void doStart() override;

private:
    Collection m_source;
    Collection m_target;
    Collection m_copy;
};

// Deletes a collection with its sub-collections and items.
class OMBREL_EXPORT CollectionDeleteJob : public Job
{
    Q_OBJECT
public:
    explicit CollectionDeleteJob(const Collection &collection, QObject *parent = nullptr);

protected:
    void doStart() override;

private:
    Collection m_collection;
};

} // namespace Ombrel
