/*
 * Turns the store's signals into the monitor's own, filtered and one event loop turn late. Every
 * store signal becomes an entry in m_pending, and deliver() later empties that list in order. The
 * filters are read during delivery, so a change to them also affects notifications that are
 * already waiting. Collection adds and removals wait as plain data so that neighbours can be
 * gathered, while other notifications wait as closures that do their own filtering. Items are cut
 * down to the fetch scope just before they are emitted.
 */
#include "ombrel/monitor.h"
#include "ombrel/store.h"

namespace Ombrel
{

Monitor::Monitor(QObject *parent)
    : QObject(parent)
{
    Store *store = Store::instance();
    // Wraps a handler so that it runs from deliver() instead of inside the store's signal. The
    // arguments are captured by value because the signal's references may no longer be valid by
    // then.
    const auto later = [this](auto handler) {
        return [this, handler](const auto &...arguments) {
            queue({Pending::Other, {}, {}, [this, handler, arguments...] {
                       (this->*handler)(arguments...);
                   }});
        };
    };
    // Adds and removals keep their collection readable in the entry, which deliver() needs to
    // build one list out of several entries; a closure would hide it.
    connect(store, &Store::collectionAdded, this, [this](const Collection &collection, const Collection &parent) {
        queue({Pending::Added, collection, parent, {}});
    });
    connect(store, &Store::collectionRemoved, this, [this](const Collection &collection) {
        queue({Pending::Removed, collection, {}, {}});
    });
    connect(store, &Store::collectionChanged, this, later(&Monitor::onCollectionChanged));
    connect(store, &Store::collectionMoved, this, later(&Monitor::onCollectionMoved));
    connect(store, &Store::collectionStatisticsChanged, this, later(&Monitor::onStatisticsChanged));
    connect(store, &Store::itemAdded, this, later(&Monitor::onItemAdded));
    connect(store, &Store::itemChanged, this, later(&Monitor::onItemChanged));
    connect(store, &Store::itemMoved, this, later(&Monitor::onItemMoved));
    connect(store, &Store::itemRemoved, this, later(&Monitor::onItemRemoved));
    // Tags have no filter of their own beyond the type check, so one wrapper taking the signal to
    // emit serves all three.
    const auto forwardTag = [this](void (Monitor::*signal)(const Tag &)) {
        return [this, signal](const Tag &tag) {
            queue({Pending::Other, {}, {}, [this, signal, tag] {
                       if (typeWanted(Tags)) {
                           Q_EMIT(this->*signal)(tag);
                       }
                   }});
        };
    };
    connect(store, &Store::tagAdded, this, forwardTag(&Monitor::tagAdded));
    connect(store, &Store::tagChanged, this, forwardTag(&Monitor::tagChanged));
    connect(store, &Store::tagRemoved, this, forwardTag(&Monitor::tagRemoved));
}

Monitor::~Monitor() = default;

void Monitor::setSession(Session *session)
{
    // Only the pointer is kept; the destructor does not delete the session.
    m_session = session;
}

Session *Monitor::session() const
{
    return m_session;
}

namespace
{
// Puts the value in the set or takes it out, and returns whether that changed anything. Adding an
// id that is already there gives had = true and on = true, hence false, and the caller emits no
// monitoringChanged().
template<typename Set, typename Value>
bool toggle(Set &set, const Value &value, bool on)
{
    const bool had = set.contains(value);
    if (on) {
        set.insert(value);
    } else {
        set.remove(value);
    }
    return had != on;
}
} // namespace

void Monitor::setCollectionMonitored(const Collection &collection, bool monitored)
{
    if (toggle(m_collections, collection.id(), monitored)) {
        Q_EMIT monitoringChanged();
    }
}

void Monitor::setItemMonitored(const Item &item, bool monitored)
{
    if (toggle(m_items, item.id(), monitored)) {
        Q_EMIT monitoringChanged();
    }
}

void Monitor::setResourceMonitored(const QByteArray &resource, bool monitored)
{
    if (toggle(m_resources, resource, monitored)) {
        Q_EMIT monitoringChanged();
    }
}

void Monitor::setMimeTypeMonitored(const QString &mimeType, bool monitored)
{
    if (toggle(m_mimeTypes, mimeType, monitored)) {
        Q_EMIT monitoringChanged();
    }
}

void Monitor::setTypeMonitored(Type type, bool monitored)
{
    if (toggle(m_types, type, monitored)) {
        Q_EMIT monitoringChanged();
    }
}

void Monitor::setAllMonitored(bool monitored)
{
    if (m_all != monitored) {
        m_all = monitored;
        Q_EMIT monitoringChanged();
    }
}

// Only ids are stored, so the collections returned are built from the id alone, in the unspecified
// order of a QSet.
Collection::List Monitor::collectionsMonitored() const
{
    Collection::List result;
    for (const Collection::Id id : m_collections) {
        result.append(Collection(id));
    }
    return result;
}

QList<Item::Id> Monitor::itemsMonitoredEx() const
{
    return m_items.values();
}

QList<QByteArray> Monitor::resourcesMonitored() const
{
    return m_resources.values();
}

QStringList Monitor::mimeTypesMonitored() const
{
    return m_mimeTypes.values();
}

QList<Monitor::Type> Monitor::typesMonitored() const
{
    return m_types.values();
}

bool Monitor::isAllMonitored() const
{
    return m_all;
}

void Monitor::fetchCollection(bool enable)
{
    m_fetchCollection = enable;
}

void Monitor::fetchCollectionStatistics(bool enable)
{
    m_fetchStatistics = enable;
}

CollectionFetchScope &Monitor::collectionFetchScope()
{
    return m_collectionScope;
}

void Monitor::setCollectionFetchScope(const CollectionFetchScope &scope)
{
    m_collectionScope = scope;
}

// Gives access to the monitor's own scope. Since shaped() reads it at delivery, edits made through
// the reference also apply to items still waiting.
ItemFetchScope &Monitor::itemFetchScope()
{
    return m_itemScope;
}

void Monitor::setItemFetchScope(const ItemFetchScope &scope)
{
    m_itemScope = scope;
}

TagFetchScope &Monitor::tagFetchScope()
{
    return m_tagScope;
}

void Monitor::setTagFetchScope(const TagFetchScope &scope)
{
    m_tagScope = scope;
}

// With no types set, collections and items pass, and tags pass only when all is monitored. Once a
// type is set, the set alone decides: with only Items in it, collections are refused even if m_all
// is true.
bool Monitor::typeWanted(Type type) const
{
    return m_types.isEmpty() ? type != Tags || m_all : m_types.contains(type);
}

// Id 0 stands for the root and matches every collection. Otherwise only the collection and its
// direct parent are compared, so a grandchild of a monitored collection needs another filter to
// match.
bool Monitor::acceptsCollection(const Collection &collection) const
{
    if (m_all || m_collections.contains(0) || m_collections.contains(collection.id())
        || m_collections.contains(collection.parentCollection().id())) {
        return true;
    }
    if (m_resources.contains(collection.resource().toUtf8())) {
        return true;
    }
    const QStringList types = collection.contentMimeTypes();
    return std::any_of(types.cbegin(), types.cend(), [this](const QString &type) {
        return m_mimeTypes.contains(type);
    });
}

// Unlike acceptsCollection(), this does not look at the collection's parent: an item in a
// subfolder of a monitored collection does not match through that collection.
bool Monitor::acceptsItem(const Item &item, const Collection &collection) const
{
    return m_all || m_items.contains(item.id()) || m_collections.contains(0) || m_collections.contains(collection.id())
        || m_resources.contains(collection.resource().toUtf8()) || m_mimeTypes.contains(item.mimeType());
}

// Works on a copy, so the waiting notification and the filter checks keep the full item.
Item Monitor::shaped(const Item &item) const
{
    Item result = item;
    const QByteArray part = m_itemScope.effectivePayloadPart();
    if (part.isEmpty()) {
        result.clearPayload();
    } else if (result.hasPayload()) {
        result.setPayloadPart(part);
    }
    if (!m_itemScope.fetchTags()) {
        result.forgetTags();
    }
    return result;
}

void Monitor::queue(Pending pending)
{
    // Only the first entry schedules a delivery; a list that is not empty already has one on its
    // way. The test must therefore come before the push.
    if (m_pending.empty()) {
        QMetaObject::invokeMethod(this, &Monitor::deliver, Qt::QueuedConnection);
    }
    m_pending.push_back(std::move(pending));
}

void Monitor::deliver()
{
    // What a receiver changes in the store now is passed on next turn.
    const std::vector<Pending> pending = std::exchange(m_pending, {});
    // Read once for the whole batch, whereas the closures of other entries ask typeWanted() again
    // when they run.
    const bool collections = typeWanted(Collections);
    // The loop header does not advance i; each branch below moves it past what it handled.
    for (size_t i = 0; i < pending.size();) {
        const Pending::Kind kind = pending[i].kind;
        if (kind == Pending::Other) {
            pending[i++].pass();
            continue;
        }
        // The run of adds or of removals from here, as far as it is wanted.
        std::vector<const Pending *> run;
        Collection::List gathered;
        // An unwanted entry is skipped without ending the run; only another kind does that. With
        // A, B, C added, D removed and B filtered out, receivers get collectionsAdded(A, C), the
        // single signals for A and C, then the removal of D.
        for (; i < pending.size() && pending[i].kind == kind; ++i) {
            if (collections && acceptsCollection(pending[i].collection)) {
                run.push_back(&pending[i]);
                gathered.append(pending[i].collection);
            }
        }
        if (run.empty()) {
            continue;
        }
        if (kind == Pending::Added) {
            Q_EMIT collectionsAdded(gathered);
        } else {
            Q_EMIT collectionsRemoved(gathered);
        }
        for (const Pending *change : run) {
            if (kind == Pending::Added) {
                Q_EMIT collectionAdded(change->collection, change->parent);
            } else {
                Q_EMIT collectionRemoved(change->collection);
            }
        }
    }
}

void Monitor::onCollectionChanged(const Collection &collection)
{
    if (typeWanted(Collections) && acceptsCollection(collection)) {
        Q_EMIT collectionChanged(collection);
    }
}

void Monitor::onCollectionMoved(const Collection &collection, const Collection &source, const Collection &destination)
{
    // The source is tested too, so that a collection leaving a monitored parent is still reported.
    if (typeWanted(Collections) && (acceptsCollection(collection) || acceptsCollection(source))) {
        Q_EMIT collectionMoved(collection, source, destination);
    }
}

void Monitor::onStatisticsChanged(Collection::Id id, const CollectionStatistics &statistics)
{
    // The signal carries only an id, so the collection is looked up at delivery. The separate test
    // of the id keeps a directly monitored collection matching whatever the lookup returns.
    const Collection collection = Store::instance()->collection(id);
    if (typeWanted(Collections) && (acceptsCollection(collection) || m_collections.contains(id))) {
        Q_EMIT collectionStatisticsChanged(id, statistics);
    }
}

void Monitor::onItemAdded(const Item &item, const Collection &collection)
{
    if (typeWanted(Items) && acceptsItem(item, collection)) {
        Q_EMIT itemAdded(shaped(item), collection);
    }
}

void Monitor::onItemChanged(const Item &item, const QSet<QByteArray> &parts)
{
    const Collection collection = Store::instance()->collection(item.storageCollectionId());
    if (typeWanted(Items) && acceptsItem(item, collection)) {
        Q_EMIT itemChanged(shaped(item), parts);
    }
}

void Monitor::onItemMoved(const Item &item, const Collection &source, const Collection &destination)
{
    // Either end is enough: a move out of a monitored collection is reported just like a move into
    // one.
    if (typeWanted(Items) && (acceptsItem(item, source) || acceptsItem(item, destination))) {
        Q_EMIT itemMoved(shaped(item), source, destination);
    }
}

void Monitor::onItemRemoved(const Item &item)
{
    // The item's own parent is used for the filter here, not a lookup in the store.
    if (typeWanted(Items) && acceptsItem(item, item.parentCollection())) {
        Q_EMIT itemRemoved(shaped(item));
    }
}

ChangeRecorder::ChangeRecorder(QObject *parent)
    : Monitor(parent)
{
}

void ChangeRecorder::setChangeRecordingEnabled(bool enable)
{
    m_recording = enable;
}

bool ChangeRecorder::isEmpty() const
{
    return true;
}

// The answer is emitted before this returns, so a receiver has to be connected before the call.
void ChangeRecorder::replayNext()
{
    Q_EMIT nothingToReplay();
}

void ChangeRecorder::changeProcessed()
{
}

} // namespace Ombrel
