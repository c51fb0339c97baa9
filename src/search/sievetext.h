#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Travik
{
// Helpers that keep generated Sieve text valid, whatever a rule or a pattern
// holds. Internal to the library.
namespace SieveText
{
// A Sieve quoted string: the text between double quotes, with backslash and
// double quote escaped. A "$" before "{" is written as "${hex:24}", so that
// the text cannot start an encoded character: a script that holds such a
// string requires "encoded-character" (see needsEncodedCharacter()), under
// which the server decodes that form back to the text.
QString quoted(const QString &text);
// A string list of quoted strings, e.g. ["a", "b"].
QString quotedList(const QStringList &texts);
// A quoted string whose encoded characters ("${hex:0a}") the script means:
// only backslash and double quote are escaped.
QString quotedEncoded(const QString &text);

// True when a quoted string of the Sieve code holds "${": the script must
// then require "encoded-character", whether the string means an encoded
// character or holds a "$" that quoted() wrote so. Comments do not count.
bool needsEncodedCharacter(QStringView code);
// Adds "encoded-character" to the required extensions when the code needs it.
void requireEncodedCharacterFor(QStringView code, QStringList &requiredExtensions);

// Text that can stand inside a comment: line breaks and other control
// characters become blanks, so that the text cannot end the comment early.
QString commentText(const QString &text);
// A bracket comment holding text.
QString bracketComment(const QString &text);

// The text as a literal key of a ":matches" test: the wildcards and the
// backslash lose their special meaning.
QString literalWildcardKey(const QString &text);

// True when the text can be carried in a quoted string of a script: it holds
// no NUL and no line break.
bool fitsQuotedString(const QString &text);

// True when the field is a header name a Sieve header test accepts.
bool isValidHeaderName(const QByteArray &field);

// True when a contents text has a letter outside ASCII that differs in case;
// the Sieve comparators fold only ASCII letters.
bool hasNonAsciiCasedLetter(const QString &text);

// True when the expression, written for the library's case-insensitive
// matching, means the same as a Sieve ":regex" key (POSIX extended syntax):
// only the constructs both syntaxes share, and it compiles as POSIX.
// textMayHoldLineBreaks says that the tested text can hold line breaks, where
// "." and "$" differ between the two syntaxes.
bool isPortableRegExp(const QString &pattern, bool textMayHoldLineBreaks);
}
}
