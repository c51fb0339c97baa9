// procmail rc files as chosen for import: see importercheck.h for the
// properties.

#include "filters/filterimporterprocmail.h"
#include "importercheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ImporterCheck::importFile<Travik::FilterImporterProcmail>("procmailimport", data, size);
}
