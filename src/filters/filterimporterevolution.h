#pragma once

#include "filters/filterimporterabstract.h"

#include <QString>

class QFile;

namespace Travik
{
/**
 * Reads Evolution's filter file "filters.xml" into filters: one filter per
 * rule, its condition parts as rules and its action parts as actions.
 */
class TRAVIK_EXPORT FilterImporterEvolution : public FilterImporterAbstract
{
public:
    // Reads everything before it returns; the file must be open.
    explicit FilterImporterEvolution(QFile *file, bool interactive = true);
    ~FilterImporterEvolution() override;

    static QString defaultFiltersSettingsPath();

private:
    class Private;
    friend class Private;
    std::unique_ptr<Private> d;
};
}
