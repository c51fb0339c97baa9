#pragma once

#include <QString>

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
}
