/*
 * Provides attributes identified by a type name, a factory that makes them, and a storage that
 * owns one attribute per type. deserialize() asks the factory for an object of each type and lets
 * it parse its bytes; serialize() goes the other way. A type without a prototype becomes a
 * DefaultAttribute, which keeps the raw bytes and returns them unchanged. The storage also notes
 * which types were removed, until clearRemoved().
 */
#include "ombrel/attribute.h"
#include "ombrel/attributestream_p.h"

#include <QGlobalStatic>
#include <QHash>

namespace Ombrel
{

Attribute::~Attribute() = default;

DefaultAttribute::DefaultAttribute(const QByteArray &type, const QByteArray &value)
    : m_type(type)
    , m_value(value)
{
}

QByteArray DefaultAttribute::type() const
{
    return m_type;
}

DefaultAttribute *DefaultAttribute::clone() const
{
    return new DefaultAttribute(m_type, m_value);
}

QByteArray DefaultAttribute::serialized() const
{
    return m_value;
}

void DefaultAttribute::deserialize(const QByteArray &data)
{
    m_value = data;
}

namespace
{
struct FactoryData {
    FactoryData()
    {
        // Runs when the factory data is first used, so the standard prototypes are present before
        // any lookup or registration.
        addStandardAttributePrototypes(prototypes);
    }
    std::map<QByteArray, std::unique_ptr<Attribute>> prototypes;
};
Q_GLOBAL_STATIC(FactoryData, s_factory)
} // namespace

// Takes ownership of the prototype; one registered earlier for the same type is deleted.
void AttributeFactory::registerAttribute(Attribute *prototype)
{
    if (!prototype) {
        return;
    }
    s_factory->prototypes[prototype->type()].reset(prototype);
}

// Does not return null for an unknown type, and the caller owns the new object. Use isRegistered()
// to tell the two cases apart.
Attribute *AttributeFactory::createAttribute(const QByteArray &type)
{
    const auto &prototypes = s_factory->prototypes;
    const auto it = prototypes.find(type);
    if (it == prototypes.end()) {
        return new DefaultAttribute(type);
    }
    return it->second->clone();
}

bool AttributeFactory::isRegistered(const QByteArray &type)
{
    return s_factory->prototypes.contains(type);
}

AttributeStorage::AttributeStorage(const AttributeStorage &other)
{
    *this = other;
}

AttributeStorage &AttributeStorage::operator=(const AttributeStorage &other)
{
    // Assigning to itself would otherwise clear the attributes before they could be copied.
    if (this == &other) {
        return *this;
    }
    m_attributes.clear();
    m_removed = other.m_removed;
    for (const auto &[type, attribute] : other.m_attributes) {
        // Cloned so that each storage owns its own objects and a change in one copy does not show
        // in the other.
        m_attributes[type].reset(attribute->clone());
    }
    return *this;
}

AttributeStorage::~AttributeStorage() = default;

// Takes ownership. An attribute of the same type is replaced and deleted, which invalidates
// pointers that get() or list() returned for it.
void AttributeStorage::add(Attribute *attribute)
{
    if (!attribute) {
        return;
    }
    const QByteArray type = attribute->type();
    // Adding a type again cancels its earlier removal.
    m_removed.removeAll(type);
    auto &slot = m_attributes[type];
    // When the storage already holds this very object, reset() would delete it and keep a dangling
    // pointer.
    if (slot.get() != attribute) {
        slot.reset(attribute);
    }
}

// Notes the type even when no such attribute is held, and at most once.
void AttributeStorage::remove(const QByteArray &type)
{
    m_attributes.erase(type);
    if (!m_removed.contains(type)) {
        m_removed.append(type);
    }
}

QList<QByteArray> AttributeStorage::removedTypes() const
{
    return m_removed;
}

void AttributeStorage::clearRemoved()
{
    m_removed.clear();
}

bool AttributeStorage::contains(const QByteArray &type) const
{
    return m_attributes.find(type) != m_attributes.end();
}

// The storage keeps ownership; the pointer is valid until the attribute is replaced, removed or
// cleared.
Attribute *AttributeStorage::get(const QByteArray &type) const
{
    const auto it = m_attributes.find(type);
    return it == m_attributes.end() ? nullptr : it->second.get();
}

QList<Attribute *> AttributeStorage::list() const
{
    QList<Attribute *> result;
    for (const auto &entry : m_attributes) {
        result.append(entry.second.get());
    }
    return result;
}

// Counts as removing each held attribute: with a and b held and c already removed, the removed
// types become c, a, b.
void AttributeStorage::clear()
{
    for (const auto &entry : m_attributes) {
        if (!m_removed.contains(entry.first)) {
            m_removed.append(entry.first);
        }
    }
    m_attributes.clear();
}

// Covers the held attributes only; removed types must be asked for through removedTypes().
std::map<QByteArray, QByteArray> AttributeStorage::serialize() const
{
    std::map<QByteArray, QByteArray> result;
    for (const auto &[type, attribute] : m_attributes) {
        result[type] = attribute->serialized();
    }
    return result;
}

AttributeStorage AttributeStorage::deserialize(const std::map<QByteArray, QByteArray> &data)
{
    AttributeStorage storage;
    for (const auto &[type, bytes] : data) {
        Attribute *attribute = AttributeFactory::createAttribute(type);
        attribute->deserialize(bytes);
        // Stored under the type from the data, in a storage that starts with no removed types.
        storage.m_attributes[type].reset(attribute);
    }
    return storage;
}

} // namespace Ombrel
