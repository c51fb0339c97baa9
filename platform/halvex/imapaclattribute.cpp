/*
 * Holds the rights of each user on a folder, the rights before the latest change, and the current
 * user's own rights, and converts them to bytes and back. serialized() and deserialize() depend on
 * each other: both must use the same field order and the same integer form.
 */
#include "halvex/imapaclattribute.h"

#include <QDataStream>
#include <QIODevice>

Halvex::ImapAclAttribute::ImapAclAttribute(const QMap<QByteArray, Rights> &rights, const QMap<QByteArray, Rights> &oldRights)
    : m_rights(rights)
    , m_oldRights(oldRights)
{
}

QByteArray Halvex::ImapAclAttribute::type() const
{
    return QByteArrayLiteral("imapacl");
}

Halvex::ImapAclAttribute *Halvex::ImapAclAttribute::clone() const
{
    return new ImapAclAttribute(*this);
}

namespace
{
// The flags become plain ints so that QDataStream can write the map with its stock operators;
// fromInts() reverses this.
QMap<QByteArray, int> toInts(const QMap<QByteArray, Halvex::ImapAclAttribute::Rights> &rights)
{
    QMap<QByteArray, int> result;
    for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
        result.insert(it.key(), int(it.value()));
    }
    return result;
}

QMap<QByteArray, Halvex::ImapAclAttribute::Rights> fromInts(const QMap<QByteArray, int> &values)
{
    QMap<QByteArray, Halvex::ImapAclAttribute::Rights> result;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        result.insert(it.key(), Halvex::ImapAclAttribute::Rights(it.value()));
    }
    return result;
}
}

QByteArray Halvex::ImapAclAttribute::serialized() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // Changing this order or a type makes bytes written earlier unreadable to deserialize().
    stream << toInts(m_rights) << toInts(m_oldRights) << int(m_myRights);
    return data;
}

void Halvex::ImapAclAttribute::deserialize(const QByteArray &data)
{
    QDataStream stream(data);
    // Read into locals first, so the members are only assigned once the whole input has proved
    // readable.
    QMap<QByteArray, int> rights;
    QMap<QByteArray, int> oldRights;
    int myRights = 0;
    stream >> rights >> oldRights >> myRights;
    // Truncated data, including an empty array, puts the stream in an error state and resets all
    // three fields.
    if (stream.status() != QDataStream::Ok) {
        *this = ImapAclAttribute();
        return;
    }
    m_rights = fromInts(rights);
    m_oldRights = fromInts(oldRights);
    m_myRights = Rights(myRights);
}

QMap<QByteArray, Halvex::ImapAclAttribute::Rights> Halvex::ImapAclAttribute::rights() const
{
    return m_rights;
}

void Halvex::ImapAclAttribute::setRights(const QMap<QByteArray, Rights> &rights)
{
    // Must run before the assignment below. Only one step is kept: after setting A and then B, the
    // old rights are A.
    m_oldRights = m_rights;
    m_rights = rights;
}

QMap<QByteArray, Halvex::ImapAclAttribute::Rights> Halvex::ImapAclAttribute::oldRights() const
{
    return m_oldRights;
}

Halvex::ImapAclAttribute::Rights Halvex::ImapAclAttribute::myRights() const
{
    return m_myRights;
}

void Halvex::ImapAclAttribute::setMyRights(Rights rights)
{
    m_myRights = rights;
}
