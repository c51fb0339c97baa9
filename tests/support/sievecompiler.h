#pragma once

#include <QString>

namespace TravikTest
{
// Compiles a Sieve script with the Sieve compiler of the dovecot-sieve
// package (sievec, with the editheader extension enabled). Returns the
// compiler's complaints, empty when the script compiled without error or
// warning; a missing compiler is a complaint too.
QString sieveCompilerComplaints(const QString &script);
}
