/*
 * Keeps the whole content of the storage service in memory: collections, items, tags, agents,
 * contacts and registrations of special collections, as records keyed mostly by id. Values handed
 * out are built afresh from the records, and edits come back as values whose noted changes are
 * merged in. Operations on several items check all of them before changing the first. Signals are
 * emitted from inside the calls, so records and indexes have to agree by then; link and unlink do
 * that for collections, attach and detach for items. The seeding functions skip the checks of
 * rights.
 */
#include "ombrel/store.h"
#include "ombrel/collection_p.h"
#include "ombrel/item_p.h"
#include "ombrel/itemfetchscope.h"
#include "ombrel/messageflags.h"
#include "zvmime/message.h"

#include <QRegularExpression>
#include <QUuid>
#include <QtCore/qapplicationstatic.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Ombrel
{

namespace
{
using SerializedAttributes = std::map<QByteArray, QByteArray>;

// Applies an entity's attributes onto stored ones: attributes it carries
// replace stored ones of the same type, attributes it removed go away, all
// others stay. Returns the names of the types that changed.
QSet<QByteArray> mergeAttributes(SerializedAttributes &stored, const AttributeStorage &changes)
{
    QSet<QByteArray> changed;
    // Only bytes that differ count as a change, so setting an attribute to the value it already
    // has reports nothing.
    for (const auto &[type, bytes] : changes.serialize()) {
        auto it = stored.find(type);
        if (it == stored.end() || it->second != bytes) {
            stored[type] = bytes;
            changed.insert(type);
        }
    }
    // Removals come after the writes, so a type present in both lists ends up removed. Removing a
    // type that was not stored is no change.
    for (const QByteArray &type : changes.removedTypes()) {
        if (stored.erase(type) > 0) {
            changed.insert(type);
        }
    }
    return changed;
}

StoreError notFound(const char *what, qint64 id)
{
    // Makes texts such as "Item 42 does not exist." The error is built through doesNotExist, which
    // sets it apart from the plain text errors returned elsewhere here.
    return StoreError::doesNotExist(QStringLiteral("%1 %2 does not exist.").arg(QLatin1String(what)).arg(id));
}

bool isSeen(const Item::Flags &flags)
{
    // Flags are compared without regard to case, so a message marked with another spelling of the
    // seen flag still counts as read.
    for (const QByteArray &flag : flags) {
        if (flag.compare(MessageFlags::Seen, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

// The stored form of a collection. Its parent and name also form keys in two indexes, so once
// linked they may change only between Data::unlink and Data::link.
struct Store::CollectionRecord {
    Collection::Id id = -1;
    Collection::Id parent = -1;
    QString name;
    QString resource;
    QString remoteId;
    Collection::Rights rights = Collection::AllRights;
    QStringList mimeTypes;
    bool isVirtual = false;
    bool enabled = true;
    // Kept as bytes by type name; attribute objects are made anew each time a value is built.
    SerializedAttributes attributes;
};

// The stored form of an item. Its collection, flags and size feed the running counts of the
// folder, so they may change only while the record is detached.
struct Store::ItemRecord {
    Item::Id id = -1;
    Collection::Id collection = -1;
    QString remoteId;
    QString mimeType;
    int revision = 0;
    qint64 size = 0;
    QDateTime modificationTime;
    Item::Flags flags;
    // Ids rather than tags, so a changed tag shows up in every item built afterwards. deleteTag
    // takes the id out of all items.
    QList<Tag::Id> tags;
    // With an encoder the message lives here as bytes and payload stays empty; without one,
    // payload holds the message object.
    QByteArray raw;
    MessagePtr payload;
    SerializedAttributes attributes;
};

struct Store::TagRecord {
    Tag::Id id = -1;
    // What createTag recognises an existing tag by.
    QByteArray gid;
    QByteArray remoteId;
    QByteArray type;
    Tag::Id parent = -1;
    SerializedAttributes attributes;
};

struct Store::Data {
    // What a collection holds, kept up to date with every change of an
    // item: its statistics go with every collection handed out, and a
    // recount over the items of the store each time would make filling or
    // emptying a folder quadratic.
    struct FolderContent {
        std::set<Item::Id> items; // in id order, for fetches page by page
        // Running totals, changed by attach and detach alone; they are right only if each detach
        // sees the same record that was attached.
        qint64 unread = 0;
        qint64 size = 0;
    };

    std::map<Collection::Id, CollectionRecord> collections;
    // Every collection but the root by its parent and name, which are unique
    // together: a walk over all collections for each one added would make
    // filling a large account quadratic.
    QHash<std::pair<Collection::Id, QString>, Collection::Id> byParentAndName;
    // Every collection but the root by its parent, in id order (the order
    // the store hands children out in): finding a folder's children by a
    // walk over all collections would make removing, moving or copying a
    // subtree cost the whole store per folder in it.
    std::map<Collection::Id, std::set<Collection::Id>> children;
    std::map<Item::Id, ItemRecord> items;
    std::map<Collection::Id, FolderContent> folders;
    std::map<Tag::Id, TagRecord> tags;
    // Counting starts at 1 because 0 is the root collection. Ids grow and are not used again until
    // clear().
    Collection::Id nextCollectionId = 1;
    Item::Id nextItemId = 1;
    Tag::Id nextTagId = 1;
    QList<AgentInstance> agents;
    QList<AgentType> types;
    // The id is the address book; addContactTo stores -1 for the default one.
    QList<std::pair<Collection::Id, ZvContacts::Addressee>> contacts;
    // Resource, then type number, then the id of the registered collection.
    QHash<QString, QMap<int, Collection::Id>> special;
    // One queue per kind of job, so prepared failures are used up in the order they were added.
    QHash<QByteArray, std::deque<std::pair<int, QString>>> failures;
    Encoder encoder;
    Decoder decoder;
    // The same number as ServerManager::Running, kept as a plain int.
    int serverState = 2;

    // An item enters or leaves the counts of its collection; every change of
    // an item's collection, flags or size leaves it before and enters after.
    void attach(const ItemRecord &record)
    {
        // Creates the folder's entry with its first item. detach drops the entry with the last
        // one, so a collection without an entry is simply empty.
        FolderContent &folder = folders[record.collection];
        folder.items.insert(record.id);
        folder.size += record.size;
        folder.unread += isSeen(record.flags) ? 0 : 1;
    }
    // Takes off what the record says now, so call it before changing the record. Were an unread
    // item marked as seen first, nothing would be taken off here and the unread count would stay
    // one too high.
    void detach(const ItemRecord &record)
    {
        const auto it = folders.find(record.collection);
        if (it == folders.end()) {
            return;
        }
        it->second.items.erase(record.id);
        it->second.size -= record.size;
        it->second.unread -= isSeen(record.flags) ? 0 : 1;
        if (it->second.items.empty()) {
            folders.erase(it);
        }
    }
    ItemRecord &store(const ItemRecord &record)
    {
        // The id must be new: storing over an attached record would add its size and unread state
        // a second time. The returned reference stays valid while other items come and go, since
        // std::map does not move its elements.
        ItemRecord &stored = items[record.id] = record;
        attach(stored);
        return stored;
    }

    // A collection enters or leaves its parent's children and the names
    // there; a rename or a move leaves before and enters after.
    void link(const CollectionRecord &record)
    {
        // Needs the record's final parent and name. The root is never linked, so it does not
        // appear among anyone's children.
        byParentAndName.insert({record.parent, record.name}, record.id);
        children[record.parent].insert(record.id);
    }
    void unlink(const CollectionRecord &record)
    {
        // Finds the entry by the parent and name the record holds now, so it must run before
        // either is changed.
        byParentAndName.remove({record.parent, record.name});
        const auto it = children.find(record.parent);
        if (it == children.end()) {
            return;
        }
        it->second.erase(record.id);
        if (it->second.empty()) {
            children.erase(it);
        }
    }
    const std::set<Collection::Id> &childrenOf(Collection::Id parent) const
    {
        // Lets an unknown or childless collection return a reference without adding an entry to
        // the index. The reference points into the index itself, so code that links or unlinks
        // while walking the children has to copy the set first.
        static const std::set<Collection::Id> none;
        const auto it = children.find(parent);
        return it == children.end() ? none : it->second;
    }

    void clear()
    {
        collections.clear();
        byParentAndName.clear();
        children.clear();
        items.clear();
        folders.clear();
        tags.clear();
        // Ids start over, so values kept from before a reset can carry the id of something new.
        nextCollectionId = nextItemId = nextTagId = 1;
        agents.clear();
        types.clear();
        contacts.clear();
        special.clear();
        failures.clear();
        // The root is put in directly, outside the indexes. It permits creating collections but
        // not items, so rights checks refuse items there. The codec and the server state are not
        // touched by clear().
        CollectionRecord root;
        root.id = 0;
        root.rights = Collection::CanCreateCollection;
        root.mimeTypes = {Collection::mimeType()};
        collections[0] = root;
    }
};

namespace
{
// The process-wide store; it ends with the application.
struct StoreHolder {
    std::unique_ptr<Store> store;
};
Q_APPLICATION_STATIC(StoreHolder, s_store)
} // namespace

Store *Store::instance()
{
    // The application static is built anew for a new application object, so this check also makes
    // a new store after an application has been replaced.
    std::unique_ptr<Store> &store = s_store->store;
    if (!store) {
        store.reset(new Store);
    }
    return store.get();
}

Store::Store()
    : d(new Data)
{
    // Queued connections copy signal arguments through the meta-type system, which has to know
    // these types.
    qRegisterMetaType<Ombrel::Collection>();
    qRegisterMetaType<Ombrel::Item>();
    qRegisterMetaType<Ombrel::Tag>();
    qRegisterMetaType<Ombrel::AgentInstance>();
    qRegisterMetaType<Ombrel::CollectionStatistics>();
    qRegisterMetaType<QSet<QByteArray>>();
    d->clear();
    // Messages are kept as bytes, as the real service keeps them: every fetch
    // hands out a message object of its own, and a header-only fetch one
    // without body.
    d->encoder = [](const MessagePtr &message) {
        // No message gives empty bytes, which buildItem later treats as nothing to decode.
        return message ? message->encodedContent() : QByteArray();
    };
    d->decoder = [](const QByteArray &raw, const QByteArray &part) {
        auto message = std::make_shared<ZvMime::Message>();
        message->setContent(raw);
        // Anything other than Body, an empty part included, gives a message whose body is emptied
        // before parsing.
        if (part != MessagePart::Body) {
            message->setBody(QByteArray());
        }
        message->parse();
        return message;
    };
}

Store::~Store() = default;

void Store::reset()
{
    // Read before clear() empties the table. The signals follow afterwards, so slots that look up
    // a special collection find none.
    const QStringList resourcesWithSpecials = d->special.keys();
    d->clear();
    for (const QString &resource : resourcesWithSpecials) {
        Q_EMIT specialCollectionsChanged(resource);
    }
    if (d->serverState != 2) {
        d->serverState = 2;
        Q_EMIT serverStateChanged(2);
    }
    // Sent last, when everything is back to its initial state. No removal signals are sent for
    // single collections, items or tags, so listeners have to drop what they hold on this one.
    Q_EMIT storeReset();
}

QStringList Store::defaultMailMimeTypes()
{
    return {mailMimeType(), Collection::mimeType()};
}

QString Store::mailMimeType()
{
    return QStringLiteral("message/rfc822");
}

QString Store::defaultResourceIdentifier()
{
    return QStringLiteral("ombrel_maildir_resource_0");
}

// --- Seeding ---------------------------------------------------------------

Collection Store::addResource(const QString &identifier, const QString &name, const QStringList &capabilities)
{
    // Cuts the instance number off the identifier to get the agent type:
    // "ombrel_maildir_resource_0" becomes "ombrel_maildir_resource". An identifier without such an
    // ending is its own type.
    static const QRegularExpression instanceSuffix(QStringLiteral("_\\d+$"));
    QString typeId = identifier;
    typeId.remove(instanceSuffix);
    // The agent comes first so that slots of collectionAdded can already look it up by the
    // collection's resource.
    addAgent(AgentType(typeId, typeId, defaultMailMimeTypes(), capabilities), identifier, name);
    Collection top;
    top.setName(name);
    top.setParentCollection(Collection::root());
    top.setResource(identifier);
    top.setRights(Collection::AllRights);
    top.setContentMimeTypes(defaultMailMimeTypes());
    // Gives an invalid collection when a top-level collection of that name exists; the agent added
    // above stays.
    return addCollection(top);
}

AgentInstance Store::addAgent(const AgentType &type, const QString &identifier, const QString &name,
                              AgentInstance::Status status)
{
    if (!d->types.contains(type)) {
        d->types.append(type);
    }
    AgentInstance instance;
    instance.m_identifier = identifier;
    instance.m_name = name;
    instance.m_type = type;
    instance.m_status = status;
    // An equal instance is replaced rather than listed twice, and agentAdded is sent for the
    // replacement as well.
    d->agents.removeAll(instance);
    d->agents.append(instance);
    Q_EMIT agentAdded(instance);
    return instance;
}

void Store::removeAgent(const QString &identifier)
{
    const AgentInstance instance = agentInstance(identifier);
    // The signal needs an actual removal. The collections of the resource stay in the store.
    if (d->agents.removeAll(instance) > 0) {
        Q_EMIT agentRemoved(instance);
    }
}

Collection Store::addCollection(const Collection &parent, const QString &name, Collection::Rights rights,
                                const QStringList &mimeTypes)
{
    Collection collection;
    collection.setName(name);
    // An invalid parent stands for the root. A valid id that is not stored is passed on, and
    // insertCollection reports it.
    collection.setParentCollection(parent.isValid() ? parent : Collection::root());
    // The check has to come first because at() throws for an unknown id.
    if (hasCollection(parent.id())) {
        collection.setResource(d->collections.at(parent.id()).resource);
    }
    collection.setRights(rights);
    collection.setContentMimeTypes(mimeTypes);
    return addCollection(collection);
}

Collection Store::addCollection(const Collection &collection)
{
    Collection copy = collection;
    // Works on a copy, because insertCollection overwrites its argument with the stored
    // collection. The false skips the parent's rights, so seeding can fill read-only folders.
    const StoreError error = insertCollection(copy, false);
    if (!error.isEmpty()) {
        qWarning("Ombrel::Store::addCollection: %s", qPrintable(error));
        return Collection();
    }
    return copy;
}

Item Store::addItem(const Collection &collection, const QByteArray &rawMessage, const Item::Flags &flags)
{
    Item item(mailMimeType());
    item.setParentCollection(collection);
    item.setFlags(flags);
    if (d->decoder) {
        item.setPayload(d->decoder(rawMessage, MessagePart::Body));
    }
    // Items cannot lie directly in the root, even when seeding.
    if (!hasCollection(collection.id()) || collection.id() == 0) {
        return Item();
    }
    const Item::Id id = insertItem(item, collection.id());
    ItemRecord &record = d->items.at(id);
    // insertItem has stored the decoded message as encoded again, which need not match the given
    // bytes. The record gets the original bytes here, and as its size changes with them it has to
    // leave the folder's counts and enter again. The signal waits until this is done, which is why
    // seedItem is not used.
    d->detach(record);
    record.raw = rawMessage;
    record.size = rawMessage.size();
    d->attach(record);
    Q_EMIT itemAdded(buildItem(record, MessagePart::Body, true), this->collection(collection.id()));
    announceStatistics(collection.id());
    // Read again, since slots of the two signals may have changed the item.
    return this->item(id);
}

Item Store::addItem(const Collection &collection, const MessagePtr &message, const Item::Flags &flags)
{
    Item item(mailMimeType());
    item.setParentCollection(collection);
    item.setFlags(flags);
    item.setPayload(message);
    return addItem(item);
}

Item Store::addItem(const Item &item)
{
    if (!hasCollection(item.parentCollection().id()) || item.parentCollection().id() == 0) {
        qWarning("Ombrel::Store::addItem: collection %lld does not exist", item.parentCollection().id());
        return Item();
    }
    // Seeding ignores the collection's rights.
    return this->item(seedItem(item, item.parentCollection().id()).id());
}

Tag Store::addTag(const QString &name)
{
    Tag tag(name);
    // Set explicitly, as createTag would make a tag without a type PLAIN.
    tag.setType(Tag::GENERIC);
    return addTag(tag);
}

Tag Store::addTag(const Tag &tag)
{
    Tag copy = tag;
    // Merging means that a tag with a known gid hands back the stored one instead of an error.
    const StoreError error = createTag(copy, true);
    if (!error.isEmpty()) {
        qWarning("Ombrel::Store::addTag: %s", qPrintable(error));
        return Tag();
    }
    return copy;
}

void Store::addContact(const ZvContacts::Addressee &contact, Collection::Id addressBook)
{
    // Takes the contact as it is, without the search for duplicates that addContactTo makes.
    d->contacts.append({addressBook, contact});
}

void Store::setSpecialCollection(int type, const Collection &collection)
{
    if (!hasCollection(collection.id())) {
        return;
    }
    const QString resource = d->collections.at(collection.id()).resource;
    // Filed under the resource in the stored record, whatever the passed collection says. The
    // signal follows even if the same collection was registered already, so callers wanting quiet
    // have to compare first.
    d->special[resource][type] = collection.id();
    Q_EMIT specialCollectionsChanged(resource);
}

void Store::clearSpecialCollection(int type, const QString &resource)
{
    auto it = d->special.find(resource);
    // Clearing a type that is not registered sends no signal.
    if (it != d->special.end() && it->remove(type) > 0) {
        Q_EMIT specialCollectionsChanged(resource);
    }
}

void Store::failNextJob(const QByteArray &jobKind, int errorCode, const QString &errorText)
{
    // Failures add up: two calls for the same kind make two later calls of takeFailure return an
    // error, the first one queued coming first.
    d->failures[jobKind].push_back({errorCode, errorText});
}

std::optional<std::pair<int, QString>> Store::takeFailure(const QByteArray &jobKind)
{
    auto it = d->failures.find(jobKind);
    // A used-up queue stays in the hash, so an empty one has to count as none.
    if (it == d->failures.end() || it->empty()) {
        return std::nullopt;
    }
    auto failure = it->front();
    it->pop_front();
    return failure;
}

void Store::setPayloadCodec(const Encoder &encoder, const Decoder &decoder)
{
    // Affects what is stored and built from now on; existing records keep the form they were
    // stored in. An empty encoder makes storePayload keep message objects instead of bytes.
    d->encoder = encoder;
    d->decoder = decoder;
}

bool Store::hasPayloadCodec() const
{
    return d->encoder && d->decoder;
}

int Store::serverState() const
{
    return d->serverState;
}

void Store::setServerState(int state)
{
    if (state != d->serverState) {
        d->serverState = state;
        Q_EMIT serverStateChanged(state);
    }
}

// --- Building values ---------------------------------------------------------

Collection Store::buildCollection(const CollectionRecord &record, bool withStatistics, const Collection *parent) const
{
    // The root is a fixed value without parent or statistics. It also ends the recursion up the
    // chain of parents below.
    if (record.id == 0) {
        return Collection::root();
    }
    // Filled in directly rather than through the setters, which note each
    // field as changed only for that to be forgotten at once: every change
    // the store passes on builds one of these, and a folder tree's removal
    // or a whole listing many thousands.
    Collection collection(record.id);
    CollectionPrivate &fields = *collection.d;
    fields.name = record.name;
    fields.resource = record.resource;
    fields.remoteId = record.remoteId;
    fields.rights = record.rights;
    fields.contentMimeTypes = record.mimeTypes;
    fields.isVirtual = record.isVirtual;
    fields.enabled = record.enabled;
    // A caller that has already built the parent passes it in. Otherwise the chain is built up to
    // the root, so a folder three levels down costs two further folders and the root. Parents
    // built here carry no statistics.
    if (parent) {
        collection.setParentCollection(*parent);
    } else if (const auto stored = d->collections.find(record.parent); stored != d->collections.end()) {
        collection.setParentCollection(buildCollection(stored->second, false));
    }
    if (withStatistics) {
        collection.setStatistics(statistics(record.id));
    }
    collection.d->attributes = AttributeStorage::deserialize(record.attributes);
    // The setters used above may have noted changes. They are forgotten so that modifyCollection
    // later sees what the caller changed and nothing else.
    collection.d->changed.clear();
    return collection;
}

Item Store::buildItem(const ItemRecord &record, const QByteArray &payloadPart, bool withPayload) const
{
    Item item(record.id);
    item.setRemoteId(record.remoteId);
    item.setMimeType(record.mimeType);
    item.setRevision(record.revision);
    item.setSize(record.size);
    item.setModificationTime(record.modificationTime);
    item.setFlags(record.flags);
    Tag::List tags;
    for (const Tag::Id id : record.tags) {
        const auto it = d->tags.find(id);
        // An id whose tag is gone is left out rather than turned into an invalid tag.
        if (it != d->tags.end()) {
            tags.append(buildTag(it->second));
        }
    }
    item.setTags(tags);
    // The parent carries just its id here; item() and fetchItems put in the full collection where
    // it is wanted.
    item.setParentCollection(Collection(record.collection));
    // An empty part asks for no payload, just like withPayload being false.
    if (withPayload && !payloadPart.isEmpty()) {
        if (d->decoder && !record.raw.isEmpty()) {
            // Decoding anew gives each caller a message object of its own. In the other branch the
            // stored message pointer itself is handed out, so callers share that object.
            item.setPayload(d->decoder(record.raw, payloadPart));
        } else {
            item.setPayload(record.payload);
        }
        item.setPayloadPart(payloadPart);
    }
    item.d->attributes = AttributeStorage::deserialize(record.attributes);
    // Without this every field set above would look like an edit, and passing the item to
    // modifyItems would write it all back.
    item.d->clearChanges();
    return item;
}

Tag Store::buildTag(const TagRecord &record) const
{
    Tag tag(record.id);
    tag.setGid(record.gid);
    tag.setRemoteId(record.remoteId);
    tag.setType(record.type);
    const auto parent = d->tags.find(record.parent);
    // Builds the chain of parents recursively; if the parent is no longer stored, the tag comes
    // out without one.
    if (parent != d->tags.end()) {
        tag.setParent(buildTag(parent->second));
    }
    tag.attributeStorage() = AttributeStorage::deserialize(record.attributes);
    return tag;
}

// --- Inspection ----------------------------------------------------------------

bool Store::hasCollection(Collection::Id id) const
{
    return d->collections.find(id) != d->collections.end();
}

Collection Store::collection(Collection::Id id) const
{
    const auto it = d->collections.find(id);
    return it == d->collections.end() ? Collection() : buildCollection(it->second, true);
}

Collection::List Store::collections() const
{
    Collection::List result;
    for (const auto &[id, record] : d->collections) {
        if (id != 0) {
            result.append(buildCollection(record, true));
        }
    }
    return result;
}

Collection::List Store::childCollections(Collection::Id parent) const
{
    Collection::List result;
    for (const Collection::Id child : d->childrenOf(parent)) {
        // The index holds just the ids of stored collections, so at() finds each of them.
        result.append(buildCollection(d->collections.at(child), true));
    }
    return result;
}

bool Store::hasItem(Item::Id id) const
{
    return d->items.find(id) != d->items.end();
}

Item Store::item(Item::Id id) const
{
    const auto it = d->items.find(id);
    if (it == d->items.end()) {
        return Item();
    }
    Item item = buildItem(it->second, MessagePart::Body, true);
    item.setParentCollection(collection(it->second.collection));
    // Setting the full parent came after buildItem had cleared the noted changes, so they are
    // cleared again.
    item.d->clearChanges();
    return item;
}

Item::List Store::items(const Collection &collection) const
{
    Item::List result;
    const auto folder = d->folders.find(collection.id());
    // An empty collection and an unknown one look the same here: both give an empty list.
    if (folder != d->folders.end()) {
        for (const Item::Id id : folder->second.items) {
            result.append(item(id));
        }
    }
    return result;
}

QByteArray Store::rawPayload(Item::Id id) const
{
    const auto it = d->items.find(id);
    // Also empty for an item whose message was stored as an object because there was no encoder.
    return it == d->items.end() ? QByteArray() : it->second.raw;
}

Tag::List Store::tags() const
{
    Tag::List result;
    for (const auto &entry : d->tags) {
        result.append(buildTag(entry.second));
    }
    return result;
}

Tag Store::tag(Tag::Id id) const
{
    const auto it = d->tags.find(id);
    return it == d->tags.end() ? Tag() : buildTag(it->second);
}

QList<AgentInstance> Store::agentInstances() const
{
    return d->agents;
}

AgentInstance Store::agentInstance(const QString &identifier) const
{
    for (const AgentInstance &instance : std::as_const(d->agents)) {
        if (instance.identifier() == identifier) {
            return instance;
        }
    }
    return AgentInstance();
}

QList<AgentType> Store::agentTypes() const
{
    return d->types;
}

AgentType Store::agentType(const QString &identifier) const
{
    for (const AgentType &type : std::as_const(d->types)) {
        if (type.identifier() == identifier) {
            return type;
        }
    }
    return AgentType();
}

ZvContacts::Addressee::List Store::contacts(Collection::Id addressBook) const
{
    ZvContacts::Addressee::List result;
    for (const auto &[book, contact] : std::as_const(d->contacts)) {
        // The value -2 asks for the contacts of all address books, and -1 matches those in the
        // default one.
        if (addressBook == -2 || book == addressBook) {
            result.append(contact);
        }
    }
    return result;
}

Collection Store::specialCollection(int type, const QString &resource) const
{
    const auto it = d->special.constFind(resource);
    if (it == d->special.constEnd() || !it->contains(type)) {
        return Collection();
    }
    // Gives an invalid collection if the registered id is no longer stored.
    return collection(it->value(type));
}

QMap<int, Collection::Id> Store::specialCollections(const QString &resource) const
{
    return d->special.value(resource);
}

int Store::specialType(Collection::Id id) const
{
    for (auto it = d->special.cbegin(); it != d->special.cend(); ++it) {
        for (auto type = it->cbegin(); type != it->cend(); ++type) {
            // Searches the registrations of all resources. The types of one resource are walked in
            // ascending order, so a collection registered as both 3 and 5 is reported as 3.
            if (type.value() != id) {
                continue;
            }
            // Registered for another resource it does not count; a
            // collection not stored has no resource.
            const auto record = d->collections.find(id);
            if (it.key() == (record == d->collections.end() ? QString() : record->second.resource)) {
                return type.key();
            }
        }
    }
    return -1;
}

CollectionStatistics Store::statistics(Collection::Id id) const
{
    CollectionStatistics statistics;
    // Read from the running counts, so the cost does not grow with the number of items.
    const auto folder = d->folders.find(id);
    if (folder != d->folders.end()) {
        statistics.setCount(qint64(folder->second.items.size()));
        statistics.setUnreadCount(folder->second.unread);
        statistics.setSize(folder->second.size);
    } else {
        // An empty folder has no entry, so the zeros are set here explicitly.
        statistics.setCount(0);
        statistics.setUnreadCount(0);
        statistics.setSize(0);
    }
    return statistics;
}

void Store::announceStatistics(Collection::Id id)
{
    // A slot of an earlier signal may have removed the collection, in which case there is nothing
    // to announce.
    if (hasCollection(id)) {
        Q_EMIT collectionStatisticsChanged(id, statistics(id));
    }
}

// --- Collections -----------------------------------------------------------------

StoreError Store::checkRights(Collection::Id id, Collection::Rights needed, const QString &what) const
{
    const auto it = d->collections.find(id);
    if (it == d->collections.end()) {
        return notFound("Collection", id);
    }
    // Every needed bit has to be there; having one of two rights is not enough.
    if ((it->second.rights & needed) != needed) {
        return QStringLiteral("Insufficient rights to %1 in collection %2.").arg(what).arg(id);
    }
    return QString();
}

bool Store::isBelow(Collection::Id id, Collection::Id ancestor) const
{
    // Climbs from the collection to its parents, starting with itself, so a collection counts as
    // below itself. With 9 inside 4 and 4 in the root, isBelow(9, 4) is true and isBelow(4, 9) is
    // false. Everything whose chain reaches the root is below id 0.
    while (id > 0) {
        if (id == ancestor) {
            return true;
        }
        const auto it = d->collections.find(id);
        if (it == d->collections.end()) {
            return false;
        }
        id = it->second.parent;
    }
    return ancestor == 0;
}

// Shared by seeding and createCollection. All checks come before an id is taken or a record is
// written, so a refused collection leaves no trace.
StoreError Store::insertCollection(Collection &collection, bool checkParentRights)
{
    const Collection::Id parentId = collection.parentCollection().id();
    if (!hasCollection(parentId)) {
        const QString text = QStringLiteral("Invalid parent collection.");
        // A negative id means that no parent was set, which is a plain error; an id of 0 or more
        // names a parent that is not there.
        return parentId >= 0 ? StoreError::doesNotExist(text) : StoreError(text);
    }
    if (collection.name().isEmpty()) {
        return QStringLiteral("A collection needs a name.");
    }
    if (checkParentRights) {
        const StoreError error = checkRights(parentId, Collection::CanCreateCollection, QStringLiteral("create collections"));
        if (!error.isEmpty()) {
            return error;
        }
    }
    // Names are unique below one parent whatever the resource, so two resources cannot have
    // top-level collections of the same name.
    if (d->byParentAndName.contains({parentId, collection.name()})) {
        return QStringLiteral("A collection named \"%1\" already exists there.").arg(collection.name());
    }
    CollectionRecord record;
    record.id = d->nextCollectionId++;
    record.parent = parentId;
    record.name = collection.name();
    // A collection that names no resource belongs to that of its parent.
    record.resource = collection.resource().isEmpty() ? d->collections.at(parentId).resource : collection.resource();
    record.remoteId = collection.remoteId();
    // Rights count only if they were set explicitly; otherwise the collection gets all of them.
    // copyCollection depends on this distinction.
    record.rights = collection.d->changed.contains("rights") ? collection.rights() : Collection::AllRights;
    record.mimeTypes = collection.contentMimeTypes().isEmpty() ? defaultMailMimeTypes() : collection.contentMimeTypes();
    record.isVirtual = collection.isVirtual();
    record.enabled = collection.enabled();
    record.attributes = collection.attributeStorage().serialize();
    d->collections[record.id] = record;
    d->link(record);
    // The caller's value is replaced by the stored one, which has the new id, the filled-in
    // defaults and no noted changes.
    collection = buildCollection(record, true);
    Q_EMIT collectionAdded(collection, this->collection(parentId));
    return QString();
}

StoreError Store::createCollection(Collection &collection)
{
    return insertCollection(collection, true);
}

// Writes only the fields the caller's value has noted as changed, so an older copy does not undo
// what others changed meanwhile. The signal is sent even when nothing differs in the end.
StoreError Store::modifyCollection(Collection &collection)
{
    const auto it = d->collections.find(collection.id());
    if (it == d->collections.end() || collection.id() == 0) {
        return notFound("Collection", collection.id());
    }
    CollectionRecord &record = it->second;
    const QSet<QByteArray> &changed = collection.d->changed;
    // The name goes first because it can be refused, and at this point nothing has been written
    // yet. An unchanged name has to skip the test, as it would collide with its own entry in the
    // index.
    if (changed.contains("name") && collection.name() != record.name) {
        if (collection.name().isEmpty()) {
            return QStringLiteral("A collection needs a name.");
        }
        if (d->byParentAndName.contains({record.parent, collection.name()})) {
            return QStringLiteral("A collection named \"%1\" already exists there.").arg(collection.name());
        }
        // Taken out under the old name and entered under the new one; in any other order the old
        // name would stay occupied.
        d->unlink(record);
        record.name = collection.name();
        d->link(record);
    }
    if (changed.contains("remoteId")) {
        record.remoteId = collection.remoteId();
    }
    if (changed.contains("rights")) {
        record.rights = collection.rights();
    }
    if (changed.contains("contentMimeTypes")) {
        record.mimeTypes = collection.contentMimeTypes();
    }
    if (changed.contains("isVirtual")) {
        record.isVirtual = collection.isVirtual();
    }
    if (changed.contains("enabled")) {
        record.enabled = collection.enabled();
    }
    // Attributes note their own changes and removals, so no entry in the change set is asked for.
    mergeAttributes(record.attributes, collection.attributeStorage());
    collection = buildCollection(record, true);
    Q_EMIT collectionChanged(collection);
    return QString();
}

StoreError Store::moveCollection(const Collection &collection, const Collection &destination, Collection &moved)
{
    const auto it = d->collections.find(collection.id());
    if (it == d->collections.end() || collection.id() == 0) {
        return notFound("Collection", collection.id());
    }
    const StoreError error = checkRights(destination.id(), Collection::CanCreateCollection, QStringLiteral("create collections"));
    if (!error.isEmpty()) {
        return error;
    }
    // Moving a collection into itself or one of its descendants would cut the subtree off from the
    // root in a loop.
    if (isBelow(destination.id(), collection.id())) {
        return QStringLiteral("A collection cannot be moved into itself.");
    }
    // Moving to the present parent is refused here as well, because the collection meets its own
    // name.
    if (d->byParentAndName.contains({destination.id(), it->second.name})) {
        return QStringLiteral("A collection named \"%1\" already exists there.").arg(it->second.name);
    }
    // Built before the parent changes, so that the signal can name the old one.
    const Collection source = this->collection(it->second.parent);
    d->unlink(it->second);
    it->second.parent = destination.id();
    d->link(it->second);
    const QString resource = d->collections.at(destination.id()).resource;
    // Each record stores its resource, so the whole subtree has to take over the destination's. A
    // stack of pending ids replaces recursion: a folder with two subfolders pushes them after
    // itself, and three records are rewritten.
    std::vector<Collection::Id> subtree{collection.id()};
    while (!subtree.empty()) {
        const Collection::Id id = subtree.back();
        subtree.pop_back();
        d->collections.at(id).resource = resource;
        const std::set<Collection::Id> &below = d->childrenOf(id);
        subtree.insert(subtree.end(), below.cbegin(), below.cend());
    }
    moved = buildCollection(it->second, true);
    Q_EMIT collectionMoved(moved, source, this->collection(destination.id()));
    return QString();
}

StoreError Store::copyCollection(const Collection &collection, const Collection &destination, Collection &copy)
{
    const auto it = d->collections.find(collection.id());
    if (it == d->collections.end() || collection.id() == 0) {
        return notFound("Collection", collection.id());
    }
    if (!hasCollection(destination.id())) {
        return notFound("Collection", destination.id());
    }
    // Copying into its own subtree is refused, as the walk below would meet the fresh copies among
    // the children and go on without end.
    if (isBelow(destination.id(), collection.id())) {
        return QStringLiteral("A collection cannot be copied into itself.");
    }
    // Copy the tree level by level so that parents exist before children.
    QHash<Collection::Id, Collection::Id> newIds;
    std::deque<Collection::Id> pending{collection.id()};
    while (!pending.empty()) {
        const Collection::Id sourceId = pending.front();
        pending.pop_front();
        Collection duplicate = buildCollection(d->collections.at(sourceId), false);
        // The top of the tree goes below the destination, each other folder below the copy of its
        // parent. That copy is known already because the queue takes parents before children.
        duplicate.setParentCollection(Collection(sourceId == collection.id() ? destination.id() : newIds.value(d->collections.at(sourceId).parent)));
        duplicate.setResource(d->collections.at(destination.id()).resource);
        // The built value has no noted changes, and insertCollection gives such a collection all
        // rights. Setting the rights again marks them as changed, so the copy keeps those of its
        // source.
        duplicate.setRights(d->collections.at(sourceId).rights);
        // Only the top of the tree needs the right to create at the destination; the folders below
        // go into the new copy, whose copied rights may well forbid it.
        const StoreError error = insertCollection(duplicate, sourceId == collection.id());
        if (!error.isEmpty()) {
            return error;
        }
        newIds.insert(sourceId, duplicate.id());
        const auto folder = d->folders.find(sourceId);
        // A copy of the ids, so that the loop does not walk the index while items are being stored
        // and signals sent.
        const std::set<Item::Id> members = folder == d->folders.end() ? std::set<Item::Id>() : folder->second.items;
        for (const Item::Id member : members) {
            // Starts from the whole record, so flags, tags, bytes and attributes come along.
            // Revision and remote id are kept too, whereas copyItems resets them.
            ItemRecord record = d->items.at(member);
            record.id = d->nextItemId++;
            record.collection = duplicate.id();
            Q_EMIT itemAdded(buildItem(d->store(record), {}, false), duplicate);
        }
        const std::set<Collection::Id> &below = d->childrenOf(sourceId);
        pending.insert(pending.end(), below.cbegin(), below.cend());
    }
    copy = this->collection(newIds.value(collection.id()));
    return QString();
}

// Removes depth first, so collectionRemoved arrives for the innermost folders before their
// parents. A parent already built by the caller is passed down for use in the signals.
void Store::removeCollectionTree(Collection::Id id, const Collection *parent)
{
    // Each folder's chain of parents is built once for all its children,
    // not again for each of them.
    const auto record = d->collections.find(id);
    // A copy: each removal below changes the index.
    const std::set<Collection::Id> children = d->childrenOf(id);
    if (record != d->collections.end() && !children.empty()) {
        const Collection asParent = buildCollection(record->second, false, parent);
        for (const Collection::Id child : children) {
            removeCollectionTree(child, &asParent);
        }
    }
    const auto folder = d->folders.find(id);
    if (folder != d->folders.end()) {
        // The records go without detach, since the folder's counts are dropped as a whole right
        // after. No itemRemoved is sent; listeners learn of the items' end from collectionRemoved.
        for (const Item::Id member : folder->second.items) {
            d->items.erase(member);
        }
        d->folders.erase(folder);
    }
    Collection removed;
    if (record != d->collections.end()) {
        // Built while the record still exists. Its items are gone by now, so its statistics show
        // zero.
        removed = buildCollection(record->second, true, parent);
        // Comes before the erase because it reads the parent and name from the record.
        d->unlink(record->second);
        d->collections.erase(record);
    }
    for (auto it = d->special.begin(); it != d->special.end(); ++it) {
        // The list of types is a copy, so entries can be removed while going through it. A
        // resource gets one signal even if the collection served several types there.
        const QList<int> types = it->keys(id);
        for (const int type : types) {
            it->remove(type);
        }
        if (!types.isEmpty()) {
            Q_EMIT specialCollectionsChanged(it.key());
        }
    }
    Q_EMIT collectionRemoved(removed);
}

StoreError Store::deleteCollection(const Collection &collection)
{
    // Asked separately because the root is a stored collection and would pass the next test.
    if (collection.id() == 0) {
        return QStringLiteral("The root collection cannot be deleted.");
    }
    if (!hasCollection(collection.id())) {
        return notFound("Collection", collection.id());
    }
    removeCollectionTree(collection.id());
    return QString();
}

StoreError Store::fetchCollections(const Collection::List &bases, int depth, bool includeStatistics,
                                Collection::List &result) const
{
    // All bases are checked before anything is appended, so an error leaves the result as it was.
    for (const Collection &base : bases) {
        if (!hasCollection(base.id())) {
            return notFound("Collection", base.id());
        }
    }
    for (const Collection &base : bases) {
        // Depth 0 gives the bases themselves. Other depths leave the bases out: 2 lists everything
        // below them, and any other value just their direct children.
        if (depth == 0) {
            result.append(base.id() == 0 ? Collection::root() : buildCollection(d->collections.at(base.id()), includeStatistics));
            continue;
        }
        // Pre-order walk below the base.
        std::function<void(Collection::Id)> walk = [&](Collection::Id parent) {
            for (const Collection::Id child : d->childrenOf(parent)) {
                result.append(buildCollection(d->collections.at(child), includeStatistics));
                if (depth == 2) {
                    walk(child);
                }
            }
        };
        // Bases are walked independently, so when one lies inside another, its children are listed
        // twice at depth 2.
        walk(base.id());
    }
    return QString();
}

// --- Items -------------------------------------------------------------------------

void Store::storePayload(ItemRecord &record, const MessagePtr &message)
{
    // Changes the size, so a record already counted in its folder must be detached by the caller
    // first. Without an encoder the size stays as it was.
    if (d->encoder) {
        record.raw = d->encoder(message);
        record.payload.reset();
        record.size = record.raw.size();
    } else {
        record.payload = message;
    }
}

// Stores the item without emitting itemAdded, which is left to the callers so that they can finish
// the record first. New tags met on the way do send tagAdded, before the item is stored.
Item::Id Store::insertItem(const Item &item, Collection::Id collectionId)
{
    ItemRecord record;
    record.id = d->nextItemId++;
    record.collection = collectionId;
    record.remoteId = item.remoteId();
    record.mimeType = item.mimeType().isEmpty() ? mailMimeType() : item.mimeType();
    record.size = item.size();
    record.modificationTime = QDateTime::currentDateTimeUtc();
    record.flags = item.flags();
    for (const Tag &tag : item.tags()) {
        Tag stored = tag;
        // A tag that is not stored yet is created on the way. With merging, one whose gid is known
        // resolves to the stored tag instead.
        if (!tag.isValid() || d->tags.find(tag.id()) == d->tags.end()) {
            if (!createTag(stored, true).isEmpty()) {
                continue;
            }
        }
        // Two given tags can resolve to the same stored one through their gid, so the id is
        // entered once.
        if (!record.tags.contains(stored.id())) {
            record.tags.append(stored.id());
        }
    }
    if (item.hasPayload()) {
        storePayload(record, item.messagePayload());
    }
    record.attributes = item.attributeStorage().serialize();
    d->store(record);
    return record.id;
}

StoreError Store::createItem(Item &item, const Collection &collection)
{
    const StoreError error = checkRights(collection.id(), Collection::CanCreateItem, QStringLiteral("create items"));
    if (!error.isEmpty()) {
        return error;
    }
    // The caller's item is replaced by the stored one with its new id, but without the payload.
    item = seedItem(item, collection.id());
    return QString();
}

Item Store::seedItem(const Item &item, Collection::Id collectionId)
{
    const Item::Id id = insertItem(item, collectionId);
    // The signal carries the full message, while the value returned below leaves it out.
    Q_EMIT itemAdded(buildItem(d->items.at(id), MessagePart::Body, true), collection(collectionId));
    announceStatistics(collectionId);
    return buildItem(d->items.at(id), {}, false);
}

StoreError Store::modifyItems(Item::List &items, bool ignorePayload, bool revisionCheck)
{
    // The first pass only checks, so one missing item, lacking right or outdated revision leaves
    // the whole list unchanged.
    for (const Item &item : std::as_const(items)) {
        const auto it = d->items.find(item.id());
        if (it == d->items.end()) {
            return notFound("Item", item.id());
        }
        const StoreError error = checkRights(it->second.collection, Collection::CanChangeItem, QStringLiteral("change items"));
        if (!error.isEmpty()) {
            return error;
        }
        // A negative revision on the caller's item skips this test. An item fetched at revision 3
        // is refused once the stored one has reached 4.
        if (revisionCheck && item.revision() >= 0 && item.revision() != it->second.revision) {
            return QStringLiteral("Item %1 was modified in the meantime.").arg(item.id());
        }
    }
    // Folders whose counts may have changed. Collecting them gives one statistics signal per
    // folder at the end, however many of its items were modified.
    QSet<Collection::Id> touched;
    for (Item &item : items) {
        ItemRecord &record = d->items.at(item.id());
        const ItemPrivate &changes = *item.d;
        QSet<QByteArray> parts;
        const QList<Tag::Id> oldTags = record.tags;
        // Finds the stored id for a tag and creates the tag when needed. A negative id means it
        // could not be resolved, and the callers below leave it out.
        const auto tagId = [this](const Tag &tag) {
            Tag stored = tag;
            if (!tag.isValid() || d->tags.find(tag.id()) == d->tags.end()) {
                createTag(stored, true);
            }
            return stored.id();
        };
        if (changes.tagsOverwritten) {
            record.tags.clear();
            for (const Tag &tag : item.tags()) {
                const Tag::Id id = tagId(tag);
                if (id >= 0 && !record.tags.contains(id)) {
                    record.tags.append(id);
                }
            }
        } else {
            // Additions and removals are applied to the stored tags, so tags set by others
            // meanwhile survive. Stored 1 and 2, with 3 added and 1 removed, gives 2 and 3.
            for (const Tag &tag : changes.addedTags) {
                const Tag::Id id = tagId(tag);
                if (id >= 0 && !record.tags.contains(id)) {
                    record.tags.append(id);
                }
            }
            for (const Tag &tag : changes.removedTags) {
                record.tags.removeAll(tag.id());
            }
        }
        // The comparison respects order, so overwriting with the same tags in another order counts
        // as a change.
        if (record.tags != oldTags) {
            parts.insert(QByteArrayLiteral("TAGS"));
        }
        // Detached only once the tags are made: making a tag emits a signal,
        // and what its slots read of the folder must count this item.
        d->detach(record);
        const Item::Flags oldFlags = record.flags;
        if (changes.flagsOverwritten) {
            record.flags = item.flags();
        } else {
            // Added flags go in before removed ones go out, so a flag in both sets ends up
            // removed.
            record.flags.unite(changes.addedFlags);
            record.flags.subtract(changes.removedFlags);
        }
        if (record.flags != oldFlags) {
            parts.insert(QByteArrayLiteral("FLAGS"));
            touched.insert(record.collection);
        }
        if (changes.remoteIdChanged) {
            record.remoteId = item.remoteId();
        }
        if (!ignorePayload && item.hasPayload()) {
            const QByteArray part = item.payloadPart();
            // A header-only fetch hands out a message without body, so storing that as it is would
            // lose the stored body.
            if ((part == MessagePart::Header || part == MessagePart::Envelope) && d->decoder && !record.raw.isEmpty()) {
                // Only the header was fetched: it replaces the stored header
                // and the stored body stays.
                const MessagePtr full = d->decoder(record.raw, MessagePart::Body);
                full->setHead(item.messagePayload()->head());
                storePayload(record, full);
            } else {
                storePayload(record, item.messagePayload());
            }
            parts.insert(QByteArrayLiteral("PLD:RFC822"));
            touched.insert(record.collection);
        }
        // Flags and size have their final values now, so the folder counts the item again before
        // any signal goes out. Attributes play no part in the counts and can follow.
        d->attach(record);
        for (const QByteArray &type : mergeAttributes(record.attributes, item.attributeStorage())) {
            parts.insert("ATR:" + type);
        }
        // Raised on every pass, even when no part changed. A changed remote id, for example,
        // raises the revision but causes no itemChanged.
        ++record.revision;
        record.modificationTime = QDateTime::currentDateTimeUtc();
        // Hands back the same part of the message that the caller sent, and none if the payload
        // was absent or ignored.
        item = buildItem(record, item.payloadPart(), !ignorePayload && item.hasPayload());
        if (!parts.isEmpty()) {
            Q_EMIT itemChanged(buildItem(record, MessagePart::Body, true), parts);
        }
    }
    for (const Collection::Id id : std::as_const(touched)) {
        announceStatistics(id);
    }
    return QString();
}

StoreError Store::moveItems(Item::List &items, const Collection &destination)
{
    StoreError error = checkRights(destination.id(), Collection::CanCreateItem, QStringLiteral("create items"));
    // The destination's right was checked above; this pass looks at every source and stops at the
    // first error. Nothing has been moved by then, so a refusal concerns the whole list.
    for (const Item &item : std::as_const(items)) {
        if (!error.isEmpty()) {
            break;
        }
        const auto it = d->items.find(item.id());
        error = it == d->items.end()
            ? notFound("Item", item.id())
            : checkRights(it->second.collection, Collection::CanDeleteItem, QStringLiteral("delete items"));
    }
    if (!error.isEmpty()) {
        return error;
    }
    // Built once for all signals, so the statistics it carries are those from before the move.
    const Collection target = collection(destination.id());
    // Holds the destination and each source once: moving items from two folders into a third
    // announces three.
    QSet<Collection::Id> touched{destination.id()};
    for (Item &item : items) {
        ItemRecord &record = d->items.at(item.id());
        const Collection source = collection(record.collection);
        touched.insert(record.collection);
        // Takes the item out under its old collection id, so the id may change only after this.
        d->detach(record);
        record.collection = destination.id();
        d->attach(record);
        ++record.revision;
        item = buildItem(record, {}, false);
        Q_EMIT itemMoved(buildItem(record, MessagePart::Body, true), source, target);
    }
    for (const Collection::Id id : std::as_const(touched)) {
        announceStatistics(id);
    }
    return QString();
}

StoreError Store::copyItems(const Item::List &items, const Collection &destination, Item::List &copies)
{
    const StoreError error = checkRights(destination.id(), Collection::CanCreateItem, QStringLiteral("create items"));
    if (!error.isEmpty()) {
        return error;
    }
    // All items have to exist before the first is copied. An item listed twice gives two copies.
    for (const Item &item : items) {
        if (!hasItem(item.id())) {
            return notFound("Item", item.id());
        }
    }
    const Collection target = collection(destination.id());
    for (const Item &item : items) {
        ItemRecord record = d->items.at(item.id());
        record.id = d->nextItemId++;
        record.collection = destination.id();
        // The copy begins its own history: revision and remote id belong to the original. Flags,
        // tags, message and modification time are carried over.
        record.revision = 0;
        record.remoteId.clear();
        d->store(record);
        copies.append(buildItem(record, {}, false));
        Q_EMIT itemAdded(buildItem(record, MessagePart::Body, true), target);
    }
    announceStatistics(destination.id());
    return QString();
}

StoreError Store::deleteItems(const Item::List &items, Item::List &deleted)
{
    // Missing items and lacking rights are found before anything is deleted.
    for (const Item &item : items) {
        const auto it = d->items.find(item.id());
        if (it == d->items.end()) {
            return notFound("Item", item.id());
        }
        const StoreError error = checkRights(it->second.collection, Collection::CanDeleteItem, QStringLiteral("delete items"));
        if (!error.isEmpty()) {
            return error;
        }
    }
    QSet<Collection::Id> touched;
    for (const Item &item : items) {
        const auto it = d->items.find(item.id());
        if (it == d->items.end()) {
            continue; // listed twice
        }
        // Built before the record goes. The full parent set next still counts this item in its
        // statistics, as detach comes afterwards.
        Item removed = buildItem(it->second, {}, false);
        removed.setParentCollection(collection(it->second.collection));
        touched.insert(it->second.collection);
        d->detach(it->second);
        d->items.erase(it);
        deleted.append(removed);
        Q_EMIT itemRemoved(removed);
    }
    for (const Collection::Id id : std::as_const(touched)) {
        announceStatistics(id);
    }
    return QString();
}

StoreError Store::fetchItems(const Item::List &items, const ItemFetchScope &scope, Item::List &result) const
{
    for (const Item &item : items) {
        if (!hasItem(item.id())) {
            return notFound("Item", item.id());
        }
    }
    for (const Item &item : items) {
        const ItemRecord &record = d->items.at(item.id());
        // An effective part that is empty gives an item without payload.
        Item fetched = buildItem(record, scope.effectivePayloadPart(), true);
        if (scope.ancestorRetrieval() != ItemFetchScope::None) {
            fetched.setParentCollection(collection(record.collection));
        }
        if (!scope.fetchTags()) {
            fetched.forgetTags();
        }
        if (!scope.fetchRemoteIdentification()) {
            fetched.setRemoteId(QString());
        }
        if (!scope.fetchModificationTime()) {
            fetched.setModificationTime(QDateTime());
        }
        // Fields blanked above were noted as changed by the setters. If that stayed, handing the
        // item to modifyItems would, for instance, overwrite the stored remote id with the blank
        // one.
        fetched.d->clearChanges();
        result.append(fetched);
    }
    return QString();
}

StoreError Store::fetchCollectionItems(const Collection &collection, const ItemFetchScope &scope, Item::List &result,
                                    Item::Id afterId, int limit) const
{
    if (!hasCollection(collection.id()) || collection.id() == 0) {
        return notFound("Collection", collection.id());
    }
    Item::List members;
    const auto folder = d->folders.find(collection.id());
    if (folder != d->folders.end()) {
        const std::set<Item::Id> &ids = folder->second.items;
        // Starts strictly after the given id, so a caller can page by passing the last id it
        // received. With ids 3, 5 and 9 and a limit of 2, starting after 0 gives 3 and 5, and
        // after 5 gives 9. A negative limit means no limit.
        for (auto it = ids.upper_bound(afterId); it != ids.end() && (limit < 0 || members.size() < limit); ++it) {
            members.append(Item(*it));
        }
    }
    return fetchItems(members, scope, result);
}

// --- Tags ----------------------------------------------------------------------

StoreError Store::createTag(Tag &tag, bool merge)
{
    QByteArray gid = tag.gid();
    if (gid.isEmpty()) {
        // A tag without gid gets a random one, so it does not merge with others even if their
        // names agree.
        gid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    }
    for (const auto &entry : d->tags) {
        if (entry.second.gid == gid) {
            if (!merge) {
                return QStringLiteral("A tag with the same identifier already exists.");
            }
            // The caller's tag becomes the stored one. Whatever else it carried is dropped, and no
            // signal is sent because nothing was added.
            tag = buildTag(entry.second);
            return QString();
        }
    }
    TagRecord record;
    record.id = d->nextTagId++;
    record.gid = gid;
    record.remoteId = tag.remoteId();
    record.type = tag.type().isEmpty() ? QByteArray(Tag::PLAIN) : tag.type();
    // Stored without checking that the parent exists; buildTag leaves out a parent it cannot find.
    record.parent = tag.parent().id();
    record.attributes = tag.attributeStorage().serialize();
    d->tags[record.id] = record;
    tag = buildTag(record);
    Q_EMIT tagAdded(tag);
    return QString();
}

// Empty fields mean that the stored value stays, so gid, type and remote id can be replaced but
// not emptied. The parent is not changed here.
StoreError Store::modifyTag(Tag &tag)
{
    const auto it = d->tags.find(tag.id());
    if (it == d->tags.end()) {
        return notFound("Tag", tag.id());
    }
    TagRecord &record = it->second;
    if (!tag.gid().isEmpty()) {
        record.gid = tag.gid();
    }
    if (!tag.type().isEmpty()) {
        record.type = tag.type();
    }
    if (!tag.remoteId().isEmpty()) {
        record.remoteId = tag.remoteId();
    }
    mergeAttributes(record.attributes, tag.attributeStorage());
    tag = buildTag(record);
    Q_EMIT tagChanged(tag);
    return QString();
}

StoreError Store::deleteTag(const Tag &tag)
{
    const auto it = d->tags.find(tag.id());
    if (it == d->tags.end()) {
        return notFound("Tag", tag.id());
    }
    // Built before the erase, because the signal and the loop below still need it.
    const Tag removed = buildTag(it->second);
    d->tags.erase(it);
    // Takes the id out of every item. Their revisions stay the same and no itemChanged is sent, so
    // tagRemoved is the one notice listeners get.
    for (auto &entry : d->items) {
        entry.second.tags.removeAll(removed.id());
    }
    Q_EMIT tagRemoved(removed);
    return QString();
}

// --- Contacts and agents ----------------------------------------------------------

StoreError Store::addContactTo(const ZvContacts::Addressee &contact, Collection::Id addressBook)
{
    const QStringList newEmails = contact.emails();
    // Searches all address books, not just the requested one. One shared address, regardless of
    // case, is enough to refuse the contact; a contact without addresses is never a duplicate.
    for (const auto &[book, existing] : std::as_const(d->contacts)) {
        for (const QString &email : existing.emails()) {
            if (newEmails.contains(email, Qt::CaseInsensitive)) {
                return QStringLiteral("The contact is already in the address book.");
            }
        }
    }
    // An address book that does not exist or takes no new contacts gives way
    // to the default one.
    if (addressBook >= 0 && !checkRights(addressBook, Collection::CanCreateItem, QString()).isEmpty()) {
        addressBook = -1;
    }
    d->contacts.append({addressBook, contact});
    return QString();
}

void Store::renameAgent(const QString &identifier, const QString &name)
{
    for (AgentInstance &instance : d->agents) {
        // A name that is already set sends no signal.
        if (instance.identifier() == identifier && instance.m_name != name) {
            instance.m_name = name;
            Q_EMIT agentChanged(instance);
        }
    }
}

void Store::setAgentStatus(const QString &identifier, AgentInstance::Status status, const QString &message)
{
    for (AgentInstance &instance : d->agents) {
        if (instance.identifier() == identifier) {
            // Unlike the name and the online state, the status is written and announced on every
            // call, even if it is the same.
            instance.m_status = status;
            instance.m_statusMessage = message;
            Q_EMIT agentChanged(instance);
        }
    }
}

void Store::setAgentOnline(const QString &identifier, bool online)
{
    for (AgentInstance &instance : d->agents) {
        // Repeating the present state does nothing, so agentChanged marks a real switch between
        // online and offline.
        if (instance.identifier() == identifier && instance.m_online != online) {
            instance.m_online = online;
            Q_EMIT agentChanged(instance);
        }
    }
}

void Store::setAgentActivities(const QString &identifier, bool enabled, const QStringList &activities)
{
    for (AgentInstance &instance : d->agents) {
        if (instance.identifier() == identifier) {
            // Both values are replaced together and announced once, without comparing them to the
            // former ones.
            instance.m_activitiesEnabled = enabled;
            instance.m_activities = activities;
            Q_EMIT agentChanged(instance);
        }
    }
}

} // namespace Ombrel
