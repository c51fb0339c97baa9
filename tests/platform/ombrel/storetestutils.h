#pragma once

#include "ombrel/job.h"

#include <QSignalSpy>
#include <QTest>

// Tests of the storage layer hand out fake messages: the layer only passes
// the payload pointer around, so any definition of the class will do.
namespace ZvMime
{
class Message
{
public:
    explicit Message(const QByteArray &text = QByteArray())
        : content(text)
    {
    }
    QByteArray content;
};
}

namespace OmbrelTest
{
// Runs the job to its end and returns it (the caller deletes it).
template<typename JobType>
JobType *run(JobType *job)
{
    job->setAutoDelete(false);
    QSignalSpy spy(job, &ZvJob::result);
    if (!job->isFinished()) {
        spy.wait(2000);
    }
    return job;
}

// Runs the job and reports whether it succeeded, deleting it.
template<typename JobType>
bool succeeds(JobType *job)
{
    run(job);
    const bool ok = job->error() == 0;
    if (!ok) {
        qWarning() << "job failed:" << job->errorString();
    }
    delete job;
    return ok;
}
} // namespace OmbrelTest
