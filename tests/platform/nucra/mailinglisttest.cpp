#include "nucra/mailinglist.h"
#include "support/testenvironment.h"
#include "zvconfig/zvconfig.h"

#include <QTemporaryDir>

class MailingListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void featuresFollowTheAddresses()
    {
        Nucra::MailingList list;
        QCOMPARE(list.features(), Nucra::MailingList::Features(Nucra::MailingList::None));
        list.setPostUrls({QUrl(QStringLiteral("mailto:list@example.org"))});
        list.setArchiveUrls({QUrl(QStringLiteral("https://example.org/archive"))});
        QCOMPARE(list.features(), Nucra::MailingList::Post | Nucra::MailingList::Archive);
        list.setPostUrls({});
        QCOMPARE(list.features(), Nucra::MailingList::Features(Nucra::MailingList::Archive));
    }

    void roundTripThroughAGroup()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("listrc"));
        Nucra::MailingList list;
        list.setPostUrls({QUrl(QStringLiteral("https://example.org/post")), QUrl(QStringLiteral("mailto:list@example.org"))});
        list.setSubscribeUrls({QUrl(QStringLiteral("mailto:list-join@example.org?subject=a,b"))});
        list.setId(QStringLiteral("<list.example.org>"));
        list.setHandler(Nucra::MailingList::Browser);
        {
            auto config = ZvSharedConfig::openConfig(file, ZvConfig::SimpleConfig);
            ZvConfigGroup group(config, QStringLiteral("Folder-7"));
            group.writeEntry(QStringLiteral("Other"), QStringLiteral("kept"));
            list.writeConfig(group);
            QVERIFY(config->sync());
        }
        auto config = ZvSharedConfig::openConfig(file, ZvConfig::SimpleConfig);
        const ZvConfigGroup group(config, QStringLiteral("Folder-7"));
        Nucra::MailingList read;
        read.readConfig(group);
        QVERIFY(read == list);
        QCOMPARE(group.readEntry(QStringLiteral("Other"), QString()), QStringLiteral("kept"));

        // An empty list removes its own keys and leaves the others.
        ZvConfigGroup writable(config, QStringLiteral("Folder-7"));
        Nucra::MailingList().writeConfig(writable);
        QCOMPARE(writable.keyList(), QStringList{QStringLiteral("Other")});
    }
};

TRAVIK_TEST_GUILESS_MAIN(MailingListTest)
#include "mailinglisttest.moc"
