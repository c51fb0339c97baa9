#include "support/sievecompiler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace
{
QString sievecPath()
{
    return QStringLiteral(TRAVIK_SIEVEC);
}

// sieve-test may run as another user (below): everything it reads must be
// readable and the folders it works in writable by that user.
void openToOthers(const QString &path, bool folder)
{
    QFile::setPermissions(path,
                          folder ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::WriteOther | QFileDevice::ExeOther
                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return false;
    }
    file.close();
    openToOthers(path, false);
    return true;
}

// Compiles the script file into the binary beside it; the compiler's
// complaints, empty when it compiled without error or warning.
QString compile(const QString &source, const QString &binary)
{
    if (sievecPath().isEmpty()) {
        return QStringLiteral("sievec was not found when the build was configured (package dovecot-sieve)");
    }
    QProcess sievec;
    sievec.setProcessChannelMode(QProcess::MergedChannels);
    sievec.start(sievecPath(), {QStringLiteral("-c"), QStringLiteral("/dev/null"), QStringLiteral("-x"), QStringLiteral("+editheader"), source, binary});
    if (!sievec.waitForFinished(30000)) {
        return QStringLiteral("sievec did not run: ") + sievec.errorString();
    }
    const QString output = QString::fromUtf8(sievec.readAll());
    if (sievec.exitStatus() != QProcess::NormalExit || sievec.exitCode() != 0 || output.contains(QLatin1String("warning"))) {
        return output.isEmpty() ? QStringLiteral("exit code %1").arg(sievec.exitCode()) : output;
    }
    return QString();
}

// One of the mail tools beside sievec.
QString mailToolPath(const char *name)
{
    return sievecPath().left(sievecPath().lastIndexOf(QLatin1Char('/')) + 1) + QLatin1String(name);
}

// Runs a mail tool with its mail in the folder dir; the standard output, or
// a text starting with "error: " when it fails (with strict, also when it
// reports an error and goes on).
QString runMailTool(const char *name, const QTemporaryDir &dir, const QStringList &toolArguments, bool strict)
{
    if (sievecPath().isEmpty()) {
        return QStringLiteral("error: %1 was not found (package dovecot-sieve)").arg(QLatin1String(name));
    }
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
                          QStringLiteral("mail_location=maildir:") + dir.filePath(QStringLiteral("Maildir"))};
    if (::geteuid() == 0) {
        // The mail tools refuse to work as root.
        arguments << QStringLiteral("-o") << QStringLiteral("mail_uid=nobody") << QStringLiteral("-o")
                  << QStringLiteral("mail_gid=nogroup") << QStringLiteral("-o") << QStringLiteral("first_valid_uid=0");
    }
    arguments << QStringLiteral("-x") << QStringLiteral("+editheader") << toolArguments;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(mailToolPath(name), arguments);
    if (!process.waitForFinished(120000)) {
        return QStringLiteral("error: %1 did not run: ").arg(QLatin1String(name)) + process.errorString();
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || (strict && errors.contains(QLatin1String("error"), Qt::CaseInsensitive))) {
        return QStringLiteral("error: ") + output + errors;
    }
    return output;
}

// Runs sieve-test on the script file and the message; it takes the compiled
// binary beside the script when that is newer, else compiles the script.
QString runSieveTest(const QString &scriptPath, const QByteArray &message)
{
    QTemporaryDir dir;
    openToOthers(dir.path(), true);
    const QString messagePath = dir.filePath(QStringLiteral("message.eml"));
    if (!writeFile(messagePath, message)) {
        return QStringLiteral("error: cannot write %1").arg(messagePath);
    }
    const QString output = runMailTool("sieve-test", dir, {scriptPath, messagePath}, false);
    return output.startsWith(QLatin1String("error: ")) ? output : output.trimmed();
}

// The size the mail store gives a message: its lines end in CR LF.
qsizetype storedSize(const QByteArray &message)
{
    return message.size() + message.count('\n') - message.count("\r\n");
}

// Runs sieve-filter, which only reports what it would do, on the script file
// and a mailbox of the messages; the report of each message, in the words of
// sieve-test.
QStringList runSieveFilter(const QString &scriptPath, const QList<QByteArray> &messages)
{
    const auto failed = [&messages](const QString &why) {
        return QStringList(messages.size(), QStringLiteral("error: ") + why);
    };
    QTemporaryDir dir;
    openToOthers(dir.path(), true);
    for (const char *folder : {"Maildir", "Maildir/cur", "Maildir/new", "Maildir/tmp"}) {
        const QString path = dir.filePath(QLatin1String(folder));
        if (!QDir().mkpath(path)) {
            return failed(QStringLiteral("cannot make %1").arg(path));
        }
        // Open to the group as well: the store gives its files the group of
        // a folder whose group may write there, which another user cannot.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                  | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                                  | QFileDevice::ExeOther);
    }
    // The store numbers new messages in the order of their file names.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("Maildir/new/%1.M1P1.travik").arg(1000000000 + i));
        if (!writeFile(path, messages.at(i))) {
            return failed(QStringLiteral("cannot write %1").arg(path));
        }
    }
    const QString output = runMailTool("sieve-filter", dir, {QStringLiteral("-v"), scriptPath, QStringLiteral("INBOX")}, true);
    if (output.startsWith(QLatin1String("error: "))) {
        return failed(output.mid(7));
    }
    // ">> Filtering message:", the message's ID, date, size and subject, then
    // the actions as sieve-test reports them.
    // A line of its own starts each message's part; a subject that holds
    // the same words stands after "Subject:".
    QStringList blocks = QString(QLatin1Char('\n') + output).split(QLatin1String("\n>> Filtering message:\n"));
    blocks.removeFirst();
    if (blocks.size() != messages.size()) {
        return failed(QStringLiteral("sieve-filter reported %1 of %2 messages:\n%3").arg(blocks.size()).arg(messages.size()).arg(output));
    }
    QStringList reports;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QString &block = blocks.at(i);
        const QString size = QStringLiteral("Size:    %1 bytes").arg(storedSize(messages.at(i)));
        const qsizetype actions = block.indexOf(QLatin1String("Performed actions:"));
        if (!block.contains(size) || actions < 0) {
            return failed(QStringLiteral("sieve-filter reported message %1 out of order:\n%2").arg(i).arg(block));
        }
        reports.append(block.mid(actions).trimmed());
    }
    return reports;
}
}

QString TravikTest::sieveCompilerComplaints(const QString &script)
{
    return CompiledSieveScript(script).complaints();
}

QString TravikTest::sieveTestActions(const QString &script, const QByteArray &message)
{
    QTemporaryDir dir;
    openToOthers(dir.path(), true);
    const QString scriptPath = dir.filePath(QStringLiteral("test.sieve"));
    if (!writeFile(scriptPath, script.toUtf8())) {
        return QStringLiteral("error: cannot write %1").arg(scriptPath);
    }
    return runSieveTest(scriptPath, message);
}

TravikTest::CompiledSieveScript::CompiledSieveScript(const QString &script)
{
    openToOthers(mDir.path(), true);
    const QString source = mDir.filePath(QStringLiteral("test.sieve"));
    if (!writeFile(source, script.toUtf8())) {
        mComplaints = QStringLiteral("cannot write %1").arg(source);
        return;
    }
    const QString binary = mDir.filePath(QStringLiteral("test.svbin"));
    mComplaints = compile(source, binary);
    openToOthers(binary, false);
}

QString TravikTest::CompiledSieveScript::complaints() const
{
    return mComplaints;
}

QString TravikTest::CompiledSieveScript::actions(const QByteArray &message) const
{
    if (!mComplaints.isEmpty()) {
        return QStringLiteral("error: ") + mComplaints;
    }
    return runSieveTest(mDir.filePath(QStringLiteral("test.sieve")), message);
}

QStringList TravikTest::CompiledSieveScript::actionsOfEach(const QList<QByteArray> &messages) const
{
    if (!mComplaints.isEmpty()) {
        return QStringList(messages.size(), QStringLiteral("error: ") + mComplaints);
    }
    return runSieveFilter(mDir.filePath(QStringLiteral("test.sieve")), messages);
}
