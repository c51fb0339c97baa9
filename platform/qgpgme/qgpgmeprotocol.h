#pragma once

#include "qgpgme/qgpgme_export.h"

#include "qgpgme/qgpgmejob.h"

#include <gpgme++/global.h>

#include <QString>

namespace QGpgME
{
// A crypto protocol (OpenPGP or S/MIME) handing out jobs that run on fresh
// contexts of that protocol. The two instances live for the whole process.
class QGPGME_EXPORT Protocol
{
public:
    explicit Protocol(GpgME::Protocol protocol);
    Protocol(const Protocol &) = delete;
    Protocol &operator=(const Protocol &) = delete;

    GpgME::Protocol protocol() const;
    // "openpgp" or "smime".
    QString name() const;

    // Each returns a new job owned by the caller, or null when GpgME cannot
    // create a context for the protocol (engine missing).
    DecryptJob *decryptJob() const;
    VerifyOpaqueJob *verifyOpaqueJob(bool textMode = false) const;
    KeyListJob *keyListJob(bool remote = false, bool includeSigs = false, bool validate = false) const;
    EncryptJob *encryptJob(bool armor = false, bool textMode = false) const;

private:
    std::unique_ptr<GpgME::Context> createContext() const;

    const GpgME::Protocol mProtocol;
};

QGPGME_EXPORT Protocol *openpgp();
QGPGME_EXPORT Protocol *smime();
}
