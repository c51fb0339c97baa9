#pragma once

#include "filters/filterimporterabstract.h"

class QFile;

namespace Travik
{
/**
 * Reads the filters of Balsa's configuration file ("config"): every group
 * named "filter-<number>" is one filter with its name, its sound and its
 * action.
 *
 * Balsa's conditions are not carried over. Without them a filter would act
 * on every message, so each imported filter is switched off and named in the
 * report until the user gives it its conditions.
 */
class TRAVIK_EXPORT FilterImporterBalsa : public FilterImporterAbstract
{
public:
    // Reads the file by its name (the device is not read from), asking the
    // user for folders and sound files that do not resolve. The file is
    // never written.
    explicit FilterImporterBalsa(QFile *file);
    ~FilterImporterBalsa() override;

    // Where Balsa keeps its configuration: "~/.balsa/config".
    static QString defaultFiltersSettingsPath();
};
}
