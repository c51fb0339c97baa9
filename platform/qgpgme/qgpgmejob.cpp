/*
 * Runs GpgME operations synchronously on a context the job owns, converting between Qt byte arrays
 * and GpgME data objects. Each exec() blocks until the operation ends and reports failure through
 * the returned result, not by throwing. Output arguments are overwritten on failure too, so
 * callers have to check the result before using them.
 */
#include "qgpgme/qgpgmejob.h"

#include <gpgme++/data.h>

#include <gpg-error.h>

namespace
{
QByteArray toByteArray(GpgME::Data &data)
{
    const std::string bytes = data.toString();
    // The explicit size keeps zero bytes inside binary data.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
}

namespace QGpgME
{
Job::Job(std::unique_ptr<GpgME::Context> context)
    : mContext(std::move(context))
{
}

Job::~Job() = default;

GpgME::Context *Job::context() const
{
    return mContext.get();
}

GpgME::DecryptionResult DecryptJob::exec(const QByteArray &cipherText, QByteArray &plainText)
{
    // The false means no copy is made: the data object reads the caller's buffer directly, which
    // must stay unchanged during the call.
    const GpgME::Data input(cipherText.constData(), size_t(cipherText.size()), false);
    GpgME::Data output;
    // The flags set on the context (for instance DecryptUnwrap) apply here too.
    const GpgME::DecryptionResult result = context()->decrypt(input, output);
    plainText = toByteArray(output);
    return result;
}

GpgME::VerificationResult VerifyOpaqueJob::exec(const QByteArray &signedData, QByteArray &plainText)
{
    const GpgME::Data input(signedData.constData(), size_t(signedData.size()), false);
    GpgME::Data output;
    const GpgME::VerificationResult result = context()->verifyOpaqueSignature(input, output);
    plainText = toByteArray(output);
    return result;
}

GpgME::KeyListResult KeyListJob::exec(const QStringList &patterns, bool secretOnly, std::vector<GpgME::Key> &keys)
{
    keys.clear();
    // Owns the UTF-8 bytes that the pointers below refer to, so it has to live until the listing
    // has started.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(patterns.size()));
    std::vector<const char *> pointers;
    for (const QString &pattern : patterns) {
        if (pattern.isEmpty()) {
            continue;
        }
        storage.push_back(pattern.toUtf8());
        pointers.push_back(storage.back().constData());
    }
    // startKeyListing() expects a null-terminated array; if no pattern was added, the null stands
    // alone and the listing is unrestricted.
    pointers.push_back(nullptr);

    GpgME::Error error = context()->startKeyListing(pointers.data(), secretOnly);
    GpgME::Error listError;
    if (!error) {
        // Only an error ends the loop, and the normal end of the list is one too: GPG_ERR_EOF. Two
        // matching keys mean three nextKey() calls, the third giving EOF. Keys read before a real
        // error stay in the output.
        while (true) {
            GpgME::Key key = context()->nextKey(listError);
            if (listError) {
                break;
            }
            keys.push_back(key);
        }
    }
    GpgME::KeyListResult result = context()->endKeyListing();
    // A failed start takes precedence, then an error already in the final result, then one met
    // while reading keys.
    if (error) {
        return GpgME::KeyListResult(error);
    }
    if (listError && listError.code() != GPG_ERR_EOF && !result.error()) {
        return GpgME::KeyListResult(listError);
    }
    return result;
}

GpgME::EncryptionResult EncryptJob::exec(const std::vector<GpgME::Key> &recipients, const QByteArray &plainText, bool alwaysTrust, QByteArray &cipherText)
{
    const GpgME::Data input(plainText.constData(), size_t(plainText.size()), false);
    GpgME::Data output;
    const GpgME::EncryptionResult result =
        context()->encrypt(recipients, input, output, alwaysTrust ? GpgME::Context::AlwaysTrust : GpgME::Context::None);
    cipherText = toByteArray(output);
    return result;
}
}
