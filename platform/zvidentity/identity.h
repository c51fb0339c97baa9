#pragma once

#include "zvidentity/zvidentity_export.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace ZvIdentityManagementCore
{

// One of the user's identities: who mail is sent as and where it goes.
// Folders are collection ids written in decimal (empty: none chosen).
class ZVIDENTITY_EXPORT Identity
{
public:
    using List = QList<Identity>;

    explicit Identity(const QString &identityName = QString(), const QString &fullName = QString(),
                      const QString &primaryEmailAddress = QString());

    static const Identity &null();
    // No uoid: the null identity that lookups of unknown ids give.
    bool isNull() const;

    uint uoid() const;
    void setUoid(uint uoid);
    bool isDefault() const;
    void setIsDefault(bool isDefault);

    QString identityName() const;
    void setIdentityName(const QString &name);
    QString fullName() const;
    void setFullName(const QString &name);
    QString organization() const;
    void setOrganization(const QString &organization);
    QString primaryEmailAddress() const;
    void setPrimaryEmailAddress(const QString &address);
    QStringList emailAliases() const;
    void setEmailAliases(const QStringList &aliases);
    // "Full Name <address>" (the name quoted when it needs it); the bare
    // address without a name.
    QString fullEmailAddr() const;
    // Whether the address (compared without regard to case) is the primary
    // address or one of the aliases.
    bool matchesEmailAddress(const QString &address) const;

    QString replyToAddr() const;
    void setReplyToAddr(const QString &address);
    QString bcc() const; // comma-separated addresses
    void setBcc(const QString &bcc);
    QString cc() const;
    void setCc(const QString &cc);

    QString fcc() const; // sent-mail folder
    void setFcc(const QString &fcc);
    bool disabledFcc() const;
    void setDisabledFcc(bool disabled);
    QString drafts() const;
    void setDrafts(const QString &drafts);
    QString templates() const;
    void setTemplates(const QString &templates);
    QString spam() const;
    void setSpam(const QString &spam);
    bool disabledSpam() const; // the spam folder is not used
    void setDisabledSpam(bool disabled);

    QString transport() const; // transport id in decimal; empty: the default one
    void setTransport(const QString &transport);
    QString signatureText() const;
    void setSignatureText(const QString &text);

    bool operator==(const Identity &other) const;
    bool operator!=(const Identity &other) const;

private:
    uint m_uoid = 0;
    bool m_isDefault = false;
    QString m_identityName;
    QString m_fullName;
    QString m_organization;
    QString m_primaryEmail;
    QStringList m_aliases;
    QString m_replyTo;
    QString m_bcc;
    QString m_cc;
    QString m_fcc;
    bool m_disabledFcc = false;
    QString m_drafts;
    QString m_templates;
    QString m_spam;
    bool m_disabledSpam = false;
    QString m_transport;
    QString m_signature;
};

} // namespace ZvIdentityManagementCore

Q_DECLARE_METATYPE(ZvIdentityManagementCore::Identity)
