/*
 * Keeps the identities in two lists: m_active, which the lookups read, and m_shadow, which takes
 * the edits. commit() copies the edited list over the active one and reports the differences by
 * signal, while rollback() drops the edits. addIdentity() and setIdentities() edit and commit in
 * one call. Once constructed, the manager holds at least one identity in both lists, and
 * ensureDefault() leaves a single default in what is committed. References to stored identities
 * point into these lists, so they must not be kept across a change.
 */
#include "zvidentity/identitymanager.h"

#include <QHash>
#include <QtCore/qapplicationstatic.h>

namespace ZvIdentityManagementCore
{

namespace
{
Identity defaultStarter()
{
    Identity identity(QStringLiteral("Default"));
    return identity;
}

const Identity *findByUoid(const Identity::List &list, uint uoid)
{
    for (const Identity &identity : list) {
        if (identity.uoid() == uoid) {
            return &identity;
        }
    }
    return nullptr;
}
} // namespace

IdentityManager::IdentityManager(QObject *parent)
    : QObject(parent)
{
    Identity starter = defaultStarter();
    // Both lists are still empty, so this id is 1000.
    starter.setUoid(freshUoid());
    m_active.append(starter);
    ensureDefault(m_active);
    // Equal lists mean that nothing is pending.
    m_shadow = m_active;
}

IdentityManager::~IdentityManager() = default;

namespace
{
// The process-wide manager; it ends with the application.
Q_APPLICATION_STATIC(IdentityManager, s_manager)
} // namespace

IdentityManager *IdentityManager::self()
{
    return s_manager();
}

void IdentityManager::resetSelf()
{
    // A manager that was never used is not created just to be reset.
    if (s_manager.exists()) {
        s_manager->setIdentities({});
    }
}

uint IdentityManager::freshUoid() const
{
    // Ids grow from a fixed base so that runs are reproducible.
    uint candidate = 1000;
    // Both lists count, so an id removed but not yet committed is not given out again: active 1000
    // and 1001 with only 1000 pending gives 1002.
    for (const Identity::List *list : {&m_active, &m_shadow}) {
        for (const Identity &identity : *list) {
            candidate = std::max(candidate, identity.uoid() + 1);
        }
    }
    return candidate;
}

void IdentityManager::ensureDefault(Identity::List &list)
{
    // Exactly one default: the first identity marked so, else the first one.
    qsizetype chosen = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).isDefault()) {
            chosen = i;
            break;
        }
    }
    // Clears further marks as well as setting the chosen one; an empty list is left as it is.
    for (qsizetype i = 0; i < list.size(); ++i) {
        list[i].setIsDefault(i == chosen);
    }
}

IdentityManager::ConstIterator IdentityManager::begin() const
{
    return m_active.cbegin();
}

IdentityManager::ConstIterator IdentityManager::end() const
{
    return m_active.cend();
}

Identity::List IdentityManager::allIdentities() const
{
    return m_active;
}

QStringList IdentityManager::identities() const
{
    QStringList names;
    for (const Identity &identity : m_active) {
        names.append(identity.identityName());
    }
    return names;
}

QStringList IdentityManager::allEmails() const
{
    QStringList emails;
    for (const Identity &identity : m_active) {
        if (!identity.primaryEmailAddress().isEmpty()) {
            emails.append(identity.primaryEmailAddress());
        }
        emails += identity.emailAliases();
    }
    return emails;
}

const Identity &IdentityManager::identityForUoid(uint uoid) const
{
    const Identity *found = uoid == 0 ? nullptr : findByUoid(m_active, uoid);
    return found ? *found : Identity::null();
}

const Identity &IdentityManager::identityForUoidOrDefault(uint uoid) const
{
    const Identity &found = identityForUoid(uoid);
    return found.isNull() ? defaultIdentity() : found;
}

const Identity &IdentityManager::defaultIdentity() const
{
    for (const Identity &identity : m_active) {
        if (identity.isDefault()) {
            return identity;
        }
    }
    return m_active.isEmpty() ? Identity::null() : m_active.first();
}

const Identity &IdentityManager::identityForAddress(const QString &addresses) const
{
    // The order of the addresses counts before that of the identities. A comma inside a quoted
    // name splits too, but the piece after it still holds the bracketed address.
    const QStringList list = addresses.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &address : list) {
        for (const Identity &identity : m_active) {
            if (identity.matchesEmailAddress(address)) {
                return identity;
            }
        }
    }
    return Identity::null();
}

bool IdentityManager::thatIsDefault(uint uoid) const
{
    return defaultIdentity().uoid() == uoid;
}

Identity &IdentityManager::modifyIdentityForUoid(uint uoid)
{
    for (Identity &identity : m_shadow) {
        if (identity.uoid() == uoid) {
            return identity;
        }
    }
    // An unknown id gives the first pending identity; the list holds at least one.
    return m_shadow.first();
}

Identity &IdentityManager::modifyIdentityForName(const QString &name)
{
    for (Identity &identity : m_shadow) {
        if (identity.identityName() == name) {
            return identity;
        }
    }
    return m_shadow.first();
}

Identity &IdentityManager::newFromScratch(const QString &name)
{
    Identity identity(name);
    identity.setUoid(freshUoid());
    m_shadow.append(identity);
    return m_shadow.last();
}

bool IdentityManager::removeIdentity(const QString &name)
{
    if (m_shadow.size() <= 1) {
        return false;
    }
    for (qsizetype i = 0; i < m_shadow.size(); ++i) {
        if (m_shadow.at(i).identityName() == name) {
            m_shadow.removeAt(i);
            // If the default was removed, the first remaining identity takes over.
            ensureDefault(m_shadow);
            return true;
        }
    }
    return false;
}

bool IdentityManager::setAsDefault(uint uoid)
{
    // Checked first, since the loop would otherwise clear the default from every identity.
    if (!findByUoid(m_shadow, uoid)) {
        return false;
    }
    for (Identity &identity : m_shadow) {
        identity.setIsDefault(identity.uoid() == uoid);
    }
    return true;
}

void IdentityManager::commit()
{
    if (!hasPendingChanges()) {
        return;
    }
    // Edits made through the modify references may have marked several identities or none.
    ensureDefault(m_shadow);
    const Identity::List old = m_active;
    // Switched before the signals, so slots that query the manager see the new list; the old one
    // is kept for the comparison.
    m_active = m_shadow;
    for (const Identity &identity : old) {
        if (!findByUoid(m_active, identity.uoid())) {
            Q_EMIT deleted(identity.uoid());
        }
    }
    for (const Identity &identity : std::as_const(m_active)) {
        // Identities are paired by uoid, so a rename is a change, not a removal and an addition.
        // Moving the default from 1000 to 1001 reports both, as the flag is compared too.
        const Identity *before = findByUoid(old, identity.uoid());
        if (!before) {
            Q_EMIT added(identity);
        } else if (*before != identity) {
            Q_EMIT identityChanged(identity);
        }
    }
    Q_EMIT changed();
}

void IdentityManager::rollback()
{
    m_shadow = m_active;
}

bool IdentityManager::hasPendingChanges() const
{
    return m_shadow != m_active;
}

uint IdentityManager::addIdentity(const Identity &identity, bool makeDefault)
{
    // Drops pending edits, which the commit below would otherwise publish as well.
    rollback();
    Identity stored = identity;
    if (stored.uoid() == 0) {
        stored.setUoid(freshUoid());
    }
    bool replaced = false;
    for (Identity &existing : m_shadow) {
        if (existing.uoid() == stored.uoid()) {
            existing = stored;
            replaced = true;
        }
    }
    if (!replaced) {
        stored.setIsDefault(false);
        m_shadow.append(stored);
    }
    // Has to follow the append, as setAsDefault() looks the id up in m_shadow.
    if (makeDefault) {
        setAsDefault(stored.uoid());
    }
    commit();
    return stored.uoid();
}

void IdentityManager::setIdentities(const Identity::List &identities)
{
    m_shadow.clear();
    for (Identity identity : identities) {
        // The first holder of an id keeps it: ids 7 and 7 with 1000 active become 7 and 1001.
        if (identity.uoid() == 0 || findByUoid(m_shadow, identity.uoid())) {
            identity.setUoid(freshUoid());
        }
        m_shadow.append(identity);
    }
    if (m_shadow.isEmpty()) {
        Identity starter = defaultStarter();
        // m_active still counts here, so the starter gets a new id: with only 1000 active it is
        // 1001, and commit() reports 1000 as deleted and 1001 as added.
        starter.setUoid(freshUoid());
        m_shadow.append(starter);
    }
    ensureDefault(m_shadow);
    commit();
}

} // namespace ZvIdentityManagementCore
