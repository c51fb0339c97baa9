/*
 * Checks how the folder monitor sets up its change recorder, which folders it queues for expiry
 * and how it empties a folder. For each test, init() builds a mail account and a virtual search
 * account in the store and keeps their folders by path in m_folders. Expiry is followed through
 * the test host: the monitor reads the host's collection model, and its tasks are counted in the
 * scheduler given to that host. Expunging is followed in the store itself, by counting the
 * messages that remain.
 */
#include "folders/expirecollectionattribute.h"
#include "folders/foldercollectionmonitor.h"
#include "folders/jobscheduler.h"
#include "folders/scheduledexpiretask.h"
#include "kernel/foldersettings.h"

#include "ombrel/annotationsattribute.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/job.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"
#include "zvmime/message.h"

#include "support/logcapture.h"
#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The optional gives three cases: no value leaves the folder without an expiry attribute, false
// adds the attribute switched off, and true switches it on. The collection returned is the one
// from the store, whose id later lookups rely on.
Ombrel::Collection addFolder(const Ombrel::Collection &parent, const QString &name, std::optional<bool> autoExpire)
{
    Ombrel::Collection folder;
    folder.setParentCollection(parent);
    folder.setName(name);
    folder.setContentMimeTypes(Ombrel::Store::defaultMailMimeTypes());
    folder.setRights(Ombrel::Collection::AllRights);
    if (autoExpire) {
        auto *attribute = folder.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing);
        attribute->setAutoExpire(*autoExpire);
        attribute->setReadExpireUnits(ExpireCollectionAttribute::UnitsDays);
    }
    return Ombrel::Store::instance()->addCollection(folder);
}
}

class FolderCollectionMonitorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void recorderSetUp();
    void expireAllFolders_data();
    void expireAllFolders();
    void expireWithoutModel();
    void expunge_data();
    void expunge();
    void expungeInvalidFolder();
    void expungeFailureIsReported();

private:
    std::unique_ptr<TravikTest::TestHost> m_host;
    // The host holds a raw pointer to this scheduler, so cleanup() releases the host first.
    std::unique_ptr<JobScheduler> m_scheduler;
    // Copies taken while the tree was built. They do not follow later changes in the store, so a
    // test that modifies a folder fetches it again by id.
    QHash<QString, Ombrel::Collection> m_folders;
};

//   Mail                   (Mail/Sub/Deep expires: reached through parents that do not)
//     Sub        attribute, off
//       Deep     on
//     Plain
//   Search                 virtual
//     Saved      on
//       Below    on
void FolderCollectionMonitorTest::init()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    m_folders.clear();
    const Ombrel::Collection mail = store->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
    m_folders.insert(u"Mail"_s, mail);
    const Ombrel::Collection sub = addFolder(mail, u"Sub"_s, false);
    m_folders.insert(u"Mail/Sub"_s, sub);
    m_folders.insert(u"Mail/Sub/Deep"_s, addFolder(sub, u"Deep"_s, true));
    m_folders.insert(u"Mail/Plain"_s, addFolder(mail, u"Plain"_s, std::nullopt));
    // The extra content types mark this account as virtual. Both folders below it have expiry on,
    // so leaving them out can only be due to the virtual account and not to their attribute.
    const Ombrel::Collection search = store->addResource(u"ombrel_search_resource"_s, u"Search"_s, {u"Resource"_s, u"Virtual"_s});
    const Ombrel::Collection saved = addFolder(search, u"Saved"_s, true);
    m_folders.insert(u"Search/Saved"_s, saved);
    m_folders.insert(u"Search/Saved/Below"_s, addFolder(saved, u"Below"_s, true));
    // Two messages in Plain and one in Sub: expunging Plain must take its count from 2 to 0 and
    // leave Sub at 1.
    store->addItem(m_folders.value(u"Mail/Plain"_s), "Subject: a\n\nbody\n"_ba);
    store->addItem(m_folders.value(u"Mail/Plain"_s), "Subject: b\n\nbody\n"_ba);
    store->addItem(m_folders.value(u"Mail/Sub"_s), "Subject: c\n\nbody\n"_ba);

    m_host = std::make_unique<TravikTest::TestHost>();
    m_scheduler = std::make_unique<JobScheduler>();
    m_host->setJobScheduler(m_scheduler.get());
}

void FolderCollectionMonitorTest::cleanup()
{
    m_host.reset();
    m_scheduler.reset();
    // This cache is static, so entries for this test's folders would otherwise carry over into the
    // next test.
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

void FolderCollectionMonitorTest::recorderSetUp()
{
    FolderCollectionMonitor monitor(nullptr);
    Ombrel::ChangeRecorder *recorder = monitor.monitor();
    QVERIFY(recorder);
    // As a child of the monitor, the recorder is deleted with it, and callers of monitor() must
    // not delete it.
    QCOMPARE(recorder->parent(), &monitor);
    QVERIFY(recorder->isAllMonitored());
    QVERIFY(recorder->collectionsMonitored().contains(Ombrel::Collection::root()));
    QVERIFY(recorder->mimeTypesMonitored().contains(ZvMime::Message::mimeType()));
    QVERIFY(recorder->resourcesMonitored().contains("ombrel_search_resource"_ba));
    QVERIFY(recorder->collectionFetchScope().includeStatistics());
    const Ombrel::ItemFetchScope &scope = recorder->itemFetchScope();
    // The whole set is compared, so requesting any part beyond the envelope, such as the message
    // body, fails here.
    QCOMPARE(scope.payloadParts(), QSet<QByteArray>{"ENVELOPE"_ba});
    QVERIFY(!scope.fetchModificationTime());
    QVERIFY(!scope.fetchRemoteIdentification());
    QVERIFY(scope.fetchTags());
    QVERIFY(scope.attributes().contains(Ombrel::EntityAnnotationsAttribute().type()));
}

void FolderCollectionMonitorTest::expireAllFolders_data()
{
    QTest::addColumn<QStringList>("alsoOn");
    QTest::addColumn<int>("queued");

    // Only the grandchild asks for expiry; the virtual subtree is skipped.
    QTest::newRow("only a grandchild") << QStringList() << 1;
    // Each further row switches on one more ancestor: Deep alone gives 1, with Sub 2, and with the
    // account folder Mail 3.
    QTest::newRow("grandchild and its parent") << QStringList{u"Mail/Sub"_s} << 2;
    QTest::newRow("account too") << QStringList{u"Mail/Sub"_s, u"Mail"_s} << 3;
}

void FolderCollectionMonitorTest::expireAllFolders()
{
    QFETCH(QStringList, alsoOn);
    QFETCH(int, queued);

    for (const QString &path : std::as_const(alsoOn)) {
        // Fetched afresh by id so that the change is made to the store's present state of the
        // folder.
        Ombrel::Collection folder = Ombrel::Store::instance()->collection(m_folders.value(path).id());
        folder.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing)->setAutoExpire(true);
        Ombrel::Store::instance()->modifyCollection(folder);
    }
    if (!alsoOn.isEmpty()) {
        // The host's model follows the store on a later turn.
        auto seen = [&] {
            // Waits for the last folder changed, which covers the earlier ones as long as changes
            // reach the model in the order they were made.
            const Ombrel::Collection folder = Ombrel::EntityTreeModel::updatedCollection(m_host->collectionModel(), m_folders.value(alsoOn.last()));
            const auto *attribute = folder.attribute<ExpireCollectionAttribute>();
            return attribute && attribute->isAutoExpire();
        };
        QTRY_VERIFY(seen());
    }

    FolderCollectionMonitor monitor(nullptr);
    monitor.expireAllFolders(false, m_host->collectionModel());
    QCOMPARE(m_scheduler->queuedTaskCount(), queued);
    // Tasks are only queued at this point; none has been started, so the count above includes all
    // of them.
    QVERIFY(!m_scheduler->currentTask());

    // The deep folder is among them: queueing it again is a duplicate.
    m_scheduler->registerTask(new ScheduledExpireTask(m_folders.value(u"Mail/Sub/Deep"_s), false));
    QCOMPARE(m_scheduler->queuedTaskCount(), queued);
    // The virtual folder is not.
    m_scheduler->registerTask(new ScheduledExpireTask(m_folders.value(u"Search/Saved"_s), false));
    // The virtual folder is a new task, so the count rises by one. In the first row it goes 1,
    // still 1 after the duplicate, then 2.
    QCOMPARE(m_scheduler->queuedTaskCount(), queued + 1);
}

void FolderCollectionMonitorTest::expireWithoutModel()
{
    FolderCollectionMonitor monitor(nullptr);
    // With no model there are no folders to walk, so nothing is queued or started, even when the
    // first argument is true.
    monitor.expireAllFolders(true, nullptr);
    QCOMPARE(m_scheduler->queuedTaskCount(), 0);
    QVERIFY(!m_scheduler->currentTask());
}

void FolderCollectionMonitorTest::expunge_data()
{
    QTest::addColumn<bool>("sync");
    QTest::newRow("waiting") << true;
    QTest::newRow("in the background") << false;
}

void FolderCollectionMonitorTest::expunge()
{
    QFETCH(bool, sync);
    auto *store = Ombrel::Store::instance();
    FolderCollectionMonitor monitor(nullptr);
    monitor.expunge(m_folders.value(u"Mail/Plain"_s), sync);
    if (sync) {
        QVERIFY(store->items(m_folders.value(u"Mail/Plain"_s)).isEmpty());
    } else {
        // No event loop has run since the call, so both messages are still there. The next line
        // runs the loop until the job has deleted them.
        QCOMPARE(store->items(m_folders.value(u"Mail/Plain"_s)).size(), 2);
        QTRY_VERIFY(store->items(m_folders.value(u"Mail/Plain"_s)).isEmpty());
    }
    // Other folders keep their messages.
    QCOMPARE(store->items(m_folders.value(u"Mail/Sub"_s)).size(), 1);
    // Jobs are children of the monitor and go away after finishing, possibly on a later turn of
    // the event loop, hence the wait.
    QTRY_VERIFY(monitor.findChildren<Ombrel::Job *>().isEmpty());
}

void FolderCollectionMonitorTest::expungeInvalidFolder()
{
    // Must exist before expunge() runs in order to catch its message. The call has to stop at the
    // invalid folder: one debug line and no job created.
    LogCapture log;
    FolderCollectionMonitor monitor(nullptr);
    monitor.expunge(Ombrel::Collection(), true);
    QVERIFY(monitor.findChildren<Ombrel::Job *>().isEmpty());
    QCOMPARE(log.countContaining(QtDebugMsg, u" Try to expunge an invalid collection :"_s), 1);
}

void FolderCollectionMonitorTest::expungeFailureIsReported()
{
    LogCapture log;
    // The failure is armed for the next job of this class, so it has to be set before expunge()
    // starts one. The synchronous call means the outcome is known on return.
    Ombrel::Store::instance()->failNextJob("ItemDeleteJob", Ombrel::Job::Unknown, u"locked"_s);
    FolderCollectionMonitor monitor(nullptr);
    monitor.expunge(m_folders.value(u"Mail/Plain"_s), true);
    // A failed deletion leaves both messages in place.
    QCOMPARE(Ombrel::Store::instance()->items(m_folders.value(u"Mail/Plain"_s)).size(), 2);
    // A job without a UI delegate reports to the log.
    QCOMPARE(log.countContaining(QtDebugMsg, u"locked"_s), 1);
}

TRAVIK_TEST_MAIN(FolderCollectionMonitorTest)

#include "foldercollectionmonitortest.moc"
