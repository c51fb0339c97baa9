// Balsa configuration files as chosen for import: see importercheck.h for
// the properties.

#include "filters/filterimporterbalsa.h"
#include "importercheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ImporterCheck::importFile<Travik::FilterImporterBalsa>("balsaimport", data, size);
}
