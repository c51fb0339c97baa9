/*
 * Builds GnuPG test keys and encrypted or signed test mail inside a temporary home folder. The
 * constructor points GNUPGHOME at that folder for the whole process, so the gpg, gpgsm and gpgconf
 * children inherit it, and the destructor puts the old value back. Key creation has to come first,
 * since it stores the fingerprints that the encrypt and sign methods pass as recipient or signer.
 * The message builders wrap that output in MIME headers; an empty byte array travels up through
 * them as the sign of failure.
 */
#include "support/gpghome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace
{
// Applied twice by run(), to the start and to the end of a command, so a hanging one can block for
// about 120 seconds.
constexpr int kCommandTimeoutMs = 60000;

// Field 10 of an "fpr" record holds the fingerprint: "fpr:::::::::ABCD:" split at the colons has
// ABCD at index 9. The primary key's record comes before those of its subkeys, so the first match
// is the one wanted.
QByteArray firstFingerprint(const QByteArray &colonListing)
{
    const QList<QByteArray> lines = colonListing.split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("fpr:")) {
            return line.split(':').value(9);
        }
    }
    return QByteArray();
}

// Breaks at 76 characters, the MIME limit for base64 lines: 100 bytes encode to 136 characters,
// giving lines of 76 and 60. The last line ends in a newline too.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray result;
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        result += encoded.mid(i, 76) + '\n';
    }
    return result;
}
}

namespace TravikTest
{
GpgHome::GpgHome()
{
    // Kept apart from the value, because qgetenv() returns an empty array both for an unset
    // variable and for an empty one.
    mHadPreviousHome = qEnvironmentVariableIsSet("GNUPGHOME");
    mPreviousHome = qgetenv("GNUPGHOME");
    // GNUPGHOME is still the caller's here, which is why the destructor tests isValid() before it
    // kills any agent.
    if (!mDir.isValid()) {
        mError = mDir.errorString();
        return;
    }
    QFile::setPermissions(mDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("GNUPGHOME", QFile::encodeName(mDir.path()));

    // Offline S/MIME: no revocation lists can be fetched in tests.
    QFile conf(mDir.filePath(QStringLiteral("gpgsm.conf")));
    if (conf.open(QIODevice::WriteOnly)) {
        conf.write("disable-crl-checks\ndisable-trusted-cert-crl-check\n");
    }
    // The agent reads this when it starts, so it must exist before the first command; it permits
    // the loopback mode that key creation uses instead of a dialog.
    QFile agentConf(mDir.filePath(QStringLiteral("gpg-agent.conf")));
    if (agentConf.open(QIODevice::WriteOnly)) {
        agentConf.write("allow-loopback-pinentry\n");
    }
}

// gpgconf finds the daemons through GNUPGHOME, so the kill must come before the variable is
// restored. The folder goes last, when mDir is destroyed after this body.
GpgHome::~GpgHome()
{
    if (mDir.isValid()) {
        // Stop the agent (and any other daemon) bound to this home before it goes.
        QProcess::execute(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("all")});
    }
    if (mHadPreviousHome) {
        qputenv("GNUPGHOME", mPreviousHome);
    } else {
        qunsetenv("GNUPGHOME");
    }
}

bool GpgHome::isValid() const
{
    return mDir.isValid();
}

QString GpgHome::path() const
{
    return mDir.path();
}

QString GpgHome::errorString() const
{
    return mError;
}

// Returns standard output only after a normal exit with code 0, otherwise an empty array. A
// command such as an import may succeed and print nothing, so pass ok where the two must be told
// apart.
QByteArray GpgHome::run(const QString &program, const QStringList &arguments, const QByteArray &input, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    bool success = process.waitForStarted(kCommandTimeoutMs);
    if (success) {
        process.write(input);
        // Signals end of input once the buffered bytes are written; a command reading standard
        // input would otherwise wait until the timeout.
        process.closeWriteChannel();
        success = process.waitForFinished(kCommandTimeoutMs) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    // Success does not clear mError, so it means something only after a failed call.
    if (!success) {
        mError = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
            + process.errorString() + QLatin1Char('\n') + QString::fromLocal8Bit(process.readAllStandardError());
    }
    if (ok) {
        *ok = success;
    }
    return success ? process.readAllStandardOutput() : QByteArray();
}

bool GpgHome::createOpenPgpKey(const QString &userId)
{
    bool ok = false;
    run(QStringLiteral("gpg"),
        {QStringLiteral("--batch"), QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
         QString(), QStringLiteral("--quick-gen-key"), userId, QStringLiteral("future-default"), QStringLiteral("default"),
         QStringLiteral("never")},
        QByteArray(), &ok);
    if (!ok) {
        return false;
    }
    // No ok is passed: a failed listing is empty and so yields an empty fingerprint, which makes
    // the method return false.
    mOpenPgpFingerprint = firstFingerprint(
        run(QStringLiteral("gpg"), {QStringLiteral("--batch"), QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys"), userId}));
    return !mOpenPgpFingerprint.isEmpty();
}

QByteArray GpgHome::openPgpFingerprint() const
{
    return mOpenPgpFingerprint;
}

bool GpgHome::createSMimeCertificate(const QString &dn, const QString &email)
{
    // The Serial line makes gpgsm issue a certificate instead of a signing request. dn and email
    // go in as they are, so neither may contain a line break.
    const QByteArray parameters = "Key-Type: RSA\nKey-Length: 2048\nKey-Usage: sign, encrypt\nSerial: random\n"
                                  "Not-After: 2099-12-31\nName-DN: "
        + dn.toUtf8() + "\nName-Email: " + email.toUtf8() + '\n';
    // gpgsm reads batch parameters from a file only.
    const QString parameterFile = mDir.filePath(QStringLiteral("certificate-parameters"));
    QFile file(parameterFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(parameters) != parameters.size()) {
        mError = file.errorString();
        return false;
    }
    // Flushes the buffered parameters, which gpgsm opens by name.
    file.close();
    bool ok = false;
    const QByteArray certificate =
        run(QStringLiteral("gpgsm"),
            {QStringLiteral("--batch"), QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
             QString(), QStringLiteral("--gen-key"), parameterFile},
            QByteArray(), &ok);
    if (!ok) {
        return false;
    }
    run(QStringLiteral("gpgsm"), {QStringLiteral("--batch"), QStringLiteral("--import")}, certificate, &ok);
    if (!ok) {
        return false;
    }
    // Unlike the gpg listing this one has no filter: the first certificate with a secret key is
    // taken, which suits one certificate per home.
    mSMimeFingerprint = firstFingerprint(
        run(QStringLiteral("gpgsm"), {QStringLiteral("--batch"), QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys")}));
    if (mSMimeFingerprint.isEmpty()) {
        return false;
    }
    // The self-signed certificate is its own root: trust it, then let the agent re-read the list.
    QFile trustList(mDir.filePath(QStringLiteral("trustlist.txt")));
    if (!trustList.open(QIODevice::Append)) {
        mError = trustList.errorString();
        return false;
    }
    // S marks the entry as valid for S/MIME, and relax loosens some checks on root certificates.
    trustList.write(mSMimeFingerprint + " S relax\n");
    trustList.close();
    run(QStringLiteral("gpgconf"), {QStringLiteral("--reload"), QStringLiteral("gpg-agent")}, QByteArray(), &ok);
    return ok;
}

QByteArray GpgHome::smimeFingerprint() const
{
    return mSMimeFingerprint;
}

// Stops at the first failure, so errorString() still describes that one.
bool GpgHome::createKeys()
{
    return createOpenPgpKey() && createSMimeCertificate();
}

// The agent keeps OpenPGP and S/MIME secrets in this one folder, so a single pass disables both.
// The fingerprints stay set: encrypting still works afterwards, signing does not.
bool GpgHome::removeSecretKeys()
{
    QDir keys(mDir.filePath(QStringLiteral("private-keys-v1.d")));
    bool ok = true;
    const QStringList files = keys.entryList(QDir::Files);
    for (const QString &file : files) {
        // remove() stands first so that a failure does not keep the remaining files from being
        // deleted.
        ok = keys.remove(file) && ok;
    }
    // The agent may have the keys open; make it start afresh.
    QProcess::execute(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    return ok;
}

// Needs createOpenPgpKey() first. The same key is recipient and signer, and with sign the
// signature lies inside the encrypted data.
QByteArray GpgHome::encryptOpenPgp(const QByteArray &plain, bool sign, bool armor)
{
    QStringList arguments{QStringLiteral("--batch"), QStringLiteral("--trust-model"), QStringLiteral("always"),
                          QStringLiteral("--recipient"), QString::fromLatin1(mOpenPgpFingerprint)};
    if (armor) {
        arguments << QStringLiteral("--armor");
    }
    if (sign) {
        arguments << QStringLiteral("--local-user") << QString::fromLatin1(mOpenPgpFingerprint) << QStringLiteral("--sign");
    }
    arguments << QStringLiteral("--encrypt");
    return run(QStringLiteral("gpg"), arguments, plain);
}

// gpgsm checks the recipient's certificate chain, so this relies on the trust list entry made by
// createSMimeCertificate().
QByteArray GpgHome::encryptSMime(const QByteArray &plain)
{
    return run(QStringLiteral("gpgsm"),
               {QStringLiteral("--batch"), QStringLiteral("--recipient"), QString::fromLatin1(mSMimeFingerprint), QStringLiteral("--encrypt")},
               plain);
}

QByteArray GpgHome::signSMimeOpaque(const QByteArray &plain)
{
    return run(QStringLiteral("gpgsm"),
               {QStringLiteral("--batch"), QStringLiteral("--local-user"), QString::fromLatin1(mSMimeFingerprint), QStringLiteral("--sign")},
               plain);
}

// headers must end with a newline and no blank line, as Content-Type continues the same header
// block. The entity is encrypted together with its own headers.
QByteArray GpgHome::pgpMimeMessage(const QByteArray &entity, const QByteArray &headers)
{
    const QByteArray encrypted = encryptOpenPgp(entity);
    if (encrypted.isEmpty()) {
        return QByteArray();
    }
    return headers
        + "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=\"=-pgp-boundary\"\n"
          "\n"
          "This is an OpenPGP/MIME encrypted message (RFC 4880 and 3156)\n"
          "--=-pgp-boundary\n"
          "Content-Type: application/pgp-encrypted\n"
          "Content-Description: PGP/MIME version identification\n"
          "\n"
          "Version: 1\n"
          "\n"
          "--=-pgp-boundary\n"
          "Content-Type: application/octet-stream; name=\"encrypted.asc\"\n"
          "Content-Description: OpenPGP encrypted message\n"
          "Content-Disposition: inline; filename=\"encrypted.asc\"\n"
          "\n"
        + encrypted + "\n--=-pgp-boundary--\n";
}

// charset is only a label; text must already be encoded in it. The armour is ASCII, hence 7bit.
QByteArray GpgHome::inlinePgpMessage(const QByteArray &text, const QByteArray &charset, bool sign, const QByteArray &headers)
{
    const QByteArray encrypted = encryptOpenPgp(text, sign);
    if (encrypted.isEmpty()) {
        return QByteArray();
    }
    return headers + "Content-Type: text/plain; charset=\"" + charset + "\"\nContent-Transfer-Encoding: 7bit\n\n" + encrypted;
}

QByteArray GpgHome::smimeEnvelopedMessage(const QByteArray &entity, const QByteArray &headers)
{
    return smimeMessage(encryptSMime(entity), "enveloped-data", headers);
}

QByteArray GpgHome::smimeOpaqueSignedMessage(const QByteArray &entity, const QByteArray &headers)
{
    return smimeMessage(signSMimeOpaque(entity), "signed-data", headers);
}

// Passes an empty input on as an empty message, so a failed gpgsm call never looks like a mail
// without a body.
QByteArray GpgHome::smimeMessage(const QByteArray &der, const QByteArray &smimeType, const QByteArray &headers)
{
    if (der.isEmpty()) {
        return QByteArray();
    }
    return headers + "Content-Type: application/pkcs7-mime; smime-type=" + smimeType
        + "; name=\"smime.p7m\"\n"
          "Content-Transfer-Encoding: base64\n"
          "Content-Disposition: attachment; filename=\"smime.p7m\"\n"
          "\n"
        + base64Lines(der);
}

QByteArray GpgHome::defaultHeaders()
{
    return "From: Alice Sender <alice@example.org>\n"
           "To: Test <test@example.org>\n"
           "Subject: Crypto test\n"
           "Date: Tue, 15 Dec 2026 10:00:00 +0100\n"
           "Message-ID: <crypto-test@example.org>\n"
           "MIME-Version: 1.0\n";
}

QByteArray GpgHome::textEntity(const QString &text)
{
    return "Content-Type: text/plain; charset=\"utf-8\"\nContent-Transfer-Encoding: 8bit\n\n" + text.toUtf8() + '\n';
}

// The newline ending textEntity() belongs to the next boundary, so the text "Hi" parses as a part
// holding just "Hi". fileName lands between quotes unescaped and must not contain any.
QByteArray GpgHome::textWithAttachmentEntity(const QString &text, const QByteArray &fileName)
{
    return "Content-Type: multipart/mixed; boundary=\"=-mixed-boundary\"\n"
           "\n"
           "--=-mixed-boundary\n"
        + textEntity(text)
        + "--=-mixed-boundary\n"
          "Content-Type: application/pdf; name=\""
        + fileName
        + "\"\n"
          "Content-Transfer-Encoding: base64\n"
          "Content-Disposition: attachment; filename=\""
        + fileName + "\"\n\n" + base64Lines("%PDF-1.4 not really a document\n") + "--=-mixed-boundary--\n";
}

QByteArray GpgHome::plainMessage(const QByteArray &entity, const QByteArray &headers)
{
    return headers + entity;
}
}
