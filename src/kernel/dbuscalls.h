#pragma once

#include "travik_export.h"

#include <QString>

class QDBusPendingCall;
class QObject;
class OrgFreedesktopOmbrelMailFilterAgentInterface;

namespace Travik
{
// How long createUniqueFilterName waits for the filter agent by default. The
// caller is blocked meanwhile, so this stays far below the bus's own timeout.
inline constexpr int FilterAgentReplyTimeoutMs = 3000;

// The object path under which the filter agent offers its interface.
inline constexpr char FilterAgentObjectPath[] = "/MailFilterAgent";

// Teaches QtDBus to carry QList<qint64> (item and folder id lists) as an
// array of 64-bit integers. Safe to call any number of times; only the
// first call registers. Must run before the first call that sends an id list.
TRAVIK_EXPORT void registerFilterAgentDBusTypes();

// Watches a call whose reply nobody reads and writes a warning naming
// callName to the library's log when it fails (no peer on the bus, an error
// reply, a timeout). The watcher is a child of parent, if given, and deletes
// itself once the call has finished.
TRAVIK_EXPORT void warnOnDBusCallFailure(const QDBusPendingCall &call, const QString &callName, QObject *parent = nullptr);

// Asks the filter agent for an unused filter name based on nameTemplate.
// Blocks for at most timeoutMs; returns an empty string when the agent is
// missing, answers with an error or does not answer in time.
TRAVIK_EXPORT QString createUniqueFilterName(OrgFreedesktopOmbrelMailFilterAgentInterface &agent,
                                             const QString &nameTemplate,
                                             int timeoutMs = FilterAgentReplyTimeoutMs);
}
