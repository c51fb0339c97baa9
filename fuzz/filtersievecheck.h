#pragma once

// The Sieve text of one filter checked by the harnesses that read filters:
// well formed (sievelexer.h) and, in the replay run of the test suite, also
// compiled with sievec. Harnesses including it link travik_test_support.

#include "filters/mailfilter.h"
#include "fuzzcheck.h"
#include "sievelexer.h"

#ifdef TRAVIK_FUZZ_REPLAY
#include "support/sievecompiler.h"
#endif

#include <cstdio>

namespace FilterSieveCheck
{
inline void check(const Travik::MailFilter &filter)
{
    QStringList extensions;
    QString code;
    filter.generateSieveScript(extensions, code);
    QString script;
    if (!extensions.isEmpty()) {
        script = QStringLiteral("require [\"") + extensions.join(QStringLiteral("\", \"")) + QStringLiteral("\"];\n");
    }
    script += code;
    const QString problems = SieveLexer::problems(script, false);
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(problems), script.toUtf8().constData());
    }
    FUZZ_CHECK(problems.isEmpty(), "the Sieve text is well formed");
#ifdef TRAVIK_FUZZ_REPLAY
    const QString complaints = TravikTest::sieveCompilerComplaints(script);
    if (!complaints.isEmpty()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(complaints), script.toUtf8().constData());
    }
    FUZZ_CHECK(complaints.isEmpty(), "the Sieve text compiles");
#endif
}
}
