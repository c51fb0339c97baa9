#pragma once

// What the importer harnesses check of every filter an importer kept: it
// never acts on every message unless its own program did (a pattern without
// rules must say "all messages"), holds no rule that cannot be evaluated (a
// regular expression compiles) and no more rules and actions than a filter
// can store, and its Sieve text is well formed (and compiles, in the replay
// run). importFile() also checks that the foreign file is never written.

#include "filters/filteraction.h"
#include "filters/filterimporterabstract.h"
#include "filters/mailfilter.h"
#include "filtersievecheck.h"
#include "fuzzcheck.h"
#include "search/searchpattern.h"

#include <QDataStream>
#include <QFile>
#include <QRegularExpression>

namespace ImporterCheck
{
inline QByteArray streamForm(const QList<Travik::MailFilter *> &filters)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const Travik::MailFilter *filter : filters) {
        stream << *filter;
    }
    return bytes;
}

inline void checkFilters(const Travik::FilterImporterAbstract &importer)
{
    using Travik::SearchPattern;
    const QList<Travik::MailFilter *> filters = importer.importFilter();
    FUZZ_CHECK(filters.size() <= Travik::FilterImporterAbstract::maximumFilterCount(), "the number of filters is bounded");
    for (const Travik::MailFilter *filter : filters) {
        const SearchPattern *pattern = filter->pattern();
        FUZZ_CHECK(!pattern->isEmpty() || pattern->matchOperator() == SearchPattern::MatchAllMessages || filter->actions()->isEmpty(),
                   "a filter without rules acts on every message only when its source did");
        FUZZ_CHECK(pattern->size() <= SearchPattern::filterRulesMaximumSize(), "rules are not more than a filter stores");
        FUZZ_CHECK(filter->actions()->size() <= Travik::MailFilter::filterActionsMaximumSize(), "actions are not more than a filter stores");
        for (const Travik::SearchRule::Ptr &rule : *pattern) {
            FUZZ_CHECK(!rule->isEmpty() && rule->function() != Travik::SearchRule::FuncNone, "every rule can be evaluated");
            if (rule->function() == Travik::SearchRule::FuncRegExp || rule->function() == Travik::SearchRule::FuncNotRegExp) {
                // A negated expression that does not compile holds for every message.
                FUZZ_CHECK(QRegularExpression(rule->contents(), QRegularExpression::CaseInsensitiveOption).isValid(),
                           "every regular expression compiles");
            }
        }
        for (const Travik::FilterAction *action : *filter->actions()) {
            FUZZ_CHECK(!action->isEmpty(), "every action has its parameter");
        }
        FilterSieveCheck::check(*filter);
    }
    for (const Travik::FilterImporterAbstract::ReportEntry &entry : importer.report()) {
        FUZZ_CHECK(!entry.reason.isEmpty(), "every report line gives a reason");
    }
}

// Writes the input into a file of the harness's work folder, imports it with
// Importer (constructed on the opened QFile, as the import flow does), checks
// the kept filters and that the file is unchanged afterwards.
template<typename Importer>
int importFile(const char *harness, const uint8_t *data, size_t size)
{
    static const bool initialized = (FuzzCheck::startApplication(harness), true);
    Q_UNUSED(initialized);
    static const QString path = FuzzCheck::workFolder(harness) + QStringLiteral("/input");
    const QByteArray input = FuzzCheck::bytes(data, size);
    if (!FuzzCheck::writeFile(path, input)) {
        return 0;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return 0;
        }
        const Importer importer(&file);
        checkFilters(importer);
        (void)importer.reportLines();
        qDeleteAll(importer.importFilter());
    }
    FUZZ_CHECK(FuzzCheck::readFile(path) == input, "the foreign file is not written");
    return 0;
}
}
