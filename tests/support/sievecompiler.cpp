#include "support/sievecompiler.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
