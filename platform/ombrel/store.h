#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/agentinstance.h"
#include "ombrel/collection.h"
#include "ombrel/item.h"
#include "ombrel/tag.h"
#include "zvcontacts/addressee.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringBuilder>

#include <functional>
#include <optional>

namespace Ombrel
{

class ItemFetchScope;

// What a store operation reports: the empty text on success, otherwise the
// error text. A refusal because an entity the operation names does not exist
// is told apart from every other one, for the jobs report it with an error
// code of their own (Job::DoesNotExist): a client must be able to tell "gone"
// from "could not look". A text still, so that callers that only show or
// compare the text need not care.
class StoreError : public QString
{
public:
    StoreError() = default;
    StoreError(const QString &text)
        : QString(text)
    {
    }
    static StoreError doesNotExist(const QString &text)
    {
        StoreError error(text);
        error.m_doesNotExist = true;
        return error;
    }
    [[nodiscard]] bool isDoesNotExist() const
    {
        return m_doesNotExist;
    }

private:
    bool m_doesNotExist = false;
};

// The in-process storage service: the one process-wide store of collections,
// items, tags, agents and contacts behind the jobs, monitors and models of
// this layer. Jobs change it and see each other's changes; every change is
// announced through the signals below, which the Monitor passes on filtered
// and queued (on a later turn of the event loop).
//
// Hosts and tests seed and inspect it directly; reset() empties it. Use from
// the GUI thread only.
class OMBREL_EXPORT Store : public QObject
{
    Q_OBJECT
public:
    // Created on first use once the application object exists, and deleted
    // with it.
    static Store *instance();
    ~Store() override;

    // Empties the store, forgets pending failures and special collections,
    // and sets the server state back to running.
    void reset();

    // --- Seeding -----------------------------------------------------------
    // A mail resource: an agent instance with the capability "Resource" and
    // its top-level collection (parent root, all rights, mail and folder
    // content types) named as the resource. Returns the top-level collection.
    Collection addResource(const QString &identifier, const QString &name,
                           const QStringList &capabilities = {QStringLiteral("Resource")});
    // An agent instance of the given type (the type is registered too).
    AgentInstance addAgent(const AgentType &type, const QString &identifier, const QString &name,
                           AgentInstance::Status status = AgentInstance::Idle);
    void removeAgent(const QString &identifier);
    // A collection below parent (root for a top-level one) that inherits the
    // parent's resource.
    Collection addCollection(const Collection &parent, const QString &name,
                             Collection::Rights rights = Collection::AllRights,
                             const QStringList &mimeTypes = defaultMailMimeTypes());
    // A fully described collection (its parent must exist); id is assigned.
    Collection addCollection(const Collection &collection);
    // A mail item built from raw message bytes (needs a payload codec) or
    // from a payload; size and mime type are filled in.
    Item addItem(const Collection &collection, const QByteArray &rawMessage, const Item::Flags &flags = {});
    Item addItem(const Collection &collection, const MessagePtr &message, const Item::Flags &flags = {});
    // A fully described item (its parent collection must exist); id assigned.
    // Seeding ignores the collection's rights. Returns the stored item with
    // its full payload.
    Item addItem(const Item &item);
    Tag addTag(const QString &name);
    Tag addTag(const Tag &tag);
    // A contact in the address book with the given id (-1: the default one).
    void addContact(const ZvContacts::Addressee &contact, Collection::Id addressBook = -1);
    // Marks a collection as the special collection of a type for its
    // resource; for the default resource this is the default collection.
    void setSpecialCollection(int type, const Collection &collection);
    void clearSpecialCollection(int type, const QString &resource);

    // The next job of that kind (class name without namespace, e.g.
    // "ItemFetchJob") fails with the code and text instead of doing its work.
    // Several calls queue several failures; a code of 0 lets that job do its
    // work, so that a later one of the kind fails.
    void failNextJob(const QByteArray &jobKind, int errorCode, const QString &errorText);

    static QStringList defaultMailMimeTypes(); // message/rfc822 and inode/directory
    static QString mailMimeType(); // "message/rfc822"
    // The resource that holds the default special collections.
    static QString defaultResourceIdentifier();

    // Converts payloads to and from the stored bytes (by default through the
    // message's encoded content). Without a codec the store keeps the payload
    // object it was given and hands the same object out.
    using Encoder = std::function<QByteArray(const MessagePtr &)>;
    using Decoder = std::function<MessagePtr(const QByteArray &raw, const QByteArray &part)>;
    void setPayloadCodec(const Encoder &encoder, const Decoder &decoder);
    bool hasPayloadCodec() const;

    // --- Inspection (complete entities, attributes rebuilt as on a fetch) -----
    bool hasCollection(Collection::Id id) const;
    Collection collection(Collection::Id id) const;
    Collection::List collections() const; // in id order
    Collection::List childCollections(Collection::Id parent) const;
    bool hasItem(Item::Id id) const;
    Item item(Item::Id id) const; // with its full payload
    Item::List items(const Collection &collection) const; // with full payloads
    QByteArray rawPayload(Item::Id id) const;
    Tag::List tags() const;
    Tag tag(Tag::Id id) const;
    QList<AgentInstance> agentInstances() const;
    AgentInstance agentInstance(const QString &identifier) const;
    QList<AgentType> agentTypes() const;
    AgentType agentType(const QString &identifier) const;
    ZvContacts::Addressee::List contacts(Collection::Id addressBook = -2) const; // -2: all
    Collection specialCollection(int type, const QString &resource) const;
    QMap<int, Collection::Id> specialCollections(const QString &resource) const;
    // The type a collection is registered as special for in its own
    // resource, -1 when none. Costs the few registrations, not a lookup of
    // the collection, which most folders asked about are spared.
    int specialType(Collection::Id id) const;

    // --- Operations of the jobs (each returns its error, empty on success) ------
    std::optional<std::pair<int, QString>> takeFailure(const QByteArray &jobKind);
    StoreError createCollection(Collection &collection);
    StoreError modifyCollection(Collection &collection);
    StoreError moveCollection(const Collection &collection, const Collection &destination, Collection &moved);
    StoreError copyCollection(const Collection &collection, const Collection &destination, Collection &copy);
    StoreError deleteCollection(const Collection &collection);
    StoreError fetchCollections(const Collection::List &bases, int depth, bool includeStatistics,
                             Collection::List &result) const; // depth 0 base, 1 first level, 2 recursive
    StoreError createItem(Item &item, const Collection &collection);
    StoreError modifyItems(Item::List &items, bool ignorePayload, bool revisionCheck);
    StoreError moveItems(Item::List &items, const Collection &destination);
    StoreError copyItems(const Item::List &items, const Collection &destination, Item::List &copies);
    StoreError deleteItems(const Item::List &items, Item::List &deleted);
    StoreError fetchItems(const Item::List &items, const ItemFetchScope &scope, Item::List &result) const;
    // The items of a collection in id order; with a limit (>= 0), at most
    // that many of those with an id above afterId.
    StoreError fetchCollectionItems(const Collection &collection, const ItemFetchScope &scope, Item::List &result,
                                 Item::Id afterId = -1, int limit = -1) const;
    StoreError createTag(Tag &tag, bool merge);
    StoreError modifyTag(Tag &tag);
    StoreError deleteTag(const Tag &tag);
    StoreError addContactTo(const ZvContacts::Addressee &contact, Collection::Id addressBook);
    void renameAgent(const QString &identifier, const QString &name);
    void setAgentStatus(const QString &identifier, AgentInstance::Status status, const QString &message = {});
    void setAgentOnline(const QString &identifier, bool online);
    void setAgentActivities(const QString &identifier, bool enabled, const QStringList &activities);
    CollectionStatistics statistics(Collection::Id id) const;
    // The server state as ServerManager::State (2: running, the default).
    int serverState() const;
    void setServerState(int state);

Q_SIGNALS:
    void collectionAdded(const Ombrel::Collection &collection, const Ombrel::Collection &parent);
    void collectionChanged(const Ombrel::Collection &collection);
    void collectionMoved(const Ombrel::Collection &collection, const Ombrel::Collection &source,
                         const Ombrel::Collection &destination);
    void collectionRemoved(const Ombrel::Collection &collection);
    void collectionStatisticsChanged(Ombrel::Collection::Id id, const Ombrel::CollectionStatistics &statistics);
    void itemAdded(const Ombrel::Item &item, const Ombrel::Collection &collection);
    void itemChanged(const Ombrel::Item &item, const QSet<QByteArray> &partIdentifiers);
    void itemMoved(const Ombrel::Item &item, const Ombrel::Collection &source, const Ombrel::Collection &destination);
    void itemRemoved(const Ombrel::Item &item);
    void tagAdded(const Ombrel::Tag &tag);
    void tagChanged(const Ombrel::Tag &tag);
    void tagRemoved(const Ombrel::Tag &tag);
    void agentAdded(const Ombrel::AgentInstance &instance);
    void agentRemoved(const Ombrel::AgentInstance &instance);
    void agentChanged(const Ombrel::AgentInstance &instance);
    void specialCollectionsChanged(const QString &resource);
    void storeReset();
    void serverStateChanged(int state);

private:
    Store();
    struct CollectionRecord;
    struct ItemRecord;
    struct TagRecord;
    struct Data;

    // The collection with its chain of parents; parent, when given, is the
    // parent as built already (without statistics).
    Collection buildCollection(const CollectionRecord &record, bool withStatistics, const Collection *parent = nullptr) const;
    Item buildItem(const ItemRecord &record, const QByteArray &payloadPart, bool withPayload) const;
    Tag buildTag(const TagRecord &record) const;
    StoreError checkRights(Collection::Id id, Collection::Rights needed, const QString &what) const;
    bool isBelow(Collection::Id id, Collection::Id ancestor) const;
    void storePayload(ItemRecord &record, const MessagePtr &message);
    void announceStatistics(Collection::Id id);
    StoreError insertCollection(Collection &collection, bool checkParentRights);
    Item::Id insertItem(const Item &item, Collection::Id collectionId);
    Item seedItem(const Item &item, Collection::Id collectionId);
    void removeCollectionTree(Collection::Id id, const Collection *parent = nullptr);

    std::unique_ptr<Data> d;
};

} // namespace Ombrel

// Joins texts like the QString it is.
template<>
struct QConcatenable<Ombrel::StoreError> : QConcatenable<QString> {
};
