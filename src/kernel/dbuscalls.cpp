#include "kernel/dbuscalls.h"

#include "kernel/mailfilteragentinterface.h"
#include "kernel/travik_debug.h"

#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Travik
{
void registerFilterAgentDBusTypes()
{
    static const bool registered = [] {
        // The proxies spell the type QList<qint64>; make that name resolve too.
        qRegisterMetaType<QList<qint64>>("QList<qint64>");
        qDBusRegisterMetaType<QList<qint64>>();
        return true;
    }();
    Q_UNUSED(registered)
}

namespace
{
void warnIfFailed(const QDBusPendingCall &call, const QString &callName)
{
    if (call.isError()) {
        const QDBusError error = call.error();
        qCWarning(TRAVIK_LOG) << "D-Bus call" << callName << "failed:" << error.name() << error.message();
    }
}
}

void warnOnDBusCallFailure(const QDBusPendingCall &call, const QString &callName, QObject *parent)
{
    // A call that could not even be sent (no session bus) comes back
    // finished with its error, and Qt's watcher never reports such a call.
    if (call.isFinished()) {
        warnIfFailed(call, callName);
        return;
    }
    auto watcher = new QDBusPendingCallWatcher(call, parent);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [callName](QDBusPendingCallWatcher *finished) {
        warnIfFailed(*finished, callName);
        finished->deleteLater();
    });
}

QString createUniqueFilterName(OrgFreedesktopOmbrelMailFilterAgentInterface &agent, const QString &nameTemplate, int timeoutMs)
{
    // The timeout is taken when the call is sent, so the proxy's own setting
    // is restored before waiting and other callers keep theirs.
    const int previousTimeout = agent.timeout();
    agent.setTimeout(timeoutMs);
    QDBusPendingReply<QString> reply = agent.createUniqueName(nameTemplate);
    agent.setTimeout(previousTimeout);

    reply.waitForFinished();
    if (reply.isError()) {
        const QDBusError error = reply.error();
        qCWarning(TRAVIK_LOG) << "D-Bus call createUniqueName failed:" << error.name() << error.message();
        return {};
    }
    return reply.value();
}
}
