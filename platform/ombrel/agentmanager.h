#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/agentinstance.h"

#include <QHash>
#include <QObject>

namespace Ombrel
{

// The store's agents. Signals arrive on a later turn than the change. Use
// from the GUI thread only.
class OMBREL_EXPORT AgentManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use once the application object exists, and deleted
    // with it.
    static AgentManager *self();

    AgentInstance::List instances() const;
    AgentInstance instance(const QString &identifier) const; // invalid when unknown
    AgentType::List types() const;
    // The type with that identifier, or else the type of the instance with
    // that identifier; invalid when neither exists.
    AgentType type(const QString &identifier) const;
    void removeInstance(const AgentInstance &instance);

Q_SIGNALS:
    void instanceAdded(const Ombrel::AgentInstance &instance);
    void instanceRemoved(const Ombrel::AgentInstance &instance);
    void instanceStatusChanged(const Ombrel::AgentInstance &instance);
    void instanceNameChanged(const Ombrel::AgentInstance &instance);
    void instanceOnline(const Ombrel::AgentInstance &instance, bool online);

private:
    explicit AgentManager(QObject *parent = nullptr);
    void onChanged(const AgentInstance &instance);
    QHash<QString, AgentInstance> m_known;
};

} // namespace Ombrel
