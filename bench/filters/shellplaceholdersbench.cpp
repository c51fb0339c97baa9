// What a filter run waits for while the command of an execute-command or
// pipe-through action is scanned for placeholders, for command texts of
// growing length (the filter file sets no limit): the time must grow with
// the length, not with its square.
// - many '%' characters, none a placeholder;
// - many placeholders in words of their own;
// - many nested substitutions and backquotes;
// - find -exec nested in find -exec, each running the next;
// - wrappers running wrappers (nice, env, timeout, setsid, nohup --);
// - xargs running xargs.
//
//   build/bench/filters/shellplaceholdersbench [benchmark options]

#include "filters/shellplaceholders_p.h"

#include <benchmark/benchmark.h>

using namespace Travik;

namespace
{
const QRegularExpression &placeholder()
{
    static const QRegularExpression pattern(QStringLiteral("%\\{([A-Za-z0-9-]+)\\}"));
    return pattern;
}

void scan(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        const std::optional<QString> result = substituteShellPlaceholders(text, placeholder(), [](const QRegularExpressionMatch &) {
            return QStringLiteral("TRAVIK_HEADER_1");
        });
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(text.size());
}

void percentSigns(benchmark::State &state)
{
    scan(state, QStringLiteral("echo ") + QString(state.range(0), QLatin1Char('%')));
}

void placeholders(benchmark::State &state)
{
    scan(state, QStringLiteral("printf '%s\\n'") + QStringLiteral(" %{subject}").repeated(state.range(0) / 11));
}

void substitutions(benchmark::State &state)
{
    scan(state, QStringLiteral("echo \"$(printf %s `echo %{from}`)\"; ").repeated(state.range(0) / 38));
}

// A value first, then commands nested to the length asked for, then a
// placeholder in the innermost one.
QString nested(const QString &level, qsizetype length)
{
    return QStringLiteral("printf '%s\\0' %{subject} | ") + level.repeated(length / level.size()) + QStringLiteral("sh -c 'printf %s \"$1\"' sh %{from}");
}

void nestedFind(benchmark::State &state)
{
    scan(state, nested(QStringLiteral("find . -maxdepth 0 -exec "), state.range(0)));
}

void nestedWrappers(benchmark::State &state)
{
    scan(state, nested(QStringLiteral("nice -n 1 env X=1 timeout 5 setsid nohup -- "), state.range(0)));
}

void xargsChains(benchmark::State &state)
{
    scan(state, nested(QStringLiteral("xargs -0 "), state.range(0)));
}
}

BENCHMARK(nestedFind)->RangeMultiplier(4)->Range(16384, 262144)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(nestedWrappers)->RangeMultiplier(4)->Range(16384, 262144)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(xargsChains)->RangeMultiplier(4)->Range(16384, 262144)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(percentSigns)->RangeMultiplier(4)->Range(25000, 400000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(placeholders)->RangeMultiplier(4)->Range(25000, 400000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(substitutions)->RangeMultiplier(4)->Range(25000, 400000)->Complexity()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
