#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TravikTest
{
// Compiles a Sieve script with the Sieve compiler of the dovecot-sieve
// package (sievec, with the editheader extension enabled). Returns the
// compiler's complaints, empty when the script compiled without error or
// warning; a missing compiler is a complaint too.
QString sieveCompilerComplaints(const QString &script);

// Runs a Sieve script on one message with sieve-test (dovecot-sieve, with the
// editheader extension enabled) and returns what it reports: the performed
// actions and the implicit keep with their flags, e.g.
// " * store message in folder: INBOX\n        + add IMAP flags: \\seen". On a
// failure the text starts with "error: ".
QString sieveTestActions(const QString &script, const QByteArray &message);

// A script compiled once with sievec and run by sieve-test on any number of
// messages from that compiled form: a large script is not compiled again for
// every message. Runs may be made from several threads at once.
class CompiledSieveScript
{
public:
    explicit CompiledSieveScript(const QString &script);

    // What sieveCompilerComplaints() would say of the script.
    QString complaints() const;
    // What sieveTestActions() would say of the script on the message.
    QString actions(const QByteArray &message) const;
    // What actions() would say of each message, from one run of the
    // interpreter over a mailbox that holds them all (sieve-filter, which
    // changes nothing): one process for many messages. On a failure every
    // report starts with "error: ".
    QStringList actionsOfEach(const QList<QByteArray> &messages) const;

private:
    QTemporaryDir mDir;
    QString mComplaints;
};
}
