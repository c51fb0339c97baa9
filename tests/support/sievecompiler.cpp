#include "support/sievecompiler.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

QString TravikTest::sieveCompilerComplaints(const QString &script)
{
    if (QStringLiteral(TRAVIK_SIEVEC).isEmpty()) {
        return QStringLiteral("sievec was not found when the build was configured (package dovecot-sieve)");
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("test.sieve"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write %1").arg(source);
    }
    file.write(script.toUtf8());
    file.close();
    QProcess sievec;
    sievec.setProcessChannelMode(QProcess::MergedChannels);
    sievec.start(QStringLiteral(TRAVIK_SIEVEC),
                 {QStringLiteral("-c"), QStringLiteral("/dev/null"), QStringLiteral("-x"), QStringLiteral("+editheader"), source,
                  dir.filePath(QStringLiteral("test.svbin"))});
    if (!sievec.waitForFinished(30000)) {
        return QStringLiteral("sievec did not run: ") + sievec.errorString();
    }
    const QString output = QString::fromUtf8(sievec.readAll());
    if (sievec.exitStatus() != QProcess::NormalExit || sievec.exitCode() != 0 || output.contains(QLatin1String("warning"))) {
        return output.isEmpty() ? QStringLiteral("exit code %1").arg(sievec.exitCode()) : output;
    }
    return QString();
}

QString TravikTest::sieveTestActions(const QString &script, const QByteArray &message)
{
    const QString sievec = QStringLiteral(TRAVIK_SIEVEC);
    if (sievec.isEmpty()) {
        return QStringLiteral("error: sieve-test was not found (package dovecot-sieve)");
    }
    const QString sieveTest = sievec.left(sievec.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("sieve-test");
    QTemporaryDir dir;
    // sieve-test may run as another user (below): everything it reads must be
    // readable and its home writable by that user.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString scriptPath = dir.filePath(QStringLiteral("test.sieve"));
    const QString messagePath = dir.filePath(QStringLiteral("message.eml"));
    for (const auto &[path, bytes] : {std::pair{scriptPath, script.toUtf8()}, std::pair{messagePath, message}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return QStringLiteral("error: cannot write %1").arg(path);
        }
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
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
