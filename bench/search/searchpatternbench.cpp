// Throughput of SearchPattern::matches over a generated corpus of mail
// messages, with a raw memmem() over the same body bytes as the floor.
//
//   build/bench/search/searchpatternbench [--corpus=N] [benchmark options]

#include "search/searchpattern.h"

#include "ombrel/item.h"
#include "zvmime/message.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Travik;

namespace
{
const char kNeedle[] = "quarterly zebra";

struct Corpus {
    std::vector<Ombrel::Item> items;
    std::vector<QByteArray> bodies; // the encoded bodies, for the raw scan
    qint64 totalBytes = 0;
};

class Generator
{
public:
    explicit Generator(unsigned seed)
        : mRandom(seed)
    {
    }

    int number(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(mRandom);
    }

    const char *word()
    {
        static const char *const words[] = {
            "the",     "meeting", "project", "release", "budget",  "review", "schedule", "report", "update",  "please",
            "attached", "thanks",  "regards", "team",    "customer", "issue",  "ticket",   "server", "deadline", "draft",
            "notes",   "agenda",  "minutes", "invoice", "order",    "status", "question", "answer", "today",    "tomorrow",
            "Monday",  "Friday",  "weekly",  "summary", "feedback", "change", "request",  "approve", "document", "version",
        };
        return words[number(0, int(std::size(words)) - 1)];
    }

    QByteArray sentence()
    {
        QByteArray s;
        const int n = number(5, 14);
        for (int i = 0; i < n; ++i) {
            if (i) {
                s += ' ';
            }
            s += word();
        }
        s[0] = char(QChar::toUpper(uint(uchar(s[0]))));
        return s + '.';
    }

    // Text wrapped at 72 columns, about `size` bytes long.
    QByteArray text(int size)
    {
        QByteArray out;
        QByteArray line;
        while (out.size() + line.size() < size) {
            const QByteArray s = sentence();
            if (line.size() + s.size() + 1 > 72) {
                out += line + '\n';
                line.clear();
            }
            if (!line.isEmpty()) {
                line += ' ';
            }
            line += s;
        }
        return out + line + '\n';
    }

    QByteArray base64Block(int size)
    {
        QByteArray data(size, Qt::Uninitialized);
        for (char &c : data) {
            c = char(number(0, 255));
        }
        const QByteArray encoded = data.toBase64();
        QByteArray out;
        for (qsizetype i = 0; i < encoded.size(); i += 76) {
            out += encoded.mid(i, 76) + '\n';
        }
        return out;
    }

    QByteArray address()
    {
        static const char *const names[] = {"alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi", "ivan", "judy"};
        static const char *const domains[] = {"example.com", "example.org", "mail.example.net", "corp.example", "lists.example.org"};
        return QByteArray(names[number(0, 9)]) + '.' + QByteArray::number(number(1, 999)) + '@' + domains[number(0, 4)];
    }

    QByteArray message(int index)
    {
        QByteArray m;
        for (int i = number(2, 5); i > 0; --i) {
            m += "Received: from relay" + QByteArray::number(number(1, 50)) + ".example.net (relay.example.net [192.0.2." + QByteArray::number(number(1, 254))
                + "])\n\tby mx.example.org with ESMTPS id " + QByteArray::number(number(100000, 999999)) + "\n\tfor <" + address()
                + ">; Tue, 15 Dec 2026 10:" + QByteArray::number(number(10, 59)) + ":00 +0000\n";
        }
        m += "From: \"" + QByteArray(word()) + " Sender\" <" + address() + ">\n";
        m += "To: " + address() + "\n";
        if (number(0, 2) == 0) {
            m += "Cc: " + address() + ", " + address() + "\n";
        }
        if (number(0, 4) == 0) {
            m += "List-Id: <team" + QByteArray::number(number(1, 9)) + ".lists.example.org>\n";
        }
        if (number(0, 5) == 0) {
            m += "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_" + QByteArray(word()) + "?=\n";
        } else {
            m += "Subject: " + sentence() + "\n";
        }
        m += "Date: Tue, 15 Dec 2026 09:" + QByteArray::number(number(10, 59)) + ":00 +0000\n";
        m += "Message-ID: <" + QByteArray::number(index) + "." + QByteArray::number(number(1000, 9999)) + "@example.com>\n";
        m += "X-Mailer: Generator 1.0\nMIME-Version: 1.0\n";

        QByteArray body;
        const int kind = number(0, 99);
        if (kind < 2) {
            // A few large bodies.
            m += "Content-Type: text/plain; charset=utf-8\n\n";
            body = text(number(100000, 300000));
        } else if (kind < 25) {
            m += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(index) + "\"\n\n";
            const QByteArray boundary = "--b" + QByteArray::number(index);
            body = boundary + "\nContent-Type: text/plain; charset=utf-8\n\n" + text(number(500, 2000)) + boundary
                + "\nContent-Type: application/octet-stream; name=\"data.bin\"\nContent-Disposition: attachment; filename=\"data.bin\"\n"
                  "Content-Transfer-Encoding: base64\n\n"
                + base64Block(number(1000, 4000)) + boundary + "--\n";
        } else {
            m += "Content-Type: text/plain; charset=utf-8\n\n";
            body = text(number(1000, 5000));
        }
        if (number(0, 99) == 0) {
            // The body rule's needle, in about one message in a hundred.
            body.insert(body.size() / 2, QByteArray(" ") + kNeedle + ' ');
        }
        return m + body;
    }

private:
    std::mt19937 mRandom;
};

int gCorpusSize = 10000;

const Corpus &corpus()
{
    static const Corpus built = [] {
        Corpus c;
        Generator generator(20261216);
        c.items.reserve(gCorpusSize);
        for (int i = 0; i < gCorpusSize; ++i) {
            const QByteArray raw = generator.message(i);
            auto message = std::make_shared<ZvMime::Message>();
            message->setContent(raw);
            message->parse();
            Ombrel::Item item(i);
            item.setSize(raw.size());
            item.setPayload<Ombrel::MessagePtr>(message);
            c.items.push_back(item);
            c.bodies.push_back(message->body());
            c.totalBytes += raw.size();
        }
        return c;
    }();
    return built;
}

SearchRule::Ptr rule(const char *field, SearchRule::Function function, const char *contents)
{
    return SearchRule::createInstance(field, function, QString::fromUtf8(contents));
}

// Eight header rules that rarely match, joined by "or", so every message is
// tested against all eight.
SearchPattern headerPattern()
{
    SearchPattern p;
    p.setMatchOperator(SearchPattern::MatchAnyOf);
    p << rule("Subject", SearchRule::FuncContains, "urgent invoice")
      << rule("From", SearchRule::FuncEndWith, "@nowhere.invalid")
      << rule("To", SearchRule::FuncEquals, "nobody@example.invalid")
      << rule("Cc", SearchRule::FuncContains, "boss@")
      << rule("List-Id", SearchRule::FuncContains, "announce.example")
      << rule("X-Spam-Flag", SearchRule::FuncEquals, "YES")
      << rule("Reply-To", SearchRule::FuncStartWith, "noreply")
      << rule("Organization", SearchRule::FuncContains, "Example Inc");
    return p;
}

void runPattern(benchmark::State &state, const SearchPattern &pattern)
{
    const Corpus &c = corpus();
    qint64 matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const Ombrel::Item &item : c.items) {
            matched += pattern.matches(item) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * qint64(c.items.size()));
    state.SetBytesProcessed(state.iterations() * c.totalBytes);
    state.counters["matched"] = double(matched);
}

void BM_HeaderRules8(benchmark::State &state)
{
    runPattern(state, headerPattern());
}

void BM_BodyContains(benchmark::State &state)
{
    SearchPattern p;
    p << rule("<body>", SearchRule::FuncContains, kNeedle);
    runPattern(state, p);
}

void BM_HeaderRegExp(benchmark::State &state)
{
    SearchPattern p;
    p << rule("Subject", SearchRule::FuncRegExp, "^(re|fwd?):\\s+.*\\b(invoice|budget)\\b");
    runPattern(state, p);
}

void BM_BodyRegExp(benchmark::State &state)
{
    SearchPattern p;
    p << rule("<body>", SearchRule::FuncRegExp, "quarterly\\s+zebra");
    runPattern(state, p);
}

// The floor: a case-sensitive byte search over the same encoded bodies.
void BM_RawMemmem(benchmark::State &state)
{
    const Corpus &c = corpus();
    const size_t needleSize = std::strlen(kNeedle);
    qint64 matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const QByteArray &body : c.bodies) {
            matched += memmem(body.constData(), size_t(body.size()), kNeedle, needleSize) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * qint64(c.bodies.size()));
    state.SetBytesProcessed(state.iterations() * c.totalBytes);
    state.counters["matched"] = double(matched);
}

BENCHMARK(BM_HeaderRules8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderRegExp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyRegExp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawMemmem)->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps each benchmark's messages per second for
// the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) {
                rates[run.benchmark_name()] = it->second.value;
            }
        }
    }

    std::map<std::string, double> rates;
};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--corpus=", 9) == 0) {
            gCorpusSize = std::max(1, std::atoi(argv[i] + 9));
        }
    }
    benchmark::Initialize(&argc, argv);
    const Corpus &c = corpus();
    std::printf("Corpus: %d messages, %.1f MB, %.1f KB on average\n", int(c.items.size()), double(c.totalBytes) / 1e6,
                double(c.totalBytes) / 1e3 / double(c.items.size()));

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMessages per second:\n");
    for (const auto &[name, rate] : reporter.rates) {
        std::printf("  %-20s %14.0f\n", name.c_str(), rate);
    }
    const auto body = reporter.rates.find("BM_BodyContains");
    const auto raw = reporter.rates.find("BM_RawMemmem");
    if (body != reporter.rates.end() && raw != reporter.rates.end() && body->second > 0) {
        std::printf("Raw memmem scan is %.1f times as fast as the \"<body> contains\" pattern (ratio body/raw = %.3f)\n",
                    raw->second / body->second, body->second / raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
