/*
 * Writes text into Sieve scripts and judges what can be expressed there. The quoting functions
 * make string literals, the comment functions keep text from spilling out of a comment into code,
 * and literalWildcardKey() prepares a key before it is quoted. requireEncodedCharacterFor() scans
 * written code and adds the extension its strings call for. The checks for strings, header names,
 * letter case and regular expressions stand apart: quoting does not call them, so a caller has to
 * ask first.
 */
#include "search/sievetext.h"

#include <QRegularExpression>
#include <QStringList>

#include <regex.h>

using namespace Travik;

namespace
{
// Escapes quotes and backslashes, so a"b becomes "a\"b". Line breaks and NUL are copied unchanged;
// fitsQuotedString() is the test for them.
QString quotedString(const QString &text, bool keepEncodedCharacters)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
        } else if (!keepEncodedCharacters && c == QLatin1Char('$') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
            // Under "encoded-character" the server decodes "${hex:...}" and
            // "${unicode:...}" in every string; written so, the "$" cannot
            // start one, and a bad code point cannot stop the script.
            result += QLatin1String("${hex:24}");
            // The "{" is copied on the next pass: "${hex:41}" is written as "${hex:24}{hex:41}",
            // which decodes to the text "${hex:41}" because the result is not decoded again.
            continue;
        }
        result += c;
    }
    result += QLatin1Char('"');
    return result;
}
}

QString SieveText::quoted(const QString &text)
{
    return quotedString(text, false);
}

QString SieveText::quotedEncoded(const QString &text)
{
    return quotedString(text, true);
}

// Needs at least one text, since Sieve's grammar has no empty list.
QString SieveText::quotedList(const QStringList &texts)
{
    QStringList items;
    items.reserve(texts.size());
    for (const QString &text : texts) {
        items.append(quoted(text));
    }
    return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Looks for "${" inside quoted strings only, as it means nothing in a comment. It counts whether
// or not a valid encoding follows.
bool SieveText::needsEncodedCharacter(QStringView code)
{
    // The lexical forms the library writes: quoted strings, hash comments
    // up to the line's end, bracket comments; multi-line strings are not
    // written.
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('#')) {
            while (i < n && code.at(i) != QLatin1Char('\n')) {
                ++i;
            }
        } else if (c == QLatin1Char('/') && i + 1 < n && code.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            // Stops on the closing slash, which the loop's own step then passes; an unclosed
            // comment ends the scan.
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('"')) {
            for (++i; i < n && code.at(i) != QLatin1Char('"'); ++i) {
                if (code.at(i) == QLatin1Char('\\')) {
                    ++i;
                } else if (code.at(i) == QLatin1Char('$') && i + 1 < n && code.at(i + 1) == QLatin1Char('{')) {
                    return true;
                }
            }
        }
    }
    return false;
}

void SieveText::requireEncodedCharacterFor(QStringView code, QStringList &requiredExtensions)
{
    const QString extension = QStringLiteral("encoded-character");
    if (!requiredExtensions.contains(extension) && needsEncodedCharacter(code)) {
        requiredExtensions.append(extension);
    }
}

// A line break in the text would end a hash comment and turn the rest into code: "a", a line feed
// and "stop;" become "a stop;" here. One space replaces one character, so the length stays the
// same.
QString SieveText::commentText(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            c = QLatin1Char(' ');
        }
    }
    return result;
}

QString SieveText::bracketComment(const QString &text)
{
    QString body = commentText(text);
    body.replace(QLatin1String("*/"), QLatin1String("* /"));
    return QLatin1String("/* ") + body + QLatin1String(" */");
}

// Apply this before quoted(), which doubles the backslashes: a*b becomes a\*b and then "a\\*b",
// which the server reads as a\*b, a literal star.
QString SieveText::literalWildcardKey(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
        }
        result += c;
    }
    return result;
}

bool SieveText::fitsQuotedString(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() == 0 || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            return false;
        }
    }
    return true;
}

// Accepts printable ASCII other than space and colon. Pseudo-fields such as "<body>" pass too, so
// callers must tell them apart themselves.
bool SieveText::isValidHeaderName(const QByteArray &field)
{
    if (field.isEmpty()) {
        return false;
    }
    for (char c : field) {
        const auto u = uchar(c);
        if (u < 33 || u > 126 || c == ':') {
            return false;
        }
    }
    return true;
}

// Sieve's default comparator folds only ASCII letters, so it treats "é" and "É" as different.
// Letters without case, such as Chinese ones, give false.
bool SieveText::hasNonAsciiCasedLetter(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80 && (c.toLower() != c || c.toUpper() != c || c.toCaseFolded() != c)) {
            return true;
        }
    }
    return false;
}

namespace
{
bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// The "}" closes an interval such as {2,3}. A literal "}" before "?" or "+" is refused too, which
// errs on the strict side.
bool isQuantifier(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?') || c == QLatin1Char('}');
}

// Checks the constructs whose meaning differs between the two syntaxes.
bool usesSharedSyntaxOnly(const QString &pattern, bool textMayHoldLineBreaks)
{
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
        if (c == QLatin1Char('\\')) {
            // Only an escaped punctuation character is a literal in both;
            // the GNU regex of Sieve servers reads \< \> \` \' as anchors
            // (and \b \w \s ... as classes, excluded with the letters).
            if (i + 1 >= n || isAsciiAlnum(pattern.at(i + 1)) || pattern.at(i + 1).unicode() >= 0x80) {
                return false;
            }
            const QChar escaped = pattern.at(i + 1);
            if (escaped == QLatin1Char('<') || escaped == QLatin1Char('>') || escaped == QLatin1Char('`') || escaped == QLatin1Char('\'')) {
                return false;
            }
            // Passes the escaped character, so that the "(" in "\(?" is not taken for the start of
            // a group.
            ++i;
        } else if (c == QLatin1Char('(')) {
            if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('?')) {
                return false;
            }
        } else if (isQuantifier(c)) {
            // Lazy and possessive quantifiers.
            if (i + 1 < n && (pattern.at(i + 1) == QLatin1Char('?') || pattern.at(i + 1) == QLatin1Char('+'))) {
                return false;
            }
        } else if (c == QLatin1Char('.') || c == QLatin1Char('$')) {
            // A POSIX "." also matches a line break, and a POSIX "$" does not
            // match before a final line break.
            if (textMayHoldLineBreaks) {
                return false;
            }
        } else if (c == QLatin1Char('[')) {
            // A bracket expression: a backslash or a nested bracket means
            // different things in the two syntaxes.
            qsizetype j = i + 1;
            if (j < n && pattern.at(j) == QLatin1Char('^')) {
                ++j;
            }
            // A "]" right after "[" or "[^" is a member and not the end: "[]a]" is one expression.
            if (j < n && pattern.at(j) == QLatin1Char(']')) {
                ++j;
            }
            while (j < n && pattern.at(j) != QLatin1Char(']')) {
                if (pattern.at(j) == QLatin1Char('\\') || pattern.at(j) == QLatin1Char('[')) {
                    return false;
                }
                ++j;
            }
            if (j >= n) {
                return false;
            }
            // Goes on after the bracket; "*?" inside one is plain text and no lazy quantifier.
            i = j;
        }
    }
    return true;
}

bool compilesAsPosix(const QString &pattern)
{
    regex_t compiled;
    const QByteArray bytes = pattern.toUtf8();
    const int error = regcomp(&compiled, bytes.constData(), REG_EXTENDED | REG_ICASE | REG_NOSUB);
    if (error != 0) {
        return false;
    }
    regfree(&compiled);
    return true;
}
}

// Both engines must accept the pattern, and it must keep to the shared syntax. "^a[0-9]+" passes,
// "\d+" does not, and "a.*b" passes only if textMayHoldLineBreaks is false.
bool SieveText::isPortableRegExp(const QString &pattern, bool textMayHoldLineBreaks)
{
    if (pattern.isEmpty() || !QRegularExpression(pattern).isValid()) {
        return false;
    }
    return usesSharedSyntaxOnly(pattern, textMayHoldLineBreaks) && compilesAsPosix(pattern);
}
