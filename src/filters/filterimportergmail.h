#pragma once

#include "filters/filterimporterabstract.h"

#include <memory>

class QDomElement;
class QFile;

namespace Travik
{
/**
 * Reads a Gmail filter export (XML, one "entry" per filter) far enough to
 * count its filters. Gmail's criteria and actions are not converted, so no
 * filter is imported: each one found is named in the report as "Gmail
 * filter 1", "Gmail filter 2", ... in file order.
 */
class TRAVIK_EXPORT FilterImporterGmail : public FilterImporterAbstract
{
public:
    explicit FilterImporterGmail(QFile *file);
    ~FilterImporterGmail() override;

    // Builds the filter of one "entry" element and hands it on.
    void parseFilters(const QDomElement &entry);

    // Where the export is looked for: the home directory.
    static QString defaultFiltersSettingsPath();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
