#pragma once

#include "filters/filterimporterabstract.h"

#include <memory>

class QFile;

namespace Travik
{
/**
 * Reads the rules of a Sylpheed filter file ("filter.xml") into filters.
 *
 * A rule's conditions and actions are carried over where this library has
 * the same test or action; what has no faithful counterpart is named in the
 * report, and a rule whose translation would act on more messages than it
 * did in Sylpheed is left out (see FilterImporterAbstract::appendFilter).
 */
class TRAVIK_EXPORT FilterImporterSylpheed : public FilterImporterAbstract
{
public:
    // Imports the already opened file, asking the user for folders that do
    // not resolve.
    explicit FilterImporterSylpheed(QFile *file);
    ~FilterImporterSylpheed() override;

    // Where Sylpheed keeps its filters: "~/.sylpheed-2.0/filter.xml".
    static QString defaultFiltersSettingsPath();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
