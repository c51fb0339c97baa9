#pragma once

#include "travik_export.h"

#include "zvconfig/zvconfig.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>

class QWidget;

namespace Travik
{
class MailFilter;

/**
 * Filter sets in files: the library's own filter file (the filter agent's
 * configuration, exported filter files) and the import of filter files.
 *
 * The own file is a configuration file whose group "General" holds the
 * number of filters under "filters" and whose groups "Filter #0",
 * "Filter #1", ... hold one filter each (MailFilter::writeConfig). Other keys
 * and groups of the file are left alone, so the filter agent can keep its own
 * settings there.
 */
class TRAVIK_EXPORT FilterImporterExporter
{
public:
    // The import sources.
    enum FilterType {
        NativeFilters = 0,
        ThunderbirdFilters,
        EvolutionFilters,
        SylpheedFilters,
        ProcmailFilters,
        BalsaFilters,
        ClawsMailFilters,
        IcedoveFilters,
        GmailFilters,
        SeaMonkeyFilters,
    };

    // parent becomes the parent of every dialog this object opens.
    explicit FilterImporterExporter(QWidget *parent = nullptr);
    virtual ~FilterImporterExporter();
    FilterImporterExporter(const FilterImporterExporter &) = delete;
    FilterImporterExporter &operator=(const FilterImporterExporter &) = delete;

    // Imports a filter set: asks for the file unless fileName names one (for
    // Thunderbird, Icedove and SeaMonkey without a file name, the chooser of
    // their filter files), reads it with the source's importer, tells the
    // user what was dropped or changed, and lets the user pick the filters.
    // Returns the chosen filters, now the caller's. Filters whose actions run
    // programs come back disabled. canceled is set (never cleared) when the
    // user dismissed a file dialog, the chooser or the selection; an
    // unreadable file is reported in an error box and gives an empty list.
    QList<MailFilter *> importFilters(bool &canceled, FilterType type, const QString &fileName = QString());
    // Writes filters into an own filter file: the one url names, else one the
    // user picks (asking before an existing file is overwritten). With
    // saveAll every non-empty filter is written and the filters stay the
    // caller's; otherwise the user picks them in the selection dialog and
    // every given filter is deleted before the call returns, on every path.
    void exportFilters(const QList<MailFilter *> &filters, const QUrl &url = QUrl(), bool saveAll = false);

    // Reads the filters of an own filter file, in their order; the caller owns
    // them. Filters that read as empty are dropped and their names appended to
    // emptyFilters. With interactive, what a filter names but no longer exists
    // is asked for (MissingResourceRepair); when an answer changed a filter
    // and the file is the filter agent's own configuration, the filters read
    // are written back to it. Any other file is never written by reading.
    static QList<MailFilter *> readFiltersFromConfig(const ZvSharedConfig::Ptr &config, bool interactive, QStringList &emptyFilters);
    // Replaces the file's filter groups by the non-empty filters of the list,
    // numbered without gaps, writes their number and syncs the file. With
    // exportFilter, actions write their export form (folders by path).
    static void writeFiltersToConfig(const QList<MailFilter *> &filters, const ZvSharedConfig::Ptr &config, bool exportFilter);

    // The name of the filter agent's configuration file, in the generic
    // configuration location.
    static QString filterAgentConfigName();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
