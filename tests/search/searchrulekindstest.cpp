/*
 * Runs the search rules for size, age, date, status, encryption, attachment and invitation against
 * small messages built in memory. A slot ending in _data fills a table, and the slot of the same
 * name without that ending runs once per row, builds a rule, mostly through the factory, and
 * compares its answer. Matching, the log lines and the server query terms are checked separately,
 * since each treats odd contents in its own way. The clock and the filter log are process-wide
 * state, so they are set or reset around every run. The encryption keys are made once, before the
 * first table that needs them is filled.
 */
#include "search/searchruleattachment.h"
#include "search/searchruledate.h"
#include "search/searchruleencryption.h"
#include "search/searchruleinvitation.h"
#include "search/searchrulenumerical.h"
#include "search/searchrulestatus.h"
#include "search/searchrulestring.h"

#include "kernel/filterlog.h"

#include "support/gpghome.h"
#include "testitems.h"
#include "support/testenvironment.h"

#include "ombrel/item.h"
#include "ombrel/messageflags.h"
#include "ombrel/searchquery.h"
#include "zvmime/message.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace Travik;

// Table columns pass through Qt's meta-type system, which is how addColumn and QFETCH recognise
// these types. The macro has to stand outside any namespace, hence the fully qualified names.
Q_DECLARE_METATYPE(Travik::SearchRule::Function)
Q_DECLARE_METATYPE(Travik::SearchRule::RequiredPart)
Q_DECLARE_METATYPE(Ombrel::MessageStatus)
Q_DECLARE_METATYPE(Ombrel::SearchTerm)

namespace
{
// Without flags the item counts as unread. The size is handed on separately from the text, so a
// message of a few bytes can claim to have 4294967297 bytes.
Ombrel::Item messageItem(const QByteArray &raw, const Ombrel::Item::Flags &flags = {}, qint64 size = -1)
{
    Ombrel::Item item = SearchTest::itemFromRaw(raw, size);
    item.setFlags(flags);
    return item;
}

Ombrel::Item datedItem(const QByteArray &date)
{
    // A null date leaves the header out altogether, while any other value is written as it stands.
    // That keeps "no date" apart from "unreadable date", for which the age table passes "someday".
    const QByteArray dateHeader = date.isNull() ? QByteArray() : "Date: " + date + '\n';
    return messageItem("From: a@example.org\nSubject: x\n" + dateHeader + "\nbody\n");
}

// The storage service's flags for a message with an attachment or an invitation.
Ombrel::Item::Flags flagsFor(bool attachment, bool invitation)
{
    // Seen is there in every case, so an item with neither attachment nor invitation still carries
    // one flag that the rules for those two must not react to.
    Ombrel::Item::Flags flags{Ombrel::MessageFlags::Seen};
    if (attachment) {
        flags.insert(Ombrel::MessageFlags::HasAttachment);
    }
    if (invitation) {
        flags.insert(Ombrel::MessageFlags::HasInvitation);
    }
    return flags;
}

QByteArray invitationEntity()
{
    // This is only a MIME entity with its own Content-Type and no From or Subject, so that it can
    // be put into a plain message as well as encrypted. The calendar part has no attachment
    // disposition: the tables expect it to count as an invitation and not as an attachment.
    return "Content-Type: multipart/mixed; boundary=\"inv\"\n\n--inv\nContent-Type: text/plain\n\nPlease come.\n--inv\n"
           "Content-Type: text/calendar; method=REQUEST; charset=utf-8\n\nBEGIN:VCALENDAR\nMETHOD:REQUEST\nBEGIN:VEVENT\n"
           "SUMMARY:Meeting\nDTSTART:20261220T100000Z\nEND:VEVENT\nEND:VCALENDAR\n--inv--\n";
}
}

// QTest finds the private slots by name. It calls init and cleanup around every row, but fills a
// table before the first init, so a _data slot must use fixed dates and not ask the rule clock.
class SearchRuleKindsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // When a check fails here, QTest runs none of the tests, so they can take the home and its
        // keys for granted.
        mHome = std::make_unique<TravikTest::GpgHome>();
        QVERIFY2(mHome->createKeys(), qPrintable(mHome->errorString()));
    }

    void cleanupTestCase()
    {
        // Ends the home with the last test instead of with the test object. Resetting an empty
        // pointer does nothing, so this also works if the setup stopped early.
        mHome.reset();
    }

    // Runs before every row, so a test that installs its own clock, as ageFollowsTheClock does,
    // cannot affect the next one.
    void init()
    {
        // Noon, so that day counts do not hinge on the time of day.
        SearchRuleNumerical::setClock([] {
            // The age and query tables are worked out for this day: seven days back, for example,
            // is written there as 2026-12-09. Whoever moves the clock must recompute those rows.
            return QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
        });
    }

    void cleanup()
    {
        // An empty function brings back the system clock. QTest calls cleanup after a failed test
        // too, so neither clock nor log entries leak into the next run even when a check returned
        // early.
        SearchRuleNumerical::setClock({});
        FilterLog::instance()->setLogging(false);
        FilterLog::instance()->clear();
    }

    void factoryPicksTheKind_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("className");
        QTest::addRow("size") << QByteArray("<size>") << QByteArray("SearchRuleNumerical");
        QTest::addRow("age") << QByteArray("<age in days>") << QByteArray("SearchRuleNumerical");
        QTest::addRow("date") << QByteArray("<date>") << QByteArray("SearchRuleDate");
        QTest::addRow("status") << QByteArray("<status>") << QByteArray("SearchRuleStatus");
        QTest::addRow("encryption") << QByteArray("<encryption>") << QByteArray("SearchRuleEncryption");
        QTest::addRow("attachment") << QByteArray("<attachment>") << QByteArray("SearchRuleAttachment");
        QTest::addRow("invitation") << QByteArray("<invitation>") << QByteArray("SearchRuleInvitation");
        // The factory compares field names exactly. Another case or a trailing blank is taken for
        // an ordinary header name and ends up as a string rule.
        QTest::addRow("size in another case") << QByteArray("<Size>") << QByteArray("SearchRuleString");
        QTest::addRow("date with a blank") << QByteArray("<date> ") << QByteArray("SearchRuleString");
    }

    void factoryPicksTheKind()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, className);
        // The same contents go to every kind, although "Read" is neither a number nor a date. The
        // factory must build the rule all the same and keep the text unchanged; judging it is left
        // to isEmpty.
        const SearchRule::Ptr rule = SearchRule::createInstance(field, SearchRule::FuncEquals, u"Read"_s);
        QVERIFY(rule);
        const SearchRule &ref = *rule;
        // The rule is a polymorphic object behind a base reference, so typeid gives its real
        // class. The text of name() depends on the compiler and may carry a namespace or
        // decoration, which is why it is searched and not compared.
        QVERIFY2(QByteArray(typeid(ref).name()).contains(className), typeid(ref).name());
        QCOMPARE(rule->field(), field);
        QCOMPARE(rule->contents(), u"Read"_s);
        // A clone chooses the kind anew and copies the three values.
        const SearchRule::Ptr clone = SearchRule::createInstance(*rule);
        const SearchRule &cloneRef = *clone;
        QCOMPARE(typeid(cloneRef), typeid(ref));
    }

    void emptinessAndRequiredPart_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<SearchRule::RequiredPart>("part");
        QTest::addColumn<QString>("invalidText");
        // The rows expect these texts for valid contents too, as for size 500. The text tells what
        // would be wrong for this kind of rule, so a caller has to ask isEmpty first whether
        // anything is wrong.
        const QString notNumber = u"Content is not a number."_s;
        const QString notDate = u"Date is not valid."_s;
        QTest::addRow("size 500") << QByteArray("<size>") << u"500"_s << false << SearchRule::EnvelopePart << notNumber;
        QTest::addRow("size negative") << QByteArray("<size>") << u"-5"_s << false << SearchRule::EnvelopePart << notNumber;
        // The largest signed 64-bit number is still readable. One more, in the next row,
        // overflows, and the rule counts as empty just like one with the contents "big".
        QTest::addRow("size 64-bit") << QByteArray("<size>") << u"9223372036854775807"_s << false << SearchRule::EnvelopePart << notNumber;
        QTest::addRow("size beyond 64-bit") << QByteArray("<size>") << u"9223372036854775808"_s << true << SearchRule::EnvelopePart << notNumber;
        QTest::addRow("size word") << QByteArray("<size>") << u"big"_s << true << SearchRule::EnvelopePart << notNumber;
        QTest::addRow("size empty") << QByteArray("<size>") << QString() << true << SearchRule::EnvelopePart << notNumber;
        // This number does not fit into 32 bits, yet the rule is not empty. When matching, such
        // contents count as 0, as the last row of the age table shows.
        QTest::addRow("age beyond 32-bit") << QByteArray("<age in days>") << u"99999999999"_s << false << SearchRule::EnvelopePart
                                           << notNumber;
        QTest::addRow("date ISO") << QByteArray("<date>") << u"2026-12-15"_s << false << SearchRule::EnvelopePart << notDate;
        QTest::addRow("date not ISO") << QByteArray("<date>") << u"15.12.2026"_s << true << SearchRule::EnvelopePart << notDate;
        // The form is right but February has no 30th day, so the contents yield no valid date and
        // the rule is empty.
        QTest::addRow("date impossible") << QByteArray("<date>") << u"2026-02-30"_s << true << SearchRule::EnvelopePart << notDate;
        QTest::addRow("status name") << QByteArray("<status>") << u"Read"_s << false << SearchRule::EnvelopePart << QString();
        // Emptiness looks at the text only, not at whether the name is known. A misspelt status
        // name therefore stays in the filter as a rule that finds no status.
        QTest::addRow("status unknown name") << QByteArray("<status>") << u"read"_s << false << SearchRule::EnvelopePart << QString();
        QTest::addRow("status empty") << QByteArray("<status>") << QString() << true << SearchRule::EnvelopePart << QString();
        // The yes-or-no rules are complete without contents. Of all the rows this one alone needs
        // the complete message; the others get by with the envelope.
        QTest::addRow("encryption") << QByteArray("<encryption>") << QString() << false << SearchRule::CompleteMessagePart << QString();
        QTest::addRow("attachment") << QByteArray("<attachment>") << QString() << false << SearchRule::EnvelopePart << QString();
        QTest::addRow("invitation") << QByteArray("<invitation>") << u"x"_s << false << SearchRule::EnvelopePart << QString();
    }

    void emptinessAndRequiredPart()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, contents);
        QFETCH(bool, empty);
        QFETCH(SearchRule::RequiredPart, part);
        QFETCH(QString, invalidText);
        const SearchRule::Ptr rule = SearchRule::createInstance(field, SearchRule::FuncEquals, contents);
        QCOMPARE(rule->isEmpty(), empty);
        QCOMPARE(rule->requiredPart(), part);
        QCOMPARE(rule->informationAboutNotValidRules(), invalidText);
    }

    void statusWithBlankField()
    {
        // Built directly, because the factory would turn an unknown field like this into a string
        // rule. The contents are valid, so only the blank field can make the rule empty.
        SearchRuleStatus rule(QByteArray(" \t"), SearchRule::FuncEquals, u"Read"_s);
        QVERIFY(rule.isEmpty());
    }

    void size_data()
    {
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("expected");
        QTest::addRow("greater 501") << SearchRule::FuncGreater << u"500"_s << qint64(501) << true;
        QTest::addRow("greater 500") << SearchRule::FuncGreater << u"500"_s << qint64(500) << false;
        QTest::addRow("greater or equal 500") << SearchRule::FuncGreaterOrEqual << u"500"_s << qint64(500) << true;
        QTest::addRow("less 499") << SearchRule::FuncLess << u"500"_s << qint64(499) << true;
        QTest::addRow("less or equal 501") << SearchRule::FuncLessOrEqual << u"500"_s << qint64(501) << false;
        QTest::addRow("equals") << SearchRule::FuncEquals << u"500"_s << qint64(500) << true;
        QTest::addRow("not equal") << SearchRule::FuncNotEqual << u"500"_s << qint64(500) << false;
        // Contains works on the decimal digits as text: "120" and "312" both hold "12" somewhere,
        // "21" does not, although it has the same digits.
        QTest::addRow("contains 12 in 120") << SearchRule::FuncContains << u"12"_s << qint64(120) << true;
        QTest::addRow("contains 12 in 312") << SearchRule::FuncContains << u"12"_s << qint64(312) << true;
        QTest::addRow("contains 12 in 21") << SearchRule::FuncContains << u"12"_s << qint64(21) << false;
        QTest::addRow("contains-not 12 in 21") << SearchRule::FuncContainsNot << u"12"_s << qint64(21) << true;
        // The regular expression sees the digits too. In "120" the dot stands for the 2, so the
        // pattern matches and the negated rule in the next row fails.
        QTest::addRow("regexp") << SearchRule::FuncRegExp << u"^1.0$"_s << qint64(120) << true;
        QTest::addRow("not-regexp") << SearchRule::FuncNotRegExp << u"^1.0$"_s << qint64(120) << false;
        // The pattern cannot be compiled and so finds nothing, which makes its negation true for
        // whatever size the message has.
        QTest::addRow("invalid regexp matches nowhere") << SearchRule::FuncNotRegExp << u"(["_s << qint64(120) << true;
        // The contents are 2 to the power of 32. The sizes one above and one below must still be
        // told apart by their full value.
        QTest::addRow("beyond 32-bit") << SearchRule::FuncGreater << u"4294967296"_s << qint64(4294967297LL) << true;
        QTest::addRow("beyond 32-bit, not greater") << SearchRule::FuncGreater << u"4294967296"_s << qint64(4294967295LL) << false;
        QTest::addRow("start-with is not a numeric test") << SearchRule::FuncStartWith << u"1"_s << qint64(120) << false;
        // "big" is read as 0, and 1 is greater than 0. The rule would report itself as empty, but
        // matches does not ask isEmpty, so skipping such rules is up to the caller.
        QTest::addRow("unreadable contents count as 0") << SearchRule::FuncGreater << u"big"_s << qint64(1) << true;
    }

    void size()
    {
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(qint64, size);
        QFETCH(bool, expected);
        const SearchRuleNumerical rule(QByteArray("<size>"), function, contents);
        // The text is only a few bytes long, so the expected results hold only if the rule reads
        // the size stored with the item and does not count the bytes.
        QCOMPARE(rule.matches(messageItem("Subject: x\n\nbody\n", {}, size)), expected);
    }

    void age_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("expected");
        // Now is 2026-12-16 12:00 UTC.
        QTest::addRow("yesterday less 7") << QByteArray("Tue, 15 Dec 2026 11:00:00 +0000") << SearchRule::FuncLess << u"7"_s << true;
        // A message without a date is taken to be 0 days old, and 0 is less than 7. Rules for
        // recent mail therefore catch undated messages.
        QTest::addRow("no date less 7") << QByteArray() << SearchRule::FuncLess << u"7"_s << true;
        QTest::addRow("unreadable date is 0 days") << QByteArray("someday") << SearchRule::FuncEquals << u"0"_s << true;
        // From the 15th at 11:00 to the clock's noon on the 16th is 25 hours, which is one day.
        QTest::addRow("yesterday equals 1") << QByteArray("Tue, 15 Dec 2026 11:00:00 +0000") << SearchRule::FuncEquals << u"1"_s << true;
        QTest::addRow("ten days greater 7") << QByteArray("Sun, 6 Dec 2026 11:00:00 +0000") << SearchRule::FuncGreater << u"7"_s << true;
        QTest::addRow("ten days less 7") << QByteArray("Sun, 6 Dec 2026 11:00:00 +0000") << SearchRule::FuncLess << u"7"_s << false;
        // The 16th of December 2025 lies 365 days back, and the text "365" contains "36".
        QTest::addRow("a year contains 36") << QByteArray("Tue, 16 Dec 2025 11:00:00 +0000") << SearchRule::FuncContains << u"36"_s << true;
        // The contents do not fit into 32 bits and become 0, and the missing date gives an age of
        // 0 as well, so the two are equal.
        QTest::addRow("contents beyond 32-bit compare as 0") << QByteArray() << SearchRule::FuncEquals << u"99999999999"_s << true;
    }

    void age()
    {
        QFETCH(QByteArray, date);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(bool, expected);
        const SearchRuleNumerical rule(QByteArray("<age in days>"), function, contents);
        QCOMPARE(rule.matches(datedItem(date)), expected);
    }

    void ageFollowsTheClock()
    {
        const SearchRuleNumerical rule(QByteArray("<age in days>"), SearchRule::FuncGreaterOrEqual, u"30"_s);
        const Ombrel::Item item = datedItem("Tue, 15 Dec 2026 11:00:00 +0000");
        // The message is one day old under the clock set in init, far from 30.
        QVERIFY(!rule.matches(item));
        SearchRuleNumerical::setClock([] {
            // From the 15th of December to the 14th of January is exactly 30 days, the first age
            // that satisfies "greater or equal 30". The rule object is the same as before, so the
            // age must be worked out at each match and not kept from construction.
            return QDateTime(QDate(2027, 1, 14), QTime(12, 0), Qt::UTC);
        });
        QVERIFY(rule.matches(item));
        SearchRuleNumerical::setClock({});
        // The two clock readings happen one after the other, so they may differ a little. A minute
        // is plenty, while the fixed date would almost surely be further off.
        QVERIFY(qAbs(SearchRuleNumerical::currentDateTime().secsTo(QDateTime::currentDateTime())) < 60);
    }

    void numericalNeedsAPayloadAndAKnownField()
    {
        // The item has a size that would satisfy the rule, 1000 against 1, but no message in it.
        // The numerical rule wants the payload first and answers no.
        Ombrel::Item bare(1);
        bare.setSize(1000);
        QVERIFY(!SearchRuleNumerical(QByteArray("<size>"), SearchRule::FuncGreater, u"1"_s).matches(bare));
        // Fields are compared ignoring case here; an unknown field matches nothing.
        QVERIFY(SearchRuleNumerical(QByteArray("<SIZE>"), SearchRule::FuncGreater, u"1"_s).matches(messageItem("\nx\n", {}, 1000)));
        // A size of 0 would be less than 1, so the no can only come from the unknown field name.
        QVERIFY(!SearchRuleNumerical(QByteArray("<weight>"), SearchRule::FuncLess, u"1"_s).matches(messageItem("\nx\n", {}, 0)));
    }

    void date_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("expected");
        // This is 09:00 UTC on the same day, so the plain comparisons below do not depend on which
        // time zone the day is taken from.
        const QByteArray dec15 = "Tue, 15 Dec 2026 10:00:00 +0100";
        QTest::addRow("equals") << dec15 << SearchRule::FuncEquals << u"2026-12-15"_s << true;
        QTest::addRow("not equal") << dec15 << SearchRule::FuncNotEqual << u"2026-12-15"_s << false;
        QTest::addRow("greater or equal own date") << dec15 << SearchRule::FuncGreaterOrEqual << u"2026-12-15"_s << true;
        QTest::addRow("greater own date") << dec15 << SearchRule::FuncGreater << u"2026-12-15"_s << false;
        QTest::addRow("greater day before") << dec15 << SearchRule::FuncGreater << u"2026-12-14"_s << true;
        QTest::addRow("less day after") << dec15 << SearchRule::FuncLess << u"2026-12-16"_s << true;
        QTest::addRow("less or equal day before") << dec15 << SearchRule::FuncLessOrEqual << u"2026-12-14"_s << false;
        // Unlike the numerical rule, the date rule does no text search, so even its own date is
        // not "contained".
        QTest::addRow("contains is no date test") << dec15 << SearchRule::FuncContains << u"2026-12-15"_s << false;
        // Late in the evening west of Greenwich: the sender's day, not the UTC one.
        QTest::addRow("day in the header's offset") << QByteArray("Tue, 15 Dec 2026 23:30:00 -0500") << SearchRule::FuncEquals
                                                   << u"2026-12-15"_s << true;
        // In UTC this is still 15:30 on the 15th, but the sender's calendar already shows the
        // 16th, and that is the day compared.
        QTest::addRow("early east of Greenwich") << QByteArray("Wed, 16 Dec 2026 00:30:00 +0900") << SearchRule::FuncEquals
                                                 << u"2026-12-16"_s << true;
        // A missing date is an invalid date, which sorts before every valid one. An undated
        // message is therefore earlier than any day a rule can name.
        QTest::addRow("no date is earlier") << QByteArray() << SearchRule::FuncLess << u"1900-01-01"_s << true;
        QTest::addRow("no date is not equal") << QByteArray() << SearchRule::FuncNotEqual << u"2026-12-15"_s << true;
        // Contents that are no date become an invalid date as well. Any dated message is later
        // than that, and an undated one, in the next row, is equal to it.
        QTest::addRow("invalid contents: message is later") << dec15 << SearchRule::FuncGreater << u"not a date"_s << true;
        QTest::addRow("invalid contents and no date are equal") << QByteArray() << SearchRule::FuncEquals << u"x"_s << true;
    }

    void date()
    {
        QFETCH(QByteArray, date);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(bool, expected);
        const SearchRuleDate rule(QByteArray("<date>"), function, contents);
        QCOMPARE(rule.matches(datedItem(date)), expected);
        // An item without a message is not treated like a message without a date. It fails in
        // every row, even where the undated message matches, as with "less than 1900-01-01".
        QVERIFY(!rule.matches(Ombrel::Item(2)));
    }

    void statusNames_data()
    {
        // The names are the fixed English texts kept in a rule's contents. They cannot be derived
        // from the status: "Action Item", for instance, stands for statusToAct.
        QTest::addColumn<QString>("name");
        QTest::addColumn<Ombrel::MessageStatus>("status");
        using S = Ombrel::MessageStatus;
        QTest::addRow("Important") << u"Important"_s << S::statusImportant();
        QTest::addRow("Unread") << u"Unread"_s << S::statusUnread();
        QTest::addRow("Read") << u"Read"_s << S::statusRead();
        QTest::addRow("Deleted") << u"Deleted"_s << S::statusDeleted();
        QTest::addRow("Replied") << u"Replied"_s << S::statusReplied();
        QTest::addRow("Forwarded") << u"Forwarded"_s << S::statusForwarded();
        QTest::addRow("Queued") << u"Queued"_s << S::statusQueued();
        QTest::addRow("Sent") << u"Sent"_s << S::statusSent();
        QTest::addRow("Watched") << u"Watched"_s << S::statusWatched();
        QTest::addRow("Ignored") << u"Ignored"_s << S::statusIgnored();
        QTest::addRow("Action Item") << u"Action Item"_s << S::statusToAct();
        QTest::addRow("Spam") << u"Spam"_s << S::statusSpam();
        QTest::addRow("Ham") << u"Ham"_s << S::statusHam();
        QTest::addRow("Has Attachment") << u"Has Attachment"_s << S::statusHasAttachment();
    }

    void statusNames()
    {
        QFETCH(QString, name);
        QFETCH(Ombrel::MessageStatus, status);
        QCOMPARE(SearchRuleStatus::statusFromEnglishName(name), status);
        // Names are case-sensitive. A wrong spelling gives the default status with nothing set and
        // raises no error.
        QCOMPARE(SearchRuleStatus::statusFromEnglishName(name.toLower()), Ombrel::MessageStatus());
        // Now the other way round: this constructor starts from the status and fills in the field
        // and the English name itself, so both directions must agree on the same table of names.
        const SearchRuleStatus rule(status, SearchRule::FuncContains);
        QCOMPARE(rule.field(), QByteArray("<status>"));
        QCOMPARE(rule.contents(), name);
        QCOMPARE(rule.status(), status);
    }

    void statusWithoutName()
    {
        // This status has no English name, so the contents stay empty and the status lives only in
        // the object itself.
        const SearchRuleStatus rule(Ombrel::MessageStatus::statusHasInvitation(), SearchRule::FuncContains);
        QVERIFY(rule.contents().isEmpty());
        QCOMPARE(rule.status(), Ombrel::MessageStatus::statusHasInvitation());
        // Cloning recomputes the status from the contents: no name, no status.
        const SearchRule::Ptr clone = SearchRule::createInstance(rule);
        QCOMPARE(std::dynamic_pointer_cast<SearchRuleStatus>(clone)->status(), Ombrel::MessageStatus());
    }

    void statusMatches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QSet<QByteArray>>("flags");
        QTest::addColumn<bool>("expected");
        // Two flags at once, so that the rows can show what "equals" means for a status.
        const QSet<QByteArray> readImportant{Ombrel::MessageFlags::Seen, Ombrel::MessageFlags::Flagged};
        QTest::addRow("important contains") << u"Important"_s << SearchRule::FuncContains << readImportant << true;
        // The item is read as well as important, and "equals" still holds. It asks whether the
        // status is present, just like "contains", and not whether it is the only one.
        QTest::addRow("important equals") << u"Important"_s << SearchRule::FuncEquals << readImportant << true;
        QTest::addRow("important not equal") << u"Important"_s << SearchRule::FuncNotEqual << readImportant << false;
        QTest::addRow("unread on a read item") << u"Unread"_s << SearchRule::FuncContains << readImportant << false;
        // Unread has no flag of its own but follows from the absence of Seen, so an item without
        // any flags is unread.
        QTest::addRow("unread on an unseen item") << u"Unread"_s << SearchRule::FuncContains << QSet<QByteArray>{} << true;
        QTest::addRow("read contains-not on an unseen item") << u"Read"_s << SearchRule::FuncContainsNot << QSet<QByteArray>{} << true;
        QTest::addRow("spam") << u"Spam"_s << SearchRule::FuncEquals << QSet<QByteArray>{Ombrel::MessageFlags::Spam} << true;
        QTest::addRow("other function never") << u"Important"_s << SearchRule::FuncRegExp << readImportant << false;
        // The lower-case name yields a status with nothing set, which counts as contained in no
        // item. The negated row below is true for the same reason.
        QTest::addRow("unknown name never contained") << u"important"_s << SearchRule::FuncContains << readImportant << false;
        QTest::addRow("unknown name always not contained") << u"important"_s << SearchRule::FuncContainsNot << readImportant << true;
    }

    void statusMatches()
    {
        QFETCH(QString, name);
        QFETCH(SearchRule::Function, function);
        QFETCH(QSet<QByteArray>, flags);
        QFETCH(bool, expected);
        const SearchRule::Ptr rule = SearchRule::createInstance(QByteArray("<status>"), function, name);
        // No payload is needed: the flags are enough.
        Ombrel::Item item(1);
        item.setFlags(flags);
        QCOMPARE(rule->matches(item), expected);
    }

    void messageKinds_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<bool>("invitation");

        using Home = TravikTest::GpgHome;
        // The text has letters beyond ASCII, so the entities also have to carry encoded
        // characters. The builders below use the keys from initTestCase, which QTest has run by
        // the time this table is filled.
        const QByteArray text = Home::textEntity(u"Grüße"_s);
        const QByteArray withAttachment = Home::textWithAttachmentEntity(u"Grüße"_s);
        QTest::addRow("plain") << Home::plainMessage(text) << false << false << false;
        QTest::addRow("plain with attachment") << Home::plainMessage(withAttachment) << false << true << false;
        QTest::addRow("invitation") << Home::plainMessage(invitationEntity()) << false << false << true;
        QTest::addRow("PGP/MIME") << mHome->pgpMimeMessage(text) << true << false << false;
        QTest::addRow("PGP/MIME with attachment") << mHome->pgpMimeMessage(withAttachment) << true << true << false;
        QTest::addRow("PGP/MIME invitation") << mHome->pgpMimeMessage(invitationEntity()) << true << false << true;
        QTest::addRow("inline PGP") << mHome->inlinePgpMessage(u"Grüße"_s.toUtf8()) << true << false << false;
        QTest::addRow("S/MIME enveloped") << mHome->smimeEnvelopedMessage(text) << true << false << false;
        QTest::addRow("S/MIME enveloped with attachment") << mHome->smimeEnvelopedMessage(withAttachment) << true << true << false;
        // Opaque signing wraps the text in the same kind of S/MIME container as enveloping does,
        // but hides nothing. The encryption rule has to look at what the container holds and not
        // just at its outer type.
        QTest::addRow("S/MIME opaque-signed") << mHome->smimeOpaqueSignedMessage(text) << false << false << false;
    }

    void messageKinds()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, encrypted);
        QFETCH(bool, attachment);
        QFETCH(bool, invitation);
        // An empty message would still give some answer to each rule, so a builder that delivered
        // nothing has to stop the row here.
        QVERIFY(!raw.isEmpty());
        const Ombrel::Item item = messageItem(raw, flagsFor(attachment, invitation));

        using F = SearchRule;
        // The check macros return from the lambda only, not from the test. A failed check is
        // recorded and the following ones still run, so one row can report several wrong rules.
        const auto check = [&item](const char *field, SearchRule::Function function, bool expected) {
            const SearchRule::Ptr rule = SearchRule::createInstance(QByteArray(field), function, QString());
            QVERIFY(!rule->isEmpty());
            if (rule->matches(item) != expected) {
                // The result is a bool that differs from the expected one, so its negation is the
                // answer the rule gave. The rule's text is needed because one row tries many
                // rules.
                QFAIL(qPrintable(u"%1 gave %2"_s.arg(rule->asString()).arg(!expected)));
            }
            // Without a message nothing matches, not even the negations.
            QVERIFY(!rule->matches(Ombrel::Item(7)));
        };
        check("<encryption>", F::FuncEquals, encrypted);
        check("<encryption>", F::FuncNotEqual, !encrypted);
        // The encryption rule answers Contains as if it were "not equal". The attachment and
        // invitation rules below answer no to functions other than "equals" and "not equal" that
        // are tried on them.
        check("<encryption>", F::FuncContains, !encrypted);
        check("<attachment>", F::FuncEquals, attachment);
        check("<attachment>", F::FuncNotEqual, !attachment);
        check("<attachment>", F::FuncContains, false);
        // In spite of its name this function is not what the attachment rule listens to. Only
        // "equals" finds attachments here, and the same goes for FuncHasInvitation further down.
        check("<attachment>", F::FuncHasAttachment, false);
        check("<invitation>", F::FuncEquals, invitation);
        check("<invitation>", F::FuncNotEqual, !invitation);
        check("<invitation>", F::FuncHasInvitation, false);
    }

    void logLines_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("matched");
        // The size rule shows the message's value, the status rule nothing,
        // the others the contents.
        QTest::addRow("size") << QByteArray("<size>") << SearchRule::FuncGreater << u"500"_s << u" ( <i>501</i> )"_s << true;
        // The message is one day old and 1 is not greater than 7. The line shows the 1 that was
        // compared, which tells the user why the rule failed.
        QTest::addRow("age") << QByteArray("<age in days>") << SearchRule::FuncGreater << u"7"_s << u" ( <i>1</i> )"_s << false;
        QTest::addRow("status") << QByteArray("<status>") << SearchRule::FuncContains << u"Read"_s << QString() << true;
        QTest::addRow("date") << QByteArray("<date>") << SearchRule::FuncEquals << u"2026-12-15"_s << u" ( <i>2026-12-15</i> )"_s << true;
        QTest::addRow("encryption") << QByteArray("<encryption>") << SearchRule::FuncEquals << QString() << u" ( <i></i> )"_s << false;
        QTest::addRow("attachment") << QByteArray("<attachment>") << SearchRule::FuncNotEqual << QString() << u" ( <i></i> )"_s << true;
        QTest::addRow("invitation") << QByteArray("<invitation>") << SearchRule::FuncEquals << QString() << u" ( <i></i> )"_s << false;
    }

    void logLines()
    {
        QFETCH(QByteArray, field);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(QString, tail);
        QFETCH(bool, matched);
        const SearchRule::Ptr rule = SearchRule::createInstance(field, function, contents);
        // One message serves all rows: 501 bytes, read, and one day old under the fixed clock,
        // which is where the 501 and the 1 in the table come from.
        Ombrel::Item item = messageItem("From: a@example.org\nDate: Tue, 15 Dec 2026 11:00:00 +0000\n\nbody\n",
                                        {Ombrel::MessageFlags::Seen}, 501);

        // Nothing is written while the log is off, nor for an item without a message.
        QCOMPARE(rule->matches(item), matched);
        FilterLog::instance()->setLogging(true);
        // The status rule is left out because flags are enough for it: it would go on to evaluate
        // the bare item, while the others give up before they write.
        if (field != "<status>") {
            QVERIFY(!rule->matches(Ombrel::Item(3)));
            QVERIFY(FilterLog::instance()->logEntries().isEmpty());
        }
        QCOMPARE(rule->matches(item), matched);
        const QStringList entries = FilterLog::instance()->logEntries();
        // The match made while the log was off must not turn up later, so only the second one
        // counts.
        QCOMPARE(entries.size(), 1);
        // The rule's text goes through recode, but the tail holds real markup and is added
        // afterwards. Only the end of the entry is compared, which leaves open what the log puts
        // in front.
        const QString expected = SearchRule::matchResultPrefix(matched) + FilterLog::recode(rule->asString()) + tail;
        QVERIFY2(entries.constFirst().endsWith(expected), qPrintable(entries.constFirst()));
    }

    void queryTerms_data()
    {
        using Term = Ombrel::EmailSearchTerm;
        using C = Ombrel::SearchTerm;
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<SearchRule::Function>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("hasTerm");
        QTest::addColumn<Ombrel::SearchTerm>("term");
        QTest::addColumn<bool>("emptyQueryOk");

        // The term is taken by value, so the change stays in the copy. The parameter also turns an
        // email term into the plain term type that the column demands; rows without negation do
        // this with an explicit conversion.
        const auto negated = [](Ombrel::SearchTerm term) {
            term.setIsNegated(true);
            return term;
        };
        const QByteArray seen(Ombrel::MessageFlags::Seen);
        // Now is 2026-12-16.
        QTest::addRow("size greater") << QByteArray("<size>") << SearchRule::FuncGreater << u"500"_s << true
                                      << C(Term(Term::ByteSize, 500, C::CondGreaterThan)) << false;
        // "Not equal" has no condition of its own: it is sent as "equal" with the negation set.
        QTest::addRow("size not equal") << QByteArray("<size>") << SearchRule::FuncNotEqual << u"500"_s << true
                                        << negated(Term(Term::ByteSize, 500, C::CondEqual)) << false;
        // Contents too large for 32 bits enter the term as 0, although matching a size handles
        // such numbers in full.
        QTest::addRow("size beyond 32-bit") << QByteArray("<size>") << SearchRule::FuncLess << u"99999999999"_s << true
                                            << C(Term(Term::ByteSize, 0, C::CondLessThan)) << false;
        // An age grows as the date goes back, so the comparison turns round: more than 7 days old
        // means dated before the 9th, which is the 16th minus 7.
        QTest::addRow("older than 7 days") << QByteArray("<age in days>") << SearchRule::FuncGreater << u"7"_s << true
                                           << C(Term(Term::HeaderOnlyDate, QDate(2026, 12, 9), C::CondLessThan)) << false;
        // The same reversal with the limit included: at most 7 days old means dated the 9th or
        // later.
        QTest::addRow("at most 7 days old") << QByteArray("<age in days>") << SearchRule::FuncLessOrEqual << u"7"_s << true
                                            << C(Term(Term::HeaderOnlyDate, QDate(2026, 12, 9), C::CondGreaterOrEqual)) << false;
        QTest::addRow("one day old") << QByteArray("<age in days>") << SearchRule::FuncEquals << u"1"_s << true
                                     << C(Term(Term::HeaderOnlyDate, QDate(2026, 12, 15), C::CondEqual)) << false;
        // A date rule already names a day, so here the condition is passed on without being
        // reversed.
        QTest::addRow("date from") << QByteArray("<date>") << SearchRule::FuncGreaterOrEqual << u"2026-12-15"_s << true
                                   << C(Term(Term::HeaderOnlyDate, QDate(2026, 12, 15), C::CondGreaterOrEqual)) << false;
        QTest::addRow("date not on") << QByteArray("<date>") << SearchRule::FuncNotEqual << u"2026-12-15"_s << true
                                     << negated(Term(Term::HeaderOnlyDate, QDate(2026, 12, 15), C::CondEqual)) << false;
        // From here on the last column is true: the rules that search by flags set the caller's
        // value to true, those for size, age and date set it to false.
        QTest::addRow("status spam") << QByteArray("<status>") << SearchRule::FuncEquals << u"Spam"_s << true
                                     << C(Term(Term::MessageStatus, QByteArray(Ombrel::MessageFlags::Spam), C::CondEqual)) << true;
        QTest::addRow("status not read") << QByteArray("<status>") << SearchRule::FuncNotEqual << u"Read"_s << true
                                         << negated(Term(Term::MessageStatus, seen, C::CondEqual)) << true;
        // There is no flag for unread, so the term asks for Seen and negates it.
        QTest::addRow("status unread: not seen") << QByteArray("<status>") << SearchRule::FuncEquals << u"Unread"_s << true
                                                 << negated(Term(Term::MessageStatus, seen, C::CondEqual)) << true;
        // The two negations, one from the function and one from unread, cancel out and leave a
        // plain search for Seen.
        QTest::addRow("status not unread: seen") << QByteArray("<status>") << SearchRule::FuncNotEqual << u"Unread"_s << true
                                                 << C(Term(Term::MessageStatus, seen, C::CondEqual)) << true;
        QTest::addRow("attachment") << QByteArray("<attachment>") << SearchRule::FuncEquals << QString() << true
                                    << C(Term(Term::MessageStatus, QByteArray(Ombrel::MessageFlags::HasAttachment), C::CondEqual)) << true;
        QTest::addRow("no invitation") << QByteArray("<invitation>") << SearchRule::FuncNotEqual << QString() << true
                                       << negated(Term(Term::MessageStatus, QByteArray(Ombrel::MessageFlags::HasInvitation), C::CondEqual))
                                       << true;
    }

    void queryTerms()
    {
        QFETCH(QByteArray, field);
        QFETCH(SearchRule::Function, function);
        QFETCH(QString, contents);
        QFETCH(bool, hasTerm);
        QFETCH(Ombrel::SearchTerm, term);
        QFETCH(bool, emptyQueryOk);
        const SearchRule::Ptr rule = SearchRule::createInstance(field, function, contents);
        Ombrel::SearchTerm group;
        // Starts with the opposite of the expected value, so the test passes only if the rule
        // really writes it.
        bool ok = !emptyQueryOk;
        rule->addQueryTerms(group, ok);
        QCOMPARE(ok, emptyQueryOk);
        QCOMPARE(group.subTerms().size(), hasTerm ? 1 : 0);
        if (hasTerm) {
            // The count check above has already ended the test if the group is empty, so there is
            // a first term to read. The parts are compared one by one to show which of them
            // differs.
            const Ombrel::SearchTerm actual = group.subTerms().constFirst();
            QCOMPARE(actual.key(), term.key());
            QCOMPARE(actual.value(), term.value());
            QCOMPARE(actual.condition(), term.condition());
            QCOMPARE(actual.isNegated(), term.isNegated());
        }
    }

    void queryTermsWithoutTerm()
    {
        // A value that is left alone looks the same as one set to what it was before. Only trying
        // both starting values tells the two apart.
        for (bool before : {false, true}) {
            // The encryption rule cannot be searched for and leaves the flag alone.
            Ombrel::SearchTerm group;
            bool ok = before;
            SearchRule::createInstance(QByteArray("<encryption>"), SearchRule::FuncEquals, QString())->addQueryTerms(group, ok);
            QCOMPARE(ok, before);
            QVERIFY(group.subTerms().isEmpty());
            // A numerical rule on a field it does not know adds nothing but still says no.
            SearchRuleNumerical(QByteArray("<weight>"), SearchRule::FuncLess, u"1"_s).addQueryTerms(group, ok);
            // The value is false whichever way it began, so the rule has cleared it even though it
            // had no term to add.
            QVERIFY(!ok);
            QVERIFY(group.subTerms().isEmpty());
        }
    }

private:
    // Owned by the test and empty until initTestCase has run. The table of message kinds uses it
    // without a check.
    std::unique_ptr<TravikTest::GpgHome> mHome;
};

// The class carries Q_OBJECT but is defined in a source file, so the code that moc generates has
// to be included below it, where the full class is known.
TRAVIK_TEST_GUILESS_MAIN(SearchRuleKindsTest)

#include "searchrulekindstest.moc"
