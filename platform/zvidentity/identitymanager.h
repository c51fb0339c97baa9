#pragma once

#include "zvidentity/zvidentity_export.h"

#include "zvidentity/identity.h"

#include <QObject>

namespace ZvIdentityManagementCore
{

// The user's identities, kept in memory. There is always at least one
// identity, and exactly one of them is the default.
//
// Reading (identityForUoid, defaultIdentity, iteration) sees the committed
// identities. Changes go to a working copy (modifyIdentityForUoid,
// newFromScratch, removeIdentity, setAsDefault) and take effect with
// commit(), which emits changed(); rollback() drops them. Use from the GUI
// thread only.
class ZVIDENTITY_EXPORT IdentityManager : public QObject
{
    Q_OBJECT
public:
    using ConstIterator = Identity::List::const_iterator;

    explicit IdentityManager(QObject *parent = nullptr);
    ~IdentityManager() override;

    // A process-wide manager for hosts that keep one, created on first use
    // once the application object exists and deleted with it; resetSelf()
    // gives it back its single default identity (tests).
    static IdentityManager *self();
    static void resetSelf();

    ConstIterator begin() const;
    ConstIterator end() const;
    Identity::List allIdentities() const;
    QStringList identities() const; // the names, in order
    QStringList allEmails() const;

    // The identity with that id; the null identity when there is none.
    const Identity &identityForUoid(uint uoid) const;
    const Identity &identityForUoidOrDefault(uint uoid) const;
    const Identity &defaultIdentity() const;
    // The first identity that one of the comma-separated addresses belongs
    // to; the null identity when none does.
    const Identity &identityForAddress(const QString &addresses) const;
    bool thatIsDefault(uint uoid) const;

    // Working copy.
    Identity &modifyIdentityForUoid(uint uoid); // the first identity for an unknown id
    Identity &modifyIdentityForName(const QString &name);
    Identity &newFromScratch(const QString &name); // with a fresh uoid
    bool removeIdentity(const QString &name); // never the last one
    bool setAsDefault(uint uoid);
    void commit();
    void rollback();
    bool hasPendingChanges() const;

    // Seeding for hosts and tests: adds (or replaces by uoid) and commits. A
    // uoid of 0 gets a fresh one; returns the stored identity's uoid.
    uint addIdentity(const Identity &identity, bool makeDefault = false);
    // Replaces all identities (an empty list leaves one default identity) and commits.
    void setIdentities(const Identity::List &identities);

Q_SIGNALS:
    void changed();
    void identityChanged(const ZvIdentityManagementCore::Identity &identity);
    void added(const ZvIdentityManagementCore::Identity &identity);
    void deleted(uint uoid);

private:
    uint freshUoid() const;
    static void ensureDefault(Identity::List &list);
    Identity::List m_active;
    Identity::List m_shadow;
};

} // namespace ZvIdentityManagementCore
