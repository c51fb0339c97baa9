/*
 * Tests the job that records the answer to a request for a disposition notification and, depending
 * on the answer, sends one. A test seeds a message into a folder, gives item and response to the
 * job and starts it. It then looks at three results: the finished signal, the state attribute in
 * the store and the messages held by the host's sender. The job deletes itself once started, so
 * tests that start one create it with new and never delete it. init() rebuilds store, kernel,
 * settings, folders and host for every run.
 */
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"
#include "kernel/mdnwarningjob.h"

#include "support/logcapture.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "ombrel/itemjobs.h"
#include "ombrel/mdnstateattribute.h"
#include "ombrel/messageflags.h"
#include "ombrel/store.h"
#include "vistel/vistelsettings.h"
#include "zvidentity/identitymanager.h"

#include <QPointer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Travik::MDNWarningJob;
using SMC = Ombrel::SpecialMailCollections;

namespace
{
// The To address is that of the identity set up in init(), and the Message-ID comes back in the
// notification that sentNotification() takes apart.
const QByteArray request = "From: Alice <alice@example.com>\n"
                           "To: me@example.org\n"
                           "Subject: Minutes\n"
                           "Message-ID: <minutes-7@example.com>\n"
                           "Disposition-Notification-To: alice@example.com\n"
                           "\n"
                           "See attached.\n";

// This message is itself a notification and still asks for one. Answering it could send
// notifications back and forth, so the rows that use it expect state 2 and no mail, whatever the
// answer was.
const QByteArray notificationWithRequest = "From: Alice <alice@example.com>\n"
                                           "To: me@example.org\n"
                                           "Disposition-Notification-To: alice@example.com\n"
                                           "Content-Type: multipart/report; report-type=disposition-notification; boundary=b\n"
                                           "\n"
                                           "--b\nContent-Type: text/plain\n\nShown.\n"
                                           "--b\nContent-Type: message/disposition-notification\n\n"
                                           "Disposition: manual-action/MDN-sent-manually; displayed\n"
                                           "--b--\n";

// Runs a fetch to its end: store jobs run in the order they were created, so
// any modify job the code under test created has been applied afterwards.
Ombrel::Item storedItem(Ombrel::Item::Id id)
{
    auto *fetch = new Ombrel::ItemFetchJob(Ombrel::Item(id));
    fetch->fetchScope().fetchAllAttributes();
    fetch->exec();
    // The fetch only serves to wait for earlier jobs; the item returned is read directly from the
    // store.
    return Ombrel::Store::instance()->item(id);
}

// Keeps the order of the log, so comparing the list with a single expected text also proves that
// no other warning was written.
QStringList warnings(const LogCapture &log)
{
    QStringList texts;
    for (const LogCapture::Line &line : log.lines()) {
        if (line.type == QtWarningMsg) {
            texts << line.text;
        }
    }
    return texts;
}

// -1 stands for a missing attribute. It has to differ from 0, which is a state the job really
// writes for an unknown answer value.
int storedState(Ombrel::Item::Id id)
{
    const Ombrel::Item item = storedItem(id);
    const auto *attr = item.attribute<Ombrel::MDNStateAttribute>();
    return attr ? int(attr->mdnState()) : -1;
}
}

class MDNWarningJobTest : public QObject
{
    Q_OBJECT
private:
    // New for each run, so the sender starts with an empty list and its default result.
    std::unique_ptr<TravikTest::TestHost> mHost;
    // Keyed by the folder names used in the data rows. The collections belong to the current store
    // contents and are replaced on each init().
    QMap<QString, Ombrel::Collection> mFolders;

    // Returns the message as read back from the store. The kind "none" is no key of mFolders: such
    // a message is stored in the inbox and only loses its parent afterwards.
    Ombrel::Item seed(const QString &folderKind, const QByteArray &raw)
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Collection folder = mFolders.value(folderKind == u"none"_s ? u"inbox"_s : folderKind);
        // One standard and one custom flag, so that answers() can show that the job leaves both
        // alone.
        const Ombrel::Item added = store->addItem(folder, raw, {Ombrel::MessageFlags::Seen, QByteArray("$Custom")});
        Ombrel::Item item = store->item(added.id());
        if (folderKind == u"none"_s) {
            // Changes only the local copy handed to the job. The stored item keeps its folder, and
            // its state can still be looked up by id.
            item.setParentCollection(Ombrel::Collection());
        }
        return item;
    }

private Q_SLOTS:
    void init()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        store->reset();
        Travik::Kernel::resetSelf();
        // sentNotification() changes a viewer setting, which would otherwise stay in force for the
        // tests after it.
        Vistel::VistelSettingsBase::self()->reset();
        const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), u"Local Folders"_s);
        const QList<QPair<QString, SMC::Type>> special = {{u"outbox"_s, SMC::Outbox},   {u"sent"_s, SMC::SentMail},
                                                           {u"trash"_s, SMC::Trash},     {u"drafts"_s, SMC::Drafts},
                                                           {u"templates"_s, SMC::Templates}, {u"inbox"_s, SMC::Inbox}};
        mFolders.clear();
        for (const auto &[name, type] : special) {
            const Ombrel::Collection col = store->addCollection(local, name);
            store->setSpecialCollection(type, col);
            mFolders.insert(name, col);
        }
        // An ordinary folder: it is not registered for any special type, so the folder check must
        // let it pass.
        mFolders.insert(u"lists"_s, store->addCollection(local, u"lists"_s));
        mHost = std::make_unique<TravikTest::TestHost>();
        // The address matches the To field of both sample messages, so this identity is the one
        // expected to answer.
        mHost->identities()->setIdentities({ZvIdentityManagementCore::Identity(u"me"_s, u"Me Myself"_s, u"me@example.org"_s)});
    }

    void cleanup()
    {
        mHost.reset();
    }

    // Answers and stored states are numbered differently: answer 1 is stored as 2, answer 2 as 7
    // and answer 3 as 3. Rows with state -1 describe a refused start: nothing is written or sent,
    // finished is not emitted, and one warning tells why.
    void answers_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<bool>("isNotification");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("state"); // -1: nothing written
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("warning");

        const QString badFolder = u" It's not a valid collection"_s;
        QTest::newRow("ignore") << 1 << false << u"lists"_s << 2 << false << true << QString();
        QTest::newRow("send") << 3 << false << u"lists"_s << 3 << true << true << QString();
        QTest::newRow("deny") << 2 << false << u"lists"_s << 7 << true << true << QString();
        // A value outside the known answers does not stop the job. State 0 is written, no mail
        // goes out, and the job still finishes.
        QTest::newRow("unknown answer value") << 9 << false << u"lists"_s << 0 << false << true << QString();
        QTest::newRow("notification, send") << 3 << true << u"lists"_s << 2 << false << true << QString();
        QTest::newRow("notification, deny") << 2 << true << u"lists"_s << 2 << false << true << QString();
        QTest::newRow("notification, ignore") << 1 << true << u"lists"_s << 2 << false << true << QString();
        // The inbox is a registered special folder too, but is not refused. Neither is a message
        // without a known folder.
        QTest::newRow("send from the inbox") << 3 << false << u"inbox"_s << 3 << true << true << QString();
        QTest::newRow("send without folder") << 3 << false << u"none"_s << 3 << true << true << QString();
        QTest::newRow("send from trash") << 3 << false << u"trash"_s << -1 << false << false << badFolder;
        QTest::newRow("send from sent mail") << 3 << false << u"sent"_s << -1 << false << false << badFolder;
        QTest::newRow("ignore in drafts") << 1 << false << u"drafts"_s << -1 << false << false << badFolder;
        QTest::newRow("deny in the outbox") << 2 << false << u"outbox"_s << -1 << false << false << badFolder;
        QTest::newRow("send from templates") << 3 << false << u"templates"_s << -1 << false << false << badFolder;
        QTest::newRow("no answer") << 0 << false << u"lists"_s << -1 << false << false << u" Impossible to start MDNWarningJob"_s;
    }

    void answers()
    {
        QFETCH(int, response);
        QFETCH(bool, isNotification);
        QFETCH(QString, folder);
        QFETCH(int, state);
        QFETCH(bool, sent);
        QFETCH(bool, finished);
        QFETCH(QString, warning);

        const Ombrel::Item item = seed(folder, isNotification ? notificationWithRequest : request);
        LogCapture log;
        // The job deletes itself, so a plain pointer could not show when it is gone; QPointer
        // turns null at that moment.
        QPointer<MDNWarningJob> job = new MDNWarningJob(mHost.get());
        job->setItem(item);
        job->setResponse(static_cast<MDNWarningJob::ResponseMDN>(response));
        // Connected before start(), because finished is expected while start() is still running.
        // The count is therefore checked without waiting, whereas the deletion is awaited.
        QSignalSpy finishedSpy(job.data(), &MDNWarningJob::finished);
        job->start();
        QCOMPARE(finishedSpy.count(), finished ? 1 : 0);
        QTRY_VERIFY(job.isNull()); // deleted whatever happened

        QCOMPARE(storedState(item.id()), state);
        // Only the attribute changed: flags stay as they were.
        const Ombrel::Item stored = storedItem(item.id());
        QVERIFY(stored.hasFlag(Ombrel::MessageFlags::Seen));
        QVERIFY(stored.hasFlag("$Custom"));
        QCOMPARE(stored.flags().size(), 2);
        QCOMPARE(mHost->sender().sent.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(mHost->sender().sent.constFirst().method, -1);
        }
        if (warning.isEmpty()) {
            QVERIFY2(warnings(log).isEmpty(), qPrintable(warnings(log).join(u'\n')));
        } else {
            QCOMPARE(warnings(log), QStringList{warning});
        }
    }

    // Each row changes one side of the disposition: the sending mode decides the part before the
    // semicolon, the answer decides the word after it.
    void sentNotification_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<bool>("setMode");
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("send, default mode") << 3 << false << QByteArray("manual-action/MDN-sent-automatically; displayed");
        // A refusal must not tell the sender that the message was displayed.
        QTest::newRow("deny, default mode") << 2 << false << QByteArray("manual-action/MDN-sent-automatically; denied");
        QTest::newRow("deny, sent by hand") << 2 << true << QByteArray("manual-action/MDN-sent-manually; denied");
        QTest::newRow("send, sent by hand") << 3 << true << QByteArray("manual-action/MDN-sent-manually; displayed");
    }

    void sentNotification()
    {
        QFETCH(int, response);
        QFETCH(bool, setMode);
        QFETCH(QByteArray, disposition);

        Vistel::VistelSettingsBase::self()->setNotificationReturnContent(1);
        auto *job = new MDNWarningJob(mHost.get());
        // Automatic is the mode unless a caller sets another one; the first two rows rely on it.
        QCOMPARE(job->sendingMode(), ZvMime::MDN::SentAutomatically);
        job->setItem(seed(u"lists"_s, request));
        job->setResponse(static_cast<MDNWarningJob::ResponseMDN>(response));
        if (setMode) {
            job->setSendingMode(ZvMime::MDN::SentManually);
            QCOMPARE(job->sendingMode(), ZvMime::MDN::SentManually);
        }
        job->start();
        QCOMPARE(mHost->sender().sent.size(), 1);

        // Read back from its bytes with the MIME layer.
        auto msg = std::make_shared<ZvMime::Message>();
        msg->setContent(mHost->sender().sent.constFirst().message->encodedContent());
        msg->parse();
        QCOMPARE(msg->contentType(false)->mimeType(), QByteArray("multipart/report"));
        QCOMPARE(msg->contentType(false)->parameter("report-type"), u"disposition-notification"_s);
        // The roles are turned round: the one who asked becomes the recipient, and the identity
        // that got the message becomes the sender.
        QCOMPARE(msg->to(false)->addresses(), QList<QByteArray>{"alice@example.com"});
        QCOMPARE(msg->from(false)->addresses(), QList<QByteArray>{"me@example.org"});
        const QList<ZvMime::Content *> parts = msg->contents();
        QCOMPARE(parts.size(), 3); // the viewer option asked for the whole message
        QCOMPARE(parts.at(1)->contentType(false)->mimeType(), QByteArray("message/disposition-notification"));
        const QByteArray fields = parts.at(1)->decodedContent();
        // The line breaks on both sides pin down the complete header line, so extra text before or
        // after the disposition would fail the check.
        QVERIFY2(fields.contains(QByteArray("\nDisposition: " + disposition + '\n')), fields.constData());
        QVERIFY(fields.contains("\nOriginal-Message-ID: <minutes-7@example.com>\n"));
        QVERIFY(fields.contains("\nFinal-Recipient: rfc822; me@example.org\n"));
        QCOMPARE(parts.at(2)->contentType(false)->mimeType(), QByteArray("message/rfc822"));
    }

    // The message is addressed to the first identity, but the folder it lies in has the second one
    // set. The folder's identity has to win, which shows in the From address.
    void folderIdentityAnswers()
    {
        ZvIdentityManagementCore::IdentityManager *manager = mHost->identities();
        const uint other = manager->addIdentity(ZvIdentityManagementCore::Identity(u"lists"_s, u"List Me"_s, u"lists@example.org"_s));
        const Ombrel::Item item = seed(u"lists"_s, request);
        {
            // The inner block lets go of the settings object before the job is created and looks
            // at the folder.
            auto settings = Travik::FolderSettings::forCollection(mFolders.value(u"lists"_s), false);
            settings->setIdentity(other);
        }
        auto *job = new MDNWarningJob(mHost.get());
        job->setItem(item);
        job->setResponse(MDNWarningJob::ResponseSend);
        job->start();
        QCOMPARE(mHost->sender().sent.size(), 1);
        QCOMPARE(mHost->sender().sent.constFirst().message->from(false)->addresses(), QList<QByteArray>{"lists@example.org"});
    }

    void failedSendingStillFinishes()
    {
        // The sender reports failure but still records the message. The attempt is thus visible,
        // and the failure shows only as a debug line; finished is emitted as after a success.
        mHost->sender().result = false;
        const Ombrel::Item item = seed(u"lists"_s, request);
        LogCapture log;
        auto *job = new MDNWarningJob(mHost.get());
        job->setItem(item);
        job->setResponse(MDNWarningJob::ResponseSend);
        QSignalSpy finishedSpy(job, &MDNWarningJob::finished);
        job->start();
        QCOMPARE(finishedSpy.count(), 1);
        QCOMPARE(mHost->sender().sent.size(), 1);
        QCOMPARE(log.count(QtDebugMsg, u"Sending failed."_s), 1);
        // The answer stays recorded.
        QCOMPARE(storedState(item.id()), 3);
    }

    void itemWithoutMessage()
    {
        Ombrel::Item item = seed(u"lists"_s, request);
        // Removes the content from the local copy only. Id, folder and answer remain acceptable,
        // so the missing message is the one reason left for the job to give up.
        item.clearPayload();
        LogCapture log;
        QPointer<MDNWarningJob> job = new MDNWarningJob(mHost.get());
        job->setItem(item);
        job->setResponse(MDNWarningJob::ResponseSend);
        QSignalSpy finishedSpy(job.data(), &MDNWarningJob::finished);
        job->start();
        QCOMPARE(finishedSpy.count(), 0);
        QCOMPARE(warnings(log), QStringList{u" It's not a valid message"_s});
        QTRY_VERIFY(job.isNull());
        QCOMPARE(storedState(item.id()), -1);
    }

    // Both conditions are needed, so each is also tested alone. Even the answer to ignore the
    // request counts as an answer here.
    void canStart_data()
    {
        QTest::addColumn<bool>("validItem");
        QTest::addColumn<int>("response");
        QTest::addColumn<bool>("canStart");
        QTest::newRow("valid item, no answer") << true << 0 << false;
        QTest::newRow("valid item, ignore") << true << 1 << true;
        QTest::newRow("valid item, send") << true << 3 << true;
        QTest::newRow("invalid item, send") << false << 3 << false;
        QTest::newRow("invalid item, no answer") << false << 0 << false;
    }

    void canStart()
    {
        QFETCH(bool, validItem);
        QFETCH(int, response);
        QFETCH(bool, canStart);
        // Can live on the stack because it is never started; a started job would delete itself.
        MDNWarningJob job(mHost.get());
        QVERIFY(!job.item().isValid());
        QCOMPARE(job.response(), MDNWarningJob::ResponseUnknown);
        if (validItem) {
            // An id is enough to make the item valid. Nothing with this id is seeded, so
            // canStart() has to decide without looking into the store.
            job.setItem(Ombrel::Item(12));
        }
        job.setResponse(static_cast<MDNWarningJob::ResponseMDN>(response));
        QCOMPARE(job.canStart(), canStart);
    }
};

TRAVIK_TEST_MAIN(MDNWarningJobTest)

#include "mdnwarningjobtest.moc"
