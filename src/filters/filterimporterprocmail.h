#pragma once

#include "filters/filterimporterabstract.h"

#include <memory>

class QIODevice;

namespace Travik
{
/**
 * Reads the recipes of a procmail rc file into filters named "Procmail
 * filter 1", "Procmail filter 2", ... in file order.
 *
 * Header conditions become regular-expression rules, deliveries to folders
 * move or copy actions, pipes execute or pipe-through actions. A recipe whose
 * translation would act on more messages than procmail did is left out and
 * named in the report (see FilterImporterAbstract::appendFilter).
 */
class TRAVIK_EXPORT FilterImporterProcmail : public FilterImporterAbstract
{
public:
    // Imports from the already opened device, asking the user for folders
    // that do not resolve.
    explicit FilterImporterProcmail(QIODevice *device);
    // The same on the text of an rc file.
    explicit FilterImporterProcmail(const QString &text);
    ~FilterImporterProcmail() override;

    // Where procmail files are looked for: the home directory.
    static QString defaultFiltersSettingsPath();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
