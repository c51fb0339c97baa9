#pragma once

#include "ombrel/item.h"
#include "ombrel/itemjobs.h"
#include "ombrel/job.h"

#include <QString>
#include <QTest>

namespace TravikTest
{
// Applies a storage job's work now, as the user or another client would in
// the middle of whatever the event loop does: waiting for the job would let
// the job under test go on meanwhile.
inline void applyNow(Ombrel::Job *job)
{
    job->start();
    QCOMPARE(job->errorText(), QString());
}

// Sets a flag on a message now.
inline void setFlagNow(Ombrel::Item item, const char *flag)
{
    item.setFlag(flag);
    applyNow(new Ombrel::ItemModifyJob(item));
}
}
