// What the Sieve form of the everyday filter set costs a Sieve server, against
// the same filters written plainly by hand: instructions counted by callgrind
// while sieve-filter runs a script over a fixed maildir of generated
// messages, net of an empty script, for each filter alone and for the whole
// set in one script. Instructions rather than time: the processor time of one
// script varies twofold between runs on a shared machine, the count by a few
// parts in a thousand. Only the script's run is counted (the interpreter's
// loop, which also reads the headers a test asks for), not the opening of the
// mailbox. Needs valgrind and sieve-filter (dovecot-sieve), no network.
//
//   build/bench/search/sievecostbench [--jobs=N] [--keep=DIR] [--filters=I,J,...]
//
// --keep writes the maildir and the scripts into DIR and leaves them there.
// --filters counts only the filters of these indexes, alone, and not the
// whole set: a whole run takes the better part of an hour under callgrind.

#include "everydayfilters.h"
#include "sieveflagscript.h"

#include "search/searchpattern.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Travik;

namespace
{
struct Script {
    QString name;
    QString text;
    qint64 instructions = -1;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString plainScript(const QList<EverydayFilters::Filter> &filters)
{
    QString body;
    for (qsizetype i = 0; i < filters.size(); ++i) {
        body += QStringLiteral("if %1\n{\n    addflag \"p%2\";\n}\n").arg(QString::fromUtf8(filters.at(i).plain)).arg(i);
    }
    return SieveFlagScript::requireLine({QStringLiteral("imap4flags"), QStringLiteral("regex")}) + body;
}

bool copyMaildir(const QString &from, const QString &to)
{
    for (const char *sub : {"cur", "new", "tmp"}) {
        if (!QDir().mkpath(to + QLatin1Char('/') + QLatin1String(sub))) {
            return false;
        }
    }
    const QDir cur(from + QStringLiteral("/cur"));
    const QStringList names = cur.entryList(QDir::Files);
    for (const QString &name : names) {
        if (!QFile::copy(cur.filePath(name), to + QStringLiteral("/cur/") + name)) {
            return false;
        }
    }
    return true;
}

// Opens a tree to the user the mail tools run as when this runs as root.
void openToAll(const QString &path)
{
    QFile::setPermissions(path, QFile::Permissions(0x7777));
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            openToAll(entry.filePath());
        } else {
            QFile::setPermissions(entry.filePath(), QFile::Permissions(0x6666));
        }
    }
}

// The instructions of the script's run over the maildir; -1 on a failure,
// with the tools' output on standard error.
qint64 countInstructions(const QString &workDir, const QString &templateMaildir, const QString &scriptPath, const QString &valgrind, const QString &sieveFilter)
{
    const QString maildir = workDir + QStringLiteral("/Maildir");
    if (!copyMaildir(templateMaildir, maildir)) {
        std::fprintf(stderr, "cannot copy the maildir to %s\n", qPrintable(maildir));
        return -1;
    }
    const bool root = ::geteuid() == 0;
    if (root) {
        // The mail tools refuse to run as root; callgrind must write its
        // file as the user they run as.
        openToAll(workDir);
    }
    QStringList arguments;
    QString program = valgrind;
    if (root) {
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        arguments << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup") << QStringLiteral("--clear-groups") << valgrind;
    }
    // sieve-filter runs itself again through doveconf: the counted process is
    // the last one. Without the debugger's pipes: a pipe that an earlier run
    // of another user left under the same process id fails the run.
    arguments << QStringLiteral("--tool=callgrind") << QStringLiteral("--vgdb=no") << QStringLiteral("--trace-children=yes")
              << QStringLiteral("--toggle-collect=sieve_interpreter_continue")
              << QStringLiteral("--callgrind-out-file=") + workDir + QStringLiteral("/callgrind.%p") << sieveFilter << QStringLiteral("-c")
              << QStringLiteral("/dev/null") << QStringLiteral("-o") << QStringLiteral("mail_location=maildir:") + maildir + QStringLiteral(":INDEX=MEMORY")
              << scriptPath << QStringLiteral("INBOX");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), workDir);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(scriptPath), process.readAllStandardError().constData());
        return -1;
    }
    qint64 total = 0;
    const QDir dir(workDir);
    const QStringList outputs = dir.entryList({QStringLiteral("callgrind.*")}, QDir::Files);
    for (const QString &name : outputs) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (line.startsWith("totals:")) {
                total += line.mid(7).trimmed().toLongLong();
            }
        }
    }
    QDir(maildir).removeRecursively();
    return total;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int jobs = 2;
    QString keep;
    QList<qsizetype> chosen;
    const QStringList arguments = app.arguments().mid(1);
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--jobs="))) {
            jobs = std::max(1, argument.mid(7).toInt());
        } else if (argument.startsWith(QLatin1String("--keep="))) {
            keep = argument.mid(7);
        } else if (argument.startsWith(QLatin1String("--filters="))) {
            const QStringList indexes = argument.mid(10).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &index : indexes) {
                bool ok = false;
                const qsizetype i = index.toLongLong(&ok);
                if (!ok || i < 0 || i >= EverydayFilters::filters().size()) {
                    std::fprintf(stderr, "no filter %s\n", qPrintable(index));
                    return 2;
                }
                chosen.append(i);
            }
        } else {
            std::fprintf(stderr, "usage: sievecostbench [--jobs=N] [--keep=DIR] [--filters=I,J,...]\n");
            return 2;
        }
    }
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    const QString sieveFilter = QStandardPaths::findExecutable(QStringLiteral("sieve-filter"));
    if (valgrind.isEmpty() || sieveFilter.isEmpty()) {
        std::printf("skipped: needs valgrind and sieve-filter (dovecot-sieve)\n");
        return 0;
    }

    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    // A temporary directory is open to its owner only; the mail tools, run
    // as another user when this runs as root, must reach the runs below it.
    if (::geteuid() == 0) {
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    const QString templateMaildir = root + QStringLiteral("/template");
    QDir().mkpath(templateMaildir + QStringLiteral("/cur"));
    const QList<QByteArray> messages = EverydayFilters::realisticMessages(true) + EverydayFilters::shapeMessages();
    for (qsizetype m = 0; m < messages.size(); ++m) {
        if (!writeFile(templateMaildir + QStringLiteral("/cur/%1.bench:2,").arg(m + 1, 5, 10, QLatin1Char('0')), messages.at(m))) {
            std::fprintf(stderr, "cannot write the maildir under %s\n", qPrintable(root));
            return 1;
        }
    }

    const QList<EverydayFilters::Filter> &filters = EverydayFilters::filters();
    const QList<SearchPattern> patterns = EverydayFilters::patterns();
    const bool wholeSet = chosen.isEmpty();
    if (wholeSet) {
        for (qsizetype i = 0; i < filters.size(); ++i) {
            chosen.append(i);
        }
    }
    // The empty script, the whole set's (the longest runs first), then each
    // chosen filter's generated and plain scripts.
    std::vector<Script> scripts;
    scripts.push_back({QStringLiteral("empty"), SieveFlagScript::requireLine({QStringLiteral("imap4flags")})});
    if (wholeSet) {
        scripts.push_back({QStringLiteral("set-generated"), SieveFlagScript::scriptOf(patterns)});
        scripts.push_back({QStringLiteral("set-plain"), plainScript(filters)});
    }
    const size_t firstFilter = scripts.size();
    for (const qsizetype i : std::as_const(chosen)) {
        scripts.push_back({QStringLiteral("generated-%1").arg(i), SieveFlagScript::scriptOf({patterns.at(i)})});
        scripts.push_back({QStringLiteral("plain-%1").arg(i), plainScript({filters.at(i)})});
    }
    for (const Script &script : scripts) {
        if (!writeFile(root + QLatin1Char('/') + script.name + QStringLiteral(".sieve"), script.text.toUtf8())) {
            std::fprintf(stderr, "cannot write the scripts under %s\n", qPrintable(root));
            return 1;
        }
    }

    std::atomic<size_t> next = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            for (size_t s = next++; s < scripts.size(); s = next++) {
                const QString workDir = root + QStringLiteral("/run-") + scripts[s].name;
                QDir(workDir).removeRecursively();
                QDir().mkpath(workDir);
                scripts[s].instructions =
                    countInstructions(workDir, templateMaildir, root + QLatin1Char('/') + scripts[s].name + QStringLiteral(".sieve"), valgrind, sieveFilter);
            }
        });
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    if (std::any_of(scripts.cbegin(), scripts.cend(), [](const Script &script) {
            return script.instructions < 0;
        })) {
        return 1;
    }

    const double count = double(messages.size());
    const qint64 empty = scripts[0].instructions;
    const auto perMessage = [&](const Script &script) {
        return double(script.instructions - empty) / count;
    };
    std::printf("%lld messages; instructions per message of each script's run, net of an empty script (%.0f)\n", qlonglong(messages.size()), double(empty) / count);
    std::printf("%-60s %12s %12s %7s\n", "filter", "generated", "plain", "ratio");
    double worst = 0;
    for (qsizetype c = 0; c < chosen.size(); ++c) {
        const double generated = perMessage(scripts[firstFilter + 2 * c]);
        const double plain = perMessage(scripts[firstFilter + 2 * c + 1]);
        const double ratio = generated / std::max(plain, 1.0);
        worst = std::max(worst, ratio);
        std::printf("%-60s %12.0f %12.0f %6.2fx\n", filters.at(chosen.at(c)).name, generated, plain, ratio);
    }
    std::printf("largest ratio of one filter: %.2fx\n", worst);
    if (wholeSet) {
        const Script &set = scripts[1];
        const Script &setPlain = scripts[2];
        std::printf("%-60s %12.0f %12.0f %6.2fx\n", "whole set", perMessage(set), perMessage(setPlain), perMessage(set) / std::max(perMessage(setPlain), 1.0));
        std::printf("script sizes %lld and %lld bytes\n", qlonglong(set.text.toUtf8().size()), qlonglong(setPlain.text.toUtf8().size()));
    }
    return 0;
}
