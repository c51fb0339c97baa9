#pragma once

#include "qgpgme/qgpgme_export.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <gpgme++/context.h>
#include <gpgme++/decryptionresult.h>
#include <gpgme++/encryptionresult.h>
#include <gpgme++/key.h>
#include <gpgme++/keylistresult.h>
#include <gpgme++/verificationresult.h>

#include <memory>
#include <vector>

namespace QGpgME
{
class Protocol;

// One GpgME operation on its own context. Jobs run synchronously through exec();
// the caller owns the job (delete it, or deleteLater() from the event loop).
class QGPGME_EXPORT Job : public QObject
{
    Q_OBJECT
public:
    explicit Job(std::unique_ptr<GpgME::Context> context);
    ~Job() override;

    // The context the operation runs on; callers may adjust it (flags, modes)
    // before exec().
    GpgME::Context *context() const;

private:
    std::unique_ptr<GpgME::Context> mContext;
};

class QGPGME_EXPORT DecryptJob : public Job
{
    Q_OBJECT
public:
    using Job::Job;
    // Decrypts cipherText into plainText (cleared first).
    GpgME::DecryptionResult exec(const QByteArray &cipherText, QByteArray &plainText);
};

class QGPGME_EXPORT VerifyOpaqueJob : public Job
{
    Q_OBJECT
public:
    using Job::Job;
    // Verifies signedData and writes the signed content into plainText.
    GpgME::VerificationResult exec(const QByteArray &signedData, QByteArray &plainText);
};

class QGPGME_EXPORT KeyListJob : public Job
{
    Q_OBJECT
public:
    using Job::Job;
    // Lists the keys matching any of the patterns (all keys for an empty list).
    GpgME::KeyListResult exec(const QStringList &patterns, bool secretOnly, std::vector<GpgME::Key> &keys);
};

class QGPGME_EXPORT EncryptJob : public Job
{
    Q_OBJECT
public:
    using Job::Job;
    // Encrypts plainText to the recipients; alwaysTrust skips the validity check of their keys.
    GpgME::EncryptionResult exec(const std::vector<GpgME::Key> &recipients, const QByteArray &plainText, bool alwaysTrust, QByteArray &cipherText);
};
}
