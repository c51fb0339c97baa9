#pragma once

#include "filters/filterimporterabstract.h"

#include <QString>

class QFile;

namespace Travik
{
/**
 * Reads the filter file "msgFilterRules.dat" of Thunderbird and of Icedove
 * and SeaMonkey, which share its format, into filters; also gives the three
 * programs' settings directories, under which their profiles lie.
 */
class TRAVIK_EXPORT FilterImporterThunderbird : public FilterImporterAbstract
{
public:
    // Both read everything before they return; the file must be open.
    FilterImporterThunderbird(QFile *file, bool interactive = true);
    FilterImporterThunderbird(const QString &text, bool interactive = true);
    ~FilterImporterThunderbird() override;

    static QString defaultThunderbirdFiltersSettingsPath();
    static QString defaultIcedoveFiltersSettingsPath();
    static QString defaultSeaMonkeyFiltersSettingsPath();

private:
    class Private;
    friend class Private;
    std::unique_ptr<Private> d;
};
}
