// Filter files as found on disk or chosen for import (the library's own
// format): read, written into a new file, read and written again; every
// filter also made into Sieve.
//
// Properties: writing what was read is stable (the second file equals the
// first, byte for byte) and the filters read from the written file have the
// same stream form as those first read; the Sieve text of every filter is
// well formed (and, in the replay run of the test suite, compiles).

#include "filters/filterimporterexporter.h"
#include "filters/mailfilter.h"
#include "search/searchrule.h"
#include "filtersievecheck.h"
#include "fuzzcheck.h"
#include "support/messageboxrecorder.h"

#include <QDataStream>
#include <QFile>

#include <memory>

using namespace Travik;

namespace
{
QString workFolder()
{
    static const QString folder = FuzzCheck::workFolder("filterfile");
    return folder;
}

struct Filters {
    QList<MailFilter *> list;
    ~Filters() { qDeleteAll(list); }
};

void read(const QString &path, Filters &into)
{
    QStringList empty;
    into.list = FilterImporterExporter::readFiltersFromConfig(ZvSharedConfig::openConfig(path, ZvConfig::SimpleConfig), false, empty);
}

QByteArray write(const Filters &filters, const QString &path)
{
    QFile::remove(path);
    FilterImporterExporter::writeFiltersToConfig(filters.list, ZvSharedConfig::openConfig(path, ZvConfig::SimpleConfig), false);
    return FuzzCheck::readFile(path);
}

// The stream form of the filters, null and empty texts alike.
QByteArray streamForm(const Filters &filters)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const MailFilter *filter : filters.list) {
        stream << *filter;
    }
    return FuzzCheck::nullsAsEmpty(bytes);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool initialized = (FuzzCheck::startApplication("filterfile"), true);
    Q_UNUSED(initialized);
    // Boxes that reading may show (unknown actions, too many actions) are
    // answered at once.
    MessageBoxRecorder boxes;
    const QString input = workFolder() + QStringLiteral("/input");
    if (!FuzzCheck::writeFile(input, FuzzCheck::bytes(data, size))) {
        return 0;
    }
    Filters first;
    read(input, first);
    for (MailFilter *filter : std::as_const(first.list)) {
        (void)filter->asString();
        FilterSieveCheck::check(*filter);
        // An empty icon ("Icon=" in the file) is written as no icon at all,
        // which reads as the default icon: the same filter from then on.
        if (filter->icon().isEmpty()) {
            filter->setIcon(QStringLiteral("system-run"));
        }
        // The old form of a pattern ("fieldA" and so on, no "rules" key)
        // keeps the field "<To or Cc>", which the current form, once written,
        // reads as the recipients.
        for (const SearchRule::Ptr &rule : std::as_const(*filter->pattern())) {
            if (rule->field() == "<To or Cc>") {
                rule->setField(QByteArrayLiteral("<recipients>"));
            }
        }
    }
    const QByteArray written = write(first, workFolder() + QStringLiteral("/first"));
    Filters second;
    read(workFolder() + QStringLiteral("/first"), second);
    FUZZ_CHECK_EQUAL(streamForm(second), streamForm(first), "filters read back from the written file");
    const QByteArray rewritten = write(second, workFolder() + QStringLiteral("/second"));
    FUZZ_CHECK_EQUAL(rewritten, written, "writing what was read is stable");
    return 0;
}
