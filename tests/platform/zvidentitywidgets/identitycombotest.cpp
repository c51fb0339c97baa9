/*
 * Checks that a combo box of identities follows its manager. The combo is filled from the manager
 * when it is built; later commits rename or remove entries, and the combo must keep its choice by
 * id or fall back to the default. Signal spies on the combo count what it passes on to its users.
 */
#include "zvidentity/identitymanager.h"
#include "zvidentitywidgets/identitycombo.h"

#include "support/testenvironment.h"

#include <QSignalSpy>

using namespace ZvIdentityManagementCore;
using ZvIdentityManagementWidgets::IdentityCombo;

class IdentityComboTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsIdentitiesAndFollowsChanges()
    {
        IdentityManager manager;
        const uint work = manager.addIdentity(Identity(QStringLiteral("Work"), {}, QStringLiteral("me@work.example")));
        IdentityCombo combo(&manager);
        // The manager's own default plus "Work" make two entries.
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QStringLiteral("Default (Default)"));
        QVERIFY(combo.isDefaultIdentity());

        QSignalSpy changed(&combo, &IdentityCombo::identityChanged);
        combo.setCurrentIdentity(work);
        QCOMPARE(combo.currentIdentity(), work);
        QCOMPARE(combo.currentIdentityName(), QStringLiteral("Work"));
        QCOMPARE(changed.count(), 1);
        combo.setCurrentIdentity(4242); // unknown: no change
        QCOMPARE(combo.currentIdentity(), work);

        // Renaming keeps the choice; removing it falls back to the default.
        manager.modifyIdentityForUoid(work).setIdentityName(QStringLiteral("Office"));
        manager.commit();
        // The choice is tied to the id, so a new name shows without selecting again.
        QCOMPARE(combo.currentIdentityName(), QStringLiteral("Office"));
        QSignalSpy deleted(&combo, &IdentityCombo::identityDeleted);
        QVERIFY(manager.removeIdentity(QStringLiteral("Office")));
        manager.commit();
        QCOMPARE(deleted.count(), 1);
        // The signal's first argument is the id of the removed identity.
        QCOMPARE(deleted.first().at(0).toUInt(), work);
        QVERIFY(combo.isDefaultIdentity());
        QCOMPARE(combo.count(), 1);
    }
};

TRAVIK_TEST_MAIN(IdentityComboTest)
#include "identitycombotest.moc"
