/*
 * Implements the collection value type and its statistics. Copies share one CollectionPrivate
 * until a setter detaches it. Setters also note the field's name in the changed set, from which a
 * modify job learns what to write; id, parent and statistics are set without such a note.
 * Comparison and hashing look at the id alone.
 */
#include "ombrel/collection.h"
#include "ombrel/collection_p.h"
#include "ombrel/entitydisplayattribute.h"

#include <QDebug>
#include <QUrlQuery>

namespace Ombrel
{

qint64 CollectionStatistics::count() const
{
    return m_count;
}
void CollectionStatistics::setCount(qint64 count)
{
    m_count = count;
}
qint64 CollectionStatistics::unreadCount() const
{
    return m_unreadCount;
}
void CollectionStatistics::setUnreadCount(qint64 count)
{
    m_unreadCount = count;
}
qint64 CollectionStatistics::size() const
{
    return m_size;
}
void CollectionStatistics::setSize(qint64 size)
{
    m_size = size;
}


Collection::Collection()
    : d(new CollectionPrivate)
{
}

// Fills in the id and nothing else, so Collection(5) has an empty name, no rights and an empty
// changed set: a reference rather than a loaded collection.
Collection::Collection(Id id)
    : d(new CollectionPrivate)
{
    d->id = id;
}

// Defaulted here rather than in the header because QSharedDataPointer needs the complete
// CollectionPrivate to copy or free it.
Collection::Collection(const Collection &other) = default;
Collection &Collection::operator=(const Collection &other) = default;
Collection::~Collection() = default;

Collection Collection::root()
{
    Collection root(0);
    root.setContentMimeTypes({mimeType()});
    return root;
}

QString Collection::mimeType()
{
    return QStringLiteral("inode/directory");
}

Collection::Id Collection::id() const
{
    return d->id;
}

void Collection::setId(Id id)
{
    d->id = id;
}

bool Collection::isValid() const
{
    return d->id >= 0;
}

QString Collection::name() const
{
    return d->name;
}

void Collection::setName(const QString &name)
{
    d->name = name;
    // Noted even when the new value equals the old one.
    d->changed.insert(QByteArrayLiteral("name"));
}

QString Collection::displayName() const
{
    const auto *display = attribute<EntityDisplayAttribute>();
    // An attribute without a display name must not hide the plain name.
    if (display && !display->displayName().isEmpty()) {
        return display->displayName();
    }
    return d->name;
}

Collection Collection::parentCollection() const
{
    if (d->parent) {
        return *d->parent;
    }
    // Id -1, which is not the root's 0.
    return Collection();
}

void Collection::setParentCollection(const Collection &parent)
{
    // Keeps a copy taken now, so later changes to the caller's object do not show here. The parent
    // is not noted as changed; CollectionMoveJob is the way to move a stored collection.
    d->parent = std::make_shared<Collection>(parent);
}

QString Collection::resource() const
{
    return d->resource;
}

void Collection::setResource(const QString &identifier)
{
    d->resource = identifier;
    d->changed.insert(QByteArrayLiteral("resource"));
}

QString Collection::remoteId() const
{
    return d->remoteId;
}

void Collection::setRemoteId(const QString &remoteId)
{
    d->remoteId = remoteId;
    d->changed.insert(QByteArrayLiteral("remoteId"));
}

Collection::Rights Collection::rights() const
{
    return d->rights;
}

void Collection::setRights(Rights rights)
{
    d->rights = rights;
    d->changed.insert(QByteArrayLiteral("rights"));
}

QStringList Collection::contentMimeTypes() const
{
    return d->contentMimeTypes;
}

void Collection::setContentMimeTypes(const QStringList &mimeTypes)
{
    d->contentMimeTypes = mimeTypes;
    d->changed.insert(QByteArrayLiteral("contentMimeTypes"));
}

bool Collection::isVirtual() const
{
    return d->isVirtual;
}

void Collection::setVirtual(bool isVirtual)
{
    d->isVirtual = isVirtual;
    d->changed.insert(QByteArrayLiteral("isVirtual"));
}

bool Collection::enabled() const
{
    return d->enabled;
}

void Collection::setEnabled(bool enabled)
{
    d->enabled = enabled;
    d->changed.insert(QByteArrayLiteral("enabled"));
}

CollectionStatistics Collection::statistics() const
{
    return d->statistics;
}

void Collection::setStatistics(const CollectionStatistics &statistics)
{
    d->statistics = statistics;
}

QUrl Collection::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ombrel"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("collection"), QString::number(d->id));
    url.setQuery(query);
    return url;
}

Collection Collection::fromUrl(const QUrl &url)
{
    if (url.scheme() != QLatin1String("ombrel")) {
        return Collection();
    }
    bool ok = false;
    // A missing item reads as an empty string, which fails to parse; "-1" parses but is refused by
    // the id check, and "0" gives a collection with the root's id.
    const Id id = QUrlQuery(url).queryItemValue(QStringLiteral("collection")).toLongLong(&ok);
    return ok && id >= 0 ? Collection(id) : Collection();
}

bool Collection::operator==(const Collection &other) const
{
    // Collections that are not yet stored share id -1 and so compare equal.
    return d->id == other.d->id;
}

bool Collection::operator!=(const Collection &other) const
{
    return d->id != other.d->id;
}

bool Collection::operator<(const Collection &other) const
{
    return d->id < other.d->id;
}

const AttributeStorage &Collection::attributeStorage() const
{
    return d->attributes;
}

AttributeStorage &Collection::attributeStorage()
{
    // The non-const d detaches first and deep-copies the attributes, so a pointer fetched earlier
    // through a shared copy may belong to the other object.
    return d->attributes;
}

size_t qHash(const Collection &collection, size_t seed)
{
    return ::qHash(collection.id(), seed);
}

QDebug operator<<(QDebug debug, const Collection &collection)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Collection(" << collection.id() << ", " << collection.name() << ')';
    return debug;
}

} // namespace Ombrel
