#pragma once

#include "ombrel/ombrel_export.h"

#include <QObject>
#include <QString>

namespace Ombrel
{

// State of the storage server. Store::setServerState changes it (tests);
// stateChanged arrives on a later turn than the change. Use from the GUI
// thread only.
class OMBREL_EXPORT ServerManager : public QObject
{
    Q_OBJECT
public:
    enum State {
        NotRunning = 0,
        Starting = 1,
        Running = 2,
        Stopping = 3,
        Broken = 4,
        Upgrading = 5,
    };
    Q_ENUM(State)

    enum ServiceAgentType {
        Agent = 0,
        Resource = 1,
        Preprocessor = 2,
    };

    // Created on first use once the application object exists, and deleted
    // with it.
    static ServerManager *self();
    static State state();
    static bool isRunning();
    static bool start();
    static void stop();

    // D-Bus service name of an agent or resource:
    // "org.freedesktop.Ombrel.Agent.<identifier>", ".Resource.<identifier>" or
    // ".Preprocessor.<identifier>", followed by "." and the instance
    // identifier when one is set.
    static QString agentServiceName(ServiceAgentType type, const QString &identifier);
    // The name with "_" and the instance identifier appended when one is set.
    static QString addNamespace(const QString &string);
    // From the environment variable OMBREL_INSTANCE; empty by default.
    static QString instanceIdentifier();
    static bool hasInstanceIdentifier();
    static void setInstanceIdentifier(const QString &instanceId);

Q_SIGNALS:
    void stateChanged(Ombrel::ServerManager::State state);
    void started();
    void stopped();

private:
    explicit ServerManager(QObject *parent = nullptr);
};

} // namespace Ombrel
