#pragma once

#include "nabry/nabry_export.h"

#include <gpgme++/key.h>

namespace Nabry
{
// Decides which keys a key selection offers.
class NABRY_EXPORT KeyFilter
{
public:
    virtual ~KeyFilter();
    virtual bool matches(const GpgME::Key &key) const = 0;
};

// A filter of yes/no/don't-care tests on a key's properties.
class NABRY_EXPORT DefaultKeyFilter : public KeyFilter
{
public:
    enum TriState {
        DoesNotMatter = 0,
        Set = 1,
        NotSet = 2,
    };

    DefaultKeyFilter();
    ~DefaultKeyFilter() override;

    bool matches(const GpgME::Key &key) const override;

    // Set: OpenPGP only; NotSet: S/MIME only.
    void setIsOpenPGP(TriState value);
    void setCanEncrypt(TriState value);
    void setCanSign(TriState value);
    void setHasSecret(TriState value);
    void setRevoked(TriState value);
    void setExpired(TriState value);

private:
    TriState m_isOpenPGP = DoesNotMatter;
    TriState m_canEncrypt = DoesNotMatter;
    TriState m_canSign = DoesNotMatter;
    TriState m_hasSecret = DoesNotMatter;
    TriState m_revoked = DoesNotMatter;
    TriState m_expired = DoesNotMatter;
};
}
