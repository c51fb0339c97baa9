#pragma once

// What the importer harnesses check of every filter an importer kept: it
// never acts on every message unless its own program did (a pattern without
// rules must say "all messages"), holds no rule that cannot be evaluated and
// no more rules and actions than a filter can store, and its Sieve text is
// well formed (and compiles, in the replay run).

#include "filters/filteraction.h"
#include "filters/filterimporterabstract.h"
#include "filters/mailfilter.h"
#include "filtersievecheck.h"
#include "fuzzcheck.h"
#include "search/searchpattern.h"

#include <QDataStream>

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
}
