/*
 * Answers each address question by handing the text to the Mailbox list parser and reading fields
 * off the result; the single-address calls use only the first mailbox.
 */
#include "zvemailaddress.h"

#include "zvmime/types.h"

namespace ZvEmailAddress
{
namespace
{
ZvMime::Types::Mailbox firstMailbox(const QString &address)
{
    const QList<ZvMime::Types::Mailbox> list = ZvMime::Types::Mailbox::listFromUnicodeString(address);
    // Without a mailbox a default-constructed one stands in, so callers read its fields without a
    // check of their own.
    return list.isEmpty() ? ZvMime::Types::Mailbox() : list.first();
}
}

QStringList splitAddressList(const QString &addresses)
{
    QStringList result;
    for (const ZvMime::Types::Mailbox &mb : ZvMime::Types::Mailbox::listFromUnicodeString(addresses)) {
        const QString pretty = mb.prettyAddress();
        if (!pretty.isEmpty()) {
            result.append(pretty);
        }
    }
    return result;
}

QString extractEmailAddress(const QString &address)
{
    return QString::fromUtf8(firstMailbox(address).address());
}

QString extractDisplayName(const QString &address)
{
    return firstMailbox(address).name();
}

bool splitAddress(const QString &address, QString &displayName, QString &addrSpec)
{
    const ZvMime::Types::Mailbox mb = firstMailbox(address);
    // Both outputs are overwritten even when the result is false.
    displayName = mb.name();
    addrSpec = QString::fromUtf8(mb.address());
    return mb.hasAddress();
}
}
