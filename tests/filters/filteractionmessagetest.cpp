// The actions that act on the message itself: where it goes, its headers,
// its sending details, and the mail that answers it.

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filteractionforward.h"
#include "filters/filtermanager.h"
#include "filters/itemcontext.h"
#include "filters/mailfilter.h"
#include "filters/missingresourcerepair.h"
#include "kernel/filterlog.h"

#include "support/logcapture.h"
#include "support/sievecompiler.h"
#include "support/testhost.h"

#include "ombrel/itemjobs.h"
#include "ombrel/mdnstateattribute.h"
#include "ombrel/store.h"
#include "sendro/transportmanager.h"
#include "zvidentity/identity.h"
#include "zvidentity/identitymanager.h"
#include "zvmime/message.h"

#include <QSignalSpy>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Builds an action as it would be read from stored settings: looked up by name, then filled
// through argsFromString(), which is also called when args is empty. An unknown name gives null,
// and the caller owns the result.
std::unique_ptr<FilterAction> create(const QString &name, const QString &args = QString())
{
    const FilterActionDesc *desc = FilterManager::filterActionDict()->value(name);
    if (!desc) {
        return {};
    }
    std::unique_ptr<FilterAction> action(desc->create());
    action->argsFromString(args);
    return action;
}

// Wraps raw message text in an item that has an id but is not put in the store. Tests that need a
// stored item, such as moveCopyDelete(), use Store::addItem() instead. The message has to be
// parsed after setContent() so that its headers can be read.
Ombrel::Item itemFrom(const QByteArray &raw, Ombrel::Item::Id id = 7)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent(raw);
    message->parse();
    Ombrel::Item item(ZvMime::Message::mimeType());
    item.setId(id);
    item.setMessagePayload(message);
    return item;
}

// Goes through the context and not through the item the test started from, so it shows the message
// as the action left it.
ZvMime::Message::Ptr messageOf(ItemContext &context)
{
    return context.item().messagePayload();
}

// The repeated parts are needed: two Delivered-To headers show that removal takes both, and
// "hello" twice in the subject shows that a rewrite replaces each match. The message doesn't ask
// for a disposition notification.
const QByteArray kMessage = "From: Alice <alice@example.com>\n"
                            "To: bob@example.org\n"
                            "Subject: [list] hello hello\n"
                            "Delivered-To: one@example.org\n"
                            "Delivered-To: two@example.org\n"
                            "Message-ID: <abc@example.com>\n"
                            "\n"
                            "Body text.\n";

// Return-Path and Disposition-Notification-To hold the same address, which
// automaticNotificationRules() shows to be needed for an automatic answer. With a different
// address the notifications expected in fakeDisposition() and redirect() would not be sent.
const QByteArray kWithRequest = "From: Alice <alice@example.com>\n"
                                "To: bob@example.org\n"
                                "Return-Path: <alice@example.com>\n"
                                "Disposition-Notification-To: alice@example.com\n"
                                "Subject: please confirm\n"
                                "Message-ID: <req@example.com>\n"
                                "\n"
                                "Body.\n";
}

// Runs each action through process(), its stored form, its Sieve code and its editor. Store, host
// and transports are set up anew for each test, so sent mails and copied items can be counted from
// zero.
class FilterActionMessageTest : public QObject
{
    Q_OBJECT

private:
    // Stands in for the program around the filters. Its sender() records the mails handed to it,
    // and setting sender().result to false makes sending fail.
    std::unique_ptr<TravikTest::TestHost> mHost;
    // The top folder "Mail" of the resource. mFolder is "Lists" below it, hence the path
    // "Mail/Lists" in folderSieve().
    Ombrel::Collection mTop;
    Ombrel::Collection mFolder;

private Q_SLOTS:
    void init()
    {
        // The store is a singleton and would otherwise keep the folders and items of the test
        // before, which would upset the item counts in moveCopyDelete().
        Ombrel::Store::instance()->reset();
        mTop = Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        mFolder = Ombrel::Store::instance()->addCollection(mTop, u"Lists"_s);
        mHost = std::make_unique<TravikTest::TestHost>();
        ZvIdentityManagementCore::Identity &identity = mHost->identities()->modifyIdentityForUoid(mHost->identities()->defaultIdentity().uoid());
        identity.setFullName(u"Bob"_s);
        identity.setPrimaryEmailAddress(u"bob@example.org"_s);
        mHost->identities()->commit();
        // Drops transports added by an earlier test, since transport() begins with the case that
        // none exists.
        Sendro::TransportManager::resetSelf();
        MissingResourceRepair::setHandler({});
    }

    void cleanup()
    {
        mHost.reset();
        // identityRepair() installs a handler that refers to its own local variables. It must not
        // stay installed once that test has returned.
        MissingResourceRepair::setHandler({});
    }

    // What is stored is read back the same; what is not valid is reported.
    void storedForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("empty");
        QTest::newRow("move") << u"transfer"_s << u"42"_s << u"42"_s << false;
        QTest::newRow("move unset") << u"transfer"_s << QString() << QString() << true;
        // The argument "x" is dropped, and the action still isn't empty, because it needs no
        // argument to be complete.
        QTest::newRow("delete ignores its argument") << u"delete"_s << u"x"_s << QString() << false;
        QTest::newRow("add header") << u"add header"_s << u"X-Foo\tbar"_s << u"X-Foo\tbar"_s << false;
        // The missing value is stored as an empty second part, so the text gains a tab. Read back,
        // "Reply-To" and the tab give the same name and value again.
        QTest::newRow("add header without value") << u"add header"_s << u"Reply-To"_s << u"Reply-To\t"_s << true;
        QTest::newRow("add header extra parts dropped") << u"add header"_s << u"X-A\tb\tc"_s << u"X-A\tb"_s << false;
        QTest::newRow("remove header") << u"remove header"_s << u"X-Spam"_s << u"X-Spam"_s << false;
        // A blank name is kept as it was written but counts as missing.
        QTest::newRow("remove header blank") << u"remove header"_s << u"  "_s << u"  "_s << true;
        QTest::newRow("rewrite header") << u"rewrite header"_s << u"Subject\t\\[list\\] \t"_s << u"Subject\t\\[list\\] \t"_s << false;
        // A rewrite needs all three parts. With two, none is taken over, and three empty parts
        // joined by tabs leave just the two tabs.
        QTest::newRow("rewrite header two parts ignored") << u"rewrite header"_s << u"Subject\tx"_s << u"\t\t"_s << true;
        QTest::newRow("identity") << u"set identity"_s << u" 42 "_s << u"42"_s << false;
        QTest::newRow("identity not a number") << u"set identity"_s << u"x"_s << u"0"_s << true;
        // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold. It
        // ends as 0, the same as text that is no number.
        QTest::newRow("identity beyond 32 bits") << u"set identity"_s << u"4294967296"_s << u"0"_s << true;
        // Negative transport ids are kept. The exception is -1, which means that no transport is
        // set and is what unreadable text turns into.
        QTest::newRow("transport") << u"set transport"_s << u"-7"_s << u"-7"_s << false;
        QTest::newRow("transport not a number") << u"set transport"_s << u"x"_s << u"-1"_s << true;
        QTest::newRow("reply-to") << u"set Reply-To"_s << u"a@b.c"_s << u"a@b.c"_s << false;
        QTest::newRow("redirect") << u"redirect"_s << u"x@y.z"_s << u"x@y.z"_s << false;
        QTest::newRow("fake ignore") << u"fake mdn"_s << u"I"_s << u"I"_s << false;
        // The argument is a single character whose code is the type. QChar(2) has code 2, while
        // the digit "2" in the next row has code 50 and is not accepted.
        QTest::newRow("fake dispatched") << u"fake mdn"_s << QString(QChar(2)) << QString(QChar(2)) << false;
        QTest::newRow("fake digit is nothing") << u"fake mdn"_s << u"2"_s << QString() << true;
        QTest::newRow("fake two characters") << u"fake mdn"_s << u"II"_s << QString() << true;
        QTest::newRow("fake beyond failed") << u"fake mdn"_s << QString(QChar(6)) << QString() << true;
        QTest::newRow("receipt") << u"confirm delivery"_s << QString() << QString() << false;
    }

    void storedForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QString, stored);
        QFETCH(bool, empty);
        const std::unique_ptr<FilterAction> action = create(name, args);
        QVERIFY(action);
        QCOMPARE(action->argsAsString(), stored);
        QCOMPARE(action->isEmpty(), empty);
        // Actions that count as empty must be able to say what is missing. "set identity" is left
        // out, so this test says nothing about its text.
        if (empty && name != u"set identity"_s) {
            QVERIFY(!action->informationAboutNotValidAction().isEmpty());
        }
        // Read back once more: stable.
        const std::unique_ptr<FilterAction> again = create(name, stored);
        QCOMPARE(again->argsAsString(), stored);
    }

    void registryOrder()
    {
        QStringList names;
        for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
            names.append(desc->name);
        }
        // Only the presence of these names is checked, so further actions may be registered
        // without a change here.
        const QStringList expected = {u"transfer"_s, u"copy"_s, u"set identity"_s, u"set status"_s, u"fake mdn"_s, u"set transport"_s,
                                      u"set Reply-To"_s, u"redirect"_s, u"confirm delivery"_s, u"execute"_s, u"filter app"_s,
                                      u"remove header"_s, u"add header"_s, u"rewrite header"_s, u"play sound"_s, u"add to address book"_s,
                                      u"delete"_s, u"unset status"_s};
        for (const QString &name : expected) {
            QVERIFY2(names.contains(name), qPrintable(name));
        }
        QVERIFY(!names.contains(u"forward"_s));
        // indexOf() gives -1 for a missing name, which would pass as smaller. The loop above has
        // already made sure that these names are there.
        QVERIFY(names.indexOf(u"transfer"_s) < names.indexOf(u"copy"_s));
        QVERIFY(names.indexOf(u"rewrite header"_s) < names.indexOf(u"delete"_s));
    }

    // Move and delete don't touch the store while they are processed. They only leave a target or
    // a mark in the context, where the last valid move wins and a delete doesn't clear the target.
    void moveCopyDelete()
    {
        const Ombrel::Item stored = Ombrel::Store::instance()->addItem(mFolder, kMessage);
        ItemContext context(stored, true);
        const auto unset = create(u"transfer"_s);
        QCOMPARE(unset->process(context, false), FilterAction::FailedProceed);
        QVERIFY(!context.moveTargetCollection().isValid());

        const auto move = create(u"transfer"_s, QString::number(mTop.id()));
        QCOMPARE(move->process(context, false), FilterAction::Proceed);
        const auto second = create(u"transfer"_s, QString::number(mFolder.id()));
        QCOMPARE(second->process(context, false), FilterAction::Proceed);
        QCOMPARE(context.moveTargetCollection().id(), mFolder.id());
        // An unset move leaves the earlier target.
        QCOMPARE(unset->process(context, false), FilterAction::FailedProceed);
        QCOMPARE(context.moveTargetCollection().id(), mFolder.id());

        const auto del = create(u"delete"_s);
        QCOMPARE(del->process(context, false), FilterAction::Proceed);
        QVERIFY(context.deleteItem());
        QCOMPARE(context.moveTargetCollection().id(), mFolder.id());

        // The copy job runs on its own and really copies.
        const auto copy = create(u"copy"_s, QString::number(mTop.id()));
        QCOMPARE(copy->process(context, false), FilterAction::Proceed);
        // The copy runs in a job, so the item appears only after the event loop has run.
        // QTRY_COMPARE keeps the loop going until the count fits or the time is up.
        QTRY_COMPARE(Ombrel::Store::instance()->items(mTop).size(), 1);

        // A failed copy is only reported, on the plain channel: waited for
        // itself, for it comes when it comes (after the next copy's message
        // has arrived, under load).
        LogCapture log("default");
        // Must be set before the job runs, because QTest only expects messages that come after
        // this call.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Error while moving mail"_s));
        const auto broken = create(u"copy"_s, u"999999"_s);
        // An id is not checked first: the job is started, the result is Proceed, and the failure
        // is known only later. A path that names no folder fails at once, as folderNotFound()
        // shows.
        QCOMPARE(broken->process(context, false), FilterAction::Proceed);
        QCOMPARE(copy->process(context, false), FilterAction::Proceed);
        QTRY_COMPARE(log.countContaining(QtCriticalMsg, u"Error while moving mail"_s), 1);
        // One item from the first copy and one from the copy just made; the broken one adds
        // nothing.
        QTRY_COMPARE(Ombrel::Store::instance()->items(mTop).size(), 2);
    }

    void folderSieve()
    {
        const auto move = create(u"transfer"_s, QString::number(mFolder.id()));
        const auto copy = create(u"copy"_s, QString::number(mFolder.id()));
        // A move names the folder alone, while a copy gives the whole path from the top folder.
        QCOMPARE(move->sieveCode(), u"fileinto \"Lists\";"_s);
        QCOMPARE(copy->sieveCode(), u"fileinto :copy \"Mail/Lists\";"_s);
        // Without a collection model no name can be found for the folder, so both fall back to its
        // numeric id.
        mHost->setCollectionModel(nullptr);
        QCOMPARE(move->sieveCode(), u"fileinto \"%1\";"_s.arg(mFolder.id()));
        QCOMPARE(copy->sieveCode(), u"fileinto :copy \"%1\";"_s.arg(mFolder.id()));
    }

    // The column "stored" tells whether the message was changed and has to be written back.
    // "present" and "absent" are pieces of the encoded message; line breaks around a header make
    // sure that a whole line is matched.
    void headerActions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("present");
        QTest::addColumn<QByteArray>("absent");
        QTest::newRow("add a new header") << u"add header"_s << u"X-Filtered\tyes"_s << true << QByteArray("\nX-Filtered: yes\n")
                                          << QByteArray();
        // An existing header is overwritten and not joined by a second one, so the old subject
        // must be gone.
        QTest::newRow("add replaces the value") << u"add header"_s << u"Subject\tnew"_s << true << QByteArray("\nSubject: new\n")
                                                << QByteArray("hello hello");
        QTest::newRow("remove both") << u"remove header"_s << u"Delivered-To"_s << true << QByteArray("Subject:")
                                     << QByteArray("Delivered-To");
        // Nothing was removed, so the message must not be marked for storing.
        QTest::newRow("remove missing") << u"remove header"_s << u"X-None"_s << false << QByteArray("Delivered-To: two") << QByteArray();
        QTest::newRow("rewrite two matches") << u"rewrite header"_s << u"Subject\thello\tbye"_s << true
                                             << QByteArray("Subject: [list] bye bye\n") << QByteArray("hello");
        // The argument is split at its tabs into header, expression and replacement. The
        // expression takes "[list] " and captures "list", the replacement makes it "(list) ", and
        // the rest of the subject stays.
        QTest::newRow("rewrite with a group") << u"rewrite header"_s << u"Subject\t\\[(\\w+)\\] \t(\\1) "_s << true
                                              << QByteArray("Subject: (list) hello hello\n") << QByteArray("[list]");
        // The tab at the end gives an empty third part, so the match, including the blank after
        // the bracket, is deleted.
        QTest::newRow("rewrite empty replacement") << u"rewrite header"_s << u"Subject\t\\[list\\] \t"_s << true
                                                   << QByteArray("Subject: hello hello\n") << QByteArray("[list]");
        QTest::newRow("rewrite no match") << u"rewrite header"_s << u"Subject\tnothing\tx"_s << false << QByteArray("[list] hello hello")
                                          << QByteArray();
        // A lone opening parenthesis is not a valid expression. The action leaves the subject
        // alone and still returns Proceed.
        QTest::newRow("rewrite invalid expression") << u"rewrite header"_s << u"Subject\t(\tx"_s << false
                                                    << QByteArray("[list] hello hello") << QByteArray();
        QTest::newRow("rewrite missing header") << u"rewrite header"_s << u"X-None\ta\tb"_s << false << QByteArray("Subject:")
                                                << QByteArray("X-None");
        QTest::newRow("reply-to") << u"set Reply-To"_s << u"list@example.org"_s << true << QByteArray("\nReply-To: list@example.org\n")
                                  << QByteArray();
    }

    void headerActions()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(bool, stored);
        QFETCH(QByteArray, present);
        QFETCH(QByteArray, absent);
        ItemContext context(itemFrom(kMessage), true);
        const auto action = create(name, args);
        // The result is Proceed in every row, also where nothing changed, so only
        // needsPayloadStore() tells the two cases apart.
        QCOMPARE(action->process(context, false), FilterAction::Proceed);
        QCOMPARE(context.needsPayloadStore(), stored);
        const QByteArray out = messageOf(context)->encodedContent();
        QVERIFY2(out.contains(present), out.constData());
        // QByteArray::contains() is true for an empty argument, so rows without an "absent" text
        // have to skip this check.
        if (!absent.isEmpty()) {
            QVERIFY2(!out.contains(absent), out.constData());
        }
        // The body stays.
        QVERIFY(out.endsWith("\n\nBody text.\n"));
    }

    // A move or copy whose folder does not resolve fails, so the filter log
    // shows a problem, and the log names the folder as it was stored.
    void folderNotFound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("shown");
        QTest::newRow("move to a path that names no folder") << u"transfer"_s << u"Gone/Lists"_s << u"Move Into Folder \"Gone/Lists\""_s;
        QTest::newRow("copy to a path that names no folder") << u"copy"_s << u"Gone/Lists"_s << u"Copy Into Folder \"Gone/Lists\""_s;
        QTest::newRow("copy without folder") << u"copy"_s << QString() << u"Copy Into Folder \"\""_s;
    }

    void folderNotFound()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QString, shown);
        MailFilter filter;
        // release() hands the action over to the filter's list; the unique_ptr must not delete it
        // as well.
        filter.actions()->append(create(name, args).release());
        // The log is shared by the whole process. It is cleared before the run, so that the two
        // entries counted below come from this filter alone.
        FilterLog::instance()->clear();
        FilterLog::instance()->setLogging(true);
        ItemContext context(Ombrel::Store::instance()->addItem(mFolder, kMessage), true);
        bool stopIt = false;
        filter.execActions(context, stopIt, false);
        // The entries are copied and the log is switched off before the checks, because a failing
        // check leaves the function at once and would leave logging on for later tests.
        const QStringList entries = FilterLog::instance()->logEntries();
        FilterLog::instance()->setLogging(false);
        FilterLog::instance()->clear();
        // First the line that describes the action, then the line with its result.
        QCOMPARE(entries.size(), 2);
        QVERIFY2(entries.at(0).endsWith(u"<b>Applying filter action:</b> "_s + shown), qPrintable(entries.at(0)));
        QVERIFY2(entries.at(1).endsWith(u"<font color=#FF0000>A problem was found while applying this action.</font>"_s),
                 qPrintable(entries.at(1)));
        QVERIFY(!context.moveTargetCollection().isValid());
    }

    void incompleteAndPayloadless_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("withoutPayload");
        QTest::newRow("add header") << u"add header"_s << u"X-A\tb"_s << int(FilterAction::NeedFullMessage);
        QTest::newRow("remove header") << u"remove header"_s << u"X-A"_s << int(FilterAction::NeedFullMessage);
        QTest::newRow("rewrite header") << u"rewrite header"_s << u"X-A\tb\tc"_s << int(FilterAction::NeedFullMessage);
        QTest::newRow("reply-to") << u"set Reply-To"_s << u"a@b.c"_s << int(FilterAction::NeedFullMessage);
        QTest::newRow("receipt") << u"confirm delivery"_s << QString() << int(FilterAction::NeedFullMessage);
        QTest::newRow("redirect") << u"redirect"_s << u"a@b.c"_s << int(FilterAction::NeedFullMessage);
        // A move doesn't need the message, so the missing folder decides the result and not the
        // missing payload.
        QTest::newRow("move unset") << u"transfer"_s << QString() << int(FilterAction::FailedProceed);
    }

    // No action throws or crashes on an item fetched without its message.
    void incompleteAndPayloadless()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(int, withoutPayload);
        // The item has a type and an id but no message, so an action that read the payload without
        // asking for it first would go wrong here.
        Ombrel::Item bare(ZvMime::Message::mimeType());
        bare.setId(3);
        ItemContext context(bare, false);
        QCOMPARE(int(create(name, args)->process(context, false)), withoutPayload);
        QVERIFY(!context.needsPayloadStore());
    }

    void notValidTexts()
    {
        // One line for each missing part, after a line with the action's name. Once the header
        // name is given, only the line about the value remains.
        QCOMPARE(create(u"add header"_s, QString())->informationAboutNotValidAction(),
                 u"add header\nThe header name was missing.\nThe header value was missing."_s);
        QCOMPARE(create(u"add header"_s, u"Reply-To"_s)->informationAboutNotValidAction(), u"add header\nThe header value was missing."_s);
        QCOMPARE(create(u"rewrite header"_s, QString())->informationAboutNotValidAction(), u"Header not defined\nSearch string is empty."_s);
        QCOMPARE(create(u"fake mdn"_s, QString())->informationAboutNotValidAction(), u"Fake type undefined."_s);
    }

    void identity()
    {
        ZvIdentityManagementCore::Identity work;
        work.setIdentityName(u"work"_s);
        work.setFullName(u"Bob Work"_s);
        work.setPrimaryEmailAddress(u"bob@work.example"_s);
        work.setBcc(u"archive@work.example, boss@work.example"_s);
        // The manager gives the new identity its id, and that id is the action's argument.
        const uint workId = mHost->identities()->addIdentity(work);

        const auto action = create(u"set identity"_s, QString::number(workId));
        // Incoming: only the header.
        ItemContext incoming(itemFrom("From: a@b.c\nBcc: old@example.org\n\nx\n"), true);
        // The second argument of process() tells whether the mail is outgoing. With false, only
        // the X-Quelby-Identity header is added, and sender and blind copies stay as they are.
        QCOMPARE(action->process(incoming, false), FilterAction::Proceed);
        QVERIFY(incoming.needsPayloadStore());
        QByteArray out = messageOf(incoming)->encodedContent();
        QVERIFY(out.contains(QByteArray("X-Quelby-Identity: " + QByteArray::number(workId))));
        QVERIFY(out.contains("From: a@b.c"));
        QVERIFY(!out.contains("archive@"));

        // Outgoing: sender and blind copies after those already there.
        ItemContext outgoing(itemFrom("From: a@b.c\nBcc: old@example.org\n\nx\n"), true);
        QCOMPARE(action->process(outgoing, true), FilterAction::Proceed);
        const ZvMime::Message::Ptr message = messageOf(outgoing);
        QCOMPARE(message->from()->asUnicodeString(), u"Bob Work <bob@work.example>"_s);
        // The identity's blind copies are one text with two addresses. They must be split and
        // appended behind the existing one, in the same order.
        QCOMPARE(message->bcc()->addresses(),
                 (QList<QByteArray>{"old@example.org", "archive@work.example", "boss@work.example"}));

        // Already that identity (with blanks): nothing changes.
        ItemContext same(itemFrom("X-Quelby-Identity:  " + QByteArray::number(workId) + " \nFrom: a@b.c\n\nx\n"), true);
        QCOMPARE(action->process(same, true), FilterAction::Proceed);
        // The blanks around the id in the header are ignored in the comparison. As the identity
        // already matches, not even the sender is replaced, although the mail is outgoing.
        QVERIFY(!same.needsPayloadStore());
        QCOMPARE(messageOf(same)->from()->asUnicodeString(), u"a@b.c"_s);

        // An unknown identity fails.
        ItemContext unknown(itemFrom(kMessage), true);
        QCOMPARE(create(u"set identity"_s, u"12345"_s)->process(unknown, false), FilterAction::FailedProceed);
    }

    // An id that doesn't exist makes argsFromStringInteractive() ask the installed handler. Its
    // return value tells whether the answer was accepted.
    void identityRepair()
    {
        QList<MissingResourceRepair::Kind> asked;
        // Accepts only for the filter name "choose". A valid identity and transport are filled in
        // either way, so the calls with "cancel" also show that a refused answer is not used.
        MissingResourceRepair::setHandler([&](const MissingResourceRepair::Request &request) {
            asked.append(request.kind);
            MissingResourceRepair::Answer answer;
            answer.accepted = request.filterName == u"choose"_s;
            answer.identity = mHost->identities()->defaultIdentity().uoid();
            answer.transport = 5;
            return answer;
        });
        const auto identity = create(u"set identity"_s);
        QVERIFY(identity->argsFromStringInteractive(u"999"_s, u"choose"_s));
        QCOMPARE(identity->argsAsString(), QString::number(mHost->identities()->defaultIdentity().uoid()));
        QVERIFY(!identity->argsFromStringInteractive(u"999"_s, u"cancel"_s));
        // 4294967295 is the largest unsigned 32-bit number, which is what -1 becomes when it is
        // converted.
        QCOMPARE(identity->argsAsString(), u"4294967295"_s);
        QVERIFY(!identity->isEmpty());

        const auto transport = create(u"set transport"_s);
        QVERIFY(transport->argsFromStringInteractive(u"3"_s, u"choose"_s));
        QCOMPARE(transport->argsAsString(), u"5"_s);
        QVERIFY(!transport->argsFromStringInteractive(u"3"_s, u"cancel"_s));
        QVERIFY(transport->isEmpty());
        // Two reads for the identity and two for the transport, each of which asked exactly once.
        QCOMPARE(asked.size(), 4);
    }

    void transport()
    {
        // The id 3 belongs to no transport. The later checks rely on the transport added below
        // getting a different id.
        const auto action = create(u"set transport"_s, u"3"_s);
        ItemContext none(itemFrom(kMessage), true);
        // No transport at all.
        QCOMPARE(action->process(none, false), FilterAction::FailedProceed);
        QVERIFY(!none.needsPayloadStore());

        // The transport is passed in with the id -1, and the id it can be found under is the
        // returned one.
        const int smtp = Sendro::TransportManager::self()->addTransport(Sendro::Transport(-1, u"SMTP"_s));
        // A deleted id still passes while a default transport exists.
        ItemContext fallback(itemFrom(kMessage), true);
        QCOMPARE(action->process(fallback, false), FilterAction::Proceed);
        // The header keeps the id from the action and doesn't change to the default transport; the
        // line break makes sure that it is exactly 3.
        QVERIFY(messageOf(fallback)->encodedContent().contains("X-Quelby-Transport: 3\n"));

        const auto known = create(u"set transport"_s, QString::number(smtp));
        QCOMPARE(known->displayString(), u"Set Transport To \"SMTP\""_s);
        // Without a transport to take a name from, the text shows the id itself.
        QCOMPARE(action->displayString(), u"Set Transport To \"3\""_s);
    }

    void fakeDisposition()
    {
        ItemContext plain(itemFrom(kMessage), true);
        QCOMPARE(create(u"fake mdn"_s, u"I"_s)->process(plain, false), FilterAction::Proceed);
        // The item carries no MDN state attribute, so there is nothing to change and nothing to
        // store.
        QVERIFY(!plain.needsFlagStore());

        Ombrel::Item withState = itemFrom(kMessage);
        withState.addAttribute(new Ombrel::MDNStateAttribute(Ombrel::MDNStateAttribute::MDNNone));
        ItemContext marked(withState, true);
        QCOMPARE(create(u"fake mdn"_s, u"I"_s)->process(marked, false), FilterAction::Proceed);
        // Only the state attribute changed, which is marked as a change of flags and not of the
        // message.
        QVERIFY(marked.needsFlagStore());
        QCOMPARE(marked.item().attribute<Ombrel::MDNStateAttribute>()->mdnState(), Ombrel::MDNStateAttribute::MDNIgnore);

        // Denied: a notification when the message asks for one and an
        // automatic answer is allowed.
        ItemContext requested(itemFrom(kWithRequest), true);
        // Character code 4 stands for "denied", as the Disposition line checked below shows.
        QCOMPARE(create(u"fake mdn"_s, QString(QChar(4)))->process(requested, false), FilterAction::Proceed);
        QCOMPARE(mHost->sender().sent.size(), 1);
        const ZvMime::Message::Ptr notification = mHost->sender().sent.at(0).message;
        QCOMPARE(notification->contentType()->mimeType(), QByteArray("multipart/report"));
        QCOMPARE(notification->contentType()->parameter("report-type"), u"disposition-notification"_s);
        QVERIFY(notification->encodedContent().contains("Disposition: automatic-action/MDN-sent-automatically; denied"));
        // The Message-ID of the request is repeated here, which lets the receiver match the
        // notification to the mail it is about.
        QVERIFY(notification->encodedContent().contains("Original-Message-ID: <req@example.com>"));
        QCOMPARE(mHost->sender().sent.at(0).method, 0);
    }

    // A filter answers on its own only where RFC 8098 allows an automatic
    // answer.
    void automaticNotificationRules_data()
    {
        // Each piece of headers ends with a line break, because automaticNotificationRules() puts
        // it between To and Subject as it stands.
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("sent");
        QTest::newRow("request from the return path") << QByteArray("Return-Path: <alice@example.com>\nDisposition-Notification-To: alice@example.com\n")
                                                      << true;
        QTest::newRow("no request") << QByteArray("Return-Path: <alice@example.com>\n") << false;
        QTest::newRow("empty request") << QByteArray("Return-Path: <alice@example.com>\nDisposition-Notification-To: \n") << false;
        QTest::newRow("no return path") << QByteArray("Disposition-Notification-To: alice@example.com\n") << false;
        // Both headers are there, but their addresses differ, and that alone prevents the answer.
        QTest::newRow("return path differs") << QByteArray("Return-Path: <bounce@example.com>\nDisposition-Notification-To: alice@example.com\n")
                                             << false;
    }

    void automaticNotificationRules()
    {
        QFETCH(QByteArray, headers);
        QFETCH(bool, sent);
        // sendMDN() is called directly, without an action, so only its own rules decide whether
        // something is sent.
        FilterAction::sendMDN(itemFrom("From: alice@example.com\nTo: bob@example.org\n" + headers + "Subject: s\n\nx\n"),
                              ZvMime::MDN::Displayed);
        QCOMPARE(mHost->sender().sent.size(), sent ? 1 : 0);
    }

    void receipt()
    {
        ItemContext context(itemFrom(kMessage), true);
        QCOMPARE(create(u"confirm delivery"_s)->process(context, false), FilterAction::Proceed);
        QCOMPARE(mHost->sender().sent.size(), 1);
        const ZvMime::Message::Ptr receipt = mHost->sender().sent.at(0).message;
        // The sample message has no Return-Path or Reply-To, so the receipt goes to the address in
        // From.
        QCOMPARE(receipt->to()->asUnicodeString(), u"Alice <alice@example.com>"_s);
        QVERIFY(receipt->subject()->asUnicodeString().contains(u"hello hello"_s));
        // A receipt that did not go out is a failure.
        mHost->sender().result = false;
        QCOMPARE(create(u"confirm delivery"_s)->process(context, false), FilterAction::FailedProceed);
    }

    // Uses the message that asks for a notification, so a redirect that works has a second mail to
    // send.
    void redirect()
    {
        ItemContext context(itemFrom(kWithRequest), true);
        QCOMPARE(create(u"redirect"_s, u"carol@example.net"_s)->process(context, false), FilterAction::Proceed);
        // The redirect first, then the "dispatched" notification.
        QCOMPARE(mHost->sender().sent.size(), 2);
        const ZvMime::Message::Ptr redirect = mHost->sender().sent.at(0).message;
        const QByteArray bytes = redirect->encodedContent();
        QVERIFY(bytes.startsWith("Resent-From: Bob <bob@example.org>\nResent-To: carol@example.net\n"));
        // The Resent headers are put in front, and the original follows byte for byte. A message
        // that was taken apart and written again could differ here.
        QVERIFY(bytes.endsWith(kWithRequest));
        QVERIFY(mHost->sender().sent.at(1).message->encodedContent().contains("; dispatched"));

        // Sending fails: failure, and no notification claims a dispatch.
        mHost->sender().sent.clear();
        mHost->sender().result = false;
        QCOMPARE(create(u"redirect"_s, u"carol@example.net"_s)->process(context, false), FilterAction::FailedProceed);
        // The sender records an attempt even when it fails. The single entry is therefore the
        // redirect itself, and no notification followed it.
        QCOMPARE(mHost->sender().sent.size(), 1);
        QVERIFY(mHost->sender().sent.at(0).message->encodedContent().startsWith("Resent-From:"));

        QCOMPARE(create(u"redirect"_s, u"  "_s)->process(context, false), FilterAction::FailedProceed);
    }

    void forward()
    {
        // Not in the registry: built directly.
        QVERIFY(!FilterManager::filterActionDict()->value(u"forward"_s));
        // The argument is an address and a template name, with "@$$@" between them.
        auto forward = std::make_unique<FilterActionForward>();
        forward->argsFromString(u"carol@example.net@$$@weekly"_s);
        QCOMPARE(forward->argsAsString(), u"carol@example.net@$$@weekly"_s);
        // Without the separator only the address is replaced. The template "weekly" stays from the
        // call before, because it is the same object.
        forward->argsFromString(u"dave@example.net"_s);
        QCOMPARE(forward->argsAsString(), u"dave@example.net@$$@weekly"_s);
        // With the separator and nothing behind it the template is cleared, and the default one is
        // used.
        forward->argsFromString(u"dave@example.net@$$@"_s);
        QCOMPARE(forward->argsAsString(), u"dave@example.net@$$@"_s);
        QCOMPARE(forward->displayString(), u"Forward to dave@example.net with default template"_s);

        ItemContext context(itemFrom(kMessage), true);
        QCOMPARE(forward->process(context, false), FilterAction::Proceed);
        forward->argsFromString(u"Bob@Example.org"_s);
        LogCapture log;
        QCOMPARE(forward->process(context, false), FilterAction::FailedProceed);
        QCOMPARE(log.count(QtWarningMsg, u"Attempt to forward to recipient of original message, ignoring."_s), 1);
        // Covers both calls: the forward that returned Proceed didn't pass through the host's
        // sender either.
        QVERIFY(mHost->sender().sent.isEmpty());
    }

    // Every action's Sieve compiles, also with hostile values, and a few run
    // through a Sieve interpreter do what the action does.
    void sieve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delete") << u"delete"_s << QString() << u"discard;"_s;
        // The "%2" must come out unchanged. If the value were put in first and QString::arg() ran
        // over it again, it would be taken for a placeholder.
        QTest::newRow("add header") << u"add header"_s << u"X-Filtered\tyes %2"_s << u"addheader \"X-Filtered\" \"yes %2\";"_s;
        // Quotes and backslashes are escaped, so the value can't end its string early and turn
        // "discard;" into a command of its own.
        QTest::newRow("add header hostile value") << u"add header"_s << u"X-A\ta\" ; discard; #\\"_s
                                                  << u"addheader \"X-A\" \"a\\\" ; discard; #\\\\\";"_s;
        // A header name can't hold a blank. Instead of broken code the action gives a line
        // starting with #, which Sieve reads as a comment, so the script still compiles.
        QTest::newRow("add header bad name") << u"add header"_s << u"X A\tv"_s << u"# invalid filter. Need to fix it by hand"_s;
        QTest::newRow("remove header") << u"remove header"_s << u"X-Spam"_s << u"deleteheader \"X-Spam\";"_s;
        QTest::newRow("remove header hostile") << u"remove header"_s << u"X\"; discard;"_s << u"# invalid filter. Need to fix it by hand"_s;
        QTest::newRow("redirect") << u"redirect"_s << u"a@b.c"_s << u"redirect \"a@b.c\";"_s;
        // Only the bare address is used and the display name is dropped.
        QTest::newRow("redirect with a name") << u"redirect"_s << u"Carol <c@b.c>"_s << u"redirect \"c@b.c\";"_s;
        QTest::newRow("redirect hostile") << u"redirect"_s << u"a\"; discard; \"@b.c"_s << u"# invalid filter. Need to fix it by hand"_s;
        // One redirect command is written for each address.
        QTest::newRow("redirect to several addresses") << u"redirect"_s << u"a@b.c, Dee <d@e.f>,g@h.i"_s
                                                       << u"redirect \"a@b.c\"; redirect \"d@e.f\"; redirect \"g@h.i\";"_s;
        // The members of a group are taken one by one, and the name of the group is left out.
        QTest::newRow("redirect to a group") << u"redirect"_s << u"team: a@b.c, d@e.f;"_s << u"redirect \"a@b.c\"; redirect \"d@e.f\";"_s;
        // One bad address makes the whole action invalid; the good one is not redirected to on its
        // own.
        QTest::newRow("redirect list with one hostile address") << u"redirect"_s << u"a@b.c, \"x\"; discard; \"@b.c"_s
                                                                << u"# invalid filter. Need to fix it by hand"_s;
        QTest::newRow("redirect to an empty group") << u"redirect"_s << u"nobody: ;"_s << u"# invalid filter. Need to fix it by hand"_s;
        QTest::newRow("rewrite has none") << u"rewrite header"_s << u"Subject\ta\tb"_s << QString();
        QTest::newRow("identity has none") << u"set identity"_s << u"1"_s << QString();
    }

    void sieve()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QString, expected);
        const auto action = create(name, args);
        const QString code = action->sieveCode();
        // An empty expectation means that the code is not compared. Such rows only have to
        // compile.
        if (!expected.isEmpty()) {
            QCOMPARE(code, expected);
        }
        QString script;
        const QStringList required = action->sieveRequires();
        if (!required.isEmpty()) {
            // Several extensions are joined to one list, as in require ["a", "b"]. The command has
            // to stand first, since Sieve allows no other command before it.
            script = u"require [\""_s + required.join(u"\", \""_s) + u"\"];\n"_s;
        }
        script += code + u'\n';
        const QString complaints = TravikTest::sieveCompilerComplaints(script);
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints + script));
    }

    void sieveRuns()
    {
        const auto add = create(u"add header"_s, u"X-Filtered\tyes"_s);
        const auto remove = create(u"remove header"_s, u"Delivered-To"_s);
        // addheader and deleteheader both belong to the extension "editheader", so one require
        // line is enough for the joined script.
        const QString script = u"require [\"editheader\"];\n"_s + add->sieveCode() + u'\n' + remove->sieveCode() + u'\n';
        const QString report = TravikTest::sieveTestActions(script, kMessage);
        QVERIFY2(!report.startsWith(u"error: "_s), qPrintable(report));
        const auto redirect = create(u"redirect"_s, u"carol@example.net"_s);
        const QString redirected = TravikTest::sieveTestActions(redirect->sieveCode() + u'\n', kMessage);
        QVERIFY2(redirected.contains(u"redirect message to: <carol@example.net>"_s), qPrintable(redirected));
        const auto several = create(u"redirect"_s, u"carol@example.net, Dan <dan@example.com>, erin@example.org"_s);
        const QString redirectedToAll = TravikTest::sieveTestActions(several->sieveCode() + u'\n', kMessage);
        // Each address must have a redirect of its own in the report; a single command holding the
        // whole list would not match.
        for (const QString &address : {u"carol@example.net"_s, u"dan@example.com"_s, u"erin@example.org"_s}) {
            QVERIFY2(redirectedToAll.contains(u"redirect message to: <"_s + address + u'>'), qPrintable(redirectedToAll));
        }
        const auto del = create(u"delete"_s);
        QVERIFY(TravikTest::sieveTestActions(del->sieveCode() + u'\n', kMessage).contains(u"discard"_s));
    }

    // Editors show the action and give the same action back.
    void editorsRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::newRow("add header known") << u"add header"_s << u"Reply-To\tx@y.z"_s;
        QTest::newRow("add header unknown name") << u"add header"_s << u"X-Own\tvalue"_s;
        QTest::newRow("remove header") << u"remove header"_s << u"X-Own"_s;
        QTest::newRow("rewrite header") << u"rewrite header"_s << u"Subject\t^re:\tRE:"_s;
        QTest::newRow("reply-to") << u"set Reply-To"_s << u"x@y.z"_s;
        QTest::newRow("fake mdn") << u"fake mdn"_s << u"I"_s;
        QTest::newRow("redirect") << u"redirect"_s << u"x@y.z"_s;
        QTest::newRow("delete") << u"delete"_s << QString();
    }

    void editorsRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        const auto action = create(name, args);
        QWidget parent;
        // The parent owns the editors and deletes them at the end of the test.
        QWidget *editor = action->createParamWidget(&parent);
        QVERIFY(editor);
        const auto copy = create(name);
        // The copy starts without arguments, so what it reports afterwards can only have come from
        // the editor.
        copy->applyParamWidgetValue(editor);
        QCOMPARE(copy->argsAsString(), action->argsAsString());
        // An editor built by another instance shows this one.
        const auto other = create(name);
        QWidget *otherEditor = other->createParamWidget(&parent);
        // The editor belongs to an action without arguments. Filling it and reading it back must
        // work with the widget alone, whichever instance built it.
        action->setParamWidgetValue(otherEditor);
        other->applyParamWidgetValue(otherEditor);
        QCOMPARE(other->argsAsString(), action->argsAsString());
    }

    void editorSignalsEdits()
    {
        const auto action = create(u"add header"_s, u"X-A\tb"_s);
        QWidget parent;
        QWidget *editor = action->createParamWidget(&parent);
        // The spy is set up after the editor was built, so signals sent while it was being filled
        // are not counted.
        QSignalSpy modified(action.get(), &FilterAction::filterActionModified);
        // The test finds the fields by their object names, so "ledit", "label_value" and
        // "label_delete" can't be changed without changing this test too.
        auto *edit = editor->findChild<QLineEdit *>(u"ledit"_s);
        QVERIFY(edit);
        // setText() emits textChanged() but not textEdited(), so the action must also notice a
        // change made by code.
        edit->setText(u"c"_s);
        // One edit may be reported more than once, so only a lower limit is checked.
        QVERIFY(modified.count() >= 1);
        QCOMPARE(editor->findChild<QLabel *>(u"label_value"_s)->text(), u"With value:"_s);
        QCOMPARE(create(u"delete"_s)->createParamWidget(&parent)->objectName(), u"label_delete"_s);
    }
};

// The editor tests create widgets, which need a QApplication, so this can't be one of the tests
// that run without a GUI.
QTEST_MAIN(FilterActionMessageTest)
#include "filteractionmessagetest.moc"
