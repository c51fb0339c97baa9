#include "halvex/broadcaststatus.h"

using namespace Halvex;

BroadcastStatus *BroadcastStatus::instance()
{
    static BroadcastStatus *status = new BroadcastStatus;
    return status;
}

void BroadcastStatus::setStatusMsg(const QString &message)
{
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
