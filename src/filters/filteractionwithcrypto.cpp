/*
 * Learns which keys a message was encrypted to by running gpgsm or gpg on it and picking the
 * recipients out of the program's text output. The protocol selects the program, whose path is
 * looked up on first use and then kept in the private data. One helper feeds the message to the
 * program and returns one of its output channels; the other cuts the key names out of the matching
 * lines. A failure at any step shows up only as an empty or shorter list.
 */
#include "filters/filteractionwithcrypto.h"

#include "zvmime/message.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Travik;

namespace
{
const int kProcessTimeout = 30000;

// The text after marker up to the end of each line that starts with prefix
// and holds marker.
QStringList collect(const QByteArray &output, const QByteArray &prefix, const QByteArray &marker)
{
    QStringList found;
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith(prefix)) {
            continue;
        }
        const qsizetype at = line.indexOf(marker);
        if (at < 0) {
            continue;
        }
        // With the marker "keyid ", a line ending in "keyid 89AB" yields "89AB".
        QByteArray value = line.mid(at + marker.size());
        // Splitting at the line feed leaves the carriage return of a CRLF ending, which would
        // otherwise become part of the key name.
        if (value.endsWith('\r')) {
            value.chop(1);
        }
        found.append(QString::fromUtf8(value));
    }
    return found;
}

// The exit code is not looked at: a cancelled decryption may still have named the recipients. A
// program that does not start gives an empty result; one that outlasts the wait gives what it has
// written so far and is killed when process is destroyed.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input, bool readStandardError)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    process.waitForStarted(kProcessTimeout);
    process.write(input);
    // Signals end of input; a program that reads to the end would otherwise wait until the
    // timeout.
    process.closeWriteChannel();
    process.waitForFinished(kProcessTimeout);
    return readStandardError ? process.readAllStandardError() : process.readAllStandardOutput();
}
}

// An empty path means not found yet, so a failed search is repeated on the next call.
class TRAVIK_NO_EXPORT FilterActionWithCrypto::Private
{
public:
    QString gpgsmPath;
    QString gpgPath;
};

FilterActionWithCrypto::FilterActionWithCrypto(const QString &name, const QString &label, QObject *parent)
    : FilterAction(name, label, parent)
    , d(std::make_unique<Private>())
{
}

// Defined here because unique_ptr needs the complete Private to delete it.
FilterActionWithCrypto::~FilterActionWithCrypto() = default;

QStringList FilterActionWithCrypto::encryptionKeysOfMessage(const std::shared_ptr<ZvMime::Message> &message,
                                                            GpgME::Protocol protocol) const
{
    if (!message) {
        return {};
    }
    if (protocol == GpgME::CMS) {
        if (d->gpgsmPath.isEmpty()) {
            d->gpgsmPath = QStandardPaths::findExecutable(QStringLiteral("gpgsm"));
        }
        if (d->gpgsmPath.isEmpty()) {
            return {};
        }
        // gpgsm names the recipients before it decrypts; the pinentry is
        // never asked, so a key with a passphrase only ends the run early.
        const QByteArray errors = run(d->gpgsmPath,
                                      {QStringLiteral("--batch"), QStringLiteral("--pinentry-mode"), QStringLiteral("cancel"),
                                       QStringLiteral("--disable-dirmngr"), QStringLiteral("--decrypt"), QStringLiteral("--status-fd"),
                                       QStringLiteral("2"), QStringLiteral("--debug-level"), QStringLiteral("basic"),
                                       QStringLiteral("--assume-base64"), QStringLiteral("--output"), QStringLiteral("/dev/null")},
                                      message->body(), true);
        // The recipients appear in gpgsm's debug lines, which go to standard error.
        return collect(errors, "gpgsm: DBG: recp ", "serial: ");
    }
    if (protocol == GpgME::OpenPGP) {
        if (d->gpgPath.isEmpty()) {
            d->gpgPath = QStandardPaths::findExecutable(QStringLiteral("gpg2"));
            if (d->gpgPath.isEmpty()) {
                d->gpgPath = QStandardPaths::findExecutable(QStringLiteral("gpg"));
            }
        }
        if (d->gpgPath.isEmpty()) {
            return {};
        }
        // --list-only lists the packets without decrypting them, so no
        // passphrase is asked for a message that is to be left alone.
        const QByteArray output = run(d->gpgPath, {QStringLiteral("--batch"), QStringLiteral("--list-only"), QStringLiteral("--list-packets")},
                                      message->encodedContent(false), false);
        return collect(output, ":pubkey", "keyid ");
    }
    return {};
}
