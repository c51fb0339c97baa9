// Gmail filter exports as chosen for import: see importercheck.h for the
// properties; no filter is ever imported.

#include "filters/filterimportergmail.h"
#include "importercheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ImporterCheck::importFile<Travik::FilterImporterGmail>("gmailimport", data, size);
}
