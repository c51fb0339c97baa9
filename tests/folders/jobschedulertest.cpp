/*
 * Checks how a JobScheduler queues, starts, merges, interrupts and deletes tasks, using fixture
 * tasks and jobs that write what happens to them into a shared journal. A registered task makes
 * its job in run(), and that job stays current until the test deletes it or a pause kills it, so
 * the test decides when the scheduler moves on. The tests then compare the journal, the queue
 * counts and the timer state with the expected ones. The interval is shortened where a plain task
 * must start, and set back to the default where the timer must not interfere. The journal has to
 * outlive the scheduler.
 */
#include "folders/jobscheduler.h"
#include "folders/scheduledexpiretask.h"

#include "support/testenvironment.h"

#include <QPointer>
#include <QSignalSpy>

using namespace Travik;
using namespace std::chrono_literals;

namespace
{
// What the fixtures did, in order, so a test can check both the order and
// that nothing happened twice.
struct Journal {
    // Entries are compared as whole strings such as "run first" or "result a error 0", so a
    // changed wording in a fixture must be changed in the tests too.
    QStringList events;
    // Addresses of tasks built and not yet destroyed. They serve for comparison and are not
    // dereferenced.
    QList<const void *> liveTasks;

    void add(const QString &event)
    {
        events.append(event);
    }
    [[nodiscard]] int count(const QString &event) const
    {
        return int(events.count(event));
    }
};

// A job that does no work and does not end by itself: after execute() it stays the current job
// until something deletes or kills it.
class TestJob : public ScheduledJob
{
    Q_OBJECT
public:
    TestJob(const QString &name, const Ombrel::Collection &folder, bool immediate, Journal *journal)
        : ScheduledJob(folder, immediate)
        , m_name(name)
        , m_journal(journal)
    {
        // The signals come from the base destructor: capture copies, not members.
        connect(this, &FolderJob::result, this, [name, journal](FolderJob *job) {
            // The error is read when the signal arrives: 0 for a job that was simply deleted, 1
            // for one that was killed.
            journal->add(QStringLiteral("result %1 error %2").arg(name).arg(job->error()));
        });
        connect(this, &FolderJob::finished, this, [name, journal]() {
            journal->add(QStringLiteral("finished %1").arg(name));
        });
    }

protected:
    void execute() override
    {
        m_journal->add(QStringLiteral("execute %1").arg(m_name));
    }

private:
    const QString m_name;
    Journal *const m_journal;
};

// A task whose kind, folder and immediate mark the test picks freely. With withJob false it stands
// for a task that finds nothing to do when its turn comes.
class TestTask : public ScheduledTask
{
public:
    TestTask(const QString &name, const Ombrel::Collection &folder, bool immediate, int typeId, Journal *journal, bool withJob = true)
        : ScheduledTask(folder, immediate)
        , m_name(name)
        , m_typeId(typeId)
        , m_withJob(withJob)
        , m_journal(journal)
    {
        m_journal->liveTasks.append(this);
    }
    ~TestTask() override
    {
        // A second destruction of the same task would find it gone.
        QVERIFY2(m_journal->liveTasks.removeOne(this), qPrintable(m_name));
        // QVERIFY2 returns from the destructor when it fails, so this entry is written for a task
        // that was still listed as alive.
        m_journal->add(QStringLiteral("delete %1").arg(m_name));
    }

    // Writes its entry before it decides about the job, so "run x" without "execute x" means that
    // the task was asked but gave no job.
    ScheduledJob *run() override
    {
        m_journal->add(QStringLiteral("run %1").arg(m_name));
        if (!m_withJob) {
            return nullptr;
        }
        auto job = new TestJob(m_name, folder(), isImmediate(), m_journal);
        m_job = job;
        return job;
    }
    int taskTypeId() const override
    {
        return m_typeId;
    }

    // Turns null as soon as the job is deleted, by whomever, so a test can ask about the job
    // without holding a dangling pointer.
    QPointer<TestJob> m_job;

private:
    const QString m_name;
    const int m_typeId;
    const bool m_withJob;
    // Not owned. The destructor still writes to it, which is why the tests declare the journal
    // before the scheduler: locals are destroyed in reverse order.
    Journal *const m_journal;
};

Ombrel::Collection folder(qint64 id)
{
    return Ombrel::Collection(id);
}

// Ends the running job the way a finished job does: it deletes itself.
void finishCurrentJob(JobScheduler &scheduler)
{
    FolderJob *job = scheduler.currentJob();
    QVERIFY(job);
    // The scheduler reacts within this delete: when it returns, the finished task is gone and a
    // waiting immediate task may already be the current one.
    delete job;
}
}

class JobSchedulerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folderJobStartsOnceAndAnnouncesItsEnd();
    void killEndsTheJobAtOnce();

    void duplicateTasks_data();
    void duplicateTasks();
    void immediateDuplicateStartsQueuedTaskWhenIdle();

    void immediateTaskStartsAtOnce();
    void plainTaskWaitsForTheTimer();
    void immediateTasksQueuedWhileRunningStartInTurn();
    void taskWithoutJobIsDropped();

    void invalidFolderIsDroppedAtItsTurn();
    void lastInvalidFolderStopsTheTimer();

    void pauseInterruptsCancellableJob();
    void pauseStartsNothingAfterInterruptingImmediateTask();
    void pauseLeavesUncancellableJobRunning();
    void resumeStartsTheTimerOnEmptyQueue();
    void pendingCountStaysConsistentAfterPause();

    void destructionWhileRunning();
    void destructionWhileIdle();

    void expireTaskKind();
};

// Calls start() twice and expects a single "execute a". The job is used without a scheduler here.
void JobSchedulerTest::folderJobStartsOnceAndAnnouncesItsEnd()
{
    Journal journal;
    auto job = new TestJob(QStringLiteral("a"), folder(4), false, &journal);
    QVERIFY(job->isCancellable());
    QCOMPARE(job->sourceFolder(), folder(4));
    QVERIFY(job->isImmediate() == false);
    job->start();
    job->start();
    QVERIFY(job->isStarted());
    // Takes effect when the event loop runs, hence the waiting comparison below.
    job->deleteLater();
    QTRY_COMPARE(journal.events,
                 QStringList({QStringLiteral("execute a"), QStringLiteral("result a error 0"), QStringLiteral("finished a")}));
}

void JobSchedulerTest::killEndsTheJobAtOnce()
{
    Journal journal;
    QPointer<TestJob> job = new TestJob(QStringLiteral("a"), folder(4), true, &journal);
    job->start();
    job->kill();
    // No event loop has run since kill(), so the job must have been deleted inside that call.
    // "execute a" in the journal likewise shows that start() runs execute() directly.
    QVERIFY(!job);
    QCOMPARE(journal.events,
             QStringList({QStringLiteral("execute a"), QStringLiteral("result a error 1"), QStringLiteral("finished a")}));
}

void JobSchedulerTest::duplicateTasks_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<qint64>("secondFolder");
    QTest::addColumn<bool>("secondImmediate");
    QTest::addColumn<bool>("running");
    // Counts waiting tasks; the running "busy" task has left the queue and is not included.
    QTest::addColumn<int>("expectedQueue");

    // A job runs, so nothing of the queue may start while we look at it.
    QTest::newRow("same kind and folder") << 1 << qint64(7) << false << true << 1;
    // The immediate newcomer is dropped as well, and the queued task does not start because a job
    // is running.
    QTest::newRow("same kind and folder, immediate while busy") << 1 << qint64(7) << true << true << 1;
    QTest::newRow("kind 0 is never a duplicate") << 0 << qint64(7) << false << true << 2;
    QTest::newRow("other folder") << 1 << qint64(8) << false << true << 2;
    // Both tasks are plain and no event loop runs before the checks, so the timer cannot take
    // "first" out of the queue.
    QTest::newRow("same kind and folder, idle") << 1 << qint64(7) << false << false << 1;
}

void JobSchedulerTest::duplicateTasks()
{
    QFETCH(int, typeId);
    QFETCH(qint64, secondFolder);
    QFETCH(bool, secondImmediate);
    QFETCH(bool, running);
    QFETCH(int, expectedQueue);

    Journal journal;
    JobScheduler scheduler;
    if (running) {
        // Immediate, so it starts inside registerTask() and occupies the scheduler. Kind 0 keeps
        // it out of the comparison with the tasks under test.
        scheduler.registerTask(new TestTask(QStringLiteral("busy"), folder(1), true, 0, &journal));
        QVERIFY(scheduler.currentJob());
    }
    scheduler.registerTask(new TestTask(QStringLiteral("first"), folder(7), false, typeId, &journal));
    scheduler.registerTask(new TestTask(QStringLiteral("second"), folder(secondFolder), secondImmediate, typeId, &journal));

    QCOMPARE(scheduler.queuedTaskCount(), expectedQueue);
    // A duplicate is deleted during registerTask(), so a caller must not use its pointer after
    // handing it over.
    QCOMPARE(journal.count(QStringLiteral("delete second")), expectedQueue == 1 ? 1 : 0);
    QCOMPARE(journal.count(QStringLiteral("run first")), 0);
    // A dropped immediate duplicate must not raise the count. For the "immediate while busy" row
    // the queue holds 1 task, so 0 is expected although secondImmediate is true.
    QCOMPARE(scheduler.pendingImmediateCount(), expectedQueue == 2 && secondImmediate ? 1 : 0);
}

// The newcomer is dropped, but its urgency is not lost: the equal task already waiting starts in
// its place, without the timer.
void JobSchedulerTest::immediateDuplicateStartsQueuedTaskWhenIdle()
{
    Journal journal;
    JobScheduler scheduler;
    auto queued = new TestTask(QStringLiteral("queued"), folder(7), false, 1, &journal);
    scheduler.registerTask(queued);
    QVERIFY(scheduler.isTimerActive());

    scheduler.registerTask(new TestTask(QStringLiteral("again"), folder(7), true, 1, &journal));

    QCOMPARE(journal.events,
             QStringList({QStringLiteral("delete again"), QStringLiteral("run queued"), QStringLiteral("execute queued")}));
    QCOMPARE(scheduler.currentTask(), queued);
    QCOMPARE(scheduler.queuedTaskCount(), 0);
    QVERIFY(!scheduler.isTimerActive());
}

void JobSchedulerTest::immediateTaskStartsAtOnce()
{
    Journal journal;
    JobScheduler scheduler;
    auto task = new TestTask(QStringLiteral("now"), folder(3), true, 1, &journal);
    scheduler.registerTask(task);

    QCOMPARE(scheduler.currentTask(), task);
    QVERIFY(task->m_job);
    QVERIFY(task->m_job->isStarted());
    QVERIFY(!scheduler.isTimerActive());

    finishCurrentJob(scheduler);
    // The task outlives its job: the job's result and finished entries come first, then the
    // scheduler deletes the task.
    QCOMPARE(journal.events.last(), QStringLiteral("delete now"));
    QVERIFY(!scheduler.currentTask());
    QVERIFY(!scheduler.currentJob());
    QVERIFY2(!scheduler.isTimerActive(), "an empty queue leaves the timer stopped");
}

void JobSchedulerTest::plainTaskWaitsForTheTimer()
{
    Journal journal;
    JobScheduler scheduler;
    QCOMPARE(scheduler.timerInterval(), 60000ms);

    // A plain task just starts the timer; nothing runs until the event loop lets it fire.
    scheduler.registerTask(new TestTask(QStringLiteral("later"), folder(3), false, 1, &journal));
    QVERIFY(scheduler.isTimerActive());
    QVERIFY(!scheduler.currentTask());
    QCOMPARE(journal.count(QStringLiteral("run later")), 0);

    // A second task while the timer runs joins the queue without touching it.
    scheduler.registerTask(new TestTask(QStringLiteral("later2"), folder(4), false, 1, &journal));
    QVERIFY(scheduler.isTimerActive());
    QCOMPARE(scheduler.queuedTaskCount(), 2);

    // The new interval has to reach the timer that is already running. With the 60 s one still in
    // force, the wait below would give up first, as it lasts 5 s by default.
    scheduler.setTimerInterval(5ms);
    QTRY_COMPARE(journal.count(QStringLiteral("execute later")), 1);
    QVERIFY2(!scheduler.isTimerActive(), "the timer stands still while a job runs");
    QCOMPARE(scheduler.queuedTaskCount(), 1);

    finishCurrentJob(scheduler);
    // "later2" is still waiting, so the end of the first job starts the timer again instead of the
    // next task.
    QVERIFY(scheduler.isTimerActive());
    QTRY_COMPARE(journal.count(QStringLiteral("execute later2")), 1);
    finishCurrentJob(scheduler);
    QVERIFY(!scheduler.isTimerActive());
    QVERIFY(journal.liveTasks.isEmpty());
}

// Immediate tasks that arrive during a job start in the order they were registered, one at the end
// of each job, without the timer.
void JobSchedulerTest::immediateTasksQueuedWhileRunningStartInTurn()
{
    Journal journal;
    JobScheduler scheduler;
    scheduler.registerTask(new TestTask(QStringLiteral("busy"), folder(1), false, 1, &journal));
    scheduler.setTimerInterval(0ms);
    QTRY_VERIFY(scheduler.currentJob());
    // Back to 60 s, so that a start seen below comes from the end of a job and not from a quick
    // timer.
    scheduler.setTimerInterval(JobScheduler::DefaultInterval);

    scheduler.registerTask(new TestTask(QStringLiteral("a"), folder(2), true, 1, &journal));
    scheduler.registerTask(new TestTask(QStringLiteral("b"), folder(3), true, 1, &journal));
    QCOMPARE(scheduler.pendingImmediateCount(), 2);
    QCOMPARE(scheduler.queuedTaskCount(), 2);

    finishCurrentJob(scheduler);
    // Checked without running the event loop, so "a" must have started while the previous job was
    // being deleted.
    QCOMPARE(journal.count(QStringLiteral("execute a")), 1);
    QCOMPARE(scheduler.pendingImmediateCount(), 1);
    finishCurrentJob(scheduler);
    QCOMPARE(journal.count(QStringLiteral("execute b")), 1);
    QCOMPARE(scheduler.pendingImmediateCount(), 0);
    finishCurrentJob(scheduler);
    QVERIFY(journal.liveTasks.isEmpty());
    QVERIFY(!scheduler.isTimerActive());
}

void JobSchedulerTest::taskWithoutJobIsDropped()
{
    Journal journal;
    JobScheduler scheduler;
    scheduler.registerTask(new TestTask(QStringLiteral("busy"), folder(1), true, 1, &journal));
    // The last argument makes run() return null. The scheduler must then delete the task and go on
    // to "next" in the same pass, or the queue would stall here.
    scheduler.registerTask(new TestTask(QStringLiteral("empty"), folder(2), true, 1, &journal, false));
    scheduler.registerTask(new TestTask(QStringLiteral("next"), folder(3), true, 1, &journal));

    finishCurrentJob(scheduler);
    // Cuts off the start and end of "busy", leaving what the scheduler did after that job.
    const QStringList tail = journal.events.mid(journal.events.indexOf(QStringLiteral("delete busy")));
    QCOMPARE(tail,
             QStringList({QStringLiteral("delete busy"),
                          QStringLiteral("run empty"),
                          QStringLiteral("delete empty"),
                          QStringLiteral("run next"),
                          QStringLiteral("execute next")}));
}

void JobSchedulerTest::invalidFolderIsDroppedAtItsTurn()
{
    Journal journal;
    JobScheduler scheduler;
    scheduler.setTimerInterval(5ms);
    // A default collection is invalid. The task is still accepted into the queue; the folder is
    // looked at when its turn comes, and the task is deleted without a call to run().
    scheduler.registerTask(new TestTask(QStringLiteral("gone"), Ombrel::Collection(), false, 1, &journal));
    scheduler.registerTask(new TestTask(QStringLiteral("here"), folder(5), false, 1, &journal));

    QTRY_COMPARE(journal.count(QStringLiteral("execute here")), 1);
    QCOMPARE(journal.count(QStringLiteral("run gone")), 0);
    QCOMPARE(journal.count(QStringLiteral("delete gone")), 1);
}

void JobSchedulerTest::lastInvalidFolderStopsTheTimer()
{
    Journal journal;
    JobScheduler scheduler;
    scheduler.setTimerInterval(5ms);
    scheduler.registerTask(new TestTask(QStringLiteral("gone"), Ombrel::Collection(), false, 1, &journal));
    QTRY_COMPARE(journal.count(QStringLiteral("delete gone")), 1);
    QCOMPARE(journal.count(QStringLiteral("run gone")), 0);
    // Dropping the last task must stop the timer just as finishing it would, or it would keep
    // firing on an empty queue.
    QVERIFY(!scheduler.isTimerActive());
}

// An interrupted task loses its job but not its place in the work: the job is killed with error 1,
// while the task returns to the queue and runs again later.
void JobSchedulerTest::pauseInterruptsCancellableJob()
{
    Journal journal;
    JobScheduler scheduler;
    scheduler.setTimerInterval(0ms);
    auto task = new TestTask(QStringLiteral("slow"), folder(1), false, 1, &journal);
    scheduler.registerTask(task);
    QTRY_VERIFY(scheduler.currentJob());
    // Keeps "waiting" from being started by the short interval that was needed to get "slow"
    // going.
    scheduler.setTimerInterval(JobScheduler::DefaultInterval);
    scheduler.registerTask(new TestTask(QStringLiteral("waiting"), folder(2), false, 1, &journal));

    scheduler.pause();

    // Reading through task is allowed here because the scheduler kept the task; its job is what
    // pause() deleted.
    QVERIFY(!task->m_job);
    QCOMPARE(journal.count(QStringLiteral("result slow error 1")), 1);
    QCOMPARE(journal.count(QStringLiteral("finished slow")), 1);
    QCOMPARE(journal.count(QStringLiteral("delete slow")), 0);
    QCOMPARE(journal.count(QStringLiteral("run waiting")), 0);
    QVERIFY(!scheduler.currentTask());
    QVERIFY(!scheduler.isTimerActive());
    // "waiting" plus the interrupted "slow".
    QCOMPARE(scheduler.queuedTaskCount(), 2);

    // The interrupted task went to the back of the queue.
    scheduler.setTimerInterval(0ms);
    scheduler.resume();
    QTRY_COMPARE(journal.count(QStringLiteral("execute waiting")), 1);
    finishCurrentJob(scheduler);
    // The second execution of the same task: one before the pause, one after "waiting" has
    // finished.
    QTRY_COMPARE(journal.count(QStringLiteral("execute slow")), 2);
}

// Killing a job looks like the end of a job, which normally starts the next immediate task. During
// pause() that must not happen, so "other" stays in the queue.
void JobSchedulerTest::pauseStartsNothingAfterInterruptingImmediateTask()
{
    Journal journal;
    JobScheduler scheduler;
    auto task = new TestTask(QStringLiteral("now"), folder(1), true, 1, &journal);
    scheduler.registerTask(task);
    scheduler.registerTask(new TestTask(QStringLiteral("other"), folder(2), true, 1, &journal));

    scheduler.pause();

    QVERIFY(!scheduler.currentJob());
    QVERIFY(!scheduler.currentTask());
    QVERIFY(!scheduler.isTimerActive());
    QCOMPARE(journal.count(QStringLiteral("run other")), 0);
    QCOMPARE(journal.count(QStringLiteral("run now")), 1);
    QCOMPARE(scheduler.queuedTaskCount(), 2);

    // The interrupted task kept its immediate mark and comes first on resume.
    QCOMPARE(scheduler.pendingImmediateCount(), 1);
    scheduler.resume();
    // "other" runs first because the interrupted "now" was put behind it. resume() starts it
    // directly, without the timer.
    QCOMPARE(journal.events.last(), QStringLiteral("execute other"));
}

void JobSchedulerTest::pauseLeavesUncancellableJobRunning()
{
    Journal journal;
    JobScheduler scheduler;
    auto task = new TestTask(QStringLiteral("busy"), folder(1), true, 1, &journal);
    scheduler.registerTask(task);
    // Has to be set before pause(), which otherwise kills the job.
    task->m_job->setCancellable(false);
    scheduler.registerTask(new TestTask(QStringLiteral("a"), folder(2), true, 1, &journal));

    scheduler.pause();
    QVERIFY(task->m_job);
    // pause() resets the count although "a" is still queued; from here on "a" waits for the timer
    // like a plain task.
    QCOMPARE(scheduler.pendingImmediateCount(), 0);
    QVERIFY(!scheduler.isTimerActive());

    finishCurrentJob(scheduler);
    QCOMPARE(journal.count(QStringLiteral("run a")), 0);
    QVERIFY2(scheduler.isTimerActive(), "the end of the job restarts scheduling");
}

// Unlike the end of the last job, resume() starts the timer even with nothing queued.
void JobSchedulerTest::resumeStartsTheTimerOnEmptyQueue()
{
    JobScheduler scheduler;
    scheduler.resume();
    QVERIFY(scheduler.isTimerActive());
    scheduler.pause();
    QVERIFY(!scheduler.isTimerActive());
}

void JobSchedulerTest::pendingCountStaysConsistentAfterPause()
{
    // Immediate tasks queued before a pause lose their mark; taking them out
    // of the queue afterwards must not drive the count below zero, or a later
    // immediate task would wait for the timer.
    Journal journal;
    JobScheduler scheduler;
    scheduler.registerTask(new TestTask(QStringLiteral("busy"), folder(1), true, 1, &journal));
    // Lets "busy" survive the pause, so that "a" is the task that loses its mark in the queue.
    scheduler.currentJob()->setCancellable(false);
    scheduler.registerTask(new TestTask(QStringLiteral("a"), folder(2), true, 1, &journal));
    scheduler.pause();
    finishCurrentJob(scheduler);
    // "a" lost its mark, so it needs the timer to start.
    scheduler.setTimerInterval(0ms);
    QTRY_COMPARE(journal.count(QStringLiteral("execute a")), 1);
    scheduler.setTimerInterval(JobScheduler::DefaultInterval);
    QCOMPARE(scheduler.pendingImmediateCount(), 0);

    scheduler.registerTask(new TestTask(QStringLiteral("b"), folder(3), true, 1, &journal));
    // The count went 1 for "a", 0 at the pause, 0 when "a" was taken out, and now 1 for "b". Had
    // it dropped to -1, "b" would bring it to 0 and would not start when "a" ends.
    QCOMPARE(scheduler.pendingImmediateCount(), 1);
    finishCurrentJob(scheduler);
    QCOMPARE(journal.events.last(), QStringLiteral("execute b"));
}

void JobSchedulerTest::destructionWhileRunning()
{
    Journal journal;
    {
        JobScheduler scheduler;
        scheduler.registerTask(new TestTask(QStringLiteral("busy"), folder(1), true, 1, &journal));
        scheduler.registerTask(new TestTask(QStringLiteral("a"), folder(2), true, 1, &journal));
        scheduler.registerTask(new TestTask(QStringLiteral("b"), folder(3), false, 1, &journal));
        // Drops the entries from starting "busy", so that the list below holds nothing but the
        // destruction.
        journal.events.clear();
    }
    // Waiting tasks go first, in queue order, then the running task, then its job. The job is
    // deleted rather than killed, hence error 0, and it must not need its task any more at that
    // point.
    QCOMPARE(journal.events,
             QStringList({QStringLiteral("delete a"),
                          QStringLiteral("delete b"),
                          QStringLiteral("delete busy"),
                          QStringLiteral("result busy error 0"),
                          QStringLiteral("finished busy")}));
    QVERIFY(journal.liveTasks.isEmpty());
}

void JobSchedulerTest::destructionWhileIdle()
{
    Journal journal;
    {
        JobScheduler scheduler;
        // Kind 0 lets two tasks for the same folder stay in the queue side by side.
        scheduler.registerTask(new TestTask(QStringLiteral("a"), folder(2), false, 0, &journal));
        scheduler.registerTask(new TestTask(QStringLiteral("b"), folder(2), false, 0, &journal));
    }
    QCOMPARE(journal.events, QStringList({QStringLiteral("delete a"), QStringLiteral("delete b")}));
}

void JobSchedulerTest::expireTaskKind()
{
    ScheduledExpireTask task(folder(9), true);
    // A kind other than 0, which is what lets the scheduler merge equal expiry tasks.
    QCOMPARE(task.taskTypeId(), 1);
    QVERIFY(task.isImmediate());
    QCOMPARE(task.folder(), folder(9));
    ScheduledExpireTask invalid(Ombrel::Collection(), false);
    // For an invalid folder run() gives no job, which the scheduler treats as nothing to do.
    QVERIFY(!invalid.run());

    // Two expiry tasks for one folder are one piece of work.
    Journal journal;
    JobScheduler scheduler;
    // Keeps the scheduler busy; when idle, the immediate duplicate below would start the queued
    // expiry task and change the count.
    scheduler.registerTask(new TestTask(QStringLiteral("busy"), folder(1), true, 0, &journal));
    scheduler.registerTask(new ScheduledExpireTask(folder(9), false));
    scheduler.registerTask(new ScheduledExpireTask(folder(9), true));
    scheduler.registerTask(new ScheduledExpireTask(folder(10), false));
    // Three were registered; the two for folder 9 count as one, which leaves folders 9 and 10.
    QCOMPARE(scheduler.queuedTaskCount(), 2);
}

TRAVIK_TEST_GUILESS_MAIN(JobSchedulerTest)
#include "jobschedulertest.moc"
