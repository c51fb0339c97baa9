#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"
#include "ombrel/collection.h"
#include "ombrel/tag.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <type_traits>

namespace ZvMime
{
class Message;
}

namespace Ombrel
{

// The payload a mail item carries.
using MessagePtr = std::shared_ptr<ZvMime::Message>;

class ItemPrivate;

// A message (or other entity) in the storage service: id, flags, tags,
// attributes, the collection it lies in and, when fetched, its payload.
class OMBREL_EXPORT Item : public AttributeAccess<Item>
{
public:
    using Id = qint64;
    using List = QList<Item>;
    using Flag = QByteArray;
    using Flags = QSet<QByteArray>;

    enum UrlType {
        UrlShort,
        UrlWithMimeType,
    };

    Item();
    explicit Item(Id id);
    explicit Item(const QString &mimeType);
    Item(const Item &other);
    Item &operator=(const Item &other);
    ~Item();

    Id id() const;
    void setId(Id id);
    bool isValid() const; // id >= 0

    QString remoteId() const;
    void setRemoteId(const QString &remoteId);
    QString mimeType() const;
    void setMimeType(const QString &mimeType);
    int revision() const;
    void setRevision(int revision);
    qint64 size() const; // bytes, as the store reports them
    void setSize(qint64 size);
    QDateTime modificationTime() const;
    void setModificationTime(const QDateTime &time);

    // The collection the item lies in (as fetched: often only its id).
    Collection parentCollection() const;
    void setParentCollection(const Collection &collection);
    Collection::Id storageCollectionId() const;

    Flags flags() const;
    void setFlags(const Flags &flags);
    void setFlag(const QByteArray &flag);
    void clearFlag(const QByteArray &flag);
    void clearFlags();
    bool hasFlag(const QByteArray &flag) const;

    Tag::List tags() const;
    // Whether tags() is the item's whole tag list. False for an item fetched
    // without its tags (ItemFetchScope::setFetchTags(false)) and for one built
    // without a tag list: an empty tags() then says nothing about its tags.
    bool tagsKnown() const;
    // Sets the whole tag list, which makes the tags known.
    void setTags(const Tag::List &tags);
    void setTag(const Tag &tag); // adds the tag when the item lacks it
    void clearTag(const Tag &tag);
    void clearTags();
    bool hasTag(const Tag &tag) const;

    // Payload: a mail item's message. A missing payload is a normal state:
    // hasPayload() is false and payload() gives a null pointer.
    bool hasPayload() const;
    template<typename T>
    bool hasPayload() const
    {
        static_assert(std::is_same_v<T, MessagePtr>, "items carry a std::shared_ptr<ZvMime::Message> payload");
        return messagePayload() != nullptr;
    }
    template<typename T>
    T payload() const
    {
        static_assert(std::is_same_v<T, MessagePtr>, "items carry a std::shared_ptr<ZvMime::Message> payload");
        return messagePayload();
    }
    template<typename T>
    void setPayload(const T &payload)
    {
        static_assert(std::is_same_v<T, MessagePtr>, "items carry a std::shared_ptr<ZvMime::Message> payload");
        setMessagePayload(payload);
    }
    MessagePtr messagePayload() const;
    void setMessagePayload(const MessagePtr &message);
    void clearPayload();
    // Which payload part the item was fetched with (MessagePart::Envelope,
    // Header or Body); empty without payload.
    QByteArray payloadPart() const;
    void setPayloadPart(const QByteArray &part);

    // "ombrel://?item=<id>", with "&type=<mime type>" for UrlWithMimeType.
    QUrl url(UrlType type = UrlShort) const;
    static Item fromUrl(const QUrl &url);

    // Items are equal when their ids are equal.
    bool operator==(const Item &other) const;
    bool operator!=(const Item &other) const;

    const AttributeStorage &attributeStorage() const;
    AttributeStorage &attributeStorage();

private:
    friend class Store;
    friend class Monitor;
    // Leaves the tags out, as a fetch that did not ask for them does.
    void forgetTags();

    QSharedDataPointer<ItemPrivate> d;
};

OMBREL_EXPORT size_t qHash(const Item &item, size_t seed = 0);
OMBREL_EXPORT QDebug operator<<(QDebug debug, const Item &item);

} // namespace Ombrel

Q_DECLARE_METATYPE(Ombrel::Item)
Q_DECLARE_METATYPE(Ombrel::Item::List)
