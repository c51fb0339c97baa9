/*
 * Encrypts a MIME content for a set of keys and wraps the cipher text in a new MIME entity, either
 * PGP/MIME or S/MIME. Content, format and keys must be set before start() or exec(); both lead to
 * process(), the first through the event loop and the second directly. Each path through process()
 * ends in emitResult(), and the result is stored only on success.
 */
#include "drafna/encryptjob.h"

#include "qgpgme/qgpgmeprotocol.h"
#include "zvmime/content.h"

#include <QTimer>

namespace Drafna
{
namespace
{
// Lines of at most 76 characters, as MIME wants for base64 bodies.
QByteArray wrappedBase64(const QByteArray &data)
{
    // 100 bytes encode to 136 characters, giving lines of 76 and 60. The last line gets its line
    // end too.
    const QByteArray encoded = data.toBase64();
    QByteArray wrapped;
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        wrapped += encoded.mid(i, 76) + '\n';
    }
    return wrapped;
}
}

EncryptJob::EncryptJob(QObject *parent)
    : ZvJob(parent)
{
}

EncryptJob::~EncryptJob() = default;

void EncryptJob::setContent(ZvMime::Content *content)
{
    // The job takes the content over, so the caller must not delete it.
    m_content.reset(content);
}

void EncryptJob::setCryptoMessageFormat(CryptoMessageFormat format)
{
    m_format = format;
}

void EncryptJob::setEncryptionKeys(const std::vector<GpgME::Key> &keys)
{
    m_keys = keys;
}

ZvMime::Content *EncryptJob::content() const
{
    // The job keeps ownership; the pointer must not be used after the job is gone.
    return m_result.get();
}

void EncryptJob::start()
{
    // Deferred to the event loop, so the caller can still connect to the result after start()
    // returns. The encryption itself then blocks that thread until it is done.
    QTimer::singleShot(0, this, &EncryptJob::process);
}

bool EncryptJob::exec()
{
    // The job has to outlive emitResult(), because error() is read below and the caller fetches
    // content() afterwards.
    setAutoDelete(false);
    process();
    return error() == NoError;
}

void EncryptJob::process()
{
    if (!m_content) {
        setError(UserDefinedError);
        setErrorText(QStringLiteral("No content to encrypt."));
        emitResult();
        return;
    }
    if (m_keys.empty()) {
        setError(UserDefinedError);
        setErrorText(QStringLiteral("No encryption key."));
        emitResult();
        return;
    }
    // Both OpenPGP formats take the OpenPGP branch; any other format goes to S/MIME.
    const bool openPgp = m_format == OpenPGPMIMEFormat || m_format == InlineOpenPGPFormat;
    QGpgME::Protocol *protocol = openPgp ? QGpgME::openpgp() : QGpgME::smime();
    // The first argument asks for ASCII armor. OpenPGP output is therefore text that fits a 7Bit
    // part, while S/MIME output is binary and gets base64 below.
    std::unique_ptr<QGpgME::EncryptJob> job(protocol->encryptJob(openPgp, false));
    if (!job) {
        setError(UserDefinedError);
        setErrorText(QStringLiteral("No crypto engine for the protocol."));
        emitResult();
        return;
    }
    // The signature-less entity is encrypted with CRLF line ends, as MIME
    // wants for the canonical form.
    const QByteArray plain = m_content->encodedContent(true);
    QByteArray cipher;
    // The true is QGpgME's alwaysTrust: keys are used whatever validity the keyring gives them, so
    // choosing them properly is up to the caller.
    const GpgME::EncryptionResult result = job->exec(m_keys, plain, true, cipher);
    // An empty cipher text counts as failure even without a reported error, so no empty envelope
    // is built.
    if (result.error() || cipher.isEmpty()) {
        setError(UserDefinedError);
        setErrorText(QString::fromLocal8Bit(result.error().asString()));
        emitResult();
        return;
    }

    auto encrypted = std::make_unique<ZvMime::Content>();
    if (openPgp) {
        // The fixed boundary cannot clash with the armored data, whose base64 lines contain no
        // "-". The closing boundary must start a line, so a line end is added when the cipher text
        // lacks one.
        encrypted->setContent(QByteArrayLiteral("Content-Type: multipart/encrypted; boundary=\"nextPart-encrypted\";\n"
                                                " protocol=\"application/pgp-encrypted\"\n"
                                                "Content-Transfer-Encoding: 7Bit\n"
                                                "\n"
                                                "--nextPart-encrypted\n"
                                                "Content-Type: application/pgp-encrypted\n"
                                                "Content-Disposition: attachment\n"
                                                "Content-Transfer-Encoding: 7Bit\n"
                                                "\n"
                                                "Version: 1\n"
                                                "--nextPart-encrypted\n"
                                                "Content-Type: application/octet-stream\n"
                                                "Content-Disposition: inline; filename=\"msg.asc\"\n"
                                                "Content-Transfer-Encoding: 7Bit\n"
                                                "\n")
                              + cipher + (cipher.endsWith('\n') ? "" : "\n") + QByteArrayLiteral("--nextPart-encrypted--\n"));
    } else {
        encrypted->setContent(QByteArrayLiteral("Content-Type: application/pkcs7-mime; smime-type=\"enveloped-data\";\n"
                                                " name=\"smime.p7m\"\n"
                                                "Content-Transfer-Encoding: base64\n"
                                                "Content-Disposition: attachment; filename=\"smime.p7m\"\n"
                                                "\n")
                              + wrappedBase64(cipher));
    }
    // Parsed before it is published, and stored before emitResult(), so a result handler can
    // already use content().
    encrypted->parse();
    m_result = std::move(encrypted);
    emitResult();
}
}
