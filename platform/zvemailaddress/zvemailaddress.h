#pragma once

#include "zvemailaddress/zvemailaddress_export.h"

#include <QString>
#include <QStringList>

// E-mail address parsing on top of an RFC 5322 address-list parser: quoted
// display names, comments, groups and RFC 2047 encoded names are understood.
namespace ZvEmailAddress
{
// Splits an address list into its addresses, each as "Name <address>" (or the
// bare address when it has no name), in order. Members of groups are listed
// one by one; commas inside quotes or comments do not split. An unreadable
// text gives an empty list.
ZVEMAILADDRESS_EXPORT QStringList splitAddressList(const QString &addresses);

// The bare address (local-part@domain) of the first address in the text,
// without display name, comments or angle brackets; empty when there is none.
ZVEMAILADDRESS_EXPORT QString extractEmailAddress(const QString &address);

// The display name of the first address in the text (empty when it has none).
ZVEMAILADDRESS_EXPORT QString extractDisplayName(const QString &address);

// Splits one address into its display name and bare address; false when the
// text holds no address.
ZVEMAILADDRESS_EXPORT bool splitAddress(const QString &address, QString &displayName, QString &addrSpec);
}
