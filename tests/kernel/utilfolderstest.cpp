/*
 * Exercises the Util functions that work on a folder tree: building folder paths, finding a
 * folder's identity, queueing expiry and turning a stored folder path into an id. init() seeds the
 * tree and creates the host through which Util reaches the collection model and the job scheduler;
 * cleanup() takes both the host and the cached folder settings away again. Tests name folders by
 * path and look them up in m_folders, so no test depends on concrete ids.
 */
#include "folders/jobscheduler.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"
#include "kernel/util.h"

#include "ombrel/item.h"

#include "support/foldertree.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <memory>

using namespace Travik;

class UtilFoldersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void fullCollectionPath_data();
    void fullCollectionPath();
    void pathWithoutModel();

    void folderIdentity();

    void expireOldMessages();

    void convertFolderPath_data();
    void convertFolderPath();

private:
    Ombrel::Collection folder(const QString &path) const;

    // Can be empty while a test runs, since pathWithoutModel() destroys the host early; the reset
    // in cleanup() then does nothing.
    std::unique_ptr<TravikTest::TestHost> m_host;
    QHash<QString, Ombrel::Collection> m_folders;
};

// Runs before every data row too, so m_folders is refilled along with the tree and its ids fit the
// tree in use.
void UtilFoldersTest::init()
{
    m_folders = TravikTest::seedFolderTree();
    m_host = std::make_unique<TravikTest::TestHost>();
}

void UtilFoldersTest::cleanup()
{
    m_host.reset();
    // Otherwise settings changed by one test, such as the identity 7 set in folderIdentity(),
    // could reach the next one through the cache.
    FolderSettings::clearCache();
}

Ombrel::Collection UtilFoldersTest::folder(const QString &path) const
{
    // An unknown path gives a default-constructed collection, not an error.
    return m_folders.value(path);
}

// Column "path" is what fullCollectionPath() must return and "removeIdPath" what
// fullCollectionRemoveIdPath() must return for the same arguments. They differ in one row, "shown
// ancestor".
void UtilFoldersTest::fullCollectionPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("addAccountName");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("removeIdPath");

    QTest::newRow("with account") << QStringLiteral("Home/Inbox/Sub") << true << QStringLiteral("Home/Inbox/Sub") << QStringLiteral("Home/Inbox/Sub");
    QTest::newRow("without account") << QStringLiteral("Home/Inbox/Sub") << false << QStringLiteral("Inbox/Sub") << QStringLiteral("Inbox/Sub");
    QTest::newRow("account's child") << QStringLiteral("Home/Inbox") << false << QStringLiteral("Inbox") << QStringLiteral("Inbox");
    // The account name stays even when it is not asked for, because the account is the folder
    // itself and leaving it out would give an empty path.
    QTest::newRow("account itself") << QStringLiteral("Home") << false << QStringLiteral("Home") << QStringLiteral("Home");
    QTest::newRow("account itself, named") << QStringLiteral("Home") << true << QStringLiteral("Home") << QStringLiteral("Home");
    // Ancestors' stored names replace their shown names; the folder's own
    // name stays as shown.
    QTest::newRow("shown ancestor") << QStringLiteral("Work/Inbox/Sub") << true << QStringLiteral("Work/Posteingang/Sub")
                                    << QStringLiteral("Work/Inbox/Sub");
    QTest::newRow("shown folder") << QStringLiteral("Work/Inbox") << true << QStringLiteral("Work/Posteingang")
                                  << QStringLiteral("Work/Posteingang");
    QTest::newRow("unknown folder") << QStringLiteral("none") << true << QString() << QString();
}

void UtilFoldersTest::fullCollectionPath()
{
    QFETCH(QString, folder);
    QFETCH(bool, addAccountName);
    QFETCH(QString, path);
    QFETCH(QString, removeIdPath);

    // The row "none" has no entry in m_folders and falls back to id 9999, which stands for a
    // folder the model does not know.
    const Ombrel::Collection collection = m_folders.value(folder, Ombrel::Collection(9999));
    QCOMPARE(Util::fullCollectionPath(collection, addAccountName), path);
    QCOMPARE(Util::fullCollectionRemoveIdPath(collection, addAccountName), removeIdPath);
}

void UtilFoldersTest::pathWithoutModel()
{
    // Two stages of missing surroundings: first a host without a model, then no host at all. The
    // order matters, as the host must still exist for its model to be taken away.
    m_host->setCollectionModel(nullptr);
    QVERIFY(Util::fullCollectionPath(folder(QStringLiteral("Home/Inbox")), true).isEmpty());
    m_host.reset();
    QVERIFY(Util::fullCollectionPath(folder(QStringLiteral("Home/Inbox")), true).isEmpty());
}

void UtilFoldersTest::folderIdentity()
{
    const Ombrel::Collection sub = folder(QStringLiteral("Home/Inbox/Sub"));
    {
        FolderSettings::Ptr settings = FolderSettings::forCollection(sub, false);
        // The default identity is switched off along with setting the 7, so that the folder's own
        // identity is the one that counts.
        settings->setUseDefaultIdentity(false);
        settings->setIdentity(7);
    }

    // 0 means no identity. It is the answer for an invalid item and also for a valid one without a
    // parent collection.
    QCOMPARE(Util::folderIdentity(Ombrel::Item()), 0u);
    Ombrel::Item orphan(42);
    QCOMPARE(Util::folderIdentity(orphan), 0u);

    Ombrel::Item item(43);
    item.setParentCollection(sub);
    QCOMPARE(Util::folderIdentity(item), 7u);

    // A folder fetched without its data is looked up in the host's model.
    Ombrel::Item bare(44);
    // Built from the id alone, so this collection carries none of the folder's other data.
    bare.setParentCollection(Ombrel::Collection(sub.id()));
    QCOMPARE(Util::folderIdentity(bare), 7u);
}

void UtilFoldersTest::expireOldMessages()
{
    const Ombrel::Collection sub = folder(QStringLiteral("Home/Inbox/Sub"));
    // No scheduler: nothing happens, and nothing leaks.
    Util::expireOldMessages(sub, false);

    JobScheduler scheduler;
    m_host->setJobScheduler(&scheduler);
    Util::expireOldMessages(sub, false);
    Util::expireOldMessages(sub, false);
    // Two requests for the same folder share one queued task. The other folder below adds a
    // second, and the immediate request then takes the first out, which leaves 1.
    QCOMPARE(scheduler.queuedTaskCount(), 1);
    QVERIFY(scheduler.isTimerActive());
    Util::expireOldMessages(folder(QStringLiteral("Home/Inbox")), false);
    QCOMPARE(scheduler.queuedTaskCount(), 2);

    // An immediate request for a queued folder runs the queued task at once.
    Util::expireOldMessages(sub, true);
    QCOMPARE(scheduler.queuedTaskCount(), 1);
    // The scheduler is local to this function while the host lives until cleanup(), so the host
    // must give up its pointer here.
    m_host->setJobScheduler(nullptr);
}

void UtilFoldersTest::convertFolderPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer"); // the folder the user picks, empty: cancel
    QTest::addColumn<int>("candidates"); // offered to the user, -1: not asked
    QTest::addColumn<QString>("folder");

    QTest::newRow("exact") << QStringLiteral("Home/Inbox/Sub") << QString() << -1 << QStringLiteral("Home/Inbox/Sub");
    // The directory form is reduced to "Home/Inbox" first and then matches exactly, so the user is
    // not asked.
    QTest::newRow("on-disk form") << QStringLiteral(".Home.directory/.Inbox") << QString() << -1 << QStringLiteral("Home/Inbox");
    QTest::newRow("three candidates, user picks one") << QStringLiteral("Inbox/Sub") << QStringLiteral("Work/Sub") << 3
                                                      << QStringLiteral("Work/Sub");
    QTest::newRow("three candidates, user cancels") << QStringLiteral("Inbox/Sub") << QString() << 3 << QString();
    // A single candidate is not taken on its own: the user is still asked, and cancelling gives no
    // folder.
    QTest::newRow("one candidate, no exact path, user cancels") << QStringLiteral("Other/Posteingang") << QString() << 1 << QString();
    // The user's choice counts even though the request offered no candidates.
    QTest::newRow("unknown, user picks another folder") << QStringLiteral("Home/Nothing") << QStringLiteral("Home/Inbox") << 0
                                                        << QStringLiteral("Home/Inbox");
}

void UtilFoldersTest::convertFolderPath()
{
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(int, candidates);
    QFETCH(QString, folder);

    RepairRecorder repair;
    // The numeric conversion reports "no folder" as -1, the string conversion as an empty string.
    const qint64 expected = folder.isEmpty() ? -1 : m_folders.value(folder).id();
    // Two answers are prepared because both conversions below ask separately, which is also why
    // two requests are expected. Rows that match exactly leave the answers unused.
    for (int i = 0; i < 2; ++i) {
        if (answer.isEmpty()) {
            repair.cancel();
        } else {
            repair.chooseFolder(m_folders.value(answer));
        }
    }
    QCOMPARE(Util::convertFolderPathToCollectionId(path), expected);
    QCOMPARE(Util::convertFolderPathToCollectionStr(path), folder.isEmpty() ? QString() : QString::number(expected));
    if (candidates < 0) {
        QCOMPARE(repair.count(), 0);
    } else {
        QCOMPARE(repair.count(), 2);
        QCOMPARE(repair.last().kind, MissingResourceRepair::Folder);
        QCOMPARE(repair.last().candidateFolders.size(), candidates);
        QCOMPARE(repair.last().oldArgument, path);
        // The conversion was called outside of any filter, so the request names none.
        QVERIFY(repair.last().filterName.isEmpty());
    }
}

TRAVIK_TEST_GUILESS_MAIN(UtilFoldersTest)
#include "utilfolderstest.moc"
