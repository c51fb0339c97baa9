/*
 * Converts the standard attributes of collections and items to bytes and back. Each class has a
 * type name, which serves as the key for its bytes, and a matching pair of serialized() and
 * deserialize(); the store keeps just those bytes, so both functions must agree on the format and
 * a change to it affects data already stored. clone() copies an attribute with its values. The
 * function at the end enters one default-built prototype per type into a map under its type name.
 */
#include "ombrel/annotationsattribute.h"
#include "ombrel/collectionquotaattribute.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/mdnstateattribute.h"
#include "ombrel/messagefolderattribute.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/specialmailcollections.h"

#include "ombrel/attributestream_p.h"
#include "ombrel/tagattribute.h"

namespace Ombrel
{

using namespace StreamHelpers;


// EntityDisplayAttribute
QByteArray EntityDisplayAttribute::type() const
{
    // Stored bytes are found again by this exact string, letter case included, so a renamed type
    // would no longer match them. The same holds for the other type names below.
    return QByteArrayLiteral("ENTITYDISPLAY");
}
EntityDisplayAttribute *EntityDisplayAttribute::clone() const
{
    return new EntityDisplayAttribute(*this);
}
QByteArray EntityDisplayAttribute::serialized() const
{
    // The fields carry no names in this call, so deserialize() has to list them in the same order;
    // a new field must be added to both.
    return streamOut(m_displayName, m_iconName, m_activeIconName, m_backgroundColor);
}
void EntityDisplayAttribute::deserialize(const QByteArray &data)
{
    streamInto(data, m_displayName, m_iconName, m_activeIconName, m_backgroundColor);
}
QString EntityDisplayAttribute::displayName() const
{
    return m_displayName;
}
void EntityDisplayAttribute::setDisplayName(const QString &name)
{
    m_displayName = name;
}
QString EntityDisplayAttribute::iconName() const
{
    return m_iconName;
}
void EntityDisplayAttribute::setIconName(const QString &name)
{
    m_iconName = name;
}
QString EntityDisplayAttribute::activeIconName() const
{
    return m_activeIconName;
}
void EntityDisplayAttribute::setActiveIconName(const QString &name)
{
    m_activeIconName = name;
}
QColor EntityDisplayAttribute::backgroundColor() const
{
    return m_backgroundColor;
}
void EntityDisplayAttribute::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
}

// NewMailNotifierAttribute
QByteArray NewMailNotifierAttribute::type() const
{
    return QByteArrayLiteral("newmailnotifierattribute");
}
NewMailNotifierAttribute *NewMailNotifierAttribute::clone() const
{
    return new NewMailNotifierAttribute(*this);
}
QByteArray NewMailNotifierAttribute::serialized() const
{
    // The default state is written as empty bytes, which deserialize() reads back as false.
    return m_ignoreNewMail ? QByteArrayLiteral("ignorenotification") : QByteArray();
}
void NewMailNotifierAttribute::deserialize(const QByteArray &data)
{
    // Exactly this word means true; other input, including differently cased or empty data, means
    // false.
    m_ignoreNewMail = data == "ignorenotification";
}
bool NewMailNotifierAttribute::ignoreNewMail() const
{
    return m_ignoreNewMail;
}
void NewMailNotifierAttribute::setIgnoreNewMail(bool ignore)
{
    m_ignoreNewMail = ignore;
}

// MDNStateAttribute
MDNStateAttribute::MDNStateAttribute(MDNSentState state)
    : m_state(state)
{
}
QByteArray MDNStateAttribute::type() const
{
    return QByteArrayLiteral("MDNStateAttribute");
}
MDNStateAttribute *MDNStateAttribute::clone() const
{
    return new MDNStateAttribute(*this);
}
QByteArray MDNStateAttribute::serialized() const
{
    // Written as the enumerator's number, so renumbering the enumerators would change the meaning
    // of stored values.
    return QByteArray::number(int(m_state));
}
void MDNStateAttribute::deserialize(const QByteArray &data)
{
    bool ok = false;
    const int value = data.toInt(&ok);
    // Data that is not a number, or a number outside the enumerators, becomes MDNStateUnknown:
    // "abc" leaves ok false and takes that path. The range test needs MDNStateUnknown to stay the
    // lowest enumerator and MDNFailed the highest.
    m_state = ok && value >= MDNStateUnknown && value <= MDNFailed ? MDNSentState(value) : MDNStateUnknown;
}
MDNStateAttribute::MDNSentState MDNStateAttribute::mdnState() const
{
    return m_state;
}
void MDNStateAttribute::setMDNState(MDNSentState state)
{
    m_state = state;
}

// MessageFolderAttribute
QByteArray MessageFolderAttribute::type() const
{
    return QByteArrayLiteral("MESSAGEFOLDER");
}
MessageFolderAttribute *MessageFolderAttribute::clone() const
{
    return new MessageFolderAttribute(*this);
}
QByteArray MessageFolderAttribute::serialized() const
{
    // Both states are written out as words here, unlike the notifier attribute, which leaves its
    // default empty.
    return m_outbound ? QByteArrayLiteral("outbound") : QByteArrayLiteral("inbound");
}
void MessageFolderAttribute::deserialize(const QByteArray &data)
{
    // Unknown or empty data reads as inbound.
    m_outbound = data == "outbound";
}
bool MessageFolderAttribute::isOutboundFolder() const
{
    return m_outbound;
}
void MessageFolderAttribute::setOutboundFolder(bool outbound)
{
    m_outbound = outbound;
}

// Annotations
QByteArray AnnotationsAttributeBase::serialized() const
{
    // The two annotation classes share this format and differ in type(), so bytes of one are not
    // mistaken for the other's.
    return streamOut(m_annotations);
}
void AnnotationsAttributeBase::deserialize(const QByteArray &data)
{
    streamInto(data, m_annotations);
}
QMap<QByteArray, QByteArray> AnnotationsAttributeBase::annotations() const
{
    return m_annotations;
}
void AnnotationsAttributeBase::setAnnotations(const QMap<QByteArray, QByteArray> &annotations)
{
    m_annotations = annotations;
}
QByteArray EntityAnnotationsAttribute::type() const
{
    return QByteArrayLiteral("entityannotations");
}
EntityAnnotationsAttribute *EntityAnnotationsAttribute::clone() const
{
    return new EntityAnnotationsAttribute(*this);
}
QByteArray CollectionAnnotationsAttribute::type() const
{
    return QByteArrayLiteral("collectionannotations");
}
CollectionAnnotationsAttribute *CollectionAnnotationsAttribute::clone() const
{
    return new CollectionAnnotationsAttribute(*this);
}

// CollectionQuotaAttribute
CollectionQuotaAttribute::CollectionQuotaAttribute(qint64 currentValue, qint64 maximumValue)
    : m_current(currentValue)
    , m_maximum(maximumValue)
{
}
QByteArray CollectionQuotaAttribute::type() const
{
    return QByteArrayLiteral("collectionquota");
}
CollectionQuotaAttribute *CollectionQuotaAttribute::clone() const
{
    return new CollectionQuotaAttribute(*this);
}
QByteArray CollectionQuotaAttribute::serialized() const
{
    // Both values are qint64, so the compiler would not notice a swapped order; keep it the same
    // as in deserialize().
    return streamOut(m_current, m_maximum);
}
void CollectionQuotaAttribute::deserialize(const QByteArray &data)
{
    streamInto(data, m_current, m_maximum);
}
qint64 CollectionQuotaAttribute::currentValue() const
{
    return m_current;
}
void CollectionQuotaAttribute::setCurrentValue(qint64 value)
{
    m_current = value;
}
qint64 CollectionQuotaAttribute::maximumValue() const
{
    return m_maximum;
}
void CollectionQuotaAttribute::setMaximumValue(qint64 value)
{
    m_maximum = value;
}

// The map takes ownership of the prototypes. Calling this again replaces the entries and deletes
// the former objects.
void addStandardAttributePrototypes(std::map<QByteArray, std::unique_ptr<Attribute>> &prototypes)
{
    const Attribute *standard[] = {new EntityDisplayAttribute,
                                   new NewMailNotifierAttribute,
                                   new MDNStateAttribute,
                                   new MessageFolderAttribute,
                                   new EntityAnnotationsAttribute,
                                   new CollectionAnnotationsAttribute,
                                   new CollectionQuotaAttribute,
                                   new TagAttribute,
                                   new SpecialCollectionAttribute};
    for (const Attribute *prototype : standard) {
        // The cast is valid because the objects were created non-const above; the array merely
        // views them through const pointers. The key comes from the prototype itself, so it cannot
        // drift from type().
        prototypes[prototype->type()].reset(const_cast<Attribute *>(prototype));
    }
}

} // namespace Ombrel
