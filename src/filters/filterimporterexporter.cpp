#include "filters/filterimporterexporter.h"

#include "filters/filteractionwithcommand.h"
#include "filters/filteractionwithfolder.h"
#include "filters/filterselectiondialog.h"
#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"

#include "filters/filterimporterabstract.h"
#include "filters/filterimporterbalsa.h"
#include "filters/filterimporterclawsmail.h"
#include "filters/filterimporterevolution.h"
#include "filters/filterimportergmail.h"
#include "filters/filterimporterprocmail.h"
#include "filters/filterimportersylpheed.h"
#include "filters/filterimporterthunderbird.h"
#include "filters/selectthunderbirdfilterfilesdialog.h"

#include "brekko/mailerlocations.h"
#include "ombrel/servermanager.h"
#include "vistel/vistelutil.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvfiledialog.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvmessagebox.h"

#include <QDir>
#include <QFile>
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
    // Joined rather than formatted with arg(): a save names every group.
    return QStringLiteral("Filter #") + QString::number(number);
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

// Replaces every filter group of the view by the non-empty filters, numbered
// without gaps, and sets the count.
void writeFilterGroups(const QList<MailFilter *> &filters, ZvConfig &config, bool exportFilter)
{
    static const QRegularExpression filterGroup(QStringLiteral("Filter #\\d+"));
    for (const QString &group : config.groupList()) {
        if (filterGroup.match(group).hasMatch()) {
            config.deleteGroup(group);
        }
    }
    qint64 number = 0;
    for (const MailFilter *filter : filters) {
        if (filter->isEmpty()) {
            continue;
        }
        ZvConfigGroup group = config.group(filterGroupName(number));
        filter->writeConfig(group, exportFilter);
        ++number;
    }
    config.group(QStringLiteral("General")).writeEntry(QStringLiteral("filters"), number);
}

bool isFilterAgentConfig(const ZvConfig &config)
{
    const QString agentPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + FilterImporterExporter::filterAgentConfigName();
    return QDir::cleanPath(config.filePath()) == QDir::cleanPath(agentPath);
}

// What reading one or more files gave.
struct ImportResult {
    QList<MailFilter *> filters;
    QStringList dropped; // names of filters left out as empty
    QStringList report; // what the importers could not carry over
};

// A filter whose move or copy kept a folder path that names no folder here
// comes in disabled, as the other programs' importers bring it: the rest of
// it would act on the mail where it lies.
void disableOnUnresolvedFolder(ImportResult &result, MailFilter &filter)
{
    for (const FilterAction *action : *filter.actions()) {
        const auto *folderAction = qobject_cast<const FilterActionWithFolder *>(action);
        if (folderAction && !folderAction->isEmpty() && !folderAction->isFolderResolved()) {
            filter.setEnabled(false);
            const FilterImporterAbstract::ReportEntry entry{filter.name(),
                                                            FilterImporterAbstract::ImportedDisabled,
                                                            FilterImporterAbstract::folderNotFoundReason(folderAction->argsAsString())};
            result.report.append(FilterImporterAbstract::reportLine(entry));
        }
    }
}

QString unreadableText()
{
    return zvTr("The selected file is not readable. Your file access permissions might be insufficient.");
}

template<typename Importer, typename... Args>
void runImporter(ImportResult &result, Args &&...args)
{
    const Importer importer(std::forward<Args>(args)...);
    result.filters.append(importer.importFilter());
    result.dropped.append(importer.emptyFilter());
    result.report.append(importer.reportLines());
}

// The title and start folder of the open-file dialog of a source; an empty
// title for the sources read through the Thunderbird chooser.
struct SourceDialog {
    QString title;
    QString startPath;
};

SourceDialog sourceDialog(FilterImporterExporter::FilterType type)
{
    switch (type) {
    case FilterImporterExporter::NativeFilters:
        return {zvTrc("@title:window", "Import Quelby Filters"), QDir::homePath()};
    case FilterImporterExporter::EvolutionFilters:
        return {zvTrc("@title:window", "Import Evolution Filters"), FilterImporterEvolution::defaultFiltersSettingsPath()};
    case FilterImporterExporter::SylpheedFilters:
        return {zvTrc("@title:window", "Import Sylpheed Filters"), FilterImporterSylpheed::defaultFiltersSettingsPath()};
    case FilterImporterExporter::ProcmailFilters:
        return {zvTrc("@title:window", "Import Procmail Filters"), FilterImporterProcmail::defaultFiltersSettingsPath()};
    case FilterImporterExporter::BalsaFilters:
        return {zvTrc("@title:window", "Import Balsa Filters"), FilterImporterBalsa::defaultFiltersSettingsPath()};
    case FilterImporterExporter::ClawsMailFilters:
        return {zvTrc("@title:window", "Import Claws Mail Filters"), FilterImporterClawsMails::defaultFiltersSettingsPath()};
    case FilterImporterExporter::GmailFilters:
        return {zvTrc("@title:window", "Import Gmail Filters"), FilterImporterGmail::defaultFiltersSettingsPath()};
    case FilterImporterExporter::ThunderbirdFilters:
    case FilterImporterExporter::IcedoveFilters:
    case FilterImporterExporter::SeaMonkeyFilters:
        break;
    }
    return {};
}

bool isThunderbirdFamily(FilterImporterExporter::FilterType type)
{
    return type == FilterImporterExporter::ThunderbirdFilters || type == FilterImporterExporter::IcedoveFilters
        || type == FilterImporterExporter::SeaMonkeyFilters;
}

// Reads one opened file of a source other than the Thunderbird family.
void readFile(ImportResult &result, FilterImporterExporter::FilterType type, QFile &file)
{
    switch (type) {
    case FilterImporterExporter::NativeFilters: {
        // Interactive, and the chosen file is never written.
        const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(QFileInfo(file.fileName()).absoluteFilePath());
        const QList<MailFilter *> filters = FilterImporterExporter::readFiltersFromConfig(config, true, result.dropped);
        for (MailFilter *filter : filters) {
            disableOnUnresolvedFolder(result, *filter);
        }
        result.filters.append(filters);
        return;
    }
    case FilterImporterExporter::EvolutionFilters:
        runImporter<FilterImporterEvolution>(result, &file);
        return;
    case FilterImporterExporter::SylpheedFilters:
        runImporter<FilterImporterSylpheed>(result, &file);
        return;
    case FilterImporterExporter::ProcmailFilters:
        runImporter<FilterImporterProcmail>(result, static_cast<QIODevice *>(&file));
        return;
    case FilterImporterExporter::BalsaFilters:
        runImporter<FilterImporterBalsa>(result, &file);
        return;
    case FilterImporterExporter::ClawsMailFilters:
        runImporter<FilterImporterClawsMails>(result, &file);
        return;
    case FilterImporterExporter::GmailFilters:
        runImporter<FilterImporterGmail>(result, &file);
        return;
    case FilterImporterExporter::ThunderbirdFilters:
    case FilterImporterExporter::IcedoveFilters:
    case FilterImporterExporter::SeaMonkeyFilters:
        runImporter<FilterImporterThunderbird>(result, &file, true);
        return;
    }
    qCWarning(TRAVIK_LOG) << "Unknown filter source" << int(type);
}

QString thunderbirdSettingsPath(FilterImporterExporter::FilterType type)
{
    switch (type) {
    case FilterImporterExporter::IcedoveFilters:
        return Brekko::FilterIcedove::defaultSettingsPath();
    case FilterImporterExporter::SeaMonkeyFilters:
        return Brekko::FilterSeaMonkey::defaultSettingsPath();
    default:
        return Brekko::FilterThunderbird::defaultSettingsPath();
    }
}

bool hasCommandAction(const MailFilter &filter)
{
    for (const FilterAction *action : *filter.actions()) {
        if (qobject_cast<const FilterActionWithCommand *>(action)) {
            return true;
        }
    }
    return false;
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
    // A configuration held open (the filter manager keeps the agent's file
    // open) may be older than its file: another writer may have renamed a
    // new file over it, truncated or removed it. The old filter groups are
    // deleted as the view lists them, a key written with the value the view
    // already holds is no change, and a sync applies only the changes to
    // the file as it finds it: the view is brought up to the file first,
    // which costs a comparison of its bytes while nobody else changed it.
    // Should another writer still slip in before the sync (it then reads
    // their keys, which moves the revision), the merged file may hold their
    // filter groups beside these: the filters are written again over it.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        config->reparseConfiguration();
        writeFilterGroups(filters, *config, exportFilter);
        const quint64 revision = config->revision();
        if (!config->sync() || config->revision() == revision) {
            break;
        }
    }
}

QList<MailFilter *> FilterImporterExporter::importFilters(bool &canceled, FilterType type, const QString &fileName)
{
    QWidget *parent = d->parent;
    ImportResult result;

    if (isThunderbirdFamily(type) && fileName.isEmpty()) {
        const QString startPath = thunderbirdSettingsPath(type);
        QPointer<SelectThunderbirdFilterFilesDialog> chooser = new SelectThunderbirdFilterFilesDialog(startPath, parent);
        chooser->setStartFolder(QUrl::fromLocalFile(startPath));
        if (ZvDialogRunner::exec(chooser) != QDialog::Accepted || !chooser) {
            delete chooser;
            canceled = true;
            return {};
        }
        const QStringList files = chooser->chosenFiles();
        delete chooser;
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ZvMessageBox::error(parent, unreadableText());
                continue;
            }
            runImporter<FilterImporterThunderbird>(result, &file, true);
        }
    } else {
        QString path = fileName;
        if (path.isEmpty()) {
            const SourceDialog dialog = sourceDialog(type);
            path = ZvFileDialog::getOpenFileName(parent, dialog.title, dialog.startPath);
            if (path.isEmpty()) {
                canceled = true;
                return {};
            }
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ZvMessageBox::error(parent, unreadableText());
            return {};
        }
        readFile(result, type, file);
    }

    if (!result.dropped.isEmpty()) {
        ZvMessageBox::informationList(parent,
                                      zvTr("The following filters have not been saved because they were invalid "
                                           "(e.g. containing no actions or no search rules)."),
                                      result.dropped, QString(), QStringLiteral("ShowInvalidFilterWarning"));
    }
    if (!result.report.isEmpty()) {
        // Not silenced by a don't-ask-again box: it tells what differs from
        // the filters in the other program, every time.
        ZvMessageBox::informationList(parent, zvTr("Some filters could not be imported as they were:"), result.report);
    }

    // A filter file from elsewhere must not start programs on this computer
    // before the user looked at them: such filters come in disabled.
    for (MailFilter *filter : std::as_const(result.filters)) {
        if (hasCommandAction(*filter)) {
            filter->setEnabled(false);
        }
    }

    QPointer<FilterSelectionDialog> selection = new FilterSelectionDialog(parent);
    selection->setFilterList(result.filters);
    QList<MailFilter *> chosen;
    if (ZvDialogRunner::exec(selection) == QDialog::Accepted && selection) {
        chosen = selection->takeCheckedFilters();
    } else {
        canceled = true;
    }
    delete selection;
    return chosen;
}

void FilterImporterExporter::exportFilters(const QList<MailFilter *> &filters, const QUrl &url, bool saveAll)
{
    QWidget *parent = d->parent;
    // Without saveAll the filters are this call's from here on, whatever
    // path it takes.
    const auto release = [&filters, saveAll]() {
        if (!saveAll) {
            qDeleteAll(filters);
        }
    };

    QUrl target = url;
    if (target.isEmpty()) {
        target = ZvFileDialog::getSaveFileUrl(parent, zvTrc("@title:window", "Export Filters"), QUrl::fromLocalFile(QDir::homePath()),
                                              QString(), QFileDialog::DontConfirmOverwrite);
        if (target.isEmpty() || !Vistel::Util::checkOverwrite(target, parent)) {
            release();
            return;
        }
    }
    if (!target.isLocalFile()) {
        qCWarning(TRAVIK_LOG) << "Filters can only be exported to a local file:" << target;
        release();
        return;
    }
    const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(target.toLocalFile());

    if (saveAll) {
        writeFiltersToConfig(filters, config, true);
        return;
    }
    QPointer<FilterSelectionDialog> selection = new FilterSelectionDialog(parent);
    selection->setFilterList(filters);
    if (ZvDialogRunner::exec(selection) == QDialog::Accepted && selection) {
        const QList<MailFilter *> checked = selection->takeCheckedFilters();
        writeFiltersToConfig(checked, config, true);
        qDeleteAll(checked);
    }
    // The dialog deletes what it still holds: the rejected or unchecked
    // filters, or all of them when it went away while it ran.
    delete selection;
}
