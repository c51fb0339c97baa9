#pragma once

// What the scaling benchmarks share: a private home for the run, sizes from
// the command line, a clock and a memory gauge for one step, and the table
// of each step's figure at every size with its growth from one size to the
// next. The sizes are 4 apart, so a growth of about 4 is linear, about 5 is
// n log n and 16 is quadratic.

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

namespace TravikBench
{
// Processor milliseconds of this process for one call of f: the steps run
// on one thread, and unlike the wall clock this does not follow the load of
// the machine's other processes.
inline double processMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template<typename F>
double milliseconds(F &&f)
{
    const double start = processMilliseconds();
    std::forward<F>(f)();
    return processMilliseconds() - start;
}

// The shortest of several runs of f, which returns the time it measured: on
// a busy machine the shortest run is the one least disturbed.
template<typename F>
double shortestOf(int runs, F &&f)
{
    double best = -1.0;
    for (int run = 0; run < runs; ++run) {
        const double ms = f();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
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

// How much a step raised the resident size at its peak over what was
// resident before it, in KiB. Writing "5" to clear_refs makes VmHWM fall
// back to the present resident size, so that the peak is the step's own.
template<typename F>
qint64 peakGrowthKiB(F &&step)
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");
        clearRefs.close();
    }
    const qint64 before = statusKiB("VmRSS");
    std::forward<F>(step)();
    return statusKiB("VmHWM") - before;
}

// Before the application exists: offscreen widgets, and HOME and the XDG
// folders in a temporary directory, so that a run neither reads nor writes
// the user's own files. The directory lives as long as the returned object.
inline std::unique_ptr<QTemporaryDir> privateHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    const QByteArray path = home->path().toLocal8Bit();
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CACHE_HOME", path + "/cache");
    qputenv("XDG_STATE_HOME", path + "/state");
    qputenv("XDG_RUNTIME_DIR", path);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return home;
}

// The default sizes, or those of "--sizes=a,b,c"; "--max=n" drops the larger
// ones (a quick look at the small sizes).
inline QList<int> sizesFromArguments(const QStringList &arguments, const QList<int> &defaults)
{
    QList<int> sizes = defaults;
    int max = -1;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--sizes="))) {
            sizes.clear();
            const QStringList parts = argument.mid(8).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &part : parts) {
                sizes.append(part.toInt());
            }
        } else if (argument.startsWith(QLatin1String("--max="))) {
            max = argument.mid(6).toInt();
        }
    }
    if (max > 0) {
        sizes.removeIf([max](int size) {
            return size > max;
        });
    }
    return sizes;
}

// One row per step, one column per size; a row's figures are in its unit
// (milliseconds unless said otherwise).
class ScalingTable
{
public:
    ScalingTable(const QString &title, const QString &sizeName, const QList<int> &sizes, bool quiet = false)
        : m_title(title)
        , m_sizeName(sizeName)
        , m_sizes(sizes)
        , m_quiet(quiet)
    {
    }

    // Keeps the largest figure given for the step at that size (a worst key).
    void record(const QString &step, int sizeIndex, double value, const QString &unit = QStringLiteral("ms"))
    {
        const QString label = step + QStringLiteral(" (") + unit + QLatin1Char(')');
        qsizetype row = m_steps.indexOf(label);
        if (row < 0) {
            m_steps.append(label);
            m_values.append(QList<double>(m_sizes.size(), -1.0));
            row = m_steps.size() - 1;
        }
        double &cell = m_values[row][sizeIndex];
        cell = std::max(cell, value);
        if (!m_quiet) {
            std::printf("  %s at %d %s: %.1f %s\n", qPrintable(step), m_sizes.at(sizeIndex), qPrintable(m_sizeName), value, qPrintable(unit));
            std::fflush(stdout);
        }
    }

    void print() const
    {
        int width = 4;
        for (const QString &step : m_steps) {
            width = std::max(width, int(step.size()));
        }
        std::printf("\n%s (growth per x4 in brackets)\n%-*s", qPrintable(m_title), width, "step");
        for (int size : m_sizes) {
            std::printf(" %17s", qPrintable(QStringLiteral("%1 %2").arg(size).arg(m_sizeName)));
        }
        std::printf("\n");
        for (qsizetype row = 0; row < m_steps.size(); ++row) {
            std::printf("%-*s", width, qPrintable(m_steps.at(row)));
            for (qsizetype column = 0; column < m_sizes.size(); ++column) {
                const double value = m_values.at(row).at(column);
                const double before = column > 0 ? m_values.at(row).at(column - 1) : -1.0;
                QString cell = value < 0 ? QStringLiteral("-") : QString::number(value, 'f', 1);
                if (value >= 0 && before > 0) {
                    cell += QStringLiteral(" (x%1)").arg(value / before, 0, 'f', 1);
                }
                std::printf(" %17s", qPrintable(cell));
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    QString m_title;
    QString m_sizeName;
    QList<int> m_sizes;
    QStringList m_steps;
    QList<QList<double>> m_values;
    bool m_quiet;
};

// Lets queued work and the repaints it causes happen, as they would before
// the user sees the result.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// settle(), then whatever the step left for later turns (a view lays out
// its rows on a zero timer after the turn that changed them): the event
// loop runs until it has been idle for a moment. Waiting idle costs no
// processor time, so only the work is counted.
inline void settleAndLayOut()
{
    settle();
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole run: a private home, the application, run(table, sizeIndex, size)
// for each size, then the table.
template<typename Run>
int runAtSizes(int argc, char **argv, const QString &title, const QString &unit, const QList<int> &defaults, Run run)
{
    const auto home = privateHome();
    QApplication app(argc, argv);
    const QList<int> sizes = sizesFromArguments(app.arguments(), defaults);
    if (sizes.isEmpty()) {
        return 1;
    }
    // A first run at the smallest size, not shown: the first widgets,
    // fonts and caches of the process cost more than any later ones.
    ScalingTable warmUp(title, unit, {sizes.first()}, true);
    run(warmUp, 0, sizes.first());
    ScalingTable table(title, unit, sizes);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        run(table, int(i), sizes.at(i));
    }
    table.print();
    return 0;
}
}
