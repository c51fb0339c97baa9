#pragma once

#include "nabry/nabry_export.h"

#include <gpgme++/key.h>

#include <memory>
#include <string>
#include <vector>

namespace Nabry
{
// The process-wide cache of the user's keys of both protocols (OpenPGP and
// S/MIME). The keys are listed through GpgME, synchronously, on the first
// question after creation or reload(). Use from the GUI thread only.
class NABRY_EXPORT KeyCache
{
public:
    static std::shared_ptr<const KeyCache> instance();
    static std::shared_ptr<KeyCache> mutableInstance();

    // Forgets the keys; the next question lists them anew (after the user's
    // key ring changed, or between tests with different GnuPG homes).
    void reload();

    // Every public key and certificate.
    const std::vector<GpgME::Key> &keys() const;
    // The keys with a secret key.
    const std::vector<GpgME::Key> &secretKeys() const;
    // The keys (primary keys, each once) one of whose subkeys has one of the
    // given key ids (long or short) or fingerprints, compared without case.
    std::vector<GpgME::Key> findByKeyIDOrFingerprint(const std::vector<std::string> &ids) const;
    // The key with that primary fingerprint, or a null key.
    GpgME::Key findByFingerprint(const std::string &fingerprint) const;

private:
    void ensureListed() const;

    mutable bool m_listed = false;
    mutable std::vector<GpgME::Key> m_keys;
    mutable std::vector<GpgME::Key> m_secretKeys;
};
}
