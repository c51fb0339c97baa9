/*
 * Checks how folders get special roles such as inbox, trash or sent mail, and how agents and the
 * server state are reported. The tests drive SpecialMailCollections, AgentManager and
 * ServerManager, and use the one Store instance behind them to prepare a situation and often to
 * verify the outcome. Request and discovery jobs go through run() or succeeds(), since their
 * results come in later through the event loop. The store is shared by all tests here, so init()
 * resets it before each one, and a test that needs an account or a folder adds it itself.
 */
#include "ombrel/agentmanager.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/servermanager.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"

#include "storetestutils.h"
#include "support/seeds.h"
#include "support/testenvironment.h"

#include <QRandomGenerator>

using namespace Ombrel;
using namespace OmbrelTest;

// Qt Test calls init() before each test function and again before each data row, so the four seeds
// of typeFollowsRegistrationsMovesAndDeletions() each start from a reset store.
class SpecialCollectionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Store::instance()->reset();
        QCoreApplication::processEvents(); // drop notifications of the previous test
    }

    // The numbers matter because they are also used as plain integers: the random test below draws
    // 1 to 7, hands that to setSpecialCollection() and casts stored keys back to a Type. A
    // reordered enum would change what a stored number means.
    void typeValues()
    {
        QCOMPARE(int(SpecialMailCollections::Inbox), 1);
        QCOMPARE(int(SpecialMailCollections::Outbox), 2);
        QCOMPARE(int(SpecialMailCollections::SentMail), 3);
        QCOMPARE(int(SpecialMailCollections::Trash), 4);
        QCOMPARE(int(SpecialMailCollections::Drafts), 5);
        QCOMPARE(int(SpecialMailCollections::Templates), 6);
        QCOMPARE(int(SpecialMailCollections::Spam), 7);
    }

    // Requests for the same type, also while one still runs, all end with the
    // one collection, which is created once (with the local folders).
    void requestsAreRepeatSafe()
    {
        auto *special = SpecialMailCollections::self();
        QVERIFY(!special->hasDefaultCollection(SpecialMailCollections::Inbox));
        QSignalSpy changed(special, &SpecialMailCollections::defaultCollectionsChanged);
        QList<SpecialMailCollectionsRequestJob *> jobs;
        // All three jobs are made before the first one is run, so the later requests are placed
        // while the folder does not exist yet.
        for (int i = 0; i < 3; ++i) {
            auto *job = new SpecialMailCollectionsRequestJob;
            job->requestDefaultCollection(SpecialMailCollections::Inbox);
            // Running the first job may let the others finish as well, and a job that then deleted
            // itself would leave a dangling pointer in the list. The test keeps ownership and
            // frees the jobs with qDeleteAll() once the collection is copied out.
            job->setAutoDelete(false);
            jobs << job;
        }
        for (auto *job : std::as_const(jobs)) {
            run(job);
            QCOMPARE(job->error(), 0);
            QCOMPARE(job->collection().id(), jobs.first()->collection().id());
        }
        const Collection inbox = jobs.first()->collection();
        qDeleteAll(jobs);
        QVERIFY(inbox.isValid());
        QCOMPARE(inbox.name(), QStringLiteral("inbox"));
        QVERIFY((inbox.rights() & 0x3f) != 0);
        QCOMPARE(special->defaultCollection(SpecialMailCollections::Inbox), inbox);
        QCOMPARE(special->specialCollectionType(inbox), SpecialMailCollections::Inbox);
        // The inbox is the sole child of its parent, so three requests made one folder and not
        // three.
        QCOMPARE(Store::instance()->childCollections(inbox.parentCollection().id()).size(), 1);
        // The signal may still be on its way when the jobs are done, and more than one may come,
        // hence the retry and the lower bound.
        QTRY_VERIFY(changed.count() >= 1);
        QVERIFY(AgentManager::self()->instance(Store::defaultResourceIdentifier()).isValid());
    }

    // A folder's special type is the one registered for its own resource:
    // after random registrations (also through copies left behind by a
    // move to another account), clears, moves, deletions and additions the
    // answer for every folder ever made, gone ones too, is the one found
    // by looking the folder up and searching its resource's registrations.
    void typeFollowsRegistrationsMovesAndDeletions_data()
    {
        TravikTest::addSeedRows({1u, 5u, 23u, 97u});
    }

    void typeFollowsRegistrationsMovesAndDeletions()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Store *store = Store::instance();
        QList<Collection> folders = {store->addResource(QStringLiteral("ombrel_imap_resource_3"), QStringLiteral("Work")),
                                     store->addResource(QStringLiteral("ombrel_imap_resource_4"), QStringLiteral("Home")),
                                     store->addResource(Store::defaultResourceIdentifier(), QStringLiteral("Local"))};
        const QStringList resources = {folders.at(0).resource(), folders.at(1).resource(), folders.at(2).resource()};
        // Each new folder goes below a random earlier one, so the twelve folders form trees of
        // varying depth in the three accounts.
        for (int i = 0; i < 12; ++i) {
            folders.append(store->addCollection(folders.at(int(random.bounded(folders.size()))), QStringLiteral("Folder %1").arg(i)));
        }
        // This is the slow reference answer. The store maps type to folder id, so the type of a
        // folder is found by searching the values. The resource comes from a fresh lookup by id:
        // once a folder has moved from Work to Home, only the registrations of Home count. A
        // folder without an entry there gives Invalid.
        const auto expected = [store](Collection::Id id) {
            const auto registered = store->specialCollections(store->collection(id).resource());
            for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
                if (it.value() == id) {
                    return SpecialMailCollections::Type(it.key());
                }
            }
            return SpecialMailCollections::Invalid;
        };
        for (int step = 0; step < 200; ++step) {
            // Copies in folders keep the resource they were made with.
            const Collection folder = folders.at(int(random.bounded(folders.size())));
            // The upper bound is exclusive, so this draws 1 to 7, the values checked in
            // typeValues().
            const int type = int(random.bounded(1, 8));
            switch (random.bounded(6)) {
            case 0:
            case 1:
                // The copy may be out of date: its folder may have moved to another account or be
                // gone, and the store is still given the resource the copy carries.
                store->setSpecialCollection(type, folder);
                break;
            case 2:
                store->clearSpecialCollection(type, resources.at(int(random.bounded(resources.size()))));
                break;
            case 3: {
                // The destination is looked up again because it may have been deleted meanwhile,
                // in which case nothing is moved. Copies with parent id 0 are the three accounts,
                // which stay where they are.
                const Collection destination = store->collection(folders.at(int(random.bounded(folders.size()))).id());
                Collection moved;
                if (folder.parentCollection().id() != 0 && destination.isValid()) {
                    store->moveCollection(store->collection(folder.id()), destination, moved);
                }
                break;
            }
            case 4:
                // The condition on the step number lets about a third of these draws delete
                // something, since one deletion can take a whole subtree away.
                if (folder.parentCollection().id() != 0 && step % 3 == 0) {
                    store->deleteCollection(store->collection(folder.id()));
                }
                break;
            default:
                if (const Collection parent = store->collection(folder.id()); parent.isValid()) {
                    folders.append(store->addCollection(parent, QStringLiteral("Added %1").arg(step)));
                }
            }
            for (const Collection &known : std::as_const(folders)) {
                // Only the id is passed in, so the answer cannot lean on the resource or parent of
                // an old copy. Asking for each folder after each step makes a wrong answer show up
                // at the step that caused it.
                QCOMPARE(SpecialMailCollections::self()->specialCollectionType(Collection(known.id())), expected(known.id()));
            }
        }
    }

    void requestFailsOnDemand()
    {
        // The failure is queued under the kind of the job, before the job is run. A failed request
        // must leave nothing behind, neither a collection on the job nor a default Drafts folder.
        Store::instance()->failNextJob("SpecialMailCollectionsRequestJob", Job::ConnectionFailed, QStringLiteral("no server"));
        auto *job = new SpecialMailCollectionsRequestJob;
        job->requestDefaultCollection(SpecialMailCollections::Drafts);
        run(job);
        QCOMPARE(job->errorString(), QStringLiteral("no server"));
        QVERIFY(!job->collection().isValid());
        delete job;
        QVERIFY(!SpecialMailCollections::self()->hasDefaultCollection(SpecialMailCollections::Drafts));
    }

    void perResourceCollections()
    {
        const Collection top = Store::instance()->addResource(QStringLiteral("ombrel_imap_resource_2"), QStringLiteral("Work"));
        const Collection trash = Store::instance()->addCollection(top, QStringLiteral("Trash"));
        const AgentInstance work = AgentManager::self()->instance(QStringLiteral("ombrel_imap_resource_2"));
        QVERIFY(work.isValid());
        QVERIFY(SpecialMailCollections::self()->registerCollection(SpecialMailCollections::Trash, trash));
        QCOMPARE(SpecialMailCollections::self()->collection(SpecialMailCollections::Trash, work), trash);
        // The trash belongs to the Work account, while default collections are those of the
        // default resource, so registering one must not create the other.
        QVERIFY(!SpecialMailCollections::self()->hasDefaultCollection(SpecialMailCollections::Trash));

        auto *request = new SpecialMailCollectionsRequestJob;
        request->requestCollection(SpecialMailCollections::Templates, work);
        run(request);
        QCOMPARE(request->collection().resource(), QStringLiteral("ombrel_imap_resource_2"));
        delete request;

        QVERIFY(SpecialMailCollections::self()->unregisterCollection(trash));
        QVERIFY(!SpecialMailCollections::self()->hasCollection(SpecialMailCollections::Trash, work));
    }

    void discoveryRegistersMarkedCollections()
    {
        const Collection top = Store::instance()->addResource(Store::defaultResourceIdentifier(), QStringLiteral("Local"));
        Collection sent;
        sent.setName(QStringLiteral("Sent"));
        sent.setParentCollection(top);
        sent.addAttribute(new SpecialCollectionAttribute("sent-mail"));
        sent = Store::instance()->addCollection(sent);
        // Adding a folder that carries the attribute does not register it yet; the discovery job
        // below turns the mark into a registration.
        QVERIFY(!SpecialMailCollections::self()->hasDefaultCollection(SpecialMailCollections::SentMail));
        QVERIFY(succeeds(new SpecialMailCollectionsDiscoveryJob));
        QCOMPARE(SpecialMailCollections::self()->defaultCollection(SpecialMailCollections::SentMail), sent);
    }

    void verifyI18nNames()
    {
        const Collection top = Store::instance()->addResource(Store::defaultResourceIdentifier(), QStringLiteral("Local"));
        const Collection outbox = Store::instance()->addCollection(top, QStringLiteral("outbox"));
        SpecialMailCollections::self()->registerCollection(SpecialMailCollections::Outbox, outbox);
        SpecialMailCollections::self()->verifyI18nDefaultCollection(SpecialMailCollections::Outbox);
        QTRY_COMPARE(Store::instance()->collection(outbox.id()).displayName(), QStringLiteral("Outbox"));
        // Only the display name is translated. The stored name stays "outbox", so whatever looks
        // the folder up by name still finds it.
        QCOMPARE(Store::instance()->collection(outbox.id()).name(), QStringLiteral("outbox"));
    }

    void serverManager()
    {
        QCOMPARE(ServerManager::state(), ServerManager::Running);
        QCOMPARE(int(ServerManager::Running), 2);
        QSignalSpy spy(ServerManager::self(), &ServerManager::stateChanged);
        Store::instance()->setServerState(ServerManager::NotRunning);
        QVERIFY(!ServerManager::isRunning());
        // wait() sees only signals that arrive after it is called, so stateChanged must come from
        // the event loop, while isRunning() above already gives the new state.
        QVERIFY(spy.wait());
        QCOMPARE(spy.first().at(0).value<ServerManager::State>(), ServerManager::NotRunning);
        QCOMPARE(ServerManager::agentServiceName(ServerManager::Agent, QStringLiteral("ombrel_mailfilter_agent")),
                 QStringLiteral("org.freedesktop.Ombrel.Agent.ombrel_mailfilter_agent"));
        QCOMPARE(ServerManager::agentServiceName(ServerManager::Resource, QStringLiteral("ombrel_pop3_resource_0")),
                 QStringLiteral("org.freedesktop.Ombrel.Resource.ombrel_pop3_resource_0"));
        QCOMPARE(ServerManager::addNamespace(QStringLiteral("ombrel_mailfilter_agent")), QStringLiteral("ombrel_mailfilter_agent"));
        ServerManager::setInstanceIdentifier(QStringLiteral("test"));
        QCOMPARE(ServerManager::addNamespace(QStringLiteral("x")), QStringLiteral("x_test"));
        // The identifier is static and would outlive this test: left at "test", it would go on
        // turning names such as "x" into "x_test".
        ServerManager::setInstanceIdentifier(QString());
    }

    void agentManager()
    {
        const AgentType search(QStringLiteral("ombrel_search_resource"), QStringLiteral("Search"), {}, {QStringLiteral("Resource"), QStringLiteral("Virtual")});
        QSignalSpy added(AgentManager::self(), &AgentManager::instanceAdded);
        QSignalSpy status(AgentManager::self(), &AgentManager::instanceStatusChanged);
        QSignalSpy named(AgentManager::self(), &AgentManager::instanceNameChanged);
        Store::instance()->addAgent(search, QStringLiteral("ombrel_search_resource"), QStringLiteral("Search"));
        QVERIFY(added.wait());
        QVERIFY(AgentManager::self()->type(QStringLiteral("ombrel_search_resource")).capabilities().contains(QStringLiteral("Virtual")));
        AgentInstance instance = AgentManager::self()->instance(QStringLiteral("ombrel_search_resource"));
        instance.setName(QStringLiteral("Searches"));
        // The instance is fetched again on purpose: setName() on one copy must reach the manager
        // and not just change that copy.
        QCOMPARE(AgentManager::self()->instance(QStringLiteral("ombrel_search_resource")).name(), QStringLiteral("Searches"));
        Store::instance()->setAgentStatus(QStringLiteral("ombrel_search_resource"), AgentInstance::Broken);
        QTRY_COMPARE(status.count(), 1);
        // The name was changed before the status, so once the status signal has arrived the name
        // signal is expected to be there too, without waiting again.
        QCOMPARE(named.count(), 1);
        QCOMPARE(AgentManager::self()->instance(QStringLiteral("ombrel_search_resource")).status(), AgentInstance::Broken);
        QVERIFY(!AgentManager::self()->instance(QStringLiteral("missing")).isValid());
    }
};

TRAVIK_TEST_GUILESS_MAIN(SpecialCollectionsTest)
#include "specialcollectionstest.moc"
