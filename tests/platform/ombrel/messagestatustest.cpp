/*
 * Checks how a message status converts to and from flags and one-letter codes, and how its states
 * act on one another. A table of states drives namedStates through both conversions; the other
 * tests cover unread, the empty status, the exclusive pairs, and changes through set, setRead and
 * toggle. Statuses filled by setStatusFromFlags come out read or unread, while a
 * default-constructed status is neither, so the way a test builds its status matters.
 */
#include "ombrel/messageflags.h"
#include "ombrel/messagestatus.h"

#include "support/testenvironment.h"

using Ombrel::MessageStatus;
namespace Flags = Ombrel::MessageFlags;

class MessageStatusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every named state: the flag it stands for, its status code, and the
    // round trip through flags.
    void namedStates_data()
    {
        QTest::addColumn<MessageStatus>("status");
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<QString>("code");
        // The flag is wrapped in QByteArray because the streamed type has to match the column's
        // type; the plain literal is stored as a QString, which suits the code column.
        QTest::newRow("read") << MessageStatus::statusRead() << QByteArray(Flags::Seen) << "R";
        QTest::newRow("deleted") << MessageStatus::statusDeleted() << QByteArray(Flags::Deleted) << "D";
        QTest::newRow("replied") << MessageStatus::statusReplied() << QByteArray(Flags::Answered) << "A";
        QTest::newRow("forwarded") << MessageStatus::statusForwarded() << QByteArray(Flags::Forwarded) << "F";
        QTest::newRow("queued") << MessageStatus::statusQueued() << QByteArray(Flags::Queued) << "Q";
        QTest::newRow("sent") << MessageStatus::statusSent() << QByteArray(Flags::Sent) << "S";
        QTest::newRow("important") << MessageStatus::statusImportant() << QByteArray(Flags::Flagged) << "G";
        QTest::newRow("watched") << MessageStatus::statusWatched() << QByteArray(Flags::Watched) << "W";
        QTest::newRow("ignored") << MessageStatus::statusIgnored() << QByteArray(Flags::Ignored) << "I";
        QTest::newRow("toact") << MessageStatus::statusToAct() << QByteArray(Flags::ToAct) << "K";
        QTest::newRow("spam") << MessageStatus::statusSpam() << QByteArray(Flags::Spam) << "P";
        QTest::newRow("ham") << MessageStatus::statusHam() << QByteArray(Flags::Ham) << "H";
        QTest::newRow("attachment") << MessageStatus::statusHasAttachment() << QByteArray(Flags::HasAttachment) << "T";
        QTest::newRow("invitation") << MessageStatus::statusHasInvitation() << QByteArray(Flags::HasInvitation) << "V";
        QTest::newRow("encrypted") << MessageStatus::statusEncrypted() << QByteArray(Flags::Encrypted) << "E";
        // The codes must differ from row to row, because namedStates turns them back with
        // fromString: S is sent, so signed answers N.
        QTest::newRow("signed") << MessageStatus::statusSigned() << QByteArray(Flags::Signed) << "N";
    }
    void namedStates()
    {
        QFETCH(MessageStatus, status);
        QFETCH(QByteArray, flag);
        QFETCH(QString, code);
        QCOMPARE(status.statusFlags(), QSet<QByteArray>{flag});
        QCOMPARE(status.statusStr(), code);
        // Codes add nothing of their own: "D" gives deleted alone, without unread, so plain
        // equality holds here.
        QCOMPARE(MessageStatus::fromString(code), status);

        MessageStatus fromFlags;
        fromFlags.setStatusFromFlags({flag});
        // Equality would fail for a flag such as Flags::Deleted, which gives deleted and unread
        // together, so the test asks for a shared state.
        QVERIFY(fromFlags & status);
        // Flags always give read or unread: only \SEEN gives read.
        QCOMPARE(fromFlags.isRead(), flag == Flags::Seen);
        QCOMPARE(fromFlags.isUnread(), flag != Flags::Seen);
    }

    void unreadHasNoFlagAndCodeU()
    {
        // Unread cannot be a row of the table above, since namedStates expects a flag in
        // statusFlags.
        const MessageStatus unread = MessageStatus::statusUnread();
        QVERIFY(unread.statusFlags().isEmpty());
        QCOMPARE(unread.statusStr(), QStringLiteral("U"));
        QVERIFY(unread.isUnread());
        QVERIFY(!unread.isRead());
    }

    // An empty status (e.g. from an unknown status name) is neither read nor
    // unread and matches no state, unlike a message without "\SEEN".
    void emptyStatusIsNotUnread()
    {
        const MessageStatus empty;
        QVERIFY(empty.isOfUnknownStatus());
        QVERIFY(!empty.isUnread());
        QVERIFY(!empty.isRead());
        QVERIFY(empty != MessageStatus::statusUnread());
        MessageStatus fromNoFlags;
        fromNoFlags.setStatusFromFlags({});
        QVERIFY(fromNoFlags & MessageStatus::statusUnread());
        // An empty operand shares no state with anything, so & gives false even for a status that
        // has a state.
        QVERIFY(!(fromNoFlags & empty));
    }

    void flagsCompareWithoutCase()
    {
        MessageStatus status;
        status.setStatusFromFlags({"\\Seen", "$todo", "\\Flagged"});
        QVERIFY(status.isRead());
        QVERIFY(status.isToAct());
        QVERIFY(status.isImportant());
        // The set compares bytes exactly, so flags come back in the spelling of the constants, not
        // in that of the input.
        QCOMPARE(status.statusFlags(), (QSet<QByteArray>{Flags::Seen, Flags::ToAct, Flags::Flagged}));
    }

    void exclusiveStates_data()
    {
        QTest::addColumn<MessageStatus>("first");
        QTest::addColumn<MessageStatus>("second");
        QTest::newRow("read/unread") << MessageStatus::statusRead() << MessageStatus::statusUnread();
        QTest::newRow("spam/ham") << MessageStatus::statusSpam() << MessageStatus::statusHam();
        QTest::newRow("watched/ignored") << MessageStatus::statusWatched() << MessageStatus::statusIgnored();
    }
    void exclusiveStates()
    {
        QFETCH(MessageStatus, first);
        QFETCH(MessageStatus, second);
        MessageStatus status = first;
        status.setImportant();
        // Setting the second state has to drop the first and leave unrelated ones: spam and
        // important, then ham, gives ham and important.
        status.set(second);
        QVERIFY(status & second);
        QVERIFY(!(status & first));
        QVERIFY(status.isImportant());
    }

    void setReadKeepsOtherStates()
    {
        MessageStatus status;
        status.setStatusFromFlags({Flags::Seen, Flags::Flagged});
        const MessageStatus old = status;
        status.setRead(false);
        QVERIFY(status != old);
        QVERIFY(status.isUnread());
        QVERIFY(status.isImportant());
        // Unread adds no flag, so the flagged one is all that remains.
        QCOMPARE(status.statusFlags(), QSet<QByteArray>{QByteArray(Flags::Flagged)});
        status.setRead(true);
        QCOMPARE(status, old);
    }

    void toggle()
    {
        MessageStatus status;
        // An empty flag list makes the status unread; without this call it would be neither read
        // nor unread.
        status.setStatusFromFlags({});
        status.toggle(MessageStatus::statusRead());
        QVERIFY(status.isRead());
        status.toggle(MessageStatus::statusImportant());
        QVERIFY(status.isImportant());
        status.toggle(MessageStatus::statusImportant());
        QVERIFY(!status.isImportant());
        // The message is read here, so toggling unread switches it back, just as toggling read
        // switched it before.
        status.toggle(MessageStatus::statusUnread());
        QVERIFY(status.isUnread());
    }

    void statusStringRoundTrip()
    {
        MessageStatus status;
        status.setStatusFromFlags({Flags::Seen, Flags::Answered, Flags::Spam});
        // The whole string is compared, so the order of the letters counts: read, replied, spam.
        QCOMPARE(status.statusStr(), QStringLiteral("RAP"));
        QCOMPARE(MessageStatus::fromString(status.statusStr()), status);
        QVERIFY(MessageStatus::fromString(QStringLiteral("?!")).isOfUnknownStatus());
    }
};

// The Q_OBJECT class is defined in this source file, so moc's output has to be included after it.
TRAVIK_TEST_GUILESS_MAIN(MessageStatusTest)
#include "messagestatustest.moc"
