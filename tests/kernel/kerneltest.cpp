/*
 * Tests the kernel singleton: registration of host interfaces, lookup and classification of
 * folders, pop3 target folders, the start-up check of the default folders and the fatal exit. Each
 * test starts from an emptied store and no kernel instance. Folders are seeded in the store, a
 * TestHost registers itself with the kernel where one is needed, and then the kernel is asked.
 * Tests of the start-up check and of the fatal exit install an ExitObserver first, so that the
 * test process survives. Requests and discovery run as jobs, so their effects are awaited with the
 * QTRY macros, while direct results are compared at once.
 */
#include "kernel/ikernel.h"
#include "kernel/kernel.h"

#include "support/logcapture.h"
#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "halvex/imapresourcecapabilitiesmanager.h"
#include "ombrel/agentinstance.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvidentity/identitymanager.h"

#include <QStandardItemModel>

using Travik::Kernel;
using SMC = Ombrel::SpecialMailCollections;

namespace
{
// The tests below compare complete messages for equality, so a change of wording, or even of a
// blank, in the kernel's texts has to be repeated in these two constants.
const QString permissionText = QStringLiteral("You do not have read/write permission to your inbox folder.");
const QString fatalPrefix = QStringLiteral("The Email program encountered a fatal error and will terminate now");

// One call of the exit function, with the arguments exactly as the kernel passed them.
struct ExitRecord {
    int status;
    QString message;
};

// Replaces the process exit for one test; restores it when it goes.
class ExitObserver
{
public:
    // The lambda captures this, so the observer has to stay where it was built for as long as it
    // is installed. Because the lambda returns, emergencyExit() returns to its caller too, and
    // code after the call runs on, which would not happen with a real exit.
    ExitObserver()
    {
        Kernel::setExitFunction([this](int status, const QString &message) {
            exits.append({status, message});
        });
    }
    // An empty function takes the lambda out again; its captured pointer would dangle as soon as
    // this object is gone.
    ~ExitObserver()
    {
        Kernel::setExitFunction({});
    }
    // In call order. The size shows how often the process would have ended, which matters as much
    // as the message.
    QList<ExitRecord> exits;
};

// Includes spam, unlike sixDefaultTypes(), for tests that ask about a default folder of every type
// used here.
const SMC::Type allTypes[] = {SMC::Inbox, SMC::Outbox, SMC::SentMail, SMC::Trash, SMC::Drafts, SMC::Templates, SMC::Spam};

// The local folders of the default resource with the given special folders.
QMap<int, Ombrel::Collection> seedDefaultFolders(const QList<SMC::Type> &types, Ombrel::Collection::Rights rights = Ombrel::Collection::AllRights)
{
    // Makes the folders in the order of the list, directly below the default resource, and
    // registers each one for its type. The result is keyed by type, so asking it for a type that
    // was not seeded gives a default-constructed collection instead of an error.
    Ombrel::Store *store = Ombrel::Store::instance();
    const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), QStringLiteral("Local Folders"));
    QMap<int, Ombrel::Collection> folders;
    for (SMC::Type type : types) {
        // The collection returned by the store is the one to register and to hand out, as it
        // stands for the stored folder with its id.
        const Ombrel::Collection col = store->addCollection(local, SMC::nameForType(type), rights);
        store->setSpecialCollection(type, col);
        folders.insert(type, col);
    }
    return folders;
}

// The folders the start-up check wants. Spam is left out: with just these six present,
// initFolders() is expected to create no request job.
QList<SMC::Type> sixDefaultTypes()
{
    return {SMC::Inbox, SMC::Outbox, SMC::SentMail, SMC::Trash, SMC::Drafts, SMC::Templates};
}
}

class KernelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. Store and kernel are
    // singletons that outlive a single test, so without the two resets, folders and registered
    // interface pointers would leak into the next one.
    void init()
    {
        Ombrel::Store::instance()->reset();
        Kernel::resetSelf();
    }

    // Follows one kernel from the state without a host, where the three interface pointers are
    // null, to the state with two hosts.
    void registrationKeepsTheLastPointer()
    {
        Kernel *kernel = Kernel::self();
        QCOMPARE(kernel, Kernel::self());
        QVERIFY(!kernel->kernelIf());
        QVERIFY(!kernel->settingsIf());
        QVERIFY(!kernel->filterIf());
        QVERIFY(!kernel->kernelIsRegistered());
        // The resource manager does not depend on a registered host. Being a child of the kernel,
        // it is deleted together with it.
        QVERIFY(kernel->imapResourceManager());
        QCOMPARE(kernel->imapResourceManager()->parent(), kernel);

        // Constructing a host is enough to register it. Both are alive during the checks, so the
        // second must have replaced the first, not merely filled a gap.
        TravikTest::TestHost first;
        TravikTest::TestHost second;
        // The casts convert the host to the interface type in question, so that both sides of the
        // comparison have the same pointer type.
        QCOMPARE(kernel->kernelIf(), static_cast<Travik::IKernel *>(&second));
        QCOMPARE(kernel->settingsIf(), static_cast<Travik::ISettings *>(&second));
        QCOMPARE(kernel->filterIf(), static_cast<Travik::IFilter *>(&second));
        QVERIFY(kernel->kernelIsRegistered());
    }

    void resetGivesANewKernel()
    {
        TravikTest::TestHost host;
        QVERIFY(Kernel::self()->kernelIsRegistered());
        // The host is still alive here, so the registration must have gone with the old kernel.
        // existingSelf() has to be asked before self(), since self() makes a new instance.
        Kernel::resetSelf();
        QVERIFY(!Kernel::existingSelf());
        QVERIFY(!Kernel::self()->kernelIsRegistered());
    }

    // Walks one id through the lookup in four situations: no host, a host with its usual model, no
    // model, and a model without folder data. The folder stays in the store all the time, so the
    // changing results come from the host's model.
    void collectionFromId()
    {
        const auto folders = seedDefaultFolders({SMC::Inbox});
        const Ombrel::Collection inbox = folders.value(SMC::Inbox);

        // Neither a host nor a model: an invalid folder, no crash.
        QVERIFY(!Kernel::self()->collectionFromId(inbox.id()).isValid());

        TravikTest::TestHost host;
        QCOMPARE(Kernel::self()->collectionFromId(inbox.id()), inbox);
        // The name is compared as well, to show that the returned folder carries its data and is
        // not just a collection built from the id.
        QCOMPARE(Kernel::self()->collectionFromId(inbox.id()).name(), inbox.name());
        // Only the resource and its inbox were added to the store, so the shifted id belongs to
        // neither.
        QVERIFY(!Kernel::self()->collectionFromId(inbox.id() + 1000).isValid());

        // Taking the model from a registered host must make the lookup fail cleanly, although the
        // same call succeeded a moment ago.
        host.setCollectionModel(nullptr);
        QVERIFY(!Kernel::self()->collectionFromId(inbox.id()).isValid());

        // A model whose rows carry no folders.
        QStandardItemModel plainModel;
        plainModel.appendRow(new QStandardItem(QStringLiteral("row")));
        host.setCollectionModel(&plainModel);
        QVERIFY(!Kernel::self()->collectionFromId(inbox.id()).isValid());
    }

    // No host is created: the default folders come from their registration in the store, so the
    // accessors have to work without any interface.
    void defaultFolderAccessors()
    {
        const auto folders = seedDefaultFolders(QList<SMC::Type>(std::begin(allTypes), std::end(allTypes)));
        Kernel *kernel = Kernel::self();
        QCOMPARE(kernel->inboxCollectionFolder(), folders.value(SMC::Inbox));
        QCOMPARE(kernel->outboxCollectionFolder(), folders.value(SMC::Outbox));
        QCOMPARE(kernel->sentCollectionFolder(), folders.value(SMC::SentMail));
        QCOMPARE(kernel->trashCollectionFolder(), folders.value(SMC::Trash));
        QCOMPARE(kernel->draftsCollectionFolder(), folders.value(SMC::Drafts));
        QCOMPARE(kernel->templatesCollectionFolder(), folders.value(SMC::Templates));
        QCOMPARE(kernel->spamsCollectionFolder(), folders.value(SMC::Spam));
    }

    // With an empty store there is nothing to compare with. Collection(5) has an id but no stored
    // folder behind it, and an unset default folder must not be taken for a match.
    void noDefaultFolders()
    {
        Kernel *kernel = Kernel::self();
        QVERIFY(!kernel->draftsCollectionFolder().isValid());
        QVERIFY(!kernel->isSystemFolderCollection(Ombrel::Collection(5)));
        QVERIFY(!kernel->folderIsDrafts(Ombrel::Collection(5)));
        QVERIFY(!kernel->trashCollectionFromResource(Ombrel::Collection()).isValid());
    }

    void specialFolderTests_data()
    {
        // Which folder is asked about: a default folder of a type, or an
        // ordinary folder (type 0) whose id some identity may name.
        QTest::addColumn<int>("folderType");
        // A key into the map of calls in specialFolderTests(); a new kind of check needs an entry
        // there too.
        QTest::addColumn<QString>("test");
        QTest::addColumn<bool>("expected");

        QTest::newRow("inbox is a system folder") << int(SMC::Inbox) << "system" << true;
        QTest::newRow("spam is a system folder") << int(SMC::Spam) << "system" << true;
        QTest::newRow("ordinary folder is no system folder") << 0 << "system" << false;
        QTest::newRow("inbox is the main folder") << int(SMC::Inbox) << "main" << true;
        QTest::newRow("outbox is no main folder") << int(SMC::Outbox) << "main" << false;
        QTest::newRow("outbox is draft or outbox") << int(SMC::Outbox) << "draftOrOutbox" << true;
        QTest::newRow("drafts is draft or outbox") << int(SMC::Drafts) << "draftOrOutbox" << true;
        QTest::newRow("sent is not draft or outbox") << int(SMC::SentMail) << "draftOrOutbox" << false;
        QTest::newRow("default drafts") << int(SMC::Drafts) << "drafts" << true;
        QTest::newRow("default templates") << int(SMC::Templates) << "templates" << true;
        QTest::newRow("default sent") << int(SMC::SentMail) << "sent" << true;
        QTest::newRow("default spam") << int(SMC::Spam) << "spam" << true;
        QTest::newRow("default trash") << int(SMC::Trash) << "trash" << true;
        // The negative rows about special folders catch a check that accepts any default folder
        // instead of the one type it is meant for.
        QTest::newRow("inbox is not trash") << int(SMC::Inbox) << "trash" << false;
        QTest::newRow("templates is not drafts") << int(SMC::Templates) << "drafts" << false;
        QTest::newRow("ordinary folder is not sent") << 0 << "sent" << false;
    }
    void specialFolderTests()
    {
        QFETCH(int, folderType);
        QFETCH(QString, test);
        QFETCH(bool, expected);

        const auto folders = seedDefaultFolders(QList<SMC::Type>(std::begin(allTypes), std::end(allTypes)));
        // The ordinary folder is put below the inbox on purpose: having a special folder as its
        // parent must not make it special.
        const Ombrel::Collection other = Ombrel::Store::instance()->addCollection(folders.value(SMC::Inbox), QStringLiteral("other"));
        TravikTest::TestHost host;
        // Zero selects the ordinary folder; any other value is the key of a seeded folder.
        const Ombrel::Collection col = folderType ? folders.value(folderType) : other;

        Kernel *kernel = Kernel::self();
        // The lambdas refer to col and kernel by reference and are called only inside this
        // function. Only the one chosen by the row is run.
        const QMap<QString, std::function<bool()>> tests{
            {QStringLiteral("system"), [&] { return kernel->isSystemFolderCollection(col); }},
            {QStringLiteral("main"), [&] { return kernel->isMainFolderCollection(col); }},
            {QStringLiteral("draftOrOutbox"), [&] { return kernel->folderIsDraftOrOutbox(col); }},
            {QStringLiteral("drafts"), [&] { return kernel->folderIsDrafts(col); }},
            {QStringLiteral("templates"), [&] { return kernel->folderIsTemplates(col); }},
            {QStringLiteral("sent"), [&] { return kernel->folderIsSentMailFolder(col); }},
            {QStringLiteral("spam"), [&] { return kernel->folderIsSpams(col); }},
            {QStringLiteral("trash"), [&] { return kernel->folderIsTrash(col); }},
        };
        // QMap::value() returns an empty function for an unknown key, and calling that would throw
        // std::bad_function_call. This check turns a misspelt row into an ordinary test failure.
        QVERIFY(tests.contains(test));
        QCOMPARE(tests.value(test)(), expected);
    }

    // The rows pin down that the identity's string is compared as text. Read as numbers, "042" and
    // " 42" would both equal 42, yet these rows expect no match.
    void identityFolders_data()
    {
        // The identity names a folder by a string; the folder asked about has
        // id 42 (the test maps 42 to the real id of an ordinary folder).
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("identityFolder");
        QTest::addColumn<bool>("spamDisabled");
        QTest::addColumn<bool>("expected");

        QTest::newRow("drafts exact") << "drafts" << "42" << false << true;
        QTest::newRow("drafts leading zero") << "drafts" << "042" << false << false;
        QTest::newRow("drafts leading blank") << "drafts" << " 42" << false << false;
        // This text has no 42 in it and is used unchanged, so the row needs the ordinary folder to
        // have some other id than 43.
        QTest::newRow("drafts other id") << "drafts" << "43" << false << false;
        QTest::newRow("templates exact") << "templates" << "42" << false << true;
        QTest::newRow("templates blank") << "templates" << "" << false << false;
        QTest::newRow("sent exact") << "sent" << "42" << false << true;
        QTest::newRow("sent trailing blank") << "sent" << "42 " << false << false;
        QTest::newRow("spam exact") << "spam" << "42" << false << true;
        QTest::newRow("spam of an identity with spam disabled") << "spam" << "42" << true << false;
    }
    void identityFolders()
    {
        QFETCH(QString, test);
        QFETCH(QString, identityFolder);
        QFETCH(bool, spamDisabled);
        QFETCH(bool, expected);

        // Spam has no default folder here, so a positive answer in the spam rows can come only
        // from the identity.
        const auto folders = seedDefaultFolders(sixDefaultTypes());
        const Ombrel::Collection col = Ombrel::Store::instance()->addCollection(folders.value(SMC::Inbox), QStringLiteral("mine"));
        TravikTest::TestHost host;

        QString folderString = identityFolder;
        // Only the digits 42 are exchanged and everything around them stays. With a real id of 9,
        // "042" becomes "09" and "42 " becomes "9 ", so the rows keep their meaning whatever id
        // the store gives out.
        folderString.replace(QLatin1String("42"), QString::number(col.id()));
        ZvIdentityManagementCore::IdentityManager *manager = host.identities();
        // A first identity that names nothing, so that the match must be found
        // further down the list.
        manager->newFromScratch(QStringLiteral("first"));
        // The reference lets the setters below change the manager's own identity. All changes are
        // made before commit(), and the reference is not used after it.
        ZvIdentityManagementCore::Identity &identity = manager->newFromScratch(QStringLiteral("second"));
        if (test == QLatin1String("drafts")) {
            identity.setDrafts(folderString);
        } else if (test == QLatin1String("templates")) {
            identity.setTemplates(folderString);
        } else if (test == QLatin1String("sent")) {
            identity.setFcc(folderString);
        } else {
            // Both spam rows end up here. The disabled flag is what tells them apart: same folder
            // string, opposite result.
            identity.setSpam(folderString);
            identity.setDisabledSpam(spamDisabled);
        }
        manager->commit();

        Kernel *kernel = Kernel::self();
        const bool result = test == QLatin1String("drafts") ? kernel->folderIsDrafts(col)
            : test == QLatin1String("templates")            ? kernel->folderIsTemplates(col)
            : test == QLatin1String("sent")                 ? kernel->folderIsSentMailFolder(col)
                                                            : kernel->folderIsSpams(col);
        QCOMPARE(result, expected);
    }

    // A remote id counts as inbox if it is the word inbox in any case, with or without one leading
    // separator. The match covers the whole id, so a suffix, a trailing blank or a parent path
    // spoils it. Registration as inbox and an mbox resource are two further ways to a positive
    // answer.
    void folderIsInbox_data()
    {
        QTest::addColumn<QString>("remoteId");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("registeredAsInbox");
        QTest::addColumn<bool>("expected");

        const QString maildir = QStringLiteral("ombrel_maildir_resource_0");
        QTest::newRow("INBOX") << "INBOX" << maildir << false << true;
        QTest::newRow("/Inbox") << "/Inbox" << maildir << false << true;
        QTest::newRow(".inbox") << ".inbox" << maildir << false << true;
        QTest::newRow("|inbox") << "|inbox" << maildir << false << true;
        QTest::newRow("inbox2") << "inbox2" << maildir << false << false;
        QTest::newRow("inbox with a trailing blank") << "inbox " << maildir << false << false;
        QTest::newRow("INBOX below another folder") << "Folders/INBOX" << maildir << false << false;
        // These letters become ASCII only under compatibility normalization. Ignoring case alone
        // does not do that, so the row fails if the comparison starts to normalize its input.
        QTest::newRow("INBOX in full-width letters") << QStringLiteral("\uFF29\uFF2E\uFF22\uFF2F\uFF38") << maildir << false << false;
        QTest::newRow("no remote id") << QString() << maildir << false << false;
        // The same remote id is refused in an earlier row, so here the registration alone makes
        // the difference. The mbox row after it does the same for the resource identifier.
        QTest::newRow("inbox2 registered as inbox") << "inbox2" << maildir << true << true;
        QTest::newRow("inbox2 of an mbox resource") << "inbox2" << "ombrel_mbox_resource_1" << false << true;
        QTest::newRow("mbox match is case-sensitive") << "inbox2" << "Ombrel_Mbox_Resource_1" << false << false;
    }
    void folderIsInbox()
    {
        QFETCH(QString, remoteId);
        QFETCH(QString, resource);
        QFETCH(bool, registeredAsInbox);
        QFETCH(bool, expected);

        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Collection top = store->addResource(resource, QStringLiteral("Account"));
        // Built by hand because remote id and resource have to be set before the folder is stored.
        // The variable is then overwritten with the stored collection, which is the one to
        // register and to ask about.
        Ombrel::Collection col;
        col.setParentCollection(top);
        col.setName(QStringLiteral("folder"));
        col.setRemoteId(remoteId);
        col.setResource(resource);
        col = store->addCollection(col);
        if (registeredAsInbox) {
            store->setSpecialCollection(SMC::Inbox, col);
        }
        QCOMPARE(Kernel::folderIsInbox(col), expected);
    }

    // Two trash folders exist: the default one from the seeding and one registered for the
    // account. The account's own folder has to be recognised and has to be the one found for its
    // resource.
    void trashOfAnAccount()
    {
        seedDefaultFolders(sixDefaultTypes());
        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Collection account = store->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Work"));
        const Ombrel::Collection accountTrash = store->addCollection(account, QStringLiteral("Trash"));
        const Ombrel::Collection accountInbox = store->addCollection(account, QStringLiteral("INBOX"));
        store->setSpecialCollection(SMC::Trash, accountTrash);

        Kernel *kernel = Kernel::self();
        QVERIFY(kernel->folderIsTrash(accountTrash));
        QVERIFY(!kernel->folderIsTrash(accountInbox));
        // The account's inbox is passed in: the folder given only says which resource is meant, it
        // need not be a trash folder or the top of the account.
        QCOMPARE(kernel->trashCollectionFromResource(accountInbox), accountTrash);
    }

    // Four agents cover the cases: a pop3 agent with a target, one without an entry, a broken one,
    // and an agent of another type. Only the first two may appear in the result.
    void pop3TargetFolders()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        const QStringList mail{Ombrel::Store::mailMimeType()};
        const Ombrel::AgentType pop3(QStringLiteral("ombrel_pop3_resource"), QStringLiteral("POP3"), mail, {QStringLiteral("Resource")});
        const Ombrel::AgentType imap(QStringLiteral("ombrel_imap_resource"), QStringLiteral("IMAP"), mail, {QStringLiteral("Resource")});
        store->addAgent(pop3, QStringLiteral("ombrel_pop3_resource_0"), QStringLiteral("large id"));
        store->addAgent(pop3, QStringLiteral("ombrel_pop3_resource_1"), QStringLiteral("no key"));
        store->addAgent(pop3, QStringLiteral("ombrel_pop3_resource_2"), QStringLiteral("broken"), Ombrel::AgentInstance::Broken);
        store->addAgent(imap, QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("imap"));

        // QVERIFY returns from the function it stands in, here the lambda. A failed sync() is
        // therefore recorded as a failure, but the test goes on after the call.
        const auto writeTarget = [](const QString &identifier, const QString &value) {
            auto config = ZvSharedConfig::openConfig(identifier + QStringLiteral("rc"), ZvConfig::SimpleConfig);
            config->group(QStringLiteral("General")).writeEntry(QStringLiteral("targetCollection"), value);
            QVERIFY(config->sync());
        };
        // Folder ids are 64-bit: this one does not fit into an int.
        writeTarget(QStringLiteral("ombrel_pop3_resource_0"), QStringLiteral("5000000000"));
        // The broken agent and the imap agent get proper entries too. That way their absence from
        // the result is due to their status or type, not to a missing setting.
        writeTarget(QStringLiteral("ombrel_pop3_resource_2"), QStringLiteral("7"));
        writeTarget(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("8"));

        // The whole map is compared, so an extra agent fails the test as well. An agent without an
        // entry stays in the map with -1.
        const QMap<QString, Ombrel::Collection::Id> expected{
            {QStringLiteral("ombrel_pop3_resource_0"), Q_INT64_C(5000000000)},
            {QStringLiteral("ombrel_pop3_resource_1"), -1},
        };
        QCOMPARE(Kernel::pop3ResourceTargetCollection(), expected);
    }

    void initFoldersWithAllFoldersPresent()
    {
        seedDefaultFolders(sixDefaultTypes());
        TravikTest::TestHost host;
        LogCapture log;
        ExitObserver exit;
        Kernel *kernel = Kernel::self();
        // Jobs are children of the kernel, which is how the tests can count them. The counts right
        // after this call are taken before the event loop runs, so a job that was started is still
        // there.
        kernel->initFolders();
        QVERIFY(kernel->findChildren<Ombrel::SpecialMailCollectionsRequestJob *>().isEmpty());
        QCOMPARE(kernel->findChildren<Ombrel::SpecialMailCollectionsDiscoveryJob *>().size(), 1);
        QTRY_VERIFY(kernel->findChildren<Ombrel::SpecialMailCollectionsDiscoveryJob *>().isEmpty());
        QVERIFY(exit.exits.isEmpty());
        QCOMPARE(log.count(QtDebugMsg, QStringLiteral("Initialized and looking for specialcollection folders.")), 1);
    }

    void initFoldersCreatesMissingFolders()
    {
        // Only the inbox exists; the other five are requested in the order
        // outbox, sent mail, drafts, trash, templates, and created in it.
        const auto folders = seedDefaultFolders({SMC::Inbox});
        TravikTest::TestHost host;
        LogCapture log;
        ExitObserver exit;
        Kernel *kernel = Kernel::self();
        kernel->initFolders();
        // All five requests exist as soon as initFolders() returns; none waits for the one before
        // it to finish.
        QCOMPARE(kernel->findChildren<Ombrel::SpecialMailCollectionsRequestJob *>().size(), 5);

        SMC *special = SMC::self();
        const QList<SMC::Type> creationOrder{SMC::Outbox, SMC::SentMail, SMC::Drafts, SMC::Trash, SMC::Templates};
        QTRY_VERIFY(std::all_of(creationOrder.begin(), creationOrder.end(), [special](SMC::Type type) {
            return special->hasDefaultCollection(type);
        }));
        // The store gives out growing ids, so ids that rise along the expected list prove the
        // order of creation and not just that all five folders exist.
        for (qsizetype i = 1; i < creationOrder.size(); ++i) {
            QVERIFY(special->defaultCollection(creationOrder.at(i - 1)).id() < special->defaultCollection(creationOrder.at(i)).id());
        }
        // The existing inbox has to stay registered rather than be replaced by a new one, and spam
        // is not among the folders created at start-up.
        QCOMPARE(special->defaultCollection(SMC::Inbox), folders.value(SMC::Inbox));
        QVERIFY(!special->hasDefaultCollection(SMC::Spam));

        // The translated names of the default folders were checked: the
        // seeded inbox, stored under its plain name, now shows the translated one.
        QTRY_COMPARE(Ombrel::Store::instance()->collection(folders.value(SMC::Inbox).id()).displayName(),
                     SMC::displayNameForType(SMC::Inbox));

        // The storage service then reports changed default folders, and the
        // check runs again, now finding everything.
        QTRY_VERIFY(log.count(QtDebugMsg, QStringLiteral("Initialized and looking for specialcollection folders.")) >= 2);
        // Waits until the repeated check is through as well. Only then does an empty list of exits
        // say something about the whole run.
        QTRY_VERIFY(kernel->findChildren<Ombrel::Job *>().isEmpty());
        QVERIFY(exit.exits.isEmpty());
    }

    void failedRequestEndsTheProcess()
    {
        // Templates is the one type left out, so exactly one request is made, and that is the job
        // the failure set up below will hit. It has to be set up before initFolders() creates the
        // job.
        seedDefaultFolders({SMC::Inbox, SMC::Outbox, SMC::SentMail, SMC::Drafts, SMC::Trash});
        Ombrel::Store::instance()->failNextJob("SpecialMailCollectionsRequestJob", Ombrel::Job::Unknown, QStringLiteral("disk full"));
        TravikTest::TestHost host;
        MessageBoxRecorder boxes;
        ExitObserver exit;
        Kernel::self()->initFolders();
        QTRY_COMPARE(exit.exits.size(), 1);

        // With a reason given, the prefix is followed by a full stop, a line break and the reason.
        // Exit function and message box must get the identical text.
        const QString expected = fatalPrefix + QStringLiteral(".\nThe error was:\ndisk full");
        QCOMPARE(exit.exits.first().status, 1);
        QCOMPARE(exit.exits.first().message, expected);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::Error);
        QCOMPARE(boxes.last().text, expected);
        QVERIFY(boxes.last().title.isEmpty());
    }

    void requestedFolderWithoutRights()
    {
        // The storage service hands back an existing, unregistered folder of
        // the type's name that allows nothing.
        const auto folders = seedDefaultFolders({SMC::Inbox, SMC::Outbox, SMC::SentMail, SMC::Drafts, SMC::Trash});
        // The folder is placed beside the others, at the top of the default resource, but is not
        // registered as special. The start-up check therefore still requests it, and its rights
        // are looked at only once the request has returned it.
        Ombrel::Store::instance()->addCollection(folders.value(SMC::Inbox).parentCollection(), SMC::nameForType(SMC::Templates),
                                                 Ombrel::Collection::ReadOnly);
        TravikTest::TestHost host;
        MessageBoxRecorder boxes;
        ExitObserver exit;
        Kernel::self()->initFolders();
        QTRY_COMPARE(exit.exits.size(), 1);
        QCOMPARE(exit.exits.first().message, fatalPrefix + QStringLiteral(".\nThe error was:\n") + permissionText);
    }

    void defaultFolderRights_data()
    {
        // One default folder gets the rights below, the others can create
        // messages. Only the six rights to change, create or delete messages
        // or folders count.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("exits");
        // Not zero, but made only of rights that do not count. It catches a check that merely asks
        // whether a folder has any rights at all.
        const int linkOnly = Ombrel::Collection::CanLinkItem | Ombrel::Collection::CanUnlinkItem;
        QTest::newRow("inbox without rights") << int(SMC::Inbox) << 0 << true;
        QTest::newRow("outbox with link rights only") << int(SMC::Outbox) << linkOnly << true;
        QTest::newRow("templates without rights") << int(SMC::Templates) << 0 << true;
        QTest::newRow("inbox may change messages") << int(SMC::Inbox) << int(Ombrel::Collection::CanChangeItem) << false;
        QTest::newRow("trash may delete folders") << int(SMC::Trash) << int(Ombrel::Collection::CanDeleteCollection) << false;
    }
    void defaultFolderRights()
    {
        QFETCH(int, type);
        QFETCH(int, rights);
        QFETCH(bool, exits);
        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), QStringLiteral("Local Folders"));
        for (SMC::Type each : sixDefaultTypes()) {
            // The folder under test gets the row's rights, all others may create messages. So if
            // the exit is reached, it was that one folder that caused it; a single counting right
            // is enough to pass.
            const auto folderRights = Ombrel::Collection::Rights(each == type ? rights : int(Ombrel::Collection::CanCreateItem));
            store->setSpecialCollection(each, store->addCollection(local, SMC::nameForType(each), folderRights));
        }
        TravikTest::TestHost host;
        MessageBoxRecorder boxes;
        ExitObserver exit;
        Kernel::self()->initFolders();
        // Since all six folders exist, no request is pending and the rights are checked within
        // initFolders() itself. This is why the exit can be compared below without waiting.
        QVERIFY(Kernel::self()->findChildren<Ombrel::SpecialMailCollectionsRequestJob *>().isEmpty());
        if (!exits) {
            QVERIFY(exit.exits.isEmpty());
            QCOMPARE(boxes.count(), 0);
            return;
        }
        QCOMPARE(exit.exits.size(), 1);
        QCOMPARE(exit.exits.first().status, 1);
        QCOMPARE(exit.exits.first().message, fatalPrefix + QStringLiteral(".\nThe error was:\n") + permissionText);
        QCOMPARE(boxes.count(), 1);
    }

    // A null reason leaves only the prefix, without the full stop and the line that introduces the
    // error. The same text goes to the log as a warning.
    void emergencyExitTexts()
    {
        MessageBoxRecorder boxes;
        ExitObserver exit;
        LogCapture log;
        Kernel::emergencyExit(QString());
        QCOMPARE(exit.exits.size(), 1);
        QCOMPARE(exit.exits.first().message, fatalPrefix);
        QCOMPARE(log.count(QtWarningMsg, fatalPrefix), 1);
    }

    void secondEmergencyExitOnlyLogs()
    {
        ExitObserver exit;
        LogCapture log;
        int boxes = 0;
        // A job result arriving while the first call's box is open.
        const auto previous = ZvMessageBox::setHandler([&boxes](const ZvMessageBox::Request &) {
            ++boxes;
            Kernel::emergencyExit(QStringLiteral("second"));
            return ZvMessageBox::Reply(ZvMessageBox::Ok);
        });
        Kernel::emergencyExit(QStringLiteral("first"));
        // Put back before the checks, because a failing QCOMPARE leaves the function at once and
        // would leave a handler behind that refers to the dead local counter.
        ZvMessageBox::setHandler(previous);

        QCOMPARE(boxes, 1);
        QCOMPARE(exit.exits.size(), 1);
        QCOMPARE(exit.exits.first().message, fatalPrefix + QStringLiteral(".\nThe error was:\nfirst"));
        QCOMPARE(log.count(QtWarningMsg, fatalPrefix + QStringLiteral(".\nThe error was:\nsecond")), 1);

        // Once the process "ended", later calls only log as well.
        Kernel::emergencyExit(QStringLiteral("third"));
        QCOMPARE(exit.exits.size(), 1);
    }
};

// The class with Q_OBJECT is defined in a source file, not in a header, so the moc output has to
// be included after it for the test to link.
TRAVIK_TEST_MAIN(KernelTest)
#include "kerneltest.moc"
