// Throughput of SearchPattern::matches over a generated corpus of mail
// messages, as users pay for it:
// - match only, on messages already parsed (after a warm-up pass, so lazy
//   header parsing is not counted), for each pattern kind;
// - parse and match, from the raw bytes of each message;
// - a raw memmem() over the same body bytes, the floor of a body search;
// - when sieve-filter (dovecot-sieve) is installed, the header pattern as
//   generated Sieve run by it over a maildir of the same corpus.
// The summary prints messages per second and the ratios. Both sides are timed
// in processor seconds of their process (this one's, sieve-filter's), so that
// the ratio does not follow the machine's load the way a wall-clock time of
// one side would; the load average is printed beside the figures all the
// same, since a busy machine still slows both through shared caches.
//
//   build/bench/search/searchpatternbench [--corpus=N] [--no-sieve] [benchmark options]

#include "search/searchpattern.h"

#include "ombrel/item.h"
#include "zvmime/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace Travik;

namespace
{
const char kNeedle[] = "quarterly zebra";

struct Corpus {
    std::vector<QByteArray> raws;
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
            c.raws.push_back(raw);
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
    // Warm-up: what a message parses lazily on first use (its header block,
    // its parts) is not part of matching.
    for (const Ombrel::Item &item : c.items) {
        benchmark::DoNotOptimize(pattern.matches(item));
    }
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

// Parsing from the raw bytes, then matching: what a filter run over newly
// arrived messages pays.
void BM_HeaderRules8WithParsing(benchmark::State &state)
{
    const Corpus &c = corpus();
    const SearchPattern pattern = headerPattern();
    qint64 matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (std::size_t i = 0; i < c.raws.size(); ++i) {
            auto message = std::make_shared<ZvMime::Message>();
            message->setContent(c.raws[i]);
            message->parse();
            Ombrel::Item item{qint64(i)};
            item.setSize(c.raws[i].size());
            item.setPayload<Ombrel::MessagePtr>(message);
            matched += pattern.matches(item) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * qint64(c.raws.size()));
    state.SetBytesProcessed(state.iterations() * c.totalBytes);
    state.counters["matched"] = double(matched);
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

// Rates per processor second of the whole process, as sieve-filter's are.
BENCHMARK(BM_HeaderRules8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HeaderRules8WithParsing)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BodyContains)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HeaderRegExp)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BodyRegExp)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RawMemmem)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
                // The plain function name: the name given to the summary.
                rates[run.run_name.function_name] = it->second.value;
            }
        }
    }

    std::map<std::string, double> rates;
};
}

// The processor seconds (user and system) of the child processes that have
// ended so far.
double childProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The 1-minute load average and the number of processors, as one line.
std::string machineLoad()
{
    double load[1] = {-1};
    if (::getloadavg(load, 1) < 1) {
        return "load average unknown";
    }
    char line[96];
    std::snprintf(line, sizeof line, "load average %.2f on %ld processors", load[0], ::sysconf(_SC_NPROCESSORS_ONLN));
    return line;
}

// Runs sieve-filter over a maildir and gives the processor time it took in
// seconds (its own and that of the processes it waited for), or a negative
// value when it could not run. As root it runs as "nobody": the mail tools
// refuse to work as root.
double timeSieveFilter(const QString &sieveFilter, const QString &script, const QString &maildir)
{
    QStringList arguments = {QStringLiteral("-c"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
                             QStringLiteral("mail_location=maildir:") + maildir, script, QStringLiteral("INBOX")};
    QString program = sieveFilter;
    if (::geteuid() == 0) {
        arguments = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), sieveFilter} + arguments;
        program = QStringLiteral("runuser");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // This process starts no other children meanwhile, so the growth of the
    // children's time is this run's (runuser's share is in the empty run too).
    const double before = childProcessorSeconds();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "sieve-filter failed: %s\n", process.readAll().constData());
        return -1;
    }
    return childProcessorSeconds() - before;
}

// The header pattern as Sieve through sieve-filter over the corpus as a
// maildir, minus the same run over an empty maildir (start-up), each the
// least processor time of three runs. Messages per processor second, or a
// negative value.
double sieveFilterRate()
{
    const QString sieveFilter = QStandardPaths::findExecutable(QStringLiteral("sieve-filter"));
    if (sieveFilter.isEmpty()) {
        std::printf("sieve-filter not installed: no Sieve engine comparison\n");
        return -1;
    }
    QTemporaryDir dir;
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile::setPermissions(dir.path(), everyone);
    const auto makeMaildir = [&](const QString &name, bool filled) {
        const QString root = dir.filePath(name);
        for (const char *sub : {"", "/cur", "/new", "/tmp"}) {
            QDir().mkpath(root + QLatin1String(sub));
            QFile::setPermissions(root + QLatin1String(sub), everyone);
        }
        if (filled) {
            const Corpus &c = corpus();
            for (std::size_t i = 0; i < c.raws.size(); ++i) {
                QFile file(root + QStringLiteral("/cur/%1.bench:2,").arg(i));
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(c.raws[i]);
                }
            }
        }
        return root;
    };
    const QString full = makeMaildir(QStringLiteral("full"), true);
    const QString empty = makeMaildir(QStringLiteral("empty"), false);

    QStringList required;
    QString code;
    headerPattern().generateSieveScript(required, code);
    QString script;
    if (!required.isEmpty()) {
        script += QStringLiteral("require [\"") + required.join(QStringLiteral("\", \"")) + QStringLiteral("\"];\n");
    }
    script += code + QStringLiteral(")\n{\n    discard;\n}\n");
    const QString scriptPath = dir.filePath(QStringLiteral("pattern.sieve"));
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::WriteOnly)) {
        return -1;
    }
    scriptFile.write(script.toUtf8());
    scriptFile.close();
    QFile::setPermissions(scriptPath, everyone);

    // The first run builds dovecot's index files; the timed runs after it
    // read messages like any later run would.
    timeSieveFilter(sieveFilter, scriptPath, full);
    const auto least = [&](const QString &maildir) {
        double best = -1;
        for (int run = 0; run < 3; ++run) {
            const double t = timeSieveFilter(sieveFilter, scriptPath, maildir);
            if (t < 0) {
                return -1.0;
            }
            if (best < 0 || t < best) {
                best = t;
            }
        }
        return best;
    };
    const double emptyTime = least(empty);
    const double best = least(full);
    if (best <= 0 || emptyTime < 0 || best <= emptyTime) {
        return -1;
    }
    return double(corpus().raws.size()) / (best - emptyTime);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool withSieve = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--corpus=", 9) == 0) {
            gCorpusSize = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strcmp(argv[i], "--no-sieve") == 0) {
            withSieve = false;
        }
    }
    benchmark::Initialize(&argc, argv);
    const Corpus &c = corpus();
    std::printf("Corpus: %d messages, %.1f MB, %.1f KB on average\n", int(c.items.size()), double(c.totalBytes) / 1e6,
                double(c.totalBytes) / 1e3 / double(c.items.size()));

    const std::string loadBefore = machineLoad();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMessages per processor second (%s before the runs, %s after them):\n", loadBefore.c_str(), machineLoad().c_str());
    for (const auto &[name, rate] : reporter.rates) {
        std::printf("  %-26s %14.0f\n", name.c_str(), rate);
    }
    const auto body = reporter.rates.find("BM_BodyContains");
    const auto raw = reporter.rates.find("BM_RawMemmem");
    if (body != reporter.rates.end() && raw != reporter.rates.end() && body->second > 0) {
        std::printf("Raw memmem scan is %.2f times as fast as the \"<body> contains\" pattern (ratio body/raw = %.3f)\n",
                    raw->second / body->second, body->second / raw->second);
    }
    if (withSieve) {
        const double sieve = sieveFilterRate();
        if (sieve > 0) {
            std::printf("  %-26s %14.0f   (%s after its runs)\n", "sieve-filter (8 rules)", sieve, machineLoad().c_str());
            const auto header = reporter.rates.find("BM_HeaderRules8");
            const auto parsing = reporter.rates.find("BM_HeaderRules8WithParsing");
            if (header != reporter.rates.end()) {
                std::printf("Header pattern, match only: %.1f times sieve-filter's rate\n", header->second / sieve);
            }
            if (parsing != reporter.rates.end()) {
                std::printf("Header pattern, parse and match: %.1f times sieve-filter's rate\n", parsing->second / sieve);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
