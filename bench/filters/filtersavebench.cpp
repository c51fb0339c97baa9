// What a user with many filters waits for when pressing OK or Apply in the
// filter dialog: the filter file written with every filter, at four sizes
// 4 apart (×4 linear, ×16 quadratic). Each filter has three conditions and
// two actions, as a hand-made filter might. Steps:
// - first save: into a new file;
// - save again: the same configuration object writes the same filters once
//   more, every "Filter #n" group deleted and written anew (OK after Apply);
// - save into a file read afresh: a new object over the saved file.
// Each step is the best of three runs, in processor time.
//
//   build/bench/filters/filtersavebench [--sizes=100,400,1600,6400]

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "search/searchpattern.h"
#include "search/searchrule.h"

#include "zvconfig/zvconfig.h"

#include "../support/processscaling.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

using namespace Travik;
using namespace ScalingBench;

namespace
{
FilterAction *action(const QString &name, const QString &args)
{
    FilterAction *created = FilterManager::filterActionDict()->value(name)->create();
    created->argsFromString(args);
    return created;
}

QList<MailFilter *> generatedFilters(int count)
{
    QList<MailFilter *> filters;
    for (int i = 0; i < count; ++i) {
        auto *filter = new MailFilter;
        filter->pattern()->setName(QStringLiteral("Filter of list %1").arg(i));
        filter->pattern()->append(SearchRule::createInstance("List-Id", SearchRule::FuncContains, QStringLiteral("list%1.example.org").arg(i)));
        filter->pattern()->append(SearchRule::createInstance("From", SearchRule::FuncContains, QStringLiteral("sender%1@example.com").arg(i)));
        filter->pattern()->append(SearchRule::createInstance("Subject", SearchRule::FuncContainsNot, QStringLiteral("[urgent %1]").arg(i)));
        filter->actions()->append(action(QStringLiteral("set status"), QStringLiteral("R")));
        filter->actions()->append(action(QStringLiteral("delete"), QString()));
        filters.append(filter);
    }
    return filters;
}

// The best of three runs of a step.
template<typename F>
double bestOfThree(F &&step)
{
    double best = milliseconds(step);
    for (int run = 1; run < 3; ++run) {
        best = std::min(best, milliseconds(step));
    }
    return best;
}
}

int main(int argc, char **argv)
{
    QList<int> sizes{100, 400, 1600, 6400};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes.clear();
            for (const QByteArray &size : QByteArray(argv[i] + 8).split(',')) {
                sizes.append(size.toInt());
            }
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QList<Row> rows{{QStringLiteral("first save"), QStringLiteral("ms"), {}},
                    {QStringLiteral("save again"), QStringLiteral("ms"), {}},
                    {QStringLiteral("save into a file read afresh"), QStringLiteral("ms"), {}}};
    for (const int size : std::as_const(sizes)) {
        const QList<MailFilter *> filters = generatedFilters(size);
        const QString path = dir.filePath(QStringLiteral("filters%1").arg(size));
        rows[0].values.append(bestOfThree([&] {
            QFile::remove(path);
            FilterImporterExporter::writeFiltersToConfig(filters, ZvSharedConfig::openConfig(path), false);
        }));
        const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(path);
        rows[1].values.append(bestOfThree([&] {
            FilterImporterExporter::writeFiltersToConfig(filters, config, false);
        }));
        rows[2].values.append(bestOfThree([&] {
            FilterImporterExporter::writeFiltersToConfig(filters, ZvSharedConfig::openConfig(path), false);
        }));
        qDeleteAll(filters);
    }
    printTable(sizes, QStringLiteral("filters"), rows);
    return 0;
}
