/*
 * Holds one identity as a plain value and answers two questions about its addresses: how it is
 * written in a mail header and whether a given address belongs to it. The setters store what they
 * get without checks or notification, so changing a copy affects nothing else. A uoid of 0 marks
 * the null identity. Unique ids and the single default are looked after by IdentityManager, which
 * relies on the comparison operators to find changes.
 */
#include "zvidentity/identity.h"

namespace ZvIdentityManagementCore
{

namespace
{
// Takes the text between the last < and the last > when they stand in that order, else the whole
// trimmed text. Searching from the end skips brackets in the display name: A <b> <c> gives c.
QString bareAddress(const QString &address)
{
    const QString text = address.trimmed();
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open) {
        return text.mid(open + 1, close - open - 1).trimmed();
    }
    return text;
}
} // namespace

// The uoid stays 0, so a new identity counts as null until setUoid() is called, even with a name
// and address.
Identity::Identity(const QString &identityName, const QString &fullName, const QString &primaryEmailAddress)
    : m_identityName(identityName)
    , m_fullName(fullName)
    , m_primaryEmail(primaryEmailAddress)
{
}

const Identity &Identity::null()
{
    // One shared object, so the returned reference stays valid after the call.
    static const Identity nullIdentity;
    return nullIdentity;
}

bool Identity::isNull() const
{
    return m_uoid == 0;
}

uint Identity::uoid() const
{
    return m_uoid;
}
void Identity::setUoid(uint uoid)
{
    m_uoid = uoid;
}
bool Identity::isDefault() const
{
    return m_isDefault;
}
void Identity::setIsDefault(bool isDefault)
{
    // Sets the flag on this object alone; clearing it on the others is left to the manager.
    m_isDefault = isDefault;
}
QString Identity::identityName() const
{
    return m_identityName;
}
void Identity::setIdentityName(const QString &name)
{
    m_identityName = name;
}
QString Identity::fullName() const
{
    return m_fullName;
}
void Identity::setFullName(const QString &name)
{
    m_fullName = name;
}
QString Identity::organization() const
{
    return m_organization;
}
void Identity::setOrganization(const QString &organization)
{
    m_organization = organization;
}
QString Identity::primaryEmailAddress() const
{
    return m_primaryEmail;
}
void Identity::setPrimaryEmailAddress(const QString &address)
{
    m_primaryEmail = address;
}
QStringList Identity::emailAliases() const
{
    return m_aliases;
}
void Identity::setEmailAliases(const QStringList &aliases)
{
    m_aliases = aliases;
}

QString Identity::fullEmailAddr() const
{
    if (m_fullName.isEmpty()) {
        return m_primaryEmail;
    }
    QString name = m_fullName;
    static const QString specials = QStringLiteral("()<>@,;:\\\".[]");
    // A name with one of these characters has to be quoted. In Sales, North the bare comma would
    // otherwise read as the end of an address in a list.
    const bool needsQuotes = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return specials.contains(c);
    });
    if (needsQuotes) {
        // Backslashes go first; the other way round, those added before quotes would be doubled
        // too. A "B" becomes A \"B\" before the outer quotes are added.
        name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        name = QLatin1Char('"') + name + QLatin1Char('"');
    }
    return name + QLatin1String(" <") + m_primaryEmail + QLatin1Char('>');
}

bool Identity::matchesEmailAddress(const QString &address) const
{
    const QString bare = bareAddress(address);
    // Without this, empty text would match an identity whose primary address is empty.
    if (bare.isEmpty()) {
        return false;
    }
    // Only the argument was reduced to its bare form; the stored addresses are compared whole, so
    // they must be bare to match.
    if (bare.compare(m_primaryEmail, Qt::CaseInsensitive) == 0) {
        return true;
    }
    return std::any_of(m_aliases.cbegin(), m_aliases.cend(), [&bare](const QString &alias) {
        return bare.compare(alias, Qt::CaseInsensitive) == 0;
    });
}

QString Identity::replyToAddr() const
{
    return m_replyTo;
}
void Identity::setReplyToAddr(const QString &address)
{
    m_replyTo = address;
}
QString Identity::bcc() const
{
    return m_bcc;
}
void Identity::setBcc(const QString &bcc)
{
    m_bcc = bcc;
}
QString Identity::cc() const
{
    return m_cc;
}
void Identity::setCc(const QString &cc)
{
    m_cc = cc;
}
QString Identity::fcc() const
{
    return m_fcc;
}
void Identity::setFcc(const QString &fcc)
{
    m_fcc = fcc;
}
bool Identity::disabledFcc() const
{
    return m_disabledFcc;
}
void Identity::setDisabledFcc(bool disabled)
{
    m_disabledFcc = disabled;
}
QString Identity::drafts() const
{
    return m_drafts;
}
void Identity::setDrafts(const QString &drafts)
{
    m_drafts = drafts;
}
QString Identity::templates() const
{
    return m_templates;
}
void Identity::setTemplates(const QString &templates)
{
    m_templates = templates;
}
QString Identity::spam() const
{
    return m_spam;
}
void Identity::setSpam(const QString &spam)
{
    m_spam = spam;
}
bool Identity::disabledSpam() const
{
    return m_disabledSpam;
}
void Identity::setDisabledSpam(bool disabled)
{
    m_disabledSpam = disabled;
}
QString Identity::transport() const
{
    return m_transport;
}
void Identity::setTransport(const QString &transport)
{
    m_transport = transport;
}
QString Identity::signatureText() const
{
    return m_signature;
}
void Identity::setSignatureText(const QString &text)
{
    m_signature = text;
}

bool Identity::operator==(const Identity &other) const
{
    // Covers every field, the uoid and default flag included. A field added to the class must be
    // added here too, or IdentityManager::commit() misses a change to it alone.
    return m_uoid == other.m_uoid && m_isDefault == other.m_isDefault && m_identityName == other.m_identityName
        && m_fullName == other.m_fullName && m_organization == other.m_organization && m_primaryEmail == other.m_primaryEmail
        && m_aliases == other.m_aliases && m_replyTo == other.m_replyTo && m_bcc == other.m_bcc && m_cc == other.m_cc
        && m_fcc == other.m_fcc && m_disabledFcc == other.m_disabledFcc && m_drafts == other.m_drafts
        && m_templates == other.m_templates && m_spam == other.m_spam && m_disabledSpam == other.m_disabledSpam
        && m_transport == other.m_transport && m_signature == other.m_signature;
}

bool Identity::operator!=(const Identity &other) const
{
    return !(*this == other);
}

} // namespace ZvIdentityManagementCore
