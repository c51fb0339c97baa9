/*
 * Runs child programs by turning argument lists, shell text and channel modes into QProcess calls,
 * with a blocking run built on start and wait.
 */
#include "zvcoreaddons/zvprocess.h"

ZvProcess::ZvProcess(QObject *parent)
    : QProcess(parent)
{
}

ZvProcess::~ZvProcess()
{
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished();
    }
}

void ZvProcess::setOutputChannelMode(OutputChannelMode mode)
{
    // The cast is valid because each enumerator takes its value from the QProcess one.
    QProcess::setProcessChannelMode(static_cast<QProcess::ProcessChannelMode>(mode));
}

ZvProcess::OutputChannelMode ZvProcess::outputChannelMode() const
{
    return static_cast<OutputChannelMode>(QProcess::processChannelMode());
}

void ZvProcess::setProgram(const QStringList &argv)
{
    if (argv.isEmpty()) {
        QProcess::setProgram(QString());
        setArguments({});
        return;
    }
    QProcess::setProgram(argv.first());
    setArguments(argv.mid(1));
}

void ZvProcess::setProgram(const QString &exe, const QStringList &args)
{
    QProcess::setProgram(exe);
    setArguments(args);
}

void ZvProcess::setShellCommand(const QString &cmd)
{
    // The whole text is one argument after -c, so quoting and expansion are left to the shell.
    setProgram(shellProgram(), {QStringLiteral("-c"), cmd});
}

QStringList ZvProcess::program() const
{
    QStringList argv = arguments();
    argv.prepend(QProcess::program());
    return argv;
}

int ZvProcess::execute(int msecs)
{
    start();
    // Any negative limit becomes -1, QProcess's value for no limit. Starting and finishing each
    // get the full limit, so execute(1000) can wait nearly two seconds.
    if (!waitForStarted(msecs < 0 ? -1 : msecs)) {
        return -2;
    }
    if (!waitForFinished(msecs < 0 ? -1 : msecs)) {
        kill();
        waitForFinished();
        return -2;
    }
    return exitStatus() == QProcess::NormalExit ? exitCode() : -1;
}

QString ZvProcess::shellProgram()
{
    return QStringLiteral("/bin/sh");
}
