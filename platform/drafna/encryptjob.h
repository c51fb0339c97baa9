#pragma once

#include "drafna/drafna_export.h"

#include "zvcoreaddons/zvjob.h"

#include <gpgme++/key.h>

#include <memory>
#include <vector>

namespace ZvMime
{
class Content;
}

namespace Drafna
{
// The message formats of the composer's crypto jobs.
enum CryptoMessageFormat {
    InlineOpenPGPFormat = 1,
    OpenPGPMIMEFormat = 2,
    SMIMEFormat = 4,
    SMIMEOpaqueFormat = 8,
};

// Encrypts one MIME entity (content headers and body) to a list of keys and
// gives the encrypted entity: multipart/encrypted for OpenPGP/MIME,
// application/pkcs7-mime (enveloped-data) for S/MIME. exec() encrypts at once
// and runs no event loop (the caller may be in the middle of filtering);
// start() encrypts on the next turn of the event loop.
class DRAFNA_EXPORT EncryptJob : public ZvJob
{
    Q_OBJECT
public:
    explicit EncryptJob(QObject *parent = nullptr);
    ~EncryptJob() override;

    // The entity to encrypt; the job takes it over.
    void setContent(ZvMime::Content *content);
    void setCryptoMessageFormat(CryptoMessageFormat format);
    void setEncryptionKeys(const std::vector<GpgME::Key> &keys);

    // The encrypted entity once the job succeeded, else null; it stays the
    // job's.
    ZvMime::Content *content() const;

    void start() override;
    // Encrypts now; true on success. The job is not deleted by this.
    bool exec();

private:
    void process();

    std::unique_ptr<ZvMime::Content> m_content;
    std::unique_ptr<ZvMime::Content> m_result;
    CryptoMessageFormat m_format = OpenPGPMIMEFormat;
    std::vector<GpgME::Key> m_keys;
};
}
