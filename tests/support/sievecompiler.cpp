#include "support/sievecompiler.h"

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

// Runs sieve-test on the script file and the message; it takes the compiled
// binary beside the script when that is newer, else compiles the script.
QString runSieveTest(const QString &scriptPath, const QByteArray &message)
{
    if (sievecPath().isEmpty()) {
        return QStringLiteral("error: sieve-test was not found (package dovecot-sieve)");
    }
    const QString sieveTest = sievecPath().left(sievecPath().lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("sieve-test");
    QTemporaryDir dir;
    openToOthers(dir.path(), true);
    const QString messagePath = dir.filePath(QStringLiteral("message.eml"));
    if (!writeFile(messagePath, message)) {
        return QStringLiteral("error: cannot write %1").arg(messagePath);
    }
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
                          QStringLiteral("mail_location=maildir:") + dir.filePath(QStringLiteral("Maildir"))};
    if (::geteuid() == 0) {
        // The mail tools refuse to work as root.
        arguments << QStringLiteral("-o") << QStringLiteral("mail_uid=nobody") << QStringLiteral("-o")
                  << QStringLiteral("mail_gid=nogroup") << QStringLiteral("-o") << QStringLiteral("first_valid_uid=0");
    }
    arguments << QStringLiteral("-x") << QStringLiteral("+editheader") << scriptPath << messagePath;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(sieveTest, arguments);
    if (!process.waitForFinished(30000)) {
        return QStringLiteral("error: sieve-test did not run: ") + process.errorString();
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QStringLiteral("error: ") + output + QString::fromUtf8(process.readAllStandardError());
    }
    return output.trimmed();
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
