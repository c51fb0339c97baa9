// What a user waits for when bringing a large filter set over from
// Thunderbird and sharing it with a Sieve server:
// - reading a generated "msgFilterRules.dat" of 1,000 filters (mixed
//   conditions, status, priority, tag and delete actions) into filters;
// - turning those filters into one Sieve script;
// - both together.
// The file is generated once; each run reads it afresh.
//
//   build/bench/filters/filterimportbench [--filters=N] [benchmark options]

#include "filters/filterconverttosieve.h"
#include "filters/filterimporterthunderbird.h"
#include "filters/mailfilter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace Travik;

namespace
{
// main() sets this before the first benchmark runs, and it stays unchanged afterwards.
int gFilterCount = 1000;

QString generatedRules(int count)
{
    // The fixed seed repeats the same draws on every run of a build, so timings of separate runs
    // compare the same filters.
    std::mt19937 random(20261216);
    // A header name is quoted, and quotes are escaped inside the value.
    const char *const fields[] = {"subject", "from", "to", "cc", "body", "\\\"X-Mailing-List\\\""};
    const char *const operators[] = {"contains", "doesn't contain", "is", "begins with", "ends with"};
    const char *const actions[] = {"Mark read", "Mark flagged", "Delete", "Stop execution"};
    QString text = QStringLiteral("version=\"9\"\nlogging=\"no\"\n");
    for (int i = 0; i < count; ++i) {
        // Filters 0, 10, 20 and so on are disabled, and every third one gets type 1 instead of 17:
        // filter 3 is enabled with type 1, filter 10 disabled with type 17, filter 30 disabled
        // with type 1.
        text += QStringLiteral("name=\"Filter %1\"\nenabled=\"%2\"\ntype=\"%3\"\n").arg(i).arg(i % 10 ? QStringLiteral("yes") : QStringLiteral("no")).arg(i % 3 ? 17 : 1);
        // One to three actions, drawn independently, so a filter can hold the same action twice.
        const int actionCount = 1 + int(random() % 3);
        for (int a = 0; a < actionCount; ++a) {
            text += QStringLiteral("action=\"%1\"\n").arg(QLatin1String(actions[random() % 4]));
        }
        const int terms = 1 + int(random() % 4);
        // AND or OR is drawn once per filter and joins all its terms.
        QString condition = random() % 2 ? QStringLiteral("AND") : QStringLiteral("OR");
        for (int t = 0; t < terms; ++t) {
            condition += QStringLiteral(" (%1,%2,word%3)")
                             .arg(QLatin1String(fields[random() % 6]), QLatin1String(operators[random() % 5]))
                             .arg(random() % 5000);
            // The joiner goes only between terms and is read back from the start of the text, as
            // in "OR (subject,is,word12) OR (to,contains,word7)".
            if (t + 1 < terms) {
                condition += condition.startsWith(QLatin1String("AND")) ? QStringLiteral(" AND") : QStringLiteral(" OR");
            }
        }
        text += QStringLiteral("condition=\"%1\"\n").arg(condition);
    }
    return text;
}

const QString &rules()
{
    // Built on the first call and then kept, so a later change of gFilterCount would have no
    // effect.
    static const QString text = generatedRules(gFilterCount);
    return text;
}

void BM_ImportThunderbird(benchmark::State &state)
{
    qsizetype imported = 0;
    for (auto _ : state) {
        const FilterImporterThunderbird importer(rules(), false);
        const QList<MailFilter *> filters = importer.importFilter();
        imported = filters.size();
        // The importer leaves the filters to the caller; deleting them here counts towards the
        // measured time.
        qDeleteAll(filters);
    }
    state.counters["filters"] = double(imported);
    // The count is multiplied by the iterations and divided by the time: 1,000 filters in 50
    // iterations taking 2 s give 25,000 per second.
    state.counters["filters/s"] = benchmark::Counter(double(imported), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ConvertToSieve(benchmark::State &state)
{
    const FilterImporterThunderbird importer(rules(), false);
    // Imported before the loop, so only the conversion is timed; every iteration reads these same
    // filters, which must live until the loop ends.
    const QList<MailFilter *> filters = importer.importFilter();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString script = FilterConvertToSieve(filters).script();
        bytes = script.size();
        benchmark::DoNotOptimize(script.constData());
    }
    state.counters["filters"] = double(filters.size());
    state.counters["script chars"] = double(bytes);
    qDeleteAll(filters);
}

void BM_ImportAndConvert(benchmark::State &state)
{
    for (auto _ : state) {
        const FilterImporterThunderbird importer(rules(), false);
        const QList<MailFilter *> filters = importer.importFilter();
        const QString script = FilterConvertToSieve(filters).script();
        benchmark::DoNotOptimize(script.constData());
        qDeleteAll(filters);
    }
}

BENCHMARK(BM_ImportThunderbird)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToSieve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAndConvert)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    // Our own option first: benchmark::Initialize refuses unknown ones.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--filters=", 10) == 0) {
            // Text that is not a number reads as 0 and is raised to 1, so there is at least one
            // filter.
            gFilterCount = std::max(1, std::atoi(argv[i] + 10));
            // Closes the gap by moving the later arguments down one place.
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            // The next argument now sits at index i, so step back or the loop would skip it.
            --i;
        }
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
