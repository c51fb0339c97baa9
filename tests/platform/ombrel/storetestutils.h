#pragma once

#include "ombrel/item.h"
#include "ombrel/job.h"
#include "zvmime/message.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTest>

namespace OmbrelTest
{
// A small message whose body is the given text.
inline Ombrel::MessagePtr message(const QByteArray &body, const QByteArray &subject = "Test")
{
    auto msg = std::make_shared<ZvMime::Message>();
    msg->setContent("From: a@example.org\nSubject: " + subject + "\n\n" + body + "\n");
    msg->parse();
    return msg;
}

// The display texts of the rows below parent.
inline QStringList childNames(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        names << model->index(row, 0, parent).data().toString();
    }
    return names;
}

// Runs the job to its end and returns it (the caller deletes it).
template<typename JobType>
JobType *run(JobType *job)
{
    job->setAutoDelete(false);
    QSignalSpy spy(job, &ZvJob::result);
    if (!job->isFinished() && !spy.wait()) {
        QTest::qFail("the job did not finish", __FILE__, __LINE__);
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
