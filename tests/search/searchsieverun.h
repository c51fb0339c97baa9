#pragma once

// Runs the Sieve form of search patterns through a real Sieve interpreter
// (sieve-test): shared by the tests that hold a pattern's Sieve against its
// own matching.

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include "support/sievecompiler.h"
#include "testitems.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace SearchSieveRun
{
// One script with a block per pattern that gives the message the flag
// "p<index>" (a flag is no action, so the interpreter's limit on actions is
// not reached however many patterns select a message).
inline QString scriptOf(const QList<Travik::SearchPattern> &patterns)
{
    QStringList required = {QStringLiteral("imap4flags")};
    QString body;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        QString code;
        patterns.at(i).generateSieveScript(required, code);
        body += code + QStringLiteral(")\n{\n    addflag \"p%1\";\n}\n").arg(i);
    }
    QStringList quotedRequired;
    for (const QString &extension : std::as_const(required)) {
        quotedRequired.append(QLatin1Char('"') + extension + QLatin1Char('"'));
    }
    return QStringLiteral("require [") + quotedRequired.join(QStringLiteral(", ")) + QStringLiteral("];\n") + body;
}

// For each message, the indexes of the patterns whose Sieve selects it. On a
// failure (the script does not compile, sieve-test fails) error says why.
inline QList<QSet<qsizetype>> selections(const QList<Travik::SearchPattern> &patterns, const QList<QByteArray> &messages, QString &error)
{
    // Compiled once for all the messages.
    const TravikTest::CompiledSieveScript script(scriptOf(patterns));
    error = script.complaints();
    if (!error.isEmpty()) {
        return {};
    }
    // One interpreter per message, a few at a time: a table of many messages
    // stays quick on a small machine.
    std::vector<QString> reports(messages.size());
    std::atomic<qsizetype> next = 0;
    std::vector<std::thread> workers;
    const int width = std::clamp(QThread::idealThreadCount(), 1, 4);
    for (int w = 0; w < width; ++w) {
        workers.emplace_back([&] {
            for (qsizetype m = next++; m < messages.size(); m = next++) {
                reports[m] = script.actions(messages.at(m));
            }
        });
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    QList<QSet<qsizetype>> result;
    for (const QString &report : reports) {
        if (report.startsWith(QLatin1String("error: "))) {
            error = report;
            return {};
        }
        QSet<qsizetype> selected;
        const QStringList lines = report.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const qsizetype at = line.indexOf(QLatin1String("add IMAP flags:"));
            if (at < 0) {
                continue;
            }
            const QStringList flags = line.mid(at + 15).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &flag : flags) {
                bool ok = false;
                const qsizetype index = flag.mid(1).toLongLong(&ok);
                if (flag.startsWith(QLatin1Char('p')) && ok) {
                    selected.insert(index);
                }
            }
        }
        result.append(selected);
    }
    return result;
}

// One rule judged on one message, by the rule itself and by its Sieve form.
struct OneRule {
    bool byPattern = false;
    bool bySieve = false;
    QString code;  // the rule's Sieve form, for failure messages
    QString error; // why the Sieve form could not be run
};
inline OneRule judgeOneRule(const QByteArray &field, Travik::SearchRule::Function function, const QString &contents, const QByteArray &raw)
{
    Travik::SearchPattern pattern;
    pattern.append(Travik::SearchRule::createInstance(field, function, contents));
    OneRule result;
    result.byPattern = pattern.matches(SearchTest::itemFromRaw(raw));
    const QList<QSet<qsizetype>> selected = selections({pattern}, {raw}, result.error);
    result.bySieve = result.error.isEmpty() && selected.first().contains(0);
    QStringList required;
    pattern.generateSieveScript(required, result.code);
    return result;
}
}
