#pragma once

#include "ombrel/ombrel_export.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>

namespace Ombrel
{

// A typed piece of extra data on a collection, an item or a tag. The store
// keeps only the serialized form under the type name; the client rebuilds the
// attribute through the AttributeFactory when it reads an entity, so an
// attribute type that was never registered comes back as a DefaultAttribute.
class OMBREL_EXPORT Attribute
{
public:
    virtual QByteArray type() const = 0;
    virtual ~Attribute();
    virtual Attribute *clone() const = 0;
    virtual QByteArray serialized() const = 0;
    virtual void deserialize(const QByteArray &data) = 0;
};

// An attribute of a type the factory does not know: keeps the raw bytes.
class OMBREL_EXPORT DefaultAttribute : public Attribute
{
public:
    DefaultAttribute(const QByteArray &type, const QByteArray &value = QByteArray());
    QByteArray type() const override;
    DefaultAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

private:
    QByteArray m_type;
    QByteArray m_value;
};

// Process-wide registry of attribute prototypes, keyed by type name. Use from
// the GUI thread only.
class OMBREL_EXPORT AttributeFactory
{
public:
    // Takes ownership of the prototype; a later registration of the same type
    // name replaces the earlier one.
    static void registerAttribute(Attribute *prototype);
    template<typename T>
    static void registerAttribute()
    {
        registerAttribute(new T());
    }
    // A new attribute of that type (a DefaultAttribute for unknown types).
    static Attribute *createAttribute(const QByteArray &type);
    static bool isRegistered(const QByteArray &type);
};

// Owned, deep-copied set of attributes of one entity (one per type name).
class OMBREL_EXPORT AttributeStorage
{
public:
    AttributeStorage() = default;
    AttributeStorage(const AttributeStorage &other);
    AttributeStorage &operator=(const AttributeStorage &other);
    AttributeStorage(AttributeStorage &&) noexcept = default;
    AttributeStorage &operator=(AttributeStorage &&) noexcept = default;
    ~AttributeStorage();

    void add(Attribute *attribute); // takes ownership, replaces the same type
    void remove(const QByteArray &type);
    bool contains(const QByteArray &type) const;
    Attribute *get(const QByteArray &type) const;
    QList<Attribute *> list() const;
    void clear();
    // Types removed since the last clearRemoved() (re-adding one takes it off).
    QList<QByteArray> removedTypes() const;
    void clearRemoved();

    // Serialized form (type name to bytes) and its reverse through the factory.
    std::map<QByteArray, QByteArray> serialize() const;
    static AttributeStorage deserialize(const std::map<QByteArray, QByteArray> &data);

private:
    std::map<QByteArray, std::unique_ptr<Attribute>> m_attributes;
    QList<QByteArray> m_removed;
};

// Typed attribute access shared by Collection, Item and Tag. Derived classes
// provide attributeStorage() (const and detaching non-const).
template<typename Derived>
class AttributeAccess
{
public:
    enum CreateOption {
        DontCreate,
        AddIfMissing,
    };

    template<typename T>
    static QByteArray attributeType()
    {
        static const QByteArray type = T().type();
        return type;
    }

    // Null when the entity has no attribute of T's type name, or when the one
    // it has is not a T (a type that was not registered with the factory).
    template<typename T>
    const T *attribute() const
    {
        return dynamic_cast<const T *>(self().attributeStorage().get(attributeType<T>()));
    }
    template<typename T>
    T *attribute(CreateOption option = DontCreate)
    {
        auto &storage = self().attributeStorage();
        T *existing = dynamic_cast<T *>(storage.get(attributeType<T>()));
        if (!existing && option == AddIfMissing) {
            existing = new T();
            storage.add(existing);
        }
        return existing;
    }
    template<typename T>
    bool hasAttribute() const
    {
        return self().attributeStorage().contains(attributeType<T>());
    }
    bool hasAttribute(const QByteArray &type) const
    {
        return self().attributeStorage().contains(type);
    }
    template<typename T>
    void removeAttribute()
    {
        self().attributeStorage().remove(attributeType<T>());
    }
    void removeAttribute(const QByteArray &type)
    {
        self().attributeStorage().remove(type);
    }
    // Takes ownership; replaces an attribute of the same type name.
    void addAttribute(Attribute *attribute)
    {
        self().attributeStorage().add(attribute);
    }
    Attribute *attribute(const QByteArray &type) const
    {
        return self().attributeStorage().get(type);
    }
    QList<Attribute *> attributes() const
    {
        return self().attributeStorage().list();
    }
    void clearAttributes()
    {
        self().attributeStorage().clear();
    }

private:
    const Derived &self() const
    {
        return static_cast<const Derived &>(*this);
    }
    Derived &self()
    {
        return static_cast<Derived &>(*this);
    }
};

} // namespace Ombrel
