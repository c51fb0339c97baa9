#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Ombrel
{

// Message counts of a collection as the store reports them; -1 while unknown.
class OMBREL_EXPORT CollectionStatistics
{
public:
    qint64 count() const;
    void setCount(qint64 count);
    qint64 unreadCount() const;
    void setUnreadCount(qint64 count);
    qint64 size() const;
    void setSize(qint64 size);
    bool operator==(const CollectionStatistics &other) const = default;

private:
    qint64 m_count = -1;
    qint64 m_unreadCount = -1;
    qint64 m_size = -1;
};

class CollectionPrivate;

// A folder of the storage service, identified by a 64-bit id. Id 0 is the
// root above all accounts; -1 is an invalid (not yet stored) collection.
class OMBREL_EXPORT Collection : public AttributeAccess<Collection>
{
public:
    using Id = qint64;
    using List = QList<Collection>;

    enum Right {
        ReadOnly = 0x0,
        CanChangeItem = 0x1,
        CanCreateItem = 0x2,
        CanDeleteItem = 0x4,
        CanChangeCollection = 0x8,
        CanCreateCollection = 0x10,
        CanDeleteCollection = 0x20,
        CanLinkItem = 0x40,
        CanUnlinkItem = 0x80,
        AllRights = CanChangeItem | CanCreateItem | CanDeleteItem | CanChangeCollection | CanCreateCollection
            | CanDeleteCollection,
    };
    Q_DECLARE_FLAGS(Rights, Right)

    Collection();
    explicit Collection(Id id);
    Collection(const Collection &other);
    Collection &operator=(const Collection &other);
    ~Collection();

    static Collection root();
    // The MIME type a collection lists among its content types when it may
    // hold sub-collections.
    static QString mimeType();

    Id id() const;
    void setId(Id id);
    bool isValid() const; // id >= 0

    QString name() const;
    void setName(const QString &name);
    // The display name of the EntityDisplayAttribute when it has one, else name().
    QString displayName() const;

    Collection parentCollection() const;
    void setParentCollection(const Collection &parent);

    QString resource() const; // identifier of the resource that owns it
    void setResource(const QString &identifier);
    QString remoteId() const;
    void setRemoteId(const QString &remoteId);

    Rights rights() const;
    void setRights(Rights rights);

    QStringList contentMimeTypes() const;
    void setContentMimeTypes(const QStringList &mimeTypes);

    bool isVirtual() const;
    void setVirtual(bool isVirtual);

    bool enabled() const;
    void setEnabled(bool enabled);

    CollectionStatistics statistics() const;
    void setStatistics(const CollectionStatistics &statistics);

    // "ombrel://?collection=<id>"; fromUrl() gives an invalid collection for other URLs.
    QUrl url() const;
    static Collection fromUrl(const QUrl &url);

    // Collections are equal when their ids are equal.
    bool operator==(const Collection &other) const;
    bool operator!=(const Collection &other) const;
    bool operator<(const Collection &other) const;

    const AttributeStorage &attributeStorage() const;
    AttributeStorage &attributeStorage();

private:
    friend class Store;
    QSharedDataPointer<CollectionPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Collection::Rights)

OMBREL_EXPORT size_t qHash(const Collection &collection, size_t seed = 0);
OMBREL_EXPORT QDebug operator<<(QDebug debug, const Collection &collection);

} // namespace Ombrel

Q_DECLARE_METATYPE(Ombrel::Collection)
Q_DECLARE_METATYPE(Ombrel::Collection::List)
Q_DECLARE_METATYPE(Ombrel::CollectionStatistics)
