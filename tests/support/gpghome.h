#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TravikTest
{
// A throw-away GnuPG home for crypto tests. While the object lives, GNUPGHOME
// points at a fresh temporary folder; the destructor stops the agent started
// for it and restores the previous value. Keys are made without passphrase and
// without any network access, so everything runs offline in a few seconds.
//
// Typical use:
//     GpgHome home;
//     QVERIFY2(home.createKeys(), qPrintable(home.errorString()));
//     const QByteArray mail = home.pgpMimeMessage(GpgHome::textEntity(u"Grüße"_s));
class GpgHome
{
public:
    GpgHome();
    ~GpgHome();
    GpgHome(const GpgHome &) = delete;
    GpgHome &operator=(const GpgHome &) = delete;

    bool isValid() const;
    QString path() const;
    // The error output of the last command that failed.
    QString errorString() const;

    // An OpenPGP key (ed25519 with a cv25519 encryption subkey) for the user id,
    // ultimately trusted. Returns false on failure (see errorString()).
    bool createOpenPgpKey(const QString &userId = QStringLiteral("Test <test@example.org>"));
    QByteArray openPgpFingerprint() const;

    // A self-signed S/MIME certificate with its secret key, trusted as a root
    // and usable for signing and encryption with CRL checks switched off.
    bool createSMimeCertificate(const QString &dn = QStringLiteral("CN=Test S-MIME,O=Travik Tests"),
                                const QString &email = QStringLiteral("smime@example.org"));
    QByteArray smimeFingerprint() const;

    // Both of the above with their default identities.
    bool createKeys();

    // Deletes every secret key of this home (public keys and certificates stay),
    // so decryption fails as on a machine without the key.
    bool removeSecretKeys();

    // Raw crypto output made with the gpg and gpgsm command-line tools.
    QByteArray encryptOpenPgp(const QByteArray &plain, bool sign = false, bool armor = true);
    QByteArray encryptSMime(const QByteArray &plain); // DER enveloped-data
    QByteArray signSMimeOpaque(const QByteArray &plain); // DER signed-data with the content

    // Whole messages (LF line ends) with the given envelope headers.
    // PGP/MIME multipart/encrypted around the encrypted entity.
    QByteArray pgpMimeMessage(const QByteArray &entity, const QByteArray &headers = defaultHeaders());
    // A text/plain message whose body is the armoured, encrypted text.
    QByteArray inlinePgpMessage(const QByteArray &text, const QByteArray &charset = "utf-8", bool sign = true,
                                const QByteArray &headers = defaultHeaders());
    // application/pkcs7-mime; smime-type=enveloped-data around the encrypted entity.
    QByteArray smimeEnvelopedMessage(const QByteArray &entity, const QByteArray &headers = defaultHeaders());
    // application/pkcs7-mime; smime-type=signed-data holding the entity.
    QByteArray smimeOpaqueSignedMessage(const QByteArray &entity, const QByteArray &headers = defaultHeaders());

    // From, To, Subject, Date, Message-ID and MIME-Version of a test mail.
    static QByteArray defaultHeaders();
    // A text/plain entity (headers and body) in UTF-8, 8bit.
    static QByteArray textEntity(const QString &text);
    // A multipart/mixed entity of a text part and a small attachment named fileName.
    static QByteArray textWithAttachmentEntity(const QString &text, const QByteArray &fileName = "report.pdf");
    // A plain, unencrypted message of headers and entity.
    static QByteArray plainMessage(const QByteArray &entity, const QByteArray &headers = defaultHeaders());

private:
    QByteArray smimeMessage(const QByteArray &der, const QByteArray &smimeType, const QByteArray &headers);
    QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(), bool *ok = nullptr);

    QTemporaryDir mDir;
    QByteArray mPreviousHome;
    bool mHadPreviousHome = false;
    QByteArray mOpenPgpFingerprint;
    QByteArray mSMimeFingerprint;
    QString mError;
};
}
