// Runs command lines under the shells the actions use: each line in a
// subshell of one shell process, in a folder of its own, with its value
// bound, so that many rows cost a few processes.
#pragma once

#include "filters/shellplaceholders_p.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace TravikTest
{
using namespace Qt::StringLiterals;

inline const QString kVariable = u"TRAVIK_TEST_VALUE"_s;

inline const QRegularExpression &placeholder()
{
    static const QRegularExpression pattern(u"%\\{v\\}"_s);
    return pattern;
}

// The file of a part, holding the value, for a text that names one as %0.
inline const QString kPartVariable = u"TRAVIK_TEST_PART"_s;

inline const QRegularExpression &valueOrPart()
{
    static const QRegularExpression pattern(u"%\\{v\\}|%(0)"_s);
    return pattern;
}

inline std::optional<QString> substitute(const QString &command, QString *refusal = nullptr, const QRegularExpression &pattern = placeholder())
{
    return Travik::substituteShellPlaceholders(
        command,
        pattern,
        [](const QRegularExpressionMatch &) {
            return kVariable;
        },
        refusal);
}

// The shells a command line is tried with: Debian's /bin/sh, and bash as
// /bin/sh is elsewhere. Empty when dash is missing.
inline QList<QStringList> posixShells()
{
    const QString dash = QStandardPaths::findExecutable(u"dash"_s);
    if (dash.isEmpty()) {
        return {};
    }
    return {{dash, u"-c"_s}, {u"bash"_s, u"--posix"_s, u"-c"_s}};
}

// The command line started by shell in folder with the value bound, and
// with environment added.
inline std::unique_ptr<QProcess> startIn(const QStringList &shell, const QString &folder, const QString &commandLine, const QString &value,
                                  const QProcessEnvironment &added = {}, const QString &input = QProcess::nullDevice())
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kVariable, value);
    environment.insert(added);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder);
    process->setStandardInputFile(input);
    process->start(shell.first(), shell.mid(1) << commandLine);
    return process;
}

// What the process wrote to standard output once it ended.
inline QByteArray finished(QProcess &process)
{
    if (!process.waitForFinished()) {
        process.kill();
        return "<timeout>";
    }
    return process.readAllStandardOutput();
}

inline QByteArray runIn(const QStringList &shell, const QString &folder, const QString &commandLine, const QString &value,
                 const QProcessEnvironment &added = {}, const QString &input = QProcess::nullDevice())
{
    return finished(*startIn(shell, folder, commandLine, value, added, input));
}

// Command lines run by one process of a shell, each in a subshell of its own,
// in a folder of its own holding one file (for a glob to find), with its
// value bound. Each line reaches the shell as a single-quoted word that eval
// reads, so that no line's syntax can reach into the next; starting a shell
// for each line cost far more than the lines themselves.
class ShellBatch
{
public:
    struct Job {
        QString line;
        QString value;
    };
    struct Outcome {
        QByteArray output; // standard output
        QByteArray errors; // standard error
        bool marker = false; // the line created the file M in its folder
        bool ended = false;
    };

    // Runs every job of jobs under each shell, the shells at once; the
    // outcomes in the order of shells, then of jobs. Each shell's jobs are
    // split between two processes: the slower shell then no longer runs
    // alone once the faster one is done.
    static QList<QList<Outcome>> run(const QList<QStringList> &shells, const QList<Job> &jobs)
    {
        constexpr qsizetype kProcessesPerShell = 2;
        QTemporaryDir root;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (qsizetype s = 0; s < shells.size(); ++s) {
            const QString folder = root.filePath(QString::number(s));
            QDir().mkpath(folder);
            QList<QByteArray> scripts(kProcessesPerShell);
            for (qsizetype k = 0; k < jobs.size(); ++k) {
                const QString jobFolder = folder + u'/' + QString::number(k);
                QDir().mkpath(jobFolder);
                if (QFile file(jobFolder + u"/f"_s); !file.open(QIODevice::WriteOnly)) {
                    return {};
                }
                // The value also as a part file, and as what the line reads on standard input.
                if (QFile file(jobFolder + u".part"_s); !file.open(QIODevice::WriteOnly) || file.write(jobs.at(k).value.toUtf8()) < 0) {
                    return {};
                }
                scripts[k * kProcessesPerShell / jobs.size()] += "( " + kVariable.toUtf8() + "=" + singleQuoted(jobs.at(k).value) + "; "
                    + kPartVariable.toUtf8() + "=" + singleQuoted(jobFolder + u".part"_s) + "; export " + kVariable.toUtf8() + " "
                    + kPartVariable.toUtf8() + "\ncd " + singleQuoted(jobFolder) + " && eval " + singleQuoted(jobs.at(k).line) + "\n) >"
                    + singleQuoted(jobFolder + u".out"_s) + " 2>" + singleQuoted(jobFolder + u".err"_s) + " <" + singleQuoted(jobFolder + u".part"_s)
                    + "\n: >" + singleQuoted(jobFolder + u".end"_s) + "\n";
            }
            for (qsizetype p = 0; p < kProcessesPerShell; ++p) {
                QFile driver(folder + u'-' + QString::number(p) + u".sh"_s);
                if (!driver.open(QIODevice::WriteOnly) || driver.write(scripts.at(p)) != scripts.at(p).size()) {
                    return {};
                }
                driver.close();
                QStringList arguments = shells.at(s).mid(1);
                arguments.removeAll(u"-c"_s);
                auto process = std::make_unique<QProcess>();
                process->setStandardInputFile(QProcess::nullDevice());
                process->setProcessChannelMode(QProcess::ForwardedChannels);
                process->start(shells.at(s).first(), arguments << driver.fileName());
                processes.push_back(std::move(process));
            }
        }
        for (const std::unique_ptr<QProcess> &process : processes) {
            if (!process->waitForFinished(240 * 1000)) {
                process->kill();
                process->waitForFinished();
            }
        }
        QList<QList<Outcome>> outcomes;
        for (qsizetype s = 0; s < shells.size(); ++s) {
            QList<Outcome> shellOutcomes;
            for (qsizetype k = 0; k < jobs.size(); ++k) {
                const QString jobFolder = root.filePath(QString::number(s) + u'/' + QString::number(k));
                Outcome outcome;
                outcome.output = readAll(jobFolder + u".out"_s);
                outcome.errors = readAll(jobFolder + u".err"_s);
                outcome.marker = QFile::exists(jobFolder + u"/M"_s);
                outcome.ended = QFile::exists(jobFolder + u".end"_s);
                shellOutcomes.append(outcome);
            }
            outcomes.append(shellOutcomes);
        }
        return outcomes;
    }

private:
    static QByteArray singleQuoted(const QString &text)
    {
        return "'" + text.toUtf8().replace("'", "'\\''") + "'";
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The rows of a data table run at once: its data function adds the line
// of each row that is run, and the first row that asks runs them all under
// the shells given.
class BatchedRows
{
public:
    void add(const QString &tag, const QString &line, const QString &value)
    {
        mIndex.insert(tag, mJobs.size());
        mJobs.append({line, value});
        mOutcomes.clear();
    }

    // The row's outcome under each shell, in their order.
    QList<ShellBatch::Outcome> outcomes(const QList<QStringList> &shells, const QString &tag)
    {
        if (mOutcomes.isEmpty()) {
            mOutcomes = ShellBatch::run(shells, mJobs);
        }
        QList<ShellBatch::Outcome> row;
        const qsizetype index = mIndex.value(tag, -1);
        for (const QList<ShellBatch::Outcome> &shell : std::as_const(mOutcomes)) {
            row.append(index < 0 ? ShellBatch::Outcome() : shell.at(index));
        }
        return row;
    }

private:
    QHash<QString, qsizetype> mIndex;
    QList<ShellBatch::Job> mJobs;
    QList<QList<ShellBatch::Outcome>> mOutcomes;
};
}
