#include "folders/scheduledexpiretask.h"

using namespace Travik;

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
