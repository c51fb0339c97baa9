// Search patterns as they come from a configuration file and from the data
// stream a filter travels in. The first byte chooses the form (even:
// configuration text, odd: stream), the rest is the input.
//
// Properties: a pattern written to configuration reads back with the same
// name, operator and rules (all of them); its stream form read again
// gives the same stream form; and the Sieve text made of it is well formed
// (outside text stays inside strings and comments). In the replay run of the
// test suite the Sieve text is also compiled with the Sieve compiler.

#include "fuzzcheck.h"
#include "search/searchpattern.h"
#include "sievelexer.h"
#include "zvconfig/zvconfig.h"

#include <QFile>

#ifdef TRAVIK_FUZZ_REPLAY
#include "support/sievecompiler.h"
#endif

using namespace Travik;

namespace
{
QString workFolder()
{
    static const QString folder = FuzzCheck::workFolder("searchpattern");
    return folder;
}

QString script(const SearchPattern &pattern)
{
    QStringList extensions;
    QString code;
    pattern.generateSieveScript(extensions, code);
    QString require;
    if (!extensions.isEmpty()) {
        require = QStringLiteral("require [\"") + extensions.join(QStringLiteral("\", \"")) + QStringLiteral("\"];\n");
    }
    return require + code + QStringLiteral(")\n{\n    keep;\n}\n");
}

void checkSieve(const SearchPattern &pattern)
{
    if (pattern.isEmpty() || pattern.matchOperator() == SearchPattern::MatchAllMessages) {
        return; // no test list: the filter writes no condition then
    }
    const QString text = script(pattern);
    const QString problems = SieveLexer::problems(text);
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(problems), text.toUtf8().constData());
    }
    FUZZ_CHECK(problems.isEmpty(), "the Sieve text is well formed");
#ifdef TRAVIK_FUZZ_REPLAY
    const QString complaints = TravikTest::sieveCompilerComplaints(text);
    if (!complaints.isEmpty()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(complaints), text.toUtf8().constData());
    }
    FUZZ_CHECK(complaints.isEmpty(), "the Sieve text compiles");
#endif
}

void exercise(SearchPattern &pattern)
{
    (void)pattern.asString();
    (void)pattern.requiredPart();
    checkSieve(pattern);
    SearchPattern purified(pattern);
    (void)purified.purify(true);
    checkSieve(purified);
}

void configForm(const QByteArray &text)
{
    const QString input = workFolder() + QStringLiteral("/input");
    const QString output = workFolder() + QStringLiteral("/output");
    if (!FuzzCheck::writeFile(input, text)) {
        return;
    }
    QFile::remove(output);
    ZvConfig inputConfig(input, ZvConfig::SimpleConfig);
    SearchPattern pattern(inputConfig.group(QStringLiteral("Pattern")));
    exercise(pattern);
    {
        ZvConfig outputConfig(output, ZvConfig::SimpleConfig);
        ZvConfigGroup group = outputConfig.group(QStringLiteral("Pattern"));
        pattern.writeConfig(group);
        FUZZ_CHECK(outputConfig.sync(), "the pattern is written");
    }
    ZvConfig outputConfig(output, ZvConfig::SimpleConfig);
    // Configuration keeps every rule that reading took.
    const SearchPattern back(outputConfig.group(QStringLiteral("Pattern")));
    const SearchPattern &expected = pattern;
    FUZZ_CHECK_EQUAL(back.name(), expected.name(), "the name reads back");
    FUZZ_CHECK(back.matchOperator() == expected.matchOperator(), "the operator reads back");
    // A rule's missing contents key reads as a null text, written back as an
    // empty one.
    FUZZ_CHECK_EQUAL(FuzzCheck::nullsAsEmpty(back.serialize()), FuzzCheck::nullsAsEmpty(expected.serialize()), "the rules read back");
}

void streamForm(const QByteArray &bytes)
{
    SearchPattern pattern;
    pattern.deserialize(bytes);
    exercise(pattern);
    const QByteArray stream = pattern.serialize();
    SearchPattern back;
    back.deserialize(stream);
    FUZZ_CHECK_EQUAL(back.serialize(), stream, "the stream form reads back");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool initialized = (FuzzCheck::startApplication("searchpattern"), true);
    Q_UNUSED(initialized);
    if (size == 0) {
        return 0;
    }
    const QByteArray rest = FuzzCheck::bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        configForm(rest);
    } else {
        streamForm(rest);
    }
    return 0;
}
