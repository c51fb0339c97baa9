// Sylpheed filter files ("filter.xml") as chosen for import: see
// importercheck.h for the properties.

#include "filters/filterimportersylpheed.h"
#include "importercheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ImporterCheck::importFile<Travik::FilterImporterSylpheed>("sylpheedimport", data, size);
}
