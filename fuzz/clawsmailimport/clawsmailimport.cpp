// Claws Mail rule files ("matcherrc") as chosen for import: see
// importercheck.h for the properties; no rule is ever imported.

#include "filters/filterimporterclawsmail.h"
#include "importercheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ImporterCheck::importFile<Travik::FilterImporterClawsMails>("clawsmailimport", data, size);
}
