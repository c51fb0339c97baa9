// An imported filter never acts on a message that its own program would
// have left alone: for each foreign condition, the messages it matches in
// its own program are written down, and every imported filter may match
// only those.

#include "filters/filterconverttosieve.h"
#include "filters/filterimporterevolution.h"
#include "filters/filterimporterthunderbird.h"
#include "filters/mailfilter.h"

#include "support/foldertree.h"
#include "support/sievecompiler.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "ombrel/item.h"
#include "zvmime/message.h"

#include <QScopeGuard>
#include <QTemporaryFile>

#include <future>
#include <memory>
#include <optional>
#include <vector>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The messages, in the order of the verdict strings below.
const QList<QByteArray> kMessages{
    "From: alice@example.com\nTo: me@example.com\nSubject: offer\n\nbody\n",
    "From: bob@example.org\nTo: other@example.org\nCc: me@example.com\nSubject: hello\n\nbody\n",
    "From: carol@example.net\nTo: x@example.net\nBcc: me@example.com\nSubject: offer now\n\nbody\n",
    "From: me@example.com\nTo: y@example.com\nSubject: report\n\nbody\n",
    "From: Joe Bloggs <joe@example.org>\nTo: Me <me@example.com>\nCc: Ann <ann@example.net>\nList-Id: Name <list.example.org>\nSubject: list mail\n\nbody\n",
};

// The size is set by hand from the raw bytes, and parse() comes after setContent() because it
// works on the content just set. Every item gets the id 1, so the id does not tell two messages
// apart.
Ombrel::Item item(const QByteArray &raw)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent(raw);
    message->parse();
    Ombrel::Item result(1);
    result.setPayload<Ombrel::MessagePtr>(message);
    result.setSize(raw.size());
    return result;
}

// The condition goes in as it stands, between the quotes of the condition line. A caller must
// therefore escape inner quotes itself, and can also close the line and start a second one by
// passing text that holds a quote, a line break and condition=" again, as some rows below do.
QString thunderbird(const QString &condition)
{
    return u"version=\"9\"\nname=\"F\"\ntype=\"17\"\naction=\"Mark read\"\ncondition=\""_s + condition + u"\"\n"_s;
}

// parts is raw XML, and an empty string gives a rule without conditions. The one action is delete,
// which the mailing-list test looks for as discard in the Sieve run.
QString evolution(const QString &grouping, const QString &parts)
{
    return u"<?xml version=\"1.0\"?><filteroptions><ruleset><rule grouping=\""_s + grouping + u"\"><title>F</title><partset>"_s + parts
        + u"</partset><actionset><part name=\"delete\"/></actionset></rule></ruleset></filteroptions>"_s;
}

// The text is not escaped here: a caller whose text may hold angle brackets or ampersands must
// escape it first, or the XML breaks.
QString evolutionPart(const QString &name, const QString &option, const QString &text)
{
    return u"<part name=\""_s + name + u"\"><value name=\"x\" type=\"option\" value=\""_s + option
        + u"\"/><value name=\"y\" type=\"string\"><string>"_s + text + u"</string></value></part>"_s;
}

// List-Id headers of the mailing-list table, in the order of its strings.
const QList<QByteArray> kListIds{
    "GNOME hackers <gnome-hackers.gnome.org>",
    "<gnome-hackers.gnome.org>",
    "<GNOME-Hackers.Gnome.ORG>",
    "<hackers.gnome.org>",
    "\"a <gnome-hackers.gnome.org>\" <evil.example.org>",
    "<gnome-hackers.gnome.org.evil>",
    "<devel.lists.example.org> (comment)",
    "<nodot>",
    "<gnome.hackers.gnome.org>",
    "=?UTF-8?Q?=3Cgnome-hackers.gnome.org=3E?= <evil.example.org>", // angle brackets inside an encoded word
    "C++ <c++.example.org>",
    "", // no List-Id header
};

// Evolution's mailing-list value of a List-Id header: "name@domain" from
// "<name.domain>"; null where no value can be read, and also where another
// program could read another value (more than one pair of angle brackets).
QString evolutionListValue(const QByteArray &listId)
{
    const QString text = QString::fromUtf8(listId);
    // Exactly one of each bracket is required. The quoted "a <gnome-hackers.gnome.org>" followed
    // by <evil.example.org> has two pairs and gives null, and so does the empty entry, which has
    // none.
    if (text.count(u'<') != 1 || text.count(u'>') != 1) {
        return {};
    }
    const QString id = text.section(u'<', 1).section(u'>', 0, 0);
    const qsizetype dot = id.indexOf(u'.');
    return dot <= 0 ? QString() : id.left(dot) + u'@' + id.mid(dot + 1);
}

// Whether Evolution's condition holds for the value; nullopt when no value is read.
std::optional<bool> evolutionListCondition(const QString &option, const QString &text, const QString &value)
{
    // This must come before the negation below. Otherwise "is not" would count as true for a
    // header without a value, and a filter matching such mail would pass the test.
    if (value.isNull()) {
        return std::nullopt;
    }
    // "is not" carries its negation at the end, while the other negated options begin with "not ".
    // That is why it is handled apart, and mid(4) cuts the four leading characters from the rest:
    // "not contains" becomes "contains".
    const bool negated = option.startsWith(u"not "_s) || option == u"is not"_s;
    const QString positive = option == u"is not"_s ? u"is"_s : negated ? option.mid(4) : option;
    bool holds = false;
    if (positive == u"is"_s) {
        holds = value.compare(text, Qt::CaseInsensitive) == 0;
    } else if (positive == u"contains"_s) {
        holds = value.contains(text, Qt::CaseInsensitive);
    } else if (positive == u"starts with"_s) {
        holds = value.startsWith(text, Qt::CaseInsensitive);
    } else {
        // Any option not named above ends up here, so a new option in the table needs its own
        // branch or it is judged as "ends with".
        holds = value.endsWith(text, Qt::CaseInsensitive);
    }
    // Flips the result for negated options: a value that contains the text gives true for
    // "contains" and false for "not contains".
    return holds != negated;
}
}

// Two table-driven tests. neverBroaden compares imported filters with verdicts written down per
// message; mailingListNeverBroadens works out the verdict from the List-Id header and also runs
// the filter's Sieve form. In both, matching too little is no broadening, but the second also pins
// the exact set of matches.
class ImportNeverBroadenTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TravikTest::TestHost> mHost;

private Q_SLOTS:
    // Qt Test runs this before every table row and cleanup() after it, so each row gets a newly
    // seeded folder tree and a host made after the seeding.
    void init()
    {
        TravikTest::seedFolderTree();
        mHost = std::make_unique<TravikTest::TestHost>();
    }

    void cleanup()
    {
        mHost.reset();
    }

    // verdict: for each message, 1 when the foreign program acts on it.
    void neverBroaden_data()
    {
        // In rows where imported is false there is no filter to run, so the verdict is not checked
        // there and only records what the foreign program does.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("imported");

        const QString tb = u"thunderbird"_s;
        const QString evo = u"evolution"_s;

        // Alice's and Joe's messages have me@ in To and Bob's has it in Cc. Carol's has it only in
        // Bcc and the fourth only in From, hence 11001.
        QTest::newRow("tb: to or cc alone") << tb << thunderbird(u"OR (to or cc,contains,me@)"_s) << u"11001"_s << true;
        // A pattern has one operator for all its rules, so "To or Cc" cannot simply be listed
        // beside a condition that must hold as well. Only Alice's message meets both.
        QTest::newRow("tb: to or cc with another all-of condition")
            << tb << thunderbird(u"AND (to or cc,contains,me@) AND (subject,contains,offer)"_s) << u"10000"_s << false;
        // The negated form needs both headers to lack the text, so Bob's message is excluded by
        // its Cc alone.
        QTest::newRow("tb: to or cc negated") << tb << thunderbird(u"AND (to or cc,doesn't contain,me@)"_s) << u"00110"_s << true;
        QTest::newRow("tb: to or cc negated among alternatives")
            << tb << thunderbird(u"OR (to or cc,doesn't contain,me@) OR (subject,contains,report)"_s) << u"00110"_s << true;
        // From, To, Cc and Bcc all count here, so each of the five messages has me@ somewhere and
        // the negated row below matches none.
        QTest::newRow("tb: all addresses") << tb << thunderbird(u"AND (all addresses,contains,me@)"_s) << u"11111"_s << true;
        QTest::newRow("tb: all addresses negated") << tb << thunderbird(u"AND (all addresses,doesn't contain,me@)"_s) << u"00000"_s << false;
        // Dropping the unknown condition would leave only the subject test, which matches Alice's
        // and Carol's messages although the foreign filter acts on neither. Under "any of", in the
        // next row, losing an alternative can only narrow the filter, so it is still imported.
        QTest::newRow("tb: unknown field under all of")
            << tb << thunderbird(u"AND (subject,contains,offer) AND (priority,is,Highest)"_s) << u"00000"_s << false;
        QTest::newRow("tb: unknown field under any of")
            << tb << thunderbird(u"OR (subject,contains,offer) OR (priority,is,Highest)"_s) << u"10100"_s << true;
        QTest::newRow("tb: is in one address book") << tb << thunderbird(u"AND (from,is in ab,moz-abmdbdirectory://abook.mab)"_s)
                                                    << u"00000"_s << false;
        QTest::newRow("tb: every message") << tb << thunderbird(u"ALL"_s) << u"11111"_s << true;
        // A missing condition must not turn into a filter for every message, unlike the explicit
        // ALL above.
        QTest::newRow("tb: no condition") << tb << u"name=\"F\"\naction=\"Mark read\"\n"_s << u"00000"_s << false;
        // The second term breaks off in the middle. Keeping just the readable first term would
        // widen the filter to every offer.
        QTest::newRow("tb: unreadable condition") << tb << thunderbird(u"AND (subject,contains,offer) AND (from,cont"_s) << u"00000"_s << false;
        // Only the eleventh term matches any of the messages. The row expects the whole filter to
        // be refused, not cut down to some of its terms.
        QTest::newRow("tb: eleven alternatives")
            << tb
            << thunderbird(u"OR (from,is,a) OR (from,is,b) OR (from,is,c) OR (from,is,d) OR (from,is,e) OR (from,is,f) OR (from,is,g) "
                           u"OR (from,is,h) OR (from,is,i) OR (from,is,j) OR (subject,contains,offer)"_s)
            << u"10100"_s << false;
        // Joe's From header also holds a display name. Comparing the whole header with the bare
        // address would find them different and wrongly act on his message, so the verdict ends in
        // 0.
        QTest::newRow("tb: from isn't an address") << tb << thunderbird(u"AND (from,isn't,joe@example.org)"_s) << u"11110"_s << true;
        QTest::newRow("tb: to isn't an address") << tb << thunderbird(u"AND (to,isn't,me@example.com)"_s) << u"01110"_s << true;
        QTest::newRow("tb: to or cc isn't an address") << tb << thunderbird(u"AND (to or cc,isn't,me@example.com)"_s) << u"00110"_s << true;
        // The quoted name stands for a header called <body>, which no message has. Read as a
        // search in the body it would match all five, since each body holds the word.
        QTest::newRow("tb: a quoted field spelled like the body")
            << tb << thunderbird(u"AND (\\\"<body>\\\",contains,body)"_s) << u"00000"_s << false;
        // The text closes the first condition line and opens a second. Together they mean "offer
        // and alice, or report", which mixes both operators and cannot be one flat pattern.
        QTest::newRow("tb: all of, then a line of alternatives")
            << tb << thunderbird(u"AND (subject,contains,offer) AND (from,contains,alice)\"\ncondition=\"OR (subject,contains,report)"_s) << u"10010"_s
            << false;
        QTest::newRow("tb: a lone to-or-cc term, then a line of alternatives")
            << tb << thunderbird(u"OR (to or cc,isn't,me@example.com)\"\ncondition=\"OR (subject,contains,report)"_s) << u"00110"_s << false;
        // With a single term on each line, both lines fit one "any of" pattern: offer matches the
        // first and third messages, report the fourth.
        QTest::newRow("tb: one-rule terms on two lines of alternatives")
            << tb << thunderbird(u"OR (subject,contains,offer)\"\ncondition=\"OR (subject,contains,report)"_s) << u"10110"_s << true;
        QTest::newRow("evolution: sender is not an address")
            << evo << evolution(u"all"_s, evolutionPart(u"sender"_s, u"is not"_s, u"joe@example.org"_s)) << u"11110"_s << true;
        QTest::newRow("evolution: to is not an address")
            << evo << evolution(u"all"_s, evolutionPart(u"to"_s, u"is not"_s, u"me@example.com"_s)) << u"00110"_s << true;
        QTest::newRow("evolution: mailing list is not")
            << evo << evolution(u"all"_s, evolutionPart(u"mlist"_s, u"is not"_s, u"list@example.org"_s)) << u"00000"_s << false;
        QTest::newRow("evolution: mailing list is")
            << evo << evolution(u"any"_s, evolutionPart(u"mlist"_s, u"is"_s, u"list@example.org"_s)) << u"00001"_s << true;
        QTest::newRow("evolution: header field spelled like the body")
            << evo
            << evolution(u"all"_s,
                         u"<part name=\"header\"><value name=\"header-field\" type=\"string\"><string>&lt;body&gt;</string></value>"
                         u"<value name=\"header-type\" type=\"option\" value=\"contains\"/>"
                         u"<value name=\"word\" type=\"string\"><string>body</string></value></part>"_s)
            << u"00000"_s << false;
        // Evolution's "to" covers Cc as well, which is why Bob's message counts.
        QTest::newRow("evolution: to is To or Cc") << evo << evolution(u"any"_s, evolutionPart(u"to"_s, u"contains"_s, u"me@"_s)) << u"11001"_s
                                                   << true;
        QTest::newRow("evolution: to among all-of conditions")
            << evo << evolution(u"all"_s, evolutionPart(u"to"_s, u"contains"_s, u"me@"_s) + evolutionPart(u"subject"_s, u"contains"_s, u"offer"_s))
            << u"10000"_s << false;
        // A condition that always holds adds nothing under "all of", so it can be left out without
        // widening the filter. The unknown condition in the next row cannot.
        QTest::newRow("evolution: match all under all of")
            << evo << evolution(u"all"_s, u"<part name=\"all\"/>"_s + evolutionPart(u"subject"_s, u"contains"_s, u"offer"_s)) << u"10100"_s << true;
        QTest::newRow("evolution: unknown condition under all of")
            << evo << evolution(u"all"_s, evolutionPart(u"subject"_s, u"contains"_s, u"offer"_s) + u"<part name=\"junk\"/>"_s) << u"00000"_s
            << false;
        QTest::newRow("evolution: no condition") << evo << evolution(u"all"_s, QString()) << u"00000"_s << false;
    }

    void neverBroaden()
    {
        QFETCH(QString, program);
        QFETCH(QString, text);
        QFETCH(QString, verdict);
        QFETCH(bool, imported);

        std::unique_ptr<FilterImporterAbstract> importer;
        QTemporaryFile temporary;
        if (program == u"thunderbird"_s) {
            importer = std::make_unique<FilterImporterThunderbird>(text, false);
        } else {
            QVERIFY(temporary.open());
            temporary.write(text.toUtf8());
            temporary.seek(0);
            // Writing leaves the position at the end of the file; without going back to the start
            // the importer would find nothing to read.
            importer = std::make_unique<FilterImporterEvolution>(&temporary, false);
        }
        const QList<MailFilter *> filters = importer->importFilter();
        QCOMPARE(!filters.isEmpty(), imported);
        for (const MailFilter *filter : filters) {
            for (qsizetype i = 0; i < kMessages.size(); ++i) {
                // The check goes one way: a match needs a 1 in the verdict, but a 1 without a
                // match is accepted. A narrower import passes, a broader one fails.
                const bool matches = filter->pattern()->matches(item(kMessages.at(i)));
                QVERIFY2(!matches || verdict.at(i) == u'1', qPrintable(u"message %1 matches here only"_s.arg(i)));
            }
        }
        qDeleteAll(filters);
        // A filter that was left out must not vanish silently: it has to show up in the report or
        // among the empty filters.
        if (!imported) {
            QVERIFY(!importer->report().isEmpty() || !importer->emptyFilter().isEmpty());
        }
    }

    // Evolution's mailing-list condition tests the value it reads from the
    // List-Id header. The imported List-Id test may hold only where that
    // value passes the condition (never on a header another reading could
    // take otherwise), and the positive conditions still select the list's
    // usual mail. matches: for each header of kListIds, 1 when the imported
    // filter acts; empty when the filter is not imported.
    void mailingListNeverBroadens_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("matches");

        QTest::newRow("is the list") << u"is"_s << u"gnome-hackers@gnome.org"_s << u"111000000000"_s;
        QTest::newRow("is a list whose name holds regular-expression characters") << u"is"_s << u"c++@example.org"_s << u"000000000010"_s;
        // A value always has an at sign, so this text can never equal one, and no filter is
        // expected. The next row fails likewise, because a name never holds a dot.
        QTest::newRow("is, the list id as written") << u"is"_s << u"gnome-hackers.gnome.org"_s << QString();
        QTest::newRow("is, a name with a dot") << u"is"_s << u"gnome.hackers@gnome.org"_s << QString();
        QTest::newRow("is, two at signs") << u"is"_s << u"a@b@gnome.org"_s << QString();
        QTest::newRow("is, angle brackets") << u"is"_s << u"<gnome-hackers@gnome.org>"_s << QString();
        QTest::newRow("contains a dotted domain part") << u"contains"_s << u".gnome"_s << u"000000001000"_s;
        QTest::newRow("contains the domain") << u"contains"_s << u"gnome.org"_s << u"111101001000"_s;
        QTest::newRow("contains across the at sign") << u"contains"_s << u"hackers@gnome"_s << u"111101000000"_s;
        QTest::newRow("contains a plain word") << u"contains"_s << u"hack"_s << u"111101001000"_s;
        QTest::newRow("contains a regular-expression character") << u"contains"_s << u"gnome-hackers@gnome.or*"_s << u"000000000000"_s;
        QTest::newRow("contains every special character") << u"contains"_s << u"a(|{[^$\\.+?*)]}"_s << u"000000000000"_s;
        QTest::newRow("contains letters outside ASCII") << u"contains"_s << u"hackers@gnöme"_s << u"000000000000"_s;
        // The headers with a trailing comment and with an encoded word do have a value with an at
        // sign, yet the expected string has 0 for both: the imported test is narrower than the
        // condition there, which is allowed.
        QTest::newRow("contains the at sign alone") << u"contains"_s << u"@"_s << u"111101001010"_s;
        QTest::newRow("starts with the name") << u"starts with"_s << u"gnome"_s << u"111001001000"_s;
        QTest::newRow("starts with name and at sign") << u"starts with"_s << u"gnome-hackers@"_s << u"111001000000"_s;
        QTest::newRow("starts with a dot") << u"starts with"_s << u"gnome."_s << QString();
        QTest::newRow("ends with the domain") << u"ends with"_s << u"gnome.org"_s << u"111100001000"_s;
        QTest::newRow("ends with at sign and domain") << u"ends with"_s << u"s@gnome.org"_s << u"111100000000"_s;
        QTest::newRow("ends with the at sign") << u"ends with"_s << u"gnome-hackers@"_s << QString();
        // The negated options are all refused. A negated header test also holds for mail with no
        // List-Id or an unreadable one, where the condition has no value to judge.
        QTest::newRow("is not the list") << u"is not"_s << u"gnome-hackers@gnome.org"_s << QString();
        QTest::newRow("not contains") << u"not contains"_s << u"hackers@gnome"_s << QString();
        QTest::newRow("not starts with") << u"not starts with"_s << u"gnome"_s << QString();
        QTest::newRow("not ends with") << u"not ends with"_s << u".org"_s << QString();
    }

    void mailingListNeverBroadens()
    {
        QFETCH(QString, option);
        QFETCH(QString, text);
        QFETCH(QString, matches);

        QTemporaryFile temporary;
        QVERIFY(temporary.open());
        // The text is escaped because evolutionPart() inserts it unchanged and one row holds angle
        // brackets.
        temporary.write(evolution(u"all"_s, evolutionPart(u"mlist"_s, option, text.toHtmlEscaped())).toUtf8());
        temporary.seek(0);
        FilterImporterEvolution importer(&temporary, false);
        const QList<MailFilter *> filters = importer.importFilter();
        // Frees the filters on every way out, including the early return below and a failed check,
        // since the check macros return from the function.
        const auto cleanup = qScopeGuard([&filters] {
            qDeleteAll(filters);
        });
        if (matches.isEmpty()) {
            QVERIFY(filters.isEmpty());
            QVERIFY(!importer.report().isEmpty());
            return;
        }
        QCOMPARE(filters.size(), 1);
        // The filter's Sieve form acts on the same messages on a Sieve server:
        // compiled once, and run on all the messages at once (a run is mostly
        // the server's start, which the two cores of a test share).
        const QString script = FilterConvertToSieve(filters).script();
        const TravikTest::CompiledSieveScript compiled(script);
        QVERIFY2(compiled.complaints().isEmpty(), qPrintable(compiled.complaints() + u"\n"_s + script));
        QList<QByteArray> messages;
        // Declared after compiled on purpose. A future from std::async waits for its task when
        // destroyed, so even when a check fails and returns early, the tasks end before the script
        // they refer to is gone.
        std::vector<std::future<QString>> serverRuns;
        for (const QByteArray &listId : kListIds) {
            QByteArray raw = "From: a@example.org\nTo: b@example.org\nSubject: s\n";
            if (!listId.isEmpty()) {
                raw += "List-Id: " + listId + '\n';
            }
            raw += "\nbody\n";
            messages.append(raw);
            // raw is copied into the task because the loop's variable ends with each pass, while
            // compiled is shared by reference. The async policy starts the runs at once instead of
            // waiting for get().
            serverRuns.push_back(std::async(std::launch::async, [&compiled, raw] {
                return compiled.actions(raw);
            }));
        }
        QString got;
        for (qsizetype i = 0; i < kListIds.size(); ++i) {
            const QByteArray &listId = kListIds.at(i);
            const bool acts = filters.first()->pattern()->matches(item(messages.at(i)));
            const QString serverSays = serverRuns.at(size_t(i)).get();
            // An error text does not contain "discard" and would count as "does not act", so a row
            // of zeros could pass on a server that never ran.
            QVERIFY2(!serverSays.startsWith(u"error: "_s), qPrintable(serverSays));
            const bool serverActs = serverSays.contains(u"discard"_s);
            const std::optional<bool> holds = evolutionListCondition(option, text, evolutionListValue(listId));
            // A header without a value counts as false, so any match on it fails the test,
            // whatever the option.
            QVERIFY2(!acts || holds.value_or(false), listId.constData());
            QCOMPARE(serverActs, acts);
            got += acts ? u'1' : u'0';
        }
        // The check inside the loop only stops matches that are too many. Comparing the whole
        // string also catches a filter that has stopped matching the list's usual mail.
        QCOMPARE(got, matches);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
TRAVIK_TEST_MAIN(ImportNeverBroadenTest)
#include "importneverbroadentest.moc"
