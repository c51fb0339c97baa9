/*
 * Connects folder expiry to the job scheduler: when the library is loaded, a queueing function is
 * installed in Util, and each call to it registers a task whose run() creates the ExpireJob.
 */
#include "folders/scheduledexpiretask.h"

#include "folders/expirejob.h"
#include "kernel/util_p.h"

#include <QtGlobal>

using namespace Travik;

namespace
{
void queueExpiry(JobScheduler *scheduler, const Ombrel::Collection &collection, bool immediate)
{
    scheduler->registerTask(new ScheduledExpireTask(collection, immediate));
}

// The kernel's Util::expireOldMessages() queues its runs through this.
void registerExpiryQueue()
{
    Util::setExpiryQueue(&queueExpiry);
}
Q_CONSTRUCTOR_FUNCTION(registerExpiryQueue)
}

ScheduledExpireTask::ScheduledExpireTask(const Ombrel::Collection &folder, bool immediate)
    : ScheduledTask(folder, immediate)
{
}

ScheduledExpireTask::~ScheduledExpireTask() = default;

ScheduledJob *ScheduledExpireTask::run()
{
    // An immediate task can reach run() without the validity check in runNextTask(), so the folder
    // is tested here too.
    if (!folder().isValid()) {
        return nullptr;
    }
    return new ExpireJob(folder(), isImmediate());
}

int ScheduledExpireTask::taskTypeId() const
{
    return TypeId;
}
