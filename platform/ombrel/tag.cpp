/*
 * Keeps a tag's values in shared data: copying a Tag copies a pointer, and the first setter called
 * on a copy detaches it from the others. The display name lives in a TagAttribute. Equality and
 * hashing both use the id when there is one and the gid otherwise, and must change together.
 */
#include "ombrel/tag.h"
#include "ombrel/tagattribute.h"

#include <QUrlQuery>

namespace Ombrel
{

class TagPrivate : public QSharedData
{
public:
    Tag::Id id = -1;
    QByteArray gid;
    QByteArray remoteId;
    QByteArray type;
    // A Tag held by value would create another TagPrivate with another Tag, without end. Null
    // means no parent.
    std::shared_ptr<Tag> parent;
    AttributeStorage attributes;
};

const char Tag::PLAIN[] = "PLAIN";
const char Tag::GENERIC[] = "GENERIC";

Tag::Tag()
    : d(new TagPrivate)
{
}

Tag::Tag(Id id)
    : d(new TagPrivate)
{
    d->id = id;
}

Tag::Tag(const QString &name)
    : d(new TagPrivate)
{
    // The gid stays as set here when setName() later changes the display name.
    d->gid = name.toUtf8();
    setName(name);
}

Tag::Tag(const Tag &other) = default;
Tag &Tag::operator=(const Tag &other) = default;
Tag::~Tag() = default;

Tag::Id Tag::id() const
{
    return d->id;
}

void Tag::setId(Id id)
{
    d->id = id;
}

bool Tag::isValid() const
{
    return d->id >= 0;
}

QByteArray Tag::gid() const
{
    return d->gid;
}

void Tag::setGid(const QByteArray &gid)
{
    d->gid = gid;
}

QByteArray Tag::remoteId() const
{
    return d->remoteId;
}

void Tag::setRemoteId(const QByteArray &remoteId)
{
    d->remoteId = remoteId;
}

QByteArray Tag::type() const
{
    return d->type;
}

void Tag::setType(const QByteArray &type)
{
    d->type = type;
}

bool Tag::isImmutable() const
{
    return d->type == PLAIN;
}

QString Tag::name() const
{
    const auto *attr = attribute<TagAttribute>();
    // An empty display name counts as missing: after setName("") a tag built from "Work" is called
    // "Work" again.
    if (attr && !attr->displayName().isEmpty()) {
        return attr->displayName();
    }
    return QString::fromUtf8(d->gid);
}

void Tag::setName(const QString &name)
{
    attribute<TagAttribute>(AddIfMissing)->setDisplayName(name);
}

Tag Tag::parent() const
{
    return d->parent ? *d->parent : Tag();
}

void Tag::setParent(const Tag &parent)
{
    d->parent = std::make_shared<Tag>(parent);
}

QUrl Tag::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ombrel"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("tag"), QString::number(d->id));
    url.setQuery(query);
    return url;
}

Tag Tag::fromUrl(const QUrl &url)
{
    if (url.scheme() != QLatin1String("ombrel")) {
        return Tag();
    }
    const QString value = QUrlQuery(url).queryItemValue(QStringLiteral("tag"));
    bool ok = false;
    const Id id = value.toLongLong(&ok);
    // Missing or non-numeric text clears ok. A tag without id puts -1 into url(), which comes back
    // here as an invalid tag.
    return ok && id >= 0 ? Tag(id) : Tag();
}

bool Tag::operator==(const Tag &other) const
{
    // One id is enough to compare by id: 5 against -1 differs even when the gids match.
    if (d->id >= 0 || other.d->id >= 0) {
        return d->id == other.d->id;
    }
    return d->gid == other.d->gid;
}

bool Tag::operator!=(const Tag &other) const
{
    return !(*this == other);
}

const AttributeStorage &Tag::attributeStorage() const
{
    return d->attributes;
}

AttributeStorage &Tag::attributeStorage()
{
    return d->attributes;
}

size_t qHash(const Tag &tag, size_t seed)
{
    return tag.id() >= 0 ? ::qHash(tag.id(), seed) : ::qHash(tag.gid(), seed);
}

} // namespace Ombrel
