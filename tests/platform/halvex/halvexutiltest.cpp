/*
 * Checks which resource identifiers count as IMAP, from a table of strings, and that an ACL
 * attribute loses nothing when it is cloned or read back from its serialized form. The two checks
 * share no state.
 */
#include "halvex/halvexutil.h"
#include "halvex/imapaclattribute.h"
#include "support/testenvironment.h"

#include <memory>

class HalvexUtilTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isImapResource_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("imap");
        QTest::newRow("plain") << QStringLiteral("ombrel_imap_resource") << true;
        QTest::newRow("instance") << QStringLiteral("ombrel_imap_resource_2") << true;
        QTest::newRow("pop3") << QStringLiteral("ombrel_pop3_resource_0") << false;
        QTest::newRow("maildir") << QStringLiteral("ombrel_maildir_resource_0") << false;
        // The match is anchored at the start: the IMAP name inside a longer string does not count.
        QTest::newRow("not a prefix") << QStringLiteral("x_ombrel_imap_resource") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void isImapResource()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, imap);
        QCOMPARE(Halvex::Util::isImapResource(identifier), imap);
    }

    // Folders copy their attributes through clone(): the copy keeps every
    // stored field, the earlier rights and bits no enumerator names included.
    void aclCloneKeepsEveryStoredField()
    {
        using Rights = Halvex::ImapAclAttribute::Rights;
        Halvex::ImapAclAttribute acl({{"anyone", Rights::fromInt(0x3)}}, {});
        // The second assignment differs from the constructor's, so earlier and current rights can
        // be told apart; 0x7fffffff sets the 31 bits below the sign, and the non-ASCII name has to
        // survive serializing.
        acl.setRights({{"anyone", Rights::fromInt(0)}, {"jörg@example.org", Rights::fromInt(0x7fffffff)}});
        acl.setMyRights(Rights::fromInt(0x40000021));
        const std::unique_ptr<Halvex::ImapAclAttribute> copy(acl.clone());
        QCOMPARE(copy->serialized(), acl.serialized());
        QCOMPARE(copy->oldRights(), acl.oldRights());
        QCOMPARE(copy->myRights(), acl.myRights());

        Halvex::ImapAclAttribute read;
        read.deserialize(acl.serialized());
        QCOMPARE(read.serialized(), acl.serialized());
    }
};

TRAVIK_TEST_GUILESS_MAIN(HalvexUtilTest)
#include "halvexutiltest.moc"
