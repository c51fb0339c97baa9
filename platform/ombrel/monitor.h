#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/collection.h"
#include "ombrel/item.h"
#include "ombrel/itemfetchscope.h"
#include "ombrel/tag.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <utility>
#include <vector>

namespace Ombrel
{

class Session;

// Passes on the store's change notifications that match its filters, on a
// later turn of the event loop than the change itself. A new monitor
// watches nothing: set what to watch (all, collections, items, resources,
// MIME types, tags).
//
// Collections match when all is monitored, when the root collection or the
// collection or its parent is monitored, or when their resource or one of
// their content MIME types is. Items match when all is monitored, when the
// item or its collection is monitored (the root: every collection), or when
// their resource or MIME type is. Tag notifications need the Tags type.
// When types are set, only notifications of those types are passed on.
//
// Whatever the store announced until the monitor's next turn is passed on
// then, in the store's order. Collections added one after another are
// passed on together as well (collectionsAdded, before their
// collectionAdded signals), and so are collections removed one after
// another (collectionsRemoved, a folder tree's children before the folder):
// a model takes a whole folder listing, or a removed folder tree, in one
// change of its rows.
class OMBREL_EXPORT Monitor : public QObject
{
    Q_OBJECT
public:
    enum Type {
        Collections = 1,
        Items = 2,
        Tags = 3,
    };

    explicit Monitor(QObject *parent = nullptr);
    ~Monitor() override;

    void setSession(Session *session);
    Session *session() const;

    void setCollectionMonitored(const Collection &collection, bool monitored = true);
    void setItemMonitored(const Item &item, bool monitored = true);
    void setResourceMonitored(const QByteArray &resource, bool monitored = true);
    void setMimeTypeMonitored(const QString &mimeType, bool monitored = true);
    void setTypeMonitored(Type type, bool monitored = true);
    void setAllMonitored(bool monitored = true);

    Collection::List collectionsMonitored() const;
    QList<Item::Id> itemsMonitoredEx() const;
    QList<QByteArray> resourcesMonitored() const;
    QStringList mimeTypesMonitored() const;
    QList<Type> typesMonitored() const;
    bool isAllMonitored() const;

    // Whether collection notifications carry the full collection and its
    // statistics; kept for callers, the store always sends both.
    void fetchCollection(bool enable);
    void fetchCollectionStatistics(bool enable);
    CollectionFetchScope &collectionFetchScope();
    void setCollectionFetchScope(const CollectionFetchScope &scope);
    // Items in notifications carry the payload part this scope asks for
    // (none by default) and tags unless switched off.
    ItemFetchScope &itemFetchScope();
    void setItemFetchScope(const ItemFetchScope &scope);
    TagFetchScope &tagFetchScope();
    void setTagFetchScope(const TagFetchScope &scope);

    bool acceptsCollection(const Collection &collection) const;
    bool acceptsItem(const Item &item, const Collection &collection) const;

Q_SIGNALS:
    void collectionAdded(const Ombrel::Collection &collection, const Ombrel::Collection &parent);
    void collectionChanged(const Ombrel::Collection &collection);
    void collectionMoved(const Ombrel::Collection &collection, const Ombrel::Collection &source,
                         const Ombrel::Collection &destination);
    void collectionRemoved(const Ombrel::Collection &collection);
    // A run of the signals above, gathered; emitted before each of them.
    void collectionsAdded(const Ombrel::Collection::List &collections);
    void collectionsRemoved(const Ombrel::Collection::List &collections);
    void collectionStatisticsChanged(Ombrel::Collection::Id id, const Ombrel::CollectionStatistics &statistics);
    void itemAdded(const Ombrel::Item &item, const Ombrel::Collection &collection);
    void itemChanged(const Ombrel::Item &item, const QSet<QByteArray> &partIdentifiers);
    void itemMoved(const Ombrel::Item &item, const Ombrel::Collection &source, const Ombrel::Collection &destination);
    void itemRemoved(const Ombrel::Item &item);
    void tagAdded(const Ombrel::Tag &tag);
    void tagChanged(const Ombrel::Tag &tag);
    void tagRemoved(const Ombrel::Tag &tag);
    void monitoringChanged();

private:
    // A store notification waiting for the monitor's next turn.
    struct Pending {
        enum Kind { Added, Removed, Other } kind = Other;
        Collection collection; // Added, Removed
        Collection parent; // Added
        std::function<void()> pass; // Other
    };
    void queue(Pending pending);
    void deliver();

    bool typeWanted(Type type) const;
    Item shaped(const Item &item) const;
    void onCollectionChanged(const Collection &collection);
    void onCollectionMoved(const Collection &collection, const Collection &source, const Collection &destination);
    void onStatisticsChanged(Collection::Id id, const CollectionStatistics &statistics);
    void onItemAdded(const Item &item, const Collection &collection);
    void onItemChanged(const Item &item, const QSet<QByteArray> &parts);
    void onItemMoved(const Item &item, const Collection &source, const Collection &destination);
    void onItemRemoved(const Item &item);

    Session *m_session = nullptr;
    QSet<Collection::Id> m_collections;
    QSet<Item::Id> m_items;
    QSet<QByteArray> m_resources;
    QSet<QString> m_mimeTypes;
    QSet<Type> m_types;
    bool m_all = false;
    bool m_fetchCollection = false;
    bool m_fetchStatistics = false;
    CollectionFetchScope m_collectionScope;
    ItemFetchScope m_itemScope;
    TagFetchScope m_tagScope;
    std::vector<Pending> m_pending;
};

// A monitor that the host can ask to replay changes; here every change is
// passed on at once, so there is never anything to replay.
class OMBREL_EXPORT ChangeRecorder : public Monitor
{
    Q_OBJECT
public:
    explicit ChangeRecorder(QObject *parent = nullptr);
    void setChangeRecordingEnabled(bool enable);
    bool isEmpty() const;
    void replayNext();
    void changeProcessed();

Q_SIGNALS:
    void changesAdded();
    void nothingToReplay();

private:
    bool m_recording = false;
};

} // namespace Ombrel
