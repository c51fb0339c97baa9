/*
 * Tests how the expiry settings of a mail folder are stored, read back, copied and turned into day
 * counts. The tests build 30-byte records by hand, feed them to deserialize() and compare
 * serialized(), the getters and daysToExpire() with literal expectations. CollectionExpirySettings
 * is then filled from the same attributes and must give the same day counts. Most tests use only
 * local objects, but the last one goes through the shared store instance and resets it first.
 */
#include "folders/collectionexpirysettings.h"
#include "folders/expirecollectionattribute.h"

#include "ombrel/attribute.h"
#include "ombrel/collection.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/store.h"

#include "support/testenvironment.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QRandomGenerator>

#include <limits>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The stored form of an attribute with every field at its default.
const QByteArray defaultRecord = QByteArray::fromHex("FFFFFFFFFFFFFFFF"
                                                     "00000000"
                                                     "00000000"
                                                     "0000000E"
                                                     "00000000"
                                                     "0000001C"
                                                     "00"
                                                     "00");

// destination 0x0102030405060708, action 1, read 3 months x 2, unread 2 weeks x 3, on, valid date.
const QByteArray fullRecord = QByteArray::fromHex("0102030405060708"
                                                  "00000001"
                                                  "00000003"
                                                  "00000002"
                                                  "00000002"
                                                  "00000003"
                                                  "01"
                                                  "01");

// A stored record with every field given, in the order of the stored form.
QByteArray storedRecord(qint64 destination, qint32 action, qint32 readUnits, qint32 readAge, qint32 unreadUnits, qint32 unreadAge,
                        bool on, bool validDate)
{
    // The stream writes big-endian, and the width of each value comes from its parameter type: 8
    // bytes for the destination, 4 for each of the five qint32 values and 1 for each bool, 30
    // bytes in all. Changing a parameter type would shift every field behind it.
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << destination << action << readUnits << readAge << unreadUnits << unreadAge << on << validDate;
    return data;
}

// A record like fullRecord with the given action and units.
QByteArray record(qint32 action, qint32 readUnits, qint32 unreadUnits)
{
    // The ages are fixed at 2 for read and 3 for unread, so the expected day counts follow from
    // the units alone: read units 3 give 2 x 31 = 62 and unread units 2 give 3 x 7 = 21.
    return storedRecord(0x0102030405060708, action, readUnits, 2, unreadUnits, 3, true, true);
}

// Returns exactly what the debug operator writes, including leading and trailing spaces. The
// QDebug is a temporary, so it is finished with the string before the string is returned.
QString debugText(const auto &value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}
}

// Qt Test calls the private slots in the order they are declared, and runs a slot ending in _data
// first to supply rows for the slot of the same name, so the two names must stay matched. The
// class has no members, so nothing passes from one test to the next through it. Because a Q_OBJECT
// class is defined in a source file here, the generated moc file has to be included at the end.
class ExpireCollectionAttributeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultRecordIsGolden();
    void storedOrderIsNotFieldOrder();
    void roundTrip_data();
    void roundTrip();
    void shortAndDamagedRecords_data();
    void shortAndDamagedRecords();
    void setters_data();
    void setters();
    void cloneKeepsEveryStoredField_data();
    void cloneKeepsEveryStoredField();
    void cloneKeepsGeneratedRecords();
    void storedValuesOutsideTheEnumerations_data();
    void storedValuesOutsideTheEnumerations();
    void daysToExpire_data();
    void daysToExpire();
    void settingsFromAttribute();
    void settingsValidity_data();
    void settingsValidity();
    void debugOutput();
    void registeredWithFactory();
    void storedOnFolderComesBackTyped();
};

// Compares with literal bytes instead of a round trip, since a layout change made in both the
// writer and the reader would still round trip but could no longer read records stored earlier.
// The getters are checked against the same bytes: 0x1C is the unread age 28, 0x0E the read age 14,
// and eight FF bytes are the destination -1.
void ExpireCollectionAttributeTest::defaultRecordIsGolden()
{
    const ExpireCollectionAttribute attribute;
    QCOMPARE(attribute.type(), "expirationcollectionattribute"_ba);
    QCOMPARE(attribute.serialized().size(), 30);
    QCOMPARE(attribute.serialized(), defaultRecord);
    QVERIFY(!attribute.isAutoExpire());
    QCOMPARE(attribute.unreadExpireAge(), 28);
    QCOMPARE(attribute.readExpireAge(), 14);
    QCOMPARE(attribute.expireToFolderId(), -1);
}

// Builds fullRecord through the setters to pin down the byte order. The read pair (units 3, age 2)
// and the unread pair (units 2, age 3) differ, so writing unread before read would change the
// bytes. The destination has eight different bytes, so its byte order is checked too.
void ExpireCollectionAttributeTest::storedOrderIsNotFieldOrder()
{
    ExpireCollectionAttribute attribute;
    attribute.setExpireToFolderId(0x0102030405060708LL);
    attribute.setExpireAction(ExpireCollectionAttribute::ActionMove);
    attribute.setReadExpireUnits(ExpireCollectionAttribute::UnitsMonths);
    attribute.setReadExpireAge(2);
    attribute.setUnreadExpireUnits(ExpireCollectionAttribute::UnitsWeeks);
    attribute.setUnreadExpireAge(3);
    attribute.setAutoExpire(true);
    attribute.setExpireMessagesWithValidDate(true);
    QCOMPARE(attribute.serialized(), fullRecord);
}

void ExpireCollectionAttributeTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("defaults") << defaultRecord;
    QTest::newRow("every field set") << fullRecord;
    // Values the setters refuse still come back unchanged from a stored record.
    QTest::newRow("refused values") << QByteArray::fromHex("7FFFFFFFFFFFFFFF"
                                                          "00000009"
                                                          "00000007"
                                                          "FFFFFFFB"
                                                          "FFFFFFFF"
                                                          "80000000"
                                                          "01"
                                                          "00");
}

// Every row is a full 30-byte record whose flag bytes are 0 or 1. Only such records come back byte
// for byte; short ones are filled up and other flag bytes are normalised, as the next test shows.
void ExpireCollectionAttributeTest::roundTrip()
{
    QFETCH(QByteArray, record);
    ExpireCollectionAttribute attribute;
    attribute.deserialize(record);
    QCOMPARE(attribute.serialized(), record);
}

void ExpireCollectionAttributeTest::shortAndDamagedRecords_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("rewritten");
    QTest::addColumn<bool>("autoExpire");

    // Empty input does not leave the defaults in place: deserialize() overwrites every field, so
    // the destination becomes 0 instead of -1 and the ages become 0 instead of 14 and 28.
    QTest::newRow("empty") << QByteArray() << QByteArray(30, '\0') << false;
    // Missing bytes read as zero: the switch is off and the units say "never".
    QTest::newRow("cut after the ages") << fullRecord.left(28) << fullRecord.left(28) + QByteArray(2, '\0') << false;
    // A value that is cut in the middle counts as missing altogether. The 5 bytes that are present
    // are dropped, not padded to 8, so the destination is 0.
    QTest::newRow("cut inside the destination") << fullRecord.left(5) << QByteArray(30, '\0') << false;
    // A flag is read as a bool, where any nonzero byte means true, and written back as 1. The
    // rewritten record therefore differs from the input in this byte.
    QTest::newRow("flag byte 2 reads as on") << defaultRecord.left(28) + QByteArray::fromHex("0200") << defaultRecord.left(28) + QByteArray::fromHex("0100")
                                             << true;
    // Reading stops after the 30 bytes it knows, and the extra 7 bytes are not kept when the
    // record is written again.
    QTest::newRow("trailing bytes ignored") << fullRecord + "garbage"_ba << fullRecord << true;
}

void ExpireCollectionAttributeTest::shortAndDamagedRecords()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, rewritten);
    QFETCH(bool, autoExpire);
    ExpireCollectionAttribute attribute;
    attribute.deserialize(record);
    QCOMPARE(attribute.isAutoExpire(), autoExpire);
    QCOMPARE(attribute.serialized(), rewritten);
}

// A refused value leaves the field as it was. Each row starts from a new attribute, so the
// expected result of a refusal is the default: 0 for units, 14 for the read age and 28 for the
// unread age.
void ExpireCollectionAttributeTest::setters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("unread units 3 taken") << u"unreadUnits"_s << 3 << 3;
    QTest::newRow("unread units 4 refused") << u"unreadUnits"_s << 4 << 0;
    QTest::newRow("unread units -1 refused") << u"unreadUnits"_s << -1 << 0;
    // The two unit setters have different upper limits: read units accept 4, unread units stop at
    // 3. Accepting 4 does not make messages expire, since daysToExpire() still gives -1 for it.
    QTest::newRow("read units 4 taken") << u"readUnits"_s << 4 << 4;
    QTest::newRow("read units 5 refused") << u"readUnits"_s << 5 << 0;
    QTest::newRow("read age 0 taken") << u"readAge"_s << 0 << 0;
    QTest::newRow("read age -5 refused") << u"readAge"_s << -5 << 14;
    QTest::newRow("unread age -1 refused") << u"unreadAge"_s << -1 << 28;
    QTest::newRow("unread age 90 taken") << u"unreadAge"_s << 90 << 90;
}

// Picks the setter by the name in the row. The last branch takes every name not matched before it,
// so a row for a new setter needs its own branch or it would test the unread age.
void ExpireCollectionAttributeTest::setters()
{
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(int, expected);
    ExpireCollectionAttribute attribute;
    if (setter == "unreadUnits"_L1) {
        // The cast lets numbers without an enumerator, such as 4 or -1, reach the setter, which
        // has to do the range check itself.
        attribute.setUnreadExpireUnits(ExpireCollectionAttribute::ExpireUnits(value));
        QCOMPARE(int(attribute.unreadExpireUnits()), expected);
    } else if (setter == "readUnits"_L1) {
        attribute.setReadExpireUnits(ExpireCollectionAttribute::ExpireUnits(value));
        QCOMPARE(int(attribute.readExpireUnits()), expected);
    } else if (setter == "readAge"_L1) {
        attribute.setReadExpireAge(value);
        QCOMPARE(attribute.readExpireAge(), expected);
    } else {
        attribute.setUnreadExpireAge(value);
        QCOMPARE(attribute.unreadExpireAge(), expected);
    }
}

// The store hands out copies, so a copy that differed from the stored record
// would expire by settings the folder does not have.
void ExpireCollectionAttributeTest::cloneKeepsEveryStoredField_data()
{
    QTest::addColumn<QByteArray>("record");
    // The limits have the exact types that storedRecord() takes, so the edge values reach the
    // record without narrowing.
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr qint64 idMax = std::numeric_limits<qint64>::max();
    constexpr qint64 idMin = std::numeric_limits<qint64>::min();

    QTest::newRow("defaults") << defaultRecord;
    QTest::newRow("every field set") << fullRecord;
    // This row and the next three multiply extreme ages by each unit that expires: -5 by days, the
    // smallest int by months, the largest int by weeks, and 0 by days. The copy must keep the age
    // itself even where no valid day count comes out of it.
    QTest::newRow("negative ages in days, on, delete") << storedRecord(-1, 0, 1, -5, 1, -5, true, false);
    QTest::newRow("smallest ages in months") << storedRecord(-1, 0, 3, intMin, 3, intMin, true, true);
    QTest::newRow("largest ages in weeks") << storedRecord(-1, 0, 2, intMax, 2, intMax, true, false);
    QTest::newRow("zero ages in days") << storedRecord(-1, 0, 1, 0, 1, 0, false, true);
    // The unread setter refuses 4, so a clone that went through the setters would come out with
    // units 0 here and fail the comparison.
    QTest::newRow("unread units 4") << storedRecord(-1, 0, 1, 3, 4, 3, true, false);
    QTest::newRow("read units 4") << storedRecord(-1, 0, 4, 3, 1, 3, true, false);
    QTest::newRow("units 7 and -1") << storedRecord(-1, 0, 7, 3, -1, 3, true, false);
    QTest::newRow("units at the int limits") << storedRecord(-1, 0, intMin, 3, intMax, 3, false, false);
    // Destination 0 is a value of its own, distinct from the default -1, and the copy must not mix
    // them up.
    QTest::newRow("action 2 to folder 0") << storedRecord(0, 2, 1, 10, 1, 20, true, false);
    QTest::newRow("action -1 to the largest id") << storedRecord(idMax, -1, 1, 10, 1, 20, false, true);
    QTest::newRow("smallest action and id") << storedRecord(idMin, intMin, 2, 1, 3, 1, true, true);
    QTest::newRow("move, both flags on") << storedRecord(42, 1, 1, 10, 1, 20, true, true);
    QTest::newRow("off, keep undated") << storedRecord(42, 0, 1, 10, 1, 20, false, true);
}

void ExpireCollectionAttributeTest::cloneKeepsEveryStoredField()
{
    QFETCH(QByteArray, record);
    ExpireCollectionAttribute attribute;
    attribute.deserialize(record);
    // Checks first that the attribute itself holds the record exactly. Otherwise a value lost
    // while reading would look like a fault of the clone.
    QCOMPARE(attribute.serialized(), record);

    // The caller owns the clone. The smart pointer also frees it when a failing check returns
    // early from the test.
    const std::unique_ptr<ExpireCollectionAttribute> copy(attribute.clone());
    QCOMPARE(copy->serialized(), record);
    // Equality and the day counts are checked besides the bytes, so that operator== and
    // daysToExpire() agree with the stored form on the copy as well.
    QVERIFY(*copy == attribute);
    int unread = 0;
    int read = 0;
    int copyUnread = 0;
    int copyRead = 0;
    attribute.daysToExpire(unread, read);
    copy->daysToExpire(copyUnread, copyRead);
    QCOMPARE(copyUnread, unread);
    QCOMPARE(copyRead, read);
}

// Records of any field values, and any bytes cut at any length: whatever a
// record reads as, its copy is stored the same.
void ExpireCollectionAttributeTest::cloneKeepsGeneratedRecords()
{
    // The fixed seed makes the generator give the same sequence of numbers on each run, so a
    // failure can be reproduced.
    QRandomGenerator random(20261217);
    // Values near the edges as often as anywhere in the range.
    auto int32 = [&random] {
        // The small numbers lie on both sides of the unit limits: 0 is no expiry, 1 to 3 are days,
        // weeks and months, and 4 is accepted only as read units. Purely random 32-bit values
        // would hardly ever hit them.
        static const QList<qint32> edges{0, 1, 2, 3, 4, -1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
        return random.bounded(2) ? edges.at(random.bounded(int(edges.size()))) : qint32(random.generate());
    };
    for (int round = 0; round < 500; ++round) {
        QByteArray stored;
        // About one round in four uses raw bytes of length 0 to 30, which covers records cut
        // inside a field and flag bytes other than 0 and 1.
        if (random.bounded(4) == 0) {
            stored.resize(random.bounded(31));
            for (char &c : stored) {
                c = char(random.bounded(256));
            }
        } else {
            // Half of the destinations use the full 64 bits; the others come from int32() and so
            // often are small ids, 0 or -1.
            const qint64 destination = random.bounded(2) ? qint64(random.generate64()) : qint64(int32());
            // The order in which the arguments are evaluated is up to the compiler, so with
            // another compiler the same seed may put the drawn numbers into other fields.
            stored = storedRecord(destination, int32(), int32(), int32(), int32(), int32(), random.bounded(2), random.bounded(2));
        }
        ExpireCollectionAttribute attribute;
        attribute.deserialize(stored);
        const std::unique_ptr<ExpireCollectionAttribute> copy(attribute.clone());
        // The copy is compared with what the attribute writes, not with the input, because a short
        // record or a flag byte such as 2 is written back in a different form. On failure the
        // input is printed as hex, ready to be made into a fixed row.
        QVERIFY2(copy->serialized() == attribute.serialized(), stored.toHex().constData());
        QVERIFY2(*copy == attribute, stored.toHex().constData());
    }
}

// Stored records may hold any number in the units and the action; each must
// be a defined value of its enumeration (this test runs under the enum
// sanitizer, and the values are read here from memory) with the results the
// storage format gives it: units outside 1 to 3 expire nothing, a clone keeps
// them as they are, and an action other than 0 stays a move.
void ExpireCollectionAttributeTest::storedValuesOutsideTheEnumerations_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("readUnits");
    QTest::addColumn<int>("unreadUnits");
    QTest::addColumn<int>("readDays");
    QTest::addColumn<int>("unreadDays");
    QTest::newRow("unread units 7") << 1 << 3 << 7 << 62 << -1;
    QTest::newRow("read units 7") << 1 << 7 << 2 << -1 << 21;
    QTest::newRow("read units 4") << 1 << 4 << 2 << -1 << 21;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so its
    // negation would have a wider type. A row value must have exactly the type of its column.
    QTest::newRow("negative units") << 1 << -1 << -2147483647 - 1 << -1 << -1;
    QTest::newRow("action 2") << 2 << 3 << 2 << 62 << 21;
    QTest::newRow("action -1") << -1 << 3 << 2 << 62 << 21;
}

void ExpireCollectionAttributeTest::storedValuesOutsideTheEnumerations()
{
    QFETCH(int, action);
    QFETCH(int, readUnits);
    QFETCH(int, unreadUnits);
    QFETCH(int, readDays);
    QFETCH(int, unreadDays);

    const QByteArray stored = record(action, readUnits, unreadUnits);
    ExpireCollectionAttribute attribute;
    attribute.deserialize(stored);
    const std::unique_ptr<ExpireCollectionAttribute> copy(attribute.clone());

    // Storing the values in lists makes the checks below load them as enumeration values, and such
    // loads are what the sanitizer inspects. Converting each getter result straight to int might
    // never load one from memory.
    const QList<ExpireCollectionAttribute::ExpireUnits> units{attribute.readExpireUnits(), attribute.unreadExpireUnits(),
                                                              copy->readExpireUnits(), copy->unreadExpireUnits()};
    const QList<ExpireCollectionAttribute::ExpireAction> actions{attribute.expireAction(), copy->expireAction()};
    QCOMPARE(int(units.at(0)), readUnits);
    QCOMPARE(int(units.at(1)), unreadUnits);
    QCOMPARE(int(units.at(2)), readUnits);
    QCOMPARE(int(units.at(3)), unreadUnits);
    QCOMPARE(int(actions.at(0)), action);
    QCOMPARE(int(actions.at(1)), action);
    // Only 0 means delete. Actions 2 and -1 must compare unequal to ActionDelete, or a folder with
    // an unknown action would lose messages instead of moving them.
    QCOMPARE(actions.at(1) != ExpireCollectionAttribute::ActionDelete, action != 0);

    int unread = 0;
    int read = 0;
    attribute.daysToExpire(unread, read);
    QCOMPARE(read, readDays);
    QCOMPARE(unread, unreadDays);
    // Computing the days must leave the stored values alone, so unknown units and actions are
    // still written back as they came.
    QCOMPARE(attribute.serialized(), stored);
}

void ExpireCollectionAttributeTest::daysToExpire_data()
{
    QTest::addColumn<int>("unreadAge");
    QTest::addColumn<int>("unreadUnits");
    QTest::addColumn<int>("readAge");
    QTest::addColumn<int>("readUnits");
    QTest::addColumn<int>("unreadDays");
    QTest::addColumn<int>("readDays");

    // A week counts as 7 days and a month as 31: 3 weeks are 21 days and 2 months are 62.
    QTest::newRow("weeks and months") << 3 << 2 << 2 << 3 << 21 << 62;
    // An age of 0 with valid units gives 0 days, which is different from -1, the result for no
    // expiry.
    QTest::newRow("days") << 5 << 1 << 0 << 1 << 5 << 0;
    // Units 0 switch expiry off whatever the age is, so the age 5 plays no part.
    QTest::newRow("never") << 5 << 0 << 5 << 0 << -1 << -1;
    QTest::newRow("read units 4") << 5 << 1 << 5 << 4 << 5 << -1;
    // Stored records are read without checks: ages whose day count an int
    // cannot hold, or negative ones, mean no expiry instead of a wrapped value.
    QTest::newRow("months overflow") << std::numeric_limits<int>::max() << 3 << 100000000 << 3 << -1 << -1;
    // The largest int, 2147483647, divided by 7 is 306783378, and 7 times that is 2147483646,
    // which still fits. One more week would not. In the row above, 100000000 months would be
    // 3100000000 days, which is too many for an int.
    QTest::newRow("largest weeks that fit") << std::numeric_limits<int>::max() / 7 << 2 << 1 << 1 << (std::numeric_limits<int>::max() / 7) * 7
                                            << 1;
    QTest::newRow("negative age") << -3 << 1 << std::numeric_limits<int>::min() << 3 << -1 << -1;
}

void ExpireCollectionAttributeTest::daysToExpire()
{
    QFETCH(int, unreadAge);
    QFETCH(int, unreadUnits);
    QFETCH(int, readAge);
    QFETCH(int, readUnits);
    QFETCH(int, unreadDays);
    QFETCH(int, readDays);

    QByteArray record(30, '\0');
    QDataStream stream(&record, QIODevice::WriteOnly);
    // The casts fix the width of each value in the record; a plain -1 would be written as 4 bytes
    // instead of 8. The stored form has units before age and read before unread, the reverse of
    // the columns above.
    stream << qint64(-1) << qint32(0) << qint32(readUnits) << qint32(readAge) << qint32(unreadUnits) << qint32(unreadAge) << true << false;
    ExpireCollectionAttribute attribute;
    attribute.deserialize(record);

    int unread = 0;
    int read = 0;
    // Unread comes first in the argument list. Both parameters are plain int references, so
    // swapping them would compile and silently exchange the results.
    attribute.daysToExpire(unread, read);
    QCOMPARE(unread, unreadDays);
    QCOMPARE(read, readDays);

    // The settings must take over the checked day counts, including -1 for ages that overflow or
    // are negative, and not multiply age by units on their own.
    CollectionExpirySettings settings;
    settings.convertFromExpireCollectionAttribute(&attribute);
    QCOMPARE(settings.daysToExpireUnread, unreadDays);
    QCOMPARE(settings.daysToExpireRead, readDays);
}

// Uses one settings object for all three conversions. A null attribute is allowed and leaves it
// invalid, with -1 days; the later calls then have to replace the values already there.
void ExpireCollectionAttributeTest::settingsFromAttribute()
{
    CollectionExpirySettings settings;
    settings.convertFromExpireCollectionAttribute(nullptr);
    QVERIFY(!settings.isValid());
    QCOMPARE(settings.daysToExpireRead, -1);

    ExpireCollectionAttribute attribute;
    attribute.deserialize(fullRecord);
    settings.convertFromExpireCollectionAttribute(&attribute);
    QVERIFY(settings.expiryGloballyOn);
    // The flag has the opposite sense on the two sides: the attribute says that only messages with
    // a valid date expire, the settings say that those with an invalid date expire too. True in
    // fullRecord therefore becomes false here, and clearing it below turns this one on.
    QVERIFY(!settings.expiryMessagesWithInvalidDate);
    QCOMPARE(settings.daysToExpireUnread, 21);
    QCOMPARE(settings.daysToExpireRead, 62);
    // The units are kept next to the finished day counts: unread units 2 with 21 days, read units
    // 3 with 62 days.
    QCOMPARE(settings.mUnreadExpireUnits, 2);
    QCOMPARE(settings.mReadExpireUnits, 3);
    QCOMPARE(settings.mExpireAction, 1);
    QCOMPARE(settings.mExpireToFolderId, 0x0102030405060708LL);

    attribute.setExpireMessagesWithValidDate(false);
    settings.convertFromExpireCollectionAttribute(&attribute);
    QVERIFY(settings.expiryMessagesWithInvalidDate);
}

// The two flags alone do not make settings valid, since they say nothing about when or where to
// expire. Any one of the other six fields is enough once it differs from its default.
void ExpireCollectionAttributeTest::settingsValidity_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("valid");
    QTest::newRow("defaults") << QString() << false;
    QTest::newRow("only the switch") << u"expiryGloballyOn"_s << false;
    QTest::newRow("only the invalid-date flag") << u"expiryMessagesWithInvalidDate"_s << false;
    QTest::newRow("read days") << u"daysToExpireRead"_s << true;
    QTest::newRow("unread days") << u"daysToExpireUnread"_s << true;
    QTest::newRow("unread units") << u"mUnreadExpireUnits"_s << true;
    QTest::newRow("read units") << u"mReadExpireUnits"_s << true;
    QTest::newRow("action") << u"mExpireAction"_s << true;
    QTest::newRow("destination") << u"mExpireToFolderId"_s << true;
}

void ExpireCollectionAttributeTest::settingsValidity()
{
    QFETCH(QString, field);
    QFETCH(bool, valid);
    // Each row changes at most one field. The numbers assigned below matter only in that they
    // differ from the defaults, which are -1 for the days and the destination and 0 for the units
    // and the action.
    CollectionExpirySettings settings;
    if (field == "expiryGloballyOn"_L1) {
        settings.expiryGloballyOn = true;
    } else if (field == "expiryMessagesWithInvalidDate"_L1) {
        settings.expiryMessagesWithInvalidDate = true;
    } else if (field == "daysToExpireRead"_L1) {
        settings.daysToExpireRead = 7;
    } else if (field == "daysToExpireUnread"_L1) {
        settings.daysToExpireUnread = 7;
    } else if (field == "mUnreadExpireUnits"_L1) {
        settings.mUnreadExpireUnits = 1;
    } else if (field == "mReadExpireUnits"_L1) {
        settings.mReadExpireUnits = 1;
    } else if (field == "mExpireAction"_L1) {
        settings.mExpireAction = 1;
    } else if (field == "mExpireToFolderId"_L1) {
        settings.mExpireToFolderId = 12;
    }
    QCOMPARE(settings.isValid(), valid);
}

// The texts are compared exactly, with the space at each end. The two types print in different
// orders: the attribute has the unread age before the read age, the settings have the read days
// first.
void ExpireCollectionAttributeTest::debugOutput()
{
    ExpireCollectionAttribute attribute;
    QCOMPARE(debugText(attribute), u" mExpireMessages false mUnreadExpireAge 28 mReadExpireAge 14 mUnreadExpireUnits 0 mReadExpireUnits 0"
                                   " mExpireAction 0 mExpireToFolderId -1 mExpireMessagesWithValidDate false "_s);
    CollectionExpirySettings settings;
    QCOMPARE(debugText(settings), u" expiryGloballyOn false expiryMessagesWithInvalidDate false daysToExpireRead -1 daysToExpireUnread -1"
                                  " mUnreadExpireUnits 0 mReadExpireUnits 0 mExpireAction 0 mExpireToFolderId -1 "_s);
}

void ExpireCollectionAttributeTest::registeredWithFactory()
{
    // Registered when the library was loaded, before any code of this test ran.
    QVERIFY(Ombrel::AttributeFactory::isRegistered("expirationcollectionattribute"_ba));
    QVERIFY(Ombrel::AttributeFactory::isRegistered(Ombrel::NewMailNotifierAttribute().type()));
    std::unique_ptr<Ombrel::Attribute> created(Ombrel::AttributeFactory::createAttribute("expirationcollectionattribute"_ba));
    // The cast shows that the factory made the real type and not some generic attribute. It also
    // gives null for a null pointer, so a factory that returned nothing fails here as well.
    QVERIFY(dynamic_cast<ExpireCollectionAttribute *>(created.get()));
}

void ExpireCollectionAttributeTest::storedOnFolderComesBackTyped()
{
    auto *store = Ombrel::Store::instance();
    // The store is shared by the whole process, so it is emptied first to keep folders from other
    // code out of this test.
    store->reset();
    const Ombrel::Collection top = store->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
    Ombrel::Collection folder;
    folder.setParentCollection(top);
    folder.setName(u"Old"_s);
    // The attribute is attached to the folder and filled in place, so this has to happen before
    // the folder is handed to the store.
    auto *attribute = folder.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing);
    attribute->deserialize(fullRecord);
    // The returned collection replaces the local one, because its id is needed for the lookup that
    // follows.
    folder = store->addCollection(folder);

    // Fetching the folder again makes the check read what the store holds, not the local object
    // filled above.
    const Ombrel::Collection stored = store->collection(folder.id());
    const auto *read = stored.attribute<ExpireCollectionAttribute>();
    // The typed lookup gives null when the attribute is missing, and this check leaves the test
    // before the pointer is used.
    QVERIFY(read);
    QVERIFY(read->isAutoExpire());
    QCOMPARE(read->serialized(), fullRecord);
}

TRAVIK_TEST_GUILESS_MAIN(ExpireCollectionAttributeTest)

#include "expirecollectionattributetest.moc"
