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
}

class SearchSieveEverydayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everydayFilters();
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
    const QList<QByteArray> raw = messages();
    QString error;
    const QList<QSet<qsizetype>> selected = SearchSieveRun::selections(patterns, raw, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QStringList broader;
    QStringList dead;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        int bySieve = 0;
        for (qsizetype m = 0; m < raw.size(); ++m) {
            if (!selected.at(m).contains(i)) {
                continue;
            }
            ++bySieve;
            if (!patterns.at(i).matches(SearchTest::itemFromRaw(raw.at(m)))) {
                broader.append(QStringLiteral("%1 on message %2").arg(patterns.at(i).name()).arg(m + 1));
            }
        }
        if (bySieve == 0) {
            dead.append(patterns.at(i).name());
        }
    }
    qInfo("%lld filters, %lld never select in Sieve", qlonglong(patterns.size()), qlonglong(dead.size()));
    QVERIFY2(broader.isEmpty(), qPrintable(QStringLiteral("Sieve selects more: ") + broader.join(QStringLiteral(", "))));
    QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("never select in Sieve: ") + dead.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(SearchSieveEverydayTest)
#include "searchsieveeverydaytest.moc"
