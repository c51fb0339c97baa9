/*
 * Holds the Sieve text made from search rules and search patterns against text written out by
 * hand, character for character, and then has sievec compile it. Data tables feed the first two
 * tests: a row becomes a rule or a pattern, its generated text and extension list are compared,
 * and the text is closed into a complete filter for the compiler. The last test piles up many
 * patterns in one script and compiles that once. No message is matched here; what is judged is
 * wording and syntax. The tests share constants and helpers but no changing state, so they can run
 * in any order.
 */
#include "search/searchpattern.h"
#include "support/sievecompiler.h"
#include "support/testenvironment.h"

#include <limits>

using namespace Travik;

// QTest::addColumn() and QFETCH move their values through Qt's meta-type system, so both enums are
// made known to it before the test class uses them as column types. The macro specialises a Qt
// template. It therefore has to stay at global scope, outside the unnamed namespace below, and it
// names the enums in full.
Q_DECLARE_METATYPE(Travik::SearchRule::Function)
Q_DECLARE_METATYPE(Travik::SearchPattern::Operator)

namespace
{
// Turns the collected extension names into the single require statement of a script. The names
// "regex" and "encoded-character" give require ["regex", "encoded-character"]; with a line break
// after it. Names are put between quotes as they are, without escaping, so they must hold no quote
// or backslash. Sieve wants require ahead of other commands, which is why callers put this result
// at the very front.
QString requireLine(const QStringList &requiredExtensions)
{
    // A Sieve string list needs at least one string, so an empty list must not become "require
    // [];". Without a require line the script is still complete, and a plain header :contains test
    // needs none.
    if (requiredExtensions.isEmpty()) {
        return QString();
    }
    // Quoting is done name by name before joining, so the separator falls between finished
    // strings. Joining first and quoting afterwards would turn several names into one long,
    // unknown extension.
    QStringList quoted;
    for (const QString &extension : requiredExtensions) {
        quoted.append(QLatin1Char('"') + extension + QLatin1Char('"'));
    }
    // The brackets are written for a single name too: "body" alone gives require ["body"]; which
    // Sieve reads the same as the form without brackets. The closing line break keeps the
    // following "#name" comment or "if" off this line.
    return QLatin1String("require [") + quoted.join(QLatin1String(", ")) + QLatin1String("];\n");
}

// An address header that holds one mailbox which the message layer shows as
// written, with a name, and (kAnyMailbox) also without one.
const QString kNamedMailbox = QStringLiteral("\"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnum:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\"
    "\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:"
    "alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:"
    "space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\"");
const QString kAnyMailbox = QStringLiteral("\"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnum:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\"
    "\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:"
    "alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:"
    "space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|<[^][()<>@,;:\\\\"
    "\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^"
    "][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+)[[:space:]]*$\"");

// A header that holds only an empty group.
const QString kEmptyGroup = QStringLiteral("\"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:"
    "]]+)*|\\\"[^\\\"\\\\=[:cntrl:]]*\\\")[[:space:]]*:[[:space:]]*;[[:space:]]*$\"");

// A header whose entries the message layer keeps whole.
const QString kEntriesKeptWhole = QStringLiteral("\"^[[:space:]]*(([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\")([[:space:"
    "]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\"))*[[:space:]]*<[^][()<>"
    "@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|<[^][()<>@,;:\\\\\\\"[:space:][:cnt"
    "rl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\""
    "[:space:][:cntrl:]]+)([[:space:]]*,[[:space:]]*(([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cnt"
    "rl:]]|\\\\\\\\.)*\\\")([[:space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\"
    ".)*\\\"))*[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|<[^]"
    "[()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:]["
    ":cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+))*[[:space:]]*(,[[:space:]]*)?$\"");

// An address Sieve reads that is not plain.
const QString kPlainAddress = QStringLiteral("\"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]|=\\\\?|\\\\.$|xn--\"");

// Mailboxes whose name the message layer quotes or moves: a name with a comma
// the server reads unquoted, a name in a comment after the address; the
// address alone, from the text's start; such a comment alone; a list that
// goes on past a ";", a route or a control character other than the tab.
const QString kMovedNameMailbox = QStringLiteral("\"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]"
    "*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*,[[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:"
    "]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]"
    "+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;"
    ":\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*\\\\([[:space:]]*[^][()<>@,;"
    ":\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:"
    "\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]*\\\\))[[:space:]]*$\"");
const QString kBareMailboxFirst = QStringLiteral("\"^(<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:"
    "space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+)[[:space:]]*$\"");
const QString kCommentNamedMailbox = QStringLiteral("\"^[[:space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*"
    "\\\\([[:space:]]*[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]"
    "*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]*\\\\))[[:space:]]*$\"");
const QString kListRouteOrControls = QStringLiteral("\";.*[^[:space:]]|<[[:space:]]*@|[${hex:01}-${hex:08}${hex:0a}-${hex:1f}${hex:7f}]\"");
const QString kNamedOrCommaMailbox = QStringLiteral("\"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnum:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\"
    "\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:"
    "alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:"
    "space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\"
    "\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\"
    "\".=[:space:][:cntrl:]]+)*,[[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\"
    "\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:\\\\"
    "\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\"");

// A domain label that does not start with "xn--".
const QString kNotAceLabel = QStringLiteral("([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]([A-Za-z0-9][-A-Za-z0-9]*)?|[xX]"
    "[nN]-([A-Za-z0-9][-A-Za-z0-9]*)?)");

// A character of a local part that needs no quoting.
const QString kLocalPart = QStringLiteral("[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]");

// The block that a filter puts behind its pattern's text.
const QLatin1String kFilterClosing(")\n{\n    keep;\n}\n");

// The script that a filter makes of a pattern, with one action.
QString wrapInScript(const QStringList &requiredExtensions, const QString &patternCode)
{
    // The order of the three parts matters. The require line comes first, as Sieve demands. The
    // pattern's text follows and ends inside an open "if allof (" or "if anyof (". The closing
    // constant then supplies the bracket and the block with keep. The pattern's text on its own
    // would therefore not compile.
    return requireLine(requiredExtensions) + patternCode + kFilterClosing;
}

// Compiles the script with sievec; returns its complaints, empty when it
// compiled without error or warning.
QString sievecComplaints(const QString &script)
{
    // Expects a complete script, require line included, because using an extension that was not
    // required is itself an error in Sieve. Callers hand the returned text to QVERIFY2, so the
    // compiler's own words show up as the failure message.
    return TravikTest::sieveCompilerComplaints(script);
}
}

// QtTest runs the private slots as tests. A slot whose name ends in "_data" is not a test itself:
// it fills the table for the slot of the same name, which is then run once for a row. The class
// has no members and no init or cleanup slots, so a test builds what it needs from scratch.
class SearchSieveTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The table of single rules, with the exact Sieve text expected for them. Spacing, the order
    // of the tests inside allof and anyof and the wording of comments all count. A rule that Sieve
    // cannot express in the same way is expected as a comment with the reason, followed by
    // "false". The script still compiles then, and the rule selects nothing. That holds for
    // negated functions as well, where a test merely left out would select too much.
    void ruleTest_data()
    {
        // Column names and types have to agree with the QFETCH lines of ruleTest(), and the order
        // has to agree with the values streamed in at the end of this function. QtTest checks both
        // while the test runs, not when it is compiled, so a column added here needs a change in
        // all three places.
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("expected");
        // This column is compared as a list, so order counts. The row for not-equal on "Subject"
        // expects "regex" before "encoded-character", while the one for not-contains on "To"
        // expects them the other way round, in the order in which their texts first use them.
        QTest::addColumn<QStringList>("expectedExtensions");

        using R = SearchRule;
        // The greatest value a qint64 holds, 9223372036854775807, for the rows at the upper limit.
        // "Less or equal" is written with one more than the limit: 1024 becomes size :under 1025.
        // For this value one more would overflow, so "true" is expected instead. At the lower end,
        // "greater or equal" takes one off: 1024 becomes size :over 1023, and for 0 the expected
        // text is again "true".
        const QString int64Max = QString::number(std::numeric_limits<qint64>::max());
        // A local array keeps a row on one or a few source lines, and the loop behind it copies
        // the rows into the QtTest table. Rows of negated header tests show a pattern worth
        // knowing: in Sieve "not header :contains" is also true when the header is absent. The
        // expected text therefore adds header :matches with "?*", which asks for at least one
        // character in the header. Negated body tests carry the same addition.
        const struct {
            // Becomes the row's tag, which QtTest prints with a failure and accepts on the command
            // line to run that row alone. Keep the names distinct, or a failure no longer points
            // to one row.
            const char *name;
            const char *field;
            R::Function function;
            // Taken literally, except by the regular expression functions. The text a"b\c has to
            // arrive in the script as "a\"b\\c", and "%1 %2" has to stay unchanged, which would go
            // wrong if the text were put together with chained arg() calls. Where the text goes
            // into a :matches or :regex test, wildcards and special characters need a backslash of
            // their own. Contents with a line break are refused, as are empty contents on a
            // header.
            QString contents;
            // Read these literals with three layers in mind: C++, the Sieve string and, in
            // :matches and :regex tests, the pattern inside it. A literal dot in a regular
            // expression is written with four backslashes here, is two in the script and one when
            // the expression is read. The constants above follow the same layering. They are
            // joined with "+", so a percent sign in them is left alone.
            QString expected;
            // What the rule asks for, even if its text ends in "false". The row with "a.c" on
            // "<body>" cannot be expressed, yet "body" is expected in the list; the same
            // expression kind on "Subject" that is refused leaves the list empty. Text with
            // ${hex:..} or ${unicode:..} needs "encoded-character", without which Sieve would take
            // those sequences as ordinary characters and not complain.
            QStringList extensions;
        } rows[] = {
            // Header tests.
            {"contains", "Subject", R::FuncContains, QStringLiteral("foo"), QStringLiteral("header :contains \"Subject\" \"foo\""), {}},
            {"quote and backslash", "Subject", R::FuncContains, QStringLiteral("a\"b\\c"),
             QStringLiteral("header :contains \"Subject\" \"a\\\"b\\\\c\""), {}},
            {"percent and digit copied", "X-%1", R::FuncContains, QStringLiteral("%1 %2"), QStringLiteral("header :contains \"X-%1\" \"%1 %2\""), {}},
            {"contains-not needs the header", "Subject", R::FuncContainsNot, QStringLiteral("foo"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", not header :contains \"Subject\" [\"foo\", \"${hex:0d}\"])"), {QStringLiteral("encoded-character")}},
            {"equals", "Subject", R::FuncEquals, QStringLiteral("foo"),
             QStringLiteral("allof (header :contains \"Subject\" \"foo\", anyof (header :is \"Subject\" \"foo\", header :regex \"Subject\" \"^[[:space:]]*foo$\"))"), {QStringLiteral("regex")}},
            {"not-equal", "Subject", R::FuncNotEqual, QStringLiteral("foo"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", anyof (not header :contains \"Subject\" \"foo\", not header :regex \"Subject\" \"^[[:space:]]*foo$\"), not "
                            "header :contains \"Subject\" [\"${hex:0d}\", \"${unicode:fffd}\"])"), {QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            {"contains-not of two words, U+FFFD left out", "Subject", R::FuncContainsNot, QStringLiteral("weekly report"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", not header :contains \"Subject\" [\"weekly report\", \"${hex:0d}\", \"${unicode:fffd}\"])"), {QStringLiteral("encoded-character")}},
            {"not-equal of two words, U+FFFD left out", "Subject", R::FuncNotEqual, QStringLiteral("weekly report"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", anyof (not header :contains \"Subject\" [\"weekly report\", \"\u212a\"], not header :regex \"Subject\" \"^[[:s"
                            "pace:]]*weekly report$\"), not header :contains \"Subject\" [\"${hex:0d}\", \"${unicode:fffd}\"])"), {QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            {"regexp", "Subject", R::FuncRegExp, QStringLiteral("^fo+ (a|b)[^x-z]{2,3}$"),
             QStringLiteral("allof (header :regex \"Subject\" \"^fo+ (a|b)[^x-z]{2,3}$\", not header :regex \"Subject\" \"^[[:space:]]\", "
                            "not header :contains \"Subject\" \"${hex:0a}\")"),
             {QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            {"regexp escaped punctuation", "Subject", R::FuncRegExp, QStringLiteral("a\\.b"),
             QStringLiteral("allof (allof (header :contains \"Subject\" \"a.b\", header :regex \"Subject\" \"a\\\\.b\"), not header :regex \"Subject\" \"^[[:space:]]\")"), {QStringLiteral("regex")}},
            {"regexp accepting empty text", "Subject", R::FuncRegExp, QStringLiteral("x*"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", header :regex \"Subject\" \"x*\", not header :regex \"Subject\" \"^"
                 "[[:space:]]\")"),
             {QStringLiteral("regex")}},
            {"not-regexp", "Subject", R::FuncNotRegExp, QStringLiteral("x|y"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", not header :regex \"Subject\" \"x|y\", not header :regex \"Subject\" \"^[[:space:]]\", not header :contains"
                            " \"Subject\" [\"${hex:0d}\", \"${unicode:fffd}\"])"), {QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            {"regexp class escape", "Subject", R::FuncRegExp, QStringLiteral("a\\d"),
             QStringLiteral("/* The regular expression \"a\\d\" cannot be expressed in Sieve */ false"), {}},
            {"regexp lazy", "Subject", R::FuncRegExp, QStringLiteral("a+?"),
             QStringLiteral("/* The regular expression \"a+?\" cannot be expressed in Sieve */ false"), {}},
            {"regexp group option", "Subject", R::FuncNotRegExp, QStringLiteral("(?i)a"),
             QStringLiteral("/* The regular expression \"(?i)a\" cannot be expressed in Sieve */ false"), {}},
            {"regexp invalid", "Subject", R::FuncNotRegExp, QStringLiteral("("),
             QStringLiteral("/* The regular expression \"(\" cannot be expressed in Sieve */ false"), {}},
            {"regexp invalid as POSIX", "Subject", R::FuncRegExp, QStringLiteral("a{x}"),
             QStringLiteral("/* The regular expression \"a{x}\" cannot be expressed in Sieve */ false"), {}},
            {"start-with is literal and keeps case", "Subject", R::FuncStartWith, QStringLiteral("Re: [*?\\]"),
             QStringLiteral("allof (header :comparator \"i;octet\" :contains \"Subject\" \"Re: [*?\\\\]\", anyof (header :comparator \"i;octet\" :matches \"Subject\" \"R"
                            "e: [\\\\*\\\\?\\\\\\\\]*\", header :comparator \"i;octet\" :regex \"Subject\" \"^[[:space:]]*Re: \\\\[\\\\*\\\\?\\\\\\\\\\\\]\"))"), {QStringLiteral("regex")}},
            {"not-start-with", "Subject", R::FuncNotStartWith, QStringLiteral("a.b"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", anyof (not header :comparator \"i;octet\" :contains \"Subject\" \"a.b\", not header :comparator \"i;octet\""
                            " :regex \"Subject\" \"^[[:space:]]*a\\\\.b\"), not header :contains \"Subject\" [\"${hex:0d}\", \"${unicode:fffd}\"])"), {QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            {"end-with", "Subject", R::FuncEndWith, QStringLiteral("$x"),
             QStringLiteral("header :comparator \"i;octet\" :matches \"Subject\" \"*$x\""), {}},
            // Address and other structured headers: the rule tests the value
            // as shown ("Name" <address>), Sieve the text as written.
            {"end-with on an address: the address of one mailbox", "From", R::FuncEndWith, QStringLiteral("@example.com"),
             QStringLiteral("allof (address :all :comparator \"i;octet\" :matches \"From\" \"*@example.com\", anyof (allof (anyof (allof (header :comparator \"i;octet\" "
                            ":matches \"From\" \"*@example.com\", not header :contains \"From\" [\";\", \":\", \"(\", \"\\\\\", \",\", \"\\\"\"]), allof (header :compara"
                            "tor \"i;octet\" :matches \"From\" \"*@example.com>\", not header :contains \"From\" [\";\", \":\", \"(\", \"\\\\\"])), not header :matches \""
                            "From\" \"*@*@*\", not address :all :matches \"From\" [\"*.\", \"*xn--*\", \"*=\\\\?*\"]), allof (anyof (not header :matches \"From\" \"*@*@*"
                            "\", header :contains \"From\" \"\\\"\"), not address :all :regex \"From\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]|=\\\\?|\\\\.$|xn--\", anyof (h"
                            "eader :regex \"From\" \"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnum:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\\"[:spac"
                            "e:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:"
                            "][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\"
                            "\"[:space:][:cntrl:]]+>|<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:c"
                            "ntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+)[[:space:]]*$\", header :regex \"From\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:c"
                            "ntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*,[[:space:]]+[^][()<>@"
                            ",;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]"
                            "+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@"
                            "[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*\\\\([[:space:]]*[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\"
                            "\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]*\\\\))[[:space:]]*$\"))))"), {QStringLiteral("regex")}},
            {"end-with on the sender: the end of the text", "Sender", R::FuncEndWith, QStringLiteral("@example.com"),
             QStringLiteral("allof (header :comparator \"i;octet\" :matches \"Sender\" \"*@example.com\", anyof (allof (address :all :comparator \"i;octet\" :matches \"S"
                            "ender\" \"*@example.com\", header :comparator \"i;octet\" :matches \"Sender\" \"*@example.com\", not header :contains \"Sender\" [\";\", \":"
                            "\", \"(\", \"\\\\\", \",\", \"\\\"\", \"<\"], not header :matches \"Sender\" \"*@*@*\", not address :all :matches \"Sender\" [\"*.\", \"*xn-"
                            "-*\", \"*=\\\\?*\"]), allof (anyof (not header :matches \"Sender\" \"*@*@*\", header :contains \"Sender\" \"\\\"\"), not address :all :regex"
                            " \"Sender\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]|=\\\\?|\\\\.$|xn--\", anyof (header :regex \"Sender\" \"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl"
                            ":]]*[[:alnum:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^]"
                            "[()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cn"
                            "trl:]]+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|<[^][()<>@,;:\\\\\\\"[:space:][:cnt"
                            "rl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+)[[:space:"
                            "]]*$\", header :regex \"Sender\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl"
                            ":]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*,[[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\"
                            "\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@["
                            "^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*\\\\(["
                            "[:space:]]*[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\"."
                            "=[:space:][:cntrl:]]+)*[[:space:]]*\\\\))[[:space:]]*$\"))))"), {QStringLiteral("regex")}},
            {"end-with on a header the address test may not name", "Disposition-Notification-To", R::FuncEndWith, QStringLiteral("example.com"),
             QStringLiteral("/* \"Disposition-Notification-To\" with condition \"end with\" cannot be tested the same way on the header's text */ false"), {}},
            {"contains a domain after an at sign: the address test", "To", R::FuncContains, QStringLiteral("@example.org"),
             QStringLiteral("allof (address :all :matches \"To\" \"*@example.org*\", anyof (allof (not address :all :comparator \"i;octet\" :regex \"To\" \"[^-A-Za-z0-9!"
                            "#$%&'*+/=^_`{|}~.@]\", not address :all :matches \"To\" [\"*@*@*\", \"*.\", \"*..*\", \"*@.*\", \"*xn--*\"]), allof (not address :all :conta"
                            "ins \"To\" \"xn--\", address :all :comparator \"i;octet\" :regex \"To\" \"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]+@[Ee][Xx][Aa][Mm][Pp][Ll][Ee]\\\\."
                            "[Oo][Rr][Gg][-A-Za-z0-9]*(\\\\.[-A-Za-z0-9]+)*$\"), address :all :comparator \"i;octet\" :regex \"To\" \"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]+@[E"
                            "e][Xx][Aa][Mm][Pp][Ll][Ee]\\\\.[Oo][Rr][Gg][-A-Za-z0-9]*(\\\\.([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]"
                            "([A-Za-z0-9][-A-Za-z0-9]*)?|[xX][nN]-([A-Za-z0-9][-A-Za-z0-9]*)?))*$\"), anyof (not header :contains \"To\" \"\\\"\", not header :regex \"To"
                            "\" \"\\\"[[:space:]]*[(@]\"))"), {QStringLiteral("regex")}},
            {"end-with on an address with a blank", "From", R::FuncEndWith, QStringLiteral("Smith <a@example.com"),
             QStringLiteral("/* \"From\" with condition \"end with\" cannot be tested the same way on the header's text */ false"), {}},
            {"not-end-with on an address", "reply-to", R::FuncNotEndWith, QStringLiteral("example.com"),
             QStringLiteral("/* \"reply-to\" with condition \"not end with\" cannot be tested the same way on the header's text */ false"), {}},
            {"regexp on an address", "To", R::FuncRegExp, QStringLiteral("^bob"),
             QStringLiteral("/* \"To\" with condition \"has regexp\" cannot be tested the same way on the header's text */ false"), {}},
            {"regexp of text no header test can find the same way", "To", R::FuncRegExp, QStringLiteral("^.*bob;x"),
             QStringLiteral("/* \"To\" with condition \"has regexp\" cannot be tested the same way on the header's text */ false"), {}},
            {"contains on an address skips comments", "From", R::FuncContains, QStringLiteral("Barry A. Warsaw"),
             QStringLiteral("allof (header :contains \"From\" \"Barry A. Warsaw\", anyof (allof (header :contains \"From\" [\",\", \"(\"], not address :all :matches \"Fr"
                            "om\" [\"*=\\\\?*\", \"*.\", \"*xn--*\"], not address :all :comparator \"i;octet\" :regex \"From\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]\", any"
                            "of (allof (header :contains \"From\" \",\", anyof (header :regex \"From\" \"^[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,"
                            ";:\\\\\\\".=[:space:][:cntrl:]]*( [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*, [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<"
                            ">@,;:\\\\\\\".=[:space:][:cntrl:]]*( [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)* <[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\"
                            "\\\"[:space:][:cntrl:]]+>$\", header :regex \"From\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\"
                            "\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*,[[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:a"
                            "lnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"["
                            ":space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\")), allof (header :contains \"From\" \"(\", anyof (header :rege"
                            "x \"From\" \"^[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+ \\\\([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:"
                            "]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*( [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*\\\\)$\", header :regex \"From\" \"^[["
                            ":space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*\\\\([[:space:]]*[^][()<>@,;:\\\\\\"
                            "\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:spa"
                            "ce:]]*\\\\))[[:space:]]*$\")))), allof (header :matches \"From\" \"*<*@*>\", not header :contains \"From\" [\"(\", \")\", \"\\\\\", \"\\\"\""
                            ", \",\", \";\", \":\", \"[\", \"]\"], not header :matches \"From\" [\"*@*@*\", \"*<*<*\", \"*>*>*\"], not address :all :comparator \"i;octet"
                            "\" :regex \"From\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]\", not address :all :matches \"From\" [\"*=\\\\?*\", \"*.\", \"*xn--*\", \"@*\"]), al"
                            "lof (header :contains \"From\" \";\", anyof (allof (header :matches \"From\" \"*:;\", not header :matches \"From\" [\"*:*:*\", \"*;*;*\"], n"
                            "ot header :regex \"From\" \"[][()<>@,\\\\\\\".=[:cntrl:]]\"), header :regex \"From\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:"
                            "]]+([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*|\\\"[^\\\"\\\\=[:cntrl:]]*\\\")[[:space:]]*:[[:space:]]*;[[:space:]]*$\")), all"
                            "of (not header :contains \"From\" \"(\", anyof (not header :contains \"From\" \",\", header :contains \"From\" \"\\\"\", header :matches \"F"
                            "rom\" [\"*@*,*@*\", \"*,\", \"*, \", \"*,\u0009\"]), not address :all :regex \"From\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]|=\\\\?|\\\\.$|xn--"
                            "\", not header :regex \"From\" \";.*[^[:space:]]|<[[:space:]]*@\", header :regex \"From\" \"^[[:space:]]*(([^][()<>@,;:\\\\\\\"[:space:][:cn"
                            "trl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\")([[:space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\."
                            ")*\\\"))*[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|<[^][()<>@,;:\\\\\\\"[:space:][:cnt"
                            "rl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+)([[:space"
                            ":]]*,[[:space:]]*(([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\")([[:space:]]*([^][()<>@,;:\\\\\\\"[:sp"
                            "ace:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\"))*[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:spa"
                            "ce:][:cntrl:]]+>|<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]"
                            "+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+))*[[:space:]]*(,[[:space:]]*)?$\")))"), {QStringLiteral("regex")}},
            {"contains a name outside ASCII on an address: the text first", "From", R::FuncContains, QStringLiteral("J\u00f6rg"),
             QStringLiteral("allof (anyof (allof (header :contains \"From\" \"J\u00f6rg\", anyof (allof (header :contains \"From\" [\",\", \"(\"], not address :all :matc"
                            "hes \"From\" [\"*=\\\\?*\", \"*.\", \"*xn--*\"], not address :all :comparator \"i;octet\" :regex \"From\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@"
                            "]\", anyof (allof (header :contains \"From\" \",\", anyof (header :regex \"From\" \"^[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^"
                            "][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*( [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*, [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]"
                            "][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*( [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)* <[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>"
                            "@,;:\\\\\\\"[:space:][:cntrl:]]+>$\", header :regex \"From\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,"
                            ";:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*,[[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl"
                            ":]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:"
                            "\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\")), allof (header :contains \"From\" \"(\", anyof (hea"
                            "der :regex \"From\" \"^[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+ \\\\([^][()<>@,;:\\\\\\\".=[:space:"
                            "][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*( [^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*\\\\)$\", header :regex \"Fro"
                            "m\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*\\\\([[:space:]]*[^][()<>@,"
                            ";:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+"
                            ")*[[:space:]]*\\\\))[[:space:]]*$\")))), allof (header :matches \"From\" \"*<*@*>\", not header :contains \"From\" [\"(\", \")\", \"\\\\\", "
                            "\"\\\"\", \",\", \";\", \":\", \"[\", \"]\"], not header :matches \"From\" [\"*@*@*\", \"*<*<*\", \"*>*>*\"], not address :all :comparator "
                            "\"i;octet\" :regex \"From\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]\", not address :all :matches \"From\" [\"*=\\\\?*\", \"*.\", \"*xn--*\", \"@"
                            "*\"]), allof (header :contains \"From\" \";\", anyof (allof (header :matches \"From\" \"*:;\", not header :matches \"From\" [\"*:*:*\", \"*;"
                            "*;*\"], not header :regex \"From\" \"[][()<>@,\\\\\\\".=[:cntrl:]]\"), header :regex \"From\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:"
                            "][:cntrl:]]+([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*|\\\"[^\\\"\\\\=[:cntrl:]]*\\\")[[:space:]]*:[[:space:]]*;[[:space:]]*$"
                            "\")), allof (not header :contains \"From\" \"(\", anyof (not header :contains \"From\" \",\", header :contains \"From\" \"\\\"\", header :ma"
                            "tches \"From\" [\"*@*,*@*\", \"*,\", \"*, \", \"*,\u0009\"]), not address :all :regex \"From\" \"[^-A-Za-z0-9!#$%&'*+/=?^_`{|}~.@]|=\\\\?|\\"
                            "\\.$|xn--\", not header :regex \"From\" \";.*[^[:space:]]|<[[:space:]]*@\", header :regex \"From\" \"^[[:space:]]*(([^][()<>@,;:\\\\\\\"[:sp"
                            "ace:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\")([[:space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|"
                            "\\\\\\\\.)*\\\"))*[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|<[^][()<>@,;:\\\\\\\"[:spa"
                            "ce:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+)"
                            "([[:space:]]*,[[:space:]]*(([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\")([[:space:]]*([^][()<>@,;:\\"
                            "\\\\\"[:space:][:cntrl:]]+|\\\"([^\\\"\\\\[:cntrl:]]|\\\\\\\\.)*\\\"))*[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\"
                            "\\\\\"[:space:][:cntrl:]]+>|<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\"[:space:"
                            "][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+))*[[:space:]]*(,[[:space:]]*)?$\"))), allof (address :all :matches \"From\" [\"*@*J"
                            "\u00f6rg*\", \"*@*xn--jrg-sna*\"], anyof (allof (not address :all :contains \"From\" \"xn--\", address :all :comparator \"i;octet\" :regex "
                            "\"From\" \"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]+@([-A-Za-z0-9]+\\\\.)*[-A-Za-z0-9]*[Jj]\u00f6[Rr][Gg][-A-Za-z0-9]*(\\\\.[-A-Za-z0-9]+)*$\"), allo"
                            "f (address :all :comparator \"i;octet\" :matches \"From\" \"*@xn--jrg-sna\", not address :all :comparator \"i;octet\" :regex \"From\" \"[^-A"
                            "-Za-z0-9!#$%&'*+/=^_`{|}~.@]\", not address :all :matches \"From\" [\"*@*@*\", \"@*\"]), address :all :comparator \"i;octet\" :regex \"From"
                            "\" [\"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]+@(([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]([A-Za-z0-9][-A-Za-z0-"
                            "9]*)?|[xX][nN]-([A-Za-z0-9][-A-Za-z0-9]*)?)\\\\.)*([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX][-A-MO-Za-mo-z0-9][-A-Za-z0-9]*|[xX][nN][A-Za-z0-9][-A-"
                            "Za-z0-9]*|[xX][nN]-[A-Za-z0-9][-A-Za-z0-9]*|[xX]|[xX][nN]-?)?[Jj]\u00f6[Rr][Gg][-A-Za-z0-9]*(\\\\.([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO"
                            "-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]([A-Za-z0-9][-A-Za-z0-9]*)?|[xX][nN]-([A-Za-z0-9][-A-Za-z0-9]*)?))*$\", \"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~."
                            "]+@(([-a-wyz0-9][-a-z0-9]*|x([-a-mo-z0-9][-a-z0-9]*)?|xn([a-z0-9][-a-z0-9]*)?|xn-([a-z0-9][-a-z0-9]*)?)\\\\.)*xn--jrg-sna(\\\\.([-a-wyz0-9]["
                            "-a-z0-9]*|x([-a-mo-z0-9][-a-z0-9]*)?|xn([a-z0-9][-a-z0-9]*)?|xn-([a-z0-9][-a-z0-9]*)?))*$\"]), anyof (not header :contains \"From\" \"\\\"\""
                            ", not header :regex \"From\" \"\\\"[[:space:]]*[(@]\"))), not header :contains \"From\" \"${unicode:fffd}\")"),
             {QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            {"equals on an address", "cc", R::FuncEquals, QStringLiteral("bob@example.com"),
             QStringLiteral("allof (address :all :is \"cc\" \"bob@example.com\", header :regex \"cc\" ")
                 + kBareMailboxFirst
                 + QStringLiteral(", not address :all :regex \"cc\" ")
                 + kPlainAddress
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"contains-not on an address, no quoted pair", "To", R::FuncContainsNot, QStringLiteral("example.com"),
             QStringLiteral("allof (anyof (allof (not header :contains \"To\" [\"\\\"\", \"(\", \"example.com\", \"=?\", \"?=\", \"[\", \" .\", \". \", \"${hex:09}\", \"${hex:0d}"
                            "\", \"${unicode:fffd}\"], not address :all :matches \"To\" [\"*=\\\\?*\", \"*xn--*example-*\", \"*xn--com*\"]), allof (header :matches \"To\" \"\\\"*"
                            "\\\" <*>\", not header :matches \"To\" \"*\\\"*\\\"*\\\"*\", not header :contains \"To\" [\"(\", \"\\\\\", \"example.com\", \"=?\", \"?=\", \"[\", \" "
                            ".\", \". \", \"${hex:09}\", \"${hex:0d}\", \"${unicode:fffd}\"], not address :all :matches \"To\" [\"*=\\\\?*\", \"*xn--*example-*\", \"*xn--com*\"]),"
                            " allof (header :matches \"To\" \"* (*)\", not header :matches \"To\" [\"*(*(*\", \"*)*)*\"], not header :contains \"To\" [\"\\\"\", \"\\\\\", \"exampl"
                            "e.com\", \"=?\", \"?=\", \"[\", \" .\", \". \", \"${hex:09}\", \"${hex:0d}\", \"${unicode:fffd}\"], not address :all :matches \"To\" [\"*=\\\\?*\", \""
                            "*xn--*example-*\", \"*xn--com*\"]), allof (not header :contains \"To\" \"example.com\", anyof (allof (header :contains \"To\" \";\", anyof (allof (hea"
                            "der :matches \"To\" \"*:;\", not header :matches \"To\" [\"*:*:*\", \"*;*;*\"], not header :regex \"To\" \"[][()<>@,\\\\\\\".=[:cntrl:]]|^[[:space:]]*"
                            ":\"), header :regex \"To\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*|\\\"[^"
                            "\\\"\\\\=[:cntrl:]]*\\\")[[:space:]]*:[[:space:]]*;[[:space:]]*$\")), allof (not header :contains \"To\" [\"\\\\\", \"=?\", \"?=\", \"${unicode:fffd}"
                            "\"], anyof (not header :contains \"To\" [\"(\", \"\\\"\"], allof (anyof (not header :contains \"To\" \"(\", allof (header :matches \"To\" \"* (*)\", n"
                            "ot header :matches \"To\" [\"*(*(*\", \"*)*)*\"]), header :regex \"To\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"["
                            ":space:][:cntrl:]]+[[:space:]]*\\\\([[:space:]]*[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:spa"
                            "ce:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]*\\\\))[[:space:]]*$\"), anyof (not header :contains \"To\" \"\\\"\", allof (header :matc"
                            "hes \"To\" \"\\\"*\\\" <*>\", not header :matches \"To\" \"*\\\"*\\\"*\\\"*\"), header :regex \"To\" \"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnu"
                            "m:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:"
                            "space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@"
                            ",;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\"))), anyof (allof (not address :all :matches \"To\" [\"*=\\\\"
                            "?*\", \"*.\", \"*xn--*example-*\", \"*xn--com*\"], not address :all :regex \"To\" \"[][()<>,;:\\\\\\\"[:space:][:cntrl:]]\"), not address :all :regex "
                            "\"To\" \"[][()<>,;:\\\\\\\"[:space:][:cntrl:]]|=\\\\?|\\\\.$|xn--[-a-z0-9]*example-[a-z0-9]*(\\\\.|$)|xn--com\"), not header :regex \"To\" \";.*[^[:sp"
                            "ace:]]|<[[:space:]]*@|[${hex:01}-${hex:08}${hex:0a}-${hex:1f}${hex:7f}]\", not address :all :contains \"To\" \"example.com\")))), header :matches \"To"
                            "\" \"?*\")"), {QStringLiteral("encoded-character"), QStringLiteral("regex")}},
            {"not-equal on an address: the address test", "From", R::FuncNotEqual, QStringLiteral("boss@example.com"),
             QStringLiteral("allof (anyof (not header :contains \"From\" [\"\\\"\", \"(\", \"boss@example.com\", \" @\", \"@ \", \" .\", \". \", \"${hex:09}\", \"${hex:0d}\", \"${"
                            "unicode:fffd}\"], allof (header :matches \"From\" \"\\\"*\\\" <*>\", not header :matches \"From\" \"*\\\"*\\\"*\\\"*\", not header :contains \"From\" "
                            "[\"(\", \"\\\\\", \"boss@example.com\", \" @\", \"@ \", \" .\", \". \", \"${hex:09}\", \"${hex:0d}\", \"${unicode:fffd}\"]), allof (header :matches \""
                            "From\" \"* (*)\", not header :matches \"From\" [\"*(*(*\", \"*)*)*\"], not header :contains \"From\" [\"\\\"\", \"\\\\\", \"boss@example.com\", \" @\""
                            ", \"@ \", \" .\", \". \", \"${hex:09}\", \"${hex:0d}\", \"${unicode:fffd}\"]), allof (not header :contains \"From\" [\"boss@example.com\", \"\\\\\", "
                            "\"=?\", \"?=\", \"${unicode:fffd}\"], anyof (not header :contains \"From\" [\"(\", \"\\\"\"], allof (anyof (not header :contains \"From\" \"(\", allof"
                            " (header :matches \"From\" \"* (*)\", not header :matches \"From\" [\"*(*(*\", \"*)*)*\"]), header :regex \"From\" \"^[[:space:]]*([^][()<>@,;:\\\\\\"
                            "\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*\\\\([[:space:]]*[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][("
                            ")<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]*\\\\))[[:space:]]*$\"), anyof (not header :c"
                            "ontains \"From\" \"\\\"\", allof (header :matches \"From\" \"\\\"*\\\" <*>\", not header :matches \"From\" \"*\\\"*\\\"*\\\"*\"), header :regex \"From"
                            "\" \"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnum:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\"
                            "\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\"
                            "\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\"))), anyo"
                            "f (allof (not address :all :matches \"From\" [\"*=\\\\?*\", \"*.\", \"*xn--*boss-*\", \"*xn--com*\"], not address :all :regex \"From\" \"[][()<>,;:\\"
                            "\\\\\"[:space:][:cntrl:]]\"), not address :all :regex \"From\" \"[][()<>,;:\\\\\\\"[:space:][:cntrl:]]|=\\\\?|\\\\.$|xn--[-a-z0-9]*boss-[a-z0-9]*(\\\\"
                            ".|$)|xn--com\"), not header :regex \"From\" \";.*[^[:space:]]|<[[:space:]]*@|[${hex:01}-${hex:08}${hex:0a}-${hex:1f}${hex:7f}]\", not address :all :is"
                            " \"From\" \"boss@example.com\"), allof (header :contains \"From\" \"<\", header :regex \"From\" \"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnum:]]["
                            "^\\\"\\\\=[:cntrl:]]*\\\"[[:space:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:space"
                            ":][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:\\"
                            "\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\"), allof (header :contains \"From\" \";\", anyof (allof (header :m"
                            "atches \"From\" \"*:;\", not header :matches \"From\" [\"*:*:*\", \"*;*;*\"], not header :regex \"From\" \"[][()<>@,\\\\\\\".=[:cntrl:]]|^[[:space:]]*"
                            ":\"), header :regex \"From\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*|\\\"["
                            "^\\\"\\\\=[:cntrl:]]*\\\")[[:space:]]*:[[:space:]]*;[[:space:]]*$\"))), header :matches \"From\" \"?*\")"), {QStringLiteral("encoded-character"), QStringLiteral("regex")}},
            {"not-equal on an address, a word", "Cc", R::FuncNotEqual, QStringLiteral("boss"),
             QStringLiteral("allof (anyof (allof (not header :contains \"Cc\" [\"\\\"\", \"(\", \"boss\", \"=?\", \"?=\", \"[\", \"${hex:09}\", \"${hex:0d}\", \"${unicode:fffd}\"]"
                            ", not address :all :matches \"Cc\" [\"*=\\\\?*\"]), allof (header :matches \"Cc\" \"\\\"*\\\" <*>\", not header :matches \"Cc\" \"*\\\"*\\\"*\\\"*\", "
                            "not header :contains \"Cc\" [\"(\", \"\\\\\", \"boss\", \"=?\", \"?=\", \"[\", \"${hex:09}\", \"${hex:0d}\", \"${unicode:fffd}\"], not address :all :m"
                            "atches \"Cc\" [\"*=\\\\?*\"]), allof (header :matches \"Cc\" \"* (*)\", not header :matches \"Cc\" [\"*(*(*\", \"*)*)*\"], not header :contains \"Cc\""
                            " [\"\\\"\", \"\\\\\", \"boss\", \"=?\", \"?=\", \"[\", \"${hex:09}\", \"${hex:0d}\", \"${unicode:fffd}\"], not address :all :matches \"Cc\" [\"*=\\\\?"
                            "*\"]), allof (not header :contains \"Cc\" \"boss\", anyof (allof (header :contains \"Cc\" \";\", anyof (allof (header :matches \"Cc\" \"*:;\", not hea"
                            "der :matches \"Cc\" [\"*:*:*\", \"*;*;*\"], not header :regex \"Cc\" \"[][()<>@,\\\\\\\".=[:cntrl:]]|^[[:space:]]*:\"), header :regex \"Cc\" \"^[[:spa"
                            "ce:]]*([^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*|\\\"[^\\\"\\\\=[:cntrl:]]*\\\")[[:space:]]*"
                            ":[[:space:]]*;[[:space:]]*$\")), allof (not header :contains \"Cc\" [\"\\\\\", \"=?\", \"?=\", \"${unicode:fffd}\"], anyof (not header :contains \"Cc"
                            "\" [\"(\", \"\\\"\"], allof (anyof (not header :contains \"Cc\" \"(\", allof (header :matches \"Cc\" \"* (*)\", not header :matches \"Cc\" [\"*(*(*\","
                            " \"*)*)*\"]), header :regex \"Cc\" \"^[[:space:]]*([^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+[[:space:]]*\\\\(["
                            "[:space:]]*[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:]"
                            "[:cntrl:]]+)*[[:space:]]*\\\\))[[:space:]]*$\"), anyof (not header :contains \"Cc\" \"\\\"\", allof (header :matches \"Cc\" \"\\\"*\\\" <*>\", not hea"
                            "der :matches \"Cc\" \"*\\\"*\\\"*\\\"*\"), header :regex \"Cc\" \"^[[:space:]]*(\\\"[^\\\"\\\\=[:cntrl:]]*[[:alnum:]][^\\\"\\\\=[:cntrl:]]*\\\"[[:spac"
                            "e:]]*<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+>|[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]*[[:alnum:]][^][()<>"
                            "@,;:\\\\\\\".=[:space:][:cntrl:]]*([[:space:]]+[^][()<>@,;:\\\\\\\".=[:space:][:cntrl:]]+)*[[:space:]]+<[^][()<>@,;:\\\\\\\"[:space:][:cntrl:]]+@[^][("
                            ")<>@,;:\\\\\\\"[:space:][:cntrl:]]+>)[[:space:]]*$\"))), anyof (allof (not address :all :matches \"Cc\" [\"*=\\\\?*\", \"*.\"], not address :all :rege"
                            "x \"Cc\" \"[][()<>,;:\\\\\\\"[:space:][:cntrl:]]\"), not address :all :regex \"Cc\" \"[][()<>,;:\\\\\\\"[:space:][:cntrl:]]|=\\\\?|\\\\.$\"), not head"
                            "er :regex \"Cc\" \";.*[^[:space:]]|<[[:space:]]*@|[${hex:01}-${hex:08}${hex:0a}-${hex:1f}${hex:7f}]\")))), header :matches \"Cc\" \"?*\")"), {QStringLiteral("encoded-character"), QStringLiteral("regex")}},
            {"not-equal on an address, non-ASCII word", "Cc", R::FuncNotEqual, QStringLiteral("J\u00fcrgen"),
             QStringLiteral("/* \"Cc\" with condition \"not equal\" cannot be tested with the same case rule */ false"), {}},
            {"contains angle address: the address of one named mailbox", "From", R::FuncContains, QStringLiteral("<alice@example.com>"),
             QStringLiteral("allof (address :all :is \"From\" \"alice@example.com\", header :regex \"From\" ")
                 + kNamedMailbox
                 + QStringLiteral(", not address :all :regex \"From\" ")
                 + kPlainAddress
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"contains name with a comma: one named mailbox", "From", R::FuncContains, QStringLiteral("Smith, John"),
             QStringLiteral("allof (header :contains \"From\" \"Smith, John\", header :regex \"From\" ")
                 + kNamedOrCommaMailbox
                 + QStringLiteral(", not address :all :regex \"From\" ")
                 + kPlainAddress
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"equals name and address: one named mailbox", "Reply-To", R::FuncEquals, QStringLiteral("Bob <bob@example.com>"),
             QStringLiteral("allof (header :is \"Reply-To\" \"Bob <bob@example.com>\", header :regex \"Reply-To\" ")
                 + kNamedMailbox
                 + QStringLiteral(", not address :all :regex \"Reply-To\" ")
                 + kPlainAddress
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"contains a quoted name", "From", R::FuncContains, QStringLiteral("\"Smith, John\""),
             QStringLiteral("/* \"From\" with condition \"contains\" cannot be tested the same way on the header's text */ false"), {}},
            {"start-with on an address: one mailbox", "From", R::FuncStartWith, QStringLiteral("newsletter@"),
             QStringLiteral("allof (header :comparator \"i;octet\" :matches \"From\" \"newsletter@*\", header :regex \"From\" ")
                 + kAnyMailbox
                 + QStringLiteral(", not address :all :regex \"From\" ")
                 + kPlainAddress
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"start-with on an address, angle bracket", "From", R::FuncStartWith, QStringLiteral("<news"),
             QStringLiteral("/* \"From\" with condition \"start with\" cannot be tested the same way on the header's text */ false"), {}},
            {"regexp of domains: the domain test", "From", R::FuncRegExp, QStringLiteral("@(shop|mail)\\.example\\.com"),
             QStringLiteral("allof (address :domain :is \"From\" [\"shop.example.com\", \"mail.example.com\"], header :regex \"From\" ")
                 + kAnyMailbox
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"regexp of one domain", "To", R::FuncRegExp, QStringLiteral("^.*@example.org"),
             QStringLiteral("allof (address :domain :is \"To\" \"example.org\", header :regex \"To\" ")
                 + kAnyMailbox
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"regexp of a domain at the end", "To", R::FuncRegExp, QStringLiteral("@example\\.org$"),
             QStringLiteral("/* \"To\" with condition \"has regexp\" cannot be tested the same way on the header's text */ false"), {}},
            {"regexp of a text anywhere: contains", "From", R::FuncRegExp, QStringLiteral("^.*bob@example\\.net"),
             QStringLiteral("allof (address :all :matches \"From\" \"*bob@example.net*\", anyof (address :all :is \"From\" \"bob@example.net\", address :all :comparator "
                            "\"i;octet\" :regex \"From\" \"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]*[Bb][Oo][Bb]@[Ee][Xx][Aa][Mm][Pp][Ll][Ee]\\\\.[Nn][Ee][Tt][-A-Za-z0-9]*(\\\\.("
                            "[-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]([A-Za-z0-9][-A-Za-z0-9]*)?|[xX][nN]-([A-Za-z0-9][-A-Za-z0-9]*)"
                            "?))*$\"), anyof (not header :contains \"From\" \"\\\"\", not header :regex \"From\" \"\\\"[[:space:]]*[(@]\"))"), {QStringLiteral("regex")}},
            {"regexp of alternatives anywhere: contains one of them", "From", R::FuncRegExp, QStringLiteral("^.*(boss|chef)@example\\.com"),
             QStringLiteral("allof (address :all :matches \"From\" [\"*boss@example.com*\", \"*chef@example.com*\"], anyof (address :all :is \"From\" [\"boss@example.com"
                            "\", \"chef@example.com\"], address :all :comparator \"i;octet\" :regex \"From\" [\"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]*[Bb][Oo][Ss][Ss]@[Ee][Xx]"
                            "[Aa][Mm][Pp][Ll][Ee]\\\\.[Cc][Oo][Mm][-A-Za-z0-9]*(\\\\.([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]([A-Za"
                            "-z0-9][-A-Za-z0-9]*)?|[xX][nN]-([A-Za-z0-9][-A-Za-z0-9]*)?))*$\", \"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]*[Cc][Hh][Ee][Ff]@[Ee][Xx][Aa][Mm][Pp][Ll"
                            "][Ee]\\\\.[Cc][Oo][Mm][-A-Za-z0-9]*(\\\\.([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]([A-Za-z0-9][-A-Za-z0"
                            "-9]*)?|[xX][nN]-([A-Za-z0-9][-A-Za-z0-9]*)?))*$\"]), anyof (not header :contains \"From\" \"\\\"\", not header :regex \"From\" \"\\\"[[:spac"
                            "e:]]*[(@]\"))"), {QStringLiteral("regex")}},
            {"regexp of an address after an edge: the address test", "cc", R::FuncRegExp,
             QStringLiteral("(^|[^-a-zA-Z0-9_.])list@lists\\.example\\.org"),
             QStringLiteral("allof (address :all :is \"cc\" \"list@lists.example.org\", anyof (not header :contains \"cc\" \"\\\"\", not header :regex \"cc\" \"\\\"[[:space:]]*[(@]\"))"),
             {QStringLiteral("regex")}},
            {"regexp of a word after an edge", "to", R::FuncRegExp, QStringLiteral("(^|[^a-zA-Z])list"),
             QStringLiteral("/* \"to\" with condition \"has regexp\" cannot be tested the same way on the header's text */ false"), {}},
            {"regexp with a quantifier", "From", R::FuncRegExp, QStringLiteral("^.*bo+ss"),
             QStringLiteral("/* \"From\" with condition \"has regexp\" cannot be tested the same way on the header's text */ false"), {}},
            {"regexp of an angle address anywhere", "From", R::FuncRegExp, QStringLiteral(".*<bob@example\\.net>"),
             QStringLiteral("allof (address :all :is \"From\" \"bob@example.net\", header :regex \"From\" ")
                 + kNamedMailbox
                 + QStringLiteral(", not address :all :regex \"From\" ")
                 + kPlainAddress
                 + QStringLiteral(")"),
             {QStringLiteral("regex")}},
            {"not-regexp on an address", "From", R::FuncNotRegExp, QStringLiteral("bob"),
             QStringLiteral("/* \"From\" with condition \"not regexp\" cannot be tested the same way on the header's text */ false"), {}},
            {"address punctuation", "From", R::FuncContains, QStringLiteral("("),
             QStringLiteral("/* \"From\" with condition \"contains\" cannot be tested the same way on the header's text */ false"), {}},
            {"address with angle brackets", "From", R::FuncNotEqual, QStringLiteral("\"Barry A. Warsaw\" <barry@python.org>"),
             QStringLiteral("/* \"From\" with condition \"not equal\" cannot be tested the same way on the header's text */ false"), {}},
            {"address name with a run of blanks", "From", R::FuncContains, QStringLiteral("Hans  Maier"),
             QStringLiteral("/* \"From\" with condition \"contains\" cannot be tested the same way on the header's text */ false"), {}},
            {"negated address test with a blank", "From", R::FuncContainsNot, QStringLiteral("Hans Maier"),
             QStringLiteral("/* \"From\" with condition \"not contains\" cannot be tested the same way on the header's text */ false"), {}},
            {"date is structured", "Date", R::FuncStartWith, QStringLiteral("Tue"),
             QStringLiteral("/* \"Date\" with condition \"start with\" cannot be tested the same way on the header's text */ false"), {}},
            {"regexp word end", "Subject", R::FuncRegExp, QStringLiteral("b\\>"),
             QStringLiteral("/* The regular expression \"b\\>\" cannot be expressed in Sieve */ false"), {}},
            {"regexp word start", "Subject", R::FuncRegExp, QStringLiteral("\\<a"),
             QStringLiteral("/* The regular expression \"\\<a\" cannot be expressed in Sieve */ false"), {}},
            {"regexp buffer anchor", "Subject", R::FuncNotRegExp, QStringLiteral("a\\'"),
             QStringLiteral("/* The regular expression \"a\\'\" cannot be expressed in Sieve */ false"), {}},
            {"non-ASCII contains", "Subject", R::FuncContains, QStringLiteral("Gr\u00fc\u00dfe"),
             QStringLiteral("allof (header :contains \"Subject\" \"Gr\u00FC\u00DFe\", not header :contains \"Subject\" \"${unicode:fffd}\")"),
             {QStringLiteral("encoded-character")}},
            {"non-ASCII contains-not", "Subject", R::FuncContainsNot, QStringLiteral("Gr\u00fc\u00dfe"),
             QStringLiteral("/* \"Subject\" with condition \"not contains\" cannot be tested with the same case rule */ false"), {}},
            {"non-ASCII not-start-with keeps case anyway", "Subject", R::FuncNotStartWith, QStringLiteral("\u00c4"),
             QStringLiteral("allof (header :matches \"Subject\" \"?*\", anyof (not header :comparator \"i;octet\" :contains \"Subject\" \"\u00c4\", not header :comparator \"i;octet\" "
                            ":regex \"Subject\" \"^[[:space:]]*\u00c4\"), not header :contains \"Subject\" [\"${hex:0d}\", \"${unicode:fffd}\"])"), {QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            // Functions a header test cannot express.
            {"greater", "Subject", R::FuncGreater, QStringLiteral("a"),
             QStringLiteral("/* \"Subject\" is not supported with condition \"is greater\" */ false"), {}},
            {"none", "Subject", R::FuncNone, QStringLiteral("a"),
             QStringLiteral("/* \"Subject\" is not supported with condition \"none\" */ false"), {}},
            {"in addressbook", "From", R::FuncIsInAddressbook, QStringLiteral("a"),
             QStringLiteral("/* \"From\" is not supported with condition \"is in addressbook\" */ false"), {}},
            {"has attachment", "Subject", R::FuncHasNoAttachment, QStringLiteral("a"),
             QStringLiteral("/* \"Subject\" is not supported with condition \"has not an attachment\" */ false"), {}},
            {"comment cannot be closed", "X*/Y", R::FuncLess, QStringLiteral("a"),
             QStringLiteral("/* \"X* /Y\" is not supported with condition \"is less\" */ false"), {}},
            {"comment close in a string is harmless", "X*/Y", R::FuncContains, QStringLiteral("*/ keep;"),
             QStringLiteral("header :contains \"X*/Y\" \"*/ keep;\""), {}},
            {"invalid header name", "Sub ject", R::FuncContains, QStringLiteral("a"),
             QStringLiteral("/* \"Sub ject\" is not a valid header name */ false"), {}},
            {"header name with colon", "Subject:", R::FuncContains, QStringLiteral("a"),
             QStringLiteral("/* \"Subject:\" is not a valid header name */ false"), {}},
            {"empty field", "", R::FuncContains, QStringLiteral("a"), QStringLiteral("/* String is empty. */ false"), {}},
            {"empty contents", "Subject", R::FuncContainsNot, QString(), QStringLiteral("/* String is empty. */ false"), {}},
            {"line break in contents", "Subject", R::FuncContains, QStringLiteral("a\n}\nkeep;"),
             QStringLiteral("/* Contents with line breaks are not supported */ false"), {}},
            // Body tests.
            {"body contains", "<body>", R::FuncContains, QStringLiteral("needle"), QStringLiteral("body :raw :contains \"needle\""),
             {QStringLiteral("body")}},
            {"body in other case", "<BODY>", R::FuncEquals, QStringLiteral("x"), QStringLiteral("body :raw :is \"x\""), {QStringLiteral("body")}},
            {"body not-start-with", "<body>", R::FuncNotStartWith, QStringLiteral("x"),
             QStringLiteral("allof (body :raw :matches \"?*\", not body :raw :comparator \"i;octet\" :matches \"x*\")"), {QStringLiteral("body")}},
            {"body regexp", "<body>", R::FuncRegExp, QStringLiteral("ab+c"), QStringLiteral("body :raw :regex \"ab+c\""),
             {QStringLiteral("body"), QStringLiteral("regex")}},
            {"body not-regexp, no NUL", "<body>", R::FuncNotRegExp, QStringLiteral("ab+c"),
             QStringLiteral("allof (body :raw :matches \"?*\", not body :raw :regex \"ab+c\", not body :raw :contains \"${hex:00}\")"), {QStringLiteral("body"), QStringLiteral("regex"), QStringLiteral("encoded-character")}},
            {"body regexp with dot", "<body>", R::FuncRegExp, QStringLiteral("a.c"),
             QStringLiteral("/* The regular expression \"a.c\" cannot be expressed in Sieve */ false"), {QStringLiteral("body")}},
            {"body with unsupported function", "<body>", R::FuncLess, QStringLiteral("x"),
             QStringLiteral("/* \"<body>\" is not supported with condition \"is less\" */ false"), {QStringLiteral("body")}},
            // Size.
            {"size greater", "<size>", R::FuncGreater, QStringLiteral("1024"), QStringLiteral("size :over 1024"), {}},
            {"size greater-or-equal", "<size>", R::FuncGreaterOrEqual, QStringLiteral("1024"), QStringLiteral("size :over 1023"), {}},
            {"size less", "<size>", R::FuncLess, QStringLiteral("1024"), QStringLiteral("size :under 1024"), {}},
            {"size less-or-equal", "<size>", R::FuncLessOrEqual, QStringLiteral("1024"), QStringLiteral("size :under 1025"), {}},
            {"size equals", "<size>", R::FuncEquals, QStringLiteral("5"), QStringLiteral("allof (not size :under 5, not size :over 5)"), {}},
            {"size not-equal", "<size>", R::FuncNotEqual, QStringLiteral("5"), QStringLiteral("anyof (size :under 5, size :over 5)"), {}},
            {"size at least 0", "<size>", R::FuncGreaterOrEqual, QStringLiteral("0"), QStringLiteral("true"), {}},
            {"size less than 0", "<size>", R::FuncLess, QStringLiteral("0"), QStringLiteral("false"), {}},
            {"size greater than negative", "<size>", R::FuncGreater, QStringLiteral("-1"), QStringLiteral("true"), {}},
            {"size at most negative", "<size>", R::FuncLessOrEqual, QStringLiteral("-1"), QStringLiteral("false"), {}},
            {"size equals negative", "<size>", R::FuncEquals, QStringLiteral("-3"), QStringLiteral("false"), {}},
            {"size beyond 32 bits", "<size>", R::FuncGreater, QStringLiteral("5000000000"), QStringLiteral("size :over 5000000000"), {}},
            {"size largest", "<size>", R::FuncGreater, int64Max, QStringLiteral("size :over ") + int64Max, {}},
            {"size at most largest", "<size>", R::FuncLessOrEqual, int64Max, QStringLiteral("true"), {}},
            {"size unreadable", "<size>", R::FuncGreater, QStringLiteral("99999999999999999999"), QStringLiteral("size :over 0"), {}},
            {"size contains", "<size>", R::FuncContains, QStringLiteral("5"),
             QStringLiteral("/* \"<size>\" is not supported with condition \"contains\" */ false"), {}},
            // Pseudo-fields Sieve cannot test.
            {"date", "<date>", R::FuncEquals, QStringLiteral("2026-01-01"), QStringLiteral("/* \"<date> not implemented/supported\" */ false"), {}},
            {"status", "<status>", R::FuncContains, QStringLiteral("Read"), QStringLiteral("/* \"<status> not implemented/supported\" */ false"), {}},
            {"age", "<age in days>", R::FuncLess, QStringLiteral("3"), QStringLiteral("/* \"<age in days> not implemented/supported\" */ false"), {}},
            {"contents", "contents", R::FuncContains, QStringLiteral("a"), QStringLiteral("/* \"<contents> not implemented/supported\" */ false"), {}},
            {"any header", "<any header>", R::FuncContainsNot, QStringLiteral("a"),
             QStringLiteral("/* \"<any header> not implemented/supported\" */ false"), {}},
            {"recipients contain: the address test", "<recipients>", R::FuncContains, QStringLiteral("me@example.com"),
             QStringLiteral("allof (address :all :matches [\"to\", \"cc\", \"bcc\"] \"*me@example.com*\", anyof (address :all :is [\"to\", \"cc\", \"bcc\"] \"me@example."
                            "com\", address :all :comparator \"i;octet\" :regex [\"to\", \"cc\", \"bcc\"] \"^[-A-Za-z0-9!#$%&'*+/=^_`{|}~.]*[Mm][Ee]@[Ee][Xx][Aa][Mm][Pp]"
                            "[Ll][Ee]\\\\.[Cc][Oo][Mm][-A-Za-z0-9]*(\\\\.([-A-WYZa-wyz0-9][-A-Za-z0-9]*|[xX]([-A-MO-Za-mo-z0-9][-A-Za-z0-9]*)?|[xX][nN]([A-Za-z0-9][-A-Za"
                            "-z0-9]*)?|[xX][nN]-([A-Za-z0-9][-A-Za-z0-9]*)?))*$\"), anyof (not header :contains [\"to\", \"cc\", \"bcc\"] \"\\\"\", not header :regex [\""
                            "to\", \"cc\", \"bcc\"] \"\\\"[[:space:]]*[(@]\"))"), {QStringLiteral("regex")}},
            {"recipients contain a name", "<recipients>", R::FuncContains, QStringLiteral("Bob Smith"),
             QStringLiteral("/* \"<recipients>\" with condition \"contains\" cannot be tested the same way on the header's text */ false"), {}},
            {"recipients equal", "<recipients>", R::FuncEquals, QStringLiteral("a"),
             QStringLiteral("/* \"<recipients> not implemented/supported\" */ false"), {}},
            {"tag", "<tag>", R::FuncContains, QStringLiteral("a"), QStringLiteral("/* \"<Tag> is not supported\" */ false"), {}},
            {"message", "<message>", R::FuncContains, QStringLiteral("a"), QStringLiteral("/* <message> not implemented/supported */ false"), {}},
            {"encryption", "<encryption>", R::FuncNotEqual, QString(), QStringLiteral("/* \"<encryption> not implemented/supported\" */ false"), {}},
            {"attachment", "<attachment>", R::FuncEquals, QString(), QStringLiteral("/* \"<attachment> not implemented/supported\" */ false"), {}},
            {"invitation", "<invitation>", R::FuncEquals, QString(), QStringLiteral("/* \"<invitation> not implemented/supported\" */ false"), {}},
        };
        // Runs over the array itself, so a new row needs no count changed anywhere. QtTest stores
        // copies of the values, which is why the array may go out of scope before ruleTest() runs.
        for (const auto &row : rows) {
            // The field is turned into a QByteArray explicitly. Streamed as a plain C string it
            // would arrive as a QString, which does not agree with the column's type, and QtTest
            // would stop at the row. The order of the values is that of the addColumn() calls.
            QTest::newRow(row.name) << QByteArray(row.field) << row.function << row.contents << row.expected << row.extensions;
        }
    }

    // Checks a row in two stages: first the rule alone against the expected text and extensions,
    // then the rule inside a pattern against the compiler. QCOMPARE leaves the function on a
    // mismatch, so a row whose text differs does not reach sievec. A changed expectation is thus
    // known to compile only once the row passes completely.
    void ruleTest()
    {
        // QFETCH declares a local variable and looks up the column of the same name, so renaming
        // one of these variables means renaming its column. The type is compared too: it has to be
        // the one given to addColumn().
        QFETCH(QByteArray, field);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(QString, expected);
        QFETCH(QStringList, expectedExtensions);

        // The result is used straight away without a null check. The rows with an empty field, an
        // invalid header name or an unsupported function thus also rely on createInstance()
        // handing back a rule, whose Sieve form then states why it cannot be expressed.
        const SearchRule::Ptr rule = SearchRule::createInstance(field, function, contents);
        // Both start out empty, so that the comparisons below show exactly what this one rule
        // contributes. generateSieveScript() receives them as in-out arguments, and other tests in
        // this class hand over lists that are already filled.
        QStringList extensions;
        QString code;
        rule->generateSieveScript(extensions, code);
        // The whole text is compared, not a part of it, so a harmless looking change such as a
        // different order inside allof fails here. Compiling alone would not do: a wrong but
        // well-formed condition compiles as well.
        QCOMPARE(code, expected);
        // Compared apart from the text, since a missing name would make the script fail to compile
        // and a surplus one would go unnoticed by the compiler.
        QCOMPARE(extensions, expectedExtensions);

        // The test compiles as the condition of a filter, alone and negated.
        SearchPattern pattern;
        // The same rule object is used again, now as the single rule of a pattern. Name and
        // operator keep their defaults, which is enough here: allof and anyof mean the same with
        // one test in them, and patternTest() covers both operators.
        pattern.append(rule);
        QString patternCode;
        // A list of its own, not the one filled above. The require line below is built from what
        // the pattern reports, so a pattern that failed to pass on its rule's extensions would be
        // caught by the compiler.
        QStringList patternExtensions;
        pattern.generateSieveScript(patternExtensions, patternCode);
        // The compiler judges what a text comparison cannot: that quoting is balanced, that
        // comments are closed, that regular expressions are accepted and that the extensions used
        // have been required. Rows expected as a comment with "false" go through it as well.
        const QString complaints = sievecComplaints(wrapInScript(patternExtensions, patternCode));
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    }

    // Several rules of one filter list write into the same extension list, and the script gets one
    // require line from it. The list begins with a name that none of these rules needs, to show
    // that earlier entries survive in their place and that new ones go behind them.
    void extensionsAreAddedOnce()
    {
        // Stands for an extension that another part of the script has already asked for. A rule
        // that assigned the list instead of adding to it would lose this entry, and the comparison
        // at the end would fail.
        QStringList extensions{QStringLiteral("fileinto")};
        // Shared by the three calls and not looked at afterwards. Just the extension list counts
        // here; the texts themselves are the business of ruleTest().
        QString code;
        SearchRule::createInstance("<body>", SearchRule::FuncContains, QStringLiteral("a"))->generateSieveScript(extensions, code);
        // The expression "a" needs "regex" and nothing else. A wider one would also bring in
        // "encoded-character", as the ruleTest() row with the class [^x-z] does, and the expected
        // list would have to grow with it.
        SearchRule::createInstance("Subject", SearchRule::FuncRegExp, QStringLiteral("a"))->generateSieveScript(extensions, code);
        // This rule needs both "body" and "regex", which the two calls before it have added. The
        // list goes from fileinto to fileinto, body, then to fileinto, body, regex, and this call
        // must leave it at three entries.
        SearchRule::createInstance("<body>", SearchRule::FuncRegExp, QStringLiteral("b"))->generateSieveScript(extensions, code);
        QCOMPARE(extensions, (QStringList{QStringLiteral("fileinto"), QStringLiteral("body"), QStringLiteral("regex")}));
    }

    // The table for whole patterns: how the name, the operator and the number of rules shape the
    // text around the tests. The rules are not listed in the rows; patternTest() makes them from
    // ruleCount by the same scheme as the expected text, so the two have to be changed together.
    void patternTest_data()
    {
        // The pattern's own name, which ends up in the script's comment line. It is separate from
        // the row's tag, so a row can give a name with line breaks and still be printed legibly.
        QTest::addColumn<QString>("name");
        QTest::addColumn<SearchPattern::Operator>("op");
        QTest::addColumn<int>("ruleCount");
        QTest::addColumn<QString>("expected");

        // One call of arg() fills both places, because it replaces all occurrences of the lowest
        // marker: test.arg(3) gives header :contains "X-3" "v3". The rules built in patternTest()
        // carry the same header and contents for the same index.
        const QString test = QStringLiteral("header :contains \"X-%1\" \"v%1\"");
        QString nine;
        // Builds the tests for the indexes 0 to 8. The separator, a line break and a comma, goes
        // in front of every test but the first, so the text neither begins nor ends with a comma,
        // either of which would break the Sieve list.
        for (int i = 0; i < 9; ++i) {
            nine += (i ? QStringLiteral("\n, ") : QString()) + test.arg(i);
        }
        // The "+" binds tighter than "<<", so the joined text arrives as one value. It starts with
        // a line break, which sets the filter apart from whatever precedes it, and ends without
        // the closing bracket: the caller adds that together with the block.
        QTest::newRow("all of, one rule") << QStringLiteral("One") << SearchPattern::MatchAllOf << 1
                                          << QStringLiteral("\n#One\nif allof (") + test.arg(0);
        // Two rules are the smallest case in which the operator matters and a separator appears.
        // The second test stands on a line of its own that begins with a comma.
        QTest::newRow("any of, two rules") << QStringLiteral("Two") << SearchPattern::MatchAnyOf << 2
                                           << QStringLiteral("\n#Two\nif anyof (") + test.arg(0) + QStringLiteral("\n, ") + test.arg(1);
        // Under allof a test narrows the selection, so a pattern that stopped after some number of
        // rules would let a filter act on messages its last rules were meant to exclude. All nine
        // tests have to be there.
        QTest::newRow("nine rules, all of, give nine tests: fewer would select more") << QStringLiteral("Nine") << SearchPattern::MatchAllOf << 9
                                                     << QStringLiteral("\n#Nine\nif allof (") + nine;
        // With anyof the effect of a missing test is the reverse: messages that satisfy just the
        // ninth rule would no longer be selected. The expected tests are the same nine as in the
        // row before, with the operator alone changed.
        QTest::newRow("nine rules, any of, give nine tests") << QStringLiteral("Nine") << SearchPattern::MatchAnyOf << 9
                                                     << QStringLiteral("\n#Nine\nif anyof (") + nine;
        // Sieve allows no empty test list, so "allof ()" would not compile. The single test "true"
        // fills the gap, which means that a pattern without rules selects all messages.
        QTest::newRow("all of, no rules") << QStringLiteral("Empty") << SearchPattern::MatchAllOf << 0 << QStringLiteral("\n#Empty\nif allof (true");
        // The same "true" is expected under anyof. An alternative among no tests could as well be
        // read as selecting nothing, so this row fixes that both operators treat a pattern without
        // rules alike.
        QTest::newRow("any of, no rules") << QStringLiteral("Empty") << SearchPattern::MatchAnyOf << 0 << QStringLiteral("\n#Empty\nif anyof (true");
        // The pattern does hold three rules here, and none of them may show up in the text: with
        // this operator they have no say. The expected condition is the one for an empty pattern,
        // written with allof.
        QTest::newRow("all messages") << QStringLiteral("All") << SearchPattern::MatchAllMessages << 3 << QStringLiteral("\n#All\nif allof (true");
        // A "#" comment ends at the line break, so a name taken over unchanged would leave "keep;"
        // behind as a command. The line break, the carriage return, the control character and
        // U+2028 are expected as one blank each, not dropped and not merged. Between "keep;" and
        // "b" that makes three blanks: two replaced characters and the one in the name. That blank
        // also ends the escape \x01 in the literal; without it the compiler would read \x01b.
        QTest::newRow("name cannot break the comment")
            << QStringLiteral("a\nkeep;\r\x01 b\u2028c") << SearchPattern::MatchAllOf << 1
            << QStringLiteral("\n#a keep;   b c\nif allof (") + test.arg(0);
        // A null string as name leaves a lone "#" on its line. The comment line is thus not left
        // out, and the text keeps the same shape as with a name.
        QTest::newRow("empty name") << QString() << SearchPattern::MatchAnyOf << 0 << QStringLiteral("\n#\nif anyof (true");
    }

    // Builds a pattern from the row, compares its text as a whole and compiles it. As in
    // ruleTest(), a mismatch in the text ends the row before the compiler is asked.
    void patternTest()
    {
        QFETCH(QString, name);
        QFETCH(SearchPattern::Operator, op);
        QFETCH(int, ruleCount);
        QFETCH(QString, expected);

        SearchPattern pattern;
        // Set to the row's name with its control characters still in it. Cleaning them is left to
        // the pattern when it writes the script, and that is what the row with line breaks checks.
        pattern.setName(name);
        pattern.setMatchOperator(op);
        // With a count of 0 the loop does nothing and the pattern stays empty. Otherwise rule 0
        // tests header "X-0" for "v0", rule 1 tests "X-1" for "v1" and so on. The numbers tell the
        // tests apart, so a rule that is lost, doubled or out of order shows in the comparison.
        for (int i = 0; i < ruleCount; ++i) {
            pattern.append(SearchRule::createInstance("X-" + QByteArray::number(i), SearchRule::FuncContains, QStringLiteral("v%1").arg(i)));
        }
        QStringList extensions;
        QString code;
        pattern.generateSieveScript(extensions, code);
        // The extension list is not compared in this test. Plain contains tests on these headers
        // need no extension, and one that was needed but not reported would show up in the compile
        // step that follows.
        QCOMPARE(code, expected);
        // For the rows without rules this proves that "true" stands as a valid condition, and for
        // the row with line breaks that the cleaned name stays inside its comment. The closing
        // text added here supplies the bracket the pattern left open.
        const QString complaints = sievecComplaints(wrapInScript(extensions, code));
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    }

    // Every rule kind and function in one script, the way a filter list with
    // several filters is converted.
    void everyRuleInOneScript()
    {
        // Both are captured by reference in the lambda below and grow with each pattern. The
        // extensions come together in one list because the whole script gets a single require
        // line.
        QStringList extensions;
        QString script;
        // A plain header, an address header, several pseudo-fields and, last, an empty field name.
        // The empty one belongs here because its rules must also yield a valid condition instead
        // of leaving a hole in the test list.
        const QList<QByteArray> fields = {"Subject", "From", "<body>", "<size>", "<recipients>", "<date>", "<message>", "<tag>", ""};
        // Every header the library reads as addresses, with contents of each
        // kind its Sieve forms tell apart.
        const QList<QByteArray> addressFields = {"From", "Sender", "To", "Cc", "Bcc", "Reply-To", "Disposition-Notification-To", "<recipients>"};
        // A full address, a domain with its at sign, a bare domain, and a name with an angle
        // address. ruleTest() shows that such contents lead to different tests: an address may be
        // looked up with address :all, while a named mailbox is compared with the header's text
        // and a mailbox expression beside it.
        const QStringList addressContents = {QStringLiteral("boss@example.com"), QStringLiteral("@example.com"), QStringLiteral("example.com"),
                                             QStringLiteral("John <boss@example.com>")};
        // Appends one filter for each function to the script, for the given field and contents. It
        // compiles nothing itself: calling the compiler once for the finished script is far
        // cheaper than once per filter. No text is compared either, so combinations missing from
        // the tables above are checked for syntax alone.
        const auto add = [&](const QByteArray &field, const QString &contents) {
            // Walks the enum by number, which relies on FuncNone and FuncHasNoInvitation being its
            // lowest and highest values with no gaps between them. A function added behind the
            // last one would be skipped here without any failure, so the bound has to move with
            // the enum.
            for (int function = SearchRule::FuncNone; function <= SearchRule::FuncHasNoInvitation; ++function) {
                SearchPattern pattern;
                // The name goes into the "#" line above the filter, for example "Subject" followed
                // by the function's number. When sievec complains about a line of this long
                // script, that comment tells which field and function it came from. The contents
                // are not named.
                pattern.setName(QString::fromLatin1(field) + QLatin1Char(' ') + QString::number(function));
                // Alternates the operator so that both forms occur many times in the script: odd
                // function numbers get anyof, even ones allof. The choice has nothing to do with
                // what the function means.
                pattern.setMatchOperator(function % 2 ? SearchPattern::MatchAnyOf : SearchPattern::MatchAllOf);
                pattern.append(SearchRule::createInstance(field, SearchRule::Function(function), contents));
                // Puts an ordinary test behind the one under examination. Its text then has to end
                // cleanly as well: an unclosed comment or string would swallow the separator and
                // this second test. That is a case the one-rule patterns of ruleTest() do not
                // cover.
                pattern.append(SearchRule::createInstance("X-Other", SearchRule::FuncContains, QStringLiteral("y")));
                // Relies on the pattern adding to the script and to the list instead of replacing
                // them. If the script were overwritten, just the last filter would reach the
                // compiler, and the test would pass while checking almost nothing.
                pattern.generateSieveScript(extensions, script);
                // Closes the condition that the pattern left open and gives the filter its action.
                // This has to happen before the next pattern is added, or the next "if" would land
                // inside the test list of this one.
                script += kFilterClosing;
            }
        };
        for (const QByteArray &field : fields) {
            // The contents 12"\x* put a quote, a backslash and an asterisk into the script,
            // characters with a meaning in Sieve strings, wildcards or regular expressions. A gap
            // in the escaping would end a string early and surface as a compile error. The same
            // contents go to "<size>" too, where they are no proper number and still have to give
            // a valid test.
            add(field, QStringLiteral("12\"\\x*"));
        }
        for (const QByteArray &field : addressFields) {
            // Eight fields with four contents make 32 calls, on top of the nine from the loop
            // before. Each of these 41 calls adds a filter for every function in the range, so the
            // script grows quickly when an entry is added to one of the lists.
            for (const QString &contents : addressContents) {
                add(field, contents);
            }
        }
        // The require line is made last, when the list is complete, and is still placed in front,
        // where Sieve expects it. Building it before the loops would leave it empty. Since the
        // filters share one file, this also shows that they compile side by side and that one
        // require line serves them all.
        const QString complaints = sievecComplaints(requireLine(extensions) + script);
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    }
};

TRAVIK_TEST_GUILESS_MAIN(SearchSieveTest)

#include "searchsievetest.moc"
