#include "filters/filterimporterexporter.h"

#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"

#include "ombrel/servermanager.h"
#include "zvconfig/zvconfiggroup.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

using namespace Travik;

class TRAVIK_NO_EXPORT FilterImporterExporter::Private
{
public:
    QPointer<QWidget> parent;
};

namespace
{
QString filterGroupName(qint64 number)
{
    return QStringLiteral("Filter #%1").arg(number);
}

// The numbers of the file's "Filter #<n>" groups, ascending.
QList<qint64> filterGroupNumbers(const ZvConfig &config)
{
    static const QRegularExpression exactName(QStringLiteral("^Filter #(\\d{1,18})$"));
    QList<qint64> numbers;
    for (const QString &group : config.groupList()) {
        const QRegularExpressionMatch match = exactName.match(group);
        if (!match.hasMatch()) {
            continue;
        }
        const QString digits = match.captured(1);
        // "Filter #01" is not a name the writer gives.
        if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
            continue;
        }
        numbers.append(digits.toLongLong());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool isFilterAgentConfig(const ZvConfig &config)
{
    const QString agentPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + FilterImporterExporter::filterAgentConfigName();
    return QDir::cleanPath(config.filePath()) == QDir::cleanPath(agentPath);
}
}

FilterImporterExporter::FilterImporterExporter(QWidget *parent)
    : d(std::make_unique<Private>())
{
    d->parent = parent;
}

FilterImporterExporter::~FilterImporterExporter() = default;

QString FilterImporterExporter::filterAgentConfigName()
{
    return Ombrel::ServerManager::addNamespace(QStringLiteral("ombrel_mailfilter_agent")) + QLatin1String("rc");
}

QList<MailFilter *> FilterImporterExporter::readFiltersFromConfig(const ZvSharedConfig::Ptr &config, bool interactive, QStringList &emptyFilters)
{
    QList<MailFilter *> filters;
    if (!config) {
        return filters;
    }
    const qint64 count = config->group(QStringLiteral("General")).readEntry(QStringLiteral("filters"), qint64(0));
    if (count <= 0) {
        return filters;
    }

    // The count comes from the file: only the groups it really holds are
    // visited, so a damaged count costs nothing. A group missing below the
    // count reads as an empty group, that is as an empty filter, and is
    // dropped; it is only logged, since it carries no name to report.
    const QList<qint64> present = filterGroupNumbers(*config);
    qint64 expected = 0;
    qint64 missing = 0;
    bool needUpdate = false;
    for (const qint64 number : present) {
        if (number >= count) {
            break;
        }
        missing += number - expected;
        expected = number + 1;

        bool filterNeedsUpdate = false;
        auto *filter = new MailFilter(config->group(filterGroupName(number)), interactive, filterNeedsUpdate);
        needUpdate = needUpdate || filterNeedsUpdate;
        filter->purify(true);
        if (filter->isEmpty()) {
            qCDebug(TRAVIK_LOG) << "Filter" << filter->asString() << "is empty!";
            emptyFilters.append(filter->name());
            delete filter;
        } else {
            filters.append(filter);
        }
    }
    missing += count - expected;
    if (missing > 0) {
        qCWarning(TRAVIK_LOG) << "Filter file" << config->filePath() << "announces" << count << "filters but lacks"
                              << missing << "of their groups; they are skipped";
    }

    if (needUpdate && isFilterAgentConfig(*config)) {
        writeFiltersToConfig(filters, config, false);
        config->group(QStringLiteral("General")).sync();
    }
    return filters;
}

void FilterImporterExporter::writeFiltersToConfig(const QList<MailFilter *> &filters, const ZvSharedConfig::Ptr &config, bool exportFilter)
{
    if (!config) {
        return;
    }
    static const QRegularExpression filterGroup(QStringLiteral("Filter #\\d+"));
    for (const QString &group : config->groupList()) {
        if (filterGroup.match(group).hasMatch()) {
            config->deleteGroup(group);
        }
    }

    qint64 number = 0;
    for (const MailFilter *filter : filters) {
        if (filter->isEmpty()) {
            continue;
        }
        ZvConfigGroup group = config->group(filterGroupName(number));
        filter->writeConfig(group, exportFilter);
        ++number;
    }
    config->group(QStringLiteral("General")).writeEntry(QStringLiteral("filters"), number);
    config->sync();
}
