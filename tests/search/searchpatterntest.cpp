/*
 * Checks the pattern without any editor: matching an item, choosing what to fetch, copying,
 * cleaning up, text output, the config and stream forms, and translation into a store query. Most
 * tests are data driven, with a _data method filling the table for the method of the same name.
 * Patterns are built either rule by rule or from a config group, the latter where the stored words
 * themselves are under test. Round trips compare rules by their asString() text, since copies and
 * rules read back are separate objects.
 */
#include "kernel/filterlog.h"
#include "search/searchpattern.h"
#include "support/testenvironment.h"
#include "testitems.h"

#include "ombrel/itemfetchscope.h"
#include "ombrel/searchquery.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include <QDataStream>
#include <QTemporaryDir>

using namespace Travik;
using SearchTest::itemFromRaw;

// QTest columns and QFETCH pass values through QVariant, which needs the type declared as a
// metatype. The macro has to stand at global scope and ahead of the first use.
Q_DECLARE_METATYPE(Travik::SearchPattern::Operator)
Q_DECLARE_METATYPE(Travik::SearchRule::RequiredPart)

namespace
{
// The empty line ends the header, so Needle is found in the body and nowhere else. Hello and
// Needle are capitalised here while the rules below search in lower case, so their matches also
// rely on "contains" ignoring case.
const QByteArray kMessage =
    "From: alice@example.com\n"
    "To: bob@example.org\n"
    "Subject: Hello\n"
    "Organization: Example\n"
    "\n"
    "Needle in the body.\n";

// Reads contents as UTF-8, so the tables can use plain literals.
SearchRule::Ptr rule(const char *field, SearchRule::Function function, const char *contents)
{
    return SearchRule::createInstance(field, function, QString::fromUtf8(contents));
}

// Rules with a known answer for kMessage.
SearchRule::Ptr headerRule(bool matching)
{
    // The word "absent" occurs nowhere in kMessage, which makes the failing variant certain.
    return rule("Subject", SearchRule::FuncContains, matching ? "hello" : "absent");
}

// Counterpart of headerRule() that needs the message body; it is the kind of rule that matches()
// leaves out when told to ignore the body.
SearchRule::Ptr bodyRule(bool matching)
{
    return rule("<body>", SearchRule::FuncContains, matching ? "needle" : "absent");
}

}

class SearchPatternTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        const SearchPattern pattern;
        QVERIFY(pattern.isEmpty());
        QCOMPARE(pattern.matchOperator(), SearchPattern::MatchAllOf);
        // The default name is more than decoration: reading a config group without a name replaces
        // it with an empty string, while reading a stream leaves it alone.
        QCOMPARE(pattern.name(), QStringLiteral("<unknown>"));
        // This number does not limit the container: other tests append ten or more rules and get
        // them all back.
        QCOMPARE(SearchPattern::filterRulesMaximumSize(), 8);
    }

    // The operator as a filter file stores it; each rule is written as a
    // letter: H/h a header rule that matches/fails, B/b a body rule that
    // matches/fails.
    void truthTable_data()
    {
        QTest::addColumn<QString>("storedOperator");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("ignoreBody");
        QTest::addColumn<bool>("expected");

        // Takes plain literals and converts them to QString, the column type, which keeps each
        // case on one line.
        const auto add = [](const char *name, const char *storedOperator, const char *rules, bool ignoreBody, bool expected) {
            QTest::newRow(name) << QString::fromLatin1(storedOperator) << QString::fromLatin1(rules) << ignoreBody << expected;
        };
        add("and: none", "and", "", false, true);
        add("and: all match", "and", "HB", false, true);
        add("and: one fails", "and", "Hb", false, false);
        add("and: first fails", "and", "hB", false, false);
        // A skipped rule is left out instead of counting as failed: Hb becomes H, which matches.
        add("and: failing body skipped", "and", "Hb", true, true);
        // With the body rule skipped nothing is left to fail, so "and" accepts the message.
        add("and: only body, skipped", "and", "b", true, true);
        add("and: header still tested", "and", "hB", true, false);
        // An "or" without rules accepts the message, although no rule matched.
        add("or: none", "or", "", false, true);
        add("or: one matches", "or", "hB", false, true);
        add("or: none matches", "or", "hb", false, false);
        // Skipping B leaves just h, so the message is refused even though its body would have
        // matched.
        add("or: matching body skipped", "or", "hB", true, false);
        // Differs from the empty "or" above: the pattern has a rule, it is skipped, and with no
        // match found the result is false.
        add("or: only body, skipped", "or", "B", true, false);
        add("or: header matches", "or", "bH", true, true);
        // Both rules fail and the message is still accepted, because this operator does not depend
        // on the rules.
        add("all: failing rules", "all", "hb", false, true);
        add("all: ignoring body", "all", "b", true, true);
        // An operator word the library does not know reads as "and".
        add("unknown operator: all match", "xor", "HB", false, true);
        add("unknown operator: one fails", "xor", "hB", false, false);
        // Read as "or" the matching B would give true; false shows that capitals are not
        // recognised and "and" applies.
        add("operator in capitals: one fails", "OR", "hB", false, false);
    }

    void truthTable()
    {
        QFETCH(QString, storedOperator);
        QFETCH(QString, rules);
        QFETCH(bool, ignoreBody);
        QFETCH(bool, expected);

        ZvConfig config(QString(), ZvConfig::SimpleConfig);
        ZvConfigGroup group = config.group(QStringLiteral("Filter #0"));
        group.writeEntry(QStringLiteral("operator"), storedOperator);
        // The key must be present, because a group without it is read in the legacy two-rule form.
        // A count of 0 gives a pattern that has the operator and no rules yet.
        group.writeEntry(QStringLiteral("rules"), 0);
        SearchPattern pattern(group);
        for (QChar c : rules) {
            // The letter selects the kind of rule and its case the outcome: hB appends a failing
            // header rule and then a matching body rule.
            pattern.append(c.toLower() == QLatin1Char('h') ? headerRule(c.isUpper()) : bodyRule(c.isUpper()));
        }
        QCOMPARE(pattern.matches(itemFromRaw(kMessage), ignoreBody), expected);
    }

    void withoutPayload()
    {
        SearchPattern pattern;
        // An item that carries no message is accepted as long as the pattern has no rules.
        QVERIFY(pattern.matches(Ombrel::Item(1)));
        pattern.setMatchOperator(SearchPattern::MatchAllMessages);
        pattern.append(headerRule(true));
        // Once there is a rule, even MatchAllMessages refuses an item that has no message to test.
        QVERIFY(!pattern.matches(Ombrel::Item(1)));
    }

    // Under the default "all of" the first failing rule settles the result. The second rule would
    // add a log entry of its own, so a single entry proves that it was not evaluated.
    void logStopsAtDecidingRule()
    {
        FilterLog::instance()->setLogging(true);
        SearchPattern pattern;
        pattern << headerRule(false) << headerRule(true);
        QVERIFY(!pattern.matches(itemFromRaw(kMessage)));
        QCOMPARE(FilterLog::instance()->logEntries().size(), 1);
        // The log is shared by the whole process, so it is switched off and emptied to keep these
        // entries out of later tests.
        FilterLog::instance()->setLogging(false);
        FilterLog::instance()->clear();
    }

    // A pattern needs as much of the message as its most demanding rule. Without rules the
    // envelope is enough.
    void requiredPart_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<SearchRule::RequiredPart>("part");
        QTest::newRow("none") << QStringList() << SearchRule::EnvelopePart;
        QTest::newRow("envelope") << QStringList{QStringLiteral("Subject"), QStringLiteral("From")} << SearchRule::EnvelopePart;
        // Organization is not an envelope field, so one such rule raises the need from the
        // envelope to the full header.
        QTest::newRow("header") << QStringList{QStringLiteral("Subject"), QStringLiteral("Organization")} << SearchRule::HeaderPart;
        // The body rule comes first and the less demanding header rule second, so a result taken
        // from the last rule alone would be wrong here.
        QTest::newRow("body") << QStringList{QStringLiteral("<body>"), QStringLiteral("Organization")} << SearchRule::CompleteMessagePart;
    }

    void requiredPart()
    {
        QFETCH(QStringList, fields);
        QFETCH(SearchRule::RequiredPart, part);
        SearchPattern pattern;
        for (const QString &field : fields) {
            pattern.append(SearchRule::createInstance(field.toLatin1(), SearchRule::FuncContains, QStringLiteral("x")));
        }
        QCOMPARE(pattern.requiredPart(), part);
    }

    // A fetch of items to be matched delivers the message part a pattern needs
    // and the tags its tag rules test.
    void itemFetchScope_data()
    {
        QTest::addColumn<SearchRule::RequiredPart>("part");
        QTest::addColumn<QByteArray>("payloadPart");
        QTest::newRow("envelope") << SearchRule::EnvelopePart << QByteArray("ENVELOPE");
        QTest::newRow("header") << SearchRule::HeaderPart << QByteArray("HEAD");
        QTest::newRow("complete message") << SearchRule::CompleteMessagePart << QByteArray("RFC822");
        // The value 3 lies outside the named parts. It leads to the complete message, so an
        // unknown need fetches too much rather than too little.
        QTest::newRow("a part beyond the known ones") << SearchRule::RequiredPart(3) << QByteArray("RFC822");
    }

    void itemFetchScope()
    {
        QFETCH(SearchRule::RequiredPart, part);
        QFETCH(QByteArray, payloadPart);
        const Ombrel::ItemFetchScope scope = SearchPattern::itemFetchScope(part);
        QCOMPARE(scope.effectivePayloadPart(), payloadPart);
        // Tags are requested for each part in the table, even the envelope, because tag rules test
        // the item's tags and not its message.
        QVERIFY(scope.fetchTags());
    }

    void assignmentClones()
    {
        SearchPattern source;
        source.setName(QStringLiteral("Source"));
        source.setMatchOperator(SearchPattern::MatchAnyOf);
        source << headerRule(true) << bodyRule(false);
        SearchPattern copy;
        // Gives the target a rule of its own; the size of 2 after the assignment shows that old
        // rules are replaced and not added to.
        copy.append(headerRule(false));
        copy = source;
        QCOMPARE(copy.name(), QStringLiteral("Source"));
        QCOMPARE(copy.matchOperator(), SearchPattern::MatchAnyOf);
        QCOMPARE(copy.size(), 2);
        // Rules are held by shared pointer, and comparing two pointers compares addresses.
        // Different addresses mean that the rule itself was cloned.
        QVERIFY(copy.at(0) != source.at(0));
        QCOMPARE(copy.at(1)->asString(), source.at(1)->asString());
        // With a shared rule this change would also appear in the copy, which must still say
        // hello.
        source.at(0)->setContents(QStringLiteral("changed"));
        QCOMPARE(copy.at(0)->contents(), QStringLiteral("hello"));

        // The copy constructor has to clone as well, and is checked separately from assignment.
        const SearchPattern constructed(source);
        QCOMPARE(constructed.size(), 2);
        QVERIFY(constructed.at(1) != source.at(1));
    }

    void purify()
    {
        SearchPattern pattern;
        // The outer two rules are unusable, one for its empty string and one because abc is no
        // number for a size. The valid rule sits between them, so removal has to work on both
        // sides of it.
        pattern << rule("Subject", SearchRule::FuncContains, "") << headerRule(true) << rule("<size>", SearchRule::FuncGreater, "abc");
        // With false the call returns no text and leaves the three rules in place.
        QVERIFY(pattern.purify(false).isEmpty());
        QCOMPARE(pattern.size(), 3);
        // The texts come from the last rule to the first.
        QCOMPARE(pattern.purify(true), QStringLiteral("Content is not a number.\nString is empty."));
        QCOMPARE(pattern.size(), 1);
        QCOMPARE(pattern.first()->contents(), QStringLiteral("hello"));
        // A second pass has nothing left to remove and so returns an empty text.
        QVERIFY(pattern.purify(true).isEmpty());
    }

    void asString()
    {
        SearchPattern pattern;
        pattern << rule("Subject", SearchRule::FuncContains, "<a>");
        // The text is escaped for HTML, so quotes and angle brackets come out as entities. The
        // rule's own asString() is not escaped, as the legacy tests show, so the pattern does this
        // itself.
        QCOMPARE(pattern.asString(), QStringLiteral("(match all of the following)\n\t&quot;Subject&quot; &lt;contains&gt; &quot;&lt;a&gt;&quot;"));
        pattern.setMatchOperator(SearchPattern::MatchAnyOf);
        QVERIFY(pattern.asString().startsWith(QStringLiteral("(match any of the following)\n\t")));
        pattern.setMatchOperator(SearchPattern::MatchAllMessages);
        // The rules are still listed after the heading, although this operator does not depend on
        // them.
        QVERIFY(pattern.asString().startsWith(QStringLiteral("(match all messages)\n\t")));
    }

    void configRoundTrip_data()
    {
        QTest::addColumn<SearchPattern::Operator>("op");
        QTest::addColumn<int>("ruleCount");
        QTest::addColumn<int>("expectedCount");
        QTest::newRow("and, none") << SearchPattern::MatchAllOf << 0 << 0;
        QTest::newRow("or, three") << SearchPattern::MatchAnyOf << 3 << 3;
        QTest::newRow("all, eight") << SearchPattern::MatchAllMessages << 8 << 8;
        // More rules than the editor shows: dropping any would widen an
        // "all of" pattern.
        QTest::newRow("and, ten") << SearchPattern::MatchAllOf << 10 << 10;
        // Exactly at the limit nothing is lost and no warning is expected; the next row goes
        // beyond it.
        QTest::newRow("and, as many as reading takes") << SearchPattern::MatchAllOf << 256 << 256;
        QTest::newRow("and, more than reading takes") << SearchPattern::MatchAllOf << 300 << 256;
    }

    void configRoundTrip()
    {
        QFETCH(SearchPattern::Operator, op);
        QFETCH(int, ruleCount);
        QFETCH(int, expectedCount);
        // The expected warning has to be announced before writeConfig() emits it, and QTest fails
        // the test if it does not come. With 300 rules the text names 300 and 256.
        if (ruleCount > expectedCount) {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("Search pattern \"My filter\" has %1 rules; writing the first %2").arg(ruleCount).arg(expectedCount)));
        }

        SearchPattern pattern;
        pattern.setName(QStringLiteral("My filter"));
        pattern.setMatchOperator(op);
        for (int i = 0; i < ruleCount; ++i) {
            // The functions run from 0 to 21 and then start over, so rule 22 has function 0 again.
            // The contents hold the index, which keeps the rules distinguishable and shows their
            // order.
            pattern.append(SearchRule::createInstance("X-Rule", SearchRule::Function(i % 22), QString::number(i)));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("patternrc"));
        {
            // The writing config lives in its own scope and is synced and closed before a second
            // one opens the file, so the values compared below have been through the disk.
            ZvConfig config(file, ZvConfig::SimpleConfig);
            ZvConfigGroup group = config.group(QStringLiteral("Filter #0"));
            pattern.writeConfig(group);
            QVERIFY(config.sync());
        }
        ZvConfig config(file, ZvConfig::SimpleConfig);
        const ZvConfigGroup group = config.group(QStringLiteral("Filter #0"));
        // The fallback of -1 cannot be mistaken for a stored count, so a missing key fails even in
        // the case with no rules.
        QCOMPARE(group.readEntry(QStringLiteral("rules"), -1), expectedCount);
        // Three rules give 3 + 9 = 12 keys and 256 rules give 771. A leftover or missing key
        // changes the sum.
        QCOMPARE(group.keyList().size(), 3 + 3 * expectedCount); // name, operator, rules and three keys a rule

        const SearchPattern read(group);
        QCOMPARE(read.name(), QStringLiteral("My filter"));
        QCOMPARE(read.matchOperator(), op);
        QCOMPARE(read.size(), expectedCount);
        // Runs over the rules that were read, so in the case of 300 it also shows that the first
        // 256 were kept, in order.
        for (int i = 0; i < expectedCount; ++i) {
            QCOMPARE(read.at(i)->asString(), pattern.at(i)->asString());
        }
    }

    void configDropsEmptyRules()
    {
        ZvConfig config(QString(), ZvConfig::SimpleConfig);
        config.setReadOnly(true);
        ZvConfigGroup group = config.group(QStringLiteral("g"));
        // Announces three rules, A to C, but B gets no field below and is therefore dropped on
        // reading.
        group.writeEntry(QStringLiteral("rules"), 3);
        group.writeEntry(QStringLiteral("operator"), QStringLiteral("OR"));
        for (const QString &letter : {QStringLiteral("A"), QStringLiteral("C")}) {
            group.writeEntry(QStringLiteral("field") + letter, QStringLiteral("Subject"));
            group.writeEntry(QStringLiteral("func") + letter, QStringLiteral("contains"));
            // The letter doubles as the contents, so the contents tell which rule survived.
            group.writeEntry(QStringLiteral("contents") + letter, letter);
        }
        group.writeEntry(QStringLiteral("funcB"), QStringLiteral("contains"));
        group.writeEntry(QStringLiteral("contentsB"), QStringLiteral("B"));

        SearchPattern pattern(group);
        QVERIFY(pattern.name().isEmpty()); // no "name" key: the default does not survive
        QCOMPARE(pattern.matchOperator(), SearchPattern::MatchAllOf); // operator words keep their case
        QCOMPARE(pattern.size(), 2);
        QCOMPARE(pattern.at(1)->contents(), QStringLiteral("C"));

        ZvConfigGroup out = config.group(QStringLiteral("out"));
        pattern.writeConfig(out);
        QCOMPARE(out.readEntry(QStringLiteral("rules"), 0), 2);
        // Writing letters the rules afresh by position: the former C is now second and takes the B
        // keys, leaving no gap.
        QCOMPARE(out.readEntry(QStringLiteral("contentsB"), QString()), QStringLiteral("C"));
        // An empty name is written as a key of its own; otherwise the fallback "missing" would
        // come back.
        QCOMPARE(out.readEntry(QStringLiteral("name"), QStringLiteral("missing")), QString());
    }

    void configBoundsAnnouncedCount()
    {
        ZvConfig config(QString(), ZvConfig::SimpleConfig);
        config.setReadOnly(true);
        ZvConfigGroup group = config.group(QStringLiteral("g"));
        // The count fits a 32-bit int, so it reaches the reader as a positive number and has to be
        // cut by the limit itself, not by an overflow.
        group.writeEntry(QStringLiteral("rules"), 2000000000);
        group.writeEntry(QStringLiteral("fieldA"), QStringLiteral("Subject"));
        group.writeEntry(QStringLiteral("funcA"), QStringLiteral("contains"));
        group.writeEntry(QStringLiteral("contentsA"), QStringLiteral("x"));
        // A damaged or foreign file cannot keep the reader busy for long.
        QTest::ignoreMessage(QtWarningMsg, "Search pattern \"\" announces 2000000000 rules; reading the first 256");
        const SearchPattern pattern(group);
        // Of the 256 places looked at, just A has entries; the rest are empty and add no rules.
        QCOMPARE(pattern.size(), 1);
    }

    // The legacy form holds at most two rules, A and B, joined by one operator word. Each row
    // varies that word or one of the two rules.
    void legacyConfig_data()
    {
        QTest::addColumn<QString>("contentsA");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("funcB");
        QTest::addColumn<QString>("contentsB");
        QTest::addColumn<SearchPattern::Operator>("expectedOperator");
        QTest::addColumn<QStringList>("expectedRules");

        const QString a = QStringLiteral("\"Subject\" <contains> \"hi\"");
        // "A unless B" has no operator of its own; it becomes "A and not B" by turning the second
        // function into its opposite, here contains into contains-not.
        QTest::newRow("unless") << QStringLiteral("hi") << QStringLiteral("unless") << QStringLiteral("contains") << QStringLiteral("bob")
                                << SearchPattern::MatchAllOf << QStringList{a, QStringLiteral("\"From\" <contains-not> \"bob\"")};
        // The opposite is also found for a function that is already negative: not-equal becomes
        // equals.
        QTest::newRow("unless negation") << QStringLiteral("hi") << QStringLiteral("unless") << QStringLiteral("not-equal") << QStringLiteral("bob")
                                         << SearchPattern::MatchAllOf << QStringList{a, QStringLiteral("\"From\" <equals> \"bob\"")};
        // An unknown function has no opposite and stays invalid. The rule is kept, so the pattern
        // does not widen to A alone.
        QTest::newRow("unless invalid") << QStringLiteral("hi") << QStringLiteral("unless") << QStringLiteral("bogus") << QStringLiteral("bob")
                                        << SearchPattern::MatchAllOf << QStringList{a, QStringLiteral("\"From\" <invalid> \"bob\"")};
        QTest::newRow("or") << QStringLiteral("hi") << QStringLiteral("or") << QStringLiteral("equals") << QStringLiteral("bob")
                            << SearchPattern::MatchAnyOf << QStringList{a, QStringLiteral("\"From\" <equals> \"bob\"")};
        QTest::newRow("and") << QStringLiteral("hi") << QStringLiteral("and") << QStringLiteral("equals") << QStringLiteral("bob")
                             << SearchPattern::MatchAllOf << QStringList{a, QStringLiteral("\"From\" <equals> \"bob\"")};
        // The word "ignore" drops B although it is complete.
        QTest::newRow("ignore") << QStringLiteral("hi") << QStringLiteral("ignore") << QStringLiteral("equals") << QStringLiteral("bob")
                                << SearchPattern::MatchAllOf << QStringList{a};
        // A B without contents is dropped, and the "or" goes with it: the operator remains
        // MatchAllOf.
        QTest::newRow("empty B") << QStringLiteral("hi") << QStringLiteral("or") << QStringLiteral("equals") << QString()
                                 << SearchPattern::MatchAllOf << QStringList{a};
        // Without a usable A nothing is read, not even the complete B.
        QTest::newRow("empty A") << QString() << QStringLiteral("or") << QStringLiteral("equals") << QStringLiteral("bob")
                                 << SearchPattern::MatchAllOf << QStringList();
    }

    void legacyConfig()
    {
        QFETCH(QString, contentsA);
        QFETCH(QString, op);
        QFETCH(QString, funcB);
        QFETCH(QString, contentsB);
        QFETCH(SearchPattern::Operator, expectedOperator);
        QFETCH(QStringList, expectedRules);

        ZvConfig config(QString(), ZvConfig::SimpleConfig);
        config.setReadOnly(true);
        ZvConfigGroup group = config.group(QStringLiteral("legacy"));
        // This group has no "rules" key, and its absence is what makes the constructor read the
        // legacy form.
        group.writeEntry(QStringLiteral("name"), QStringLiteral("Old"));
        group.writeEntry(QStringLiteral("fieldA"), QStringLiteral("Subject"));
        group.writeEntry(QStringLiteral("funcA"), QStringLiteral("contains"));
        group.writeEntry(QStringLiteral("contentsA"), contentsA);
        group.writeEntry(QStringLiteral("operator"), op);
        group.writeEntry(QStringLiteral("fieldB"), QStringLiteral("From"));
        group.writeEntry(QStringLiteral("funcB"), funcB);
        group.writeEntry(QStringLiteral("contentsB"), contentsB);

        const SearchPattern pattern(group);
        QCOMPARE(pattern.name(), QStringLiteral("Old"));
        QCOMPARE(pattern.matchOperator(), expectedOperator);
        QStringList rules;
        for (const SearchRule::Ptr &r : pattern) {
            rules.append(r->asString());
        }
        QCOMPARE(rules, expectedRules);
    }

    // The old field name is kept literally. It is not turned into <recipients>, so such a rule
    // refers to a field of exactly this name.
    void legacyDoesNotMapOldRecipientsName()
    {
        ZvConfig config(QString(), ZvConfig::SimpleConfig);
        config.setReadOnly(true);
        ZvConfigGroup group = config.group(QStringLiteral("legacy"));
        group.writeEntry(QStringLiteral("fieldA"), QStringLiteral("<To or Cc>"));
        group.writeEntry(QStringLiteral("funcA"), QStringLiteral("contains"));
        group.writeEntry(QStringLiteral("contentsA"), QStringLiteral("x"));
        const SearchPattern pattern(group);
        QCOMPARE(pattern.size(), 1);
        QCOMPARE(pattern.first()->field(), QByteArray("<To or Cc>"));
    }

    void streamForm()
    {
        SearchPattern empty;
        empty.setMatchOperator(SearchPattern::MatchAnyOf);
        // One string, "or": length 4, UTF-16BE.
        QCOMPARE(empty.serialize().toHex(), QByteArray("00000004006f0072"));

        SearchPattern read;
        read.setName(QStringLiteral("Kept"));
        // The name is not part of the stream, so the one set before survives the read. The eight
        // bytes contain no rule count either: rules are read until the data ends.
        read.deserialize(empty.serialize());
        QCOMPARE(read.matchOperator(), SearchPattern::MatchAnyOf);
        QVERIFY(read.isEmpty());
        QCOMPARE(read.name(), QStringLiteral("Kept"));
    }

    void streamRoundTrip()
    {
        SearchPattern pattern;
        pattern.setName(QStringLiteral("Not streamed"));
        pattern.setMatchOperator(SearchPattern::MatchAllMessages);
        for (int i = 0; i < 11; ++i) {
            // The functions run from -1 to 9, so the value below the first valid index has to
            // survive the stream too.
            pattern.append(SearchRule::createInstance(QByteArray("X-") + QByteArray::number(i), SearchRule::Function(i - 1), QString::number(i)));
        }
        const QByteArray bytes = pattern.serialize();

        SearchPattern read;
        read.append(headerRule(true));
        read.deserialize(bytes);
        QCOMPARE(read.matchOperator(), SearchPattern::MatchAllMessages);
        QCOMPARE(read.name(), QStringLiteral("<unknown>"));
        QCOMPARE(read.size(), 12); // rules already there stay, no limit
        for (int i = 0; i < 11; ++i) {
            // The rule that was there before sits at index 0, so the streamed rules are shifted by
            // one.
            QCOMPARE(read.at(i + 1)->asString(), pattern.at(i)->asString());
        }

        // Another operator word leaves the operator alone.
        QByteArray other;
        {
            QDataStream stream(&other, QIODevice::WriteOnly);
            // Config reading would turn an unknown word into "and"; here the operator read earlier
            // must stay, so the two forms differ on purpose in this check.
            stream << QStringLiteral("AND");
        }
        read.deserialize(other);
        QCOMPARE(read.matchOperator(), SearchPattern::MatchAllMessages);

        // A stream that ends inside a rule yields that rule and stops.
        SearchPattern cut;
        // Three bytes less cut into the last rule. It still counts as the eleventh, with its field
        // intact.
        cut.deserialize(bytes.left(bytes.size() - 3));
        QCOMPARE(cut.size(), 11);
        QCOMPARE(cut.last()->field(), QByteArray("X-10"));
    }

    void query_data()
    {
        QTest::addColumn<SearchPattern::Operator>("op");
        QTest::addColumn<QList<SearchRule::Ptr>>("rules");
        QTest::addColumn<int>("result");
        QTest::addColumn<Ombrel::SearchTerm>("expected");

        using Term = Ombrel::EmailSearchTerm;
        // Builds the expected tree. Terms are added in order, and negation applies to the group as
        // a whole, not to its members.
        const auto group = [](Ombrel::SearchTerm::Relation relation, const QList<Ombrel::SearchTerm> &terms, bool negated = false) {
            Ombrel::SearchTerm term(relation);
            for (const Ombrel::SearchTerm &t : terms) {
                term.addSubTerm(t);
            }
            term.setIsNegated(negated);
            return term;
        };
        const auto orGroup = Ombrel::SearchTerm::RelOr;
        const auto andGroup = Ombrel::SearchTerm::RelAnd;

        QTest::newRow("no rules") << SearchPattern::MatchAllOf << QList<SearchRule::Ptr>() << int(SearchPattern::QueryEmpty)
                                  << Ombrel::SearchTerm();
        // A rule without a field contributes no term, so the result is the same as for a pattern
        // with no rules.
        QTest::newRow("empty field") << SearchPattern::MatchAllOf << QList<SearchRule::Ptr>{rule("", SearchRule::FuncContains, "x")}
                                     << int(SearchPattern::QueryEmpty) << Ombrel::SearchTerm();
        // The field name is matched regardless of case, and "starts with" is widened to
        // "contains", so the query can return more than the rule accepts. Even a single term gets
        // an inner "or" group inside the pattern's own group.
        QTest::newRow("subject")
            << SearchPattern::MatchAllOf << QList<SearchRule::Ptr>{rule("SUBJECT", SearchRule::FuncStartWith, "x")} << int(SearchPattern::QueryOk)
            << group(andGroup, {group(orGroup, {Term(Term::Subject, QStringLiteral("x"), Ombrel::SearchTerm::CondContains)})});
        // Not equal becomes one negated group: not (To is bob or CC is bob or BCC is bob).
        // Negating the terms one by one inside the "or" would accept a mail as soon as one of the
        // three differs.
        QTest::newRow("recipients negated")
            << SearchPattern::MatchAnyOf << QList<SearchRule::Ptr>{rule("<recipients>", SearchRule::FuncNotEqual, "bob")}
            << int(SearchPattern::QueryOk)
            << group(orGroup,
                     {group(orGroup,
                            {Term(Term::HeaderTo, QStringLiteral("bob")),
                             Term(Term::HeaderCC, QStringLiteral("bob")),
                             Term(Term::HeaderBCC, QStringLiteral("bob"))},
                            true)});
        // The encryption rule produces no term, and with nothing else in the pattern the query
        // counts as empty.
        QTest::newRow("encryption only") << SearchPattern::MatchAllOf << QList<SearchRule::Ptr>{rule("<encryption>", SearchRule::FuncEquals, "")}
                                         << int(SearchPattern::QueryEmpty) << Ombrel::SearchTerm();
        Term size(Term::ByteSize, 1024, Ombrel::SearchTerm::CondGreaterThan);
        // The size term joins the outer group directly, without an inner "or" group, and carries
        // 1024 as a number instead of a string.
        QTest::newRow("recipients and size")
            << SearchPattern::MatchAnyOf
            << QList<SearchRule::Ptr>{rule("<recipients>", SearchRule::FuncContainsNot, "bob"), rule("<size>", SearchRule::FuncGreater, "1024")}
            << int(SearchPattern::QueryOk)
            << group(orGroup,
                     {group(orGroup,
                            {Term(Term::HeaderTo, QStringLiteral("bob"), Ombrel::SearchTerm::CondContains),
                             Term(Term::HeaderCC, QStringLiteral("bob"), Ombrel::SearchTerm::CondContains),
                             Term(Term::HeaderBCC, QStringLiteral("bob"), Ombrel::SearchTerm::CondContains)},
                            true),
                      size});
        // MatchAllMessages combines its terms with "and". <body> is recognised in lower case
        // alone: it searches Body and BodyText, while <Body> is handled like an unknown header and
        // searches Headers. The regular expression is passed on as a plain "contains" on Subject
        // and Headers, and X-Loop has a term of its own.
        QTest::newRow("body exact case, any header, other header")
            << SearchPattern::MatchAllMessages
            << QList<SearchRule::Ptr>{rule("<body>", SearchRule::FuncContains, "a"),
                                      rule("<Body>", SearchRule::FuncContains, "b"),
                                      rule("<any header>", SearchRule::FuncRegExp, "c"),
                                      rule("X-Loop", SearchRule::FuncEquals, "d"),
                                      rule("<tag>", SearchRule::FuncEquals, "e")}
            << int(SearchPattern::QueryOk)
            << group(andGroup,
                     {group(orGroup,
                            {Term(Term::Body, QStringLiteral("a"), Ombrel::SearchTerm::CondContains),
                             Term(Term::BodyText, QStringLiteral("a"), Ombrel::SearchTerm::CondContains)}),
                      group(orGroup, {Term(Term::Headers, QStringLiteral("b"), Ombrel::SearchTerm::CondContains)}),
                      group(orGroup,
                            {Term(Term::Subject, QStringLiteral("c"), Ombrel::SearchTerm::CondContains),
                             Term(Term::Headers, QStringLiteral("c"), Ombrel::SearchTerm::CondContains)}),
                      group(orGroup, {Term(Term::HeaderXLoop, QStringLiteral("d"))}),
                      group(orGroup, {Term(Term::MessageTag, QStringLiteral("e"))})});
    }

    void query()
    {
        QFETCH(SearchPattern::Operator, op);
        QFETCH(QList<SearchRule::Ptr>, rules);
        QFETCH(int, result);
        QFETCH(Ombrel::SearchTerm, expected);

        SearchPattern pattern;
        pattern.setMatchOperator(op);
        for (const SearchRule::Ptr &r : rules) {
            pattern.append(r);
        }
        Ombrel::SearchQuery query;
        // A value the result must not show. Since it is checked for every row, it also proves that
        // the query is replaced when the pattern yields no terms.
        query.setLimit(5);
        QCOMPARE(pattern.asOmbrelQuery(query), result);
        QCOMPARE(query.term(), expected);
        QCOMPARE(query.limit(), -1); // replaced by a fresh query
    }
};

TRAVIK_TEST_GUILESS_MAIN(SearchPatternTest)

#include "searchpatterntest.moc"
