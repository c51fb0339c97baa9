#pragma once

#include "zvcoreaddons/zvcoreaddons_export.h"

#include <QProcess>
#include <QStringList>

// A QProcess with a shell-command form and a blocking run.
//
// setShellCommand() runs the text through /bin/sh -c; arguments given with
// setProgram() are passed on without a shell. execute() starts the process
// and blocks until it ends.
class ZVCOREADDONS_EXPORT ZvProcess : public QProcess
{
    Q_OBJECT
public:
    enum OutputChannelMode {
        SeparateChannels = QProcess::SeparateChannels,
        MergedChannels = QProcess::MergedChannels,
        ForwardedChannels = QProcess::ForwardedChannels,
        OnlyStdoutChannel = QProcess::ForwardedErrorChannel,
        OnlyStderrChannel = QProcess::ForwardedOutputChannel,
    };

    explicit ZvProcess(QObject *parent = nullptr);
    ~ZvProcess() override;

    void setOutputChannelMode(OutputChannelMode mode);
    OutputChannelMode outputChannelMode() const;

    // The program and its arguments; the first entry is the program.
    void setProgram(const QStringList &argv);
    void setProgram(const QString &exe, const QStringList &args = {});
    // The command text as one shell command line (/bin/sh -c cmd).
    void setShellCommand(const QString &cmd);
    // The program followed by its arguments.
    QStringList program() const;

    // Starts the process and waits for it to end (msecs < 0: without time
    // limit). Returns the exit code, -2 when it could not be started or did
    // not end in time (it is killed then), -1 when it crashed.
    int execute(int msecs = -1);

    // The shell used by setShellCommand().
    static QString shellProgram();
};
