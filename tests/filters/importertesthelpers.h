#pragma once

// Shared by the importer tests: one line per imported filter, so that a
// fixture's expected result reads as a table.
//
//   name: all|any|every [field function contents; ...] -> [action=argument; ...] flags
//
// Flags, in this order: "in" (incoming), "manual" (on request), "out"
// (outgoing), "stop" (stops later filters), "off" (disabled). A folder
// argument is shown as its path when the folder exists.

#include "filters/filteraction.h"
#include "filters/filterimporterabstract.h"
#include "filters/mailfilter.h"
#include "search/searchpattern.h"

#include <QStringList>

namespace ImporterTest
{
inline QString describe(const Travik::MailFilter &filter)
{
    using Travik::SearchPattern;
    QString op;
    switch (filter.pattern()->matchOperator()) {
    case SearchPattern::MatchAllOf:
        op = QStringLiteral("all");
        break;
    case SearchPattern::MatchAnyOf:
        op = QStringLiteral("any");
        break;
    case SearchPattern::MatchAllMessages:
        op = QStringLiteral("every");
        break;
    }
    QStringList rules;
    for (const Travik::SearchRule::Ptr &rule : *filter.pattern()) {
        rules.append(QString::fromLatin1(rule->field()) + QLatin1Char(' ')
                     + QString::fromLatin1(Travik::SearchRule::functionConfigName(rule->function())) + QLatin1Char(' ') + rule->contents());
    }
    QStringList actions;
    for (const Travik::FilterAction *action : *filter.actions()) {
        const QString argument = action->argsAsStringReal();
        actions.append(argument.isEmpty() ? action->name() : action->name() + QLatin1Char('=') + argument);
    }
    QStringList flags;
    if (filter.applyOnInbound()) {
        flags.append(QStringLiteral("in"));
    }
    if (filter.applyOnExplicit()) {
        flags.append(QStringLiteral("manual"));
    }
    if (filter.applyOnOutbound()) {
        flags.append(QStringLiteral("out"));
    }
    if (filter.stopProcessingHere()) {
        flags.append(QStringLiteral("stop"));
    }
    if (!filter.isEnabled()) {
        flags.append(QStringLiteral("off"));
    }
    return filter.name() + QLatin1String(": ") + op + QLatin1String(" [") + rules.join(QLatin1String("; ")) + QLatin1String("] -> [")
        + actions.join(QLatin1String("; ")) + QLatin1String("] ") + flags.join(QLatin1Char(','));
}

// The filters described, then deleted.
inline QStringList takeDescribed(const QList<Travik::MailFilter *> &filters)
{
    QStringList lines;
    for (const Travik::MailFilter *filter : filters) {
        lines.append(describe(*filter));
    }
    qDeleteAll(filters);
    return lines;
}

// The report as "name: outcome" lines ("file" for the whole file).
inline QStringList reportSummary(const Travik::FilterImporterAbstract &importer)
{
    QStringList lines;
    for (const Travik::FilterImporterAbstract::ReportEntry &entry : importer.report()) {
        QString outcome;
        switch (entry.outcome) {
        case Travik::FilterImporterAbstract::NotImported:
            outcome = QStringLiteral("not imported");
            break;
        case Travik::FilterImporterAbstract::ImportedDisabled:
            outcome = QStringLiteral("disabled");
            break;
        case Travik::FilterImporterAbstract::ImportedIncomplete:
            outcome = QStringLiteral("incomplete");
            break;
        }
        lines.append((entry.filterName.isEmpty() ? QStringLiteral("file") : entry.filterName) + QLatin1String(": ") + outcome);
    }
    return lines;
}
}
