/*
 * Holds a folder's mail expiry rule, stores it as a binary record, and turns it into the settings
 * an expiry run works with. A record enters through deserialize(), which takes the numbers as they
 * come. The range checks sit in some of the setters and in daysForAge(), which gives -1 for
 * whatever it cannot turn into days. convertFromExpireCollectionAttribute() then copies the rule,
 * with ages already in days, into CollectionExpirySettings. The attribute type is registered with
 * the attribute factory while the library loads.
 */
#include "folders/expirecollectionattribute.h"
#include "folders/collectionexpirysettings.h"

#include "ombrel/newmailnotifierattribute.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>

#include <limits>

using namespace Travik;

ExpireCollectionAttribute::ExpireCollectionAttribute() = default;

ExpireCollectionAttribute::~ExpireCollectionAttribute() = default;

QByteArray ExpireCollectionAttribute::type() const
{
    static const QByteArray typeName = QByteArrayLiteral("expirationcollectionattribute");
    return typeName;
}

ExpireCollectionAttribute *ExpireCollectionAttribute::clone() const
{
    // A field-for-field copy, not one through the setters: those refuse
    // negative ages and some units that a stored record may hold, and a copy
    // that fell back to the default ages would expire mail the folder's own
    // record keeps ("never" for a negative age).
    return new ExpireCollectionAttribute(*this);
}

QByteArray ExpireCollectionAttribute::serialized() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    // The order and widths here are the record format, and deserialize() must read the same
    // sequence. The casts pin five of the fields to four bytes each, whatever type the members
    // have.
    stream << mExpireToFolderId << qint32(mExpireAction) << qint32(mReadExpireUnits) << qint32(mReadExpireAge)
           << qint32(mUnreadExpireUnits) << qint32(mUnreadExpireAge) << mExpireMessages << mExpireMessagesWithValidDate;
    return data;
}

void ExpireCollectionAttribute::deserialize(const QByteArray &data)
{
    QDataStream stream(data);
    stream.setByteOrder(QDataStream::BigEndian);
    // Read through qint32 locals so that each takes exactly the four bytes serialized() wrote.
    // QDataStream yields zero or false once the data runs out, so a record that ends early, or an
    // empty one, leaves automatic expiry off.
    qint32 action = 0;
    qint32 readUnits = 0;
    qint32 readAge = 0;
    qint32 unreadUnits = 0;
    qint32 unreadAge = 0;
    stream >> mExpireToFolderId >> action >> readUnits >> readAge >> unreadUnits >> unreadAge >> mExpireMessages
        >> mExpireMessagesWithValidDate;
    mExpireAction = action;
    mReadExpireUnits = readUnits;
    mReadExpireAge = readAge;
    mUnreadExpireUnits = unreadUnits;
    mUnreadExpireAge = unreadAge;
}

bool ExpireCollectionAttribute::isAutoExpire() const
{
    return mExpireMessages;
}

void ExpireCollectionAttribute::setAutoExpire(bool enabled)
{
    mExpireMessages = enabled;
}

int ExpireCollectionAttribute::unreadExpireAge() const
{
    return mUnreadExpireAge;
}

void ExpireCollectionAttribute::setUnreadExpireAge(int age)
{
    // A negative age is ignored and the earlier one stays; zero is accepted.
    if (age >= 0) {
        mUnreadExpireAge = age;
    }
}

int ExpireCollectionAttribute::readExpireAge() const
{
    return mReadExpireAge;
}

void ExpireCollectionAttribute::setReadExpireAge(int age)
{
    if (age >= 0) {
        mReadExpireAge = age;
    }
}

ExpireCollectionAttribute::ExpireUnits ExpireCollectionAttribute::unreadExpireUnits() const
{
    // The stored number may match no enumerator, since deserialize() does not check it, so a
    // switch over the result needs a default branch.
    return ExpireUnits(mUnreadExpireUnits);
}

void ExpireCollectionAttribute::setUnreadExpireUnits(ExpireUnits units)
{
    // The cast to unsigned lets one comparison refuse both ends: -1 becomes 4294967295, far above
    // the limit. A refused unit leaves the earlier one in place.
    if (uint(units) <= uint(UnitsMonths)) {
        mUnreadExpireUnits = units;
    }
}

ExpireCollectionAttribute::ExpireUnits ExpireCollectionAttribute::readExpireUnits() const
{
    return ExpireUnits(mReadExpireUnits);
}

void ExpireCollectionAttribute::setReadExpireUnits(ExpireUnits units)
{
    // 4 is taken here (and only here); every computation reads it as "never".
    if (uint(units) <= 4U) {
        mReadExpireUnits = units;
    }
}

ExpireCollectionAttribute::ExpireAction ExpireCollectionAttribute::expireAction() const
{
    return ExpireAction(mExpireAction);
}

void ExpireCollectionAttribute::setExpireAction(ExpireAction action)
{
    mExpireAction = action;
}

qint64 ExpireCollectionAttribute::expireToFolderId() const
{
    return mExpireToFolderId;
}

void ExpireCollectionAttribute::setExpireToFolderId(qint64 id)
{
    mExpireToFolderId = id;
}

bool ExpireCollectionAttribute::expireMessagesWithValidDate() const
{
    return mExpireMessagesWithValidDate;
}

void ExpireCollectionAttribute::setExpireMessagesWithValidDate(bool valid)
{
    mExpireMessagesWithValidDate = valid;
}

// Converts an age to days, with -1 meaning "never": 2 weeks give 14 and 3 months give 93, as a
// month counts as 31 days. An age of zero gives 0, which is not the same as never.
int ExpireCollectionAttribute::daysForAge(int age, int units)
{
    qint64 perUnit = 0;
    switch (units) {
    case UnitsDays:
        perUnit = 1;
        break;
    case UnitsWeeks:
        perUnit = 7;
        break;
    case UnitsMonths:
        perUnit = 31;
        break;
    default:
        return -1;
    }
    // Stored records are read without checks, so the age may be anything: a
    // day count an int cannot hold, or a negative one, means no expiry rather
    // than a wrapped-around age.
    const qint64 days = qint64(age) * perUnit;
    // For example, 100000000 months make 3100000000 days, above the int maximum of 2147483647, so
    // the result is -1.
    if (days < 0 || days > std::numeric_limits<int>::max()) {
        return -1;
    }
    return int(days);
}

// Unread comes first; both parameters are int references, so swapped arguments would compile
// unnoticed. The ages are computed even when automatic expiry is off, so callers have to ask
// isAutoExpire() as well.
void ExpireCollectionAttribute::daysToExpire(int &unreadDays, int &readDays) const
{
    unreadDays = daysForAge(mUnreadExpireAge, mUnreadExpireUnits);
    readDays = daysForAge(mReadExpireAge, mReadExpireUnits);
}

bool ExpireCollectionAttribute::operator==(const ExpireCollectionAttribute &other) const
{
    // Compares the fields as stored, not the resulting days: 1 week and 7 days differ here
    // although both expire after 7 days.
    return mExpireMessages == other.mExpireMessages && mUnreadExpireAge == other.mUnreadExpireAge
        && mReadExpireAge == other.mReadExpireAge && mUnreadExpireUnits == other.mUnreadExpireUnits
        && mReadExpireUnits == other.mReadExpireUnits && mExpireAction == other.mExpireAction
        && mExpireToFolderId == other.mExpireToFolderId && mExpireMessagesWithValidDate == other.mExpireMessagesWithValidDate;
}

namespace
{
QLatin1String boolText(bool value)
{
    return value ? QLatin1String("true") : QLatin1String("false");
}
}

QDebug Travik::operator<<(QDebug debug, const ExpireCollectionAttribute &attribute)
{
    // Gives the caller's stream its own spacing and quoting back on return, as nospace() and
    // noquote() change them.
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << " mExpireMessages " << boolText(attribute.isAutoExpire()) << " mUnreadExpireAge "
                              << attribute.unreadExpireAge() << " mReadExpireAge " << attribute.readExpireAge()
                              << " mUnreadExpireUnits " << int(attribute.unreadExpireUnits()) << " mReadExpireUnits "
                              << int(attribute.readExpireUnits()) << " mExpireAction " << int(attribute.expireAction())
                              << " mExpireToFolderId " << attribute.expireToFolderId()
                              << " mExpireMessagesWithValidDate " << boolText(attribute.expireMessagesWithValidDate());
    return debug;
}

void CollectionExpirySettings::convertFromExpireCollectionAttribute(const ExpireCollectionAttribute *attribute)
{
    // Without an attribute the settings keep the values they had.
    if (!attribute) {
        return;
    }
    // These are final day counts. The units copied below only record how the age was entered and
    // must not be applied again: 2 weeks arrive as 14 together with the weeks unit.
    attribute->daysToExpire(daysToExpireUnread, daysToExpireRead);
    expiryGloballyOn = attribute->isAutoExpire();
    mReadExpireUnits = attribute->readExpireUnits();
    mUnreadExpireUnits = attribute->unreadExpireUnits();
    mExpireAction = attribute->expireAction();
    mExpireToFolderId = attribute->expireToFolderId();
    // The two flags have opposite senses, hence the negation.
    expiryMessagesWithInvalidDate = !attribute->expireMessagesWithValidDate();
}

// Tells whether at least one of six fields differs from a default-constructed object; it does not
// check ranges. The two flags are left out, so settings that differ in expiryGloballyOn alone
// still count as not valid.
bool CollectionExpirySettings::isValid() const
{
    const CollectionExpirySettings defaults;
    return daysToExpireRead != defaults.daysToExpireRead || daysToExpireUnread != defaults.daysToExpireUnread
        || mUnreadExpireUnits != defaults.mUnreadExpireUnits || mReadExpireUnits != defaults.mReadExpireUnits
        || mExpireAction != defaults.mExpireAction || mExpireToFolderId != defaults.mExpireToFolderId;
}

QDebug Travik::operator<<(QDebug debug, const CollectionExpirySettings &settings)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << " expiryGloballyOn " << boolText(settings.expiryGloballyOn)
                              << " expiryMessagesWithInvalidDate " << boolText(settings.expiryMessagesWithInvalidDate)
                              << " daysToExpireRead " << settings.daysToExpireRead << " daysToExpireUnread "
                              << settings.daysToExpireUnread << " mUnreadExpireUnits " << settings.mUnreadExpireUnits
                              << " mReadExpireUnits " << settings.mReadExpireUnits << " mExpireAction "
                              << settings.mExpireAction << " mExpireToFolderId " << settings.mExpireToFolderId;
    return debug;
}

void Travik::registerFolderAttributes()
{
    Ombrel::AttributeFactory::registerAttribute<ExpireCollectionAttribute>();
    Ombrel::AttributeFactory::registerAttribute<Ombrel::NewMailNotifierAttribute>();
}

// The factory keeps its registry in a function-local static, so registering
// while the library is being loaded does not depend on the order in which
// static objects of different files are set up.
namespace
{
// The macro below pastes the function's name into an identifier, so it needs a plain, unqualified
// name and a function without arguments.
void registerFolderAttributesOnLoad()
{
    Travik::registerFolderAttributes();
}
}
// Runs during static initialisation, normally before main() creates an application object, so the
// registration must not depend on one.
Q_CONSTRUCTOR_FUNCTION(registerFolderAttributesOnLoad)
