#pragma once

#include "zvcoreaddons/zvcoreaddons_export.h"

#include <QObject>
#include <QString>

class ZvJob;

// Tells the user about a job's outcome on the job's behalf. A job has none
// unless one is set with ZvJob::setUiDelegate(), which takes ownership.
class ZVCOREADDONS_EXPORT ZvJobUiDelegate
{
public:
    ZvJobUiDelegate();
    virtual ~ZvJobUiDelegate();
    ZvJobUiDelegate(const ZvJobUiDelegate &) = delete;
    ZvJobUiDelegate &operator=(const ZvJobUiDelegate &) = delete;

    // The job this delegate belongs to; null until it is set on one.
    ZvJob *job() const;
    // Shows the job's error to the user. The base shows nothing.
    virtual void showErrorMessage();

private:
    friend class ZvJob;
    ZvJob *m_job = nullptr;
};

// An asynchronous piece of work.
//
// A job is started with start() (jobs that start by themselves call it from
// the event loop), does its work through the event loop and ends by calling
// emitResult() exactly once: that emits finished() and result() and, unless
// auto-delete was switched off, schedules the job's deletion. exec() runs a
// local event loop until the job ends. kill() ends a running job with
// KilledJobError (or silently with Quietly).
class ZVCOREADDONS_EXPORT ZvJob : public QObject
{
    Q_OBJECT
public:
    enum Error {
        NoError = 0,
        KilledJobError = 1,
        UserDefinedError = 100,
    };
    enum KillVerbosity {
        Quietly,
        EmitResult,
    };

    explicit ZvJob(QObject *parent = nullptr);
    ~ZvJob() override;

    // Begins the work; must not block.
    virtual void start() = 0;

    // Runs a local event loop until the job has ended. Returns true on
    // success. The job is deleted afterwards if it is auto-deleting.
    bool exec();

    // Ends the job. Returns false if the job refused to be killed.
    bool kill(KillVerbosity verbosity = Quietly);

    int error() const;
    QString errorText() const;
    // A readable description of the error: the error text, or a generic text
    // for the error code when there is none.
    virtual QString errorString() const;

    bool isFinished() const;
    bool isAutoDelete() const;
    void setAutoDelete(bool autoDelete);

    // The delegate that shows this job's outcome to the user; null if none.
    ZvJobUiDelegate *uiDelegate() const;
    // Replaces the delegate (deleting the old one) and takes ownership.
    void setUiDelegate(ZvJobUiDelegate *delegate);

Q_SIGNALS:
    // Emitted once when the job ends, before result().
    void finished(ZvJob *job);
    // Emitted once when the job ends, unless it was killed quietly.
    void result(ZvJob *job);

protected:
    void setError(int errorCode);
    void setErrorText(const QString &errorText);
    // Ends the job: emits finished() and result(), then deletes it later when
    // it is auto-deleting. Calls after the first are ignored.
    void emitResult();
    // Called by kill(); return false to refuse.
    virtual bool doKill();

private:
    void finishJob(bool emitResultSignal);

    int m_error = NoError;
    QString m_errorText;
    bool m_finished = false;
    bool m_autoDelete = true;
    class QEventLoop *m_eventLoop = nullptr;
    ZvJobUiDelegate *m_uiDelegate = nullptr;
};
