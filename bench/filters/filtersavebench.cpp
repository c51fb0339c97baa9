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
        const QList<MailFilter *> filters = generatedFilters(size);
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
