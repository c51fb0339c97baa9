#include "folders/jobscheduler.h"

#include <QTimer>

using namespace Travik;

ScheduledTask::ScheduledTask(const Ombrel::Collection &folder, bool immediate)
    : m_folder(folder)
    , m_immediate(immediate)
{
}

ScheduledTask::~ScheduledTask() = default;

Ombrel::Collection ScheduledTask::folder() const
{
    return m_folder;
}

bool ScheduledTask::isImmediate() const
{
    return m_immediate;
}

ScheduledJob::ScheduledJob(const Ombrel::Collection &folder, bool immediate)
    : FolderJob(nullptr)
    , m_immediate(immediate)
{
    setSourceFolder(folder);
    setCancellable(true);
}

ScheduledJob::~ScheduledJob() = default;

bool ScheduledJob::isImmediate() const
{
    return m_immediate;
}

JobScheduler::JobScheduler(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &JobScheduler::runNextTask);
}

JobScheduler::~JobScheduler()
{
    // The running job announces its end while it is destroyed below. By then
    // the scheduler no longer listens: its task is already gone and nothing
    // may be started from a scheduler that is going away.
    FolderJob *job = m_currentJob.data();
    detachCurrentJob();
    qDeleteAll(m_taskList);
    m_taskList.clear();
    m_pendingImmediateTasks = 0;
    delete m_currentTask;
    m_currentTask = nullptr;
    delete job;
}

void JobScheduler::registerTask(ScheduledTask *task)
{
    if (!task) {
        return;
    }
    const bool immediate = task->isImmediate();
    const int typeId = task->taskTypeId();

    if (typeId != 0) {
        const Ombrel::Collection folder = task->folder();
        for (qsizetype i = 0; i < m_taskList.size(); ++i) {
            ScheduledTask *queued = m_taskList.at(i);
            if (queued->taskTypeId() == typeId && queued->folder() == folder) {
                delete task;
                // The same work is already waiting; an immediate request only
                // moves it to the front when nothing runs.
                if (!m_currentTask && immediate) {
                    takeFromQueue(i);
                    runTaskNow(queued);
                }
                return;
            }
        }
    }

    if (!m_currentTask && immediate) {
        runTaskNow(task);
        return;
    }

    m_taskList.append(task);
    if (immediate) {
        ++m_pendingImmediateTasks;
    }
    if (m_currentTask || m_timer->isActive()) {
        return;
    }
    restartTimer();
}

void JobScheduler::pause()
{
    m_pendingImmediateTasks = 0;
    if (m_currentJob && m_currentJob->isCancellable()) {
        interruptCurrentTask();
    }
    m_timer->stop();
}

void JobScheduler::resume()
{
    restartTimer();
}

int JobScheduler::queuedTaskCount() const
{
    return int(m_taskList.size());
}

int JobScheduler::pendingImmediateCount() const
{
    return m_pendingImmediateTasks;
}

const ScheduledTask *JobScheduler::currentTask() const
{
    return m_currentTask;
}

FolderJob *JobScheduler::currentJob() const
{
    return m_currentJob.data();
}

bool JobScheduler::isTimerActive() const
{
    return m_timer->isActive();
}

std::chrono::milliseconds JobScheduler::timerInterval() const
{
    return m_interval;
}

void JobScheduler::setTimerInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    if (m_timer->isActive()) {
        m_timer->start(m_interval);
    }
}

void JobScheduler::runTaskNow(ScheduledTask *task)
{
    m_currentTask = task;
    m_timer->stop();

    ScheduledJob *job = task->run();
    if (job) {
        m_currentJob = job;
        connect(job, &FolderJob::finished, this, [this, job]() {
            onJobFinished(job);
        });
        job->start();
        return;
    }

    delete task;
    m_currentTask = nullptr;
    if (!m_taskList.isEmpty()) {
        restartTimer();
    }
}

void JobScheduler::runNextTask()
{
    while (!m_currentJob && !m_currentTask) {
        if (m_taskList.isEmpty()) {
            return;
        }
        ScheduledTask *task = m_taskList.first();
        takeFromQueue(0);
        if (!task->folder().isValid()) {
            // The folder went away while the task waited.
            delete task;
            if (m_taskList.isEmpty()) {
                m_timer->stop();
                return;
            }
            continue;
        }
        runTaskNow(task);
    }
}

void JobScheduler::restartTimer()
{
    if (m_pendingImmediateTasks > 0) {
        runNextTask();
    } else {
        m_timer->start(m_interval);
    }
}

void JobScheduler::interruptCurrentTask()
{
    // Stop listening before the kill: the interrupted job's end must neither
    // delete the task that goes back into the queue nor start another job
    // while the scheduler is being paused.
    FolderJob *job = m_currentJob.data();
    detachCurrentJob();
    registerTask(m_currentTask);
    m_currentTask = nullptr;
    job->kill();
}

void JobScheduler::onJobFinished(FolderJob *job)
{
    if (job != m_currentJob.data()) {
        return;
    }
    detachCurrentJob();
    delete m_currentTask;
    m_currentTask = nullptr;
    if (!m_taskList.isEmpty()) {
        restartTimer();
    }
}

void JobScheduler::takeFromQueue(qsizetype index)
{
    const ScheduledTask *task = m_taskList.takeAt(index);
    // pause() forgets which queued tasks were immediate, so the count may
    // already be smaller than the immediate tasks still waiting.
    if (task->isImmediate() && m_pendingImmediateTasks > 0) {
        --m_pendingImmediateTasks;
    }
}

void JobScheduler::detachCurrentJob()
{
    if (m_currentJob) {
        disconnect(m_currentJob.data(), nullptr, this, nullptr);
    }
    m_currentJob = nullptr;
}
