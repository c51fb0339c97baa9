#pragma once

// The filters of a heavy user's set, for the benchmarks of the filter
// dialog and the filter file: four rules and three actions each (real sets
// brought over from other programs average under two rules).

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "search/searchpattern.h"
#include "search/searchrule.h"

#include <QList>

namespace TravikBench
{
// Filter number i: it files the mail of one mailing list, sent by one
// sender to one team and not marked urgent, into the folder, marked read
// and with a header naming the list.
inline Travik::MailFilter *heavyFilter(int i, qint64 folder)
{
    using Travik::SearchRule;
    const auto action = [](const QString &name, const QString &args) {
        Travik::FilterAction *created = Travik::FilterManager::filterActionDict()->value(name)->create();
        created->argsFromString(args);
        return created;
    };
    auto *filter = new Travik::MailFilter;
    filter->pattern()->setName(QStringLiteral("Filter for the mailing list number %1").arg(i));
    filter->pattern()->append(SearchRule::createInstance("List-Id", SearchRule::FuncContains, QStringLiteral("list%1.example.org").arg(i)));
    filter->pattern()->append(SearchRule::createInstance("From", SearchRule::FuncContains, QStringLiteral("sender%1@example.com").arg(i)));
    filter->pattern()->append(SearchRule::createInstance("<recipients>", SearchRule::FuncContains, QStringLiteral("team%1@example.org").arg(i)));
    filter->pattern()->append(SearchRule::createInstance("Subject", SearchRule::FuncContainsNot, QStringLiteral("[urgent %1]").arg(i)));
    filter->actions()->append(action(QStringLiteral("set status"), QStringLiteral("R")));
    filter->actions()->append(action(QStringLiteral("add header"), QStringLiteral("X-Filed-List\tlist%1").arg(i)));
    filter->actions()->append(action(QStringLiteral("transfer"), QString::number(folder)));
    return filter;
}

inline QList<Travik::MailFilter *> heavyFilters(int count, qint64 folder)
{
    QList<Travik::MailFilter *> filters;
    for (int i = 0; i < count; ++i) {
        filters.append(heavyFilter(i, folder));
    }
    return filters;
}
}
