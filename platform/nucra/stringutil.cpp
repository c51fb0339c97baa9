/*
 * Looks up one mail address among list entries by reducing both sides to the bare, lower-case
 * address.
 */
#include "nucra/stringutil.h"

#include "zvemailaddress/zvemailaddress.h"

bool Nucra::StringUtil::addressIsInAddressList(const QString &address, const QStringList &addresses)
{
    const QString wanted = ZvEmailAddress::extractEmailAddress(address).toLower();
    // Without this, an address with nothing to extract could match an entry that also yields
    // nothing.
    if (wanted.isEmpty()) {
        return false;
    }
    for (const QString &entry : addresses) {
        const QStringList split = ZvEmailAddress::splitAddressList(entry);
        for (const QString &one : split) {
            if (ZvEmailAddress::extractEmailAddress(one).toLower() == wanted) {
                return true;
            }
        }
    }
    return false;
}
