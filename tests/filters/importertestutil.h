#pragma once

// Shared by the importer tests: a filter and an importer's report written as
// short lines that a table row can state.

#include "filters/filteraction.h"
#include "filters/filterimporterabstract.h"
#include "filters/filterimporterpathcache.h"
#include "filters/mailfilter.h"

#include "support/foldertree.h"
#include "support/testhost.h"

#include "ombrel/collection.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace ImporterTest
{
// "name | operator | rule; rule | action; action | flags": a rule is
// "field function contents", an action "name(argument)" with a folder shown
// as "@" and its path in folders (a folder path that named no folder stays as
// it was read), the flags those of "in ex out stop off" that hold (incoming,
// explicit runs, outgoing, stops later filters, disabled).
inline QString describe(const Travik::MailFilter &filter, const QHash<QString, Ombrel::Collection> &folders)
{
    using Travik::SearchPattern;
    using Travik::SearchRule;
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
    for (const SearchRule::Ptr &rule : *filter.pattern()) {
        rules.append(QString::fromLatin1(rule->field()) + QLatin1Char(' ') + QString::fromLatin1(SearchRule::functionConfigName(rule->function()))
                     + QLatin1Char(' ') + rule->contents());
    }
    QStringList actions;
    for (const Travik::FilterAction *action : *filter.actions()) {
        QString argument = action->argsAsString();
        for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
            if (argument == QString::number(it.value().id())) {
                argument = QLatin1Char('@') + it.key();
                break;
            }
        }
        actions.append(action->name() + QLatin1Char('(') + argument + QLatin1Char(')'));
    }
    QStringList flags;
    if (filter.applyOnInbound()) {
        flags.append(QStringLiteral("in"));
    }
    if (filter.applyOnExplicit()) {
        flags.append(QStringLiteral("ex"));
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
    return filter.name() + QLatin1String(" | ") + op + QLatin1String(" | ") + rules.join(QLatin1String("; ")) + QLatin1String(" | ")
        + actions.join(QLatin1String("; ")) + QLatin1String(" | ") + flags.join(QLatin1Char(','));
}

inline QStringList describe(const QList<Travik::MailFilter *> &filters, const QHash<QString, Ombrel::Collection> &folders)
{
    QStringList lines;
    for (const Travik::MailFilter *filter : filters) {
        lines.append(describe(*filter, folders));
    }
    return lines;
}

// "name: outcome" per report entry ("not imported", "disabled",
// "incomplete"); an entry about the whole file reads "file: ..." likewise.
inline QStringList outcomes(const Travik::FilterImporterAbstract &importer)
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

// Owns the filters an importer handed over.
struct Imported {
    QList<Travik::MailFilter *> filters;
    Imported() = default;
    explicit Imported(const QList<Travik::MailFilter *> &list)
        : filters(list)
    {
    }
    Imported(const Imported &) = delete;
    Imported &operator=(const Imported &) = delete;
    ~Imported() { qDeleteAll(filters); }
};

// The folders of TravikTest::seedFolderTree() (more from seedMore, which may
// add to the store and the map) with a test host over them, so that the
// importers' folder paths resolve; no answer of an earlier import is kept.
struct Setup {
    QHash<QString, Ombrel::Collection> folders;
    std::unique_ptr<TravikTest::TestHost> host;

    void start(const std::function<void(QHash<QString, Ombrel::Collection> &)> &seedMore = {})
    {
        folders = TravikTest::seedFolderTree();
        if (seedMore) {
            seedMore(folders);
        }
        host = std::make_unique<TravikTest::TestHost>();
        Travik::FilterImporterPathCache::self()->clear();
    }
    void stop() { host.reset(); }
};

// Writes bytes into the file and opens it for reading, as the import flow
// hands a chosen file over.
inline bool writeAndOpen(QFile &file, const QByteArray &bytes)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    file.write(bytes);
    file.close();
    return file.open(QIODevice::ReadOnly);
}

// An Importer made over a file holding bytes (the further arguments follow
// the file); the importers read the whole file while they are made, so the
// file is gone afterwards. Null when the file cannot be written.
template<typename Importer, typename... Arguments>
std::unique_ptr<Importer> importBytes(const QByteArray &bytes, Arguments... arguments)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("input")));
    if (!dir.isValid() || !writeAndOpen(file, bytes)) {
        return {};
    }
    return std::make_unique<Importer>(&file, arguments...);
}

// A table row's check of what the importer read: the filters it hands over
// (described, then deleted), its report, and the names of the filters it
// left out as empty.
inline void compareImport(const Travik::FilterImporterAbstract &importer, const QHash<QString, Ombrel::Collection> &folders,
                          const QStringList &filters, const QStringList &report, const QStringList &empty = {})
{
    const Imported imported(importer.importFilter());
    QCOMPARE(describe(imported.filters, folders), filters);
    QCOMPARE(outcomes(importer), report);
    QCOMPARE(importer.emptyFilter(), empty);
}
}
