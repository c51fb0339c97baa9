#pragma once

#include "ombrel/ombrel_export.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Ombrel
{

// The kind of an agent: its identifier, name, MIME types and capabilities
// ("Resource", "Unique", "Virtual", "Autostart", ...).
class OMBREL_EXPORT AgentType
{
public:
    using List = QList<AgentType>;

    AgentType() = default;
    AgentType(const QString &identifier, const QString &name, const QStringList &mimeTypes,
              const QStringList &capabilities, const QVariantMap &customProperties = {});

    bool isValid() const; // has an identifier
    QString identifier() const;
    QString name() const;
    QString description() const;
    void setDescription(const QString &description);
    QString iconName() const;
    void setIconName(const QString &iconName);
    QStringList mimeTypes() const;
    QStringList capabilities() const;
    QVariantMap customProperties() const;

    bool operator==(const AgentType &other) const;

private:
    QString m_identifier;
    QString m_name;
    QString m_description;
    QString m_iconName;
    QStringList m_mimeTypes;
    QStringList m_capabilities;
    QVariantMap m_customProperties;
};

// One running agent (a resource such as a mail account, or another agent).
class OMBREL_EXPORT AgentInstance
{
public:
    using List = QList<AgentInstance>;

    enum Status {
        Idle = 0,
        Running = 1,
        Broken = 2,
        NotConfigured = 3,
    };

    AgentInstance() = default;

    bool isValid() const; // has an identifier and a valid type
    QString identifier() const;
    QString name() const;
    // Renames the agent in the store (the value changes too).
    void setName(const QString &name);
    AgentType type() const;
    Status status() const;
    QString statusMessage() const;
    int progress() const;
    bool isOnline() const;
    void setIsOnline(bool online);
    bool activitiesEnabled() const;
    QStringList activities() const;

    bool operator==(const AgentInstance &other) const; // same identifier

private:
    friend class Store;
    QString m_identifier;
    QString m_name;
    AgentType m_type;
    Status m_status = Idle;
    QString m_statusMessage;
    int m_progress = 0;
    bool m_online = true;
    bool m_activitiesEnabled = false;
    QStringList m_activities;
};

} // namespace Ombrel

Q_DECLARE_METATYPE(Ombrel::AgentInstance)
Q_DECLARE_METATYPE(Ombrel::AgentType)
