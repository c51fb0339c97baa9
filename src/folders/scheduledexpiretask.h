#pragma once

#include "travik_export.h"

#include "folders/jobscheduler.h"

namespace Travik
{
// Removes or moves a folder's old messages, as the folder's expiry
// settings say, when the scheduler gets to it.
class TRAVIK_EXPORT ScheduledExpireTask : public ScheduledTask
{
public:
    static constexpr int TypeId = 1;

    ScheduledExpireTask(const Ombrel::Collection &folder, bool immediate);
    ~ScheduledExpireTask() override;

    [[nodiscard]] ScheduledJob *run() override;
    [[nodiscard]] int taskTypeId() const override;
};
}
