// Differential test of a pattern's Sieve form against its own matching: many
// generated patterns (fixed seed) run through a real Sieve interpreter
// (sieve-test) over messages of real shapes. A script may select fewer
// messages than the pattern (what Sieve cannot say stands as "false"), never
// more, except for the differences the README lists.

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include "searchsieverun.h"
#include "testitems.h"

#include "zvmime/message.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

#include <random>

using namespace Travik;

namespace
{
// One message of the corpus. The name appears in the failure text, so it should tell the samples
// apart; the raw bytes go unchanged both to the Sieve run and to the matching by the pattern.
struct Sample {
    const char *name;
    // A whole message: header lines ending in a bare "\n", an empty line, then the body.
    // headerCount() looks for "\n\n" to find where the header ends, so a sample written with
    // "\r\n" would have its body read as header.
    QByteArray raw;
};

// Builds the messages that the generated patterns run over. The list is returned by value, so
// sieveNeverSelectsMoreThanThePattern() takes it once and keeps it; its loops address a sample by
// its position there, the same index that the Sieve selections use.
QList<Sample> corpus()
{
    // Bytes outside ASCII stand here partly as hexadecimal escapes and partly as plain letters, so
    // this source has to stay UTF-8. A hexadecimal escape runs on over following hexadecimal
    // digits: "\xc5\xbfome" works because "o" is not one, while a letter from a to f there would
    // have to start a new string literal.
    return {
        {"comment-address",
         "From: barry@python.org (Barry A. Warsaw)\n"
         "To: Guido van Rossum <guido@python.org>\n"
         "Subject: Re: the release schedule\n"
         "Date: Tue, 15 Dec 2026 09:10:00 +0000\n"
         "Message-ID: <1.schedule@python.org>\n"
         "\n"
         "Please look at the schedule.\n"},
        {"folded-tab",
         "From: \"Alia Grant\" <alia@example.org>\n"
         "To: team@example.org\n"
         "Subject: alpha\n\tbeta gamma\n"
         "List-Id: Team list <team.lists.example.org>\n"
         "\n"
         "alpha beta\n"},
        {"folded-spaces",
         "From: Hans\n  Maier <m@example.com>\n"
         "To: a@example.com,\n  b@example.com\n"
         "Subject: one\n   two\n"
         "\n"
         "Short body.\n"},
        {"encoded-words",
         "From: =?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.de>\n"
         "To: =?iso-8859-1?q?Ren=E9?= <rene@example.fr>\n"
         "Subject: =?utf-8?b?R3LDvMOfZSBhdXMgS8O2bG4=?=\n"
         "Content-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: 8bit\n"
         "\n"
         "Grüße aus Köln, schöne Grüße.\n"},
        {"repeated-headers",
         "From: first@example.com\n"
         "From: second@example.com\n"
         "To: x@example.com\n"
         "Subject: first subject\n"
         "Subject: second subject\n"
         "\n"
         "Two of each.\n"},
        {"quoted-names",
         "From: \"Grant, Alia\" <alia@example.org>\n"
         "To: \"Jo \\\"JJ\\\" Smith\" <jo@example.org>, \"a\\\\b\" <ab@example.org>\n"
         "Cc: undisclosed-recipients:;\n"
         "Reply-To: <noreply@example.org>\n"
         "Subject: [list] Quoted (names) here\n"
         "\n"
         "Body with \"quotes\" and (parens).\n"},
        {"multipart",
         "From: Carol <carol@example.net>\n"
         "To: Dave <dave@example.net>\n"
         "Cc: Erin <erin@example.net>, frank@example.net\n"
         "Subject: Invoice 2026-12\n"
         "X-Spam-Flag: YES\n"
         "MIME-Version: 1.0\n"
         "Content-Type: multipart/mixed; boundary=\"b1\"\n"
         "\n"
         "--b1\n"
         "Content-Type: text/plain; charset=utf-8\n"
         "\n"
         "The invoice is attached.\n"
         "--b1\n"
         "Content-Type: application/pdf; name=\"invoice.pdf\"\n"
         "Content-Disposition: attachment; filename=\"invoice.pdf\"\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "JVBERi0xLjQKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K\n"
         "--b1--\n"},
        {"non-ascii-folds",
         "From: Kelvin <k@example.com>\n"
         "To: s@example.com\n"
         "Subject: \xc5\xbfome K\xe2\x84\xaa text \xc3\x89t\xc3\xa9\n"
         "Content-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: 8bit\n"
         "\n"
         "\xc3\xa9t\xc3\xa9 \xc5\xbf\n"},
        {"plain",
         "From: alice@example.com\n"
         "To: bob@example.com\n"
         "Subject: lunch\n"
         "Organization: Example Inc\n"
         "\n"
         "Lunch at noon? quarterly zebra\n"},
        {"no-subject",
         "From: Bob <bob@example.com>\n"
         "To: alice@example.com\n"
         "\n"
         "No subject here.\n"},
        // Address headers whose shown value differs from their text.
        {"bare-angle-address",
         "From: <boss@example.com>\n"
         "To: <b@example.org>\n"
         "Cc: John<j@example.com>\n"
         "Subject: angle\n"
         "\n"
         "Only addresses.\n"},
        {"trailing-comma",
         "From: boss@example.com,\n"
         "To: b@example.org,\n"
         "Cc: <c@example.org>,\n"
         "Subject: comma\n"
         "\n"
         "Lists ending in a comma.\n"},
        {"group-syntax",
         "From: Boss: boss@example.com;\n"
         "To: Team: b@example.org, \"Smith, John\" <john@example.com>;\n"
         "Cc: undisclosed-recipients:;\n"
         "Subject: group\n"
         "\n"
         "Groups.\n"},
        {"quoted-pairs",
         "From: a@b.example (boss\\man)\n"
         "To: \"boss\\man\" <a@b.example>\n"
         "Cc: x@example.com (boss(man))\n"
         "Subject: pairs\n"
         "\n"
         "Quoted pairs.\n"},
        {"names-with-commas",
         "From: \"Smith, John\" <john@example.com>\n"
         "To: Alice <alice@example.com>, bob@example.com, \"Smith, John\" <john@example.com>\n"
         "Cc: Smith, John <john@example.com>\n"
         "Reply-To: John Q. Smith <jqs@example.com>\n"
         "Subject: commas\n"
         "\n"
         "Names with commas.\n"},
        {"empty-names",
         "From: \"\" <empty@example.com>\n"
         "To: \" \" <blank@example.com>\n"
         "Cc: \"x\"@example.com\n"
         "Subject: empty names\n"
         "\n"
         "Empty names.\n"},
        {"encoded-address-names",
         "From: \"=?utf-8?q?J=C3=BCrgen?=\" <j@example.de>\n"
         "To: =?utf-8?q?Smith=2C_John?= <john@example.com>\n"
         "Cc: =?utf-8?q?John_Q=2E_Smith?= <jqs@example.com>\n"
         "Subject: encoded names\n"
         "\n"
         "Encoded names.\n"},
        {"newsletter",
         "From: newsletter@shop.example.com\n"
         "To: me@example.com, B <b@EXAMPLE.org>\n"
         "Reply-To: News Letter <newsletter@mail.example.com>\n"
         "Subject: offers\n"
         "List-Id: <offers.shop.example.com>\n"
         "\n"
         "Offers.\n"},
    };
}

// Texts that rule contents are drawn from: parts of the corpus' values and
// awkward ones.
const QStringList &contentsPool()
{
    // The awkward entries hold characters with a meaning of their own in Sieve: "*" and "?" are
    // wildcards of a :matches test, and the backslash and the quote have to be escaped in a quoted
    // string. Others differ from a sample only in blanks or case, such as "alpha beta" against the
    // subject folded with a tab, or "yes" against "YES". The list is static because pick() hands
    // out references into it.
    static const QStringList pool = {
        QStringLiteral("barry"),
        QStringLiteral("Barry A. Warsaw"),
        QStringLiteral("python.org"),
        QStringLiteral("barry@python.org"),
        QStringLiteral("\"Barry A. Warsaw\" <barry@python.org>"),
        QStringLiteral("("),
        QStringLiteral("Warsaw"),
        QStringLiteral("Guido van Rossum <guido@python.org>"),
        QStringLiteral("guido"),
        QStringLiteral("alpha beta"),
        QStringLiteral("alpha beta gamma"),
        QStringLiteral("alpha\tbeta"),
        QStringLiteral("one two"),
        QStringLiteral("one   two"),
        QStringLiteral("Hans Maier"),
        QStringLiteral("Hans"),
        QStringLiteral("Maier"),
        QStringLiteral("b@example.com"),
        QStringLiteral("a@example.com, b@example.com"),
        QStringLiteral("Jürgen"),
        QStringLiteral("MÜLLER"),
        QStringLiteral("René"),
        QStringLiteral("Grüße aus Köln"),
        QStringLiteral("grüße"),
        QStringLiteral("first"),
        QStringLiteral("second subject"),
        QStringLiteral("second@example.com"),
        QStringLiteral("Grant, Alia"),
        QStringLiteral("Grant"),
        QStringLiteral("Alia"),
        QStringLiteral("JJ"),
        QStringLiteral("Jo JJ Smith"),
        QStringLiteral("a\\b"),
        QStringLiteral("undisclosed"),
        QStringLiteral("noreply"),
        QStringLiteral("<noreply@example.org>"),
        QStringLiteral("[list]"),
        QStringLiteral("(names)"),
        QStringLiteral("Invoice"),
        QStringLiteral("invoice 2026-12"),
        QStringLiteral("YES"),
        QStringLiteral("yes"),
        QStringLiteral("Erin"),
        QStringLiteral("frank@example.net"),
        QStringLiteral("Dave <dave@example.net>"),
        QStringLiteral("some"),
        QStringLiteral("kelvin"),
        QStringLiteral("été"),
        QStringLiteral("ÉTÉ"),
        QStringLiteral("lunch"),
        QStringLiteral("Example Inc"),
        QStringLiteral("quarterly zebra"),
        QStringLiteral("team.lists.example.org"),
        QStringLiteral("*"),
        QStringLiteral("?"),
        QStringLiteral("\\"),
        QStringLiteral("\""),
        QStringLiteral(" "),
        QStringLiteral("e"),
        QStringLiteral("com"),
        QStringLiteral("example.com>"),
        QStringLiteral("2026"),
        QStringLiteral("Tue, 15 Dec 2026"),
        QStringLiteral("schedule@python.org"),
        QStringLiteral("boss@example.com"),
        QStringLiteral("<boss@example.com>"),
        QStringLiteral("bossman"),
        QStringLiteral("b@example.org"),
        QStringLiteral("Smith, John"),
        QStringLiteral("\"Smith, John\" <john@example.com>"),
        QStringLiteral("Smith, John <john@example.com>"),
        QStringLiteral("<john@example.com>"),
        QStringLiteral("John <j@example.com>"),
        QStringLiteral("John<j@example.com>"),
        QStringLiteral("Smith <jqs@example.com>"),
        QStringLiteral("<empty@example.com>"),
        QStringLiteral("<blank@example.com>"),
        QStringLiteral("j@example.de"),
        QStringLiteral("Jürgen\" <j@example.de>"),
        QStringLiteral("@example.com"),
        QStringLiteral("@example.org"),
        QStringLiteral("example.org"),
        QStringLiteral("newsletter@"),
        QStringLiteral("News Letter"),
        QStringLiteral("Boss"),
        QStringLiteral("x@example.com"),
        QStringLiteral("me@example.com"),
    };
    return pool;
}

// Expressions for the two regular expression functions, kept apart from the plain contents because
// a text such as "(" is not a valid expression. They are drawn as they stand, without the change
// of case that rule() gives to some plain contents.
const QStringList &regExpPool()
{
    // Several entries probe the edges of matching. "x*" also matches the empty string and so holds
    // on text without an "x", "^$" holds on an empty value, and "^.{3}$" and "^.{5}$" depend on
    // how characters are counted: "YES" has three, "lunch" five. Those beginning with "^.*" or
    // with a group such as "(^|[^a-zA-Z])" look for an address anywhere in a header or after an
    // edge.
    static const QStringList pool = {
        QStringLiteral("^re:"),
        QStringLiteral("warsaw"),
        QStringLiteral("b\\>"),
        QStringLiteral("\\<alpha"),
        QStringLiteral("^.{3}$"),
        QStringLiteral("^.{5}$"),
        QStringLiteral("[a-z]+@example\\.com"),
        QStringLiteral("org$"),
        QStringLiteral("^[^@]+$"),
        QStringLiteral("(alpha|one) +(beta|two)"),
        QStringLiteral("gr..e"),
        QStringLiteral("\\(names\\)"),
        QStringLiteral("x*"),
        QStringLiteral("^$"),
        QStringLiteral("\\bfirst\\b"),
        QStringLiteral("inv.ice"),
        QStringLiteral("^\"?barry"),
        QStringLiteral("@(shop|mail)\\.example\\.com"),
        QStringLiteral("@example\\.(com|org)"),
        QStringLiteral("^.*@example\\.org"),
        QStringLiteral("^.*boss@example\\.com"),
        QStringLiteral("^.*<john@example\\.com>"),
        QStringLiteral("^.*Smith, John"),
        QStringLiteral(".*bossman"),
        QStringLiteral("^.*newsletter@shop.example.com"),
        QStringLiteral("^.*(boss|john)@example\\.com"),
        QStringLiteral("(^|[^-a-zA-Z0-9_.])b@example\\.org"),
        QStringLiteral("(^|[^a-zA-Z])(me|boss)@example\\.com"),
    };
    return pool;
}

// Fields that rules are drawn for: header names, and the special fields written in angle brackets.
// documentedDifference() tells the two kinds apart by the leading "<".
const QList<QByteArray> &fieldPool()
{
    // An entry that stands twice is drawn twice as often. Of the 20 entries "From", "To" and "Cc"
    // have two each, so each of them comes up in one rule of ten, and "<size>" in one of twenty.
    // The lower-case "subject" and "from" test that a header name matches in any case.
    static const QList<QByteArray> pool = {
        "Subject", "From", "To", "Cc", "Reply-To", "List-Id", "X-Spam-Flag", "Organization", "Date", "Message-ID",
        "subject", "from",  "<body>", "<message>", "<any header>", "<recipients>", "<size>", "From", "To", "Cc",
    };
    return pool;
}

// Functions for rules on text fields. The "<size>" field takes its functions from sizeFunctions()
// instead, since its contents are numbers.
const QList<SearchRule::Function> &textFunctions()
{
    // Regular expression functions are 2 of these 13, and for them rule() takes its contents from
    // regExpPool(). FuncGreater and FuncLess stand here too, so they also meet contents that are
    // not numbers.
    static const QList<SearchRule::Function> functions = {
        SearchRule::FuncContains,   SearchRule::FuncContainsNot, SearchRule::FuncEquals,      SearchRule::FuncNotEqual,
        SearchRule::FuncRegExp,     SearchRule::FuncNotRegExp,   SearchRule::FuncStartWith,   SearchRule::FuncNotStartWith,
        SearchRule::FuncEndWith,    SearchRule::FuncNotEndWith,  SearchRule::FuncGreater,     SearchRule::FuncLess,
        SearchRule::FuncIsInAddressbook,
    };
    return functions;
}

// Comparisons for the "<size>" field. Both the strict and the inclusive forms are present, so a
// boundary that is off by one between the pattern and its Sieve can show.
const QList<SearchRule::Function> &sizeFunctions()
{
    static const QList<SearchRule::Function> functions = {
        SearchRule::FuncEquals, SearchRule::FuncNotEqual, SearchRule::FuncGreater, SearchRule::FuncGreaterOrEqual,
        SearchRule::FuncLess,   SearchRule::FuncLessOrEqual,
    };
    return functions;
}

// Draws random search patterns from the pools above. All choices come from one random engine, so
// the seed and the order of the calls fix the whole sequence: a further draw anywhere in rule() or
// pattern() changes the patterns that follow it. The n-th pattern depends on the draws before it,
// not on how many patterns are asked for in total.
class PatternGenerator
{
public:
    // The same seed repeats a run on the same standard library. The numbers of std::mt19937 are
    // fixed by the C++ standard, but the way std::uniform_int_distribution maps them to a range is
    // left to the library, so another platform may draw other patterns from the same seed.
    explicit PatternGenerator(unsigned seed)
        : mRandom(seed)
    {
    }

    // Returns a reference into the given list, not a copy, so the list has to outlive the use of
    // the result. The pools are static and meet this; a temporary list would leave the reference
    // dangling.
    template<typename List>
    const auto &pick(const List &list)
    {
        // Both bounds of the distribution are inclusive, hence the size less one. The list must
        // not be empty: the range would then be 0 to -1, which the distribution does not allow.
        return list.at(std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(mRandom));
    }

    // Both ends are included: number(0, 4) gives one of five values, and number(0, 1) is a coin
    // toss. The low end must not be above the high one.
    int number(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(mRandom);
    }

    // Draws the field first, because the field decides which functions and contents fit it:
    // numbers for "<size>", expressions for the regular expression functions, and plain texts for
    // the other functions.
    SearchRule::Ptr rule()
    {
        const QByteArray field = pick(fieldPool());
        if (field == "<size>") {
            // Round sizes in bytes that the comparison is placed near. The 0 lets a limit fall at
            // or below zero.
            static const QList<int> sizes = {0, 100, 150, 200, 250, 300, 400, 1000};
            // The shift of up to two bytes moves the limit off the round number: 200 becomes one
            // of 198 to 202, and 0 can become -2, so a negative limit is among the contents tried.
            // The number is turned into text because a rule holds its contents as a string.
            return SearchRule::createInstance(field, pick(sizeFunctions()), QString::number(pick(sizes) + number(-2, 2)));
        }
        const SearchRule::Function function = pick(textFunctions());
        QString contents;
        // Plain functions must not draw from regExpPool() and regular expressions not from
        // contentsPool(): an entry such as "(" or "[list]" means something else as an expression,
        // or is no valid one.
        if (function == SearchRule::FuncRegExp || function == SearchRule::FuncNotRegExp) {
            contents = pick(regExpPool());
        } else {
            contents = pick(contentsPool());
            // One plain text in five is upper-cased to test matching without regard to case.
            // QString::toUpper() can change more than single letters: "Grüße aus Köln" becomes
            // "GRÜSSE AUS KÖLN", one character longer. Expressions are left out, since "\bfirst\b"
            // would become "\BFIRST\B", where the escapes have the opposite meaning.
            if (number(0, 4) == 0) {
                contents = contents.toUpper();
            }
        }
        return SearchRule::createInstance(field, function, contents);
    }

    // Builds one pattern of one to three rules joined by either operator. The name carries the
    // index, counted from 0, which is also the position that the Sieve selections use for the
    // pattern.
    SearchPattern pattern(int index)
    {
        SearchPattern p;
        p.setName(QStringLiteral("pattern %1").arg(index));
        // The operator is drawn for a pattern of one rule as well, where both give the same
        // result. The draw still has to happen, else the rules after it would come out differently
        // for the same seed.
        p.setMatchOperator(number(0, 1) ? SearchPattern::MatchAnyOf : SearchPattern::MatchAllOf);
        // The number of rules is drawn once, as the start value of the loop, which then counts
        // down to zero. Drawing it in the condition would take a new number in each round.
        for (int i = number(1, 3); i > 0; --i) {
            p.append(rule());
        }
        return p;
    }

private:
    // The state shared by all draws. Copying a generator would copy this state too, and both
    // copies would then give the same patterns.
    std::mt19937 mRandom;
};

// The header lines of a raw message with the given name, unfolded.
int headerCount(const QByteArray &raw, const QByteArray &name)
{
    // The header ends at the first empty line. A message without one counts as header throughout,
    // so the search still sees its last line.
    const qsizetype end = raw.indexOf("\n\n");
    const QList<QByteArray> lines = raw.left(end < 0 ? raw.size() : end).split('\n');
    int count = 0;
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // A line starting with a blank or tab continues the line before and is not a header of its
        // own, even when it holds a colon. The colon must come after at least one character, which
        // rules out lines without a colon (-1) and with an empty name (0). Trimming lets "From :
        // x" count as "From". On the sample "repeated-headers" the name "from" gives 2.
        if (colon > 0 && !line.startsWith(' ') && !line.startsWith('\t') && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            ++count;
        }
    }
    return count;
}

// True when the text holds a letter outside ASCII whose case variants reach
// ASCII (the long s, the Kelvin sign): Sieve's comparators fold only ASCII.
bool hasFoldingOutsideAscii(const QString &text)
{
    for (QChar c : text) {
        // Three mappings are tried because letters reach ASCII in different ways: the long s folds
        // to "s", the Kelvin sign lowers to "k", and the dotless i gives "I" only when
        // upper-cased. Letters such as "é" stay outside ASCII in each mapping and do not count,
        // and ASCII characters are skipped by the first condition.
        if (c.unicode() >= 0x80 && (c.toCaseFolded().unicode() < 0x80 || c.toLower().unicode() < 0x80 || c.toUpper().unicode() < 0x80)) {
            return true;
        }
    }
    return false;
}

// Tells whether any byte is outside ASCII, whatever character set the bytes are in. Encoded words
// consist of ASCII characters, so "=?utf-8?q?J=C3=BCrgen?=" does not count although it shows a
// letter outside ASCII.
bool hasNonAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        // The cast is needed where char is signed: the byte 0xC3 is -61 there, and a plain
        // comparison with 0x80 would never hold.
        if (uchar(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Tells text in UTF-8 from bytes in another character set such as Latin-1: "J\xc3\xb6rg" passes,
// while "J\xf6rg" does not, because 0xF6 starts no valid sequence.
bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The string looks unused but does the work: decode() returns an object that converts the
    // bytes only when it is assigned to a string. Without this assignment hasError() would be
    // asked before anything was decoded.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Why Sieve may select a message that the pattern does not, when the README
// documents it; empty when nothing explains it.
QString documentedDifference(const SearchPattern &pattern, const QByteArray &raw)
{
    // The first rule with a reason explains the pattern as a whole, without a check that this rule
    // is the one that made the two results differ. A new reason added here therefore excuses
    // entire patterns in all the tests that call this function, so it should be as narrow as
    // possible.
    for (const SearchRule::Ptr &rule : pattern) {
        const QByteArray field = rule->field();
        const bool header = !field.startsWith('<');
        // Header names are compared without regard to case, so a rule on "from" is covered as
        // well. With the sample "repeated-headers" a rule on "From" or "Subject" finds 2 and is
        // excused, while one on "To" finds 1 and goes on to the checks below.
        if (header && headerCount(raw, field) > 1) {
            return QStringLiteral("repeated header ") + QString::fromLatin1(field);
        }
        if (qstricmp(field.constData(), "<recipients>") == 0) {
            // The three headers are counted one by one: a message with one "To" and one "Cc"
            // repeats nothing, although the field covers both.
            for (const QByteArray &name : {QByteArray("To"), QByteArray("Cc"), QByteArray("Bcc")}) {
                if (headerCount(raw, name) > 1) {
                    return QStringLiteral("repeated header ") + QString::fromLatin1(name);
                }
            }
        }
        const SearchRule::Function f = rule->function();
        // The negated functions for which the fold of a letter matters here. The negated
        // starts-with and ends-with functions are not in the list, so a difference in those is
        // reported instead of excused.
        const bool caseInsensitive = f == SearchRule::FuncContainsNot || f == SearchRule::FuncNotEqual || f == SearchRule::FuncNotRegExp;
        if (rule->isNegated() && caseInsensitive && hasFoldingOutsideAscii(QString::fromUtf8(raw))) {
            return QStringLiteral("letters outside ASCII that fold to ASCII");
        }
        // A Sieve regular expression counts bytes. Bytes that are not UTF-8
        // the server reads as U+FFFD, the message layer in another character
        // set: a negated expression must leave such text out.
        if ((f == SearchRule::FuncRegExp || (f == SearchRule::FuncNotRegExp && isUtf8(raw))) && hasNonAscii(raw)) {
            // The expression without negation is excused on any bytes outside ASCII, the negated
            // one only when the whole message is valid UTF-8. With "J\xf6rg" in Latin-1 a negated
            // expression gets no excuse, and a selection by Sieve alone is a failure.
            return QStringLiteral("regular expression on text outside ASCII");
        }
    }
    return QString();
}

// One line of text for a pattern, used in the failure messages. It leaves out the pattern's name,
// so a generated pattern is known by its rules there, not by its index.
QString describe(const SearchPattern &pattern)
{
    QStringList rules;
    for (const SearchRule::Ptr &rule : pattern) {
        rules.append(rule->asString());
    }
    // An operator other than MatchAnyOf is shown as "all of". The words stand in front of a single
    // rule too.
    return (pattern.matchOperator() == SearchPattern::MatchAnyOf ? QStringLiteral("any of: ") : QStringLiteral("all of: ")) + rules.join(QStringLiteral(" | "));
}
}

// Compares Sieve with the pattern on generated patterns and on tables of awkward input. Qt Test
// runs the private slots in the order of their declaration, and a slot named after a test with
// "_data" added fills that test's rows before it runs. The two table tests on shapes and bodies
// ask for a verdict on one rule and one message and accept no documented difference; the others
// run many patterns in one script, and those that go through verifyNeverBroader() do accept them.
// Helpers belong outside the slots section, else they would run as tests.
class SearchSieveDiffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sieveNeverSelectsMoreThanThePattern();
    void addressHeaderShapes_data();
    void addressHeaderShapes();
    void oddAddressHeaders_data();
    void oddAddressHeaders();
    void oddTextHeaders_data();
    void oddTextHeaders();
    void oddBodies_data();
    void oddBodies();
    void encodedCharacterLookalikes();
    void usualMailboxShapesNeverBroader();

private:
    // Runs the patterns' Sieve over the messages (each of the kind named at
    // its index): the script compiles and selects no message that the
    // pattern leaves alone, but for the README's differences.
    static void verifyNeverBroader(const QList<SearchPattern> &patterns, const QList<QByteArray> &messages, const QStringList &kinds);
};

namespace
{
// Completes one header to a whole message. The header comes without its final line break, and it
// may hold a fold, which is then part of the value. "From: <boss>" becomes "From: <boss>\nSubject:
// shapes\n\nBody.\n". The table of addressHeaderShapes_data() and the test itself both build their
// message here, so that they mean the same bytes.
QByteArray shapesMessage(const QByteArray &header)
{
    return header + "\nSubject: shapes\n\nBody.\n";
}
}

// Rules on address headers whose shown value is not the header's text (the
// address without its angle brackets, a list without its last comma, a name
// without its quoted pairs), each on a message the rule leaves alone.
void SearchSieveDiffTest::addressHeaderShapes_data()
{
    // The columns have to agree in name and type with the QFETCH lines of addressHeaderShapes(),
    // since Qt Test looks the values up by name and checks the type when the test runs.
    QTest::addColumn<QByteArray>("field");
    // The function goes through the table as an int and is cast back in the test, so the column
    // has a type that Qt Test knows without further registration.
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QByteArray>("header");

    // The table is laid out as rows of a rule (field, function, contents) and the header line it
    // is judged on. A new row must be one that the pattern does not match, otherwise the first
    // check of the test fails, whatever Sieve does. For "<recipients>" the header is a real one,
    // such as "To" or "Cc".
    const struct {
        const char *name;
        const char *field;
        SearchRule::Function function;
        const char *contents;
        QByteArray header;
    } rows[] = {
        {"not-equal, address in angle brackets", "From", SearchRule::FuncNotEqual, "boss@example.com", "From: <boss@example.com>"},
        {"not-equal, address before a trailing comma", "To", SearchRule::FuncNotEqual, "b@example.org", "To: b@example.org,"},
        {"not-equal, bracketed address before a trailing comma", "To", SearchRule::FuncNotEqual, "b@example.org", "To: <b@example.org>,"},
        {"not-equal, address in other case", "Cc", SearchRule::FuncNotEqual, "B@Example.ORG", "Cc: <b@example.org>"},
        {"not-equal, a word in angle brackets", "From", SearchRule::FuncNotEqual, "boss", "From: <boss>"},
        {"contains-not, quoted pair in a comment", "From", SearchRule::FuncContainsNot, "bossman", "From: a@b.example (boss\\man)"},
        {"contains-not, quoted pair in a quoted name", "From", SearchRule::FuncContainsNot, "bossman", "From: \"boss\\man\" <a@b.example>"},
        {"contains angle address, no name", "From", SearchRule::FuncContains, "<boss@example.com>", "From: <boss@example.com>"},
        {"contains angle address, empty quoted name", "From", SearchRule::FuncContains, "<boss@example.com>", "From: \"\" <boss@example.com>"},
        {"contains angle address, blank quoted name", "From", SearchRule::FuncContains, "<boss@example.com>", "From: \"  \" <boss@example.com>"},
        {"contains name and address without a blank", "From", SearchRule::FuncContains, "John<j@example.com>", "From: John<j@example.com>"},
        {"contains name and address, name with a dot", "From", SearchRule::FuncContains, "Smith <j@example.com>", "From: John Q. Smith <j@example.com>"},
        {"contains comma of two addresses", "To", SearchRule::FuncContains, "a@example.com,b@example.com", "To: a@example.com,b@example.com"},
        {"ends with domain, in a group", "To", SearchRule::FuncEndWith, "@example.org", "To: Team: b@example.org;"},
        {"ends with domain, other case", "From", SearchRule::FuncEndWith, "@example.com", "From: boss@EXAMPLE.com"},
        {"domain regexp, with the domain at the end", "From", SearchRule::FuncRegExp, "@(shop|mail)\\.example\\.com$", "From: A <a@shop.example.com>"},
        {"recipients, quoted local part", "<recipients>", SearchRule::FuncContains, "b@example.org", "To: \"b\"@example.org"},
        {"recipients, quoted local part and blanks", "<recipients>", SearchRule::FuncContains, "b@example.org", "Cc: \"b\"  @example.org"},
        {"address after an edge, quoted local part", "To", SearchRule::FuncRegExp, "(^|[^a-zA-Z])b@example\\.org", "To: \"b\"@example.org"},
        {"ends with, a header the address test may not name", "Disposition-Notification-To", SearchRule::FuncEndWith, "corp.example",
         "Disposition-Notification-To: John <boss@corp.example>"},
        {"contains angle address, encoded local part", "From", SearchRule::FuncContains, "<boss@corp.example>", "From: John <=?utf-8?q?boss?=@corp.example>"},
        {"equals name and address, encoded local part", "From", SearchRule::FuncEquals, "John <boss@corp.example>",
         "From: John <=?utf-8?q?boss?=@corp.example>"},
        {"regexp of an address anywhere, encoded local part", "From", SearchRule::FuncRegExp, "^.*boss@corp\\.example",
         "From: John <=?utf-8?q?boss?=@corp.example>"},
        {"contains address, encoded local part", "From", SearchRule::FuncContains, "boss@corp.example", "From: John <=?utf-8?q?boss?=@corp.example>"},
        {"starts with a name, whole mailbox encoded", "From", SearchRule::FuncStartWith, "John",
         "From: =?utf-8?q?John_Smith_=3Cboss=40corp=2Eexample=3E?="},
        {"contains name with a comma, encoded with its quotes", "From", SearchRule::FuncContains, "Smith, John",
         "From: =?utf-8?q?=22Smith=2C_John=22_=3Cboss=40corp=2Eexample=3E?="},
        {"contains angle address, name of a no-break space", "From", SearchRule::FuncContains, "<boss@corp.example>",
         "From: =?utf-8?q?=C2=A0?= <boss@corp.example>"},
        {"sender ends with a domain, named mailbox", "Sender", SearchRule::FuncEndWith, "@vger.kernel.org",
         "Sender: LKML Owner <linux-kernel-owner@vger.kernel.org>"},
        {"not-equal, trailing dot", "From", SearchRule::FuncNotEqual, "boss@corp.example", "From: boss@corp.example."},
        {"not-equal, no closing bracket", "From", SearchRule::FuncNotEqual, "boss@corp.example", "From: <boss@corp.example"},
        {"not-equal, comment and no closing bracket", "From", SearchRule::FuncNotEqual, "boss@corp.example", "From: (Accounting) <boss@corp.example"},
        {"not-equal, NUL after the address", "From", SearchRule::FuncNotEqual, "boss@corp.example", QByteArray("From: boss@corp.example\0", 24)},
        {"not-equal, no-break space after the address", "From", SearchRule::FuncNotEqual, "boss@corp.example", "From: boss@corp.example\xc2\xa0"},
        {"contains-not, comment in the local part", "From", SearchRule::FuncContainsNot, "boss@corp.example", "From: John Smith <boss(x)@corp.example>"},
        {"not-equal, comment in the local part", "From", SearchRule::FuncNotEqual, "boss@corp.example", "From: boss(x)@corp.example"},
        {"not-equal, blanks around the at sign", "From", SearchRule::FuncNotEqual, "boss@corp.example", "From: boss @ corp.example"},
        {"not-equal, NUL after the at sign", "From", SearchRule::FuncNotEqual, "boss@corp.example", QByteArray("From: boss@\0corp.example", 24)},
        {"not-equal, carriage return in the domain", "From", SearchRule::FuncNotEqual, "boss@corp.example", "From: boss@corp.ex\rample"},
        {"contains-not, blanks in the address", "From", SearchRule::FuncContainsNot, "corp.example", "From: boss @ corp . example"},
        {"contains-not, fold in the address", "From", SearchRule::FuncContainsNot, "@corp.example", "From: John <boss@corp.\n example>"},
        {"contains-not, carriage return inside a word", "From", SearchRule::FuncContainsNot, "John", "From: Jo\rhn <boss@corp.example>"},
        {"contains-not, blank before the at sign", "From", SearchRule::FuncContainsNot, "boss@corp.example", "From: boss @corp.example"},
        {"contains-not, blank after the at sign", "From", SearchRule::FuncContainsNot, "boss@corp.example", "From: John <boss@ corp.example>"},
        {"contains-not, blank before a dot", "From", SearchRule::FuncContainsNot, "corp.example", "From: boss@corp .example"},
        {"contains-not, tab before a dot", "From", SearchRule::FuncContainsNot, "corp.example", "From: boss@corp\t.example"},
        {"contains-not, NUL after the at sign", "From", SearchRule::FuncContainsNot, "boss@corp.example", QByteArray("From: boss@\0corp.example", 24)},
        {"contains-not, blank in a domain literal", "From", SearchRule::FuncContainsNot, "1020", "From: boss@[10 20]"},
        {"contains-not, two quoted strings in a word", "From", SearchRule::FuncContainsNot, "John", "From: \"Jo\"\"hn\" <boss@corp.example>"},
        {"contains-not, comment inside the domain and after the address", "From", SearchRule::FuncContainsNot, "corp.example",
         "From: boss@corp(x).example (John)"},
        {"contains-not, quotes inside a word", "From", SearchRule::FuncContainsNot, "John", "From: Jo\"hn\" <boss@corp.example>"},
        {"contains-not, name shown as encoded words", "From", SearchRule::FuncContainsNot, "UTF-8", "From: \"Price =?x\" <boss@corp.example>"},
        {"contains-not of a CJK name, that name encoded", "To", SearchRule::FuncContainsNot, "\u5c71\u7530", "To: =?utf-8?b?5bGx55Sw?= <yamada@example.jp>"},
        {"recipients, comment and no closing bracket", "<recipients>", SearchRule::FuncContains, "Accounting", "To: (Accounting) <boss@corp.example"},
        {"ends with a trailing dot", "From", SearchRule::FuncEndWith, "example.", "From: boss@corp.example."},
        {"contains a trailing dot", "From", SearchRule::FuncContains, "corp.example.", "From: John <boss@corp.example.>"},
        {"contains the address after a semicolon", "From", SearchRule::FuncContains, "bad.example", "From: boss@corp.example; evil@bad.example"},
        {"contains the domain of a route", "From", SearchRule::FuncContains, "relay.example", "From: John <@relay.example:boss@corp.example>"},
        {"contains part of a domain in its ASCII form", "From", SearchRule::FuncContains, "kva.example", "From: John <boss@xn--bcher-kva.example>"},
        {"contains an address with a domain in its ASCII form", "From", SearchRule::FuncContains, "boss@xn--bcher-kva.example",
         "From: boss@xn--bcher-kva.example"},
    };
    // Collects the same rules and messages that the rows hold, in the form that judgeAhead()
    // takes.
    QList<SearchSieveRun::RuleCase> cases;
    for (const auto &row : rows) {
        QTest::newRow(row.name) << QByteArray(row.field) << int(row.function) << QString::fromUtf8(row.contents) << row.header;
        // The case has to equal what the test later passes to judgeOneRule() for this row: the
        // same field, function and contents, and the message completed by shapesMessage(), not the
        // bare header. The contents are decoded from UTF-8 in both places, which matters for the
        // row with the CJK name.
        cases.append({QByteArray(row.field), row.function, QString::fromUtf8(row.contents), shapesMessage(row.header)});
    }
    // Called once after the loop with all the cases. Qt Test runs this function before the first
    // row, so the call comes ahead of the single judgements.
    SearchSieveRun::judgeAhead(cases);
}

// Judges one row of the table: the rule's own verdict on the message, then that of its Sieve.
// Unlike verifyNeverBroader(), it does not ask documentedDifference(), so a row may not rely on a
// difference from the README.
void SearchSieveDiffTest::addressHeaderShapes()
{
    QFETCH(QByteArray, field);
    QFETCH(int, function);
    QFETCH(QString, contents);
    QFETCH(QByteArray, header);

    const QByteArray raw = shapesMessage(header);
    const SearchSieveRun::OneRule judged =
        SearchSieveRun::judgeOneRule(field, SearchRule::Function(function), contents, raw);
    // Checked first because the rest depends on it: if the pattern selected the message itself, a
    // selection by Sieve would be correct and the row would prove nothing.
    QVERIFY2(!judged.byPattern, "the row's message is meant to be one the rule leaves alone");
    // An error has to be ruled out before the last check. Without this line a run that failed
    // could look like a message that Sieve did not select, and the row would pass.
    QVERIFY2(judged.error.isEmpty(), qPrintable(judged.error));
    QVERIFY2(!judged.bySieve, qPrintable(QStringLiteral("Sieve selects it: ") + judged.code));
}

// Negated rules on bodies that the server and the message layer read
// differently, each on a message the rule leaves alone.
void SearchSieveDiffTest::oddBodies_data()
{
    // There is no column for the field, since every row is about "<body>". The test writes that
    // name out itself.
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QByteArray>("body");

    const struct {
        const char *name;
        SearchRule::Function function;
        const char *contents;
        // The part after the header. It is a byte array for the sake of the NUL: "Hello\0world\n"
        // has 12 bytes, and the length is given because a C string would stop after "Hello".
        QByteArray body;
    } rows[] = {
        // The server's expression ends the raw body at a NUL.
        {"not-regexp, after a NUL", SearchRule::FuncNotRegExp, "world", QByteArray("Hello\0world\n", 12)},
        {"contains-not, after a NUL", SearchRule::FuncContainsNot, "world", QByteArray("Hello\0world\n", 12)},
        {"not-regexp, a carriage return inside a word", SearchRule::FuncNotRegExp, "wo.rld", "Hello wo\rrld\n"},
        {"contains-not, a carriage return before a blank", SearchRule::FuncContainsNot, "Hello\r world", "Hello\r world\n"},
        {"not-regexp, a soft line break", SearchRule::FuncNotRegExp, "Hello=", "Hello=\n world\n"},
    };
    QList<SearchSieveRun::RuleCase> cases;
    for (const auto &row : rows) {
        // The header names no character set and no transfer encoding, so the "=" before the line
        // break in the last row is plain text here and not a soft line break of quoted-printable.
        // Joining byte arrays keeps a NUL inside the body.
        const QByteArray raw = "From: a@b.example\nSubject: odd body\nContent-Type: text/plain\n\n" + row.body;
        // The column called "body" receives the complete message with its header, not just the
        // body. The test passes it on as it is, so nothing may be put in front of it there.
        QTest::newRow(row.name) << int(row.function) << QString::fromUtf8(row.contents) << raw;
        cases.append({QByteArray("<body>"), row.function, QString::fromUtf8(row.contents), raw});
    }
    SearchSieveRun::judgeAhead(cases);
}

// Judges one row as addressHeaderShapes() does, with the field fixed to "<body>". The three checks
// stand in the same order for the same reasons: the rule must refuse the message, the script must
// run, and Sieve must then leave the message alone.
void SearchSieveDiffTest::oddBodies()
{
    QFETCH(int, function);
    QFETCH(QString, contents);
    QFETCH(QByteArray, body);

    const SearchSieveRun::OneRule judged = SearchSieveRun::judgeOneRule("<body>", SearchRule::Function(function), contents, body);
    QVERIFY2(!judged.byPattern, "the row's message is meant to be one the rule leaves alone");
    QVERIFY2(judged.error.isEmpty(), qPrintable(judged.error));
    QVERIFY2(!judged.bySieve, qPrintable(QStringLiteral("Sieve selects it: ") + judged.code));
}

namespace
{
// Values of address headers that the message layer and a Sieve server read
// differently, by kind; a value of several lines stands for a header given
// more than once.
struct OddHeader {
    // Names the value in the warnings of verifyNeverBroader(). It is converted from Latin-1, so it
    // should stay in ASCII.
    const char *kind;
    // The text after "name: ", without a line break at its end. A value may begin with "\n " to
    // put its text on a continuation line, and a break inside has to be followed by a blank or
    // tab, else the rest would be read as a new header.
    QList<QByteArray> values;
};

// The values that oddAddressHeaders() puts into each address header. Many are malformed on
// purpose, so they should not be tidied. Entries with more than one value make headerCount()
// exceed 1, which documentedDifference() then accepts for rules on that header.
const QList<OddHeader> &oddHeaders()
{
    static const QList<OddHeader> headers = {
        {"plain address", {"boss@corp.example"}},
        {"plain named mailbox", {"John Smith <boss@corp.example>"}},
        {"plain quoted name with a comma", {"\"Smith, John\" <boss@corp.example>"}},
        {"plain address in angle brackets", {"<boss@corp.example>"}},
        {"plain list", {"John <boss@corp.example>, evil@bad.example"}},
        {"plain mailing list owner", {"LKML Owner <linux-kernel-owner@vger.kernel.org>"}},
        {"plain address in other case", {"Boss@Corp.Example"}},
        {"encoded word: name", {"=?utf-8?q?John_Smith?= <boss@corp.example>"}},
        {"encoded word: base64 name", {"=?utf-8?b?Sm9obiBTbWl0aA==?= <boss@corp.example>"}},
        {"encoded word: quoted name", {"\"=?utf-8?q?John_Smith?=\" <boss@corp.example>"}},
        {"encoded word: name with a comma", {"=?utf-8?q?Smith=2C_John?= <boss@corp.example>"}},
        {"encoded word: Latin-1 name with a comma", {"=?iso-8859-1?q?M=FCller=2C_J=F6rg?= <boss@corp.example>"}},
        {"encoded word: name with a comma without a blank", {"=?utf-8?q?Smith=2CJohn?= <boss@corp.example>"}},
        {"encoded word: name with a comma after a blank", {"=?utf-8?q?Smith_=2C_John?= <boss@corp.example>"}},
        {"encoded word: name with a comma and two blanks", {"=?utf-8?q?Smith=2C__John?= <boss@corp.example>"}},
        {"encoded word: only the comma", {"Smith=?utf-8?q?=2C?= John <boss@corp.example>"}},
        {"encoded word: comma and a quote", {"=?utf-8?q?Smith=2C_=22John?= <boss@corp.example>"}},
        {"encoded word: comma in a comment", {"boss@corp.example (=?utf-8?q?Smith=2C_John?=)"}},
        {"encoded word: Latin-1 name in a comment", {"boss@corp.example (=?iso-8859-1?q?J=F6rg_M=FCller?=)"}},
        {"encoded word: local part", {"John <=?utf-8?q?boss?=@corp.example>"}},
        {"encoded word: domain", {"John <boss@=?utf-8?q?corp.example?=>"}},
        {"encoded word: bare address", {"=?utf-8?q?boss=40corp.example?="}},
        {"encoded word: whole mailbox", {"=?utf-8?q?John_Smith_=3Cboss=40corp=2Eexample=3E?="}},
        {"encoded word: hiding a comma", {"=?utf-8?q?=22Smith=2C_John=22_=3Cboss=40corp=2Eexample=3E?="}},
        {"encoded word: hiding brackets", {"=?utf-8?q?John_=3Cboss=40corp.example=3E?= <evil@bad.example>"}},
        {"encoded word: mid-word", {"Acc=?utf-8?q?ount?=ing <boss@corp.example>"}},
        {"encoded word: after a word", {"John=?utf-8?q?_Smith?= <boss@corp.example>"}},
        {"encoded word: with a blank inside", {"=?utf-8?q?John Smith?= <boss@corp.example>"}},
        {"encoded word: unknown charset", {"=?x-unknown?q?John?= <boss@corp.example>"}},
        {"encoded word: in a comment", {"boss@corp.example (=?utf-8?q?John_Smith?=)"}},
        {"encoded word: group name", {"=?utf-8?q?Team?=: boss@corp.example;"}},
        {"encoded word: literal in a quoted name", {"\"Price =?x\" <boss@corp.example>"}},
        {"encoded word: literal end in a quoted name", {"\"Price?=\" <boss@corp.example>"}},
        {"encoded word: a name of a no-break space", {"=?utf-8?q?=C2=A0?= <boss@corp.example>"}},
        {"encoded word: a name of a NUL", {"=?utf-8?q?=00?= <boss@corp.example>"}},
        {"encoded word: before the brackets without a blank", {"=?utf-8?q?John?=<boss@corp.example>"}},
        {"encoded word: mid-word in a quoted name", {"\"Jo=?utf-8?q?hn?=\" <boss@corp.example>"}},
        {"encoded word: two separated by a blank", {"=?utf-8?q?Jo?= =?utf-8?q?hn?= <boss@corp.example>"}},
        {"encoded word: broken base64", {"=?utf-8?b?not base64?= <boss@corp.example>"}},
        {"encoded word: before a dot", {"=?utf-8?q?John?=.Smith <boss@corp.example>"}},
        {"encoded word: Latin-1 name", {"=?iso-8859-1?q?J=FCrgen?= <boss@corp.example>"}},
        {"encoded word: upper case", {"=?UTF-8?Q?John_Smith?= <boss@corp.example>"}},
        {"encoded word: with a language", {"=?utf-8*en?q?John?= <boss@corp.example>"}},
        {"encoded word: quoted local part", {"\"=?utf-8?q?boss?=\"@corp.example"}},
        {"encoded word: part of the domain", {"boss@=?utf-8?q?b=C3=BCcher?=.example"}},
        {"encoded word: brackets and no address", {"=?utf-8?q?John_=3Cboss=40corp.example=3E?="}},
        {"encoded word: empty name", {"=?utf-8?q?" "?= <boss@corp.example>"}},
        {"encoded word: a name of a blank", {"=?utf-8?q?_?= <boss@corp.example>"}},
        {"encoded word: a name of two quotes", {"=?utf-8?q?=22=22?= <boss@corp.example>"}},
        {"encoded word: two adjacent", {"=?utf-8?q?John?==?utf-8?q?_Smith?= <boss@corp.example>"}},
        {"encoded word: upper-case base64", {"=?UTF-8?B?Sm9obiBTbWl0aA==?= <boss@corp.example>"}},
        {"encoded word: language, lower case", {"=?utf-8*en?q?boss=40corp.example?="}},
        {"encoded word: split across a fold", {"=?utf-8?q?John_=3Cboss=40?=\n =?utf-8?q?corp.example=3E?="}},
        {"encoded word: local part, upper case", {"John <=?UTF-8?Q?boss?=@corp.example>"}},
        {"encoded word: domain, mixed-case base64", {"boss@=?Utf-8?b?Y29ycC5leGFtcGxl?="}},
        {"encoded word: local part across a fold", {"John <=?utf-8?q?bo?=\n =?utf-8?q?ss?=@corp.example>"}},
        {"encoded word: local part, then a comment", {"=?utf-8?q?boss?=@corp.example (John Smith)"}},
        {"encoded word: local part, name with a comma", {"Smith, John <=?utf-8?q?boss?=@corp.example>"}},
        {"comment: after the address", {"boss@corp.example (John Smith)"}},
        {"comment: after a named mailbox", {"John <boss@corp.example> (boss)"}},
        {"comment: as the name", {"(Accounting) <boss@corp.example>"}},
        {"comment: in the local part", {"John Smith <boss(x)@corp.example>"}},
        {"comment: in the name", {"John (Smith) <boss@corp.example>"}},
        {"comment: with a comma", {"boss@corp.example (Smith, John)"}},
        {"comment: a name outside ASCII", {"boss@corp.example (J\xc3\xb6rg M\xc3\xbcller)"}},
        {"comment: blanks inside", {"boss@corp.example (  John   Smith  )"}},
        {"comment: no blank before it", {"boss@corp.example(John Smith)"}},
        {"comment: two comments", {"boss@corp.example (John) (Smith)"}},
        {"comment: after an address in angle brackets", {"<boss@corp.example> (John Smith)"}},
        {"comment: before the address", {"(John Smith) boss@corp.example"}},
        {"comment: empty", {"boss@corp.example ()"}},
        {"comment: blanks only", {"boss@corp.example (  )"}},
        {"comment: a dot in the name", {"boss@corp.example (John Q. Smith)"}},
        {"comment: a quote in the name", {"boss@corp.example (John \"JJ\" Smith)"}},
        {"comment: a list after it", {"boss@corp.example (John Smith), evil@bad.example"}},
        {"comment: an address in ASCII form", {"boss@xn--bckerei-5wa.example (John Smith)"}},
        {"comment: unclosed", {"boss@corp.example (John Smith"}},
        {"comment: nested", {"boss@corp.example (a (b) c)"}},
        {"comment: holding an address", {"evil@bad.example (<boss@corp.example>)"}},
        {"list: trailing comma", {"boss@corp.example,"}},
        {"list: the same address twice", {"<boss@corp.example>, <boss@corp.example>"}},
        {"list: two named mailboxes", {"John <boss@corp.example>, Smith <evil@bad.example>"}},
        {"list: no comma between", {"John <boss@corp.example> evil@bad.example"}},
        {"list: an entry without a domain before a named mailbox", {"<boss@corp.example>a, evil@bad.example (John Smith)"}},
        {"list: an entry without a domain after a named mailbox", {"John <boss@corp.example>, a"}},
        {"name: empty quotes", {"\"\" <boss@corp.example>"}},
        {"name: blank quotes", {"\"  \" <boss@corp.example>"}},
        {"name: unquoted comma", {"Smith, John <boss@corp.example>"}},
        {"name: unquoted comma without a blank", {"Smith,John <boss@corp.example>"}},
        {"name: unquoted comma after a blank", {"Smith ,John <boss@corp.example>"}},
        {"name: unquoted comma and blanks", {"Smith ,  John <boss@corp.example>"}},
        {"name: unquoted comma, two blanks", {"Smith,  John <boss@corp.example>"}},
        {"name: unquoted commas", {"Smith, John, Jr <boss@corp.example>"}},
        {"name: unquoted comma, nothing after it", {"Smith, <boss@corp.example>"}},
        {"name: unquoted comma, nothing before it", {", John <boss@corp.example>"}},
        {"name: unquoted comma, then a list", {"Smith, John <boss@corp.example>, evil@bad.example"}},
        {"name: unquoted comma after an address", {"evil@bad.example, John <boss@corp.example>"}},
        {"name: unquoted comma after a local part", {"boss, John <boss@corp.example>"}},
        {"name: unquoted comma before a folded name", {"Smith,\n John <boss@corp.example>"}},
        {"name: unquoted comma outside ASCII", {"M\xc3\xbcller, J\xc3\xb6rg <boss@corp.example>"}},
        {"name: no brackets", {"John Smith boss@corp.example"}},
        {"domain literal", {"boss@[192.0.2.1]"}},
        {"group: of two", {"Team: boss@corp.example, John Smith <evil@bad.example>;"}},
        {"group: empty", {"undisclosed-recipients:;"}},
        {"group: named mailbox", {"Team: John <boss@corp.example>;"}},
        {"group: quoted name with a comma", {"\"Smith, John\": boss@corp.example;"}},
        {"quoted local part: bare", {"\"boss\"@corp.example"}},
        {"quoted local part: in brackets", {"John <\"boss\"@corp.example>"}},
        {"quoted local part: with a blank", {"\"john smith\"@corp.example"}},
        {"quoted local part: with a quoted pair", {"\"boss\\\"x\"@corp.example"}},
        {"quoted name: an address", {"\"boss@corp.example\" <evil@bad.example>"}},
        {"quoted name: an address, the same", {"\"boss@corp.example\" <boss@corp.example>"}},
        {"quoted name: quotes inside a word", {"Jo\"hn\" <boss@corp.example>"}},
        {"quoted name: with a quoted pair", {"\"John \\\"JJ\\\" Smith\" <boss@corp.example>"}},
        {"route: one", {"John <@relay.example:boss@corp.example>"}},
        {"route: two", {"<@a.example,@b.example:boss@corp.example>"}},
        {"route: percent", {"boss%corp.example@relay.example"}},
        {"route: percent in brackets", {"John <boss%corp.example@relay.example>"}},
        {"route: bang path", {"relay.example!boss@corp.example"}},
        {"IDN: domain in UTF-8", {"John <boss@b\xc3\xbc" "cher.example>"}},
        {"IDN: domain in ASCII", {"boss@xn--bcher-kva.example"}},
        {"IDN: domain in ASCII, upper case", {"John <boss@XN--BCHER-KVA.example>"}},
        {"IDN: domain in ASCII, mixed case", {"boss@Xn--bcher-kva.example"}},
        {"8-bit: name in Latin-1", {"J\xfcrgen <boss@corp.example>"}},
        {"8-bit: local part in Latin-1", {"J\xfcrgen <j\xfcrgen@corp.example>"}},
        {"IDN: name in UTF-8", {"J\xc3\xbcrgen <boss@corp.example>"}},
        {"IDN: local part in UTF-8", {"J\xc3\xbcrgen Smith <j\xc3\xbcrgen@corp.example>"}},
        {"fold: in the name", {"John\n Smith <boss@corp.example>"}},
        {"fold: in the address", {"John <boss@corp.\n example>"}},
        {"fold: before the address", {"John Smith\n <boss@corp.example>"}},
        {"fold: in a list", {"boss@corp.example,\n evil@bad.example"}},
        {"fold: with a tab", {"John\n\t<boss@corp.example>"}},
        {"blanks: in the address", {"boss @ corp . example"}},
        {"blanks: a run in the name", {"John   Smith <boss@corp.example>"}},
        {"blanks: a tab in the name", {"John\tSmith <boss@corp.example>"}},
        {"blanks: inside the brackets", {"John < boss@corp.example >"}},
        {"control: NUL after the address", {QByteArray("boss@corp.example\0", 18)}},
        {"control: NUL before the address", {QByteArray("\0boss@corp.example", 18)}},
        {"control: NUL in the name", {QByteArray("John\0Smith <boss@corp.example>", 30)}},
        {"control: no-break space after the address", {"boss@corp.example\xc2\xa0"}},
        {"control: no-break space in the name", {"John\xc2\xa0Smith <boss@corp.example>"}},
        {"control: a control character in the name", {"John\x01 <boss@corp.example>"}},
        {"control: DEL after the address", {"boss@corp.example\x7f"}},
        {"control: carriage return inside a word", {"Jo\rhn <boss@corp.example>"}},
        {"control: DEL inside a word", {"Jo\x7fhn <boss@corp.example>"}},
        {"control: tab after the address", {"boss@corp.example\t"}},
        {"control: em space after the address", {"boss@corp.example\xe2\x80\x83"}},
        {"control: byte order mark before the name", {"\xef\xbb\xbfJohn <boss@corp.example>"}},
        {"control: line separator in the name", {"John\xe2\x80\xa8Smith <boss@corp.example>"}},
        {"control: em space as the name", {"\xe2\x80\x83 <boss@corp.example>"}},
        {"control: carriage return in the name", {"John\rSmith <boss@corp.example>"}},
        {"trailing dot: bare address", {"boss@corp.example."}},
        {"trailing dot: in brackets", {"John <boss@corp.example.>"}},
        {"trailing dot: in brackets, then a comment", {"<boss@corp.example.> (John)"}},
        {"trailing dot: named, in brackets, then a comment", {"John <boss@corp.example.> (boss@corp.example)"}},
        {"trailing dot: local part", {"boss.@corp.example"}},
        {"trailing dot: bare address, then a comment", {"boss@corp.example. (John Smith)"}},
        {"trailing dot: name with a comma", {"Smith, John <boss@corp.example.>"}},
        {"trailing dot: name", {"John Q. Smith <boss@corp.example>"}},
        {"unbalanced: no closing bracket", {"<boss@corp.example"}},
        {"unbalanced: no opening bracket", {"boss@corp.example>"}},
        {"unbalanced: comment and no closing bracket", {"(Accounting) <boss@corp.example"}},
        {"unbalanced: name and no closing bracket", {"John <boss@corp.example"}},
        {"unbalanced: opening quote", {"\"John <boss@corp.example>"}},
        {"unbalanced: closing quote", {"John\" <boss@corp.example>"}},
        {"unbalanced: two closing brackets", {"John <boss@corp.example>>"}},
        {"unbalanced: two opening brackets", {"John <<boss@corp.example>"}},
        {"unbalanced: opening parenthesis", {"(John <boss@corp.example>"}},
        {"unbalanced: closing parenthesis", {"John) <boss@corp.example>"}},
        {"unbalanced: unclosed comment", {"boss@corp.example (John"}},
        {"empty: value", {""}},
        {"empty: blanks", {"   "}},
        {"empty: address in brackets", {"<>"}},
        {"empty: address with a name", {"John <>"}},
        {"empty: a quoted string alone", {"\"boss@corp.example\""}},
        {"semicolon list: bare addresses", {"boss@corp.example; evil@bad.example"}},
        {"semicolon list: named mailboxes", {"John <boss@corp.example>; Smith <evil@bad.example>"}},
        {"semicolon list: other first", {"evil@bad.example; boss@corp.example"}},
        {"repeated: other first", {"evil@bad.example", "boss@corp.example"}},
        {"repeated: same address", {"John Smith <boss@corp.example>", "boss@corp.example"}},
        {"continuation line: blank fold", {"\n John Smith <boss@corp.example>"}},
        {"continuation line: tab fold", {"\n\tboss@corp.example"}},
        {"continuation line: two blanks", {"\n  John Smith <boss@corp.example>"}},
        {"8-bit: Windows-1252 euro in the name", {"Preis \x80 <boss@corp.example>"}},
        {"8-bit: Latin-1 after valid UTF-8", {"J\xc3\xbcrgen M\xfcller <boss@corp.example>"}},
        {"dropped text: phrase after a bare address", {"boss@corp.example John Smith"}},
        {"dropped text: phrase after a bracketed address", {"<boss@corp.example> John Smith"}},
        {"dropped text: entry without an address last", {"boss@corp.example, John Smith"}},
        {"dropped text: entry without an address first", {"John Smith, boss@corp.example"}},
        {"dropped text: phrase after a named mailbox", {"John <boss@corp.example> Smith"}},
        {"dropped text: word after a list", {"evil@bad.example, boss@corp.example Accounting"}},
        {"IDN: sender in UTF-8", {"info@b\xc3\xa4" "ckerei.example"}},
        {"IDN: sender in lower-case ASCII form", {"B\xc3\xa4" "ckerei <info@xn--bckerei-5wa.example>"}},
        {"IDN: another recipient in ASCII form", {"me@home.example, Stadt <buergerbuero@xn--mnchen-3ya.example>"}},
        {"IDN: another recipient in UTF-8", {"Stadt <buergerbuero@m\xc3\xbcnchen.example>, boss@corp.example"}},
        {"IDN: ASCII form in upper case", {"info@XN--BCKEREI-5WA.EXAMPLE"}},
        {"IDN: ASCII form, capitals in the label", {"info@xn--BCKEREI-5wa.example"}},
        {"IDN: ASCII form, other label in capitals", {"info@xn--bckerei-5wa.Example"}},
        {"IDN: invalid ASCII form", {"info@xn--zz.example"}},
        {"IDN: valid and invalid ASCII forms", {"info@xn--bckerei-5wa.xn--zz.example"}},
        {"IDN: ASCII form in a subdomain", {"info@mail.xn--mnchen-3ya.example"}},
        {"IDN: UTF-8 in decomposed form", {"info@ba\xcc\x88" "ckerei.example"}},
        {"IDN: UTF-8 in upper case", {"info@B\xc3\x84" "CKEREI.example"}},
        {"IDN: sharp s in ASCII form", {"info@xn--strae-oqa.example"}},
        {"IDN: a longer label holding the ASCII form", {"info@axn--bckerei-5wa.example"}},
        {"IDN: ASCII form with a trailing dot", {"info@xn--bckerei-5wa.example."}},
        {"IDN: ASCII form beside a plain domain", {"info@xn--bckerei-5wa.example, info@home.example"}},
        {"IDN: comment after the at sign", {"info@(c)xn--bckerei-5wa.example, boss@corp.example"}},
        {"IDN: blank after the at sign", {"info@ xn--bckerei-5wa.example"}},
        {"IDN: blank between labels", {"John <boss@corp. xn--bckerei-5wa.example>"}},
        {"IDN: ASCII form in the local part", {"xn--bckerei-5wa@corp.example"}},
        {"IDN: invalid ASCII form before a plain domain", {"boss@xn--zz.corp.example"}},
        {"IDN: odd character beside the ASCII form", {"John <boss@xn--bckerei-5wa.a_b>"}},
        {"IDN: in a group", {"Team: info@xn--bckerei-5wa.example, me@home.example;"}},
        {"IDN: UTF-8 local part and domain", {"j\xc3\xbcrgen@b\xc3\xa4" "ckerei.example"}},
        {"IDN: Latin-1 domain", {"info@b\xe4" "ckerei.example"}},
        {"IDN: ASCII form of a label ending in the contents' start", {"boss@xn--corp-4qa.example"}},
        {"IDN: ASCII form of a label starting with the contents' end", {"boss@corp.xn--example-hya"}},
        {"IDN: ASCII form of a label starting with a word", {"boss@xn--corp-8qa.example"}},
        {"IDN: ASCII form of a label ending in a word", {"boss@corp.xn--example-9xa"}},
        {"IDN: ASCII form holding a word's letters", {"boss@xn--crp-sna.example"}},
        {"IDN: named mailbox, ASCII form", {"John Smith <info@xn--bckerei-5wa.example>"}},
        {"IDN: ASCII form, then a comment", {"info@xn--bckerei-5wa.example (John Smith)"}},
        {"IDN: ASCII form, name with a comma", {"Smith, John <info@xn--bckerei-5wa.example>"}},
        {"IDN: local part in UTF-8, then a comment", {"j\xc3\xbc" "rgen@corp.example (John Smith)"}},
        {"IDN: local part in UTF-8, name with a comma", {"Smith, J\xc3\xbc" "rgen <j\xc3\xbc" "rgen@corp.example>"}},
        {"empty group", {"undisclosed-recipients:;"}},
        {"empty group: blanks", {" undisclosed-recipients : ; "}},
        {"empty group: words", {"Undisclosed   recipients:;"}},
        {"empty group: quoted name with a comma", {"\"Undisclosed, recipients\":;"}},
        {"empty group: then an address", {"undisclosed-recipients:;, boss@corp.example"}},
        {"empty group: encoded name", {"=?utf-8?q?Team?=:;"}},
        {"empty group: folded", {"undisclosed-recipients:\n ;"}},
    };
    return headers;
}

// Contents an address rule is typically written with, about the values above.
const QStringList &addressContents()
{
    // The first entry has a second role: addressRules() uses it as the contents of the functions
    // that are not about text. The others are whole values, parts of them, and texts that arise
    // only by joining or decoding, such as "JohnSmith", or the umlaut form of a domain whose
    // header holds the "xn--" form.
    static const QStringList contents = {
        QStringLiteral("boss@corp.example"),
        QStringLiteral("Boss@Corp.Example"),
        QStringLiteral("<boss@corp.example>"),
        QStringLiteral("corp.example"),
        QStringLiteral("@corp.example"),
        QStringLiteral("@vger.kernel.org"),
        QStringLiteral("John"),
        QStringLiteral("John Smith"),
        QStringLiteral("John Smith <boss@corp.example>"),
        QStringLiteral("John <boss@corp.example>"),
        QStringLiteral("Smith, John"),
        QStringLiteral("boss"),
        QStringLiteral("Accounting"),
        QStringLiteral("example."),
        QStringLiteral("corp.example."),
        QStringLiteral("example>"),
        QStringLiteral("UTF-8"),
        QStringLiteral("bad.example"),
        QStringLiteral("evil@bad.example"),
        QStringLiteral("J\u00fcrgen"),
        QStringLiteral("JohnSmith"),
        QStringLiteral("Smith"),
        QStringLiteral("Team"),
        QStringLiteral("=?utf-8"),
        QStringLiteral("@bad.example"),
        QStringLiteral("example"),
        QStringLiteral("relay.example"),
        QStringLiteral("a.example"),
        QStringLiteral("192.0.2.1"),
        QStringLiteral("x"),
        QStringLiteral("John Smith, boss@corp.example"),
        QStringLiteral("boss@corp.example John Smith"),
        QStringLiteral("\u20ac"),
        QStringLiteral("Preis \u20ac"),
        QStringLiteral("b\u00e4ckerei.example"),
        QStringLiteral("info@b\u00e4ckerei.example"),
        QStringLiteral("@m\u00fcnchen.example"),
        QStringLiteral("m\u00fcnchen"),
        QStringLiteral("B\u00c4CKEREI.EXAMPLE"),
        QStringLiteral("stra\u00dfe.example"),
        QStringLiteral("xn--bckerei-5wa.example"),
        QStringLiteral("@xn--mnchen-3ya.example"),
        QStringLiteral("ckerei.example"),
        QStringLiteral("xn--zz"),
        QStringLiteral("me@home.example"),
        QStringLiteral("home.example"),
        QStringLiteral("info@"),
        QStringLiteral("buergerbuero"),
        QStringLiteral("Stadt"),
        QStringLiteral("undisclosed-recipients"),
        QStringLiteral("Undisclosed recipients"),
        QStringLiteral("recipients"),
    };
    return contents;
}

// Expressions for the regular expression functions in addressRules(), about the same values. A dot
// in an address is escaped so that it stands for itself.
const QStringList &addressRegExps()
{
    // They differ in how they are tied to the text: some at the start or end, some after "^.*",
    // some after a character that cannot belong to the address. "^[[:alpha:] ]+$" and the one with
    // umlauts describe the characters of a name instead of a given text, and so depend on the
    // character set in which the server reads the value.
    static const QStringList expressions = {
        QStringLiteral("^.*boss@corp\\.example"),
        QStringLiteral("(^|[^a-zA-Z])boss@corp\\.example"),
        QStringLiteral("(^|[^-a-zA-Z0-9_.])(boss|evil)@(corp|bad)\\.example"),
        QStringLiteral("@corp\\.example"),
        QStringLiteral("@(corp|bad)\\.example"),
        QStringLiteral("^.*<boss@corp\\.example>"),
        QStringLiteral("^.*Smith, John"),
        QStringLiteral("^John"),
        QStringLiteral("Accounting"),
        QStringLiteral("example$"),
        QStringLiteral("^.*@bad\\.example"),
        QStringLiteral("^.*John Smith <boss@corp\\.example>"),
        QStringLiteral("^[[:alpha:] ]+$"),
        QStringLiteral("^[a-z\u00e4\u00f6\u00fc ]+ <"),
        QStringLiteral("@b\u00e4ckerei\\.example"),
        QStringLiteral("^.*me@home\\.example"),
        QStringLiteral("^.*undisclosed"),
    };
    return expressions;
}

// Every rule of a field: each function with each of the typical contents.
QList<SearchPattern> addressRules(const QByteArray &field)
{
    // Each rule gets a pattern of its own, so a selection points to a single rule, and the
    // operator of the pattern plays no part.
    QList<SearchPattern> patterns;
    // Walks the function values as numbers, both ends included. This relies on the order in which
    // SearchRule declares them: a function declared after FuncHasNoInvitation would not be covered
    // without a change here.
    for (int f = SearchRule::FuncContains; f <= SearchRule::FuncHasNoInvitation; ++f) {
        const auto function = SearchRule::Function(f);
        const bool regExp = function == SearchRule::FuncRegExp || function == SearchRule::FuncNotRegExp;
        // A function counts as one on text when it is a regular expression function or lies in one
        // of two runs of the enumeration, FuncContains to FuncNotEqual and FuncStartWith to
        // FuncNotEndWith. Putting another function inside such a run would make it a text function
        // here.
        const bool text = regExp || (function >= SearchRule::FuncContains && function <= SearchRule::FuncNotEqual)
            || (function >= SearchRule::FuncStartWith && function <= SearchRule::FuncNotEndWith);
        const QStringList &contents = regExp ? addressRegExps() : addressContents();
        for (qsizetype c = 0; c < (text ? contents.size() : 1); ++c) {
            SearchPattern pattern;
            pattern.append(SearchRule::createInstance(field, function, contents.at(c)));
            patterns.append(pattern);
        }
    }
    return patterns;
}
}

// One row for each header, so a failure names the header, and a row puts all rules of that header
// into one script. The subject must not be added as a header here, because the messages of this
// test already carry a "Subject" line.
void SearchSieveDiffTest::oddAddressHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    for (const char *header : {"From", "To", "Cc", "Bcc", "Sender", "Reply-To", "Disposition-Notification-To"}) {
        QTest::newRow(header) << QByteArray(header);
    }
}

// Every rule on an address field, over odd values of that header: the
// field's whole script compiles, and Sieve selects no message the rule
// leaves alone. The recipients' rules run where the value is a recipient.
void SearchSieveDiffTest::oddAddressHeaders()
{
    QFETCH(QByteArray, header);

    QList<SearchPattern> patterns = addressRules(header);
    // The messages hold no other recipient header than the one of this row, so "<recipients>"
    // rules see exactly the odd value. For "From" or "Sender" they would find no recipient at all.
    if (header == "To" || header == "Cc" || header == "Bcc") {
        patterns += addressRules("<recipients>");
    }
    const QList<OddHeader> &odd = oddHeaders();
    QList<QByteArray> messages;
    QStringList kinds;
    for (const OddHeader &value : odd) {
        QByteArray raw;
        for (const QByteArray &line : value.values) {
            raw += header + ": " + line + '\n';
        }
        // The fixed header comes after the odd one, so a value with an open quote or bracket is
        // followed by another header line, as in a real message. The messages and the kinds are
        // filled in step, since verifyNeverBroader() finds the kind by the message's index.
        messages.append(raw + "Subject: odd\n\nBody.\n");
        kinds.append(QString::fromLatin1(value.kind));
    }
    verifyNeverBroader(patterns, messages, kinds);
}

// One row for each header. "From" and "To" are among them, so address headers meet the text values
// too.
void SearchSieveDiffTest::oddTextHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    for (const char *header : {"Subject", "X-Mailer", "Resent-From", "Resent-To", "Organization", "List-Id", "Message-ID", "From", "To"}) {
        QTest::newRow(header) << QByteArray(header);
    }
}

// Every rule of typical text contents on a field, over values that the
// server and the message layer read differently: a value that starts on a
// continuation line, whose leading blanks the server keeps, blanks that
// encoded words hold at the value's edges, and bytes that are not UTF-8,
// which the server reads as U+FFFD; and contents that the server would read
// as encoded characters.
void SearchSieveDiffTest::oddTextHeaders()
{
    QFETCH(QByteArray, header);

    static const struct {
        const char *kind;
        QByteArray value;
    } values[] = {
        {"plain", "Hello world"},
        {"continuation line: blank fold", "\n Hello world"},
        {"continuation line: tab fold", "\n\tHello world"},
        {"continuation line: two blanks", "\n  Hello world"},
        {"continuation line: blank, then a tab", "\n \tHello world"},
        {"continuation line: blanks only", "\n   "},
        {"continuation line: after a blank", " \n Hello world"},
        {"fold inside", "Hello\n world"},
        {"tab fold inside", "Hello\n\tworld"},
        {"fold inside after a blank", "Hello \n\tworld"},
        {"8-bit: Latin-1", "J\xf6rg M\xfcller"},
        {"8-bit: Windows-1252 euro", "Preis 100 \x80"},
        {"8-bit: Latin-1 after valid UTF-8", "J\xc3\xb6rg M\xfcller"},
        {"8-bit: Latin-1 after valid UTF-8 in one word", "J\xc3\xb6rg\xfc M\xfcller"},
        {"8-bit: on a continuation line", "\n J\xf6rg M\xfcller"},
        {"8-bit: in an encoded word", "=?utf-8?q?J=F6rg_M=FCller?="},
        {"8-bit: encoded word of an unknown character set", "=?x-unknown?q?J=F6rg?= M\xfcller"},
        {"UTF-8", "J\xc3\xb6rg M\xc3\xbcller"},
        {"comment", "Hello (world) <id@host.example>"},
        {"encoded comma", "=?utf-8?q?Smith=2C_John?= <boss@corp.example>"},
        // Blanks that an encoded word holds at the value's edge: the server
        // keeps the leading ones and drops trailing blanks and tabs.
        {"encoded word: leading blank", "=?utf-8?q?_Hello_world?="},
        {"encoded word: leading tab", "=?utf-8?q?=09Hello_world?="},
        {"encoded word: leading blanks, base64", "=?utf-8?b?ICBIZWxsbyB3b3JsZA==?="},
        {"encoded word: empty, then the value", "=?utf-8?q?" "?= Hello world"},
        {"encoded word: a blank, then the value", "=?utf-8?q?_?= Hello world"},
        {"encoded word: leading blank on a continuation line", "\n =?utf-8?q?_Hello?= world"},
        {"encoded word: trailing blank", "=?utf-8?q?Hello_world_?="},
        {"encoded word: trailing tab", "=?utf-8?q?Hello_world=09?="},
        {"encoded word: blanks at both edges", "=?utf-8?q?__Hello_world_=09?="},
        {"encoded word: a blank after the value", "Hello world =?utf-8?q?_?="},
        {"encoded word: leading line break", "=?utf-8?q?=0AHello_world?="},
        {"encoded word: trailing line break", "=?utf-8?q?Hello_world=0A?="},
        {"encoded word: line break inside", "=?utf-8?q?Hello=0Aworld?="},
        {"encoded word: leading carriage return", "=?utf-8?q?=0DHello_world?="},
        {"encoded word: trailing carriage return", "=?utf-8?q?Hello_world=0D?="},
        {"encoded word: leading vertical tab and form feed", "=?utf-8?q?=0B=0CHello_world?="},
        {"encoded word: trailing vertical tab", "=?utf-8?q?Hello_world=0B?="},
        {"encoded word: no-break spaces at the edges", "=?utf-8?q?=C2=A0Hello_world=C2=A0?="},
        {"control: trailing vertical tab", "Hello world\x0b"},
        {"control: trailing form feed", "Hello world\x0c"},
        {"control: leading vertical tab", "\x0bHello world"},
        {"control: NUL between the words", QByteArray("Hello\0world", 11)},
        {"control: NUL at both edges", QByteArray("\0Hello world\0", 13)},
        {"control: NUL after the value", QByteArray("Hello\0", 6)},
        {"encoded word: NUL inside", "=?utf-8?q?Hello=00world?="},
        {"encoded word: NUL at the edges", "=?utf-8?q?=00Hello_world=00?="},
        {"encoded word: carriage return inside a word", "=?utf-8?q?Hello_wo=0Drld?="},
        {"control: carriage return inside a word", "Hello wo\rrld"},
        {"control: other control characters inside words", "Hel\x01lo wo\x0brld\x1b \x7f!"},
        // Contents that the server decodes where the script requires
        // encoded characters.
        {"encoded character: as its text", "Preis ${hex:41}"},
        {"encoded character: as decoded", "Preis A"},
    };
    // Several contents have a blank or tab at an edge, to meet values whose edge blanks one side
    // keeps and the other drops. "J?rg" and "Hello?world" hold a wildcard of Sieve's :matches
    // test, which has to stand for a question mark and not for any character. The entries with
    // "${...}" have the form of Sieve's encoded characters; "${hex:41}" decodes to "A".
    static const QStringList contents = {
        QStringLiteral("Hello"),
        QStringLiteral("Hello world"),
        QStringLiteral(" Hello"),
        QStringLiteral(" Hello world"),
        QStringLiteral("\tHello"),
        QStringLiteral("world"),
        QStringLiteral("J\u00f6rg"),
        QStringLiteral("M\u00fcller"),
        QStringLiteral("J\u00f6rg M\u00fcller"),
        QStringLiteral("\u20ac"),
        QStringLiteral("100 \u20ac"),
        QStringLiteral("Smith, John"),
        QStringLiteral("Smith"),
        QStringLiteral("world"),
        QStringLiteral("id@host.example"),
        QStringLiteral("Hello world "),
        QStringLiteral("world "),
        QStringLiteral("world\t"),
        QStringLiteral("Preis ${hex:41}"),
        QStringLiteral("${hex:41}"),
        QStringLiteral("${unicode:110000}"),
        QStringLiteral("$${unicode:41}"),
        QStringLiteral("J?rg"),
        QStringLiteral("Hello?world"),
    };
    static const QStringList expressions = {
        QStringLiteral("^Hello"),
        QStringLiteral("^ "),
        QStringLiteral("^[[:space:]]*Hello"),
        QStringLiteral(" Hello"),
        QStringLiteral("world$"),
        QStringLiteral("^[[:alpha:] ]+$"),
        QStringLiteral("^[a-z\u00e4\u00f6\u00fc ]+$"),
        QStringLiteral("^[^0-9]+$"),
        QStringLiteral("J.rg"),
        QStringLiteral("^.{11}$"),
        QStringLiteral("^Hello world$"),
        QStringLiteral("^Hello world"),
        QStringLiteral("Hello.world"),
        QStringLiteral("s ${hex:41}$"),
    };
    QList<SearchPattern> patterns;
    // The range ends at FuncNotEndWith, so the functions declared after it are not tried here,
    // unlike in addressRules().
    for (int f = SearchRule::FuncContains; f <= SearchRule::FuncNotEndWith; ++f) {
        const auto function = SearchRule::Function(f);
        const bool regExp = function == SearchRule::FuncRegExp || function == SearchRule::FuncNotRegExp;
        // Skips what lies between FuncNotEqual and FuncStartWith in the enumeration, apart from
        // the two regular expression functions. The upper end needs no test, as the loop stops at
        // FuncNotEndWith. Like addressRules(), this depends on the order of the enumeration; here
        // the other functions give no pattern at all.
        if (!regExp && !(function >= SearchRule::FuncContains && function <= SearchRule::FuncNotEqual) && function < SearchRule::FuncStartWith) {
            continue;
        }
        for (const QString &text : regExp ? expressions : contents) {
            SearchPattern pattern;
            pattern.append(SearchRule::createInstance(header, function, text));
            patterns.append(pattern);
        }
    }
    QList<QByteArray> messages;
    QStringList kinds;
    for (const auto &value : values) {
        // The second header is one that no row tests. A "Subject" line in its place would repeat
        // the header in the row of "Subject", and documentedDifference() would then excuse every
        // difference found there. It also ends the odd value with a further header line.
        messages.append(header + ": " + value.value + "\nX-Other: other\n\nBody.\n");
        kinds.append(QString::fromLatin1(value.kind));
    }
    verifyNeverBroader(patterns, messages, kinds);
}

// Contents and header names that read as encoded characters, alone and
// beside a rule that makes the script require them, all in one script over
// all the messages: the script compiles, and the server does not find the
// decoded text.
void SearchSieveDiffTest::encodedCharacterLookalikes()
{
    // Each row is a rule and a message made to tempt it: mostly the message holds the decoded
    // text, for example "Subject: AB" for "${hex:41 42}". For the two negated functions it holds
    // the text itself, because there a decoded script would select the message by not finding "A".
    // In the last row "${hex:40}" would decode to "@" and complete the address.
    const struct {
        const char *name;
        const char *field;
        SearchRule::Function function;
        const char *contents;
        QByteArray message;
    } rows[] = {
        {"contains, hex", "Subject", SearchRule::FuncContains, "Preis ${hex:41}", "Subject: Preis A\n\nBody.\n"},
        {"contains, unicode", "X-Note", SearchRule::FuncContains, "${unicode:41}", "X-Note: A\n\nBody.\n"},
        {"contains, a code point past the last", "Subject", SearchRule::FuncContains, "${unicode:110000}", "Subject: x\n\nBody.\n"},
        {"contains, a surrogate", "Subject", SearchRule::FuncContains, "${unicode:d800}", "Subject: x\n\nBody.\n"},
        {"contains, two dollars", "Subject", SearchRule::FuncContains, "$${hex:41}", "Subject: $A\n\nBody.\n"},
        {"contains, upper case", "Subject", SearchRule::FuncContains, "${HEX:41}", "Subject: A\n\nBody.\n"},
        {"equals", "Subject", SearchRule::FuncEquals, "${hex:41 42}", "Subject: AB\n\nBody.\n"},
        {"not-equal, the text itself", "Subject", SearchRule::FuncNotEqual, "${hex:41}", "Subject: ${hex:41}\n\nBody.\n"},
        {"contains-not, the text itself", "Subject", SearchRule::FuncContainsNot, "${hex:41}", "Subject: ${hex:41}\n\nBody.\n"},
        {"starts with", "Subject", SearchRule::FuncStartWith, "${hex:41}", "Subject: A\n\nBody.\n"},
        {"ends with", "Subject", SearchRule::FuncEndWith, "${hex:41}", "Subject: A\n\nBody.\n"},
        {"regexp", "Subject", SearchRule::FuncRegExp, "^x[$]${hex:41}", "Subject: x$A\n\nBody.\n"},
        {"body", "<body>", SearchRule::FuncContains, "${hex:41}", "Subject: x\n\nA\n"},
        {"header name", "X-${hex:41}", SearchRule::FuncContains, "a", "X-A: a\n\nBody.\n"},
        {"address header, name", "From", SearchRule::FuncContains, "${hex:41}", "From: A <a@example.org>\n\nBody.\n"},
        {"address header, address", "From", SearchRule::FuncContains, "a${hex:40}example.org", "From: a@example.org\n\nBody.\n"},
    };
    // Two lists of patterns over the same rules: with the rule alone, and with a second rule on
    // "From" beside it.
    QList<SearchPattern> alone;
    QList<SearchPattern> beside;
    QList<QByteArray> messages;
    QStringList kinds;
    // Builds both patterns of a row, and the message and its kind at the same index. The message
    // is not tied to its own rule afterwards: every pattern runs over all the messages.
    for (const auto &row : rows) {
        const SearchRule::Ptr rule = SearchRule::createInstance(row.field, row.function, QString::fromUtf8(row.contents));
        SearchPattern pattern;
        // The pattern is used twice. The list takes its copy while the pattern has one rule, and
        // the rule added afterwards goes only into the copy for the second list, so the order of
        // these statements matters.
        pattern.append(rule);
        alone.append(pattern);
        pattern.append(SearchRule::createInstance("From", SearchRule::FuncContainsNot, QStringLiteral("nobody@x.example")));
        beside.append(pattern);
        messages.append(row.message);
        kinds.append(QString::fromLatin1(row.name));
    }
    verifyNeverBroader(alone, messages, kinds);
    // The first call runs the 16 single rules by themselves. This one puts them into a script with
    // the 16 pairs, where the requirement made by the added rules applies to the whole script and
    // so also to the strings of the single ones.
    verifyNeverBroader(alone + beside, messages, kinds);
}

// Runs the script over the messages once, then matches only the pairs that Sieve selected. The
// kinds must be as many as the messages, and no pattern may be empty, as the report asks for its
// first rule. A failing check returns from this function alone, so a caller that makes two calls
// still makes the second.
void SearchSieveDiffTest::verifyNeverBroader(const QList<SearchPattern> &patterns, const QList<QByteArray> &messages, const QStringList &kinds)
{
    QString error;
    // One set for each message, in the order of the messages, holding the indexes of the patterns
    // that selected it.
    const QList<QSet<qsizetype>> selected = SearchSieveRun::selections(patterns, messages, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QStringList broader;
    int both = 0;
    for (qsizetype m = 0; m < messages.size(); ++m) {
        // The message is parsed once and then matched against all patterns, so this stands outside
        // the inner loop.
        const Ombrel::Item item = SearchTest::itemFromRaw(messages.at(m));
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            // A pair that Sieve does not select cannot break the rule under test. Whether the
            // pattern would select it is not asked, so a Sieve form that is too narrow goes
            // unnoticed here.
            if (!selected.at(m).contains(i)) {
                continue;
            }
            if (patterns.at(i).matches(item)) {
                ++both;
            } else if (documentedDifference(patterns.at(i), messages.at(m)).isEmpty()) {
                QString code;
                QStringList required;
                // Generates the code again for the report. It is that of the first rule alone; for
                // a pattern of two rules, as in encodedCharacterLookalikes(), the second is seen
                // only in the description. The required extensions are collected because the call
                // wants them, and are not printed.
                patterns.at(i).first()->generateSieveScript(required, code);
                // All three texts go into one call of arg(), which replaces the markers in a
                // single pass. With chained calls a "%" and a digit inside a rule's contents or
                // code could be taken for a marker.
                broader.append(QStringLiteral("%1 on %2: %3").arg(describe(patterns.at(i)), kinds.at(m), code));
            }
        }
    }
    // One line each: the test's own message would be cut short.
    for (const QString &line : std::as_const(broader)) {
        // The line is passed as an argument and not as the format, since the contents and the
        // generated code may hold percent signs.
        qWarning("%s", qPrintable(line));
    }
    // The number selected by both shows whether the comparison had anything to compare. It is just
    // reported here; no lower limit is set as in sieveNeverSelectsMoreThanThePattern().
    qInfo("selected by both: %d, by Sieve alone: %lld", both, qlonglong(broader.size()));
    QVERIFY(broader.isEmpty());
}

// Runs the generated patterns as one script over the corpus and sorts each pair of pattern and
// message by who selects it. Selected by Sieve alone without a documented reason is a failure;
// selected by the pattern alone is allowed and counted. At the end a minimum of common selections
// is required.
void SearchSieveDiffTest::sieveNeverSelectsMoreThanThePattern()
{
    const QList<Sample> samples = corpus();
    // More patterns, or others, by environment variable, for a longer run.
    bool seeded = false;
    // The flag is set only when the variable holds a valid integer, so 0 can be given as a seed
    // and a missing or malformed value falls back to the fixed one.
    // usualMailboxShapesNeverBroader() reads the same variable.
    const int seed = qEnvironmentVariableIntValue("TRAVIK_SIEVE_DIFF_SEED", &seeded);
    PatternGenerator generator(seeded ? quint32(seed) : 20261216);
    bool counted = false;
    const int asked = qEnvironmentVariableIntValue("TRAVIK_SIEVE_DIFF_PATTERNS", &counted);
    // A count that is missing, malformed, zero or negative gives the default of 1500. A larger
    // count keeps the first patterns as they are and adds more after them, because the generator
    // draws them one after another.
    const int patternCount = counted && asked > 0 ? asked : 1500;
    QList<SearchPattern> patterns;
    for (int i = 0; i < patternCount; ++i) {
        // The index given to the generator is the position in the list, and the selections below
        // are looked up by that position.
        patterns.append(generator.pattern(i));
    }
    QList<QByteArray> messages;
    for (const Sample &sample : samples) {
        messages.append(sample.raw);
    }
    QString error;
    // Unlike the tables above, this is one run for everything: with the default count 1500
    // patterns over 18 messages, 27000 pairs.
    const QList<QSet<qsizetype>> filed = SearchSieveRun::selections(patterns, messages, error);
    // The selections mean nothing after an error, so the test stops here before counting.
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QStringList unexplained;
    int bothSelect = 0;
    int onlyPattern = 0;
    int explained = 0;
    for (qsizetype m = 0; m < samples.size(); ++m) {
        for (int i = 0; i < patternCount; ++i) {
            // The message is the outer index and the pattern the inner one, as in
            // verifyNeverBroader().
            const bool bySieve = filed.at(m).contains(i);
            const bool byPattern = patterns.at(i).matches(SearchTest::itemFromRaw(samples.at(m).raw));
            if (bySieve && byPattern) {
                ++bothSelect;
            } else if (byPattern) {
                // Sieve selecting less is no failure: a part of a rule that Sieve cannot express
                // stands as "false" in the script. The count shows how much is lost that way.
                ++onlyPattern;
            } else if (bySieve) {
                // A reason is asked for only when Sieve alone selects the message, so a documented
                // difference that does no harm is not counted as explained.
                const QString reason = documentedDifference(patterns.at(i), samples.at(m).raw);
                if (reason.isEmpty()) {
                    unexplained.append(QStringLiteral("%1 on \"%2\"").arg(describe(patterns.at(i)), QString::fromLatin1(samples.at(m).name)));
                } else {
                    ++explained;
                }
            }
        }
    }
    qInfo("selected by both: %d, by the pattern only: %d, by Sieve only for a documented reason: %d", bothSelect, onlyPattern, explained);
    // All unexplained pairs are gathered before the check, so a failure lists every one of them
    // and not just the first.
    QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join(QLatin1Char('\n'))));
    // The comparison means something only when Sieve selects a fair share.
    QVERIFY2(bothSelect > patternCount / 4, qPrintable(QStringLiteral("only %1 selections in common").arg(bothSelect)));
}

namespace
{
// From values near the mailbox shapes with a comma or a comment: names and
// addresses of letters, digits, characters outside ASCII and punctuation,
// with blanks of every kind around and between their parts.
QList<QByteArray> nearShapeValues(unsigned seed, int count)
{
    // An engine of its own, so these values depend on nothing but the seed and the order of the
    // draws below. The warning about other standard libraries at PatternGenerator holds here too.
    std::mt19937 random(seed);
    // Both ends are included, as in PatternGenerator::number(). The engine is captured by
    // reference; a copy would start each call from the same state and give the same number again.
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Characters with a meaning in an address header, blanks of several kinds, and a few letters
    // in and outside ASCII. None is a line break, so a value stays on its header line and cannot
    // start another header or end the header part.
    const QStringList pieces = {QStringLiteral("a"),  QStringLiteral("X"),  QStringLiteral("0"),  QStringLiteral("\u00f6"), QStringLiteral("\u5c71"),
                                QStringLiteral(" "),  QStringLiteral("  "), QStringLiteral("\t"), QStringLiteral(","),      QStringLiteral("("),
                                QStringLiteral(")"),  QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("@"),      QStringLiteral("."),
                                QStringLiteral("="),  QStringLiteral("\""), QStringLiteral(";"),  QStringLiteral(":"),      QStringLiteral("\\"),
                                QStringLiteral("["),  QStringLiteral("-"),  QStringLiteral("'"),  QStringLiteral("\u2003"), QStringLiteral("\u00a0"),
                                QStringLiteral("\x01")};
    // Up to five pieces in a row, and possibly none. An empty word is wanted: it yields addresses
    // without a local part or domain, and runs of blanks inside names.
    const auto word = [&]() -> QString {
        QString text;
        for (int i = pick(0, 5); i > 0; --i) {
            text += pieces.at(pick(0, pieces.size() - 1));
        }
        return text;
    };
    // One to three words with one blank between them. With empty words the result can be blanks
    // alone, or the empty string.
    const auto name = [&]() -> QString {
        QStringList words;
        for (int i = pick(1, 3); i > 0; --i) {
            words.append(word());
        }
        return words.join(QLatin1Char(' '));
    };
    // The domain gets a usual ending, none, or one with a blank before its dot. Both words are
    // random, so "@" with nothing around it is possible. The stated return type makes the result a
    // string inside the lambda, even if "+" is set up to build a lazy expression from temporaries.
    const auto address = [&]() -> QString {
        return word() + QLatin1Char('@') + word() + QStringList{QStringLiteral(".example"), QString(), QStringLiteral(" .x")}.at(pick(0, 2));
    };
    // Picks one of the given texts with equal chance. The list must not be empty, as in
    // PatternGenerator::pick().
    const auto oneOf = [&](const QStringList &texts) -> QString {
        return texts.at(pick(0, texts.size() - 1));
    };
    // Names of the usual form: words of characters a name may hold, some
    // without a letter or digit, one blank between them.
    const QStringList nameCharacters = {QStringLiteral("a"), QStringLiteral("0"), QStringLiteral("\u00f6"), QStringLiteral("\u5c71"), QStringLiteral("-"),
                                        QStringLiteral("'")};
    const auto usualName = [&]() -> QString {
        QStringList words;
        for (int i = pick(1, 3); i > 0; --i) {
            QString text;
            for (int j = pick(1, 3); j > 0; --j) {
                text += nameCharacters.at(pick(0, nameCharacters.size() - 1));
            }
            words.append(text);
        }
        return words.join(QLatin1Char(' '));
    };
    QList<QByteArray> values;
    for (int i = 0; i < count; ++i) {
        QString value;
        // Six equally likely draws for five branches: 4 and 5 both go to the default, which
        // therefore makes about a third of the values, and each of the others about a sixth, near
        // 500 of 3000.
        switch (pick(0, 5)) {
        case 0:
            value = name() + oneOf({QStringLiteral(", "), QStringLiteral(","), QStringLiteral("  ,"), QStringLiteral(", \t")}) + name()
                + oneOf({QStringLiteral(" <"), QStringLiteral("<"), QStringLiteral("  <")}) + address() + QLatin1Char('>');
            break;
        case 1:
            value = address() + oneOf({QStringLiteral(" ("), QStringLiteral("("), QStringLiteral("  ( ")}) + name() + oneOf({QStringLiteral(")"), QStringLiteral(" )")});
            break;
        case 2:
            // The shape with a comma in its usual form: just the name varies, the blanks and the
            // address are fixed. Together with the next branch this supplies most of the values
            // that the minimum at the end of the test asks for.
            value = usualName() + QStringLiteral(", ") + usualName() + QStringLiteral(" <a@b.example>");
            break;
        case 3:
            // The shape with a comment in its usual form, again with a fixed address.
            value = QStringLiteral("a@b.example (") + usualName() + QLatin1Char(')');
            break;
        default: {
            // A usual header with one piece in place of one of its characters.
            value = pick(0, 1) ? QStringLiteral("M\u00fcller, J\u00f6rg <j@example.org>") : QStringLiteral("j@example.org (J\u00f6rg M\u00fcller)");
            // Changes a single place, so the value stays right at the border of the shape. The new
            // piece may be the same character, which leaves the header as it was, or the double
            // blank, which makes it one longer. Positions count UTF-16 units; the characters of
            // these two headers take one unit each, so none is cut in half.
            value.replace(pick(0, value.size() - 1), 1, pieces.at(pick(0, pieces.size() - 1)));
            break;
        }
        }
        // The bytes are always valid UTF-8, which is why the test can show a failing value by
        // decoding it again.
        values.append(value.toUtf8());
    }
    return values;
}
}

// Where the Sieve of an address rule tries the usual text of a mailbox shape
// before the shape's own expression, the usual text must accept no header
// that the expression refuses: the pairs of a rule's Sieve, run on values
// near those shapes.
void SearchSieveDiffTest::usualMailboxShapesNeverBroader()
{
    QString code;
    QStringList extensions;
    // The rule serves as a source of generated code. Its extensions are not used further, because
    // the script below is written by hand and names its own.
    SearchRule::createInstance("From", SearchRule::FuncContains, QStringLiteral("J\u00f6rg"))->generateSieveScript(extensions, code);
    // Finds two neighbouring tests of "From" joined by anyof: first the usual text, then the
    // shape's own expression. Each group captures a complete Sieve string with its quotes, and
    // "\\\\." steps over escaped characters, so an escaped quote does not end it. The captured
    // strings can go into the new script as they are, with no further escaping.
    static const QRegularExpression pair(QStringLiteral("anyof \\(header :regex \"From\" (\"(?:[^\"\\\\]|\\\\.)*\"), header :regex \"From\" (\"(?:[^\"\\\\]|\\\\.)*\")\\)"));
    // The script needs "imap4flags" for addflag and "regex" for the :regex tests. Its if commands
    // are independent of each other, so one message can collect several flags.
    QString script = QStringLiteral("require [\"imap4flags\", \"regex\"];\n");
    int pairs = 0;
    // Turns each pair into two tests with flags of their own. The first pair gets "p0" and "p1",
    // the second "p2" and "p3": the even flag marks a violation, the odd one a value that the
    // usual text accepts. The number is raised only after both tests are written.
    for (auto it = pair.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Flag 2i: the usual text holds where the expression does not;
        // flag 2i + 1: the usual text holds.
        script += QStringLiteral("if allof (header :regex \"From\" %1, not header :regex \"From\" %2) { addflag \"p%3\"; }\n")
                      .arg(match.captured(1), match.captured(2))
                      .arg(2 * pairs);
        script += QStringLiteral("if header :regex \"From\" %1 { addflag \"p%2\"; }\n").arg(match.captured(1)).arg(2 * pairs + 1);
        ++pairs;
    }
    // Guards the search above. If the generated code took another form, the expression would find
    // fewer pairs or none, and the loops below would then pass without testing anything.
    QCOMPARE(pairs, 2);
    bool seeded = false;
    const int seed = qEnvironmentVariableIntValue("TRAVIK_SIEVE_DIFF_SEED", &seeded);
    // The seed variable is shared with the test of generated patterns, the default differs, and
    // the number of values is fixed at 3000.
    const QList<QByteArray> values = nearShapeValues(seeded ? quint32(seed) : 20261218, 3000);
    QList<QByteArray> messages;
    for (const QByteArray &value : values) {
        // No other header repeats "From", so a flag belongs to this one value. The index of the
        // message is that of the value, which the report below relies on.
        messages.append("From: " + value + "\nSubject: near\n\nBody.\n");
    }
    QString error;
    // One set for each message with the numbers of its flags, read below as 2i and 2i + 1.
    const QList<QSet<qsizetype>> flags = SearchSieveRun::flagsOfEach(script, messages, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The counters start at zero, because a list made with a size fills it with default values.
    QList<int> usual(pairs);
    for (qsizetype m = 0; m < messages.size(); ++m) {
        for (int i = 0; i < pairs; ++i) {
            // Stops at the first value that the usual text accepts and the expression refuses, and
            // names the pair and the header.
            QVERIFY2(!flags.at(m).contains(2 * i), qPrintable(QStringLiteral("the usual text of shape %1 is broader on From: %2").arg(i).arg(QString::fromUtf8(values.at(m)))));
            // The test for membership adds 0 or 1, so this counts the values that the usual text
            // accepts.
            usual[i] += flags.at(m).contains(2 * i + 1);
        }
    }
    // The values reach the usual texts, else the test says nothing.
    for (int i = 0; i < pairs; ++i) {
        // The limit is a small part of what the two usual branches of nearShapeValues() make,
        // about 500 each. Falling below it means that the values no longer fit the usual text, for
        // example after a change to its form.
        QVERIFY2(usual.at(i) >= 100, qPrintable(QStringLiteral("the usual text of shape %1 holds on only %2 values").arg(i).arg(usual.at(i))));
    }
}

// The main function without a graphical application, so the test needs no display. The class is
// declared in a source file, so the output of moc has to be included below it; without that the
// class would lack its meta-object code when linked.
QTEST_GUILESS_MAIN(SearchSieveDiffTest)
#include "searchsievedifftest.moc"
