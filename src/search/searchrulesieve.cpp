// The Sieve test of a rule. The test must compile and must never select a
// message that the rule's own matching rejects: what Sieve cannot say the same
// way stands as "false" behind a comment that tells why.

#include "search/searchrule.h"
#include "search/sievetext.h"
#include "search/textsearch_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>

using namespace Travik;

namespace
{
class SieveRuleWriter
{
public:
    SieveRuleWriter(const SearchRule &rule, QStringList &requiredExtensions, QString &code)
        : mRule(rule)
        , mRequired(requiredExtensions)
        , mCode(code)
    {
    }

    void write();

private:
    void writeSizeTest();
    void writeTextTest(bool body);
    void writeRecipientsTest();
    void writeAddressHeaderTest(SearchRule::Function function, const QString &contents);
    // The same, without regard to bytes that are not UTF-8.
    void writeAddressTestOf(SearchRule::Function function, const QString &contents);
    // Writes the test and returns true, or writes nothing and returns false.
    bool writeAddressContainsTest(SearchRule::Function function, const QStringList &texts);
    // The test that the headers (a quoted Sieve string or list) hold an
    // address, shown as written, that holds one of the texts; empty when a
    // text cannot lie in such an address.
    QString addressHoldsTest(const QString &fields, const QStringList &texts);
    void unsupportedOnHeaderText(SearchRule::Function function);
    void unsupportedCaseRule(SearchRule::Function function);
    // The test that an address header holds one mailbox of one of the
    // shapes of mailboxShape().
    // With blanksFirst, blanks may stand before the mailbox.
    QString mailboxShapeTest(int shapes, bool blanksFirst = true);
    // The same for shapes that each hold a mark (the comma, the comment's
    // parenthesis): each shape's expression only where the header holds
    // its mark, so that the server compiles at most the ones it may pass.
    QString markedMailboxShapesTest(const QList<int> &shapes);
    // The test that the addresses of the headers (a quoted Sieve string or
    // list) are shown as Sieve's address test reads them.
    QString addressesAsWrittenTest(const QString &fields);
    // The test that every address Sieve reads in the headers is a plain
    // "local@domain" as written, which the message layer shows unchanged;
    // with negatedAscii, for a negated test of the rule's ASCII contents,
    // letters outside ASCII are allowed as well (the message layer may
    // compose them, which leaves fewer ASCII texts), and domains in ASCII
    // form where the contents cannot reach into a decoded label.
    QString plainAddressesTest(const QString &fields, bool negatedAscii = false);
    // The same as plainAddressesTest(fields), as a plain test and one
    // bracket expression compared as octets (it holds both cases of every
    // letter) for an allof: the server runs them in two thirds of the
    // instructions.
    QString plainAddressesInPartsTest(const QString &fields);
    // What a test of the rule's header text needs besides: plain addresses,
    // no list that goes on past a ";" and no route, which the message layer
    // does not show; a negated test also a text without anything else the
    // shown value drops.
    // alsoAbsent: texts that a negated test also asks the header not to hold.
    QString asShownTests(bool negated, const QStringList &alsoAbsent = {});
    // For a negated test of ASCII contents without blanks on an address
    // header: the plain tests that prove the shown value does not hold the
    // contents, one way each for the usual header, a quoted name before the
    // address and a comment after it; none where there is no such proof.
    // With wholeValue, what they prove is only that the shown value is not
    // the contents, a plain address.
    QStringList plainNegationProofs(bool wholeValue = false);
    // The test of a negated rule of such contents: the plain proof, or a
    // text without the contents that passes one of the alternatives (a
    // Sieve test list), on a present header.
    QString negatedAddressTest(const QString &alternatives);
    // Any of the ways (empty ones left out), on a present header.
    QString anyWayOnPresentHeader(QStringList ways);
    // The usual header of one named mailbox, "Name <local@domain>", in
    // plain tests and one bracket expression: the shown value holds its
    // text but for quotes and blanks, which the tests of contents without
    // them allow for.
    QString namedMailboxProof(const QString &field);
    // The test that the header holds only an empty group ("name:;"), which
    // the message layer shows as its text with the blanks joined.
    // afterText: the header is known to hold a text that cannot lie in
    // ":;", and so a name of more than blanks.
    QString emptyGroupTest(bool afterText = false);
    // The test that every entry of the header is one the message layer keeps
    // whole: an address, bare or in angle brackets, or a name before one in
    // angle brackets, nothing after it; no entry without an address.
    QString entriesKeptWholeTest();
    // The test that the headers (a quoted Sieve string or list) hold none of
    // the characters, written as encoded characters; by default U+FFFD,
    // which the server reads in place of bytes that are not UTF-8 and the
    // message layer reads in another character set.
    QString withoutUnreadableBytes(const QString &fields, const QStringList &encoded = {QStringLiteral("${unicode:fffd}")});
    void unsupported(const QString &remark);
    void unsupportedFunction();
    void require(const QString &extension);

    // The test of the text itself, without negation.
    QString textTest(bool body, const QString &matchArguments, const QString &keys) const;
    // The header test, on a header whose text holds no comment "(...)".
    QString withoutComment(const QString &test) const;

    const SearchRule &mRule;
    QStringList &mRequired;
    QString &mCode;
};

void SieveRuleWriter::require(const QString &extension)
{
    if (!mRequired.contains(extension)) {
        mRequired.append(extension);
    }
}

void SieveRuleWriter::unsupported(const QString &remark)
{
    mCode += SieveText::bracketComment(remark) + QLatin1String(" false");
}

void SieveRuleWriter::unsupportedFunction()
{
    unsupported(zvTr("\"%1\" is not supported with condition \"%2\"",
                     QString::fromLatin1(mRule.field()),
                     SearchRule::localizedFunctionName(mRule.function())));
}

// Fields whose rules Sieve cannot test, with the remark that stands for them.
struct Remark {
    const char *field;
    bool withCase; // the field is compared with case (it selects a rule kind)
    const char *text;
    bool quoted;
};

constexpr Remark kRemarks[] = {
    {"<date>", true, zvTrNoop("<date> not implemented/supported"), true},
    {"<status>", true, zvTrNoop("<status> not implemented/supported"), true},
    {"<age in days>", true, zvTrNoop("<age in days> not implemented/supported"), true},
    {"<encryption>", true, zvTrNoop("<encryption> not implemented/supported"), true},
    {"<attachment>", true, zvTrNoop("<attachment> not implemented/supported"), true},
    {"<invitation>", true, zvTrNoop("<invitation> not implemented/supported"), true},
    {"contents", true, zvTrNoop("<contents> not implemented/supported"), true},
    // Pseudo-fields of the string rule, which compares them without case.
    {"<any header>", false, zvTrNoop("<any header> not implemented/supported"), true},
    {"<recipients>", false, zvTrNoop("<recipients> not implemented/supported"), true},
    {"<tag>", false, zvTrNoop("<Tag> is not supported"), true},
    {"<message>", false, zvTrNoop("<message> not implemented/supported"), false},
};

// The headers that Sieve's address test may name: those RFC 5228 requires,
// and Reply-To, which servers accept. A script naming another one there does
// not compile.
bool isSieveAddressHeader(const QByteArray &field)
{
    return fieldIsOneOf(field, {"from", "sender", "to", "cc", "bcc", "reply-to"});
}

bool isAddressHeader(const QByteArray &field)
{
    return fieldIsOneOf(field, {"from", "sender", "to", "cc", "bcc", "reply-to", "disposition-notification-to"});
}

// Headers whose value the message layer reads as structured data and shows
// rebuilt (addresses with quoted names and angle brackets, dates, message
// identifiers, MIME parameters), not as the text written in the message.
bool isStructuredHeader(const QByteArray &field)
{
    if (isAddressHeader(field)) {
        return true;
    }
    for (const char *name : {"date", "message-id", "content-id", "content-type", "content-disposition", "content-transfer-encoding"}) {
        if (qstricmp(field.constData(), name) == 0) {
            return true;
        }
    }
    return false;
}

// The functions that have a Sieve test of a text.
bool hasSieveTest(SearchRule::Function function)
{
    switch (function) {
    case SearchRule::FuncContains:
    case SearchRule::FuncContainsNot:
    case SearchRule::FuncEquals:
    case SearchRule::FuncNotEqual:
    case SearchRule::FuncRegExp:
    case SearchRule::FuncNotRegExp:
    case SearchRule::FuncStartWith:
    case SearchRule::FuncNotStartWith:
    case SearchRule::FuncEndWith:
    case SearchRule::FuncNotEndWith:
        return true;
    default:
        return false;
    }
}

// True when the contents' blanks are single spaces between other characters
// (none at all when blanks are not allowed): the shown value of an address
// header joins the blanks of a name into one space and drops them at its
// ends, so only such contents are found the same way in both.
bool hasPlainBlanks(const QString &contents, bool blanksAllowed)
{
    QChar previous;
    for (QChar c : contents) {
        if (c.isSpace() && (!blanksAllowed || c != QLatin1Char(' ') || previous == QLatin1Char(' '))) {
            return false;
        }
        previous = c;
    }
    return !contents.startsWith(QLatin1Char(' ')) && !contents.endsWith(QLatin1Char(' '));
}

// Text without any of the punctuation and with plain blanks (see above).
bool isPlainText(const QString &text, QStringView punctuation, bool blanksAllowed)
{
    return std::none_of(text.cbegin(), text.cend(), [punctuation](QChar c) {
        return punctuation.contains(c);
    }) && hasPlainBlanks(text, blanksAllowed);
}

// The characters that the shown value of a structured header may add, drop or
// move against the text written in the message.
constexpr QStringView kStructurePunctuation = u"()\"<>,;:\\[]";
// Of these, the ones that stay where they are in a mailbox of one of the
// shapes of mailboxShape(): the angle brackets and the comma of a quoted name.
constexpr QStringView kUnstableInMailbox = u"()\";:\\[]";

bool isNegatedTextFunction(SearchRule::Function function)
{
    return function == SearchRule::FuncContainsNot || function == SearchRule::FuncNotEqual;
}

// On a structured header the shown value and the written text share their
// words but not their punctuation, quoting, comments or runs of blanks: a
// "contains" or "equals" test of contents without any of these gives the
// same answer on both, a negated one only without blanks at all (the shown
// value joins blanks that the text may keep apart).
bool fitsStructuredHeaderTest(SearchRule::Function function, const QString &contents)
{
    switch (function) {
    case SearchRule::FuncContains:
    case SearchRule::FuncEquals:
    case SearchRule::FuncContainsNot:
    case SearchRule::FuncNotEqual:
        break;
    default:
        return false;
    }
    return isPlainText(contents, kStructurePunctuation, !isNegatedTextFunction(function));
}

bool isAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x80;
    });
}

// A text of two characters or more that every match of a regular
// expression holds: its literal start, up to the first character that is
// not literal (a backslash before punctuation of the syntax makes it
// literal); none where the expression has alternatives. ASCII only: the
// server folds the case of other letters in an expression, not in a plain
// test.
QString requiredLiteralOf(const QString &pattern)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    if (pattern.contains(QLatin1Char('|'))) {
        return QString();
    }
    QString text;
    qsizetype i = pattern.startsWith(QLatin1Char('^')) ? 1 : 0;
    while (i < pattern.size()) {
        QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 == pattern.size() || !special.contains(pattern.at(i + 1))) {
                break;
            }
            c = pattern.at(i + 1);
            i += 2;
        } else if (special.contains(c) || c.unicode() >= 0x80) {
            break;
        } else {
            ++i;
        }
        // A character that may be left out ends the text; one that may
        // repeat ends it after itself.
        if (i < pattern.size() && QStringView(u"*?{").contains(pattern.at(i))) {
            break;
        }
        text += c;
        if (i < pattern.size() && pattern.at(i) == QLatin1Char('+')) {
            break;
        }
    }
    return text.size() >= 2 ? text : QString();
}

// Letters outside ASCII whose case variants a case-insensitive regular
// expression of the server may fold to an ASCII letter of the text: the
// Kelvin sign, the long s and the dotted and dotless i.
QStringList asciiFoldingLookalikes(const QString &text)
{
    QStringList lookalikes;
    const QString lower = text.toLower();
    if (lower.contains(QLatin1Char('k'))) {
        lookalikes.append(QString(QChar(0x212a)));
    }
    if (lower.contains(QLatin1Char('s'))) {
        lookalikes.append(QString(QChar(0x017f)));
    }
    if (lower.contains(QLatin1Char('i'))) {
        lookalikes += {QString(QChar(0x0130)), QString(QChar(0x0131))};
    }
    return lookalikes;
}

// An address as the message layer and Sieve's address test both read it
// as written: local part, "@", domain, of characters that need no quoting.
bool isPlainAddress(const QString &contents)
{
    static const QRegularExpression address(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9.-]+$"));
    return address.match(contents).hasMatch();
}

// The shapes of mailboxShape(), to be or-ed.
enum MailboxShape {
    // A name (quoted, or words without special characters) followed by the
    // address in angle brackets: shown as the name with its blanks joined,
    // quoted where needed, then " <address>".
    NamedMailbox = 1,
    // The address alone, bare or in angle brackets: shown as the address.
    BareMailbox = 2,
    // Words, a comma right after one, blanks, words, then the address in
    // angle brackets, as the server reads a name written in encoded words
    // that hold a comma or left unquoted with its comma: shown with the name
    // quoted ("Smith, John" <address>), or, where the first words read as an
    // address of their own, as written.
    CommaNamedMailbox = 4,
    // The address followed by a comment of words, the old form of a name:
    // shown as the words with their blanks joined, then " <address>".
    CommentNamedMailbox = 8,
};

// The parts of the expressions of mailbox shapes: an address as the shown
// value writes it, and a word of a name, the first of which holds a letter
// or digit (the shown value drops a name of space characters only, perhaps
// a no-break space from an encoded word). "=" is left out of names: a shown
// name with "=?" is written as encoded words.
QString addressExpression()
{
    return QStringLiteral("[^][()<>@,;:\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\"[:space:][:cntrl:]]+");
}

QString nameWordCharacter()
{
    return QStringLiteral("[^][()<>@,;:\\\".=[:space:][:cntrl:]]");
}

QString firstNameWord()
{
    return nameWordCharacter() + QStringLiteral("*[[:alnum:]]") + nameWordCharacter() + QLatin1Char('*');
}

// A character that every header of the shape holds (one the expression
// asks for), or none.
QString mailboxShapeMark(int shape)
{
    switch (shape) {
    case CommaNamedMailbox:
        return QStringLiteral(",");
    case CommentNamedMailbox:
        return QStringLiteral("(");
    default:
        return QString();
    }
}

// The usual text of a shape that holds a mark (see below): one blank where
// the shape's expression allows blanks between its parts, none at its ends
// or inside the parentheses. Every text it accepts the shape's expression
// accepts (a blank is a space character in every locale), and the server
// runs it in four fifths of the instructions: it goes first.
QString usualMailboxShape(int shape)
{
    const QString address = addressExpression();
    const QString words = firstNameWord() + QStringLiteral("( ") + nameWordCharacter() + QStringLiteral("+)*");
    switch (shape) {
    case CommaNamedMailbox:
        return QLatin1Char('^') + words + QStringLiteral(", ") + words + QStringLiteral(" <") + address + QStringLiteral(">$");
    case CommentNamedMailbox:
        return QLatin1Char('^') + address + QStringLiteral(" \\(") + words + QStringLiteral("\\)$");
    default:
        return QString();
    }
}

// A POSIX expression for the text of an address header that holds one
// mailbox of one of the shapes, which the message layer shows as written but
// for its quotes, blanks and the place of its name, so that a test of its
// text answers the same on it as far as a test's caller allows for these;
// with blanksFirst, after blanks.
QString mailboxShape(int shapes, bool blanksFirst)
{
    const QString address = addressExpression();
    // A quoted name holds a letter or digit too, and no "=".
    const QString quotedName = QStringLiteral("\"[^\"\\=[:cntrl:]]*[[:alnum:]][^\"\\=[:cntrl:]]*\"");
    const QString words = firstNameWord() + QStringLiteral("([[:space:]]+") + nameWordCharacter() + QStringLiteral("+)*");
    const QString inBrackets = QLatin1Char('<') + address + QLatin1Char('>');
    QStringList alternatives;
    if (shapes & NamedMailbox) {
        alternatives += {quotedName + QStringLiteral("[[:space:]]*") + inBrackets, words + QStringLiteral("[[:space:]]+") + inBrackets};
    }
    if (shapes & BareMailbox) {
        alternatives += {inBrackets, address};
    }
    if (shapes & CommaNamedMailbox) {
        alternatives.append(words + QStringLiteral(",[[:space:]]+") + words + QStringLiteral("[[:space:]]+") + inBrackets);
    }
    if (shapes & CommentNamedMailbox) {
        alternatives.append(address + QStringLiteral("[[:space:]]*\\([[:space:]]*") + words + QStringLiteral("[[:space:]]*\\)"));
    }
    return (blanksFirst ? QStringLiteral("^[[:space:]]*(") : QStringLiteral("^(")) + alternatives.join(QLatin1Char('|')) + QStringLiteral(")[[:space:]]*$");
}

// The texts that a regular expression such as "^.*(boss|chef)@example\.com"
// finds anywhere in a value (here "boss@example.com" and "chef@example.com"),
// or none when it is not such an expression: literal text, escaped
// punctuation and groups of literal alternatives. A "." that is not escaped
// stands for itself: finding the texts is then narrower than the expression.
QStringList literalsOfRegExp(QString pattern)
{
    constexpr qsizetype maximumTexts = 32;
    if (pattern.startsWith(QLatin1String("^.*"))) {
        pattern.remove(0, 3);
    } else if (pattern.startsWith(QLatin1String(".*"))) {
        pattern.remove(0, 2);
    }
    if (pattern.endsWith(QLatin1String(".*")) && !pattern.endsWith(QLatin1String("\\.*"))) {
        pattern.chop(2);
    }
    static const QString special = QStringLiteral("*+?{}()[]|^$");
    // The literal text of a part without groups; null when it is not one.
    const auto literal = [](QStringView part) {
        QString text(0, QChar());
        for (qsizetype i = 0; i < part.size(); ++i) {
            QChar c = part.at(i);
            if (c == QLatin1Char('\\')) {
                if (i + 1 == part.size() || part.at(i + 1).isLetterOrNumber()) {
                    return QString();
                }
                c = part.at(++i);
            } else if (special.contains(c)) {
                return QString();
            }
            text += c;
        }
        return text;
    };
    QStringList texts = {QString(0, QChar())};
    qsizetype i = 0;
    while (i < pattern.size()) {
        QStringList alternatives;
        qsizetype next = pattern.indexOf(QLatin1Char('('), i);
        if (next == i) {
            const qsizetype close = pattern.indexOf(QLatin1Char(')'), i);
            if (close < 0) {
                return {};
            }
            const QStringList parts = pattern.mid(i + 1, close - i - 1).split(QLatin1Char('|'));
            for (const QString &part : parts) {
                const QString text = literal(part);
                if (text.isEmpty()) {
                    return {};
                }
                alternatives.append(text);
            }
            next = close + 1;
        } else {
            if (next < 0) {
                next = pattern.size();
            }
            const QString text = literal(QStringView(pattern).mid(i, next - i));
            if (text.isNull()) {
                return {};
            }
            alternatives.append(text);
        }
        if (texts.size() * alternatives.size() > maximumTexts) {
            return {};
        }
        QStringList longer;
        for (const QString &text : std::as_const(texts)) {
            for (const QString &alternative : std::as_const(alternatives)) {
                longer.append(text + alternative);
            }
        }
        texts = longer;
        i = next;
    }
    if (std::any_of(texts.cbegin(), texts.cend(), [](const QString &text) {
            return text.isEmpty();
        })) {
        return {};
    }
    return texts;
}

// The domains of texts such as "@shop.example.com", each the whole rest of
// its text; none when a text is not of that kind.
QStringList domainsOf(const QStringList &texts)
{
    static const QRegularExpression domain(QStringLiteral("^@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    QStringList domains;
    for (const QString &text : texts) {
        if (!domain.match(text).hasMatch()) {
            return {};
        }
        domains.append(text.mid(1));
    }
    return domains;
}

// The rest of a regular expression after a leading "(^|[^...])" that asks the
// text after it to start at the value's start or after a character that no
// address ends with ("<", a blank, a comma, a colon); null without one.
QString afterAddressEdge(const QString &pattern)
{
    for (const QLatin1String edge : {QLatin1String("(^|[^-a-zA-Z0-9_.])"), QLatin1String("(^|[^a-zA-Z])")}) {
        if (pattern.startsWith(edge)) {
            return pattern.mid(edge.size());
        }
    }
    return QString();
}

QString keyList(const QStringList &keys)
{
    return keys.size() == 1 ? SieveText::quoted(keys.first()) : SieveText::quotedList(keys);
}

// A key list of the texts, then of texts whose encoded characters the script
// means ("${unicode:fffd}"); one key alone as a string.
QString keyListWithEncoded(const QStringList &texts, const QStringList &encoded)
{
    if (encoded.isEmpty()) {
        return keyList(texts);
    }
    if (texts.isEmpty() && encoded.size() == 1) {
        return SieveText::quotedEncoded(encoded.first());
    }
    QStringList keys;
    for (const QString &text : texts) {
        keys.append(SieveText::quoted(text));
    }
    for (const QString &text : encoded) {
        keys.append(SieveText::quotedEncoded(text));
    }
    return QLatin1Char('[') + keys.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Text as a literal part of a POSIX extended expression.
QString posixLiteral(QStringView text)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    QString result;
    for (QChar c : text) {
        if (special.contains(c)) {
            result += QLatin1Char('\\');
        }
        result += c;
    }
    return result;
}

// The labels in ASCII form ("xn--bckerei-5wa") whose decoded form
// ("b\u00e4ckerei") the message layer could show with ASCII contents
// reaching into it from outside. The ASCII letters of a decoded label are
// those before the last "-" of its ASCII form, in their order: contents that
// lie wholly in a label are found in the ASCII form too, contents that end in
// a label end with the start of those letters, contents that start in one
// start with their end. Contents of label characters only cannot reach past
// a label. The parts of the contents that start and end in a label, or none.
std::pair<QString, QString> labelEdgesOf(const QString &contents)
{
    const auto isLabelCharacter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
    };
    const auto firstOther = std::find_if_not(contents.cbegin(), contents.cend(), isLabelCharacter);
    if (firstOther == contents.cend()) {
        return {};
    }
    const auto lastOther = std::find_if_not(contents.crbegin(), contents.crend(), isLabelCharacter).base() - 1;
    return {QStringView(contents.cbegin(), firstOther).toString(), QStringView(lastOther + 1, contents.cend()).toString()};
}

// Expressions of those labels, for a case-insensitive test of the addresses.
QStringList aceLabelsReachedBy(const QString &contents)
{
    const auto [startsInLabel, endsInLabel] = labelEdgesOf(contents);
    QStringList expressions;
    if (!startsInLabel.isEmpty()) {
        expressions.append(QStringLiteral("xn--[-a-z0-9]*") + posixLiteral(startsInLabel) + QStringLiteral("-[a-z0-9]*(\\.|$)"));
    }
    if (!endsInLabel.isEmpty()) {
        expressions.append(QStringLiteral("xn--") + posixLiteral(endsInLabel));
    }
    return expressions;
}

// Keys of Sieve's ":matches" that find at least every address such an
// expression finds (label characters are no wildcards).
QStringList aceLabelKeysReachedBy(const QString &contents)
{
    const auto [startsInLabel, endsInLabel] = labelEdgesOf(contents);
    QStringList keys;
    if (!startsInLabel.isEmpty()) {
        keys.append(QStringLiteral("*xn--*") + startsInLabel + QStringLiteral("-*"));
    }
    if (!endsInLabel.isEmpty()) {
        keys.append(QStringLiteral("*xn--") + endsInLabel + QLatin1Char('*'));
    }
    return keys;
}

// Expressions, for Sieve's address test with the "i;octet" comparator, of the
// addresses that hold a text and that the message layer shows with that text
// in them: "local@domain" of characters that need no quoting, with domain
// labels of ASCII letters, digits and "-". The message layer decodes a valid
// lower-case "xn--" label and keeps any other as written, and it reads a
// domain as a whole: a label that the text lies in must not start with
// "xn--", and the other labels neither, as one that does not decode would
// keep the whole domain as written. A text with labels outside ASCII is found
// in UTF-8 as written, and in the labels' ASCII form on a lower-case domain
// the message layer decodes. Each address is judged on its own, so that an
// address the message layer shows otherwise does not hide the others.
class AddressKeyExpressions
{
public:
    // The expressions; none when the text cannot lie in such an address.
    // With anyLabel, for addresses that hold no "xn--" at all, whose labels
    // the message layer shows as written: labels of any of those characters,
    // far shorter expressions, and none of the ASCII form.
    static QStringList of(const QString &text, bool anyLabel = false)
    {
        if (text.isEmpty() || text.count(QLatin1Char('@')) > 1 || text.normalized(QString::NormalizationForm_C) != text) {
            return {};
        }
        const qsizetype at = text.indexOf(QLatin1Char('@'));
        QStringList expressions;
        if (at < 0 && isLocalText(text)) {
            // The text in the local part.
            expressions.append(QLatin1Char('^') + QString(kLocal) + QLatin1Char('*') + caseless(text) + QString(kLocal) + QStringLiteral("*@")
                               + domainOf(anyLabel ? QString(kAnyLabel) : notAce(false)) + QLatin1Char('$'));
        }
        const QString local = at < 0 ? QString() : text.left(at);
        if (at >= 0 && !isLocalText(local)) {
            return {};
        }
        const QStringList fragments = text.mid(at + 1).split(QLatin1Char('.'));
        if (!fragmentsFit(fragments, at >= 0)) {
            return expressions;
        }
        for (const bool ace : {false, true}) {
            if (ace && anyLabel) {
                break;
            }
            const QString expression = domainExpression(fragments, at >= 0, local, ace, anyLabel);
            if (!expression.isEmpty()) {
                expressions.append(expression);
            }
        }
        return expressions;
    }

private:
    static constexpr QLatin1String kLocal{"[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]"};
    static constexpr QLatin1String kAnyLabel{"[-A-Za-z0-9]+"};

    static bool isLocalText(const QString &text)
    {
        static const QRegularExpression local(QStringLiteral("^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]*$"));
        return local.match(text).hasMatch();
    }

    static bool startsWithCaseless(QStringView text, QLatin1String prefix)
    {
        return text.startsWith(prefix, Qt::CaseInsensitive);
    }

    // Fragments (split at ".") of a text within a domain: ASCII label
    // characters, or letters, digits and marks outside ASCII, no fragment
    // that starts a label with "xn-" and no fragment outside ASCII that
    // starts with a mark (the message layer composes a domain's characters).
    static bool fragmentsFit(const QStringList &fragments, bool afterAt)
    {
        for (qsizetype i = 0; i < fragments.size(); ++i) {
            const QString &fragment = fragments.at(i);
            for (QChar c : fragment) {
                const bool asciiLabel = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
                if (!asciiLabel && (c.unicode() < 0x80 || !(c.isLetterOrNumber() || c.isMark()))) {
                    return false;
                }
            }
            if (!fragment.isEmpty() && fragment.at(0).isMark()) {
                return false;
            }
            const bool startsLabel = i > 0 || afterAt;
            if (startsWithCaseless(fragment, QLatin1String("xn-"))) {
                return false;
            }
            // A label that the text starts may go on past its end as "xn--".
            const bool last = i == fragments.size() - 1;
            if (last && (startsLabel || fragments.size() == 1)
                && (fragment.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0 || fragment.compare(QLatin1String("xn"), Qt::CaseInsensitive) == 0)) {
                return false;
            }
        }
        return true;
    }

    // A label that does not start with "xn--".
    static QString notAce(bool lowerCase)
    {
        const QString label = lowerCase ? QStringLiteral("[-a-z0-9]") : QStringLiteral("[-A-Za-z0-9]");
        const QString x = lowerCase ? QStringLiteral("x") : QStringLiteral("[xX]");
        const QString n = lowerCase ? QStringLiteral("n") : QStringLiteral("[nN]");
        const QString notX = lowerCase ? QStringLiteral("[-a-wyz0-9]") : QStringLiteral("[-A-WYZa-wyz0-9]");
        const QString notN = lowerCase ? QStringLiteral("[-a-mo-z0-9]") : QStringLiteral("[-A-MO-Za-mo-z0-9]");
        const QString notDash = lowerCase ? QStringLiteral("[a-z0-9]") : QStringLiteral("[A-Za-z0-9]");
        return QLatin1Char('(') + notX + label + QStringLiteral("*|") + x + QLatin1Char('(') + notN + label + QStringLiteral("*)?|") + x + n + QLatin1Char('(')
            + notDash + label + QStringLiteral("*)?|") + x + n + QStringLiteral("-(") + notDash + label + QStringLiteral("*)?)");
    }

    // A domain of such labels.
    static QString domainOf(const QString &label)
    {
        return label + QStringLiteral("(\\.") + label + QStringLiteral(")*");
    }

    // The start of a label before a text that goes on in it: together they
    // must not start with "xn--".
    static QString labelStartBefore(const QString &fragment)
    {
        QStringList starts = {QStringLiteral("[-A-WYZa-wyz0-9][-A-Za-z0-9]*"),
                              QStringLiteral("[xX][-A-MO-Za-mo-z0-9][-A-Za-z0-9]*"),
                              QStringLiteral("[xX][nN][A-Za-z0-9][-A-Za-z0-9]*"),
                              QStringLiteral("[xX][nN]-[A-Za-z0-9][-A-Za-z0-9]*")};
        if (!startsWithCaseless(fragment, QLatin1String("n"))) {
            starts.append(QStringLiteral("[xX]"));
        }
        if (!fragment.startsWith(QLatin1Char('-'))) {
            starts.append(QStringLiteral("[xX][nN]-?"));
        }
        return QLatin1Char('(') + starts.join(QLatin1Char('|')) + QStringLiteral(")?");
    }

    // ASCII letters in either case, the rest as written.
    static QString caseless(QStringView text)
    {
        QString result;
        for (QChar c : text) {
            if (c.unicode() < 0x80 && c.isLetter()) {
                result += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
            } else {
                result += posixLiteral(QStringView(&c, 1));
            }
        }
        return result;
    }

    // The expression of a text whose domain part is made of the fragments,
    // the first one after "@" when afterAt, else anywhere in a label; with
    // ace, each fragment outside ASCII is a whole label written in ASCII, on a
    // lower-case domain. Empty when there is no such expression.
    static QString domainExpression(const QStringList &fragments, bool afterAt, const QString &local, bool ace, bool anyLabel)
    {
        const bool anyOutsideAscii = std::any_of(fragments.cbegin(), fragments.cend(), [](const QString &fragment) {
            return !isAscii(fragment);
        });
        if (ace && !anyOutsideAscii) {
            return QString();
        }
        const QString other = anyLabel ? QString(kAnyLabel) : notAce(ace);
        const QString labelCharacter = ace ? QStringLiteral("[-a-z0-9]") : QStringLiteral("[-A-Za-z0-9]");
        QString expression(QLatin1Char('^'));
        if (afterAt) {
            expression += local.isEmpty() ? QString(kLocal + QLatin1Char('+')) : QString(kLocal + QLatin1Char('*') + caseless(local));
            expression += QLatin1Char('@');
        } else {
            expression += QString(kLocal) + QStringLiteral("+@(") + other + QStringLiteral("\\.)*");
        }
        for (qsizetype i = 0; i < fragments.size(); ++i) {
            const QString &fragment = fragments.at(i);
            const bool first = i == 0;
            const bool last = i == fragments.size() - 1;
            const bool ascii = isAscii(fragment);
            if (!first) {
                expression += QStringLiteral("\\.");
            }
            if (first && !afterAt) {
                if (fragment.isEmpty()) {
                    // The text starts with a ".": a whole label before it.
                    expression += other;
                } else if (anyLabel) {
                    expression += QStringLiteral("[-A-Za-z0-9]*");
                } else if (!ace) {
                    expression += labelStartBefore(fragment);
                } else if (ascii) {
                    // On a lower-case domain, a start that cannot make "xn--".
                    if (startsWithCaseless(fragment, QLatin1String("n")) || fragment.startsWith(QLatin1Char('-'))) {
                        return QString();
                    }
                    expression += QStringLiteral("([-a-wyz0-9][-a-z0-9]*|x([-a-mo-z0-9][-a-z0-9]*)?|xn([a-z0-9][-a-z0-9]*)?|xn-([a-z0-9][-a-z0-9]*)?)?");
                }
            }
            if (ace && !ascii) {
                const QByteArray label = QUrl::toAce(fragment);
                if (!label.startsWith("xn--") || QUrl::fromAce(label, QUrl::IgnoreIDNWhitelist).toCaseFolded() != fragment.toCaseFolded()) {
                    return QString();
                }
                expression += posixLiteral(QString::fromLatin1(label));
            } else {
                expression += ace ? posixLiteral(fragment.toLower()) : caseless(fragment);
            }
            if (last) {
                // The rest of the label (a whole one after a final "."; none
                // after a label in ASCII form) and the labels after it.
                if (fragment.isEmpty()) {
                    expression += other;
                } else if (!ace || ascii) {
                    expression += labelCharacter + QLatin1Char('*');
                }
                expression += QStringLiteral("(\\.") + other + QStringLiteral(")*");
            }
        }
        return expression + QLatin1Char('$');
    }
};

void SieveRuleWriter::write()
{
    const QByteArray field = mRule.field();
    if (field == "<size>") {
        writeSizeTest();
        return;
    }
    if (qstricmp(field.constData(), "<recipients>") == 0 && mRule.function() == SearchRule::FuncContains) {
        writeRecipientsTest();
        return;
    }
    for (const Remark &remark : kRemarks) {
        if (remark.withCase ? field == remark.field : qstricmp(field.constData(), remark.field) == 0) {
            const QString text = ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, nullptr, remark.text, nullptr, -1);
            unsupported(remark.quoted ? SieveText::quoted(text) : text);
            return;
        }
    }
    writeTextTest(qstricmp(field.constData(), "<body>") == 0);
}

void SieveRuleWriter::writeSizeTest()
{
    // The bound is read as the rule's matching reads it: 64 bits, 0 when
    // unreadable. No bound is moved past the ends of the range, and the
    // bounds that every or no size passes become plain "true" or "false".
    bool ok = false;
    qint64 n = mRule.contents().toLongLong(&ok, 10);
    if (!ok) {
        n = 0;
    }
    const auto over = [](qint64 value) -> QString {
        return QLatin1String("size :over ") + QString::number(value);
    };
    const auto under = [](qint64 value) -> QString {
        return QLatin1String("size :under ") + QString::number(value);
    };
    switch (mRule.function()) {
    case SearchRule::FuncGreater:
        mCode += n < 0 ? QStringLiteral("true") : over(n);
        break;
    case SearchRule::FuncGreaterOrEqual:
        mCode += n <= 0 ? QStringLiteral("true") : over(n - 1);
        break;
    case SearchRule::FuncLess:
        mCode += n <= 0 ? QStringLiteral("false") : under(n);
        break;
    case SearchRule::FuncLessOrEqual:
        if (n < 0) {
            mCode += QStringLiteral("false");
        } else if (n == std::numeric_limits<qint64>::max()) {
            mCode += QStringLiteral("true");
        } else {
            mCode += under(n + 1);
        }
        break;
    case SearchRule::FuncEquals:
        mCode += n < 0 ? QStringLiteral("false") : QLatin1String("allof (not ") + under(n) + QLatin1String(", not ") + over(n) + QLatin1Char(')');
        break;
    case SearchRule::FuncNotEqual:
        mCode += n < 0 ? QStringLiteral("true") : QLatin1String("anyof (") + under(n) + QLatin1String(", ") + over(n) + QLatin1Char(')');
        break;
    default:
        unsupportedFunction();
        break;
    }
}

QString SieveRuleWriter::textTest(bool body, const QString &matchArguments, const QString &keys) const
{
    if (body) {
        return QLatin1String("body :raw ") + matchArguments + QLatin1Char(' ') + keys;
    }
    return QLatin1String("header ") + matchArguments + QLatin1Char(' ') + SieveText::quoted(QString::fromLatin1(mRule.field()))
        + QLatin1Char(' ') + keys;
}

QString SieveRuleWriter::withoutComment(const QString &test) const
{
    // A comment in the header text is not part of the value the rule tests,
    // so a header that holds one is left alone.
    return QLatin1String("allof (not ") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral("("))) + QLatin1String(", ")
        + test + QLatin1Char(')');
}

void SieveRuleWriter::unsupportedOnHeaderText(SearchRule::Function function)
{
    // The rule tests the header's value as the message layer shows it
    // ("Name" <address>), Sieve tests the text as written; only tests
    // whose answer cannot be broader on the text are written.
    unsupported(zvTr("\"%1\" with condition \"%2\" cannot be tested the same way on the header's text",
                     QString::fromLatin1(mRule.field()),
                     SearchRule::localizedFunctionName(function)));
}

void SieveRuleWriter::unsupportedCaseRule(SearchRule::Function function)
{
    // Sieve folds the case of ASCII letters only: a negation would accept
    // texts that the rule's test folds to the contents.
    unsupported(zvTr("\"%1\" with condition \"%2\" cannot be tested with the same case rule",
                     QString::fromLatin1(mRule.field()),
                     SearchRule::localizedFunctionName(function)));
}

// The recipients' rule tests To, Cc and Bcc as shown, joined: contents that
// lie within one address are there whenever Sieve finds them in an address
// of one of these headers that the message layer shows as written.
void SieveRuleWriter::writeRecipientsTest()
{
    const QString contents = mRule.contents();
    if (mRule.isEmpty() || !SieveText::fitsQuotedString(contents) || !isPlainText(contents, kStructurePunctuation, false)) {
        unsupportedOnHeaderText(mRule.function());
        return;
    }
    const QString fields = QStringLiteral("[\"to\", \"cc\", \"bcc\"]");
    if (const QString inAddresses = addressHoldsTest(fields, {contents}); !inAddresses.isEmpty()) {
        mCode += isAscii(contents) ? inAddresses : QString(QLatin1String("allof (") + inAddresses + QLatin1String(", ") + withoutUnreadableBytes(fields) + QLatin1Char(')'));
        return;
    }
    mCode += QLatin1String("allof (address :all :contains ") + fields + QLatin1Char(' ') + SieveText::quoted(contents) + QLatin1String(", ")
        + addressesAsWrittenTest(fields) + QLatin1String(", ") + plainAddressesTest(fields) + QLatin1Char(')');
}

// Rules on address headers. The message layer shows such a header rebuilt
// from its mailboxes ("Name" <address>, the bare address without a name,
// comments and quoted pairs gone, blanks joined), Sieve sees the text as
// written, with encoded words decoded wherever they stand (the message layer
// takes addresses as written); each test below holds only where its answer
// on the text cannot be broader than the rule's on the shown value, or
// narrows the text down to shapes where it cannot.
void SieveRuleWriter::writeAddressHeaderTest(SearchRule::Function function, const QString &contents)
{
    if (isAscii(contents)) {
        writeAddressTestOf(function, contents);
        return;
    }
    // The message layer reads a name that holds bytes that are not UTF-8 in
    // another character set as a whole, the server reads U+FFFD for those
    // bytes alone: contents outside ASCII are looked for where the header has
    // no such bytes.
    QString written;
    std::swap(written, mCode);
    writeAddressTestOf(function, contents);
    std::swap(written, mCode);
    const QString field = SieveText::quoted(QString::fromLatin1(mRule.field()));
    // The test of the addresses or the text first: where it fails, the
    // server need not look for such bytes.
    mCode += written.endsWith(QLatin1String(" false")) ? written : QString(QLatin1String("allof (") + written + QLatin1String(", ") + withoutUnreadableBytes(field) + QLatin1Char(')'));
}

void SieveRuleWriter::writeAddressTestOf(SearchRule::Function function, const QString &contents)
{
    if (!isSieveAddressHeader(mRule.field())) {
        // Without Sieve's address test nothing tells an address written as
        // encoded words, which Sieve decodes in the text, from a plain one.
        unsupportedOnHeaderText(function);
        return;
    }
    const QString field = SieveText::quoted(QString::fromLatin1(mRule.field()));
    if (isNegatedTextFunction(function) && SieveText::hasNonAsciiCasedLetter(contents)) {
        unsupportedCaseRule(function);
        return;
    }
    switch (function) {
    case SearchRule::FuncContains:
    case SearchRule::FuncEquals:
        if (writeAddressContainsTest(function, {contents})) {
            return;
        }
        break;
    case SearchRule::FuncRegExp: {
        if (const QString rest = afterAddressEdge(contents); !rest.isNull()) {
            // An address that Sieve finds whole stands in the shown value
            // after "<", a blank or the value's start.
            const QStringList addresses = literalsOfRegExp(rest);
            if (!addresses.isEmpty() && std::all_of(addresses.cbegin(), addresses.cend(), isPlainAddress)) {
                mCode += QLatin1String("allof (address :all :is ") + field + QLatin1Char(' ') + keyList(addresses) + QLatin1String(", ")
                    + addressesAsWrittenTest(field) + QLatin1Char(')');
                return;
            }
            break;
        }
        const QStringList texts = literalsOfRegExp(contents);
        if (const QStringList domains = domainsOf(texts); !domains.isEmpty()) {
            // Every address of the header is in the shown value, so a domain
            // that Sieve finds in one is found there after an "@".
            mCode += QLatin1String("allof (address :domain :is ") + field + QLatin1Char(' ') + keyList(domains) + QLatin1String(", ")
                + mailboxShapeTest(NamedMailbox | BareMailbox) + QLatin1Char(')');
            return;
        }
        // The remark, if any, names the rule's own function.
        if (!texts.isEmpty() && writeAddressContainsTest(SearchRule::FuncContains, texts)) {
            return;
        }
        break;
    }
    case SearchRule::FuncContainsNot:
        if (fitsStructuredHeaderTest(function, contents)) {
            // The shown value holds the addresses that Sieve reads, however
            // they are written (with blanks, folded, with a comment inside);
            // an empty group holds none.
            mCode += negatedAddressTest(emptyGroupTest() + QLatin1String(", allof (") + asShownTests(true) + QLatin1String(", not address :all :contains ")
                                        + field + QLatin1Char(' ') + SieveText::quoted(contents) + QLatin1Char(')'));
            return;
        }
        break;
    case SearchRule::FuncNotEqual:
        if (isPlainAddress(contents)) {
            // The shown value is the address alone only when the header holds
            // that one mailbox without a name. Sieve's address test finds it
            // however it is written (in angle brackets, before a comma, in a
            // group); where Sieve reads another address for it (one with a
            // trailing dot, an unclosed "<"), the text still holds it. A named
            // mailbox is never shown as the address alone.
            // An empty group is shown as its name before ":;". A named mailbox
            // holds a "<": a plain test before its expression. The empty
            // group, which a plain test leaves out of nearly every header,
            // comes last: a header the other tests select never meets it; the
            // named mailbox, whose expression costs the server most, before
            // it.
            mCode += anyWayOnPresentHeader(
                plainNegationProofs(true)
                + QStringList{QLatin1String("allof (") + asShownTests(true, {contents}) + QLatin1String(", not address :all :is ") + field + QLatin1Char(' ')
                                  + SieveText::quoted(contents) + QLatin1Char(')'),
                              QLatin1String("allof (") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral("<")))
                                  + QLatin1String(", ") + mailboxShapeTest(NamedMailbox) + QLatin1Char(')'),
                              emptyGroupTest()});
            return;
        }
        if (fitsStructuredHeaderTest(function, contents)) {
            // A value shown as the contents holds them as written.
            mCode += negatedAddressTest(emptyGroupTest() + QLatin1String(", allof (") + asShownTests(true) + QLatin1Char(')'));
            return;
        }
        break;
    case SearchRule::FuncStartWith:
        if (isPlainText(contents, kStructurePunctuation, true)) {
            mCode += QLatin1String("allof (")
                + textTest(false, QStringLiteral(":comparator \"i;octet\" :matches"), SieveText::quoted(SieveText::literalWildcardKey(contents) + QLatin1Char('*')))
                + QLatin1String(", ") + mailboxShapeTest(NamedMailbox | BareMailbox) + QLatin1String(", ") + plainAddressesTest(field) + QLatin1Char(')');
            return;
        }
        break;
    case SearchRule::FuncEndWith:
        if (isPlainText(contents, kStructurePunctuation, false)) {
            const QString key = SieveText::quoted(QLatin1Char('*') + SieveText::literalWildcardKey(contents));
            // On the headers where the rule also finds the end of the address
            // before the closing angle bracket, the end of the one address;
            // elsewhere the end of the text, as the rule.
            const QString end = endTestAlsoBeforeBracket(mRule.field()) ? QLatin1String("address :all :comparator \"i;octet\" :matches ") + field + QLatin1Char(' ') + key
                                              : textTest(false, QStringLiteral(":comparator \"i;octet\" :matches"), key);
            // The usual header first, in plain tests: a text with one "@"
            // that ends with the contents and holds no list, group, route,
            // comment, quote or quoted pair is shown with its one address at
            // its end, or, where the message layer cannot read it, as the
            // text itself. Where the rule also looks before a closing angle
            // bracket, a text that ends with the contents and that bracket
            // may hold commas and quotes before it: whatever the name, the
            // shown value ends there. Elsewhere the text holds no angle
            // bracket, and the address Sieve finds ends with the contents.
            // An address in ASCII form and a trailing dot, which the shown
            // value changes, are left out.
            const QString literal = SieveText::literalWildcardKey(contents);
            const auto endsAndHoldsNone = [this, &literal](const QString &after, const QStringList &odd) -> QString {
                return textTest(false, QStringLiteral(":comparator \"i;octet\" :matches"), SieveText::quoted(QLatin1Char('*') + literal + after))
                    + QLatin1String(", not ") + textTest(false, QStringLiteral(":contains"), SieveText::quotedList(odd));
            };
            const QStringList structure = {QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("("), QStringLiteral("\\")};
            const QStringList alsoNamed = {QStringLiteral(","), QStringLiteral("\"")};
            QString usual = QLatin1String("allof (");
            if (endTestAlsoBeforeBracket(mRule.field())) {
                usual += QLatin1String("anyof (allof (") + endsAndHoldsNone(QString(), structure + alsoNamed) + QLatin1String("), allof (")
                    + endsAndHoldsNone(QStringLiteral(">"), structure) + QLatin1String(")), ");
            } else {
                usual += QLatin1String("address :all :comparator \"i;octet\" :matches ") + field + QLatin1Char(' ') + key + QLatin1String(", ")
                    + endsAndHoldsNone(QString(), structure + alsoNamed + QStringList{QStringLiteral("<")}) + QLatin1String(", ");
            }
            const QString severalAddresses = textTest(false, QStringLiteral(":matches"), SieveText::quoted(QStringLiteral("*@*@*")));
            usual += QLatin1String("not ") + severalAddresses + QLatin1String(", not address :all :matches ") + field + QLatin1Char(' ')
                + SieveText::quotedList({QStringLiteral("*."), QStringLiteral("*xn--*"), QStringLiteral("*=\\?*")}) + QLatin1Char(')');
            // Every shape shows the one address at its end; a shape without
            // a quote holds one "@", so a list fails a plain test first, and
            // the short expression of the addresses goes before the long
            // ones of the shapes.
            mCode += QLatin1String("allof (") + end + QLatin1String(", anyof (") + usual + QLatin1String(", allof (anyof (not ") + severalAddresses
                + QLatin1String(", ") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral("\""))) + QLatin1String("), ")
                + plainAddressesTest(field) + QLatin1String(", anyof (") + mailboxShapeTest(NamedMailbox | BareMailbox) + QLatin1String(", ")
                + mailboxShapeTest(CommaNamedMailbox | CommentNamedMailbox) + QLatin1String("))))");
            return;
        }
        break;
    default:
        break;
    }
    unsupportedOnHeaderText(function);
}

QString SieveRuleWriter::mailboxShapeTest(int shapes, bool blanksFirst)
{
    require(QStringLiteral("regex"));
    return textTest(false, QStringLiteral(":regex"), SieveText::quoted(mailboxShape(shapes, blanksFirst)));
}

QString SieveRuleWriter::markedMailboxShapesTest(const QList<int> &shapes)
{
    QStringList tests;
    for (const int shape : shapes) {
        const QString mark = mailboxShapeMark(shape);
        const QString usual = usualMailboxShape(shape);
        const QString test = usual.isEmpty() ? mailboxShapeTest(shape)
                                             : QLatin1String("anyof (") + textTest(false, QStringLiteral(":regex"), SieveText::quoted(usual)) + QLatin1String(", ")
                                                 + mailboxShapeTest(shape) + QLatin1Char(')');
        tests.append(mark.isEmpty() ? test
                                    : QLatin1String("allof (") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(mark)) + QLatin1String(", ")
                                        + test + QLatin1Char(')'));
    }
    return tests.size() == 1 ? tests.first() : QLatin1String("anyof (") + tests.join(QLatin1String(", ")) + QLatin1Char(')');
}

QString SieveRuleWriter::addressesAsWrittenTest(const QString &fields)
{
    // Sieve drops the quotes of a quoted local part ("b"@example.org), the
    // shown value keeps them.
    // Most headers hold no quote: the expression only where one does.
    require(QStringLiteral("regex"));
    return QLatin1String("anyof (not header :contains ") + fields + QLatin1String(" \"\\\"\", not header :regex ") + fields + QLatin1Char(' ')
        + SieveText::quoted(QStringLiteral("\"[[:space:]]*[(@]")) + QLatin1Char(')');
}

QString SieveRuleWriter::plainAddressesTest(const QString &fields, bool negatedAscii)
{
    // Sieve's address test reads encoded words as written and gives the
    // whole text for an address it cannot read ("(Name) <a@b.example"); the
    // message layer drops a domain's trailing dot and the blanks, control
    // and space characters around an address, and shows a domain written in
    // its ASCII form ("xn--bcher-kva.example") in letters outside ASCII.
    require(QStringLiteral("regex"));
    if (!negatedAscii) {
        return QLatin1String("not address :all :regex ") + fields + QLatin1Char(' ')
            + SieveText::quoted(QStringLiteral("[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]|=\\?|\\.$|xn--"));
    }
    QStringList odd = {QStringLiteral("[][()<>,;:\\\"[:space:][:cntrl:]]|=\\?|\\.$")};
    odd += aceLabelsReachedBy(mRule.contents());
    return QLatin1String("not address :all :regex ") + fields + QLatin1Char(' ') + SieveText::quoted(odd.join(QLatin1Char('|')));
}

QString SieveRuleWriter::plainAddressesInPartsTest(const QString &fields)
{
    require(QStringLiteral("regex"));
    return QLatin1String("not address :all :matches ") + fields + QLatin1Char(' ')
        + SieveText::quotedList({QStringLiteral("*=\\?*"), QStringLiteral("*."), QStringLiteral("*xn--*")}) + QLatin1String(", not address :all :comparator \"i;octet\" :regex ")
        + fields + QLatin1Char(' ') + SieveText::quoted(QStringLiteral("[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]"));
}

QString SieveRuleWriter::asShownTests(bool negated, const QStringList &alsoAbsent)
{
    const QString field = SieveText::quoted(QString::fromLatin1(mRule.field()));
    // A list that goes on past a ";" is read up to it, a route
    // ("<@relay.example:a@b.example") is dropped.
    // A negated test of ASCII contents gives the same answer on a text
    // whose letters outside ASCII the message layer composes: that leaves
    // it fewer ASCII texts, not more.
    // The plain tests come first, and an expression only where a plain test
    // finds what it looks for: on a header the rule cannot select, or one of
    // the usual shape, the server runs as few expressions as it can.
    const QString listOrRoute = QStringLiteral(";.*[^[:space:]]|<[[:space:]]*@");
    if (!negated) {
        return plainAddressesTest(field) + QLatin1String(", not ") + textTest(false, QStringLiteral(":regex"), SieveText::quoted(listOrRoute));
    }
    // Comments and quoted pairs that the shown value drops, a name that
    // holds "=?" or "?=", which it shows as encoded words, quotes other than
    // those of one quoted name (it joins Jo"hn" into John), and control
    // characters other than the tab, which it may drop or turn into blanks
    // (a tab is a blank in both). A Sieve regular expression has no escape
    // for a control character: the encoded-character extension writes them.
    // A comment that holds the name of the one address before it is shown
    // as that name: the same words.
    require(QStringLiteral("encoded-character"));
    const auto onlyWhereHolding = [this](const QString &text, const QString &test) -> QString {
        return QLatin1String("anyof (not ") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(text)) + QLatin1String(", ") + test
            + QLatin1Char(')');
    };
    // Plain tests first where they decide: two quotes only around the name
    // before the address in angle brackets, or one comment only at the
    // end, whose removal joins nothing; addresses checked with plain keys
    // (which find more than the expression's alternatives) and the
    // expression's own bracket.
    const auto holdsOnce = [this](const QString &form, const QStringList &twice) -> QString {
        return QLatin1String("allof (") + textTest(false, QStringLiteral(":matches"), SieveText::quoted(form)) + QLatin1String(", not ")
            + textTest(false, QStringLiteral(":matches"), keyList(twice)) + QLatin1Char(')');
    };
    const QString quotesAroundTheName = holdsOnce(QStringLiteral("\"*\" <*>"), {QStringLiteral("*\"*\"*\"*")});
    const QString oneCommentAtTheEnd = holdsOnce(QStringLiteral("* (*)"), {QStringLiteral("*(*(*"), QStringLiteral("*)*)*")});
    QString addresses = plainAddressesTest(field, isAscii(mRule.contents()));
    if (isAscii(mRule.contents())) {
        addresses = QLatin1String("anyof (allof (not address :all :matches ") + field + QLatin1Char(' ')
            + SieveText::quotedList(QStringList{QStringLiteral("*=\\?*"), QStringLiteral("*.")} + aceLabelKeysReachedBy(mRule.contents()))
            + QLatin1String(", not address :all :regex ") + field + QLatin1Char(' ') + SieveText::quoted(QStringLiteral("[][()<>,;:\\\"[:space:][:cntrl:]]"))
            + QLatin1String("), ") + addresses + QLatin1Char(')');
    }
    // Comments and quotes are rare: one plain test passes most headers. A
    // NUL, which the message layer reads as a blank that may join a run of
    // an address, the server reads as U+FFFD.
    return QLatin1String("not ")
        + textTest(false,
                   QStringLiteral(":contains"),
                   keyListWithEncoded(alsoAbsent + QStringList{QStringLiteral("\\"), QStringLiteral("=?"), QStringLiteral("?=")}, {QStringLiteral("${unicode:fffd}")}))
        + QLatin1String(", anyof (not ") + textTest(false, QStringLiteral(":contains"), SieveText::quotedList({QStringLiteral("("), QStringLiteral("\"")}))
        + QLatin1String(", allof (") + onlyWhereHolding(QStringLiteral("("), oneCommentAtTheEnd + QLatin1String(", ") + mailboxShapeTest(CommentNamedMailbox))
        + QLatin1String(", ") + onlyWhereHolding(QStringLiteral("\""), quotesAroundTheName + QLatin1String(", ") + mailboxShapeTest(NamedMailbox))
        + QLatin1String(")), ") + addresses + QLatin1String(", not ")
        + textTest(false,
                   QStringLiteral(":regex"),
                   SieveText::quotedEncoded(listOrRoute + QStringLiteral("|[${hex:01}-${hex:08}${hex:0a}-${hex:1f}${hex:7f}]")));
}

QStringList SieveRuleWriter::plainNegationProofs(bool wholeValue)
{
    const QString contents = mRule.contents();
    if (!isAscii(contents)) {
        return {};
    }
    const QString field = SieveText::quoted(QString::fromLatin1(mRule.field()));
    // The contents are ASCII without blanks or structure punctuation, so they
    // lie within one run of the shown value between blanks and punctuation.
    // The message layer takes every such run from a run of the text as the
    // server decodes it, but where it joins what the text keeps apart or
    // writes what the text does not hold:
    // - a quote or a comment it drops inside a word ("Jo"hn", "a(x)b"), a
    //   quoted pair it unquotes, a domain literal it closes up ("[1 2]"),
    //   blanks and tabs it drops around the "@" and the dots of an address
    //   ("a @ b . c"; only an "@" or a dot that the contents hold can join a
    //   run they lie in), a carriage return it drops, a NUL it reads as a
    //   blank where the server reads U+FFFD;
    // - a name with "=?" or "?=", which it shows as encoded words;
    // - an encoded word in an address, which it keeps as written where the
    //   server decodes it, and a label in ASCII form, which it decodes: the
    //   server's address test, which reads addresses as written, finds both.
    // A text without any of these holds every run of the shown value; other
    // control characters, groups, routes and lists past a ";" keep or drop
    // whole runs. A backslash quotes only inside quotes and parentheses. The
    // quote and the parenthesis come first: a header with a quoted name or a
    // comment fails at once and goes on to the way of its shape, which allows
    // the one pair of quotes or parentheses that the shape holds around
    // whole words.
    // A shown value that is a plain address is one run of ASCII without a
    // name, a domain literal or "=?": it holds no label the message layer
    // decodes, no encoded word it keeps and nothing it writes as encoded
    // words, so that only the joins are left to rule out, in the text alone.
    const bool joinsOnly = wholeValue && !contents.contains(QLatin1String("=?")) && !contents.contains(QLatin1String("?="));
    QStringList absent = {contents};
    if (!joinsOnly) {
        absent += {QStringLiteral("=?"), QStringLiteral("?="), QStringLiteral("[")};
    }
    for (const QChar joining : {QLatin1Char('@'), QLatin1Char('.')}) {
        if (contents.contains(joining)) {
            absent += {QLatin1Char(' ') + QString(joining), QString(joining) + QLatin1Char(' ')};
        }
    }
    require(QStringLiteral("encoded-character"));
    const QString addresses = joinsOnly ? QString()
                                        : QLatin1String(", not address :all :matches ") + field + QLatin1Char(' ')
            + SieveText::quotedList(QStringList{QStringLiteral("*=\\?*")} + aceLabelKeysReachedBy(contents));
    const auto plainText = [&](const QStringList &marks) -> QString {
        return QLatin1String("not ")
            + textTest(false,
                       QStringLiteral(":contains"),
                       keyListWithEncoded(marks + absent, {QStringLiteral("${hex:09}"), QStringLiteral("${hex:0d}"), QStringLiteral("${unicode:fffd}")}));
    };
    const QString quote = QStringLiteral("\"");
    const QString parenthesis = QStringLiteral("(");
    const QString backslash = QStringLiteral("\\");
    const auto ofShape = [&](const QString &shape, const QStringList &twice, const QString &otherMark) -> QString {
        return QLatin1String("allof (") + textTest(false, QStringLiteral(":matches"), SieveText::quoted(shape)) + QLatin1String(", not ")
            + textTest(false, QStringLiteral(":matches"), keyList(twice)) + QLatin1String(", ") + plainText({otherMark, backslash}) + addresses
            + QLatin1Char(')');
    };
    return {joinsOnly ? plainText({quote, parenthesis}) : QLatin1String("allof (") + plainText({quote, parenthesis}) + addresses + QLatin1Char(')'),
            ofShape(QStringLiteral("\"*\" <*>"), {QStringLiteral("*\"*\"*\"*")}, parenthesis),
            ofShape(QStringLiteral("* (*)"), {QStringLiteral("*(*(*"), QStringLiteral("*)*)*")}, quote)};
}

QString SieveRuleWriter::negatedAddressTest(const QString &alternatives)
{
    // Every way but the plain proofs asks the text not to hold the contents:
    // a header that holds them fails the plain proofs' first tests and then
    // this one.
    QStringList ways = plainNegationProofs();
    ways.append(QLatin1String("allof (not ") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(mRule.contents())) + QLatin1String(", anyof (")
                + alternatives + QLatin1String("))"));
    return anyWayOnPresentHeader(ways);
}

QString SieveRuleWriter::anyWayOnPresentHeader(QStringList ways)
{
    // A present header is asked for last: the ways of a negated test pass a
    // missing header, and nearly every header is present, so asking first
    // would cost every message one more test.
    ways.removeAll(QString());
    return QLatin1String("allof (anyof (") + ways.join(QLatin1String(", ")) + QLatin1String("), ")
        + textTest(false, QStringLiteral(":matches"), SieveText::quoted(QStringLiteral("?*"))) + QLatin1Char(')');
}

QString SieveRuleWriter::namedMailboxProof(const QString &field)
{
    // One "<", one ">" at the end, one "@" between them; none of the
    // characters of comments, quoted pairs, quotes, lists, groups, routes
    // and domain literals; every address a plain one shown as written
    // (no encoded word, label in ASCII form, trailing dot or empty local
    // part). The name is then shown as the server decodes it.
    require(QStringLiteral("regex"));
    return QLatin1String("allof (") + textTest(false, QStringLiteral(":matches"), SieveText::quoted(QStringLiteral("*<*@*>"))) + QLatin1String(", not ")
        + textTest(false,
                   QStringLiteral(":contains"),
                   SieveText::quotedList({QStringLiteral("("),
                                          QStringLiteral(")"),
                                          QStringLiteral("\\"),
                                          QStringLiteral("\""),
                                          QStringLiteral(","),
                                          QStringLiteral(";"),
                                          QStringLiteral(":"),
                                          QStringLiteral("["),
                                          QStringLiteral("]")}))
        + QLatin1String(", not ")
        + textTest(false, QStringLiteral(":matches"), SieveText::quotedList({QStringLiteral("*@*@*"), QStringLiteral("*<*<*"), QStringLiteral("*>*>*")}))
        + QLatin1String(", not address :all :comparator \"i;octet\" :regex ") + field + QLatin1Char(' ')
        + SieveText::quoted(QStringLiteral("[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]")) + QLatin1String(", not address :all :matches ") + field + QLatin1Char(' ')
        + SieveText::quotedList({QStringLiteral("*=\\?*"), QStringLiteral("*."), QStringLiteral("*xn--*"), QStringLiteral("@*")}) + QLatin1Char(')');
}

QString SieveRuleWriter::addressHoldsTest(const QString &fields, const QStringList &texts)
{
    QStringList expressions;
    for (const QString &text : texts) {
        const QStringList some = AddressKeyExpressions::of(text);
        if (some.isEmpty()) {
            return QString();
        }
        expressions += some;
    }
    require(QStringLiteral("regex"));
    // A plain test that every address the expressions accept passes goes
    // first: where it fails, the server need not run the expressions. Such
    // an address holds a text itself, or, for a text outside ASCII, the
    // ASCII form of a label of its domain part; a text without "@" in its
    // local part before the "@" or in its domain after it (an empty
    // group's name, which the server reads as an address without "@",
    // holds such a text and no "@").
    QStringList found;
    for (const QString &text : texts) {
        const QString key = SieveText::literalWildcardKey(text);
        if (text.contains(QLatin1Char('@'))) {
            found.append(QLatin1Char('*') + key + QLatin1Char('*'));
            continue;
        }
        found.append(QStringLiteral("*@*") + key + QLatin1Char('*'));
        if (isAscii(text)) {
            found.append(QLatin1Char('*') + key + QStringLiteral("*@*"));
        }
    }
    for (const QString &text : texts) {
        const QStringList fragments = text.mid(text.indexOf(QLatin1Char('@')) + 1).split(QLatin1Char('.'));
        for (const QString &fragment : fragments) {
            if (const QByteArray label = QUrl::toAce(fragment); !isAscii(fragment) && label.startsWith("xn--")) {
                found.append(QStringLiteral("*@*") + QString::fromLatin1(label) + QLatin1Char('*'));
            }
        }
    }
    found.removeDuplicates();
    QStringList proofs;
    if (std::all_of(texts.cbegin(), texts.cend(), [](const QString &text) {
            return isPlainAddress(text) && !domainsOf({text.mid(text.indexOf(QLatin1Char('@')))}).isEmpty();
        })) {
        // An address that is one of the texts (whole labels, no trailing
        // dot) passes the expressions: the usual case, without them.
        proofs.append(QLatin1String("address :all :is ") + fields + QLatin1Char(' ') + keyList(texts));
    } else {
        if (std::all_of(texts.cbegin(), texts.cend(), isAscii)) {
            // Where every address is a plain "local@domain" that the expressions
            // allow (characters they allow, one "@", no label in ASCII form, no
            // empty one, no trailing dot), the address that holds an ASCII text
            // passes them: the usual case, with one bracket expression and
            // plain tests.
            proofs.append(QLatin1String("allof (not address :all :comparator \"i;octet\" :regex ") + fields + QLatin1Char(' ')
                          + SieveText::quoted(QStringLiteral("[^-A-Za-z0-9!#$%&'*+/=^_`{|}~.@]")) + QLatin1String(", not address :all :matches ") + fields
                          + QLatin1Char(' ')
                          + SieveText::quotedList({QStringLiteral("*@*@*"), QStringLiteral("*."), QStringLiteral("*..*"), QStringLiteral("*@.*"), QStringLiteral("*xn--*")})
                          + QLatin1Char(')'));
        }
        // Where no address holds "xn--", the message layer shows each as
        // written, and the expressions without their tests of the ASCII
        // form find the same addresses: far shorter ones, which the server
        // compiles for every message it runs them on.
        QStringList shorter;
        for (const QString &text : texts) {
            shorter += AddressKeyExpressions::of(text, true);
        }
        if (!shorter.isEmpty()) {
            proofs.append(QLatin1String("allof (not address :all :contains ") + fields + QLatin1String(" \"xn--\", address :all :comparator \"i;octet\" :regex ")
                          + fields + QLatin1Char(' ') + keyList(shorter) + QLatin1Char(')'));
        }
    }
    // An address whose domain is the ASCII form of a text's domain outside
    // ASCII, whole and in lower case, of a plain local part: the usual
    // case for such a text, which the expressions of the ASCII form accept.
    QStringList aceEnds;
    for (const QString &text : texts) {
        const qsizetype at = text.indexOf(QLatin1Char('@'));
        const QStringList fragments = text.mid(at + 1).split(QLatin1Char('.'));
        QStringList labels;
        for (const QString &fragment : fragments) {
            const QByteArray label = isAscii(fragment) ? fragment.toLower().toLatin1() : QUrl::toAce(fragment);
            if (fragment.isEmpty() || (!isAscii(fragment) && (!label.startsWith("xn--") || QUrl::fromAce(label, QUrl::IgnoreIDNWhitelist).toCaseFolded() != fragment.toCaseFolded()))) {
                labels.clear();
                break;
            }
            labels.append(QString::fromLatin1(label));
        }
        if (!labels.isEmpty() && !isAscii(text.mid(at + 1))) {
            aceEnds.append(QLatin1Char('*') + SieveText::literalWildcardKey(at < 0 ? QString() : text.left(at)) + QLatin1Char('@') + labels.join(QLatin1Char('.')));
        }
    }
    if (!aceEnds.isEmpty()) {
        proofs.append(QLatin1String("allof (address :all :comparator \"i;octet\" :matches ") + fields + QLatin1Char(' ') + keyList(aceEnds)
                      + QLatin1String(", not address :all :comparator \"i;octet\" :regex ") + fields + QLatin1Char(' ')
                      + SieveText::quoted(QStringLiteral("[^-A-Za-z0-9!#$%&'*+/=^_`{|}~.@]")) + QLatin1String(", not address :all :matches ") + fields
                      + QLatin1Char(' ') + SieveText::quotedList({QStringLiteral("*@*@*"), QStringLiteral("@*")}) + QLatin1Char(')'));
    }
    proofs.append(QLatin1String("address :all :comparator \"i;octet\" :regex ") + fields + QLatin1Char(' ') + keyList(expressions));
    const QString inAddress = proofs.size() == 1 ? proofs.first() : QLatin1String("anyof (") + proofs.join(QLatin1String(", ")) + QLatin1Char(')');
    return QLatin1String("allof (address :all :matches ") + fields + QLatin1Char(' ') + keyList(found) + QLatin1String(", ") + inAddress + QLatin1String(", ")
        + addressesAsWrittenTest(fields) + QLatin1Char(')');
}

QString SieveRuleWriter::emptyGroupTest(bool afterText)
{
    // A name of words without special characters or "=" (encoded words),
    // or a quoted one.
    const QString name = QStringLiteral("([^][()<>@,;:\\\".=[:space:][:cntrl:]]+([[:space:]]+[^][()<>@,;:\\\".=[:space:][:cntrl:]]+)*|\"[^\"\\=[:cntrl:]]*\")");
    require(QStringLiteral("regex"));
    // The ";" first: most headers have none, and the server then need not
    // run the expression.
    QString test = textTest(false, QStringLiteral(":regex"), SieveText::quoted(QStringLiteral("^[[:space:]]*") + name + QStringLiteral("[[:space:]]*:[[:space:]]*;[[:space:]]*$")));
    // The usual form, "name:;" with a name of words, passes the expression:
    // plain tests and one short expression, which also asks for a name of
    // more than blanks unless the header is known to hold a text.
    const QString odd = QStringLiteral("[][()<>@,\\\".=[:cntrl:]]") + (afterText ? QString() : QStringLiteral("|^[[:space:]]*:"));
    test = QLatin1String("anyof (allof (") + textTest(false, QStringLiteral(":matches"), SieveText::quoted(QStringLiteral("*:;"))) + QLatin1String(", not ")
        + textTest(false, QStringLiteral(":matches"), SieveText::quotedList({QStringLiteral("*:*:*"), QStringLiteral("*;*;*")})) + QLatin1String(", not ")
        + textTest(false, QStringLiteral(":regex"), SieveText::quoted(odd)) + QLatin1String("), ") + test + QLatin1Char(')');
    return QLatin1String("allof (") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral(";"))) + QLatin1String(", ") + test
        + QLatin1Char(')');
}

QString SieveRuleWriter::entriesKeptWholeTest()
{
    const QString address = QStringLiteral("[^][()<>@,;:\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\"[:space:][:cntrl:]]+");
    const QString word = QStringLiteral("([^][()<>@,;:\\\"[:space:][:cntrl:]]+|\"([^\"\\[:cntrl:]]|\\\\.)*\")");
    const QString entry = QLatin1Char('(') + word + QStringLiteral("([[:space:]]*") + word + QStringLiteral(")*[[:space:]]*<") + address + QStringLiteral(">|<")
        + address + QStringLiteral(">|") + address + QLatin1Char(')');
    require(QStringLiteral("regex"));
    return textTest(false,
                    QStringLiteral(":regex"),
                    SieveText::quoted(QStringLiteral("^[[:space:]]*") + entry + QStringLiteral("([[:space:]]*,[[:space:]]*") + entry
                                      + QStringLiteral(")*[[:space:]]*(,[[:space:]]*)?$")));
}

QString SieveRuleWriter::withoutUnreadableBytes(const QString &fields, const QStringList &encoded)
{
    require(QStringLiteral("encoded-character"));
    return QLatin1String("not header :contains ") + fields + QLatin1Char(' ') + keyListWithEncoded({}, encoded);
}

bool SieveRuleWriter::writeAddressContainsTest(SearchRule::Function function, const QStringList &texts)
{
    const QString field = SieveText::quoted(QString::fromLatin1(mRule.field()));
    const auto all = [&texts](const std::function<bool(const QString &)> &fits) {
        return std::all_of(texts.cbegin(), texts.cend(), fits);
    };
    // Texts that may lie in an address are looked for in the addresses,
    // where Sieve does not decode encoded words.
    const QString inAddresses = function == SearchRule::FuncContains ? addressHoldsTest(field, texts) : QString();
    if (function == SearchRule::FuncContains && all([](const QString &text) {
            return isPlainAddress(text) || !domainsOf({text}).isEmpty();
        })) {
        if (!inAddresses.isEmpty()) {
            mCode += inAddresses;
        } else {
            mCode += QLatin1String("allof (address :all :contains ") + field + QLatin1Char(' ') + keyList(texts) + QLatin1String(", ")
                + addressesAsWrittenTest(field) + QLatin1String(", ") + plainAddressesTest(field) + QLatin1Char(')');
        }
        return true;
    }
    if (function == SearchRule::FuncContains && all([](const QString &text) {
            return text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>')) && isPlainAddress(text.mid(1, text.size() - 2));
        })) {
        // An address in angle brackets is shown only after a name: on one
        // named mailbox, whose address Sieve reads as the one written.
        QStringList addresses;
        for (const QString &text : texts) {
            addresses.append(text.mid(1, text.size() - 2));
        }
        mCode += QLatin1String("allof (address :all :is ") + field + QLatin1Char(' ') + keyList(addresses) + QLatin1String(", ") + mailboxShapeTest(NamedMailbox)
            + QLatin1String(", ") + plainAddressesTest(field) + QLatin1Char(')');
        return true;
    }
    if (function == SearchRule::FuncEquals && all(isPlainAddress)) {
        // The address alone, bare or in angle brackets, is shown bare. The
        // server reads a name in encoded words that it decodes to nothing
        // but blanks (or a NUL, which it drops) as blanks before the
        // address: the text must start with it.
        mCode += QLatin1String("allof (address :all :is ") + field + QLatin1Char(' ') + keyList(texts) + QLatin1String(", ") + mailboxShapeTest(BareMailbox, false)
            + QLatin1String(", ") + plainAddressesTest(field) + QLatin1Char(')');
        return true;
    }
    const QString match = textTest(false, function == SearchRule::FuncEquals ? QStringLiteral(":is") : QStringLiteral(":contains"), keyList(texts));
    if (all([function](const QString &text) {
            return fitsStructuredHeaderTest(function, text);
        })) {
        // The text of a header whose entries the shown value keeps, of an
        // empty group, or of one mailbox whose name the shown value moves or
        // quotes (such texts hold no quote, blank at their ends or bracket
        // that could meet the change).
        // A text in ASCII form is never shown as written in an address.
        const bool mayBeInName = all([](const QString &text) {
            return !text.contains(QLatin1String("xn--"), Qt::CaseInsensitive);
        });
        // Plain tests before the long expressions, that every header they
        // accept passes: each entry kept whole holds an "@" outside quotes,
        // so a comma stands between two "@", at the end or in a quoted
        // name; the mailbox shapes with a comma or a comment hold one.
        const QString commaBetweenEntries = QLatin1String("anyof (not ") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral(",")))
            + QLatin1String(", ") + textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral("\""))) + QLatin1String(", ")
            + textTest(false,
                       QStringLiteral(":matches"),
                       SieveText::quotedList({QStringLiteral("*@*,*@*"), QStringLiteral("*,"), QStringLiteral("*, "), QStringLiteral("*,\t")}))
            + QLatin1Char(')');
        // The mailbox shapes with a comma or a comment first: a header
        // that holds neither fails them in one plain test, and one that
        // holds either is no named mailbox of the usual form, nor, mostly,
        // one that the other alternatives accept.
        const QString inText = QLatin1String("allof (") + match + QLatin1String(", anyof (allof (")
            + textTest(false, QStringLiteral(":contains"), SieveText::quotedList({QStringLiteral(","), QStringLiteral("(")})) + QLatin1String(", ")
            + plainAddressesInPartsTest(field) + QLatin1String(", ") + markedMailboxShapesTest({CommaNamedMailbox, CommentNamedMailbox}) + QLatin1String("), ")
            + (mayBeInName ? namedMailboxProof(field) + QLatin1String(", ") : QString()) + emptyGroupTest(true) + QLatin1String(", allof (not ")
            + textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral("("))) + QLatin1String(", ") + commaBetweenEntries
            + QLatin1String(", ") + asShownTests(false) + QLatin1String(", ") + entriesKeptWholeTest() + QLatin1String(")))");
        // Text outside ASCII without "@" or "." is mostly a name, and
        // rarely part of an address: the test of the text first, so that
        // where it holds the server need not read the addresses.
        const bool name = all([](const QString &text) {
            return !isAscii(text) && !text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('.'));
        });
        if (inAddresses.isEmpty()) {
            mCode += inText;
        } else {
            mCode += QLatin1String("anyof (") + (name ? inText + QLatin1String(", ") + inAddresses : inAddresses + QLatin1String(", ") + inText) + QLatin1Char(')');
        }
        return true;
    }
    if (all([](const QString &text) {
            return isPlainText(text, kUnstableInMailbox, true);
        })) {
        // Angle brackets and commas: only on one named mailbox, whose shown
        // value keeps them where the text has them. A name with a comma that
        // the server reads unquoted is shown quoted: there only texts that
        // do not reach the angle brackets past the added quote.
        const bool withinName = all([](const QString &text) {
            return !text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('>'));
        });
        mCode += QLatin1String("allof (") + match + QLatin1String(", ") + mailboxShapeTest(NamedMailbox | (withinName ? CommaNamedMailbox : 0))
            + QLatin1String(", ") + plainAddressesTest(field) + QLatin1Char(')');
        return true;
    }
    return false;
}

void SieveRuleWriter::writeTextTest(bool body)
{
    if (body) {
        require(QStringLiteral("body"));
    }
    if (mRule.isEmpty()) {
        unsupported(mRule.informationAboutNotValidRules());
        return;
    }
    if (!body && !SieveText::isValidHeaderName(mRule.field())) {
        unsupported(zvTr("\"%1\" is not a valid header name", QString::fromLatin1(mRule.field())));
        return;
    }
    const QString contents = mRule.contents();
    if (!SieveText::fitsQuotedString(contents)) {
        unsupported(zvTr("Contents with line breaks are not supported"));
        return;
    }

    const SearchRule::Function function = mRule.function();
    if (!body && isAddressHeader(mRule.field()) && hasSieveTest(function)) {
        writeAddressHeaderTest(function, contents);
        return;
    }
    const bool structured = !body && isStructuredHeader(mRule.field());
    if (structured && hasSieveTest(function) && !fitsStructuredHeaderTest(function, contents)) {
        unsupportedOnHeaderText(function);
        return;
    }
    QString arguments;
    QStringList keys;
    // True when the test of the text as written could accept an empty text,
    // which the rule never accepts.
    bool acceptsEmpty = false;
    bool caseInsensitive = true;
    switch (function) {
    case SearchRule::FuncContains:
    case SearchRule::FuncContainsNot:
        arguments = QStringLiteral(":contains");
        keys = {contents};
        break;
    case SearchRule::FuncEquals:
    case SearchRule::FuncNotEqual:
        arguments = QStringLiteral(":is");
        keys = {contents};
        break;
    case SearchRule::FuncRegExp:
    case SearchRule::FuncNotRegExp:
        if (!SieveText::isPortableRegExp(contents, body)) {
            unsupported(zvTr("The regular expression \"%1\" cannot be expressed in Sieve", contents));
            return;
        }
        require(QStringLiteral("regex"));
        arguments = QStringLiteral(":regex");
        keys = {contents};
        acceptsEmpty = QRegularExpression(contents).match(QString()).hasMatch();
        break;
    case SearchRule::FuncStartWith:
    case SearchRule::FuncNotStartWith:
        // Literal and with case, like the rule's own test.
        arguments = QStringLiteral(":comparator \"i;octet\" :matches");
        keys = {SieveText::literalWildcardKey(contents) + QLatin1Char('*')};
        caseInsensitive = false;
        break;
    case SearchRule::FuncEndWith:
    case SearchRule::FuncNotEndWith:
        arguments = QStringLiteral(":comparator \"i;octet\" :matches");
        keys = {QLatin1Char('*') + SieveText::literalWildcardKey(contents)};
        caseInsensitive = false;
        break;
    default:
        unsupportedFunction();
        return;
    }

    const bool negated = mRule.isNegated();
    if (negated && caseInsensitive && SieveText::hasNonAsciiCasedLetter(contents)) {
        unsupportedCaseRule(function);
        return;
    }

    const bool regExp = function == SearchRule::FuncRegExp || function == SearchRule::FuncNotRegExp;
    QStringList guards;
    // For an expression of the contents as literal text: the plain test that
    // the text holds them (or, for a negated test, one of the letters that
    // the expression folds to them), and the one that it is or starts with
    // them.
    QString plainHolds;
    QString plainExact;
    // Characters the header must not hold (see below), written as encoded
    // characters: a negated "contains" asks for them among its keys, any
    // other test in a guard.
    QStringList unreadable;
    if (!body) {
        // A header whose value starts on a continuation line keeps its
        // leading blanks on the server; the message layer drops them. Tests
        // that a leading blank may change allow for it where they can, or
        // leave such headers out.
        const bool startsWithBlank = contents.startsWith(QLatin1Char(' ')) || contents.startsWith(QLatin1Char('\t'));
        const bool equality = function == SearchRule::FuncEquals || function == SearchRule::FuncNotEqual;
        const bool start = function == SearchRule::FuncStartWith || function == SearchRule::FuncNotStartWith;
        if ((equality || start) && (negated || !startsWithBlank)) {
            require(QStringLiteral("regex"));
            arguments = caseInsensitive ? QStringLiteral(":regex") : QStringLiteral(":comparator \"i;octet\" :regex");
            keys = {QStringLiteral("^[[:space:]]*") + posixLiteral(contents) + (equality ? QStringLiteral("$") : QString())};
            // Plain tests that decide most headers the same way: a text
            // that does not hold the contents fails the expression, one
            // that is them or starts with them passes it. The expression
            // folds the case of letters outside ASCII that fold to ASCII
            // ones, which the plain test does not: such a letter is no
            // proof that the text does not hold the contents.
            const QString comparator = caseInsensitive ? QString() : QStringLiteral(":comparator \"i;octet\" ");
            QStringList absent = {contents};
            if (caseInsensitive) {
                absent += asciiFoldingLookalikes(contents);
            }
            plainHolds = textTest(false, comparator + QLatin1String(":contains"), keyList(absent));
            plainExact = equality ? textTest(false, comparator + QLatin1String(":is"), SieveText::quoted(contents))
                                  : textTest(false, comparator + QLatin1String(":matches"), SieveText::quoted(SieveText::literalWildcardKey(contents) + QLatin1Char('*')));
        } else if (regExp || (startsWithBlank && !negated)) {
            require(QStringLiteral("regex"));
            guards.append(QLatin1String("not ") + textTest(false, QStringLiteral(":regex"), SieveText::quoted(QStringLiteral("^[[:space:]]"))));
            // A text that every match holds: most headers do not hold it.
            if (const QString literal = requiredLiteralOf(contents); regExp && !literal.isEmpty()) {
                plainHolds = textTest(false, QStringLiteral(":contains"), keyList(QStringList{literal} + asciiFoldingLookalikes(literal)));
            }
        }
        // Bytes that are not UTF-8 the server reads as U+FFFD, the message
        // layer in another character set: contents outside ASCII, and a
        // negated expression, leave out a header that holds such bytes. A
        // NUL the server reads as U+FFFD too, the message layer as a blank,
        // which it drops at the value's edges: so does a negated test of its
        // start, end or whole value, or of contents with a blank. Such bytes
        // in an encoded word the message layer reads as "?": so does a
        // negated test of contents with a "?". A carriage
        // return that no line feed follows the server keeps, the message
        // layer drops, joining the words around it: a negated test leaves
        // out a header that holds one. A negated "contains" asks for none of
        // these nor the contents in one test.
        if (negated) {
            unreadable.append(QStringLiteral("${hex:0d}"));
        }
        if (!isAscii(contents) || (negated && (function != SearchRule::FuncContainsNot || contents.contains(QLatin1Char(' ')) || contents.contains(QLatin1Char('?'))))) {
            unreadable.append(QStringLiteral("${unicode:fffd}"));
        }
        if (!unreadable.isEmpty()) {
            require(QStringLiteral("encoded-character"));
            if (function != SearchRule::FuncContainsNot) {
                guards.append(withoutUnreadableBytes(SieveText::quoted(QString::fromLatin1(mRule.field())), unreadable));
                unreadable.clear();
            }
        }
        // An encoded word may hold a line break, where "." and "$" differ
        // between the two syntaxes: such a header is left out.
        if (regExp && !SieveText::isPortableRegExp(contents, true)) {
            require(QStringLiteral("encoded-character"));
            guards.append(QLatin1String("not ")
                          + textTest(false, QStringLiteral(":contains"), SieveText::quotedEncoded(QStringLiteral("${hex:0a}"))));
        }
    } else if (negated && regExp) {
        // The server's expression ends the raw body at a NUL, the message
        // layer reads on: a negated expression leaves out a body that holds
        // one.
        require(QStringLiteral("encoded-character"));
        guards.append(QLatin1String("not ") + textTest(true, QStringLiteral(":contains"), SieveText::quotedEncoded(QStringLiteral("${hex:00}"))));
    }
    // The test of the text first: where it fails, the server need not
    // compile the guards' expressions.
    QString test = textTest(body, arguments, keyListWithEncoded(keys, unreadable));
    QString notTest = QLatin1String("not ") + test;
    if (!plainHolds.isEmpty()) {
        notTest = QLatin1String("anyof (not ") + plainHolds + QLatin1String(", ") + notTest + QLatin1Char(')');
        const QString decided = plainExact.isEmpty() ? test : QString(QLatin1String("anyof (") + plainExact + QLatin1String(", ") + test + QLatin1Char(')'));
        test = QLatin1String("allof (") + plainHolds + QLatin1String(", ") + decided + QLatin1Char(')');
    }
    const QString guarded = guards.isEmpty() ? test : QLatin1String("allof (") + test + QLatin1String(", ") + guards.join(QLatin1String(", ")) + QLatin1Char(')');
    if (structured && !negated) {
        mCode += withoutComment(guarded);
        return;
    }
    if (!negated && !acceptsEmpty) {
        mCode += guarded;
        return;
    }
    // The rule never accepts an empty or missing text, so a negated test (and
    // one that would accept an empty text) also asks for a text to be there.
    const QString present = textTest(body, QStringLiteral(":matches"), SieveText::quoted(QStringLiteral("?*")));
    guards.prepend(present + QLatin1String(", ") + (negated ? notTest : test));
    mCode += QLatin1String("allof (") + guards.join(QLatin1String(", ")) + QLatin1Char(')');
}
}

void SearchRule::generateSieveScript(QStringList &requiredExtensions, QString &code) const
{
    const qsizetype start = code.size();
    SieveRuleWriter(*this, requiredExtensions, code).write();
    // A "$" before "{" in the rule's texts is written as an encoded
    // character, which the script must then allow.
    SieveText::requireEncodedCharacterFor(QStringView(code).mid(start), requiredExtensions);
}
