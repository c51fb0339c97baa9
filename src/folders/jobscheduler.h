#pragma once

#include "travik_export.h"

#include "folders/folderjob.h"
#include "ombrel/collection.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

class QTimer;

namespace Travik
{
class ScheduledJob;

// A piece of maintenance work for one folder, queued on the JobScheduler.
// The task only describes the work; run() creates the job that does it.
class TRAVIK_EXPORT ScheduledTask
{
public:
    ScheduledTask(const Ombrel::Collection &folder, bool immediate);
    virtual ~ScheduledTask();

    ScheduledTask(const ScheduledTask &) = delete;
    ScheduledTask &operator=(const ScheduledTask &) = delete;

    // Returns a new job for this task, or null when there is nothing to do.
    // The job belongs to the caller until it starts; it then destroys itself.
    [[nodiscard]] virtual ScheduledJob *run() = 0;

    // Names the kind of task: the scheduler keeps at most one queued task of
    // a kind per folder. 0 means tasks of this kind are never duplicates.
    [[nodiscard]] virtual int taskTypeId() const = 0;

    [[nodiscard]] Ombrel::Collection folder() const;
    [[nodiscard]] bool isImmediate() const;

private:
    const Ombrel::Collection m_folder;
    const bool m_immediate;
};

// The job a scheduled task creates. Created without a parent; it may be
// interrupted by JobScheduler::pause() until it declares otherwise.
class TRAVIK_EXPORT ScheduledJob : public FolderJob
{
    Q_OBJECT
public:
    ScheduledJob(const Ombrel::Collection &folder, bool immediate);
    ~ScheduledJob() override;

    [[nodiscard]] bool isImmediate() const;

private:
    const bool m_immediate;
};

// Runs folder maintenance tasks one at a time.
//
// An immediate task starts at once when nothing runs; other tasks wait for a
// repeating timer (one minute) that stands still while a job runs. A task of
// the same kind for a folder that already has one queued is dropped. The
// host creates and owns the one scheduler; the library reaches it through
// IKernel::jobScheduler().
class TRAVIK_EXPORT JobScheduler : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultInterval{60000};

    explicit JobScheduler(QObject *parent = nullptr);
    // Destroys the queued tasks, the current task and the running job; the
    // job still announces its end, and nothing else is started.
    ~JobScheduler() override;

    // Takes ownership of the task and queues it, starts it, or drops it as a
    // duplicate.
    void registerTask(Travik::ScheduledTask *task);

    // Stops the timer, forgets that queued tasks were immediate and puts an
    // interruptible running task back into the queue. Nothing is started
    // until resume(), the next registerTask() or the end of a job that could
    // not be interrupted.
    void pause();
    void resume();

    // Inspection, mainly for tests and diagnostics.
    [[nodiscard]] int queuedTaskCount() const;
    [[nodiscard]] int pendingImmediateCount() const;
    [[nodiscard]] const ScheduledTask *currentTask() const;
    [[nodiscard]] FolderJob *currentJob() const;
    [[nodiscard]] bool isTimerActive() const;

    // The timer's interval; tests shorten it instead of waiting a minute.
    [[nodiscard]] std::chrono::milliseconds timerInterval() const;
    void setTimerInterval(std::chrono::milliseconds interval);

private:
    void runTaskNow(ScheduledTask *task);
    void runNextTask();
    void restartTimer();
    void interruptCurrentTask();
    void onJobFinished(FolderJob *job);
    void takeFromQueue(qsizetype index);
    void detachCurrentJob();

    QList<ScheduledTask *> m_taskList;
    QTimer *m_timer = nullptr;
    int m_pendingImmediateTasks = 0;
    ScheduledTask *m_currentTask = nullptr;
    QPointer<FolderJob> m_currentJob;
    std::chrono::milliseconds m_interval = DefaultInterval;
};
}
