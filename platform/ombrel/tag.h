#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Ombrel
{

class TagPrivate;

// A tag of the storage service: a label put on items. A tag has an id once the
// store created it, a global identifier (gid), a type, an optional parent tag
// and attributes (the display properties live in a TagAttribute).
class OMBREL_EXPORT Tag : public AttributeAccess<Tag>
{
public:
    using Id = qint64;
    using List = QList<Tag>;

    // Tag types: a plain tag cannot be edited by the user, a generic one can.
    static const char PLAIN[];
    static const char GENERIC[];

    Tag();
    explicit Tag(Id id);
    // A tag without id whose display name is the given name.
    explicit Tag(const QString &name);
    Tag(const Tag &other);
    Tag &operator=(const Tag &other);
    ~Tag();

    Id id() const;
    void setId(Id id);
    bool isValid() const; // has an id

    QByteArray gid() const;
    void setGid(const QByteArray &gid);
    QByteArray remoteId() const;
    void setRemoteId(const QByteArray &remoteId);
    QByteArray type() const;
    void setType(const QByteArray &type);
    bool isImmutable() const; // the type is PLAIN

    // The display name of the tag attribute; the gid when there is none.
    QString name() const;
    // Sets the display name in the tag attribute (added when missing).
    void setName(const QString &name);

    Tag parent() const;
    void setParent(const Tag &parent);

    // "ombrel://?tag=<id>"; fromUrl() gives an invalid tag for other URLs.
    QUrl url() const;
    static Tag fromUrl(const QUrl &url);

    // Same id (tags without id: same gid).
    bool operator==(const Tag &other) const;
    bool operator!=(const Tag &other) const;

    // For AttributeAccess.
    const AttributeStorage &attributeStorage() const;
    AttributeStorage &attributeStorage();

private:
    QSharedDataPointer<TagPrivate> d;
};

OMBREL_EXPORT size_t qHash(const Tag &tag, size_t seed = 0);

} // namespace Ombrel

Q_DECLARE_METATYPE(Ombrel::Tag)
