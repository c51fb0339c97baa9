/*
 * Checks that a mailing list reports features according to the addresses it holds and that it
 * survives being written to a config group and read back. The config checks work on a file in a
 * temporary directory and go through writeConfig() and readConfig(), comparing the lists as
 * objects and, for odd addresses, the stored entries as well. The group may hold keys of others,
 * which the list must leave alone.
 */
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
        // Clearing one kind of address takes away only its own flag, so the features follow the
        // current lists and do not pile up.
        list.setPostUrls({});
        QCOMPARE(list.features(), Nucra::MailingList::Features(Nucra::MailingList::Archive));
    }

    void roundTripThroughAGroup()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("listrc"));
        Nucra::MailingList list;
        list.setPostUrls({QUrl(QStringLiteral("https://example.org/post")), QUrl(QStringLiteral("mailto:list@example.org"))});
        // The comma belongs to the address and must not be taken for a break between two of them.
        list.setSubscribeUrls({QUrl(QStringLiteral("mailto:list-join@example.org?subject=a,b"))});
        list.setId(QStringLiteral("<list.example.org>"));
        list.setHandler(Nucra::MailingList::Browser);
        {
            // The block ends the writer's group and config handle before the file is opened again;
            // sync() has put the entries on disk by then.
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

    // Whatever addresses a list holds, writing it, reading it back and
    // writing again gives the same list and the same group. An address that
    // is no valid URL has no text left to write.
    void oddAddressesRoundTrip_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("kept");

        const QString list = QStringLiteral("mailto:list@example.org");
        const QString bad = QStringLiteral("http://[bad");
        QTest::newRow("an invalid address last") << QStringList{list, bad} << QStringList{list};
        QTest::newRow("an invalid address first") << QStringList{bad, list} << QStringList{list};
        // Two valid addresses around the dropped one must stay two, even though they are equal.
        QTest::newRow("an invalid address between") << QStringList{list, QStringLiteral("http://exa mple.org/"), list} << QStringList{list, list};
        QTest::newRow("only invalid addresses") << QStringList{bad, QStringLiteral(":")} << QStringList{};
        QTest::newRow("an empty address") << QStringList{list, QString()} << QStringList{list};
        QTest::newRow("a comma in an address") << QStringList{QStringLiteral("mailto:l@example.org?subject=a,b"), list}
                                               << QStringList{QStringLiteral("mailto:l@example.org?subject=a,b"), list};
        // The expected text is what QUrl::toString() gives, which shows the blank decoded but
        // keeps the backslash as %5C.
        QTest::newRow("a backslash and blanks") << QStringList{QStringLiteral("https://example.org/a\\b c"), list}
                                                << QStringList{QStringLiteral("https://example.org/a%5Cb c"), list};
        // Blanks alone are kept as an address, while the empty string in an earlier row gives a
        // QUrl that is dropped.
        QTest::newRow("blanks only") << QStringList{QStringLiteral("  "), list} << QStringList{QStringLiteral("  "), list};
        QTest::newRow("non-ASCII") << QStringList{QStringLiteral("mailto:liste@b\u00e4ckerei.example")}
                                   << QStringList{QStringLiteral("mailto:liste@b\u00e4ckerei.example")};
    }
    void oddAddressesRoundTrip()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, kept);

        QList<QUrl> urls;
        for (const QString &address : std::as_const(addresses)) {
            urls << QUrl(address);
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("listrc"));
        auto config = ZvSharedConfig::openConfig(file, ZvConfig::SimpleConfig);
        ZvConfigGroup first(config, QStringLiteral("First"));
        ZvConfigGroup second(config, QStringLiteral("Second"));
        // Each pair names a setter and its getter, so every row runs once with post addresses and
        // once with archived-at addresses. Both passes use the same two groups, so the second
        // starts on the keys the first one left there.
        for (const auto &[setter, getter] : std::initializer_list<std::pair<void (Nucra::MailingList::*)(const QList<QUrl> &),
                                                                             QList<QUrl> (Nucra::MailingList::*)() const>>{
                 {&Nucra::MailingList::setPostUrls, &Nucra::MailingList::postUrls},
                 {&Nucra::MailingList::setArchivedAtUrls, &Nucra::MailingList::archivedAtUrls}}) {
            Nucra::MailingList list;
            (list.*setter)(urls);
            list.writeConfig(first);
            Nucra::MailingList read;
            read.readConfig(first);
            read.writeConfig(second);
            Nucra::MailingList readAgain;
            readAgain.readConfig(second);
            QCOMPARE(first.entryMap(), second.entryMap());
            QVERIFY(readAgain == read);
            QStringList texts;
            for (const QUrl &url : (read.*getter)()) {
                texts << url.toString();
            }
            QCOMPARE(texts, kept);
            // Both sides are booleans: the list has no feature exactly when no address survived,
            // as in the row of only invalid ones.
            QCOMPARE(read.features() == Nucra::MailingList::None, kept.isEmpty());
        }
    }
};

TRAVIK_TEST_GUILESS_MAIN(MailingListTest)
#include "mailinglisttest.moc"
