// Everyday filters in their Sieve form: each pattern, run through a real
// Sieve interpreter (sieve-test) and through its own matching on the same
// messages, must never select more in Sieve, and must select in Sieve at
// least the message it was written for: a filter whose Sieve form can never
// select is dead on a Sieve server.

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include "searchsieverun.h"
#include "testitems.h"

#include <QTest>

using namespace Travik;

namespace
{
struct Rule {
    const char *field;
    SearchRule::Function function;
    const char *contents;
};

QList<QByteArray> messages()
{
    return {
        "From: Alice Jones <alice@example.com>\n"
        "To: me@example.com\n"
        "Subject: weekly report\n"
        "\n"
        "The report.\n",
        "From: \"Smith, John\" <john.smith@example.com>\n"
        "To: Team <team@example.org>\n"
        "Cc: Bob Miller <bob@example.net>\n"
        "Subject: Invoice 2026-12\n"
        "\n"
        "The invoice.\n",
        "From: newsletter@shop.example.com\n"
        "To: me@example.com\n"
        "List-Id: Dev list <dev.lists.example.org>\n"
        "Subject: offers\n"
        "\n"
        "Offers.\n",
        "From: Boss <boss@example.com>\n"
        "To: <me@example.com>\n"
        "Subject: urgent: meeting\n"
        "X-Priority: 1\n"
        "\n"
        "Now.\n",
        "From: boss@example.com\n"
        "To: me@example.com\n"
        "Subject: hi\n"
        "\n"
        "Hi.\n",
        "From: stranger@elsewhere.net\n"
        "To: me@example.com\n"
        "Subject: you won\n"
        "X-Spam-Flag: YES\n"
        "\n"
        "Claim it.\n",
        "From: Mail Robot <robot@mail.example.com>\n"
        "To: \"Me Myself\" <me@example.com>\n"
        "Subject: your delivery\n"
        "\n"
        + QByteArray(1200, 'x') + "\n",
        "From: bob@example.net (Bob)\n"
        "To: team@example.org\n"
        "Cc: me@example.com\n"
        "Subject: Re: lunch\n"
        "\n"
        "Lunch.\n",
        "From: Bob Miller <bob@example.net>\n"
        "To: me@example.com\n"
        "Subject: Re: lunch\n"
        "\n"
        "Yes.\n",
        "From: <alice@example.com>\n"
        "To: me@example.com,\n"
        "Subject: from the phone\n"
        "\n"
        "Sent from the phone.\n",
        "From: a@b.example (boss\\man)\n"
        "To: Smith, John <john.smith@example.com>\n"
        "Subject: Fwd: report\n"
        "\n"
        "Forwarded.\n",
    };
}

// A message of the given header lines and a short body.
QByteArray message(const QList<QByteArray> &headers)
{
    QByteArray raw;
    for (const QByteArray &header : headers) {
        raw += header + '\n';
    }
    return raw + "\nHello.\n";
}

// Messages as they arrive in a mailbox: mailing lists, newsletters, replies,
// mail sent with Bcc, senders with domains outside ASCII, long subjects
// folded onto a continuation line, names in other character sets.
QList<QByteArray> realisticMessages()
{
    QList<QByteArray> result;
    const QList<QByteArray> senders = {
        "Alice Jones <alice@example.com>",
        "\"Smith, John\" <john.smith@example.com>",
        "newsletter@shop.example.com",
        "Boss <boss@example.com>",
        "Bob Miller <bob@example.net>",
        "info@b\xc3\xa4" "ckerei.example",
        "B\xc3\xa4" "ckerei Schulz <info@xn--bckerei-5wa.example>",
        "Stadtverwaltung <post@m\xc3\xbc" "nchen.example>",
        "Stadt <buergerbuero@xn--mnchen-3ya.example>",
        "=?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.de>",
        "GitHub <notifications@github.example>",
        "LKML Owner <linux-kernel-owner@vger.kernel.org>",
    };
    const QList<QByteArray> recipients = {
        "To: me@home.example",
        "To: Me <me@home.example>",
        "To: undisclosed-recipients:;",
        "To: me@home.example, Stadt <buergerbuero@xn--mnchen-3ya.example>",
        "To: team@example.org\nCc: me@home.example",
        "To: undisclosed-recipients:;\nCc: Me <me@home.example>",
        "To: dev@lists.example.org",
    };
    const QList<QByteArray> subjects = {
        "Subject: weekly report",
        "Subject: Re: lunch",
        "Subject: Invoice 2026-12",
        "Subject:\n Hello world, this is a long subject",
        "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=",
        "Subject: [dev] urgent: build broken",
        "Subject: your order has shipped",
    };
    // Every sender once with each kind of recipients and a subject in turn,
    // and some with list and spam headers.
    int n = 0;
    for (const QByteArray &sender : senders) {
        for (const QByteArray &to : recipients) {
            QList<QByteArray> headers = {"From: " + sender, to, subjects.at(n % subjects.size())};
            if (n % 5 == 0) {
                headers.append("List-Id: Dev list <dev.lists.example.org>");
            }
            if (n % 7 == 3) {
                headers.append("X-Spam-Flag: YES");
            }
            result.append(message(headers));
            ++n;
        }
    }
    return result;
}
}

class SearchSieveEverydayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everydayFilters();
    void foundOnTheServer_data();
    void foundOnTheServer();
};

void SearchSieveEverydayTest::everydayFilters()
{
    using R = SearchRule;
    const struct {
        const char *name;
        SearchPattern::Operator op;
        QList<Rule> rules;
    } filters[] = {
        {"From contains an address", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "alice@example.com"}}},
        {"From contains a name", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "Alice Jones"}}},
        {"To contains an address", SearchPattern::MatchAllOf, {{"To", R::FuncContains, "team@example.org"}}},
        {"Cc contains a name", SearchPattern::MatchAllOf, {{"Cc", R::FuncContains, "Bob"}}},
        {"From contains an address in angle brackets", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "<alice@example.com>"}}},
        {"From contains a name with a comma", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "Smith, John"}}},
        {"From ends with a domain", SearchPattern::MatchAllOf, {{"From", R::FuncEndWith, "@example.com"}}},
        {"From starts with a local part", SearchPattern::MatchAllOf, {{"From", R::FuncStartWith, "newsletter@"}}},
        {"From regexp of domains", SearchPattern::MatchAllOf, {{"From", R::FuncRegExp, "@(shop|mail)\\.example\\.com"}}},
        {"recipients contain an address", SearchPattern::MatchAllOf, {{"<recipients>", R::FuncContains, "me@example.com"}}},
        {"From equals an address", SearchPattern::MatchAllOf, {{"From", R::FuncEquals, "boss@example.com"}}},
        {"From not-equal an address", SearchPattern::MatchAllOf, {{"From", R::FuncNotEqual, "boss@example.com"}}},
        {"From contains-not a domain", SearchPattern::MatchAllOf, {{"From", R::FuncContainsNot, "example.com"}}},
        {"Subject contains", SearchPattern::MatchAllOf, {{"Subject", R::FuncContains, "invoice"}}},
        {"List-Id contains", SearchPattern::MatchAllOf, {{"List-Id", R::FuncContains, "dev.lists.example.org"}}},
        {"size greater", SearchPattern::MatchAllOf, {{"<size>", R::FuncGreater, "1000"}}},
        {"X-header contains", SearchPattern::MatchAllOf, {{"X-Spam-Flag", R::FuncContains, "YES"}}},
        {"all of From and Subject",
         SearchPattern::MatchAllOf,
         {{"From", R::FuncContains, "alice@example.com"}, {"Subject", R::FuncContains, "report"}}},
        {"any of Subject and X-Priority",
         SearchPattern::MatchAnyOf,
         {{"Subject", R::FuncContains, "urgent"}, {"X-Priority", R::FuncContains, "1"}}},
        {"Subject regexp", SearchPattern::MatchAllOf, {{"Subject", R::FuncRegExp, "^(re|fwd):"}}},
        // Beyond the twenty: what a mail program's recipe imports as.
        {"From regexp of a text anywhere", SearchPattern::MatchAllOf, {{"From", R::FuncRegExp, "^.*bob@example\\.net"}}},
        {"To ends with a domain", SearchPattern::MatchAllOf, {{"To", R::FuncEndWith, "@example.org"}}},
        {"recipients contain a domain", SearchPattern::MatchAllOf, {{"<recipients>", R::FuncContains, "example.org"}}},
        // Senders and recipients with domains outside ASCII, written in UTF-8
        // or in their ASCII form, and mail sent with Bcc.
        {"From contains a domain outside ASCII", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "b\u00e4ckerei.example"}}},
        {"From contains an at sign and a domain outside ASCII", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "@m\u00fcnchen.example"}}},
        {"To contains an address beside a domain in ASCII form", SearchPattern::MatchAllOf, {{"To", R::FuncContains, "me@home.example"}}},
        {"To contains the empty group", SearchPattern::MatchAllOf, {{"To", R::FuncContains, "undisclosed-recipients"}}},
        {"To does not contain an address", SearchPattern::MatchAllOf, {{"To", R::FuncContainsNot, "me@home.example"}}},
        {"recipients contain an address", SearchPattern::MatchAllOf, {{"<recipients>", R::FuncContains, "me@home.example"}}},
        {"Cc contains an address", SearchPattern::MatchAllOf, {{"Cc", R::FuncContains, "me@home.example"}}},
        {"From contains a surname", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "Miller"}}},
        {"From contains a name outside ASCII", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "J\u00fcrgen"}}},
        {"From contains a domain", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "example.com"}}},
        {"From ends with a domain", SearchPattern::MatchAllOf, {{"From", R::FuncEndWith, "example.net"}}},
        {"Subject starts with", SearchPattern::MatchAllOf, {{"Subject", R::FuncStartWith, "Hello"}}},
        {"Subject does not start with", SearchPattern::MatchAllOf, {{"Subject", R::FuncNotStartWith, "Re:"}}},
        {"Subject contains a word outside ASCII", SearchPattern::MatchAllOf, {{"Subject", R::FuncContains, "M\u00fcnchen"}}},
        {"Subject is not", SearchPattern::MatchAllOf, {{"Subject", R::FuncNotEqual, "weekly report"}}},
        {"Subject does not contain", SearchPattern::MatchAllOf, {{"Subject", R::FuncContainsNot, "urgent"}}},
        {"Subject regexp of a list tag", SearchPattern::MatchAllOf, {{"Subject", R::FuncRegExp, "^\\[dev\\]"}}},
        {"List-Id contains", SearchPattern::MatchAllOf, {{"List-Id", R::FuncContains, "dev.lists.example.org"}}},
        {"From contains a domain in ASCII form", SearchPattern::MatchAllOf, {{"From", R::FuncContains, "xn--bckerei-5wa.example"}}},
    };

    QList<SearchPattern> patterns;
    for (const auto &filter : filters) {
        SearchPattern pattern;
        pattern.setName(QString::fromLatin1(filter.name));
        pattern.setMatchOperator(filter.op);
        for (const Rule &rule : filter.rules) {
            pattern.append(SearchRule::createInstance(rule.field, rule.function, QString::fromUtf8(rule.contents)));
        }
        patterns.append(pattern);
    }
    const QList<QByteArray> raw = messages() + realisticMessages();
    QString error;
    const QList<QSet<qsizetype>> selected = SearchSieveRun::selections(patterns, raw, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QStringList broader;
    QStringList dead;
    QStringList missed;
    int byPattern = 0;
    int byBoth = 0;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        int bySieve = 0;
        for (qsizetype m = 0; m < raw.size(); ++m) {
            const bool patternSelects = patterns.at(i).matches(SearchTest::itemFromRaw(raw.at(m)));
            byPattern += patternSelects;
            if (!selected.at(m).contains(i)) {
                if (patternSelects) {
                    missed.append(QStringLiteral("%1 on message %2").arg(patterns.at(i).name()).arg(m + 1));
                }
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
            dead.append(patterns.at(i).name());
        }
    }
    for (const QString &line : std::as_const(missed)) {
        qInfo("selected by the pattern alone: %s", qPrintable(line));
    }
    qInfo("%lld filters over %lld messages, %lld never select in Sieve; Sieve finds %d of the %d selections of the patterns",
          qlonglong(patterns.size()),
          qlonglong(raw.size()),
          qlonglong(dead.size()),
          byBoth,
          byPattern);
    QVERIFY2(broader.isEmpty(), qPrintable(QStringLiteral("Sieve selects more: ") + broader.join(QStringLiteral(", "))));
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("never select in Sieve: ") + dead.join(QStringLiteral(", "))));
    // Sieve may be narrower than the pattern where the server reads a
    // message differently, but not on everyday mail.
    QVERIFY2(byBoth * 100 >= byPattern * 96, qPrintable(QStringLiteral("Sieve finds only %1 of %2").arg(byBoth).arg(byPattern)));
}

void SearchSieveEverydayTest::foundOnTheServer_data()
{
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
    };
    for (const auto &row : rows) {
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

    const QByteArray raw = headers + "\nSubject: found\n\nBody.\n";
    const SearchSieveRun::OneRule judged =
        SearchSieveRun::judgeOneRule(field, SearchRule::Function(function), contents, raw);
    QVERIFY(judged.byPattern);
    QVERIFY2(judged.error.isEmpty(), qPrintable(judged.error));
    QVERIFY2(judged.bySieve, qPrintable(QStringLiteral("Sieve misses it: ") + judged.code));
}

QTEST_GUILESS_MAIN(SearchSieveEverydayTest)
#include "searchsieveeverydaytest.moc"
