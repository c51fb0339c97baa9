// What a user with many filters waits for when pressing OK or Apply in the
// filter dialog: the filter file written with every filter, at four sizes
// 4 apart (×4 linear, ×16 quadratic). Each filter has four conditions and
// three actions, as in a heavy user's set. Steps:
// - first save: into a new file;
// - save again: the same configuration object writes the same filters once
//   more, every "Filter #n" group deleted and written anew (OK after Apply);
// - save into a file read afresh: a new object over the saved file.
// Each step is the best of three runs, in processor time.
//
//   build/bench/filters/filtersavebench [--sizes=100,400,1600,6400]

#include "filters/filterimporterexporter.h"
#include "filters/mailfilter.h"

#include "zvconfig/zvconfig.h"

#include "support/heavyfilters.h"
#include "support/scalingtable.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

using namespace Travik;
using TravikBench::milliseconds;

namespace
{
// The shortest of three runs of a step.
template<typename F>
double bestOfThree(F &&step)
{
    return TravikBench::shortestOf(3, [&] {
        return milliseconds(step);
    });
}
}

int main(int argc, char **argv)
{
    const auto home = TravikBench::privateHome();
    QApplication app(argc, argv);
    const QList<int> sizes = TravikBench::sizesFromArguments(app.arguments(), {100, 400, 1600, 6400});
    QTemporaryDir dir;
    TravikBench::ScalingTable table(QStringLiteral("Saving the filter file"), QStringLiteral("filters"), sizes);
    for (int sizeIndex = 0; sizeIndex < sizes.size(); ++sizeIndex) {
        const int size = sizes.at(sizeIndex);
        const QList<MailFilter *> filters = TravikBench::heavyFilters(size, 42);
        const QString path = dir.filePath(QStringLiteral("filters%1").arg(size));
        table.record(QStringLiteral("first save"), sizeIndex, bestOfThree([&] {
            QFile::remove(path);
            FilterImporterExporter::writeFiltersToConfig(filters, ZvSharedConfig::openConfig(path), false);
        }));
        const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(path);
        table.record(QStringLiteral("save again"), sizeIndex, bestOfThree([&] {
            FilterImporterExporter::writeFiltersToConfig(filters, config, false);
        }));
        table.record(QStringLiteral("save into a file read afresh"), sizeIndex, bestOfThree([&] {
            FilterImporterExporter::writeFiltersToConfig(filters, ZvSharedConfig::openConfig(path), false);
        }));
        qDeleteAll(filters);
    }
    table.print();
    return 0;
}
