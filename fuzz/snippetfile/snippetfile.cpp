// Snippet files as found on disk: read, written into a new file, read and
// written again.
//
// Properties: what is written reads back as what was read (a row without a
// name comes back as an empty row, since nothing of it is stored), and
// writing that again gives the same bytes.

#include "fuzzcheck.h"
#include "snippets/snippetfile.h"

#include <QFile>

using namespace Travik;

namespace
{
QString workFolder()
{
    static const QString folder = FuzzCheck::workFolder("snippetfile");
    return folder;
}

QByteArray describe(const SnippetFile::Content &content)
{
    QByteArray out;
    for (const SnippetFile::Group &group : content.groups) {
        out += "group " + FuzzCheck::show(group.name) + ": ";
        for (const SnippetFile::Snippet &snippet : group.snippets) {
            out += FuzzCheck::show(snippet.name) + '=' + FuzzCheck::show(snippet.text) + "; ";
        }
    }
    for (auto it = content.variables.cbegin(); it != content.variables.cend(); ++it) {
        out += "var " + FuzzCheck::show(it.key()) + '=' + FuzzCheck::show(it.value()) + "; ";
    }
    return out;
}

// What the file can hold of the content: an unnamed row is stored without
// any key of its own.
SnippetFile::Content storable(SnippetFile::Content content)
{
    for (SnippetFile::Group &group : content.groups) {
        for (SnippetFile::Snippet &snippet : group.snippets) {
            if (snippet.name.isEmpty()) {
                snippet = SnippetFile::Snippet();
            }
        }
    }
    return content;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzCheck::startApplication("snippetfile");
    const QString input = workFolder() + QStringLiteral("/input");
    const QString first = workFolder() + QStringLiteral("/first");
    const QString second = workFolder() + QStringLiteral("/second");
    if (!FuzzCheck::writeFile(input, FuzzCheck::bytes(data, size))) {
        return 0;
    }
    QFile::remove(first);
    QFile::remove(second);

    const SnippetFile::Content read = SnippetFile::read(input);
    FUZZ_CHECK(SnippetFile::write(first, read), "the first file is written");
    const SnippetFile::Content reread = SnippetFile::read(first);
    const SnippetFile::Content expected = storable(read);
    if (!(reread == expected)) {
        std::fprintf(stderr, "actual:   %s\nexpected: %s\n", describe(reread).constData(), describe(expected).constData());
    }
    FUZZ_CHECK(reread == expected, "the written file reads back what was read");
    FUZZ_CHECK(SnippetFile::write(second, reread), "the second file is written");
    FUZZ_CHECK_EQUAL(FuzzCheck::readFile(second), FuzzCheck::readFile(first), "writing again gives the same bytes");
    return 0;
}
