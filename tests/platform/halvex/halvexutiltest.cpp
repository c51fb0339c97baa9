#include "halvex/halvexutil.h"
#include "support/testenvironment.h"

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
        QTest::newRow("not a prefix") << QStringLiteral("x_ombrel_imap_resource") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void isImapResource()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, imap);
        QCOMPARE(Halvex::Util::isImapResource(identifier), imap);
    }
};

TRAVIK_TEST_GUILESS_MAIN(HalvexUtilTest)
#include "halvexutiltest.moc"
