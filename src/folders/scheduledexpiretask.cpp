#include "folders/scheduledexpiretask.h"

#include "kernel/util.h"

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
    if (!folder().isValid()) {
        return nullptr;
    }
    // TODO: create the expiry job for folder() once it exists; until then an
    // expiry task has nothing to run and the scheduler drops it.
    return nullptr;
}

int ScheduledExpireTask::taskTypeId() const
{
    return TypeId;
}
