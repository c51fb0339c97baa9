/*
 * Handles the end of a job: reporting, cancelling, waiting and self-deletion. emitResult() and a
 * successful kill() both lead to finishJob(), which acts only once and emits finished() before
 * result(). exec() waits in a local event loop that finishJob() or the destructor quits. Errors
 * must be set before finishing, so that handlers can read them.
 */
#include "zvcoreaddons/zvjob.h"

#include <QEventLoop>
#include <QPointer>

ZvJobUiDelegate::ZvJobUiDelegate() = default;

ZvJobUiDelegate::~ZvJobUiDelegate() = default;

ZvJob *ZvJobUiDelegate::job() const
{
    return m_job;
}

void ZvJobUiDelegate::showErrorMessage()
{
}

ZvJob::ZvJob(QObject *parent)
    : QObject(parent)
{
}

ZvJob::~ZvJob()
{
    if (m_eventLoop) {
        m_eventLoop->quit();
    }
    delete m_uiDelegate;
}

ZvJobUiDelegate *ZvJob::uiDelegate() const
{
    return m_uiDelegate;
}

void ZvJob::setUiDelegate(ZvJobUiDelegate *delegate)
{
    if (delegate == m_uiDelegate) {
        return;
    }
    // The job owns its delegate, so the previous one is deleted here.
    delete m_uiDelegate;
    m_uiDelegate = delegate;
    if (m_uiDelegate) {
        m_uiDelegate->m_job = this;
    }
}

bool ZvJob::exec()
{
    QPointer<ZvJob> guard(this);
    const bool wasAutoDelete = m_autoDelete;
    m_autoDelete = false;
    if (!m_finished) {
        QEventLoop loop;
        m_eventLoop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A handler may delete the job while the loop runs; no member may be touched then.
        if (!guard) {
            return false;
        }
        m_eventLoop = nullptr;
    }
    const bool ok = m_error == NoError;
    m_autoDelete = wasAutoDelete;
    if (wasAutoDelete) {
        deleteLater();
    }
    return ok;
}

bool ZvJob::kill(KillVerbosity verbosity)
{
    if (m_finished) {
        return true;
    }
    if (!doKill()) {
        return false;
    }
    setError(KilledJobError);
    // finished() is emitted even for a quiet kill; the verbosity controls only result().
    finishJob(verbosity == EmitResult);
    return true;
}

bool ZvJob::doKill()
{
    return true;
}

int ZvJob::error() const
{
    return m_error;
}

QString ZvJob::errorText() const
{
    return m_errorText;
}

QString ZvJob::errorString() const
{
    if (!m_errorText.isEmpty()) {
        return m_errorText;
    }
    switch (m_error) {
    case NoError:
        return {};
    case KilledJobError:
        return QStringLiteral("The operation was cancelled.");
    default:
        return QStringLiteral("Unknown error %1.").arg(m_error);
    }
}

bool ZvJob::isFinished() const
{
    return m_finished;
}

bool ZvJob::isAutoDelete() const
{
    return m_autoDelete;
}

void ZvJob::setAutoDelete(bool autoDelete)
{
    m_autoDelete = autoDelete;
}

void ZvJob::setError(int errorCode)
{
    m_error = errorCode;
}

void ZvJob::setErrorText(const QString &errorText)
{
    m_errorText = errorText;
}

void ZvJob::emitResult()
{
    finishJob(true);
}

void ZvJob::finishJob(bool emitResultSignal)
{
    if (m_finished) {
        return;
    }
    // Set before emitting, so a handler that calls kill() or emitResult() does not finish the job
    // again.
    m_finished = true;
    QPointer<ZvJob> guard(this);
    Q_EMIT finished(this);
    if (guard && emitResultSignal) {
        Q_EMIT result(this);
    }
    if (!guard) {
        return;
    }
    // While exec() waits, deletion is left to it, because it still has to read the error.
    if (m_eventLoop) {
        m_eventLoop->quit();
    } else if (m_autoDelete) {
        deleteLater();
    }
}
