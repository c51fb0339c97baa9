/*
 * Implements the item as a value handle on shared data: copies point to the same ItemPrivate until
 * one of them is written to, when access through the non-const d gives the writer its own copy.
 * Changes to flags and tags are kept twice, as the resulting set or list and as a record of how it
 * came about, either a whole overwrite or single additions and removals. Identity rests on the id
 * alone, which comparison, hashing and the URL form share.
 */
#include "ombrel/item.h"
#include "ombrel/item_p.h"

#include <QDebug>
#include <QUrlQuery>

namespace Ombrel
{


Item::Item()
    : d(new ItemPrivate)
{
}

Item::Item(Id id)
    : d(new ItemPrivate)
{
    d->id = id;
}

Item::Item(const QString &mimeType)
    : d(new ItemPrivate)
{
    d->mimeType = mimeType;
}

// Defined here because QSharedDataPointer needs the complete ItemPrivate to copy or destroy it,
// and the header only declares that class.
Item::Item(const Item &other) = default;
Item &Item::operator=(const Item &other) = default;
Item::~Item() = default;

Item::Id Item::id() const
{
    return d->id;
}
void Item::setId(Id id)
{
    d->id = id;
}
bool Item::isValid() const
{
    return d->id >= 0;
}
QString Item::remoteId() const
{
    return d->remoteId;
}
void Item::setRemoteId(const QString &remoteId)
{
    d->remoteId = remoteId;
    d->remoteIdChanged = true;
}
QString Item::mimeType() const
{
    return d->mimeType;
}
void Item::setMimeType(const QString &mimeType)
{
    d->mimeType = mimeType;
}
int Item::revision() const
{
    return d->revision;
}
void Item::setRevision(int revision)
{
    d->revision = revision;
}
qint64 Item::size() const
{
    return d->size;
}
void Item::setSize(qint64 size)
{
    d->size = size;
}
QDateTime Item::modificationTime() const
{
    return d->modificationTime;
}
void Item::setModificationTime(const QDateTime &time)
{
    d->modificationTime = time;
}

Collection Item::parentCollection() const
{
    return d->parent;
}
void Item::setParentCollection(const Collection &collection)
{
    d->parent = collection;
}
Collection::Id Item::storageCollectionId() const
{
    return d->parent.id();
}

Item::Flags Item::flags() const
{
    return d->flags;
}
void Item::setFlags(const Flags &flags)
{
    d->flags = flags;
    // Set even when the new flags equal the old ones.
    d->flagsOverwritten = true;
}
void Item::setFlag(const QByteArray &flag)
{
    d->flags.insert(flag);
    // A flag is in at most one of addedFlags and removedFlags, the last call deciding: setting and
    // then clearing it leaves it in removedFlags only. The change is recorded even if the item
    // already had the flag.
    d->addedFlags.insert(flag);
    d->removedFlags.remove(flag);
}
void Item::clearFlag(const QByteArray &flag)
{
    d->flags.remove(flag);
    d->removedFlags.insert(flag);
    d->addedFlags.remove(flag);
}
void Item::clearFlags()
{
    setFlags({});
}
bool Item::hasFlag(const QByteArray &flag) const
{
    return d->flags.contains(flag);
}

Tag::List Item::tags() const
{
    return d->tags;
}
bool Item::tagsKnown() const
{
    return d->tagsKnown;
}
void Item::setTags(const Tag::List &tags)
{
    d->tags = tags;
    d->tagsKnown = true;
    d->tagsOverwritten = true;
}
void Item::forgetTags()
{
    // No change to write: storing the item keeps the tags the store has.
    d->tags.clear();
    d->tagsKnown = false;
}
void Item::setTag(const Tag &tag)
{
    // tagsKnown stays as it is: on an item fetched without tags, the list then holds just what was
    // added here.
    if (!d->tags.contains(tag)) {
        d->tags.append(tag);
    }
    d->removedTags.removeAll(tag);
    if (!d->addedTags.contains(tag)) {
        d->addedTags.append(tag);
    }
}
void Item::clearTag(const Tag &tag)
{
    d->tags.removeAll(tag);
    d->addedTags.removeAll(tag);
    if (!d->removedTags.contains(tag)) {
        d->removedTags.append(tag);
    }
}
void Item::clearTags()
{
    setTags({});
}
bool Item::hasTag(const Tag &tag) const
{
    return d->tags.contains(tag);
}

bool Item::hasPayload() const
{
    return d->payload != nullptr;
}
MessagePtr Item::messagePayload() const
{
    return d->payload;
}
void Item::setMessagePayload(const MessagePtr &message)
{
    d->payload = message;
    // A part name set beforehand is kept; the default fills in only when there is none.
    if (message && d->payloadPart.isEmpty()) {
        d->payloadPart = QByteArrayLiteral("RFC822");
    }
}
void Item::clearPayload()
{
    d->payload.reset();
    d->payloadPart.clear();
}
QByteArray Item::payloadPart() const
{
    return d->payload ? d->payloadPart : QByteArray();
}
void Item::setPayloadPart(const QByteArray &part)
{
    d->payloadPart = part;
}

QUrl Item::url(UrlType type) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ombrel"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("item"), QString::number(d->id));
    if (type == UrlWithMimeType) {
        query.addQueryItem(QStringLiteral("type"), d->mimeType);
    }
    url.setQuery(query);
    return url;
}

Item Item::fromUrl(const QUrl &url)
{
    if (url.scheme() != QLatin1String("ombrel")) {
        return Item();
    }
    bool ok = false;
    // The ok flag is needed besides the range check: "item=abc" converts to 0, which would pass as
    // an id. The type is not read back.
    const Id id = QUrlQuery(url).queryItemValue(QStringLiteral("item")).toLongLong(&ok);
    return ok && id >= 0 ? Item(id) : Item();
}

bool Item::operator==(const Item &other) const
{
    return d->id == other.d->id;
}
bool Item::operator!=(const Item &other) const
{
    return d->id != other.d->id;
}

const AttributeStorage &Item::attributeStorage() const
{
    return d->attributes;
}
AttributeStorage &Item::attributeStorage()
{
    // This overload detaches even if the caller only reads. Do not hold the reference across a
    // copy of the item, since writes through it would then reach both.
    return d->attributes;
}

size_t qHash(const Item &item, size_t seed)
{
    // Must use nothing but the id, so that equal items hash alike.
    return ::qHash(item.id(), seed);
}

QDebug operator<<(QDebug debug, const Item &item)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Item(" << item.id() << ", in " << item.storageCollectionId() << ')';
    return debug;
}

} // namespace Ombrel
