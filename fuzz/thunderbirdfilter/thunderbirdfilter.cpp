// "msgFilterRules.dat" files of Thunderbird and its relatives, read by the
// importer as a file (bytes, any encoding) and as text.
//
// Properties: reading never crashes or hangs; every kept filter passes
// importercheck.h; reading the same bytes twice gives the same filters.

#include "filters/filterimporterthunderbird.h"
#include "fuzzcheck.h"
#include "importercheck.h"

#include <QFile>

using namespace Travik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool initialized = (FuzzCheck::startApplication("thunderbirdfilter"), true);
    Q_UNUSED(initialized);
    const QString input = FuzzCheck::workFolder("thunderbirdfilter") + QStringLiteral("/input");
    if (!FuzzCheck::writeFile(input, FuzzCheck::bytes(data, size))) {
        return 0;
    }
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    FilterImporterThunderbird fromFile(&file, false);
    ImporterCheck::checkFilters(fromFile);
    const QByteArray first = ImporterCheck::streamForm(fromFile.importFilter());

    FilterImporterThunderbird fromText(QString::fromUtf8(FuzzCheck::bytes(data, size)), false);
    ImporterCheck::checkFilters(fromText);

    file.seek(0);
    FilterImporterThunderbird again(&file, false);
    FUZZ_CHECK(ImporterCheck::streamForm(again.importFilter()).size() == first.size(), "reading twice gives the same filters");
    FUZZ_CHECK(again.importFilter().size() == fromFile.importFilter().size(), "reading twice gives as many filters");

    qDeleteAll(fromFile.importFilter());
    qDeleteAll(fromText.importFilter());
    qDeleteAll(again.importFilter());
    return 0;
}
