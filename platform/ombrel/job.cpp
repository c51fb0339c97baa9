/*
 * Runs the life cycle shared by the storage jobs: a queued start, the work, then a queued result.
 * start() takes a failure prepared in the store for this kind of job or else calls doStart(), and
 * queues the result either way.
 */
#include "ombrel/job.h"
#include "ombrel/store.h"

#include <QMetaObject>
#include <QPointer>

namespace Ombrel
{

Job::Job(QObject *parent)
    : ZvJob(parent)
{
    // Queued because doStart() cannot be reached while the base constructor runs, and to let the
    // caller configure and connect the job first.
    QMetaObject::invokeMethod(this, &Job::start, Qt::QueuedConnection);
}

Job::~Job() = default;

void Job::start()
{
    if (m_started || isFinished()) {
        return; // runs once, and never after it was killed
    }
    m_started = true;
    const auto failure = Store::instance()->takeFailure(jobKind());
    if (failure.has_value() && failure->first != NoError) {
        fail(failure->first, failure->second);
    } else {
        doStart();
    }
    finishLater();
}

QByteArray Job::jobKind() const
{
    QByteArray name = metaObject()->className();
    // "Ombrel::ItemFetchJob" becomes "ItemFetchJob"; a name without a colon is kept whole.
    const qsizetype colon = name.lastIndexOf(':');
    return colon >= 0 ? name.mid(colon + 1) : name;
}

void Job::fail(int code, const QString &text)
{
    if (error() != NoError) {
        return; // the first error is the one reported
    }
    setError(code);
    setErrorText(text);
}

void Job::failOnStoreError(const StoreError &storeError)
{
    if (!storeError.isEmpty()) {
        fail(storeError.isDoesNotExist() ? DoesNotExist : Unknown, storeError);
    }
}

void Job::finishLater()
{
    // With the job as context object, the pending call is dropped if the job is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emitResult();
        },
        Qt::QueuedConnection);
}

Session::Session(const QByteArray &sessionId, QObject *parent)
    : QObject(parent)
    , m_id(sessionId)
{
}

QByteArray Session::sessionId() const
{
    return m_id;
}

Session *Session::defaultSession()
{
    static Session session(QByteArrayLiteral("default"));
    return &session;
}

} // namespace Ombrel
