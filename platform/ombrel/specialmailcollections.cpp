/*
 * Ties mail folder types such as inbox or sent mail to the stored collections that play those
 * roles, separately for each resource. The registry object keeps no table of its own: lookups and
 * registrations go straight to the store, whose change signal comes back through a queued
 * connection and is passed on. A request job tries the registered folder, then a child of the
 * resource's top-level folder bearing the type's name, and creates one when both fail. It marks
 * what it creates with an attribute, from which the discovery job can fill the store's table
 * again.
 */
#include "ombrel/specialmailcollections.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/store.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QtCore/qapplicationstatic.h>

#include <memory>

namespace Ombrel
{

namespace
{
struct TypeInfo {
    SpecialMailCollections::Type type;
    const char *name;
};
// These names are stored data. The request job compares them with collection names and writes them
// into the attribute that discovery maps back, so changing one would leave existing folders
// unrecognised. Invalid, Root and LastType have no entry.
constexpr TypeInfo kTypes[] = {
    {SpecialMailCollections::Inbox, "inbox"},
    {SpecialMailCollections::Outbox, "outbox"},
    {SpecialMailCollections::SentMail, "sent-mail"},
    {SpecialMailCollections::Trash, "trash"},
    {SpecialMailCollections::Drafts, "drafts"},
    {SpecialMailCollections::Templates, "templates"},
    {SpecialMailCollections::Spam, "spam"},
};

// The top-level collection of a resource; invalid when it has none.
Collection topCollection(const QString &resource)
{
    // Id 0 is the root. Its children come in id order, so with several top-level collections for
    // one resource the lowest id wins.
    for (const Collection &collection : Store::instance()->childCollections(0)) {
        if (collection.resource() == resource) {
            return collection;
        }
    }
    return Collection();
}
} // namespace

SpecialMailCollections::SpecialMailCollections(QObject *parent)
    : SpecialCollections(parent)
{
    // Queued, so the lambda reads the agent on a later turn; if the agent has been removed by
    // then, collectionsChanged carries a default-built instance.
    connect(
        Store::instance(), &Store::specialCollectionsChanged, this,
        [this](const QString &resource) {
            if (resource == Store::defaultResourceIdentifier()) {
                Q_EMIT defaultCollectionsChanged();
            }
            Q_EMIT collectionsChanged(Store::instance()->agentInstance(resource));
        },
        Qt::QueuedConnection);
}

namespace
{
// The process-wide collections; they end with the application.
struct CollectionsHolder {
    // A pointer rather than the object itself, because the constructor is private and self() has
    // to be the one to call it.
    std::unique_ptr<SpecialMailCollections> collections;
};
Q_APPLICATION_STATIC(CollectionsHolder, s_collections)
} // namespace

SpecialMailCollections *SpecialMailCollections::self()
{
    std::unique_ptr<SpecialMailCollections> &collections = s_collections->collections;
    if (!collections) {
        collections.reset(new SpecialMailCollections);
    }
    return collections.get();
}

bool SpecialMailCollections::hasCollection(Type type, const AgentInstance &instance) const
{
    return collection(type, instance).isValid();
}

Collection SpecialMailCollections::collection(Type type, const AgentInstance &instance) const
{
    return Store::instance()->specialCollection(type, instance.identifier());
}

bool SpecialMailCollections::registerCollection(Type type, const Collection &collection)
{
    // Accepts the types 1 (Inbox) to 7 (Spam); LastType is 8 and already out of range. A
    // collection registered earlier for the same type and resource is replaced.
    if (type <= Root || type >= LastType || !Store::instance()->hasCollection(collection.id())) {
        return false;
    }
    Store::instance()->setSpecialCollection(type, collection);
    return true;
}

bool SpecialMailCollections::unregisterCollection(const Collection &collection)
{
    const Type type = specialCollectionType(collection);
    if (type == Invalid) {
        return false;
    }
    // The resource is read from the store, since the caller's collection may carry little more
    // than an id. A collection registered under two types loses the lower-numbered one per call.
    Store::instance()->clearSpecialCollection(type, Store::instance()->collection(collection.id()).resource());
    return true;
}

bool SpecialMailCollections::hasDefaultCollection(Type type) const
{
    return defaultCollection(type).isValid();
}

Collection SpecialMailCollections::defaultCollection(Type type) const
{
    return Store::instance()->specialCollection(type, Store::defaultResourceIdentifier());
}

SpecialMailCollections::Type SpecialMailCollections::specialCollectionType(const Collection &collection) const
{
    if (!collection.isValid()) {
        return Invalid;
    }
    const int type = Store::instance()->specialType(collection.id());
    return type < 0 ? Invalid : Type(type);
}

void SpecialMailCollections::verifyI18nDefaultCollection(Type type)
{
    Collection collection = defaultCollection(type);
    const QString expected = displayNameForType(type);
    // Leaving when the name already matches keeps repeated calls from starting needless modify
    // jobs. Root and Invalid have an empty expected name and end here too.
    if (!collection.isValid() || expected.isEmpty() || collection.displayName() == expected) {
        return;
    }
    // This changes the local copy; the stored collection gets the name through the job below.
    collection.attribute<EntityDisplayAttribute>(Collection::AddIfMissing)->setDisplayName(expected);
    new CollectionModifyJob(collection, this);
}

QString SpecialMailCollections::nameForType(Type type)
{
    for (const auto &info : kTypes) {
        if (info.type == type) {
            return QString::fromLatin1(info.name);
        }
    }
    return QString();
}

QString SpecialMailCollections::displayNameForType(Type type)
{
    // Translated on each call, so these texts cannot sit in the constexpr table beside the stored
    // names.
    switch (type) {
    case Inbox:
        return zvTr("Inbox");
    case Outbox:
        return zvTr("Outbox");
    case SentMail:
        return zvTr("Sent Mail");
    case Trash:
        return zvTr("Trash");
    case Drafts:
        return zvTr("Drafts");
    case Templates:
        return zvTr("Templates");
    case Spam:
        return zvTr("Spam");
    default:
        return QString();
    }
}

SpecialMailCollections::Type SpecialMailCollections::typeForName(const QString &name)
{
    for (const auto &info : kTypes) {
        // An exact, case-sensitive match: "sent-mail" gives SentMail, while "Sent-Mail" gives
        // Invalid.
        if (name == QLatin1String(info.name)) {
            return info.type;
        }
    }
    return Invalid;
}

SpecialCollectionAttribute::SpecialCollectionAttribute(const QByteArray &collectionType)
    : m_type(collectionType)
{
}
QByteArray SpecialCollectionAttribute::type() const
{
    return QByteArrayLiteral("SpecialCollectionAttribute");
}
SpecialCollectionAttribute *SpecialCollectionAttribute::clone() const
{
    return new SpecialCollectionAttribute(m_type);
}
QByteArray SpecialCollectionAttribute::serialized() const
{
    // The stored form is the bare type name, for example sent-mail, with nothing around it.
    return m_type;
}
void SpecialCollectionAttribute::deserialize(const QByteArray &data)
{
    m_type = data;
}
QByteArray SpecialCollectionAttribute::collectionType() const
{
    return m_type;
}
void SpecialCollectionAttribute::setCollectionType(const QByteArray &type)
{
    m_type = type;
}

Collection SpecialCollectionsRequestJob::collection() const
{
    // Invalid until the job has found or created the collection, and still invalid after a
    // failure.
    return m_collection;
}

SpecialMailCollectionsRequestJob::SpecialMailCollectionsRequestJob(QObject *parent)
    : SpecialCollectionsRequestJob(parent)
{
}

// Just notes what is wanted, so it has to be called before the job starts; a later request
// replaces an earlier one.
void SpecialMailCollectionsRequestJob::requestDefaultCollection(SpecialMailCollections::Type type)
{
    m_type = type;
    m_resource = Store::defaultResourceIdentifier();
}

void SpecialMailCollectionsRequestJob::requestCollection(SpecialMailCollections::Type type, const AgentInstance &instance)
{
    m_type = type;
    m_resource = instance.identifier();
}

// Each step looks in the store before changing it. That is why a repeated request ends with the
// same collection: the second run finds what the first one registered.
void SpecialMailCollectionsRequestJob::doStart()
{
    Store *store = Store::instance();
    const QString name = SpecialMailCollections::nameForType(m_type);
    if (name.isEmpty() || m_resource.isEmpty()) {
        fail(Unknown, QStringLiteral("No special collection was requested."));
        return;
    }
    m_collection = store->specialCollection(m_type, m_resource);
    if (m_collection.isValid()) {
        return;
    }
    Collection top = topCollection(m_resource);
    if (!top.isValid()) {
        // The default resource may be created on demand; any other one must already have a
        // top-level collection.
        if (m_resource != Store::defaultResourceIdentifier()) {
            fail(Unknown, QStringLiteral("The resource %1 has no collections.").arg(m_resource));
            return;
        }
        // addResource makes both the agent and its top-level collection, so the lookup is
        // repeated. It can still find nothing, for instance when another top-level collection
        // already holds that name.
        if (!store->agentInstance(m_resource).isValid()) {
            store->addResource(m_resource, zvTr("Local Folders"));
        }
        top = topCollection(m_resource);
        if (!top.isValid()) {
            fail(Unknown, QStringLiteral("The local folders could not be created."));
            return;
        }
    }
    // A collection of that name that is not registered yet is taken over.
    for (const Collection &child : store->childCollections(top.id())) {
        // No break is needed, as names are unique below one parent and at most one child can
        // match.
        if (child.name() == name) {
            m_collection = child;
        }
    }
    if (!m_collection.isValid()) {
        Collection created;
        created.setName(name);
        created.setParentCollection(top);
        created.setResource(m_resource);
        created.setContentMimeTypes(Store::defaultMailMimeTypes());
        // The mark lets the discovery job register this folder again without relying on its name.
        created.addAttribute(new SpecialCollectionAttribute(name.toLatin1()));
        created.attribute<EntityDisplayAttribute>(Collection::AddIfMissing)
            ->setDisplayName(SpecialMailCollections::displayNameForType(m_type));
        // On success the store replaces the value with the stored one, including its new id, which
        // the registration below needs.
        const StoreError error = store->createCollection(created);
        if (!error.isEmpty()) {
            failOnStoreError(error);
            return;
        }
        m_collection = created;
    }
    store->setSpecialCollection(m_type, m_collection);
    // Registering emits a signal whose slots may change the collection, so the result is read
    // again from the store.
    m_collection = store->collection(m_collection.id());
}

SpecialMailCollectionsDiscoveryJob::SpecialMailCollectionsDiscoveryJob(QObject *parent)
    : Job(parent)
{
}

void SpecialMailCollectionsDiscoveryJob::doStart()
{
    Store *store = Store::instance();
    for (const Collection &collection : store->collections()) {
        const auto *attr = collection.attribute<SpecialCollectionAttribute>();
        if (!attr) {
            continue;
        }
        const auto type = SpecialMailCollections::typeForName(QString::fromLatin1(attr->collectionType()));
        // Registering emits a change signal each time, so collections already in place are
        // skipped. If several of one resource carry the same type, the one with the highest id
        // ends up registered, as the walk goes in id order.
        if (type != SpecialMailCollections::Invalid
            && store->specialCollection(type, collection.resource()).id() != collection.id()) {
            store->setSpecialCollection(type, collection);
        }
    }
}

} // namespace Ombrel
