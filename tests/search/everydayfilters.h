/*
 * Supplies fixed data for mail filtering: a table of filters, the same filters as search patterns,
 * and two sets of raw messages to run them on. The table is the one source for the filters:
 * patterns() walks it in order, so the pattern at an index belongs to the filter at that index and
 * to its hand-written Sieve test. The messages are built independently of the table, one set
 * written out in full and one made by combining senders, recipients and subjects.
 */
#pragma once

// The project's everyday filter set and the mail it meets: the filters people
// write most (senders, recipients, subjects, lists, sizes), each with the
// Sieve test a person would write for it by hand, and messages of the shapes
// that arrive in a mailbox. Shared by the test that holds the set's Sieve form
// against its own matching and by the benchmark of what that form costs a
// Sieve server against the hand-written one.

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace EverydayFilters
{
// One condition of a filter. The table fills the members by position, so their order must not
// change without it. Both strings point to literals, which live as long as the program.
struct Rule {
    // A header name, or a word in angle brackets for what is not a single header: recipients,
    // whose hand-written form tests To, Cc and Bcc, and size, whose form is a size test.
    const char *field;
    Travik::SearchRule::Function function;
    // UTF-8 text; for regular expression rules it is the pattern, and for the size rule a number
    // written as text.
    const char *contents;
};

struct Filter {
    // Not a key: "List-Id contains" stands twice in the table, so filters are told apart by index.
    const char *name;
    // Matters for the two filters with two rules; with a single rule, all and any come to the
    // same.
    Travik::SearchPattern::Operator op;
    QList<Rule> rules;
    // The test of an "if" as a person writes it, UTF-8.
    const char *plain;
};

// The table is built on the first call and kept until the program ends, so the reference stays
// valid and callers share one table.
inline const QList<Filter> &filters()
{
    using R = Travik::SearchRule;
    using P = Travik::SearchPattern;
    // Ending with @example.com becomes :domain :is example.com, as the at sign rules out a longer
    // domain such as shop.example.com. Without the at sign, ending with example.net becomes
    // :matches *example.net, which takes subdomains too. Domains searched in UTF-8 are listed in
    // the hand-written test in both spellings, UTF-8 and xn--, because mail may carry either. In
    // :matches only * and ? are wildcards, so the brackets of [dev]* are plain characters.
    static const QList<Filter> set = {
        {"From contains an address", P::MatchAllOf, {{"From", R::FuncContains, "alice@example.com"}}, "header :contains \"From\" \"alice@example.com\""},
        {"From contains a name", P::MatchAllOf, {{"From", R::FuncContains, "Alice Jones"}}, "header :contains \"From\" \"Alice Jones\""},
        {"To contains an address", P::MatchAllOf, {{"To", R::FuncContains, "team@example.org"}}, "header :contains \"To\" \"team@example.org\""},
        {"Cc contains a name", P::MatchAllOf, {{"Cc", R::FuncContains, "Bob"}}, "header :contains \"Cc\" \"Bob\""},
        {"From contains an address in angle brackets",
         P::MatchAllOf,
         {{"From", R::FuncContains, "<alice@example.com>"}},
         "header :contains \"From\" \"<alice@example.com>\""},
        {"From contains a name with a comma", P::MatchAllOf, {{"From", R::FuncContains, "Smith, John"}}, "header :contains \"From\" \"Smith, John\""},
        {"From ends with a domain", P::MatchAllOf, {{"From", R::FuncEndWith, "@example.com"}}, "address :domain :is \"From\" \"example.com\""},
        {"From starts with a local part", P::MatchAllOf, {{"From", R::FuncStartWith, "newsletter@"}}, "address :localpart :is \"From\" \"newsletter\""},
        {"From regexp of domains",
         P::MatchAllOf,
         {{"From", R::FuncRegExp, "@(shop|mail)\\.example\\.com"}},
         "address :domain :is \"From\" [\"shop.example.com\", \"mail.example.com\"]"},
        {"recipients contain an address",
         P::MatchAllOf,
         {{"<recipients>", R::FuncContains, "me@example.com"}},
         "address :is [\"To\", \"Cc\", \"Bcc\"] \"me@example.com\""},
        {"From equals an address", P::MatchAllOf, {{"From", R::FuncEquals, "boss@example.com"}}, "address :is \"From\" \"boss@example.com\""},
        {"From not-equal an address", P::MatchAllOf, {{"From", R::FuncNotEqual, "boss@example.com"}}, "not address :is \"From\" \"boss@example.com\""},
        {"From contains-not a domain", P::MatchAllOf, {{"From", R::FuncContainsNot, "example.com"}}, "not header :contains \"From\" \"example.com\""},
        {"Subject contains", P::MatchAllOf, {{"Subject", R::FuncContains, "invoice"}}, "header :contains \"Subject\" \"invoice\""},
        {"List-Id contains", P::MatchAllOf, {{"List-Id", R::FuncContains, "dev.lists.example.org"}}, "header :contains \"List-Id\" \"dev.lists.example.org\""},
        {"size greater", P::MatchAllOf, {{"<size>", R::FuncGreater, "1000"}}, "size :over 1000"},
        {"X-header contains", P::MatchAllOf, {{"X-Spam-Flag", R::FuncContains, "YES"}}, "header :contains \"X-Spam-Flag\" \"YES\""},
        {"all of From and Subject",
         P::MatchAllOf,
         {{"From", R::FuncContains, "alice@example.com"}, {"Subject", R::FuncContains, "report"}},
         "allof (header :contains \"From\" \"alice@example.com\", header :contains \"Subject\" \"report\")"},
        {"any of Subject and X-Priority",
         P::MatchAnyOf,
         {{"Subject", R::FuncContains, "urgent"}, {"X-Priority", R::FuncContains, "1"}},
         "anyof (header :contains \"Subject\" \"urgent\", header :contains \"X-Priority\" \"1\")"},
        {"Subject regexp", P::MatchAllOf, {{"Subject", R::FuncRegExp, "^(re|fwd):"}}, "header :regex \"Subject\" \"^(re|fwd):\""},
        // What a mail program's recipe imports as.
        {"From regexp of a text anywhere", P::MatchAllOf, {{"From", R::FuncRegExp, "^.*bob@example\\.net"}}, "address :is \"From\" \"bob@example.net\""},
        {"To ends with a domain", P::MatchAllOf, {{"To", R::FuncEndWith, "@example.org"}}, "address :domain :is \"To\" \"example.org\""},
        {"recipients contain a domain",
         P::MatchAllOf,
         {{"<recipients>", R::FuncContains, "example.org"}},
         "address :contains [\"To\", \"Cc\", \"Bcc\"] \"example.org\""},
        // Senders and recipients with domains outside ASCII, written in UTF-8
        // or in their ASCII form, and mail sent with Bcc.
        {"From contains a domain outside ASCII",
         P::MatchAllOf,
         {{"From", R::FuncContains, "b\u00e4ckerei.example"}},
         "address :domain :is \"From\" [\"b\u00e4ckerei.example\", \"xn--bckerei-5wa.example\"]"},
        {"From contains an at sign and a domain outside ASCII",
         P::MatchAllOf,
         {{"From", R::FuncContains, "@m\u00fcnchen.example"}},
         "address :domain :is \"From\" [\"m\u00fcnchen.example\", \"xn--mnchen-3ya.example\"]"},
        {"To contains an address beside a domain in ASCII form",
         P::MatchAllOf,
         {{"To", R::FuncContains, "me@home.example"}},
         "address :is \"To\" \"me@home.example\""},
        {"To contains the empty group", P::MatchAllOf, {{"To", R::FuncContains, "undisclosed-recipients"}}, "header :contains \"To\" \"undisclosed-recipients\""},
        {"To does not contain an address", P::MatchAllOf, {{"To", R::FuncContainsNot, "me@home.example"}}, "not header :contains \"To\" \"me@home.example\""},
        {"recipients contain an address",
         P::MatchAllOf,
         {{"<recipients>", R::FuncContains, "me@home.example"}},
         "address :is [\"To\", \"Cc\", \"Bcc\"] \"me@home.example\""},
        {"Cc contains an address", P::MatchAllOf, {{"Cc", R::FuncContains, "me@home.example"}}, "address :is \"Cc\" \"me@home.example\""},
        {"From contains a surname", P::MatchAllOf, {{"From", R::FuncContains, "Miller"}}, "header :contains \"From\" \"Miller\""},
        {"From contains a name outside ASCII", P::MatchAllOf, {{"From", R::FuncContains, "J\u00fcrgen"}}, "header :contains \"From\" \"J\u00fcrgen\""},
        {"From contains a domain", P::MatchAllOf, {{"From", R::FuncContains, "example.com"}}, "header :contains \"From\" \"example.com\""},
        {"From ends with a domain", P::MatchAllOf, {{"From", R::FuncEndWith, "example.net"}}, "address :matches \"From\" \"*example.net\""},
        {"Subject starts with", P::MatchAllOf, {{"Subject", R::FuncStartWith, "Hello"}}, "header :matches \"Subject\" \"Hello*\""},
        {"Subject does not start with", P::MatchAllOf, {{"Subject", R::FuncNotStartWith, "Re:"}}, "not header :matches \"Subject\" \"Re:*\""},
        {"Subject contains a word outside ASCII",
         P::MatchAllOf,
         {{"Subject", R::FuncContains, "M\u00fcnchen"}},
         "header :contains \"Subject\" \"M\u00fcnchen\""},
        {"Subject is not", P::MatchAllOf, {{"Subject", R::FuncNotEqual, "weekly report"}}, "not header :is \"Subject\" \"weekly report\""},
        {"Subject does not contain", P::MatchAllOf, {{"Subject", R::FuncContainsNot, "urgent"}}, "not header :contains \"Subject\" \"urgent\""},
        {"Subject regexp of a list tag", P::MatchAllOf, {{"Subject", R::FuncRegExp, "^\\[dev\\]"}}, "header :matches \"Subject\" \"[dev]*\""},
        {"List-Id contains", P::MatchAllOf, {{"List-Id", R::FuncContains, "dev.lists.example.org"}}, "header :contains \"List-Id\" \"dev.lists.example.org\""},
        {"From contains a domain in ASCII form",
         P::MatchAllOf,
         {{"From", R::FuncContains, "xn--bckerei-5wa.example"}},
         "header :contains \"From\" \"xn--bckerei-5wa.example\""},
        // Names and domains outside ASCII on senders and recipients.
        {"From contains a Latin name", P::MatchAllOf, {{"From", R::FuncContains, "\u00c5sa"}}, "header :contains \"From\" \"\u00c5sa\""},
        {"To contains a CJK name", P::MatchAllOf, {{"To", R::FuncContains, "\u5c71\u7530"}}, "header :contains \"To\" \"\u5c71\u7530\""},
        {"To contains a domain outside ASCII",
         P::MatchAllOf,
         {{"To", R::FuncContains, "@b\u00fccherei.example"}},
         "address :domain :is \"To\" [\"b\u00fccherei.example\", \"xn--bcherei-n2a.example\"]"},
        // Names written as encoded words holding a comma, the old form with
        // the name in a comment, an address alone in angle brackets, and a
        // name with a comma left unquoted.
        {"From ends with a domain, sender named with a comma",
         P::MatchAllOf,
         {{"From", R::FuncEndWith, "example.org"}},
         "address :matches \"From\" \"*example.org\""},
        {"From contains a first name", P::MatchAllOf, {{"From", R::FuncContains, "J\u00f6rg"}}, "header :contains \"From\" \"J\u00f6rg\""},
        {"From contains a surname, a comma and a first name",
         P::MatchAllOf,
         {{"From", R::FuncContains, "M\u00fcller, J\u00f6rg"}},
         "header :contains \"From\" \"M\u00fcller, J\u00f6rg\""},
        {"From contains a surname and a comma", P::MatchAllOf, {{"From", R::FuncContains, "Schmidt, Karl"}}, "header :contains \"From\" \"Schmidt, Karl\""},
        {"From does not contain a domain", P::MatchAllOf, {{"From", R::FuncContainsNot, "@corp.example"}}, "not header :contains \"From\" \"@corp.example\""},
        {"From equals an address", P::MatchAllOf, {{"From", R::FuncEquals, "j@example.org"}}, "address :is \"From\" \"j@example.org\""},
        {"To does not contain a domain", P::MatchAllOf, {{"To", R::FuncContainsNot, "example.org"}}, "not header :contains \"To\" \"example.org\""},
    };
    return set;
}

// Builds a new list at each call, with one pattern per filter; a caller that needs it often should
// keep the result.
inline QList<Travik::SearchPattern> patterns()
{
    QList<Travik::SearchPattern> result;
    for (const Filter &filter : filters()) {
        Travik::SearchPattern pattern;
        pattern.setName(QString::fromLatin1(filter.name));
        pattern.setMatchOperator(filter.op);
        for (const Rule &rule : filter.rules) {
            // The contents must be read as UTF-8: as Latin-1 the ä of bäckerei.example would
            // become two characters, and the filter would look for a different domain.
            pattern.append(Travik::SearchRule::createInstance(rule.field, rule.function, QString::fromUtf8(rule.contents)));
        }
        result.append(pattern);
    }
    return result;
}

// Messages that each show one everyday shape.
inline QList<QByteArray> shapeMessages()
{
    // Between them the messages cover forms that are awkward to parse: a quoted name with a comma,
    // a name in a comment behind the address, an address alone in angle brackets, a recipient list
    // ending in a comma, a backslash inside a comment, a name whose comma is not quoted. The 1200
    // letters x in the robot's message put it above the 1000 of the size filter, while the others
    // stay well below, so that filter has both outcomes here.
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
inline QByteArray message(const QList<QByteArray> &headers)
{
    QByteArray raw;
    for (const QByteArray &header : headers) {
        // Entries come without a line end, which is added here. One entry may hold several lines,
        // such as a To with a Cc after a newline, or a folded subject.
        raw += header + '\n';
    }
    // The first newline makes the empty line that ends the headers; without it Hello. would run
    // into them.
    return raw + "\nHello.\n";
}

// Messages as they arrive in a mailbox: mailing lists, newsletters, replies,
// mail sent with Bcc, senders with domains outside ASCII, long subjects
// folded onto a continuation line, names in other character sets and
// scripts, names with a comma, the old form with the name in a comment.
// Every sender once with each kind of recipients and, with everySubject,
// each subject (else a subject in turn); some with list and spam headers.
inline QList<QByteArray> realisticMessages(bool everySubject = false)
{
    // Some literals are split right after a hex escape: in bäckerei the c behind \xa4 is itself a
    // hex digit and would be taken into the escape. In the encoded words =2C is a comma inside the
    // name, which must not part two addresses, whereas the unquoted Smith, John near the end has a
    // bare comma, which separates addresses in mail syntax.
    const QList<QByteArray> senders = {
        "Alice Jones <alice@example.com>",
        "\"Smith, John\" <john.smith@example.com>",
        "newsletter@shop.example.com",
        "Boss <boss@example.com>",
        "Bob Miller <bob@example.net>",
        "info@b\xc3\xa4"
        "ckerei.example",
        "B\xc3\xa4"
        "ckerei Schulz <info@xn--bckerei-5wa.example>",
        "Stadtverwaltung <post@m\xc3\xbc"
        "nchen.example>",
        "Stadt <buergerbuero@xn--mnchen-3ya.example>",
        "=?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.de>",
        "GitHub <notifications@github.example>",
        "LKML Owner <linux-kernel-owner@vger.kernel.org>",
        "=?iso-8859-1?q?M=FCller=2C_J=F6rg?= <j@example.org>",
        "=?utf-8?q?Schmidt=2C_Karl?= <karl.schmidt@example.org>",
        "j@example.org (J\xc3\xb6rg M\xc3\xbcller)",
        "<j@example.org>",
        "Smith, John <j.smith@example.com>",
        "\xc3\x85sa Lindqvist <asa@example.se>",
        "=?utf-8?b?5bGx55Sw5aSq6YOO?= <yamada@example.jp>",
        "Info <info@xn--bcherei-n2a.example>",
    };
    const QList<QByteArray> recipients = {
        "To: me@home.example",
        "To: Me <me@home.example>",
        "To: undisclosed-recipients:;",
        "To: me@home.example, Stadt <buergerbuero@xn--mnchen-3ya.example>",
        "To: team@example.org\nCc: me@home.example",
        "To: undisclosed-recipients:;\nCc: Me <me@home.example>",
        "To: dev@lists.example.org",
        "To: =?utf-8?b?5bGx55Sw?= <yamada@example.jp>",
        "To: Ausleihe <ausleihe@b\xc3\xbc"
        "cherei.example>, team@example.org",
    };
    // Seven subjects and nine recipients share no factor, so even in the short set a sender meets
    // all seven subjects over its nine messages. The fourth entry is folded, with its text
    // starting on the continuation line, and the fifth is an encoded word, so their plain text
    // appears only after unfolding and decoding.
    const QList<QByteArray> subjects = {
        "Subject: weekly report",
        "Subject: Re: lunch",
        "Subject: Invoice 2026-12",
        "Subject:\n Hello world, this is a long subject",
        "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=",
        "Subject: [dev] urgent: build broken",
        "Subject: your order has shipped",
    };
    QList<QByteArray> result;
    // Runs on over all three loops and decides the extra headers, so a longer or shorter list
    // above shifts which messages get them.
    int n = 0;
    for (const QByteArray &sender : senders) {
        for (const QByteArray &to : recipients) {
            // One round normally, seven with everySubject: 20 senders and 9 recipients give 180
            // messages, or 1260.
            for (qsizetype s = 0; s < (everySubject ? subjects.size() : 1); ++s) {
                // In the short set message 10 is the second sender with the second recipients, and
                // takes subject 10 % 7 = 3, the folded one.
                QList<QByteArray> headers = {"From: " + sender, to, subjects.at(everySubject ? s : n % subjects.size())};
                // One message in five: 36 of 180, or 252 of 1260.
                if (n % 5 == 0) {
                    headers.append("List-Id: Dev list <dev.lists.example.org>");
                }
                // As n % 7 also picks the subject, or equals s when all subjects are used, the
                // spam flag falls only on the folded Hello subject. Both extra headers meet where
                // n is 10, 45, 80 and so on, every 35 messages.
                if (n % 7 == 3) {
                    headers.append("X-Spam-Flag: YES");
                }
                result.append(message(headers));
                ++n;
            }
        }
    }
    return result;
}
}
