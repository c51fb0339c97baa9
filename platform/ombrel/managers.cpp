/*
 * Provides the process-wide access points for agents and for the server state, both backed by
 * Store. AgentManager remembers the last seen state of each instance in m_known, so that
 * onChanged() can split one change notice into signals for what differs; its getters ask the store
 * instead. ServerManager turns the store's state number into signals and builds names that carry
 * an optional instance identifier. Agent and server notices arrive through queued connections, so
 * the managers' signals follow on a later turn of the event loop.
 */
#include "ombrel/agentmanager.h"
#include "ombrel/servermanager.h"
#include "ombrel/store.h"

#include <QGlobalStatic>
#include <QtCore/qapplicationstatic.h>

#include <memory>

namespace Ombrel
{

AgentManager::AgentManager(QObject *parent)
    : QObject(parent)
{
    Store *store = Store::instance();
    // Records the agents that already exist, so that their first change is compared with real
    // values and not with a default instance.
    for (const AgentInstance &instance : store->agentInstances()) {
        m_known.insert(instance.identifier(), instance);
    }
    connect(
        store, &Store::agentAdded, this,
        [this](const AgentInstance &instance) {
            m_known.insert(instance.identifier(), instance);
            Q_EMIT instanceAdded(instance);
        },
        Qt::QueuedConnection);
    connect(
        store, &Store::agentRemoved, this,
        [this](const AgentInstance &instance) {
            m_known.remove(instance.identifier());
            Q_EMIT instanceRemoved(instance);
        },
        Qt::QueuedConnection);
    connect(store, &Store::agentChanged, this, &AgentManager::onChanged, Qt::QueuedConnection);
    // Unlike the connections above, this one is not forced to be queued. It empties the record
    // without emitting instanceRemoved() for the entries.
    connect(store, &Store::storeReset, this, [this] {
        m_known.clear();
    });
}

namespace
{
// The process-wide managers; they end with the application.
struct AgentManagerHolder {
    std::unique_ptr<AgentManager> manager;
};
Q_APPLICATION_STATIC(AgentManagerHolder, s_agentManager)

struct ServerManagerHolder {
    std::unique_ptr<ServerManager> manager;
};
Q_APPLICATION_STATIC(ServerManagerHolder, s_serverManager)

// The instance identifier, from the environment until set.
Q_GLOBAL_STATIC(QString, s_instanceId, qEnvironmentVariable("OMBREL_INSTANCE"))
} // namespace

AgentManager *AgentManager::self()
{
    // The holder starts out empty and the manager is made on first use. Q_APPLICATION_STATIC ties
    // the holder to the application object, so a new application gets a new manager.
    std::unique_ptr<AgentManager> &manager = s_agentManager->manager;
    if (!manager) {
        manager.reset(new AgentManager);
    }
    return manager.get();
}

void AgentManager::onChanged(const AgentInstance &instance)
{
    // An identifier that is not recorded yields a default instance, and the change is then
    // measured against default values.
    const AgentInstance old = m_known.value(instance.identifier());
    // Stored before any signal goes out, so a further change handled while a slot runs is compared
    // with this state.
    m_known.insert(instance.identifier(), instance);
    if (old.name() != instance.name()) {
        Q_EMIT instanceNameChanged(instance);
    }
    // A new message alone counts as a status change. The three checks are independent, so one
    // notice can emit several signals or none.
    if (old.status() != instance.status() || old.statusMessage() != instance.statusMessage()) {
        Q_EMIT instanceStatusChanged(instance);
    }
    if (old.isOnline() != instance.isOnline()) {
        Q_EMIT instanceOnline(instance, instance.isOnline());
    }
}

AgentInstance::List AgentManager::instances() const
{
    return Store::instance()->agentInstances();
}

AgentInstance AgentManager::instance(const QString &identifier) const
{
    return Store::instance()->agentInstance(identifier);
}

AgentType::List AgentManager::types() const
{
    return Store::instance()->agentTypes();
}

AgentType AgentManager::type(const QString &identifier) const
{
    const AgentType type = Store::instance()->agentType(identifier);
    // Falls back to the type of the agent instance with that identifier, so an instance identifier
    // works here as well.
    return type.isValid() ? type : instance(identifier).type();
}

void AgentManager::removeInstance(const AgentInstance &instance)
{
    Store::instance()->removeAgent(instance.identifier());
}

ServerManager::ServerManager(QObject *parent)
    : QObject(parent)
{
    connect(
        Store::instance(), &Store::serverStateChanged, this,
        [this](int state) {
            Q_EMIT stateChanged(State(state));
            // Other states are reported through stateChanged() alone.
            if (state == Running) {
                Q_EMIT started();
            } else if (state == NotRunning) {
                Q_EMIT stopped();
            }
        },
        Qt::QueuedConnection);
}

ServerManager *ServerManager::self()
{
    std::unique_ptr<ServerManager> &manager = s_serverManager->manager;
    if (!manager) {
        manager.reset(new ServerManager);
    }
    return manager.get();
}

ServerManager::State ServerManager::state()
{
    return State(Store::instance()->serverState());
}

bool ServerManager::isRunning()
{
    return state() == Running;
}

bool ServerManager::start()
{
    // Only sets the state in the store; signals that result from it arrive later through the
    // queued connection.
    Store::instance()->setServerState(Running);
    return true;
}

void ServerManager::stop()
{
    Store::instance()->setServerState(NotRunning);
}

QString ServerManager::agentServiceName(ServiceAgentType type, const QString &identifier)
{
    static const char *const kinds[] = {"Agent", "Resource", "Preprocessor"};
    // Keeps the array access in range: a type outside the known span is named like the first
    // entry, "Agent".
    const int index = type >= Agent && type <= Preprocessor ? int(type) : 0;
    QString name = QStringLiteral("org.freedesktop.Ombrel.%1.%2").arg(QLatin1String(kinds[index]), identifier);
    // With kind "Resource", identifier "mail_1" and instance "test" the name ends in
    // ".Resource.mail_1.test"; without an instance it ends in ".Resource.mail_1".
    if (hasInstanceIdentifier()) {
        name += QLatin1Char('.') + instanceIdentifier();
    }
    return name;
}

QString ServerManager::addNamespace(const QString &string)
{
    // With instance "test", "inbox" becomes "inbox_test"; without one the string is returned
    // unchanged.
    return hasInstanceIdentifier() ? string + QLatin1Char('_') + instanceIdentifier() : string;
}

QString ServerManager::instanceIdentifier()
{
    return *s_instanceId;
}

bool ServerManager::hasInstanceIdentifier()
{
    // An empty identifier counts as none, so setting an empty one removes the suffixes even if the
    // environment supplied a value.
    return !s_instanceId->isEmpty();
}

// Affects only names built afterwards; strings already handed out keep their old suffix.
void ServerManager::setInstanceIdentifier(const QString &id)
{
    *s_instanceId = id;
}

} // namespace Ombrel
