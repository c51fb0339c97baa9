/*
 * Implements two value classes that describe agents: AgentType for the kind and AgentInstance for
 * one agent of that kind. Most methods return a stored member. setName() and setIsOnline() also
 * pass the change on to the Store, using the identifier to say which agent is meant.
 */
#include "ombrel/agentinstance.h"
#include "ombrel/store.h"

namespace Ombrel
{

// Description and icon name are not parameters; they stay empty until their setters are called.
AgentType::AgentType(const QString &identifier, const QString &name, const QStringList &mimeTypes,
                     const QStringList &capabilities, const QVariantMap &customProperties)
    : m_identifier(identifier)
    , m_name(name)
    , m_mimeTypes(mimeTypes)
    , m_capabilities(capabilities)
    , m_customProperties(customProperties)
{
}

bool AgentType::isValid() const
{
    return !m_identifier.isEmpty();
}
QString AgentType::identifier() const
{
    return m_identifier;
}
QString AgentType::name() const
{
    return m_name;
}
QString AgentType::description() const
{
    return m_description;
}
void AgentType::setDescription(const QString &description)
{
    m_description = description;
}
QString AgentType::iconName() const
{
    return m_iconName;
}
void AgentType::setIconName(const QString &iconName)
{
    m_iconName = iconName;
}
QStringList AgentType::mimeTypes() const
{
    return m_mimeTypes;
}
QStringList AgentType::capabilities() const
{
    return m_capabilities;
}
QVariantMap AgentType::customProperties() const
{
    return m_customProperties;
}
// Only the identifier counts, so types that differ in name or capabilities are equal, as are two
// default-made ones.
bool AgentType::operator==(const AgentType &other) const
{
    return m_identifier == other.m_identifier;
}

bool AgentInstance::isValid() const
{
    // An identifier alone is not enough: an instance whose type has no identifier is invalid as
    // well.
    return !m_identifier.isEmpty() && m_type.isValid();
}
QString AgentInstance::identifier() const
{
    return m_identifier;
}
QString AgentInstance::name() const
{
    return m_name;
}
// Changes this copy first and then the store's agent. Other copies of the instance hold their own
// name and keep the old one.
void AgentInstance::setName(const QString &name)
{
    m_name = name;
    Store::instance()->renameAgent(m_identifier, name);
}
AgentType AgentInstance::type() const
{
    return m_type;
}
// There is no public setter; the friend class Store has access to the member.
AgentInstance::Status AgentInstance::status() const
{
    return m_status;
}
QString AgentInstance::statusMessage() const
{
    return m_statusMessage;
}
int AgentInstance::progress() const
{
    return m_progress;
}
bool AgentInstance::isOnline() const
{
    return m_online;
}
// Like setName(), updates this copy and then tells the store.
void AgentInstance::setIsOnline(bool online)
{
    m_online = online;
    Store::instance()->setAgentOnline(m_identifier, online);
}
bool AgentInstance::activitiesEnabled() const
{
    return m_activitiesEnabled;
}
QStringList AgentInstance::activities() const
{
    return m_activities;
}
// Copies taken before and after a status or name change still compare equal, so this cannot detect
// changes.
bool AgentInstance::operator==(const AgentInstance &other) const
{
    return m_identifier == other.m_identifier;
}

} // namespace Ombrel
