#pragma once

// Runs the Sieve form of search patterns through a real Sieve interpreter
// (sieve-test): shared by the tests that hold a pattern's Sieve against its
// own matching.

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include "support/sievecompiler.h"
#include "sieveflagscript.h"
#include "testitems.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace SearchSieveRun
{
// One script with a block per pattern that flags what it selects.
using SieveFlagScript::scriptOf;

// For each message, the indexes of the flags "p<index>" that the script
// gives it. On a failure (the script does not compile, sieve-test fails)
// error says why.
inline QList<QSet<qsizetype>> flagsOfEach(const QString &text, const QList<QByteArray> &messages, QString &error)
{
    // Compiled once for all the messages.
    const TravikTest::CompiledSieveScript script(text);
    error = script.complaints();
    if (!error.isEmpty()) {
        return {};
    }
    // One interpreter for a share of the messages, a few at a time: a table
    // of many messages stays quick on a small machine.
    const qsizetype width = std::min<qsizetype>(std::clamp(QThread::idealThreadCount(), 1, 4), messages.size());
    std::vector<QStringList> shares(width);
    std::vector<std::thread> workers;
    for (qsizetype w = 0; w < width; ++w) {
        workers.emplace_back([&, w] {
            shares[w] = script.actionsOfEach(messages.mid(w * messages.size() / width, (w + 1) * messages.size() / width - w * messages.size() / width));
        });
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    QStringList reports;
    for (const QStringList &share : shares) {
        reports += share;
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

// For each message, the indexes of the patterns whose Sieve selects it. On a
// failure error says why. The server takes a script of at most 1 MiB: many
// patterns run in several scripts.
inline QList<QSet<qsizetype>> selections(const QList<Travik::SearchPattern> &patterns, const QList<QByteArray> &messages, QString &error)
{
    constexpr qsizetype maximumScript = 960 * 1024;
    QList<QSet<qsizetype>> result(messages.size());
    qsizetype first = 0;
    while (first < patterns.size()) {
        qsizetype count = patterns.size() - first;
        QString text = scriptOf(patterns.mid(first, count));
        while (count > 1 && text.toUtf8().size() > maximumScript) {
            count /= 2;
            text = scriptOf(patterns.mid(first, count));
        }
        const QList<QSet<qsizetype>> some = flagsOfEach(text, messages, error);
        if (!error.isEmpty()) {
            return {};
        }
        for (qsizetype m = 0; m < messages.size(); ++m) {
            for (const qsizetype index : some.at(m)) {
                result[m].insert(first + index);
            }
        }
        first += count;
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

// A rule and the message it is judged on.
struct RuleCase {
    QByteArray field;
    Travik::SearchRule::Function function = Travik::SearchRule::FuncNone;
    QString contents;
    QByteArray raw;
};

inline QByteArray caseKey(const RuleCase &rule)
{
    return rule.field + '\0' + QByteArray::number(int(rule.function)) + '\0' + rule.contents.toUtf8() + '\0' + rule.raw;
}

// Judgements made ahead, by case.
inline QHash<QByteArray, OneRule> &judgedAhead()
{
    static QHash<QByteArray, OneRule> judged;
    return judged;
}

// Judges the rules of a table at once, in one script of them all run over all
// their messages, so that judgeOneRule() finds each one made: a table of many
// rows needs one run of the interpreter, not one a row.
inline void judgeAhead(const QList<RuleCase> &cases)
{
    QList<Travik::SearchPattern> patterns;
    QList<QByteArray> messages;
    for (const RuleCase &rule : cases) {
        Travik::SearchPattern pattern;
        pattern.append(Travik::SearchRule::createInstance(rule.field, rule.function, rule.contents));
        patterns.append(pattern);
        messages.append(rule.raw);
    }
    QString error;
    const QList<QSet<qsizetype>> selected = selections(patterns, messages, error);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        OneRule result;
        result.byPattern = patterns.at(i).matches(SearchTest::itemFromRaw(messages.at(i)));
        result.error = error;
        result.bySieve = error.isEmpty() && selected.at(i).contains(i);
        QStringList required;
        patterns.at(i).generateSieveScript(required, result.code);
        judgedAhead().insert(caseKey(cases.at(i)), result);
    }
}

inline OneRule judgeOneRule(const QByteArray &field, Travik::SearchRule::Function function, const QString &contents, const QByteArray &raw)
{
    const auto ahead = judgedAhead().constFind(caseKey({field, function, contents, raw}));
    if (ahead != judgedAhead().constEnd()) {
        return *ahead;
    }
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
