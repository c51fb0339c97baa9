#pragma once

#include "zvmime/zvmime_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ZvMime::Types
{
// One mailbox of an address header: a display name and an address
// (local-part@domain). Values, freely copied.
class ZVMIME_EXPORT Mailbox
{
public:
    Mailbox() = default;
    Mailbox(const QString &name, const QByteArray &address);

    QString name() const;
    void setName(const QString &name);
    bool hasName() const;

    QByteArray address() const;
    void setAddress(const QByteArray &address);
    void setAddress(const QString &address);
    bool hasAddress() const;

    bool isEmpty() const;

    // "Name <address>" for display, the name quoted where RFC 5322 needs it;
    // the bare address when there is no name.
    QString prettyAddress() const;
    // The mailbox in header form, the name as RFC 2047 encoded words when needed.
    QByteArray as7BitString() const;

    // Reads the first mailbox of a text such as "Name <a@b>"; an unreadable
    // text leaves the mailbox empty.
    void fromUnicodeString(const QString &text);

    // Every mailbox of an address list, members of groups included, in order.
    static QList<Mailbox> listFromUnicodeString(const QString &text);
    static QString listToUnicodeString(const QList<Mailbox> &mailboxes);

    bool operator==(const Mailbox &other) const;
    bool operator!=(const Mailbox &other) const
    {
        return !(*this == other);
    }

private:
    QString m_name;
    QByteArray m_address;
};

// One entry of an address list: a single mailbox, or a group (a display name
// and any number of mailboxes, possibly none).
class ZVMIME_EXPORT Address
{
public:
    Address() = default;

    bool isGroup() const;
    void setGroup(bool group);

    QString displayName() const;
    void setDisplayName(const QString &name);

    QList<Mailbox> mailboxes() const;
    void setMailboxes(const QList<Mailbox> &mailboxes);
    void addMailbox(const Mailbox &mailbox);

    // Parses a whole address list, keeping groups as groups.
    static QList<Address> listFromUnicodeString(const QString &text);
    static QList<Address> listFrom7BitString(const QByteArray &text);

    bool operator==(const Address &other) const;

private:
    QString m_displayName;
    QList<Mailbox> m_mailboxes;
    bool m_group = false;
};
}
