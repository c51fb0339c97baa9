/*
 * Checks an identity store from outside: what a fresh IdentityManager holds, how identities are
 * found by id and by address, and when edits become visible. Tests that use a manager create their
 * own, so their counts and names start from the one default identity it begins with. Edits made
 * through a reference need commit() before lookups show them, and signal spies attached beforehand
 * count what that commit announces. The last test needs no manager and checks how an identity
 * renders its mail address.
 */
#include "zvidentity/identitymanager.h"

#include "support/testenvironment.h"

#include <QSignalSpy>

using namespace ZvIdentityManagementCore;

class IdentityManagerTest : public QObject
{
    Q_OBJECT
private:
    // The full name is built from the short one, so "Work" becomes "Work Person". When drafts is
    // left out it is a null string, which compares equal to an empty one.
    static Identity make(const QString &name, const QString &email, const QString &drafts = {})
    {
        Identity identity(name, name + QStringLiteral(" Person"), email);
        identity.setDrafts(drafts);
        return identity;
    }

private Q_SLOTS:
    void startsWithOneDefaultIdentity()
    {
        IdentityManager manager;
        QCOMPARE(manager.allIdentities().size(), 1);
        QVERIFY(!manager.defaultIdentity().isNull());
        QVERIFY(manager.defaultIdentity().isDefault());
        QCOMPARE(manager.identityForUoid(manager.defaultIdentity().uoid()).uoid(), manager.defaultIdentity().uoid());
    }

    void unknownIdsGiveTheNullIdentity()
    {
        IdentityManager manager;
        QVERIFY(manager.identityForUoid(0).isNull());
        QVERIFY(manager.identityForUoid(4242).isNull());
        QCOMPARE(manager.identityForUoidOrDefault(4242).uoid(), manager.defaultIdentity().uoid());
    }

    void seedingAndIteration()
    {
        IdentityManager manager;
        const uint work = manager.addIdentity(make(QStringLiteral("Work"), QStringLiteral("me@work.example"), QStringLiteral("42")));
        // The second argument makes this identity the default, although "Default" and "Work" were
        // there first.
        const uint home = manager.addIdentity(make(QStringLiteral("Home"), QStringLiteral("me@home.example")), true);
        QVERIFY(work != home);
        QCOMPARE(manager.defaultIdentity().uoid(), home);
        QStringList drafts;
        for (const Identity &identity : manager) {
            drafts << identity.drafts();
        }
        // Iteration follows the order of adding and does not move the default to the front:
        // "Default" has no drafts, "Work" has 42, "Home" has none.
        QCOMPARE(drafts, (QStringList{QString(), QStringLiteral("42"), QString()}));
        QCOMPARE(manager.identities(), (QStringList{QStringLiteral("Default"), QStringLiteral("Work"), QStringLiteral("Home")}));
    }

    // Changes go to a working copy and take effect only on commit.
    void modifyCommitRollback()
    {
        IdentityManager manager;
        const uint uoid = manager.addIdentity(make(QStringLiteral("Work"), QStringLiteral("me@work.example")));
        // The spies are attached after addIdentity(), so signals from adding are not in the
        // counts.
        QSignalSpy changed(&manager, &IdentityManager::changed);
        QSignalSpy identityChanged(&manager, &IdentityManager::identityChanged);

        manager.modifyIdentityForUoid(uoid).setSpam(QStringLiteral("7"));
        QCOMPARE(manager.identityForUoid(uoid).spam(), QString());
        // After the rollback the following commit() has nothing left to announce, hence the count
        // of 0 below.
        manager.rollback();
        manager.commit();
        QCOMPARE(changed.count(), 0);

        Identity &edited = manager.modifyIdentityForUoid(uoid);
        edited.setSpam(QStringLiteral("7"));
        edited.setDisabledSpam(true);
        manager.commit();
        // Two setters on one identity followed by one commit give one signal of each kind, not one
        // per setter.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(identityChanged.count(), 1);
        QCOMPARE(manager.identityForUoid(uoid).spam(), QStringLiteral("7"));
        QVERIFY(manager.identityForUoid(uoid).disabledSpam());
    }

    void removeAndDefault()
    {
        IdentityManager manager;
        const uint first = manager.defaultIdentity().uoid();
        QVERIFY(!manager.removeIdentity(QStringLiteral("Default"))); // never the last one
        Identity &added = manager.newFromScratch(QStringLiteral("Second"));
        // The id is taken before commit(), so the reference into the pending data is not needed
        // afterwards.
        const uint second = added.uoid();
        QVERIFY(manager.setAsDefault(second));
        manager.commit();
        QCOMPARE(manager.defaultIdentity().uoid(), second);
        QSignalSpy deleted(&manager, &IdentityManager::deleted);
        QVERIFY(manager.removeIdentity(QStringLiteral("Second")));
        manager.commit();
        QCOMPARE(deleted.count(), 1);
        // The removed identity was the default, so the role has to pass to the one that is left.
        QCOMPARE(manager.defaultIdentity().uoid(), first);
    }

    void identityForAddress_data()
    {
        QTest::addColumn<QString>("addresses");
        QTest::addColumn<QString>("name");
        QTest::newRow("primary") << "me@work.example" << "Work";
        QTest::newRow("case") << "ME@Work.Example" << "Work";
        // The first address matches nobody, so the search must go on to the second, which is an
        // alias and not the primary address.
        QTest::newRow("alias in list") << "x@y.example, Me <alias@work.example>" << "Work";
        QTest::newRow("none") << "other@example.org" << "";
    }
    void identityForAddress()
    {
        QFETCH(QString, addresses);
        QFETCH(QString, name);
        IdentityManager manager;
        Identity work = make(QStringLiteral("Work"), QStringLiteral("me@work.example"));
        work.setEmailAliases({QStringLiteral("alias@work.example")});
        manager.addIdentity(work);
        QCOMPARE(manager.identityForAddress(addresses).identityName(), name);
    }

    void fullEmailAddr_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Anna Berg" << "Anna Berg <a@example.org>";
        QTest::newRow("comma") << "Berg, Anna" << "\"Berg, Anna\" <a@example.org>";
        // A quote inside the name is escaped with a backslash and the whole name quoted, while the
        // empty name below drops the angle brackets too.
        QTest::newRow("quote") << "Anna \"A\" Berg" << "\"Anna \\\"A\\\" Berg\" <a@example.org>";
        QTest::newRow("no name") << "" << "a@example.org";
    }
    void fullEmailAddr()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, expected);
        Identity identity(QStringLiteral("x"), fullName, QStringLiteral("a@example.org"));
        QCOMPARE(identity.fullEmailAddr(), expected);
    }
};

TRAVIK_TEST_GUILESS_MAIN(IdentityManagerTest)
#include "identitymanagertest.moc"
