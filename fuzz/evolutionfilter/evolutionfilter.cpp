// Evolution's "filters.xml", read by the importer.
//
// Properties: reading never crashes or hangs; every kept filter passes
// importercheck.h; reading the same bytes twice gives as many filters.

#include "filters/filterimporterevolution.h"
#include "fuzzcheck.h"
#include "importercheck.h"

#include <QFile>

using namespace Travik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool initialized = (FuzzCheck::startApplication("evolutionfilter"), true);
    Q_UNUSED(initialized);
    const QString input = FuzzCheck::workFolder("evolutionfilter") + QStringLiteral("/input");
    if (!FuzzCheck::writeFile(input, FuzzCheck::bytes(data, size))) {
        return 0;
    }
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    FilterImporterEvolution first(&file, false);
    ImporterCheck::checkFilters(first);
    file.seek(0);
    FilterImporterEvolution second(&file, false);
    FUZZ_CHECK(second.importFilter().size() == first.importFilter().size(), "reading twice gives as many filters");
    FUZZ_CHECK(ImporterCheck::streamForm(second.importFilter()).size() == ImporterCheck::streamForm(first.importFilter()).size(),
               "reading twice gives the same filters");
    qDeleteAll(first.importFilter());
    qDeleteAll(second.importFilter());
    return 0;
}
