#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/agentinstance.h"
#include "ombrel/collection.h"
#include "ombrel/job.h"

#include <QObject>

namespace Ombrel
{

// Registry of special collections per resource: the default ones belong to
// the default resource (Store::defaultResourceIdentifier()).
class OMBREL_EXPORT SpecialCollections : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The special collections of that resource changed.
    void collectionsChanged(const Ombrel::AgentInstance &instance);
    // The default special collections changed.
    void defaultCollectionsChanged();
};

// The special mail collections (inbox, outbox, sent mail, trash, drafts,
// templates, spam). Signals arrive on a later turn than the change. Use from
// the GUI thread only.
class OMBREL_EXPORT SpecialMailCollections : public SpecialCollections
{
    Q_OBJECT
public:
    enum Type {
        Invalid = -1,
        Root = 0,
        Inbox = 1,
        Outbox = 2,
        SentMail = 3,
        Trash = 4,
        Drafts = 5,
        Templates = 6,
        Spam = 7,
        LastType,
    };
    Q_ENUM(Type)

    // Created on first use once the application object exists, and deleted
    // with it.
    static SpecialMailCollections *self();

    bool hasCollection(Type type, const AgentInstance &instance) const;
    Collection collection(Type type, const AgentInstance &instance) const; // invalid when none
    bool registerCollection(Type type, const Collection &collection);
    bool unregisterCollection(const Collection &collection);
    bool hasDefaultCollection(Type type) const;
    Collection defaultCollection(Type type) const; // invalid when none
    // The type the collection is registered as, for any resource; Invalid when none.
    Type specialCollectionType(const Collection &collection) const;
    // Gives the default collection of the type the translated name of the
    // type as its display name when it shows another one (stored through a
    // CollectionModifyJob).
    void verifyI18nDefaultCollection(Type type);

    // The stored name ("inbox", "sent-mail", ...) and the translated display
    // name of a type; empty for Invalid and Root.
    static QString nameForType(Type type);
    static QString displayNameForType(Type type);
    static Type typeForName(const QString &name);

private:
    explicit SpecialMailCollections(QObject *parent = nullptr);
};

// Marks a collection as a special collection; the value is the type's name.
class OMBREL_EXPORT SpecialCollectionAttribute : public Attribute
{
public:
    explicit SpecialCollectionAttribute(const QByteArray &collectionType = QByteArray());
    QByteArray type() const override; // "SpecialCollectionAttribute"
    SpecialCollectionAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;
    QByteArray collectionType() const;
    void setCollectionType(const QByteArray &type);

private:
    QByteArray m_type;
};

// Requests a special collection: hands back the registered one, or creates it
// (and for the default resource the resource itself) and registers it.
// Requests may be repeated, also while another one is still running: every
// request for the same type ends with the same collection.
class OMBREL_EXPORT SpecialCollectionsRequestJob : public Job
{
    Q_OBJECT
public:
    using Job::Job;
    Collection collection() const;

protected:
    Collection m_collection;
};

class OMBREL_EXPORT SpecialMailCollectionsRequestJob : public SpecialCollectionsRequestJob
{
    Q_OBJECT
public:
    explicit SpecialMailCollectionsRequestJob(QObject *parent = nullptr);
    void requestDefaultCollection(SpecialMailCollections::Type type);
    void requestCollection(SpecialMailCollections::Type type, const AgentInstance &instance);

protected:
    void doStart() override;

private:
    SpecialMailCollections::Type m_type = SpecialMailCollections::Invalid;
    QString m_resource;
};

// Registers every collection that carries a SpecialCollectionAttribute.
class OMBREL_EXPORT SpecialMailCollectionsDiscoveryJob : public Job
{
    Q_OBJECT
public:
    explicit SpecialMailCollectionsDiscoveryJob(QObject *parent = nullptr);

protected:
    void doStart() override;
};

} // namespace Ombrel
