#pragma once

#include "travik_export.h"

#include "folders/jobscheduler.h"

#include <memory>

namespace Travik
{
// Removes a folder's old messages as the folder's expiry settings say, read
// from the storage service when the job starts (not from the folder it was
// created with); a folder that is gone or switched off by then is left alone.
// Fetches the envelopes page by page, picks the messages older than the age
// set for their read state, and deletes them or moves them to the configured
// folder in batches. Each batch reads its messages and the folder's settings
// again first and acts only on the messages still in the folder that the
// settings of that moment still expire, the same way: what the user rescued
// or changed meanwhile is left for the next run. Progress and outcome go to
// the status bar. Of the picked messages only the ids are kept: besides one
// page of envelopes and the running batches, a folder costs 8 bytes per old
// message.
//
// The job may be interrupted while it fetches; once it has picked messages it
// is no longer cancellable and runs to its end. It deletes itself later
// whatever the outcome.
class TRAVIK_EXPORT ExpireJob : public ScheduledJob
{
    Q_OBJECT
public:
    // Messages handed to one storage job at most.
    static constexpr int BatchSize = 100;
    // Envelopes fetched and judged at a time.
    static constexpr int PageSize = 500;

    ExpireJob(const Ombrel::Collection &folder, bool immediate);
    ~ExpireJob() override;

    void kill() override;

protected:
    void execute() override;

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}
