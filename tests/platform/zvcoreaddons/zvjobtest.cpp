/*
 * Runs small jobs through a real event loop to check how a ZvJob ends: normally, with an error,
 * through exec() or through kill(). TimerJob reports its end from a zero timer, so nothing happens
 * until the test lets events run. The tests hold a QPointer to see the job's deletion, since the
 * raw pointer must not be used after it. CountingDelegate reports destruction through a counter
 * that lives in the test.
 */
#include "support/testenvironment.h"
#include "zvcoreaddons/zvjob.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

namespace
{
class TimerJob : public ZvJob
{
public:
    explicit TimerJob(int errorCode = 0, QObject *parent = nullptr)
        : ZvJob(parent)
        , m_errorCode(errorCode)
    {
    }
    void start() override
    {
        // The job is the timer's context object, so a job deleted before the timer fires never
        // runs the lambda.
        QTimer::singleShot(0, this, [this] {
            if (m_errorCode) {
                // The error has to be set before emitResult(), because receivers read it while
                // handling the signal.
                setError(m_errorCode);
                setErrorText(QStringLiteral("failed on purpose"));
            }
            // The object must survive this call for the next line to be valid, so self-deletion
            // has to be deferred.
            emitResult();
            emitResult(); // a second end is ignored
        });
    }

private:
    int m_errorCode;
};

// Counts its own deletions.
class CountingDelegate : public ZvJobUiDelegate
{
public:
    explicit CountingDelegate(int &deleted)
        : m_deleted(deleted)
    {
    }
    ~CountingDelegate() override
    {
        ++m_deleted;
    }

private:
    // Refers to a local of the test, which must outlive the delegate.
    int &m_deleted;
};
}

class ZvJobTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resultIsEmittedOnceAndJobDeletesItself_data()
    {
        QTest::addColumn<int>("errorCode");
        QTest::newRow("success") << 0;
        QTest::newRow("failure") << int(ZvJob::UserDefinedError + 3);
    }
    void resultIsEmittedOnceAndJobDeletesItself()
    {
        QFETCH(int, errorCode);
        auto *job = new TimerJob(errorCode);
        QPointer<ZvJob> guard(job);
        QSignalSpy result(job, &ZvJob::result);
        QSignalSpy finished(job, &ZvJob::finished);
        // Starts at a value that differs from the success code 0, so a slot that never ran cannot
        // pass as success.
        int seenError = -1;
        // Reads the error inside the slot, as the job is gone once the wait below ends.
        connect(job, &ZvJob::result, this, [&](ZvJob *j) { seenError = j->error(); });
        job->start();
        QVERIFY(result.isEmpty()); // never synchronous
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(result.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(seenError, errorCode);
    }

    void execWaitsAndReportsSuccess()
    {
        auto *ok = new TimerJob(0);
        QPointer<ZvJob> guard(ok);
        ok->start();
        QVERIFY(ok->exec());
        QTRY_VERIFY(guard.isNull());

        auto *failing = new TimerJob(ZvJob::UserDefinedError);
        // Keeps the job alive after exec() so that errorString() can be read; the test then
        // deletes it itself.
        failing->setAutoDelete(false);
        failing->start();
        QVERIFY(!failing->exec());
        QCOMPARE(failing->errorString(), QStringLiteral("failed on purpose"));
        delete failing;
    }

    void killEndsTheJob_data()
    {
        QTest::addColumn<bool>("emitResult");
        QTest::newRow("quietly") << false;
        QTest::newRow("with result") << true;
    }
    void killEndsTheJob()
    {
        QFETCH(bool, emitResult);
        auto *job = new TimerJob(0);
        QPointer<ZvJob> guard(job);
        QSignalSpy result(job, &ZvJob::result);
        job->start();
        // The event loop has not run since start(), so the timer is still pending and any result
        // counted comes from kill().
        QVERIFY(job->kill(emitResult ? ZvJob::EmitResult : ZvJob::Quietly));
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(result.count(), emitResult ? 1 : 0);
    }

    // The job owns its UI delegate: a replaced one and the last one are
    // deleted, each exactly once.
    void uiDelegateBelongsToTheJob()
    {
        int deleted = 0;
        auto *job = new TimerJob(0);
        QVERIFY(!job->uiDelegate());
        auto *first = new CountingDelegate(deleted);
        job->setUiDelegate(first);
        QCOMPARE(job->uiDelegate(), first);
        QCOMPARE(first->job(), job);
        // Setting the current delegate again must not delete it, or the job would keep a dangling
        // pointer.
        job->setUiDelegate(first);
        QCOMPARE(deleted, 0);
        job->setUiDelegate(new CountingDelegate(deleted));
        QCOMPARE(deleted, 1);
        delete job;
        QCOMPARE(deleted, 2);
    }
};

TRAVIK_TEST_GUILESS_MAIN(ZvJobTest)
#include "zvjobtest.moc"
