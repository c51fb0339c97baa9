#pragma once

// What the scaling benchmarks share: a clock for one step, the process's
// memory as the kernel counts it, and the table they print, one column per
// size with the growth from the size before (sizes 4 apart: ×4 is linear,
// ×16 quadratic).

#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <ctime>
#include <utility>

namespace ScalingBench
{
// Processor milliseconds of this process for one call: the steps run on
// one thread, and unlike the wall clock this does not follow the load of
// the machine's other processes.
inline double processMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template<typename F>
double milliseconds(F &&step)
{
    const double start = processMilliseconds();
    std::forward<F>(step)();
    return processMilliseconds() - start;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when unknown.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').constFirst().toLongLong();
        }
    }
    return -1;
}

// Starts a new peak: VmHWM falls back to the present resident size, so that
// the peak of the next step is measured on its own. False where the kernel
// does not offer it.
inline bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// How much a step raised the resident size at its peak over what was
// resident before it, in KiB.
template<typename F>
qint64 peakGrowthKiB(F &&step)
{
    resetPeak();
    const qint64 before = statusKiB("VmRSS");
    std::forward<F>(step)();
    return statusKiB("VmHWM") - before;
}

struct Row {
    QString step;
    QString unit;
    QList<double> values; // one per size
};

// Prints the rows: each value, and after the first its ratio to the value
// of the size before.
inline void printTable(const QList<int> &sizes, const QString &sizeName, const QList<Row> &rows)
{
    std::printf("%-34s", qPrintable(sizeName));
    for (const int size : sizes) {
        std::printf(" %18d", size);
    }
    std::printf("\n");
    for (const Row &row : rows) {
        std::printf("%-34s", qPrintable(row.step + QStringLiteral(" (") + row.unit + QLatin1Char(')')));
        for (qsizetype i = 0; i < row.values.size(); ++i) {
            const double value = row.values.at(i);
            const double before = i > 0 ? row.values.at(i - 1) : 0;
            if (i > 0 && before > 0) {
                std::printf(" %10.1f (×%4.1f)", value, value / before);
            } else {
                std::printf(" %18.1f", value);
            }
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}
}
