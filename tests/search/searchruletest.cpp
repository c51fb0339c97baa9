/*
 * Tests the search rule on its own, with no widgets: the tables that map a function to its stored
 * name, display text, negation and comparator, the factories that build rules, and the two stored
 * forms, config keys and data stream. Rules come from the overloads of SearchRule::createInstance
 * and are read through their accessors; the round trips write a rule, read it back with another
 * factory and compare field, function and contents. The tests share only the FilterLog singleton,
 * which cleanup() resets, so they can run alone or in another order.
 */
#include "kernel/filterlog.h"
#include "search/searchrule.h"
#include "search/searchrulestring.h"
#include "support/testenvironment.h"

#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include <QDataStream>
#include <QTemporaryDir>

using namespace Travik;

// QTest stores column values by metatype, so the enum is declared as one before addColumn and
// QFETCH use it.
Q_DECLARE_METATYPE(Travik::SearchRule::Function)

class SearchRuleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this after each test function and each data row, also when a QCOMPARE has
    // returned early. A failure in the log test therefore leaves no logging switched on and no
    // entries behind.
    void cleanup()
    {
        FilterLog::instance()->setLogging(false);
        FilterLog::instance()->clear();
    }

    // A negated function has the same comparator as its positive partner, 5 for both contains and
    // contains-not, and the negated flag tells them apart. The four ordering functions are not
    // negated, so less-or-equal has a comparator of its own, 4, instead of being a negated
    // greater.
    void functionTable_data()
    {
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QByteArray>("configName");
        QTest::addColumn<QString>("displayText");
        QTest::addColumn<bool>("negated");
        QTest::addColumn<int>("comparator");

        // FuncNone and the bare value 22 share the config name "invalid" but not the display text:
        // FuncNone shows "none", 22 shows an empty text.
        const struct {
            SearchRule::Function function;
            const char *configName;
            const char *displayText;
            bool negated;
            int comparator;
        } rows[] = {
            {SearchRule::FuncNone, "invalid", "none", false, 0},
            {SearchRule::FuncContains, "contains", "contains", false, 5},
            {SearchRule::FuncContainsNot, "contains-not", "not contains", true, 5},
            {SearchRule::FuncEquals, "equals", "equal", false, 0},
            {SearchRule::FuncNotEqual, "not-equal", "not equal", true, 0},
            {SearchRule::FuncRegExp, "regexp", "has regexp", false, 5},
            {SearchRule::FuncNotRegExp, "not-regexp", "not regexp", true, 5},
            {SearchRule::FuncGreater, "greater", "is greater", false, 1},
            {SearchRule::FuncLessOrEqual, "less-or-equal", "is less or equal", false, 4},
            {SearchRule::FuncLess, "less", "is less", false, 3},
            {SearchRule::FuncGreaterOrEqual, "greater-or-equal", "is greater or equal", false, 2},
            {SearchRule::FuncIsInAddressbook, "is-in-addressbook", "is in addressbook", false, 0},
            {SearchRule::FuncIsNotInAddressbook, "is-not-in-addressbook", "is not in addressbook", true, 0},
            {SearchRule::FuncIsInCategory, "is-in-category", "is in category", false, 0},
            {SearchRule::FuncIsNotInCategory, "is-not-in-category", "is not in category", true, 0},
            {SearchRule::FuncHasAttachment, "has-attachment", "has an attachment", false, 0},
            {SearchRule::FuncHasNoAttachment, "has-no-attachment", "has not an attachment", true, 0},
            {SearchRule::FuncStartWith, "start-with", "start with", false, 5},
            {SearchRule::FuncNotStartWith, "not-start-with", "not start with", true, 5},
            {SearchRule::FuncEndWith, "end-with", "end with", false, 5},
            {SearchRule::FuncNotEndWith, "not-end-with", "not end with", true, 5},
            {SearchRule::FuncHasInvitation, "has-invitation", "has an invitation", false, 0},
            {SearchRule::FuncHasNoInvitation, "has-no-invitation", "has not an invitation", true, 0},
            {SearchRule::Function(22), "invalid", "", false, 0},
        };
        for (const auto &row : rows) {
            QTest::addRow("%d", int(row.function)) << row.function << QByteArray(row.configName) << QString::fromUtf8(row.displayText)
                                                   << row.negated << row.comparator;
        }
    }

    // Goes forwards from the function to its name, text, negation and comparator, then backwards
    // from the name. A new function needs its own row in the data table, since nothing here walks
    // the enum.
    void functionTable()
    {
        QFETCH(SearchRule::Function, function);
        QFETCH(QByteArray, configName);
        QFETCH(QString, displayText);
        QFETCH(bool, negated);
        QFETCH(int, comparator);

        const SearchRule::Ptr rule = SearchRule::createInstance("Subject", function, QStringLiteral("x"));
        QCOMPARE(QByteArray(SearchRule::functionConfigName(function)), configName);
        QCOMPARE(SearchRule::localizedFunctionName(function), displayText);
        QCOMPARE(rule->isNegated(), negated);
        QCOMPARE(rule->ombrelComparator(), comparator);
        // The stored name reads back, except "invalid", which names no function.
        const SearchRule::Function expected = configName == "invalid" ? SearchRule::FuncNone : function;
        // For 22 this gives FuncNone, so an out-of-range function does not survive being stored.
        QCOMPARE(SearchRule::functionFromConfigName(configName.constData()), expected);
        // Reading ignores case: "CONTAINS-NOT" gives the same function as "contains-not".
        QCOMPARE(SearchRule::functionFromConfigName(configName.toUpper().constData()), expected);
    }

    // Whatever is not a whole stored name ends as FuncNone: a null pointer, an empty name and the
    // prefix "contain", which must not match "contains".
    void functionFromUnknownName()
    {
        QCOMPARE(SearchRule::functionFromConfigName(nullptr), SearchRule::FuncNone);
        QCOMPARE(SearchRule::functionFromConfigName("contain"), SearchRule::FuncNone);
        QCOMPARE(SearchRule::functionFromConfigName(""), SearchRule::FuncNone);
        QCOMPARE(SearchRule::createInstance("Subject", "CONTAINS", QStringLiteral("x"))->function(), SearchRule::FuncContains);
        // The cast states that the null is a function name, which must give FuncNone rather than
        // be dereferenced.
        QCOMPARE(SearchRule::createInstance("Subject", static_cast<const char *>(nullptr), QStringLiteral("x"))->function(), SearchRule::FuncNone);
    }

    // "<Size>" and "<size> " are kept as written: neither case nor a trailing blank is normalised
    // on the way in, and both still give a string rule.
    void factoryKeepsValues_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("header") << QByteArray("Subject");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("size in other case") << QByteArray("<Size>");
        QTest::newRow("size with blank") << QByteArray("<size> ");
        QTest::newRow("body") << QByteArray("<body>");
        QTest::newRow("recipients") << QByteArray("<recipients>");
        QTest::newRow("tag") << QByteArray("<tag>");
    }

    // The blanks around "a" are part of the pattern. Trimmed, it would match other text, so the
    // factory must hand the contents on untouched.
    void factoryKeepsValues()
    {
        QFETCH(QByteArray, field);
        const SearchRule::Ptr rule = SearchRule::createInstance(field, SearchRule::FuncRegExp, QStringLiteral(" a "));
        QVERIFY(rule);
        QVERIFY(dynamic_cast<SearchRuleString *>(rule.get()));
        QCOMPARE(rule->field(), field);
        QCOMPARE(rule->function(), SearchRule::FuncRegExp);
        QCOMPARE(rule->contents(), QStringLiteral(" a "));

        const SearchRule::Ptr clone = SearchRule::createInstance(*rule);
        QVERIFY(clone != rule);
        QCOMPARE(clone->field(), field);
        QCOMPARE(clone->function(), SearchRule::FuncRegExp);
        QCOMPARE(clone->contents(), QStringLiteral(" a "));
        // Changing the source afterwards shows that the clone holds its own contents; one that
        // shared state would read "changed".
        rule->setContents(QStringLiteral("changed"));
        QCOMPARE(clone->contents(), QStringLiteral(" a "));
    }

    // Rules are stored under keys that end in a letter, 'A' plus the index: index 7 gives H, since
    // 65 + 7 is 72. The letters do not wrap after Z, so index 26 gives character 91, "[".
    void configRoundTrip_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::newRow("A") << 0 << QStringLiteral("A") << QByteArray("Subject") << SearchRule::FuncContains << QStringLiteral("hello");
        QTest::newRow("H") << 7 << QStringLiteral("H") << QByteArray("<body>") << SearchRule::FuncNotRegExp << QStringLiteral("a\\d+\"b");
        QTest::newRow("past Z") << 26 << QStringLiteral("[") << QByteArray("X-Spam") << SearchRule::FuncEndWith << QStringLiteral("yes");
        QTest::newRow("none") << 1 << QStringLiteral("B") << QByteArray("From") << SearchRule::FuncNone << QStringLiteral("x y");
        // The field is raw Latin-1 bytes, while the last character of the contents does not exist
        // in Latin-1, so the two need different conversions on their way through the file.
        QTest::newRow("latin1 field") << 2 << QStringLiteral("C") << QByteArray("X-\xe9t\xe9") << SearchRule::FuncEquals
                                      << QStringLiteral("caf\u00e9 \u263a");
    }

    // Checks the file twice: first key by key, which pins the stored layout, then through
    // createInstanceFromConfig. A change made to writer and reader alike would pass the second
    // check but fail the first.
    void configRoundTrip()
    {
        QFETCH(int, index);
        QFETCH(QString, letter);
        QFETCH(QByteArray, field);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);

        // Declared first, so it is destroyed last and the directory still exists while the config
        // objects below are alive.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rulesrc"));
        {
            // The writing config lives in its own scope and is gone before the file is opened
            // again, so the checks below see what reached the disk.
            ZvConfig config(file, ZvConfig::SimpleConfig);
            ZvConfigGroup group = config.group(QStringLiteral("Filter #0"));
            // A foreign key in the same group, which writing a rule must leave alone.
            group.writeEntry(QStringLiteral("other"), QStringLiteral("kept"));
            SearchRule::createInstance(field, function, contents)->writeConfig(group, index);
            QVERIFY(config.sync());
        }
        ZvConfig config(file, ZvConfig::SimpleConfig);
        const ZvConfigGroup group = config.group(QStringLiteral("Filter #0"));
        QCOMPARE(group.readEntry(QStringLiteral("field") + letter, QString()), QString::fromLatin1(field));
        QCOMPARE(group.readEntry(QStringLiteral("func") + letter, QString()), QString::fromLatin1(SearchRule::functionConfigName(function)));
        QCOMPARE(group.readEntry(QStringLiteral("contents") + letter, QString()), contents);
        QCOMPARE(group.readEntry(QStringLiteral("other"), QString()), QStringLiteral("kept"));

        const SearchRule::Ptr read = SearchRule::createInstanceFromConfig(group, index);
        QCOMPARE(read->field(), field);
        QCOMPARE(read->function(), function);
        QCOMPARE(read->contents(), contents);
    }

    // A stored "<To or Cc>" is read as "<recipients>" and the next write replaces it, so a config
    // moves to the current name by being loaded and saved.
    void configReadsOldRecipientsName()
    {
        ZvConfig config(QString(), ZvConfig::SimpleConfig);
        config.setReadOnly(true);
        ZvConfigGroup group = config.group(QStringLiteral("g"));
        group.writeEntry(QStringLiteral("fieldA"), QStringLiteral("<To or Cc>"));
        group.writeEntry(QStringLiteral("funcA"), QStringLiteral("contains"));
        group.writeEntry(QStringLiteral("contentsA"), QStringLiteral("bob"));
        const SearchRule::Ptr rule = SearchRule::createInstanceFromConfig(group, 0);
        QCOMPARE(rule->field(), QByteArray("<recipients>"));
        rule->writeConfig(group, 0);
        QCOMPARE(group.readEntry(QStringLiteral("fieldA"), QString()), QStringLiteral("<recipients>"));

        // Missing keys still make a rule: an empty one.
        const SearchRule::Ptr missing = SearchRule::createInstanceFromConfig(group, 5);
        // Index 5 looks for fieldF, funcF and contentsF, which were not written. The result is
        // still a rule and not null, and isEmpty() tells it apart.
        QVERIFY(missing->field().isEmpty());
        QCOMPARE(missing->function(), SearchRule::FuncNone);
        QVERIFY(missing->isEmpty());
    }

    // Pins the exact bytes, so a change of format shows even if writer and reader change together.
    // The lengths count bytes, not characters: "not-equal" has 9 characters of two bytes each,
    // hence 0x12, and "hi" takes 4.
    void streamFixture()
    {
        // field as a byte array, function name and contents as strings, in
        // the data-stream encoding: big-endian lengths, UTF-16BE text.
        const QByteArray expected = QByteArray::fromHex(
            "00000007" "5375626a656374"                                   // "Subject"
            "00000012" "006e006f0074002d0065007100750061006c"             // "not-equal"
            "00000004" "00680069");                                       // "hi"
        const SearchRule::Ptr rule = SearchRule::createInstance("Subject", SearchRule::FuncNotEqual, QStringLiteral("hi"));
        QByteArray bytes;
        {
            // With the rule on the left, operator>> writes the rule out, although >> on a stream
            // itself reads. The block ends the stream's life before the bytes are compared.
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            *rule >> stream;
        }
        QCOMPARE(bytes.toHex(), expected.toHex());

        // Reads the fixed bytes rather than those just written, which tests the reader
        // independently of the writer.
        QDataStream in(expected);
        const SearchRule::Ptr read = SearchRule::createInstance(in);
        QCOMPARE(read->field(), QByteArray("Subject"));
        QCOMPARE(read->function(), SearchRule::FuncNotEqual);
        QCOMPARE(read->contents(), QStringLiteral("hi"));
    }

    void streamRoundTripAndShortStream()
    {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            *SearchRule::createInstance("<any header>", SearchRule::FuncNone, QStringLiteral("\u00e9")) >> stream;
        }
        QDataStream in(bytes);
        const SearchRule::Ptr read = SearchRule::createInstance(in);
        QCOMPARE(read->field(), QByteArray("<any header>"));
        QCOMPARE(read->function(), SearchRule::FuncNone);
        QCOMPARE(read->contents(), QStringLiteral("\u00e9"));

        // A stream that ends after the field gives empty values for the rest.
        QDataStream shortStream(bytes.left(4 + 12));
        // The cut comes after 4 length bytes and the 12 bytes of "<any header>". Nothing is left
        // for the function name, and the rule must fall back to FuncNone instead of using unset
        // values.
        const SearchRule::Ptr partial = SearchRule::createInstance(shortStream);
        QCOMPARE(partial->field(), QByteArray("<any header>"));
        QCOMPARE(partial->function(), SearchRule::FuncNone);
        QVERIFY(partial->contents().isEmpty());
    }

    // Quotes inside the contents are not escaped, so this text cannot be parsed back reliably.
    void asString()
    {
        QCOMPARE(SearchRule::createInstance(QByteArray(), SearchRule::FuncNone, QString())->asString(), QStringLiteral("\"\" <invalid> \"\""));
        QCOMPARE(SearchRule::createInstance("Subject", SearchRule::FuncContains, QStringLiteral("a \"b\""))->asString(),
                 QStringLiteral("\"Subject\" <contains> \"a \"b\"\""));
    }

    // The line holds the contents twice, once within the rule's text and once in italics, and both
    // places have to be escaped.
    void matchResultLineEscapesContents()
    {
        FilterLog::instance()->setLogging(true);
        const SearchRule::Ptr rule = SearchRule::createInstance("Subject", SearchRule::FuncContains, QStringLiteral("<b>x"));
        // Each call adds one entry; a green 1 marks a match and a red 0 a miss.
        rule->maybeLogMatchResult(true);
        rule->maybeLogMatchResult(false);
        const QStringList entries = FilterLog::instance()->logEntries();
        QCOMPARE(entries.size(), 2);
        // Contents read from a foreign file must not put markup into the log.
        QVERIFY(entries.at(0).endsWith(QStringLiteral("<font color=#00FF00>1 = </font>&quot;Subject&quot; &lt;contains&gt; &quot;&lt;b&gt;x&quot; ( <i>&lt;b&gt;x</i> )")));
        QVERIFY(entries.at(1).contains(QStringLiteral("<font color=#FF0000>0 = </font>")));

        // With logging off the call adds nothing, so the count stays at the two entries made
        // before.
        FilterLog::instance()->setLogging(false);
        rule->maybeLogMatchResult(true);
        QCOMPARE(FilterLog::instance()->logEntries().size(), 2);
    }
};

TRAVIK_TEST_GUILESS_MAIN(SearchRuleTest)

#include "searchruletest.moc"
