/*
 * Keeps the latest status text in one lazily created object and passes each posted text on through
 * a signal.
 */
#include "halvex/broadcaststatus.h"

#include <QtCore/qapplicationstatic.h>

#include <memory>

using namespace Halvex;

namespace
{
// The process-wide carrier; it ends with the application.
struct StatusHolder {
    std::unique_ptr<BroadcastStatus> status;
};
Q_APPLICATION_STATIC(StatusHolder, s_status)
}

BroadcastStatus *BroadcastStatus::instance()
{
    std::unique_ptr<BroadcastStatus> &status = s_status->status;
    if (!status) {
        status.reset(new BroadcastStatus);
    }
    return status.get();
}

void BroadcastStatus::setStatusMsg(const QString &message)
{
    // Stored before the signal goes out, so a slot that calls lastStatusMsg() already gets the new
    // text.
    m_last = message;
    Q_EMIT statusMsg(message);
}

QString BroadcastStatus::lastStatusMsg() const
{
    return m_last;
}

void BroadcastStatus::reset()
{
    m_last.clear();
}
