/*
 * Tests a key against six three-state conditions that the setters store. matches() joins them with
 * a logical and, so a filter whose setters were not called accepts any key that is not null.
 */
#include "nabry/keyfilter.h"

namespace Nabry
{
namespace
{
// DoesNotMatter passes at once. Otherwise the wish becomes a bool and must equal the value: NotSet
// gives false, which fits a value of false and rejects true.
bool fits(DefaultKeyFilter::TriState wanted, bool value)
{
    return wanted == DefaultKeyFilter::DoesNotMatter || (wanted == DefaultKeyFilter::Set) == value;
}
}

KeyFilter::~KeyFilter() = default;

DefaultKeyFilter::DefaultKeyFilter() = default;
DefaultKeyFilter::~DefaultKeyFilter() = default;

bool DefaultKeyFilter::matches(const GpgME::Key &key) const
{
    if (key.isNull()) {
        return false;
    }
    return fits(m_isOpenPGP, key.protocol() == GpgME::OpenPGP) && fits(m_canEncrypt, key.canEncrypt())
        && fits(m_canSign, key.canSign()) && fits(m_hasSecret, key.hasSecret()) && fits(m_revoked, key.isRevoked())
        && fits(m_expired, key.isExpired());
}

void DefaultKeyFilter::setIsOpenPGP(TriState value)
{
    m_isOpenPGP = value;
}

void DefaultKeyFilter::setCanEncrypt(TriState value)
{
    m_canEncrypt = value;
}

void DefaultKeyFilter::setCanSign(TriState value)
{
    m_canSign = value;
}

void DefaultKeyFilter::setHasSecret(TriState value)
{
    m_hasSecret = value;
}

void DefaultKeyFilter::setRevoked(TriState value)
{
    m_revoked = value;
}

void DefaultKeyFilter::setExpired(TriState value)
{
    m_expired = value;
}
}
