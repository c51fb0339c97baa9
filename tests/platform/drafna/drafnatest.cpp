/*
 * Tests the building of disposition notifications, redirects and delivery receipts, and the advice
 * on whether a notification can go out automatically. Raw text is turned into a message by
 * parsed(), a MessageFactoryNG made for it builds the answer, and the answer is checked through
 * its headers and parts, often after being encoded and parsed again. The factories share one
 * identity manager, filled in initTestCase() before the other tests. Its uoids are known only at
 * run time, so data rows name identities by small numbers that the test functions translate.
 */
#include "support/testenvironment.h"

#include "drafna/drafnautil.h"
#include "drafna/mdnadvicehelper.h"
#include "drafna/messagefactoryng.h"
#include "zvidentity/identitymanager.h"
#include "zvmime/message.h"

#include <QObject>
#include <QSysInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using Drafna::MDNAdviceHelper;
using Drafna::MessageFactoryNG;
using ZvMime::Message;

namespace
{
// setContent() only hands over the bytes; parse() builds the headers and parts from them, so
// nothing could be read without it. It serves for the input messages and for reading a built
// message back.
Message::Ptr parsed(const QByteArray &raw)
{
    auto msg = std::make_shared<Message>();
    msg->setContent(raw);
    msg->parse();
    return msg;
}

// The request used where the details of the original don't vary. Return-Path and
// Disposition-Notification-To name the same address, and the encoded subject reads "Grüße from
// Alice", which shows whether a subject was decoded. redirect() expects these exact bytes at the
// end of its result, so a change in line ends or header order matters there.
const QByteArray requestingMessage = "Return-Path: <alice@example.com>\n"
                                     "From: Alice <alice@example.com>\n"
                                     "To: Bob <bob@example.org>\n"
                                     "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= from Alice\n"
                                     "Date: Tue, 15 Dec 2026 10:00:00 +0100\n"
                                     "Message-ID: <request-1@example.com>\n"
                                     "Disposition-Notification-To: Alice <alice@example.com>\n"
                                     "Content-Type: text/plain; charset=utf-8\n"
                                     "\n"
                                     "Hello Bob\n";

// The fields of a message/disposition-notification part, by name.
QMap<QByteArray, QByteArray> reportFields(const ZvMime::Content *part)
{
    QMap<QByteArray, QByteArray> fields;
    const QList<QByteArray> lines = part->decodedContent().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
    }
    return fields;
}

QByteArray partType(const ZvMime::Content *part)
{
    // The argument false keeps contentType() from creating a missing header, so the result can be
    // null. A part without Content-Type counts as text/plain, which is the MIME default.
    const ZvMime::Headers::ContentType *ct = part->contentType(false);
    return ct ? ct->mimeType() : QByteArray("text/plain");
}
}

class DrafnaTest : public QObject
{
    Q_OBJECT
private:
    // The factories are given a pointer to this manager. As a member it outlives the factories,
    // which are local to the test functions.
    ZvIdentityManagementCore::IdentityManager mManager;
    // Both uoids are set in initTestCase(); until then they hold 0, the value answeringIdentity()
    // passes for no folder identity.
    uint mBob = 0;
    uint mWork = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: bob comes first and is the identity expected when neither folder nor
        // recipient decides. The two address domains differ, so a From address shows which
        // identity was chosen.
        mManager.setIdentities({ZvIdentityManagementCore::Identity(u"bob"_s, u"Bob Builder"_s, u"bob@example.org"_s),
                                ZvIdentityManagementCore::Identity(u"work"_s, u"Bob at Work"_s, u"bob@work.example"_s)});
        mBob = mManager.allIdentities().at(0).uoid();
        mWork = mManager.allIdentities().at(1).uoid();
        // With equal uoids the rows that choose between the two identities would prove nothing.
        QVERIFY(mBob != mWork);
    }

    void notification_data()
    {
        // The enum values travel as plain ints and are cast back in notification(). In
        // returnContent, 1 asks for the whole original and 2 for its headers, while 0 returns
        // nothing. An empty thirdPart means that the report has just two parts.
        QTest::addColumn<int>("actionMode");
        QTest::addColumn<int>("disposition");
        QTest::addColumn<int>("sendingMode");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<int>("returnContent");
        QTest::addColumn<QByteArray>("dispositionField");
        QTest::addColumn<QByteArray>("thirdPart");

        QTest::newRow("displayed by hand, headers returned")
            << 0 << 0 << 0 << QList<int>() << 2 << QByteArray("manual-action/MDN-sent-manually; displayed")
            << QByteArray("text/rfc822-headers");
        QTest::newRow("displayed, sent automatically, nothing returned")
            << 0 << 0 << 1 << QList<int>() << 0 << QByteArray("manual-action/MDN-sent-automatically; displayed") << QByteArray();
        QTest::newRow("deleted by a filter, whole message returned")
            << 1 << 1 << 1 << QList<int>() << 1 << QByteArray("automatic-action/MDN-sent-automatically; deleted")
            << QByteArray("message/rfc822");
        QTest::newRow("dispatched") << 1 << 2 << 1 << QList<int>() << 0
                                    << QByteArray("automatic-action/MDN-sent-automatically; dispatched") << QByteArray();
        QTest::newRow("processed") << 1 << 3 << 1 << QList<int>() << 0
                                   << QByteArray("automatic-action/MDN-sent-automatically; processed") << QByteArray();
        QTest::newRow("denied") << 0 << 4 << 0 << QList<int>() << 0 << QByteArray("manual-action/MDN-sent-manually; denied")
                                << QByteArray();
        // Modifiers follow the disposition after a slash and are joined by commas in the order
        // given, here "failed/error,mailbox-terminated".
        QTest::newRow("failed with two modifiers")
            << 1 << 5 << 1 << QList<int>{ZvMime::MDN::Error, ZvMime::MDN::MailboxTerminated} << 0
            << QByteArray("automatic-action/MDN-sent-automatically; failed/error,mailbox-terminated") << QByteArray();
        // 7 is not one of the known values. It has to act like 0, giving two parts and no error.
        QTest::newRow("unknown return value returns nothing")
            << 0 << 0 << 0 << QList<int>() << 7 << QByteArray("manual-action/MDN-sent-manually; displayed") << QByteArray();
    }

    void notification()
    {
        QFETCH(int, actionMode);
        QFETCH(int, disposition);
        QFETCH(int, sendingMode);
        QFETCH(QList<int>, modifiers);
        QFETCH(int, returnContent);
        QFETCH(QByteArray, dispositionField);
        QFETCH(QByteArray, thirdPart);

        QList<ZvMime::MDN::DispositionModifier> modifierList;
        for (int m : modifiers) {
            modifierList << static_cast<ZvMime::MDN::DispositionModifier>(m);
        }
        const Message::Ptr original = parsed(requestingMessage);
        // No folder identity is set, and bob is both the recipient of the request and the default.
        // Which of the two rules picked him is told apart in answeringIdentity().
        MessageFactoryNG factory(original, 42);
        factory.setIdentityManager(&mManager);
        const Message::Ptr built = factory.createMDN(static_cast<ZvMime::MDN::ActionMode>(actionMode),
                                                     static_cast<ZvMime::MDN::DispositionType>(disposition),
                                                     static_cast<ZvMime::MDN::SendingMode>(sendingMode), returnContent, modifierList);
        // Stops the row here when nothing was built, before the null pointer would be dereferenced
        // below.
        QVERIFY(built);

        // Read back from its bytes, as the receiver sees it.
        const Message::Ptr msg = parsed(built->encodedContent());
        QCOMPARE(msg->contentType(false)->mimeType(), QByteArray("multipart/report"));
        QCOMPARE(msg->contentType(false)->parameter("report-type"), u"disposition-notification"_s);
        // The notification goes to the address in Disposition-Notification-To, not to From or
        // Return-Path, though all three agree in this message.
        QCOMPARE(msg->to(false)->addresses(), QList<QByteArray>{"alice@example.com"});
        QCOMPARE(msg->from(false)->addresses(), QList<QByteArray>{"bob@example.org"});
        // Only the original subject is looked for, so the wording around it is free to change.
        QVERIFY(msg->subject(false)->asUnicodeString().contains(u"Grüße from Alice"_s));
        QVERIFY(msg->messageID(false) && !msg->messageID(false)->isEmpty());
        QVERIFY(msg->date(false)->dateTime().isValid());
        QVERIFY(msg->hasHeader("MIME-Version"));

        const QList<ZvMime::Content *> parts = msg->contents();
        // The parts stand in a fixed order: text for the reader, then the report fields, then the
        // returned original if one was asked for. The indexes below rely on this count.
        QCOMPARE(parts.size(), thirdPart.isEmpty() ? 2 : 3);
        QCOMPARE(partType(parts.at(0)), QByteArray("text/plain"));
        // The readable text quotes the decoded subject, not its encoded form.
        QVERIFY(parts.at(0)->decodedText().contains(u"\"Grüße from Alice\""_s));
        QCOMPARE(partType(parts.at(1)), QByteArray("message/disposition-notification"));
        const QMap<QByteArray, QByteArray> fields = reportFields(parts.at(1));
        QCOMPARE(fields.value("Disposition"), dispositionField);
        QCOMPARE(fields.value("Original-Message-ID"), QByteArray("<request-1@example.com>"));
        QCOMPARE(fields.value("Final-Recipient"), QByteArray("rfc822; bob@example.org"));
        // The field begins with the name of the machine the test runs on, so the expected value is
        // put together at run time.
        QCOMPARE(fields.value("Reporting-UA"), QSysInfo::machineHostName().toUtf8() + "; Drafna");
        // The request carries no Original-Recipient, so the report must not invent one.
        // originalRecipientIsCarried() covers the other case.
        QVERIFY(!fields.contains("Original-Recipient"));
        if (!thirdPart.isEmpty()) {
            QCOMPARE(partType(parts.at(2)), thirdPart);
            if (thirdPart == "message/rfc822") {
                QVERIFY(parts.at(2)->bodyAsMessage());
                // identifier() gives the id without angle brackets, unlike the report field above,
                // which keeps them.
                QCOMPARE(parts.at(2)->bodyAsMessage()->messageID(false)->identifier(), QByteArray("request-1@example.com"));
                QCOMPARE(parts.at(2)->bodyAsMessage()->decodedText(), u"Hello Bob\n"_s);
            } else {
                // With the headers alone returned, the Message-ID line has to be there and the
                // body text has to be missing.
                QVERIFY(parts.at(2)->decodedContent().contains("Message-ID: <request-1@example.com>"));
                QVERIFY(!parts.at(2)->decodedContent().contains("Hello Bob"));
            }
        }
    }

    void answeringIdentity_data()
    {
        QTest::addColumn<QByteArray>("recipients");
        QTest::addColumn<int>("folderIdentity"); // 0 none, 1 bob, 2 work, 3 unknown
        QTest::addColumn<QByteArray>("from");

        QTest::newRow("no folder identity, sent to the work address") << QByteArray("To: bob@work.example\n") << 0
                                                                       << QByteArray("bob@work.example");
        // Shows that Cc counts as well as To, and that "BOB" matches "bob". The sender is spelled
        // as in the identity, not as in the message.
        QTest::newRow("no folder identity, work address in Cc")
            << QByteArray("To: someone@else.example\nCc: BOB@work.example\n") << 0 << QByteArray("bob@work.example");
        QTest::newRow("no folder identity, unknown recipient: default") << QByteArray("To: someone@else.example\n") << 0
                                                                         << QByteArray("bob@example.org");
        // The message went to bob, yet the answer comes from work: a known folder identity is not
        // overruled by the recipients.
        QTest::newRow("folder identity wins") << QByteArray("To: bob@example.org\n") << 2 << QByteArray("bob@work.example");
        // A uoid that the manager doesn't know is passed over, and the choice falls back to the
        // recipients.
        QTest::newRow("unknown folder identity: by recipient") << QByteArray("To: bob@work.example\n") << 3
                                                                << QByteArray("bob@work.example");
    }

    void answeringIdentity()
    {
        QFETCH(QByteArray, recipients);
        QFETCH(int, folderIdentity);
        QFETCH(QByteArray, from);
        // The recipients column holds whole header lines with their line ends, so it can be placed
        // between the other headers as it is. The message has no Message-ID on purpose, for the
        // last check below.
        const Message::Ptr original =
            parsed("From: alice@example.com\n" + recipients + "Disposition-Notification-To: alice@example.com\n\nbody\n");
        MessageFactoryNG factory(original, 1);
        factory.setIdentityManager(&mManager);
        // Turns the row's number into a uoid: 2 gives mWork, 0 means none, and 3 picks a number
        // that must belong to neither identity.
        const uint uoids[] = {0, mBob, mWork, 987654};
        factory.setFolderIdentity(uoids[folderIdentity]);
        const Message::Ptr built = factory.createMDN(ZvMime::MDN::ManualAction, ZvMime::MDN::Displayed,
                                                     ZvMime::MDN::SentManually, 0, {});
        QVERIFY(built);
        QCOMPARE(built->from(false)->addresses(), QList<QByteArray>{from});
        const QMap<QByteArray, QByteArray> fields = reportFields(built->contents().at(1));
        QCOMPARE(fields.value("Final-Recipient"), "rfc822; " + from);
        // No Message-ID in the original: no Original-Message-ID field.
        QVERIFY(!fields.contains("Original-Message-ID"));
    }

    void originalRecipientIsCarried()
    {
        const Message::Ptr original = parsed("Original-Recipient: rfc822; bob@old.example\n"
                                             "To: bob@example.org\nDisposition-Notification-To: a@example.com, b@example.com\n\nx\n");
        MessageFactoryNG factory(original, 1);
        factory.setIdentityManager(&mManager);
        const Message::Ptr built = factory.createMDN(ZvMime::MDN::ManualAction, ZvMime::MDN::Displayed,
                                                     ZvMime::MDN::SentManually, 0, {});
        QVERIFY(built);
        const QMap<QByteArray, QByteArray> fields = reportFields(built->contents().at(1));
        // The value is taken over whole, including its "rfc822;" prefix, and stands beside
        // Final-Recipient without replacing it.
        QCOMPARE(fields.value("Original-Recipient"), QByteArray("rfc822; bob@old.example"));
        // Every requested address gets the notification.
        QCOMPARE(built->to(false)->addresses(), (QList<QByteArray>{"a@example.com", "b@example.com"}));
    }

    void nothingBuilt_data()
    {
        QTest::addColumn<QByteArray>("raw"); // empty: no message
        QTest::addColumn<bool>("withIdentities");

        // The rows take away one condition at a time: the message, the request header, an address
        // in that header, and the identity manager.
        QTest::newRow("no message") << QByteArray() << true;
        QTest::newRow("no request") << QByteArray("From: a@example.com\nTo: bob@example.org\n\nx\n") << true;
        QTest::newRow("empty request") << QByteArray("Disposition-Notification-To: \nTo: bob@example.org\n\nx\n") << true;
        QTest::newRow("no identity manager") << QByteArray(requestingMessage) << false;
    }

    void nothingBuilt()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, withIdentities);
        // The empty bytes stand for a null message pointer, not for an empty message that was
        // parsed. The constructor has to accept the null, and createMDN() then returns null.
        MessageFactoryNG factory(raw.isEmpty() ? Message::Ptr() : parsed(raw), 1);
        if (withIdentities) {
            factory.setIdentityManager(&mManager);
        }
        QVERIFY(!factory.createMDN(ZvMime::MDN::ManualAction, ZvMime::MDN::Displayed, ZvMime::MDN::SentManually, 2, {}));
    }

    void identityWithoutAddressBuildsNothing()
    {
        ZvIdentityManagementCore::IdentityManager manager;
        // The manager has an identity to choose, but without an address there is nothing to put
        // into From or Final-Recipient, so no notification is built.
        manager.setIdentities({ZvIdentityManagementCore::Identity(u"nameless"_s, u"No Address"_s, QString())});
        MessageFactoryNG factory(parsed(requestingMessage), 1);
        factory.setIdentityManager(&manager);
        QVERIFY(!factory.createMDN(ZvMime::MDN::ManualAction, ZvMime::MDN::Displayed, ZvMime::MDN::SentManually, 2, {}));
    }

    void automaticAdvice_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("advice");

        QTest::newRow("matching return path") << QByteArray("Return-Path: <alice@example.com>\nDisposition-Notification-To: alice@example.com\n")
                                              << int(MDNAdviceHelper::SendAutomatically);
        // The addresses are compared without regard to case, and the display name "Alice" plays no
        // part.
        QTest::newRow("return path differs only in case")
            << QByteArray("Return-Path: <Alice@Example.COM>\nDisposition-Notification-To: Alice <alice@example.com>\n")
            << int(MDNAdviceHelper::SendAutomatically);
        QTest::newRow("no request") << QByteArray("Return-Path: <alice@example.com>\n") << int(MDNAdviceHelper::NoRequest);
        // A header without an address counts as no request at all, the same as a missing header.
        QTest::newRow("request without address") << QByteArray("Return-Path: <alice@example.com>\nDisposition-Notification-To: \n")
                                                 << int(MDNAdviceHelper::NoRequest);
        QTest::newRow("no return path") << QByteArray("Disposition-Notification-To: alice@example.com\n")
                                        << int(MDNAdviceHelper::NoReturnPath);
        // "<>" is a header without an address, and it gets the same advice as a missing
        // Return-Path.
        QTest::newRow("null return path") << QByteArray("Return-Path: <>\nDisposition-Notification-To: alice@example.com\n")
                                          << int(MDNAdviceHelper::NoReturnPath);
        QTest::newRow("requesting address differs")
            << QByteArray("Return-Path: <bounces@lists.example>\nDisposition-Notification-To: alice@example.com\n")
            << int(MDNAdviceHelper::ReturnPathDiffers);
        QTest::newRow("two distinct addresses")
            << QByteArray("Return-Path: <alice@example.com>\nDisposition-Notification-To: alice@example.com, eve@example.net\n")
            << int(MDNAdviceHelper::SeveralAddresses);
        QTest::newRow("one address twice")
            << QByteArray("Return-Path: <alice@example.com>\nDisposition-Notification-To: alice@example.com, A <ALICE@example.com>\n")
            << int(MDNAdviceHelper::SendAutomatically);
        // The return path matches and a request is present, so the message would otherwise be
        // answered automatically. That it is a notification itself has to weigh more, or two
        // programs could go on answering each other.
        QTest::newRow("a notification asking for one")
            << QByteArray("Return-Path: <alice@example.com>\nDisposition-Notification-To: alice@example.com\n"
                          "Content-Type: multipart/report; report-type=disposition-notification; boundary=b\n\n"
                          "--b\nContent-Type: text/plain\n\nshown\n--b\nContent-Type: message/disposition-notification\n\n"
                          "Disposition: manual-action/MDN-sent-manually; displayed\n--b--\n")
            << int(MDNAdviceHelper::IsNotification);
    }

    void automaticAdvice()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, advice);
        // A row holding a blank line is already a whole message. The others end with the line end
        // of their last header, so the added "\nbody\n" first makes the blank line and then the
        // body.
        const QByteArray raw = headers.contains("\n\n") ? headers : headers + "\nbody\n";
        QCOMPARE(int(MDNAdviceHelper::automaticAdvice(parsed(raw))), advice);
        // Ties the two functions together: hasRequest() is false exactly where the advice is
        // NoRequest, which includes the header without an address.
        QCOMPARE(MDNAdviceHelper::hasRequest(parsed(raw)), advice != MDNAdviceHelper::NoRequest);
        QCOMPARE(int(MDNAdviceHelper::automaticAdvice(Message::Ptr())), int(MDNAdviceHelper::NoRequest));
    }

    void sentStates_data()
    {
        QTest::addColumn<int>("disposition");
        QTest::addColumn<int>("state");
        // The states are written as numbers, not enumerators, so a renumbering of the enum makes
        // these rows fail.
        QTest::newRow("displayed") << int(ZvMime::MDN::Displayed) << 3;
        QTest::newRow("deleted") << int(ZvMime::MDN::Deleted) << 4;
        QTest::newRow("dispatched") << int(ZvMime::MDN::Dispatched) << 5;
        QTest::newRow("processed") << int(ZvMime::MDN::Processed) << 6;
        QTest::newRow("denied") << int(ZvMime::MDN::Denied) << 7;
        QTest::newRow("failed") << int(ZvMime::MDN::Failed) << 8;
    }

    void sentStates()
    {
        QFETCH(int, disposition);
        QFETCH(int, state);
        QCOMPARE(int(MDNAdviceHelper::dispositionToSentState(static_cast<ZvMime::MDN::DispositionType>(disposition))), state);
    }

    void findType_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("found");
        QTest::newRow("plain text") << QByteArray("Subject: x\n\nbody\n") << false;
        // The search looks at the message itself before any parts, and the mixed case in the
        // header still matches the lower-case arguments.
        QTest::newRow("the message itself")
            << QByteArray("Content-Type: Message/Disposition-Notification\n\nDisposition: x\n") << true;
        QTest::newRow("a part of a report")
            << QByteArray("Content-Type: multipart/report; boundary=b\n\n--b\nContent-Type: text/plain\n\nt\n"
                          "--b\nContent-Type: message/disposition-notification\n\nDisposition: x\n--b--\n")
            << true;
        // The wanted part lies two levels down, inside a multipart within a message/rfc822 part,
        // so the search has to enter encapsulated messages too.
        QTest::newRow("inside an encapsulated message")
            << QByteArray("Content-Type: multipart/mixed; boundary=o\n\n--o\nContent-Type: message/rfc822\n\n"
                          "Content-Type: multipart/report; boundary=b\n\n--b\nContent-Type: message/disposition-notification\n\n"
                          "Disposition: x\n--b--\n\n--o--\n")
            << true;
        // The type "message" matches but the subtype doesn't, and both are needed.
        QTest::newRow("other message subtype") << QByteArray("Content-Type: message/delivery-status\n\nx\n") << false;
    }

    void findType()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, found);
        const Message::Ptr msg = parsed(raw);
        // The result is a bare pointer, so msg is kept in a local variable until the part has been
        // looked at.
        ZvMime::Content *part = Drafna::Util::findTypeInMessage(msg.get(), "message", "disposition-notification");
        QCOMPARE(part != nullptr, found);
        if (part) {
            QCOMPARE(part->contentType(false)->mimeType(), QByteArray("message/disposition-notification"));
        }
        QVERIFY(!Drafna::Util::findTypeInMessage(nullptr, "message", "disposition-notification"));
    }

    void redirect_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("bcc");
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("fcc");
        QTest::addColumn<int>("identity"); // -1 none, 1 bob, 2 work
        QTest::addColumn<QByteArrayList>("resentLines"); // expected header lines in front, in order

        // Empty strings and -1 stand for values not given, and no header line may appear for them.
        // Without a chosen identity the sender is bob, the default.
        QTest::newRow("one address, nothing else")
            << u"carol@example.net"_s << QString() << QString() << -1 << QString() << -1
            << QByteArrayList{"Resent-From: Bob Builder <bob@example.org>", "Resent-To: carol@example.net"};
        // The 2 in the identity line is just a placeholder for work. redirect() puts the real uoid
        // in its place before comparing.
        QTest::newRow("all recipients and internal headers")
            << u"Carol <carol@example.net>, dave@example.net"_s << u"erin@example.net"_s << u"frank@example.net"_s << 3
            << u"/sent"_s << 2
            << QByteArrayList{"Resent-From: Bob at Work <bob@work.example>", "Resent-To: Carol <carol@example.net>, dave@example.net",
                              "Resent-Cc: erin@example.net", "Resent-Bcc: frank@example.net", "X-Drafna-Transport: 3",
                              "X-Drafna-Fcc: /sent", "X-Drafna-Identity: " + QByteArray::number(2)};
        QTest::newRow("line break in the folder stays in one line")
            << u"carol@example.net"_s << QString() << QString() << -1 << u"/sent\nBcc: eve@example.net"_s << -1
            << QByteArrayList{"Resent-From: Bob Builder <bob@example.org>", "Resent-To: carol@example.net",
                              "X-Drafna-Fcc: /sent Bcc: eve@example.net"};
    }

    void redirect()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, bcc);
        QFETCH(int, transport);
        QFETCH(QString, fcc);
        QFETCH(int, identity);
        QFETCH(QByteArrayList, resentLines);

        const Message::Ptr original = parsed(requestingMessage);
        MessageFactoryNG factory(original, 42);
        factory.setIdentityManager(&mManager);
        // Translates the row's number: 1 gives mBob, 2 gives mWork, and -1 stays -1 for no
        // identity.
        const int uoid = identity == 2 ? int(mWork) : identity == 1 ? int(mBob) : -1;
        for (QByteArray &line : resentLines) {
            if (line.startsWith("X-Drafna-Identity: ")) {
                line = "X-Drafna-Identity: " + QByteArray::number(uoid);
            }
        }
        const Message::Ptr built = factory.createRedirect(to, cc, bcc, transport, fcc, uoid);
        QVERIFY(built);
        const QByteArray bytes = built->encodedContent();
        // The original follows unchanged.
        QVERIFY(bytes.endsWith(requestingMessage));
        // The original was just found at the end of the bytes, so cutting off its length leaves
        // exactly the lines added in front.
        const QByteArrayList lines = bytes.left(bytes.size() - requestingMessage.size()).split('\n');
        // Resent-Date and Resent-Message-ID differ from run to run, so only their presence, number
        // and order are noted. The other lines are compared in full and in order. Where the two
        // noted ones stand among them is not checked.
        QByteArrayList names;
        QByteArrayList kept;
        for (const QByteArray &line : lines) {
            if (line.startsWith("Resent-Date: ")) {
                names << "date";
            } else if (line.startsWith("Resent-Message-ID: <")) {
                names << "id";
            } else if (!line.isEmpty()) {
                kept << line;
            }
        }
        QCOMPARE(names, (QByteArrayList{"date", "id"}));
        QCOMPARE(kept, resentLines);
        // Reading the result again shows that the old headers still hold: To is bob, while carol
        // appears in Resent-To alone.
        const Message::Ptr reread = parsed(bytes);
        QCOMPARE(reread->subject(false)->asUnicodeString(), u"Grüße from Alice"_s);
        QCOMPARE(reread->to(false)->addresses(), QList<QByteArray>{"bob@example.org"});
    }

    void redirectNeedsAnAddress()
    {
        MessageFactoryNG factory(parsed(requestingMessage), 1);
        factory.setIdentityManager(&mManager);
        // Three inputs without an address: a null string, blanks, and words that contain none.
        // Each gives a null result and not a message without recipient.
        QVERIFY(!factory.createRedirect(QString()));
        QVERIFY(!factory.createRedirect(u"   "_s));
        QVERIFY(!factory.createRedirect(u"no address here"_s));
        // A valid address is not enough either, as this factory has no message to pass on.
        MessageFactoryNG empty(Message::Ptr(), 1);
        QVERIFY(!empty.createRedirect(u"carol@example.net"_s));
    }

    void deliveryReceipt_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("to"); // empty: no receipt

        // Both addresses are present and differ, so the row shows that Return-Path goes before
        // From.
        QTest::newRow("to the return path") << QByteArray("Return-Path: <bounce@example.com>\nFrom: alice@example.com\n")
                                            << QByteArray("bounce@example.com");
        QTest::newRow("to the sender without return path") << QByteArray("From: Alice <alice@example.com>\n")
                                                           << QByteArray("alice@example.com");
        // A null return path means that nothing is to be sent back. The From address is not used
        // instead, unlike in the row above, where the header is missing.
        QTest::newRow("null return path") << QByteArray("Return-Path: <>\nFrom: alice@example.com\n") << QByteArray();
        QTest::newRow("nobody to answer") << QByteArray("Subject: x\n") << QByteArray();
        QTest::newRow("automatic message")
            << QByteArray("Return-Path: <bounce@example.com>\nAuto-Submitted: auto-replied\n") << QByteArray();
        // "no" is the value that marks a message as written by a person, so the header's presence
        // alone must not stop the receipt.
        QTest::newRow("marked as not automatic")
            << QByteArray("Return-Path: <bounce@example.com>\nAuto-Submitted: no\n") << QByteArray("bounce@example.com");
    }

    void deliveryReceipt()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, to);
        // The row's header lines come first and end with a line break, so the common headers
        // follow directly. The common part has neither From nor Return-Path, which leaves the
        // choice of the receiver to the row.
        MessageFactoryNG factory(parsed(headers + "To: bob@example.org\nSubject: Plans\nMessage-ID: <plans@example.com>\n\nbody\n"), 3);
        factory.setIdentityManager(&mManager);
        const Message::Ptr built = factory.createDeliveryReceipt();
        // Covers both outcomes at once: a receipt where the row names a receiver, null where it
        // doesn't. Rows of the second kind are finished after this.
        QCOMPARE(bool(built), !to.isEmpty());
        if (!built) {
            return;
        }
        const Message::Ptr msg = parsed(built->encodedContent());
        QCOMPARE(msg->to(false)->addresses(), QList<QByteArray>{to});
        QCOMPARE(msg->from(false)->addresses(), QList<QByteArray>{"bob@example.org"});
        // The receipt bears the same mark that stops an answer in the row "automatic message", so
        // a receipt doesn't bring forth another one.
        QCOMPARE(msg->headerByType("Auto-Submitted")->as7BitString(false), QByteArray("auto-replied"));
        QCOMPARE(msg->headerByType("In-Reply-To")->as7BitString(false), QByteArray("<plans@example.com>"));
        QVERIFY(msg->subject(false)->asUnicodeString().contains(u"Plans"_s));
        QVERIFY(msg->decodedText().contains(u"\"Plans\""_s));
        QCOMPARE(msg->contentType(false)->mimeType(), QByteArray("text/plain"));
    }

    void messageOfItem()
    {
        Ombrel::Item item(5);
        // An item without a payload gives a null message, and the later check shows that the same
        // item gives one after setPayload().
        QVERIFY(!Drafna::Util::message(item));
        const Message::Ptr msg = parsed("Subject: x\n\nbody\n");
        item.setPayload(msg);
        // The pointers are compared, not the text, so the item has to hand back the very message
        // that was put in, not a copy.
        QCOMPARE(Drafna::Util::message(item), msg);
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file.
// Qt Test finds the slots, and the _data function of each by its name, through that meta object.
TRAVIK_TEST_GUILESS_MAIN(DrafnaTest)

#include "drafnatest.moc"
