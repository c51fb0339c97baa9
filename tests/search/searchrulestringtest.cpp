/*
 * Checks how string search rules judge a mail item: text comparisons, recipients, whole-message
 * and body searches, tags, attachments, the address book, log lines and the part of a message a
 * rule needs. Table rows pick a field, a function and contents; the test builds the rule from
 * them, runs it on an item made from one of the raw messages below and compares the answer. The
 * tag test takes a longer path, through the store and a fetch job. The store and the filter log
 * are process-wide singletons, so init() refills the first and cleanup() empties the second around
 * each run.
 */
#include "kernel/filterlog.h"
#include "search/searchpattern.h"
#include "search/searchrule.h"
#include "search/searchrulestring.h"
#include "support/testenvironment.h"
#include "testitems.h"

#include "ombrel/itemfetchscope.h"
#include "ombrel/itemjobs.h"
#include "ombrel/store.h"
#include "ombrel/tag.h"
#include "zvcontacts/addressee.h"

using namespace Travik;
using SearchTest::itemFromRaw;

// Both enums are used as column types in QTest::addColumn() and QFETCH, which need a registered
// meta type. The declarations must stand at global scope and before the class that uses them.
Q_DECLARE_METATYPE(Travik::SearchRule::Function)
Q_DECLARE_METATYPE(Travik::SearchRule::RequiredPart)

namespace
{
// A plain message with every envelope header.
const QByteArray kPlain =
    "From: Alice Example <alice@example.com>\n"
    "To: bob@example.org\n"
    "Cc: carol@example.net\n"
    "Subject: Hello World\n"
    "Date: Tue, 15 Dec 2026 10:00:00 +0000\n"
    "Message-ID: <1@example.com>\n"
    "X-Empty:\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "\n"
    "Body text with Needle inside.\n";

// An encoded-word subject, recipients only in Bcc.
const QByteArray kEncoded =
    "From: dave@example.com\n"
    "Bcc: secret@example.com\n"
    "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=\n"
    "\n"
    "Hi\n";

// Only To among the recipients; a subject that ends in angle brackets.
const QByteArray kToOnly =
    "From: eve@example.com\n"
    "To: bob@example.org\n"
    "Subject: Ticket <abc>\n"
    "\n"
    "Hi\n";

// No From, no Subject, no recipients.
const QByteArray kBare =
    "X-Note: nothing else\n"
    "\n"
    "Body\n";

// The attachment stays in base64 here because a body search sees the raw text: the row "body is
// still encoded" looks for the first letters of that line. The tests for has-attachment also
// depend on the second part.
const QByteArray kMultipart =
    "From: frank@example.com\n"
    "To: bob@example.org\n"
    "Subject: Report\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\n"
    "\n"
    "--b1\n"
    "Content-Type: text/plain\n"
    "\n"
    "See the attachment.\n"
    "--b1\n"
    "Content-Type: application/pdf; name=\"report.pdf\"\n"
    "Content-Disposition: attachment; filename=\"report.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0xLjQK\n"
    "--b1--\n";

// Addresses in other case, one known and one unknown in Cc.
const QByteArray kUpper =
    "From: ALICE <ALICE@Example.COM>\n"
    "Cc: nobody@example.org, Carol <CAROL@example.net>\n"
    "\n"
    "x\n";

// Maps the short names used in the tables to the raw messages. QHash::value() gives an empty array
// for an unknown name, so a misspelt name in a row yields an item made from empty text and not an
// error.
QByteArray message(const QByteArray &name)
{
    // Built once, on the first call, when the constants above are already initialised.
    static const QHash<QByteArray, QByteArray> messages = {
        {"plain", kPlain},
        {"encoded", kEncoded},
        {"toOnly", kToOnly},
        {"bare", kBare},
        {"multipart", kMultipart},
        {"upper", kUpper},
    };
    return messages.value(name);
}
}

// QtTest finds the private slots through the meta object. A slot named like a test with "_data"
// added supplies its rows, so the two must be renamed together, and the columns must agree in name
// and type with the QFETCH lines.
class SearchRuleStringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row, so a row can't
    // see contacts, tags or items left by the one before.
    void init()
    {
        // This must come first, as it would otherwise wipe the contacts added below. tagRules()
        // also relies on it: the tags it adds must be numbered from 1 in each row.
        Ombrel::Store::instance()->reset();
        ZvContacts::Addressee alice;
        alice.setNameFromString(QStringLiteral("Alice Example"));
        alice.setEmails({QStringLiteral("alice@example.com")});
        alice.setCategories({QStringLiteral("Friends")});
        Ombrel::Store::instance()->addContact(alice);
        // Has two categories, so a rule for "Work" must find one among several. Bob, Dave and the
        // nobody address are left out of the store on purpose of the tables: the rows for unknown
        // addresses need them to stay unknown.
        ZvContacts::Addressee carol;
        carol.setNameFromString(QStringLiteral("Carol"));
        carol.setEmails({QStringLiteral("carol@example.net")});
        carol.setCategories({QStringLiteral("Work"), QStringLiteral("Team")});
        Ombrel::Store::instance()->addContact(carol);
    }

    // Runs after each row, also when a check in it has failed. Without the clearing, an entry of
    // one row would break the count of exactly one in the next row of logLines().
    void cleanup()
    {
        FilterLog::instance()->setLogging(false);
        FilterLog::instance()->clear();
    }

    // Negated functions aren't simply the opposite of the plain ones. On a missing or empty header
    // the text functions fail in both forms: contains-not "xyz" is false for "X-Empty" and for the
    // missing subject of "bare". The address book and category functions do hold in their negated
    // form when nothing is found, so is-not-in-addressbook is true for "bare", which has no From.
    void matches_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QByteArray>("messageName");
        QTest::addColumn<bool>("expected");

        using R = SearchRule;
        const struct {
            const char *name;
            // Header names and the special name for the body match in any case, but "<Size>" in
            // that spelling is taken as an ordinary header name and finds nothing.
            const char *field;
            R::Function function;
            // Case counts for start-with and end-with but not for contains, equals, regexp or the
            // order comparisons. With the subject "Hello World", greater than "HELLO" is true
            // since the text is longer with the same beginning, and less-or-equal "hello" is false
            // for the same reason.
            const char *contents;
            const char *message;
            bool expected;
        } rows[] = {
            // Text functions on a header, case rules.
            {"contains ignores case", "Subject", R::FuncContains, "hello", "plain", true},
            {"contains, header name in any case", "sUBJECT", R::FuncContains, "world", "plain", true},
            {"contains-not", "Subject", R::FuncContainsNot, "xyz", "plain", true},
            {"contains-not found", "Subject", R::FuncContainsNot, "WORLD", "plain", false},
            {"contains-not, missing header", "Subject", R::FuncContainsNot, "xyz", "bare", false},
            {"contains-not, empty header", "X-Empty", R::FuncContainsNot, "xyz", "plain", false},
            {"equals ignores case", "Subject", R::FuncEquals, "HELLO WORLD", "plain", true},
            {"equals, part only", "Subject", R::FuncEquals, "Hello", "plain", false},
            {"not-equal", "Subject", R::FuncNotEqual, "hello world", "plain", false},
            {"not-equal differs", "Subject", R::FuncNotEqual, "hello", "plain", true},
            {"regexp ignores case", "Subject", R::FuncRegExp, "^hel+o\\sw", "plain", true},
            {"regexp no match", "Subject", R::FuncRegExp, "^world", "plain", false},
            {"not-regexp", "Subject", R::FuncNotRegExp, "^hel+o", "plain", false},
            {"not-regexp no match", "Subject", R::FuncNotRegExp, "^world", "plain", true},
            {"invalid regexp", "Subject", R::FuncRegExp, "(", "plain", false},
            {"invalid not-regexp", "Subject", R::FuncNotRegExp, "(", "plain", true},
            {"invalid not-regexp, missing header", "Subject", R::FuncNotRegExp, "(", "bare", false},
            {"greater", "Subject", R::FuncGreater, "HELLO", "plain", true},
            {"less-or-equal", "Subject", R::FuncLessOrEqual, "hello", "plain", false},
            {"less-or-equal, equal in other case", "Subject", R::FuncLessOrEqual, "HELLO WORLD", "plain", true},
            {"less", "Subject", R::FuncLess, "zzz", "plain", true},
            {"greater-or-equal", "Subject", R::FuncGreaterOrEqual, "hello world", "plain", true},
            {"start-with keeps case", "Subject", R::FuncStartWith, "hello", "plain", false},
            {"start-with", "Subject", R::FuncStartWith, "Hello", "plain", true},
            {"not-start-with keeps case", "Subject", R::FuncNotStartWith, "hello", "plain", true},
            {"end-with", "Subject", R::FuncEndWith, "World", "plain", true},
            {"not-end-with keeps case", "Subject", R::FuncNotEndWith, "world", "plain", true},
            {"start-with, missing header", "Subject", R::FuncNotStartWith, "x", "bare", false},
            {"contents of one blank", "Subject", R::FuncContains, " ", "plain", true},
            {"field of blanks is empty", "  ", R::FuncContains, "x", "plain", false},
            {"no contents", "Subject", R::FuncContainsNot, "", "plain", false},
            {"none", "Subject", R::FuncNone, "Hello", "plain", false},
            {"has-invitation", "Subject", R::FuncHasInvitation, "x", "plain", false},
            {"has-no-invitation", "Subject", R::FuncHasNoInvitation, "x", "plain", false},
            // Encoded words are tested in their decoded form.
            {"encoded word contains", "Subject", R::FuncContains, "gr\u00fc\u00dfe", "encoded", true},
            {"encoded word equals", "Subject", R::FuncEquals, "GR\u00dc\u00dfE AUS K\u00d6LN", "encoded", true},
            {"encoded word start-with", "Subject", R::FuncStartWith, "Gr\u00fc\u00dfe", "encoded", true},
            {"encoded word raw text", "Subject", R::FuncContains, "=C3", "encoded", false},
            // End tests on address headers also look inside angle brackets.
            {"from end-with address", "From", R::FuncEndWith, "example.com", "plain", true},
            {"from end-with with bracket", "From", R::FuncEndWith, "example.com>", "plain", true},
            {"from start-with is not retried", "From", R::FuncStartWith, "alice@", "plain", false},
            {"from not-end-with address", "From", R::FuncNotEndWith, "example.com", "plain", true},
            {"to end-with bare address", "to", R::FuncEndWith, "example.org", "plain", true},
            {"subject end-with is not retried", "Subject", R::FuncEndWith, "abc", "toOnly", false},
            // Recipients.
            {"recipients contains bcc only", "<recipients>", R::FuncContains, "SECRET", "encoded", true},
            {"recipients contains nothing", "<recipients>", R::FuncContains, "x", "bare", false},
            {"recipients end-with, only To", "<recipients>", R::FuncEndWith, "example.org", "toOnly", true},
            {"recipients end-with, To and Cc", "<recipients>", R::FuncEndWith, "example.net", "plain", true},
            {"recipients start-with, only Bcc", "<recipients>", R::FuncStartWith, "secret@", "encoded", true},
            {"recipients equals cc", "<recipients>", R::FuncEquals, "CAROL@example.net", "plain", true},
            {"recipients equals joined", "<recipients>", R::FuncEquals, "bob@example.org, carol@example.net", "plain", false},
            {"recipients not-equal", "<recipients>", R::FuncNotEqual, "bob@example.org", "plain", true},
            {"recipients not-equal, only that one", "<recipients>", R::FuncNotEqual, "bob@example.org", "toOnly", false},
            {"recipients not-equal, none", "<recipients>", R::FuncNotEqual, "x", "bare", false},
            // Whole message, body, header block.
            {"body contains", "<body>", R::FuncContains, "needle", "plain", true},
            {"body in other case", "<BODY>", R::FuncContains, "needle", "plain", true},
            {"body contains-not", "<body>", R::FuncContainsNot, "needle", "plain", false},
            {"body without header text", "<body>", R::FuncContains, "Hello World", "plain", false},
            {"body is still encoded", "<body>", R::FuncContains, "JVBERi0x", "multipart", true},
            {"message holds header and body", "<message>", R::FuncRegExp, "subject: hello.*needle", "plain", false},
            {"message contains header", "<message>", R::FuncContains, "subject: hello", "plain", true},
            {"message contains body", "<message>", R::FuncContains, "needle inside", "plain", true},
            {"any header", "<any header>", R::FuncContains, "message-id: <1@", "plain", true},
            {"any header without body", "<any header>", R::FuncContains, "Needle", "plain", false},
            {"size in other case is a header", "<Size>", R::FuncContains, "1", "plain", false},
            // An item built without its tag list: no tag test holds.
            {"tag contains", "<tag>", R::FuncContains, "x", "plain", false},
            {"tag equals", "<tag>", R::FuncEquals, "x", "plain", false},
            {"tag not-equal", "<tag>", R::FuncNotEqual, "x", "plain", false},
            {"tag is-not-in-addressbook", "<tag>", R::FuncIsNotInAddressbook, "x", "plain", true},
            {"tag has-attachment", "<tag>", R::FuncHasAttachment, "x", "multipart", true},
            // Attachments, whatever the field.
            {"has-attachment", "Subject", R::FuncHasAttachment, "x", "multipart", true},
            {"has-attachment, none", "Subject", R::FuncHasAttachment, "x", "plain", false},
            {"has-no-attachment", "X-Whatever", R::FuncHasNoAttachment, "x", "plain", true},
            // Address book without a header: no search is made.
            {"not in addressbook, no From", "From", R::FuncIsNotInAddressbook, "x", "bare", true},
            {"in addressbook, no From", "From", R::FuncIsInAddressbook, "x", "bare", false},
            {"body is-not-in-addressbook", "<body>", R::FuncIsNotInAddressbook, "x", "plain", true},
            // Address book and categories; init() fills the address book.
            {"addressbook: name and address, known", "From", R::FuncIsInAddressbook, "x", "plain", true},
            {"addressbook: name and address, known, negated", "From", R::FuncIsNotInAddressbook, "x", "plain", false},
            {"addressbook: unknown", "From", R::FuncIsInAddressbook, "x", "encoded", false},
            {"addressbook: unknown, negated", "From", R::FuncIsNotInAddressbook, "x", "encoded", true},
            {"addressbook: address in other case", "From", R::FuncIsInAddressbook, "x", "upper", true},
            {"addressbook: one of two known", "Cc", R::FuncIsInAddressbook, "x", "upper", true},
            {"addressbook: one of two unknown", "Cc", R::FuncIsNotInAddressbook, "x", "upper", true},
            {"addressbook: recipients, one known", "<recipients>", R::FuncIsInAddressbook, "x", "plain", true},
            {"addressbook: recipients, one unknown", "<recipients>", R::FuncIsNotInAddressbook, "x", "plain", true},
            {"addressbook: recipients, none known", "<recipients>", R::FuncIsInAddressbook, "x", "toOnly", false},
            {"addressbook: category", "From", R::FuncIsInCategory, "Friends", "plain", true},
            {"addressbook: category keeps case", "From", R::FuncIsInCategory, "friends", "plain", false},
            {"addressbook: other category", "From", R::FuncIsInCategory, "Work", "plain", false},
            {"addressbook: not in category", "From", R::FuncIsNotInCategory, "Friends", "plain", false},
            {"addressbook: not in other category", "From", R::FuncIsNotInCategory, "Work", "plain", true},
            {"addressbook: category of a recipient", "<recipients>", R::FuncIsInCategory, "Work", "plain", true},
            {"addressbook: category, unknown address", "From", R::FuncIsInCategory, "Friends", "encoded", false},
            {"addressbook: not in category, unknown address", "From", R::FuncIsNotInCategory, "Friends", "encoded", true},
        };
        for (const auto &row : rows) {
            // The contents go through fromUtf8() because some rows hold umlauts; the field and the
            // message name stay bytes, as the rule and message() take them.
            QTest::newRow(row.name) << QByteArray(row.field) << row.function << QString::fromUtf8(row.contents) << QByteArray(row.message)
                                    << row.expected;
        }
    }

    // Runs once per row. The item comes straight from raw text and not from the store, so it
    // carries no tag list; the "<tag>" rows depend on that.
    void matches()
    {
        QFETCH(QByteArray, field);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(QByteArray, messageName);
        QFETCH(bool, expected);

        const SearchRule::Ptr rule = SearchRule::createInstance(field, function, contents);
        QCOMPARE(rule->matches(itemFromRaw(message(messageName))), expected);
    }

    // Tag rules test the URLs of the item's tags, fetched the way items to
    // be matched are fetched. The store numbers tags from 1, so tag n has the
    // URL "ombrel:?tag=n".
    void tagRules_data()
    {
        QTest::addColumn<QList<int>>("tags");
        // With false the item still has its tags in the store but arrives without them. An unknown
        // tag list makes even negated tests fail: for tag 7, contains-not "ombrel:?tag=8" is true
        // when the tags were fetched and false when they weren't. A fetched but empty list counts
        // as known, so contains-not is true there.
        QTest::addColumn<bool>("fetchTags");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("expected");

        using R = SearchRule;
        const struct {
            const char *name;
            // Numbers from 1 to 17 only, since tagRules() creates that many tags and uses the
            // number less one as an index.
            QList<int> tags;
            bool fetchTags;
            R::Function function;
            // Contents that form a tag URL are compared as a whole: "ombrel:?tag=1" doesn't match
            // tag 17 although its URL begins with that text. Other text is searched for inside the
            // URL without regard to case, so "TAG=1" does match tag 17.
            const char *contents;
            // Unlike for recipients, not-equal needs every tag to differ: with tags 7 and 8 it
            // fails for the URL of tag 7 and holds for that of tag 9.
            bool expected;
        } rows[] = {
            {"contains the item's tag", {7}, true, R::FuncContains, "ombrel:?tag=7", true},
            {"does not contain another tag", {7}, true, R::FuncContainsNot, "ombrel:?tag=8", true},
            {"contains another tag", {7}, true, R::FuncContains, "ombrel:?tag=8", false},
            {"does not contain the item's tag", {7}, true, R::FuncContainsNot, "ombrel:?tag=7", false},
            {"does not contain one of its two tags", {7, 8}, true, R::FuncContainsNot, "ombrel:?tag=8", false},
            {"contains the second of two tags", {7, 8}, true, R::FuncContains, "ombrel:?tag=8", true},
            {"tag 1 is not tag 17", {17}, true, R::FuncContains, "ombrel:?tag=1", false},
            {"URL written with slashes", {7}, true, R::FuncContains, "ombrel://?tag=7", true},
            {"text that is no URL", {17}, true, R::FuncContains, "TAG=1", true},
            {"equals", {7}, true, R::FuncEquals, "ombrel:?tag=7", true},
            {"not-equal to one of two tags", {7, 8}, true, R::FuncNotEqual, "ombrel:?tag=7", false},
            {"not-equal to another tag", {7, 8}, true, R::FuncNotEqual, "ombrel:?tag=9", true},
            {"regexp", {17}, true, R::FuncRegExp, "tag=1\\d$", true},
            {"not-regexp", {7}, true, R::FuncNotRegExp, "tag=8$", true},
            {"start-with", {7}, true, R::FuncStartWith, "ombrel:", true},
            {"untagged, contains", {}, true, R::FuncContains, "ombrel:?tag=7", false},
            {"untagged, does not contain", {}, true, R::FuncContainsNot, "ombrel:?tag=7", true},
            {"untagged, not-regexp", {}, true, R::FuncNotRegExp, "tag", true},
            {"tags not fetched, contains", {7}, false, R::FuncContains, "ombrel:?tag=7", false},
            {"tags not fetched, does not contain", {7}, false, R::FuncContainsNot, "ombrel:?tag=8", false},
            {"tags not fetched, untagged, not-equal", {}, false, R::FuncNotEqual, "ombrel:?tag=8", false},
        };
        for (const auto &row : rows) {
            QTest::newRow(row.name) << row.tags << row.fetchTags << row.function << QString::fromUtf8(row.contents) << row.expected;
        }
    }

    // Stores an item with the row's tags, fetches it back with the scope the pattern asks for and
    // matches the fetched copy. This covers the fetch scope as well as the rule: a scope that left
    // out the tags would turn the rows expecting true into failures.
    void tagRules()
    {
        QFETCH(QList<int>, tags);
        QFETCH(bool, fetchTags);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(bool, expected);

        Ombrel::Store *store = Ombrel::Store::instance();
        Ombrel::Tag::List stored;
        for (int n = 1; n <= 17; ++n) {
            stored.append(store->addTag(QStringLiteral("Tag %1").arg(n)));
            // The rows write tag URLs out by number, so a different numbering must stop the test
            // here and not show up as a wrong match later.
            QCOMPARE(stored.last().url().toString(), QStringLiteral("ombrel:?tag=%1").arg(n));
        }
        Ombrel::Item seed(Ombrel::Store::mailMimeType());
        seed.setParentCollection(store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Local")));
        // The payload is the same for all rows, so that only the tags can change the result.
        seed.setPayload<Ombrel::MessagePtr>(itemFromRaw(kPlain).payload<Ombrel::MessagePtr>());
        Ombrel::Tag::List itemTags;
        for (int n : std::as_const(tags)) {
            // The list counts from 0 and the tags from 1: tag 7 is stored.at(6).
            itemTags.append(stored.at(n - 1));
        }
        seed.setTags(itemTags);
        const Ombrel::Item added = store->addItem(seed);
        QVERIFY(added.isValid());

        // A pattern is used and not a lone rule because the fetch scope is worked out from the
        // part the whole pattern requires.
        SearchPattern pattern;
        pattern.append(SearchRule::createInstance("<tag>", function, contents));
        auto *fetch = new Ombrel::ItemFetchJob(added);
        // Must come before the tags are switched off below, as it replaces the whole scope of the
        // job.
        fetch->setFetchScope(SearchPattern::itemFetchScope(pattern.requiredPart()));
        if (!fetchTags) {
            fetch->fetchScope().setFetchTags(false);
        }
        // The job is still read after exec(), so it must not delete itself; the test deletes it
        // once the item has been copied out.
        fetch->setAutoDelete(false);
        QVERIFY(fetch->exec());
        QCOMPARE(fetch->items().size(), 1);
        const Ombrel::Item item = fetch->items().constFirst();
        delete fetch;
        // Without a payload a rule is false whatever its function, as noPayload() shows, and the
        // rows that expect false would then pass without testing any tags.
        QVERIFY(item.hasPayload<Ombrel::MessagePtr>());
        QCOMPARE(pattern.matches(item), expected);
    }

    // The whole-message texts are searched as bytes where that gives the
    // answer of the text search; this compares the two on hard cases.
    void bodySearchAgreesWithTextSearch_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contents");
        // In UTF-8 this is three bytes, none of them "k", yet the text search finds "weekly" in a
        // word written with it. A search that only folds ASCII bytes would miss that.
        const QByteArray kelvin = "\xe2\x84\xaa"; // KELVIN SIGN, folds to "k"
        const QByteArray longS = "\xc5\xbf"; // LATIN SMALL LETTER LONG S, folds to "s"
        const struct {
            const char *name;
            // A byte array and not a C string, since one body holds a NUL and needs its length
            // given: "a\0b zebra" is 9 bytes. In the broken sequence the literal is split after
            // \xc3 because the "b" that follows would be read as another hex digit.
            QByteArray body;
            // The long rows aim at shortcuts of a byte search. "ZEBRA" after 13 bytes covers
            // offsets 13 to 17, so it crosses a 16-byte boundary. The characters "@" (0x40) and
            // "`" (0x60) differ in the same single bit as "H" and "h" but aren't a case pair, so
            // "@home" must not be found in "`home".
            const char *contents;
        } rows[] = {
            {"mixed case", "The QUARTERLY Report\n", "quarterly report"},
            {"needle at the end", "abc quarterly", "QUARTERLY"},
            {"needle at the start", "Quarterly abc", "quarterly"},
            {"no match", "quarterl y", "quarterly"},
            {"kelvin sign", "wee" + kelvin + "ly\n", "weekly"},
            {"long s", "mi" + longS + "s\n", "miss"},
            {"kelvin without k in contents", "wee" + kelvin + "ly zebra\n", "zebra"},
            {"invalid UTF-8 around", "\xff\xfezebra\xc3", "ZEBRA"},
            {"broken sequence inside", "ze\xc3" "bra", "zebra"},
            {"non-ASCII contents", "gr\xc3\x9c\xc3\x9f", "gr\u00fc\u00df"},
            {"non-ASCII contents, no match", "gruss", "gr\u00fc\u00df"},
            {"NUL bytes", QByteArray("a\0b zebra", 9), "zebra"},
            {"punctuation", "[a-z]*?", "[A-Z]*?"},
            {"repeated prefix", "aaaaaaab", "aaab"},
            {"longer than body", "ab", "abc"},
            {"long, at the end", QByteArray(70, 'x') + "Quarterly Zebra", "quarterly zebra"},
            {"long, across blocks", QByteArray(13, 'y') + "ZEBRA" + QByteArray(40, 'y'), "zebra"},
            {"long, punctuation first", QByteArray(30, '-') + "@Home" + QByteArray(30, '-'), "@HOME"},
            {"long, bit 5 is no fold", QByteArray(30, '-') + "`home" + QByteArray(30, '-'), "@home"},
            {"long, near misses", QByteArray("zebr zebrb zebr").repeated(8) + "zebra", "zebra"},
            {"long, only near misses", QByteArray("zebr zebrb zebr").repeated(8), "zebra"},
        };
        for (const auto &row : rows) {
            QTest::newRow(row.name) << row.body << QString::fromUtf8(row.contents);
        }
    }

    void bodySearchAgreesWithTextSearch()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, contents);
        // The rows have no expected column: Qt's own search on the decoded text is the reference,
        // so a new row only needs a body and contents.
        const bool expected = QString::fromUtf8(body).contains(contents, Qt::CaseInsensitive);
        // The expected value comes from the body alone, but "<message>" also searches this header.
        // Contents that occur in the From line would therefore make the two fields disagree.
        const Ombrel::Item item = itemFromRaw("From: a@example.com\n\n" + body);
        for (const char *field : {"<body>", "<message>"}) {
            QCOMPARE(SearchRule::createInstance(field, SearchRule::FuncContains, contents)->matches(item), expected);
            // Here contains-not is the exact opposite, as the searched text isn't empty in any of
            // the rows.
            QCOMPARE(SearchRule::createInstance(field, SearchRule::FuncContainsNot, contents)->matches(item), !expected);
        }
    }

    // The item has an id and nothing else. A negated function is used because "x not found" might
    // be expected to hold here, while a rule on an item without a message must be false.
    void noPayload()
    {
        const SearchRule::Ptr rule = SearchRule::createInstance("Subject", SearchRule::FuncContainsNot, QStringLiteral("x"));
        QVERIFY(!rule->matches(Ombrel::Item(1)));
    }

    void logLines_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QByteArray>("messageName");
        // Only the end of the entry is compared. It starts with the result, green with 1 for a
        // match and red with 0 otherwise, followed by the rule and, for header fields, the tested
        // value, all escaped for HTML.
        QTest::addColumn<QString>("expectedEnd");

        QTest::newRow("recipients show the joined values")
            << QByteArray("<recipients>") << SearchRule::FuncContains << QStringLiteral("carol") << QByteArray("plain")
            << QStringLiteral("<font color=#00FF00>1 = </font>&quot;&lt;recipients&gt;&quot; &lt;contains&gt; &quot;carol&quot; "
                              "(<i>bob@example.org, carol@example.net</i>)");
        QTest::newRow("header text is escaped")
            << QByteArray("Subject") << SearchRule::FuncContains << QStringLiteral("x") << QByteArray("toOnly")
            << QStringLiteral("<font color=#FF0000>0 = </font>&quot;Subject&quot; &lt;contains&gt; &quot;x&quot; (<i>Ticket &lt;abc&gt;</i>)");
        QTest::newRow("body text is not shown")
            << QByteArray("<body>") << SearchRule::FuncContains << QStringLiteral("needle") << QByteArray("plain")
            << QStringLiteral("<font color=#00FF00>1 = </font>&quot;&lt;body&gt;&quot; &lt;contains&gt; &quot;needle&quot;");
    }

    // The result of the match is ignored; what counts is the entry it leaves in the log.
    void logLines()
    {
        QFETCH(QByteArray, field);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(QByteArray, messageName);
        QFETCH(QString, expectedEnd);

        // Must come before the match, and cleanup() turns it off again.
        FilterLog::instance()->setLogging(true);
        SearchRule::createInstance(field, function, contents)->matches(itemFromRaw(message(messageName)));
        const QStringList entries = FilterLog::instance()->logEntries();
        QCOMPARE(entries.size(), 1);
        // Prints the whole entry on failure, since endsWith() alone wouldn't show what differed.
        QVERIFY2(entries.first().endsWith(expectedEnd), qPrintable(entries.first()));
    }

    // Some answers leave no entry even with logging on: not-equal on recipients, the attachment
    // functions and an address book test on a header the message lacks. The recipients row of
    // logLines() shows that the same field does log with contains.
    void noLogLineForDirectAnswers()
    {
        FilterLog::instance()->setLogging(true);
        const Ombrel::Item item = itemFromRaw(kPlain);
        SearchRule::createInstance("<recipients>", SearchRule::FuncNotEqual, QStringLiteral("x"))->matches(item);
        SearchRule::createInstance("Subject", SearchRule::FuncHasAttachment, QStringLiteral("x"))->matches(item);
        SearchRule::createInstance("X-Missing", SearchRule::FuncIsNotInAddressbook, QStringLiteral("x"))->matches(item);
        QVERIFY(FilterLog::instance()->logEntries().isEmpty());
    }

    void requiredPart_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<SearchRule::RequiredPart>("part");
        // Tags and status count as envelope data too, so such rules don't need the full message.
        // The mixed case of the names checks that the lookup ignores it.
        for (const char *field : {"<recipients>", "<status>", "<tag>", "subject", "FROM", "Sender", "reply-to", "to", "cc", "bcc",
                                  "in-reply-to", "message-id", "References"}) {
            QTest::newRow(field) << QByteArray(field) << SearchRule::EnvelopePart;
        }
        for (const char *field : {"<message>", "<BODY>"}) {
            QTest::newRow(field) << QByteArray(field) << SearchRule::CompleteMessagePart;
        }
        // Any other header, and also an empty field name, falls back to the full header block.
        for (const char *field : {"<any header>", "Organization", "X-Spam-Flag", ""}) {
            QTest::newRow(field) << QByteArray(field) << SearchRule::HeaderPart;
        }
    }

    void requiredPart()
    {
        QFETCH(QByteArray, field);
        QFETCH(SearchRule::RequiredPart, part);
        QCOMPARE(SearchRuleString(field, SearchRule::FuncContains, QStringLiteral("x")).requiredPart(), part);
    }

    // Alice is in the address book, so this rule is normally false for the message, as a row of
    // matches() shows. When the contact search fails, the result counts as no contact found and
    // the negated rule becomes true.
    void failedContactSearchFindsNothing()
    {
        // The failure must be armed before the match, because the match is what starts the search.
        Ombrel::Store::instance()->failNextJob("ContactSearchJob", 1, QStringLiteral("broken"));
        const SearchRule::Ptr rule = SearchRule::createInstance("From", SearchRule::FuncIsNotInAddressbook, QStringLiteral("x"));
        QVERIFY(rule->matches(itemFromRaw(kPlain)));
    }

    // A rule is empty when its contents are empty or its field holds only white space. A single
    // blank as contents is valid, since it can be searched for; matches() has a row that finds it
    // in "Hello World".
    void emptiness()
    {
        QVERIFY(SearchRuleString("Subject", SearchRule::FuncContains, QString()).isEmpty());
        QVERIFY(SearchRuleString(" \t", SearchRule::FuncContains, QStringLiteral("x")).isEmpty());
        QVERIFY(!SearchRuleString("Subject", SearchRule::FuncContains, QStringLiteral(" ")).isEmpty());
        QCOMPARE(SearchRuleString().informationAboutNotValidRules(), QStringLiteral("String is empty."));
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file and not in a header; without it the meta object would be undefined at link time.
TRAVIK_TEST_GUILESS_MAIN(SearchRuleStringTest)

#include "searchrulestringtest.moc"
