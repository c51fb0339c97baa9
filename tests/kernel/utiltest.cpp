/*
 * Checks the Util functions that judge agents, resources and single folders, along with job error
 * reporting, the POP3 settings interface and the search for other mail programs. Agents are put
 * into the shared Ombrel::Store, and Util is then asked about them by instance, by resource
 * identifier or through a collection. Because the store is one object for the whole program,
 * init() empties it before every test and data row; counts such as those in mailAgents() rely on
 * that.
 */
#include "kernel/pop3settingsinterface.h"
#include "kernel/util_p.h"

#include "ombrel/agentmanager.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/store.h"
#include "zvcoreaddons/zvjob.h"
#include "zvwidgets/zvdialogjobuidelegate.h"
#include "zvwidgets/zvmessagebox.h"

#include "support/seeds.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QRandomGenerator>

#include <memory>

using namespace Travik;

namespace
{
const QString mailType = QStringLiteral("message/rfc822");

// The identifier is passed for both of the type's first two arguments. The defaults describe a
// mail type without properties, so a test spells out only what matters to it.
Ombrel::AgentType agentType(const QString &identifier, const QStringList &capabilities, const QStringList &mimeTypes = {mailType},
                            const QVariantMap &properties = {})
{
    return Ombrel::AgentType(identifier, identifier, mimeTypes, capabilities, properties);
}

// Keeps the order of the list, which agentInstancesKeepTheManagersOrder() depends on.
QStringList identifiers(const Ombrel::AgentInstance::List &agents)
{
    QStringList result;
    for (const Ombrel::AgentInstance &agent : agents) {
        result.append(agent.identifier());
    }
    return result;
}

// A job that has its result from the start: the constructor sets the error and start() does
// nothing, so tests can hand it over without running it. Error 0 makes it a job that did not fail.
class FailedJob : public ZvJob
{
    Q_OBJECT
public:
    FailedJob(int error, const QString &text)
    {
        setError(error);
        setErrorText(text);
    }
    void start() override
    {
    }
};
}

class UtilTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void mailAgents_data();
    void mailAgents();
    void agentInstancesKeepTheManagersOrder();

    void virtualResources_data();
    void virtualResources();
    void virtualResourcesFollowTheAgents_data();
    void virtualResourcesFollowTheAgents();
    void localStorage();
    void unifiedMailboxes();
    void newMailIgnored();

    void realFolderPath_data();
    void realFolderPath();

    void jobErrors();
    void pop3SettingsInterface();
    void otherMailPrograms();
};

void UtilTest::init()
{
    Ombrel::Store::instance()->reset();
}

// The last two columns are the expected verdicts: "withoutDispatcher" when isMailAgent() and
// agentInstances() are called with true, "withDispatcher" when they are called with false.
void UtilTest::mailAgents_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QStringList>("mimeTypes");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("withoutDispatcher");
    QTest::addColumn<bool>("withDispatcher");

    const QStringList mail{mailType};
    QTest::newRow("mail account") << QStringList{QStringLiteral("Resource")} << mail << QStringLiteral("ombrel_imap_resource_0") << true << true;
    // Autostart rules an agent out even though it is a mail resource.
    QTest::newRow("started automatically") << QStringList{QStringLiteral("Resource"), QStringLiteral("Autostart")} << mail
                                           << QStringLiteral("ombrel_maildir_resource_0") << false << false;
    // The dispatcher lacks Resource and has Autostart, so by its capabilities it would fail; it is
    // accepted for its identifier, and only when the dispatcher is wanted.
    QTest::newRow("dispatcher") << QStringList{QStringLiteral("Unique"), QStringLiteral("Autostart")} << mail
                                << QStringLiteral("ombrel_maildispatcher_agent") << false << true;
    QTest::newRow("virtual") << QStringList{QStringLiteral("Resource"), QStringLiteral("Virtual")} << mail
                             << QStringLiteral("ombrel_search_resource") << false << false;
    // The Sendro capability excludes an agent that otherwise looks just like the mail account in
    // the first row.
    QTest::newRow("transport") << QStringList{QStringLiteral("Resource"), QStringLiteral("Sendro")} << mail
                               << QStringLiteral("ombrel_transport_resource_0") << false << false;
    QTest::newRow("no mail") << QStringList{QStringLiteral("Resource")} << QStringList{QStringLiteral("text/directory")}
                             << QStringLiteral("ombrel_contacts_resource_0") << false << false;
    QTest::newRow("case matters") << QStringList{QStringLiteral("resource")} << mail << QStringLiteral("ombrel_imap_resource_1") << false
                                  << false;
    // The identifier alone is not enough: without the mail type the dispatcher is refused in both
    // cases.
    QTest::newRow("dispatcher name needs its mail type")
        << QStringList{QStringLiteral("Unique")} << QStringList{QStringLiteral("text/plain")} << QStringLiteral("ombrel_maildispatcher_agent")
        << false << false;
}

void UtilTest::mailAgents()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QStringList, mimeTypes);
    QFETCH(QString, identifier);
    QFETCH(bool, withoutDispatcher);
    QFETCH(bool, withDispatcher);

    const Ombrel::AgentInstance agent =
        Ombrel::Store::instance()->addAgent(agentType(identifier + QLatin1String("_type"), capabilities, mimeTypes), identifier, identifier);
    QCOMPARE(Util::isMailAgent(agent, true), withoutDispatcher);
    QCOMPARE(Util::isMailAgent(agent, false), withDispatcher);
    // The store holds just this one agent, so the list has one entry exactly when isMailAgent()
    // accepts it.
    QCOMPARE(Util::agentInstances(true).size(), withoutDispatcher ? 1 : 0);
    QCOMPARE(Util::agentInstances(false).size(), withDispatcher ? 1 : 0);
}

void UtilTest::agentInstancesKeepTheManagersOrder()
{
    auto store = Ombrel::Store::instance();
    const auto account = agentType(QStringLiteral("account"), {QStringLiteral("Resource")});
    // Two ordinary accounts enclose the two agents that get filtered out, so the result has to
    // close a gap while keeping the order.
    store->addAgent(account, QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Work"));
    store->addAgent(agentType(QStringLiteral("dispatcher"), {QStringLiteral("Autostart")}), QStringLiteral("ombrel_maildispatcher_agent"),
                    QStringLiteral("Dispatcher"));
    store->addAgent(agentType(QStringLiteral("local"), {QStringLiteral("Resource"), QStringLiteral("Autostart")}),
                    QStringLiteral("ombrel_maildir_resource_0"),
                    QStringLiteral("Local"));
    store->addAgent(account, QStringLiteral("ombrel_pop3_resource_0"), QStringLiteral("Home"));

    // The expected order is taken from the manager instead of being written out, so the test holds
    // whatever order the manager uses. The local maildir is removed for both calls because it
    // starts automatically; the dispatcher is removed only for the second.
    QStringList expected = identifiers(Ombrel::Store::instance()->agentInstances());
    expected.removeOne(QStringLiteral("ombrel_maildir_resource_0"));
    QCOMPARE(identifiers(Util::agentInstances(false)), expected);
    expected.removeOne(QStringLiteral("ombrel_maildispatcher_agent"));
    QCOMPARE(identifiers(Util::agentInstances(true)), expected);
    // Four agents less the two removed ones. This also rules out that the comparisons above passed
    // on empty lists.
    QCOMPARE(expected.size(), 2);
}

void UtilTest::virtualResources_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<bool>("folderFlag");
    QTest::addColumn<bool>("isVirtual");

    // Empty capabilities mean that no agent is added, so the search resource has to be recognised
    // by its identifier alone.
    QTest::newRow("search resource, unknown to the manager") << QStringLiteral("ombrel_search_resource") << QStringList() << false << true;
    QTest::newRow("virtual agent") << QStringLiteral("ombrel_search_resource_1") << QStringList{QStringLiteral("Virtual")} << false
                                   << true;
    // The identifier is compared as a whole: beginning with the search resource's name does not
    // make a plain agent virtual.
    QTest::newRow("plain agent with a similar name") << QStringLiteral("ombrel_search_resource_2") << QStringList{QStringLiteral("Resource")}
                                                     << false << false;
    QTest::newRow("virtual folder of a plain agent") << QStringLiteral("ombrel_imap_resource_0") << QStringList{QStringLiteral("Resource")}
                                                     << true << true;
}

void UtilTest::virtualResources()
{
    QFETCH(QString, resource);
    QFETCH(QStringList, capabilities);
    QFETCH(bool, folderFlag);
    QFETCH(bool, isVirtual);

    if (!capabilities.isEmpty()) {
        Ombrel::Store::instance()->addAgent(agentType(resource + QLatin1String("_type"), capabilities), resource, resource);
    }
    Ombrel::Collection folder(12);
    folder.setResource(resource);
    folder.setVirtual(folderFlag);
    QCOMPARE(Util::isVirtualCollection(folder), isVirtual);
    // The overload for a resource identifier cannot see the folder's flag. In the row with the
    // virtual folder of a plain agent the collection is virtual, but the resource expects true &&
    // !true, which is false.
    QCOMPARE(Util::isVirtualCollection(resource), isVirtual && !folderFlag);
}

void UtilTest::virtualResourcesFollowTheAgents_data()
{
    // Each seed becomes a row of its own. As the seeds are fixed, a failing row repeats the same
    // sequence of changes on the next run.
    TravikTest::addSeedRows({5u, 23u, 404u});
}

void UtilTest::virtualResourcesFollowTheAgents()
{
    // Agents come, go, come back with another type, are renamed or go
    // offline, and the store is emptied, all within one turn (before the
    // manager signals any of it); after each change every resource and type
    // is answered as the manager's type of it says.
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    auto *store = Ombrel::Store::instance();
    // There are few types and agents on purpose: random steps then often hit an agent that exists
    // already and give it another type, or give a known type other capabilities.
    const QStringList types{QStringLiteral("ombrel_imap_resource"), QStringLiteral("ombrel_folders_resource")};
    const QStringList agents{QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("ombrel_imap_resource_1"),
                             QStringLiteral("ombrel_folders_resource_0")};
    // Type identifiers are asked about as well as agents. An identifier that is never added, the
    // search resource and a null string join them as fixed cases.
    QStringList asked = types + agents;
    asked << QStringLiteral("ombrel_unknown_resource_0") << QStringLiteral("ombrel_search_resource") << QString();
    const QList<QStringList> capabilities{{QStringLiteral("Resource")}, {QStringLiteral("Resource"), QStringLiteral("Virtual")}, {}};
    // Captures the generator by reference, so each pick moves the one random sequence on; a copy
    // would not advance it. The list must not be empty.
    const auto pick = [&random](const auto &list) {
        return list.at(int(random.bounded(int(list.size()))));
    };
    for (int step = 0; step < 300; ++step) {
        const QString agent = pick(agents);
        // Of six equally likely outcomes two add an agent, and removing, renaming and switching
        // online take one each. The last empties the store one time in ten, so about once in 60
        // steps or five times in 300; doing it more often would leave few agents to change.
        switch (random.bounded(6)) {
        case 0:
        case 1:
            store->addAgent(agentType(pick(types), pick(capabilities)), agent, agent);
            break;
        // The agent may not be in the store at this moment, so removing, renaming and switching
        // unknown agents is covered too.
        case 2:
            store->removeAgent(agent);
            break;
        case 3:
            store->renameAgent(agent, QStringLiteral("Agent %1").arg(step));
            break;
        case 4:
            store->setAgentOnline(agent, random.bounded(2) == 0);
            break;
        default:
            if (random.bounded(10) == 0) {
                store->reset();
            }
            break;
        }
        for (const QString &resource : std::as_const(asked)) {
            // Worked out anew from the manager after every step, so an answer that Util remembered
            // from before the change would not match. The search resource is virtual whatever the
            // manager says.
            const bool expected = resource == QLatin1String("ombrel_search_resource")
                || Ombrel::AgentManager::self()->type(resource).capabilities().contains(QLatin1String("Virtual"));
            QVERIFY2(Util::isVirtualCollection(resource) == expected, qPrintable(QStringLiteral("step %1, %2").arg(step).arg(resource)));
        }
    }
}

void UtilTest::localStorage()
{
    auto store = Ombrel::Store::instance();
    // What counts is the HasLocalStorage property of the agent's type. A type without the property
    // and a resource unknown to the manager both count as not local.
    store->addAgent(agentType(QStringLiteral("maildir"), {QStringLiteral("Resource")}, {mailType}, {{QStringLiteral("HasLocalStorage"), true}}),
                    QStringLiteral("ombrel_maildir_resource_0"),
                    QStringLiteral("Local"));
    store->addAgent(agentType(QStringLiteral("imap"), {QStringLiteral("Resource")}), QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Work"));
    QVERIFY(Util::isLocalCollection(QStringLiteral("ombrel_maildir_resource_0")));
    QVERIFY(!Util::isLocalCollection(QStringLiteral("ombrel_imap_resource_0")));
    QVERIFY(!Util::isLocalCollection(QStringLiteral("no_such_resource")));
}

void UtilTest::unifiedMailboxes()
{
    Ombrel::Collection folder(3);
    folder.setResource(QStringLiteral("ombrel_unifiedmailbox_agent"));
    QVERIFY(Util::isUnifiedMailboxesAgent(folder));
    // The identifier must match completely; a further suffix makes it another resource.
    folder.setResource(QStringLiteral("ombrel_unifiedmailbox_agent_2"));
    QVERIFY(!Util::isUnifiedMailboxesAgent(folder));
}

void UtilTest::newMailIgnored()
{
    Ombrel::Collection folder(3);
    QVERIFY(!Util::isNewMailIgnored(folder));
    // The attribute's mere presence does not silence a folder: freshly created, it leaves new mail
    // reported until the flag is set. The later call needs no AddIfMissing because the attribute
    // exists by then.
    folder.attribute<Ombrel::NewMailNotifierAttribute>(Ombrel::Collection::AddIfMissing);
    QVERIFY(!Util::isNewMailIgnored(folder));
    folder.attribute<Ombrel::NewMailNotifierAttribute>()->setIgnoreNewMail(true);
    QVERIFY(Util::isNewMailIgnored(folder));
}

void UtilTest::realFolderPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Each part of the path loses one leading dot, and the ".directory" ending goes as well:
    // ".inbox.directory" becomes "inbox" and ".sub" becomes "sub".
    QTest::newRow("maildir tree") << QStringLiteral(".inbox.directory/.sub") << QStringLiteral("inbox/sub");
    QTest::newRow("archive") << QStringLiteral(".Archive.directory/.old") << QStringLiteral("Archive/old");
    QTest::newRow("plain") << QStringLiteral("Work/Inbox/Sub") << QStringLiteral("Work/Inbox/Sub");
    QTest::newRow("dots inside names stay") << QStringLiteral("Work/v1.2") << QStringLiteral("Work/v1.2");
    // One dot is removed from "..hidden", which leaves ".hidden", a name that begins with a dot
    // itself.
    QTest::newRow("only one leading dot goes") << QStringLiteral("..hidden") << QStringLiteral(".hidden");
    QTest::newRow("empty") << QString() << QString();
}

void UtilTest::realFolderPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Util::realFolderPath(path), expected);
}

void UtilTest::jobErrors()
{
    QList<ZvMessageBox::Request> boxes;
    // Records each message box and answers Ok at once, so no dialog waits for a user. The handler
    // refers to the local list, so the previous one has to be put back before that list goes away.
    const auto previous = ZvMessageBox::setHandler([&boxes](const ZvMessageBox::Request &request) {
        boxes.append(request);
        return ZvMessageBox::Reply(ZvMessageBox::Ok);
    });

    // The result tells whether the job had failed, not whether a box was shown; no job counts as
    // no failure.
    QVERIFY(!Util::showJobErrorMessage(nullptr));
    std::unique_ptr<FailedJob> fine(new FailedJob(0, QString()));
    // This job has a delegate but no error, which shows that a delegate alone does not bring up a
    // message.
    fine->setUiDelegate(new ZvDialogJobUiDelegate);
    QVERIFY(!Util::showJobErrorMessage(fine.get()));
    QVERIFY(boxes.isEmpty());

    // Without a UI delegate the failure only goes to the log.
    std::unique_ptr<FailedJob> silent(new FailedJob(ZvJob::UserDefinedError, QStringLiteral("The folder is gone.")));
    QVERIFY(Util::showJobErrorMessage(silent.get()));
    QVERIFY(boxes.isEmpty());

    std::unique_ptr<FailedJob> failed(new FailedJob(ZvJob::UserDefinedError, QStringLiteral("The folder is gone.")));
    failed->setUiDelegate(new ZvDialogJobUiDelegate);
    QVERIFY(Util::showJobErrorMessage(failed.get()));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().type, ZvMessageBox::Error);
    QCOMPARE(boxes.first().text, QStringLiteral("The folder is gone."));

    ZvMessageBox::setHandler(previous);
}

void UtilTest::pop3SettingsInterface()
{
    std::unique_ptr<OrgZarvoOmbrelPOP3SettingsInterface> settings(Util::createPop3SettingsInterface(QStringLiteral("ombrel_pop3_resource_0")));
    QVERIFY(settings);
    QCOMPARE(settings->service(), QStringLiteral("org.freedesktop.Ombrel.Resource.ombrel_pop3_resource_0"));
    QCOMPARE(settings->path(), QStringLiteral("/Settings"));
    QCOMPARE(settings->interface(), QStringLiteral("org.zarvo.Ombrel.POP3.Settings"));
    // Without a parent the interface belongs to the caller, which is why it is held in a
    // unique_ptr here.
    QVERIFY(!settings->parent());
}

void UtilTest::otherMailPrograms()
{
    QDir home(QDir::homePath());
    // The test creates and removes directories below the home directory, so it goes no further
    // unless this is the test environment's home.
    QVERIFY(qEnvironmentVariableIsSet("TRAVIK_TEST_HOME") || home.path().contains(QLatin1String("travik-test-home")));
    for (const char *dir : {".thunderbird", ".evolution", ".sylpheed-2.0", ".config/Mailspring"}) {
        // Clears what an earlier run left behind. rmpath() removes only empty directories, and
        // also parents that become empty, such as .config.
        home.rmpath(QLatin1String(dir));
    }
    QVERIFY(Util::foundMailer().isEmpty());

    for (const char *dir : {".thunderbird", ".evolution", ".sylpheed-2.0", ".config/Mailspring"}) {
        QVERIFY(home.mkpath(QLatin1String(dir)));
    }
    // The order is that of the search, not of creation: .thunderbird was made first but is listed
    // third.
    QCOMPARE(Util::foundMailer(),
             QStringList({QStringLiteral("Evolution 2.x"), QStringLiteral("Sylpheed"), QStringLiteral("Thunderbird"), QStringLiteral("Mailspring")}));

    QStringList names{QStringLiteral("A")};
    // This overload appends to the list given. An empty name adds nothing, so only "B" joins the
    // existing "A".
    Util::foundMailer(names, QString());
    Util::foundMailer(names, QStringLiteral("B"));
    QCOMPARE(names, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TRAVIK_TEST_MAIN(UtilTest)
#include "utiltest.moc"
