/*
 * Plays the mail filter agent on the session bus, so that tests can see which D-Bus calls arrive
 * and choose how they are answered. TestFilterAgent opens its own bus connection and registers an
 * object that lives in a separate thread, so a test may block on a call and still get its reply.
 * Each incoming call goes through record(), which stores it and then acts on the current mode. The
 * test thread reads the list under the same mutex.
 */
#include "testfilteragent.h"

#include "mailfilteragentadaptor.h"
#include "kernel/dbuscalls.h"

#include <QDBusMessage>
#include <QMutexLocker>
#include <QTest>

#include <atomic>

TestFilterAgentObject::TestFilterAgentObject(QObject *parent)
    : QObject(parent)
{
    // Owned by this object as its child, so it moves to the agent's thread and is deleted together
    // with it.
    new MailFilterAgentAdaptor(this);
}

// Returns true only if the slot should give its normal answer. It must run inside a D-Bus call, as
// message() has no meaning elsewhere.
bool TestFilterAgentObject::record(const QVariantList &arguments)
{
    const QDBusMessage &msg = message();
    {
        // Stored before the mode is looked at, so refused and unanswered calls are recorded too.
        QMutexLocker locker(&m_mutex);
        m_calls.append({msg.interface(), msg.member(), msg.signature(), arguments});
    }
    switch (m_mode.load()) {
    case TestAgentMode::Answer:
        return true;
    case TestAgentMode::Fail:
        sendErrorReply(QDBusError::Failed, QStringLiteral("refused by the test agent"));
        return false;
    case TestAgentMode::Silent:
        // Marks the reply as delayed and then never sends one, so the caller waits until its own
        // timeout.
        setDelayedReply(true);
        return false;
    }
    return false;
}

void TestFilterAgentObject::applySpecificFilters(const QList<qint64> &items, int FilterRequires, const QStringList &listFilters)
{
    // The result can be ignored in slots without a return value: record() has already arranged any
    // error or silence.
    record({QVariant::fromValue(items), FilterRequires, listFilters});
}

void TestFilterAgentObject::applySpecificFiltersOnCollections(const QList<qint64> &collections, const QStringList &listFilters, int filterSet)
{
    record({QVariant::fromValue(collections), listFilters, filterSet});
}

QString TestFilterAgentObject::createUniqueName(const QString &nameTemplate)
{
    if (!record({nameTemplate})) {
        // This empty value never reaches the caller, since the error was sent or the reply held
        // back.
        return {};
    }
    // "Inbox" comes back as "Inbox (2)".
    return QStringLiteral("%1 (2)").arg(nameTemplate);
}

void TestFilterAgentObject::expunge(qlonglong collectionId)
{
    record({collectionId});
}

void TestFilterAgentObject::filter(qlonglong item, const QString &filterIdentifier, const QString &resourceId)
{
    record({item, filterIdentifier, resourceId});
}

void TestFilterAgentObject::filterCollections(const QList<qint64> &collections, int filterSet)
{
    record({QVariant::fromValue(collections), filterSet});
}

void TestFilterAgentObject::filterItem(qlonglong item, int filterSet, const QString &resourceId)
{
    record({item, filterSet, resourceId});
}

void TestFilterAgentObject::filterItems(const QList<qint64> &items, int filterSet)
{
    record({QVariant::fromValue(items), filterSet});
}

QString TestFilterAgentObject::printCollectionMonitored()
{
    // Also the probe used by drainCalls(), which therefore adds an entry of its own before the
    // list is cleared.
    if (!record({})) {
        return {};
    }
    return QStringLiteral("no folders monitored");
}

void TestFilterAgentObject::reload()
{
    record({});
}

void TestFilterAgentObject::showFilterLogDialog(qlonglong windowId)
{
    record({windowId});
}

QList<RecordedDBusCall> TestFilterAgentObject::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

void TestFilterAgentObject::clearCalls()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}

void TestFilterAgentObject::setMode(TestAgentMode mode)
{
    m_mode = mode;
}

QString TestFilterAgent::defaultServiceName()
{
    return QStringLiteral("org.freedesktop.Ombrel.Agent.ombrel_mailfilter_agent");
}

QString TestFilterAgent::objectPath()
{
    return QString::fromLatin1(Travik::FilterAgentObjectPath);
}

TestFilterAgent::TestFilterAgent(const QString &serviceName)
    : m_serviceName(serviceName)
{
    static std::atomic<int> instances = 0;
    // The counter keeps names apart: connectToBus with a name in use would hand back the existing
    // connection.
    m_connectionName = QStringLiteral("travik-test-filter-agent-%1").arg(++instances);
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);

    m_object = new TestFilterAgentObject;
    // Needs an object without a parent, as Qt refuses to move a child on its own.
    m_object->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("TestFilterAgent"));
    m_thread.start();

    // The object comes before the service name, so whoever sees the name finds the object there.
    m_registered = connection.isConnected() && connection.registerObject(objectPath(), m_object)
        && connection.registerService(m_serviceName);
}

TestFilterAgent::~TestFilterAgent()
{
    {
        // The handle's scope ends before disconnectFromBus, because a live handle would keep the
        // connection open.
        QDBusConnection connection(m_connectionName);
        connection.unregisterService(m_serviceName);
        connection.unregisterObject(objectPath());
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    // Deleted in its own thread, where the adaptor expects its signals.
    QMetaObject::invokeMethod(
        m_object,
        [object = m_object] {
            delete object;
        },
        Qt::BlockingQueuedConnection);
    // Only now may the event loop stop; the blocking delete above needs it running.
    m_thread.quit();
    m_thread.wait();
}

bool TestFilterAgent::isRegistered() const
{
    return m_registered;
}

QString TestFilterAgent::serviceName() const
{
    return m_serviceName;
}

void TestFilterAgent::setMode(TestAgentMode mode)
{
    m_object->setMode(mode);
}

QList<RecordedDBusCall> TestFilterAgent::calls() const
{
    return m_object->calls();
}

void TestFilterAgent::clearCalls()
{
    m_object->clearCalls();
}

bool TestFilterAgent::waitForCalls(int count, int timeoutMs) const
{
    return QTest::qWaitFor(
        [this, count] {
            // Extra calls also satisfy the wait, so compare calls() for an exact number.
            return m_object->calls().size() >= count;
        },
        timeoutMs);
}

bool TestFilterAgent::drainCalls()
{
    // The agent handles calls one after the other in the order they came;
    // the bus keeps the order of one connection's messages. A call that
    // comes back was handled after everything sent before it.
    const QDBusMessage probe = QDBusMessage::createMethodCall(m_serviceName, objectPath(), QString(), QStringLiteral("printCollectionMonitored"));
    // Covers calls sent over this same sessionBus() connection. The list is cleared even if the
    // probe fails, as it does in Fail and Silent mode.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(probe);
    clearCalls();
    return reply.type() == QDBusMessage::ReplyMessage;
}

void TestFilterAgent::emitFiltersChanged()
{
    // Queued, so the signal is sent from the agent's thread, possibly after this returns.
    QMetaObject::invokeMethod(m_object, &TestFilterAgentObject::filtersChanged, Qt::QueuedConnection);
}
