// Everyday filters in their Sieve form: each pattern, run through a real
// Sieve interpreter (sieve-test) and through its own matching on the same
// messages, must never select more in Sieve, and must select in Sieve at
// least the message it was written for: a filter whose Sieve form can never
// select is dead on a Sieve server.

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include "everydayfilters.h"
#include "searchsieverun.h"
#include "testitems.h"

#include <QTest>

using namespace Travik;

// Compares message filters with their Sieve translation by judging the same raw messages both
// ways. The first test crosses every filter with every message, tallies where the two verdicts
// differ, and fails when Sieve selects more, when a filter never selects, or when too many
// selections are lost. The second builds one rule and one small message from each row of a table
// and needs a hit from both sides. The tests share no state. Helpers run the interpreter and hand
// errors back as text, so each test checks that text before it relies on a Sieve verdict.
class SearchSieveEverydayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everydayFilters();
    // Qt Test pairs this slot with the test by its name plus the _data suffix and calls it first.
    // Renaming one without the other leaves the test without rows.
    void foundOnTheServer_data();
    void foundOnTheServer();
};

void SearchSieveEverydayTest::everydayFilters()
{
    // The position in this list is the filter's identity from here on: the interpreter's results
    // refer to filters by this index, so the list must stay unchanged until the comparison is
    // done.
    const QList<SearchPattern> patterns = EverydayFilters::patterns();
    // Both sets form one list, and reports count messages from 1 across it. With 10 shape
    // messages, for example, "message 12" would be the second realistic one.
    const QList<QByteArray> raw = EverydayFilters::shapeMessages() + EverydayFilters::realisticMessages();
    QString error;
    // One call judges all filters on all messages. The result is indexed by message first, and
    // each set holds the indexes of the filters whose Sieve form selected that message.
    const QList<QSet<qsizetype>> selected = SearchSieveRun::selections(patterns, raw, error);
    // This has to come before the loops: they read one result per message, which a failed run need
    // not have delivered.
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Differences are collected rather than checked on the spot, so that one run names all the
    // filters concerned. Entries in the first two lists fail the test; those in the third are only
    // logged and count through the ratio at the end.
    QStringList broader;
    QStringList dead;
    QStringList missed;
    // Totals over all filters, for the ratio at the end. They count pairs of filter and message,
    // so a message selected by three filters counts three times.
    int byPattern = 0;
    int byBoth = 0;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        // Starts again for each filter, since a filter counts as dead only when it selects none of
        // the messages.
        int bySieve = 0;
        for (qsizetype m = 0; m < raw.size(); ++m) {
            // Adds 1 for a match and 0 otherwise. The pattern is asked for every message, also
            // where Sieve selects nothing, because this total is what Sieve is measured against.
            const bool patternSelects = patterns.at(i).matches(SearchTest::itemFromRaw(raw.at(m)));
            byPattern += patternSelects;
            if (!selected.at(m).contains(i)) {
                if (patternSelects) {
                    missed.append(QStringLiteral("%1 on message %2").arg(patterns.at(i).name()).arg(m + 1));
                }
                // Below this point only messages selected by Sieve remain, so a pair that neither
                // side selects leaves no trace but the unchanged counters.
                continue;
            }
            ++bySieve;
            if (patternSelects) {
                ++byBoth;
            } else {
                broader.append(QStringLiteral("%1 on message %2").arg(patterns.at(i).name()).arg(m + 1));
            }
        }
        // A content in the ASCII form of a domain is found by the pattern
        // only where the message layer keeps that form, which Sieve cannot
        // tell from a form it decodes.
        if (bySieve == 0 && !patterns.at(i).first()->contents().contains(QLatin1String("xn--"))) {
            // The exemption looks at the contents of the first rule only. A filter with such a
            // domain in a later rule is still reported here when it never selects.
            dead.append(patterns.at(i).name());
        }
    }
    // Printed before any check, because a failing QVERIFY2 returns from the function at once and
    // the list would be lost just when it is needed.
    for (const QString &line : std::as_const(missed)) {
        qInfo("selected by the pattern alone: %s", qPrintable(line));
    }
    // The sizes are cast because qsizetype is not long long on every platform, while %lld requires
    // exactly that type.
    qInfo("%lld filters over %lld messages, %lld never select in Sieve; Sieve finds %d of the %d selections of the patterns",
          qlonglong(patterns.size()),
          qlonglong(raw.size()),
          qlonglong(dead.size()),
          byBoth,
          byPattern);
    // Once this holds, every Sieve selection is also one of the pattern, so the common count used
    // in the ratio below is the full number of Sieve selections.
    QVERIFY2(broader.isEmpty(), qPrintable(QStringLiteral("Sieve selects more: ") + broader.join(QStringLiteral(", "))));
    // The ratio after this one is kept in integers: with 200 pattern selections, 194 common ones
    // pass (19400 >= 19400) and 193 fail. A single dead filter could vanish in that tolerance,
    // hence its own check.
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("never select in Sieve: ") + dead.join(QStringLiteral(", "))));
    // Sieve may be narrower than the pattern where the server reads a
    // message differently, but not on everyday mail.
    QVERIFY2(byBoth * 100 >= byPattern * 97, qPrintable(QStringLiteral("Sieve finds only %1 of %2").arg(byBoth).arg(byPattern)));
}

void SearchSieveEverydayTest::foundOnTheServer_data()
{
    // Column names and types must agree with the QFETCH lines of the test, and their order with
    // the values streamed into each row.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QByteArray>("headers");

    using R = SearchRule;
    const struct {
        const char *name;
        const char *field;
        R::Function function;
        const char *contents;
        QByteArray headers;
    } rows[] = {
        {"domain outside ASCII, sender in UTF-8", "From", R::FuncContains, "b\u00e4ckerei.example", "From: info@b\xc3\xa4" "ckerei.example"},
        {"domain outside ASCII, sender in ASCII form", "From", R::FuncContains, "b\u00e4ckerei.example",
         "From: B\xc3\xa4" "ckerei Schulz <info@xn--bckerei-5wa.example>"},
        {"at sign and domain outside ASCII, sender in UTF-8", "From", R::FuncContains, "@m\u00fcnchen.example",
         "From: Stadtverwaltung <post@m\xc3\xbc" "nchen.example>"},
        {"at sign and domain outside ASCII, sender in ASCII form", "From", R::FuncContains, "@m\u00fcnchen.example",
         "From: Stadt <buergerbuero@xn--mnchen-3ya.example>"},
        {"address beside a recipient in ASCII form", "To", R::FuncContains, "me@home.example",
         "To: me@home.example, Stadt <buergerbuero@xn--mnchen-3ya.example>"},
        {"address beside a recipient in UTF-8", "To", R::FuncContains, "me@home.example",
         "To: Stadt <buergerbuero@m\xc3\xbc" "nchen.example>, me@home.example"},
        {"empty group, its name", "To", R::FuncContains, "undisclosed-recipients", "To: undisclosed-recipients:;"},
        {"empty group holds no address", "To", R::FuncContainsNot, "me@home.example", "To: undisclosed-recipients:;"},
        {"empty group, another recipient", "<recipients>", R::FuncContains, "me@home.example", "To: undisclosed-recipients:;\nCc: me@home.example"},
        {"empty group with a blank before its end", "To", R::FuncContains, "undisclosed-recipients", "To: undisclosed-recipients: ;"},
        {"empty group, then an address", "To", R::FuncContains, "me@home.example", "To: undisclosed-recipients:;, me@home.example"},
        {"empty group in Cc, address in To", "<recipients>", R::FuncContains, "me@home.example", "To: me@home.example\nCc: undisclosed-recipients:;"},
        {"empty group holds no address, in Cc", "Cc", R::FuncContainsNot, "me@home.example", "Cc: undisclosed-recipients:;"},
        {"empty group with a quoted name", "To", R::FuncContains, "Undisclosed", "To: \"Undisclosed recipients\":;"},
        {"subject on a continuation line, its start", "Subject", R::FuncStartWith, "Hello", "Subject:\n Hello world"},
        {"subject on a continuation line, equal", "Subject", R::FuncEquals, "Hello world", "Subject:\n\tHello world"},
        {"name with a comma in an encoded word, the domain at the end", "From", R::FuncEndWith, "example.org",
         "From: =?iso-8859-1?q?M=FCller=2C_J=F6rg?= <j@example.org>"},
        {"name with a comma in an encoded word, the first name", "From", R::FuncContains, "J\u00f6rg",
         "From: =?iso-8859-1?q?M=FCller=2C_J=F6rg?= <j@example.org>"},
        {"name with a comma in an encoded word, the whole name", "From", R::FuncContains, "M\u00fcller, J\u00f6rg",
         "From: =?iso-8859-1?q?M=FCller=2C_J=F6rg?= <j@example.org>"},
        {"name with a comma in a UTF-8 encoded word", "From", R::FuncContains, "Schmidt, Karl", "From: =?utf-8?q?Schmidt=2C_Karl?= <karl@example.org>"},
        {"name with a comma in a UTF-8 encoded word, the address", "From", R::FuncContains, "karl@example.org",
         "From: =?utf-8?q?Schmidt=2C_Karl?= <karl@example.org>"},
        {"name in a comment, the domain at the end", "From", R::FuncEndWith, "example.org", "From: j@example.org (J\xc3\xb6rg M\xc3\xbcller)"},
        {"name in a comment, the name", "From", R::FuncContains, "J\u00f6rg", "From: j@example.org (J\xc3\xb6rg M\xc3\xbcller)"},
        {"first name outside ASCII in the domain", "From", R::FuncContains, "J\u00f6rg", "From: info@j\xc3\xb6rg.example"},
        {"first name outside ASCII in the domain of a named mailbox", "From", R::FuncContains, "J\u00f6rg", "From: Info <info@j\xc3\xb6rg.example>"},
        // The server reads the address as written and the text decoded, in
        // which the name is gone: no test of the text may stand before the
        // address test.
        {"first name outside ASCII in a domain inside an encoded word", "From", R::FuncContains, "J\u00f6rg",
         "From: =?iso-8859-1?q?Info<info@j\xc3\xb6rg.example>?="},
        {"name in a comment, the address", "From", R::FuncContains, "j@example.org", "From: j@example.org (J\xc3\xb6rg M\xc3\xbcller)"},
        {"name in a comment, another domain", "From", R::FuncContainsNot, "@corp.example", "From: j@example.org (J\xc3\xb6rg M\xc3\xbcller)"},
        {"address alone in angle brackets, equal", "From", R::FuncEquals, "j@example.org", "From: <j@example.org>"},
        {"unquoted name with a comma", "From", R::FuncContains, "Smith, John", "From: Smith, John <j.smith@example.com>"},
        {"unquoted name with a comma, the domain at the end", "From", R::FuncEndWith, "example.com", "From: Smith, John <j.smith@example.com>"},
        {"domain in ASCII form, another domain", "From", R::FuncContainsNot, "@corp.example",
         "From: B\xc3\xa4" "ckerei Schulz <info@xn--bckerei-5wa.example>"},
        {"domain in ASCII form beside an address, another domain", "To", R::FuncContainsNot, "example.org",
         "To: me@home.example, Stadt <buergerbuero@xn--mnchen-3ya.example>"},
        {"domain in ASCII form, another word", "From", R::FuncContainsNot, "corp", "From: info@xn--bckerei-5wa.example"},
        // Each way of a negated test of an address header: the usual
        // header, a comment, a named mailbox of the address itself, an
        // empty group with a quoted name.
        {"not-equal address, usual named mailbox", "From", R::FuncNotEqual, "boss@example.com", "From: Alice Jones <alice@example.com>"},
        {"not-equal address, name in a comment", "From", R::FuncNotEqual, "boss@example.com", "From: j@example.org (J\xc3\xb6rg M\xc3\xbcller)"},
        {"not-equal address, named mailbox of that address", "From", R::FuncNotEqual, "boss@example.com", "From: Boss <boss@example.com>"},
        {"not-equal address, empty group with a quoted name", "To", R::FuncNotEqual, "me@home.example", "To: \"Undisclosed recipients\":;"},
        {"not-equal word, name in a comment", "Cc", R::FuncNotEqual, "boss", "Cc: j@example.org (J\xc3\xb6rg M\xc3\xbcller)"},
        {"not-equal word, empty group with a quoted name", "Cc", R::FuncNotEqual, "boss", "Cc: \"Undisclosed recipients\":;"},
        {"contains-not, usual named mailbox", "From", R::FuncContainsNot, "@corp.example", "From: Alice Jones <alice@example.com>"},
        {"contains-not, empty group with a quoted name", "To", R::FuncContainsNot, "me@home.example", "To: \"Undisclosed recipients\":;"},
        {"contains-not of a CJK name, another name", "To", R::FuncContainsNot, "\u5c71\u7530", "To: Me <me@home.example>"},
        {"contains-not of a CJK name, an empty group with a quoted name", "To", R::FuncContainsNot, "\u5c71\u7530", "To: \"Undisclosed recipients\":;"},
        {"CJK name", "To", R::FuncContains, "\u5c71\u7530", "To: =?utf-8?b?5bGx55Sw?= <yamada@example.jp>"},
        {"CJK name beside an address outside ASCII, another domain", "To", R::FuncContainsNot, "example.org",
         "To: =?utf-8?b?5bGx55Sw?= <yamada@example.jp>, Ausleihe <ausleihe@b\xc3\xbc" "cherei.example>"},
    };
    for (const auto &row : rows) {
        // The function travels as an int and is cast back in the test. Contents are decoded from
        // UTF-8 to text, whereas headers stay raw bytes, since the encoding of the header is part
        // of what is tested.
        QTest::newRow(row.name) << QByteArray(row.field) << int(row.function) << QString::fromUtf8(row.contents) << row.headers;
    }
}

// Filters and messages that a server once missed, each found by both the
// pattern and its Sieve form.
void SearchSieveEverydayTest::foundOnTheServer()
{
    QFETCH(QByteArray, field);
    QFETCH(int, function);
    QFETCH(QString, contents);
    QFETCH(QByteArray, headers);

    // The row's headers have no final line end, so the leading newline closes them; the empty line
    // then ends the header block. Rows with two headers bring the newline between them.
    const QByteArray raw = headers + "\nSubject: found\n\nBody.\n";
    const SearchSieveRun::OneRule judged =
        SearchSieveRun::judgeOneRule(field, SearchRule::Function(function), contents, raw);
    // The pattern comes first: if it does not select the message, the row's expectation itself
    // does not hold and the Sieve verdict has nothing to be compared with. The code is printed to
    // show what was judged.
    QVERIFY2(judged.byPattern, qPrintable(judged.code));
    // Checked ahead of the verdict, so that a script that could not be run is reported with its
    // error and not as a miss.
    QVERIFY2(judged.error.isEmpty(), qPrintable(judged.error));
    QVERIFY2(judged.bySieve, qPrintable(QStringLiteral("Sieve misses it: ") + judged.code));
}

// Supplies a main with a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(SearchSieveEverydayTest)
#include "searchsieveeverydaytest.moc"
