#pragma once

#include "travik_export.h"

#include "ombrel/attribute.h"

#include <QtGlobal>

class QDebug;

namespace Travik
{
// A folder's expiry settings as the storage service keeps them on the folder.
//
// Stored form (type name "expirationcollectionattribute"): 30 bytes,
// big-endian, no header: destination folder id (8 bytes), action, read
// units, read age, unread units, unread age (4 bytes each, signed), then the
// switch and the valid-date flag (one byte each, 0 or 1).
class TRAVIK_EXPORT ExpireCollectionAttribute : public Ombrel::Attribute
{
public:
    // Both enumerations are 32-bit like the stored record, so that any value
    // read from a record is a defined value of its type: units outside 1 to 3
    // mean no expiry, and any action other than delete moves.
    enum ExpireUnits : qint32 {
        UnitsNever = 0,
        UnitsDays = 1,
        UnitsWeeks = 2,
        UnitsMonths = 3,
    };
    enum ExpireAction : qint32 {
        ActionDelete = 0,
        ActionMove = 1,
    };

    ExpireCollectionAttribute();

    QByteArray type() const override;
    ~ExpireCollectionAttribute() override;
    // A copy equal to this one in every stored field.
    ExpireCollectionAttribute *clone() const override;
    QByteArray serialized() const override;
    // Reads the stored form as it is, without range checks; bytes missing at
    // the end read as zero.
    void deserialize(const QByteArray &data) override;

    [[nodiscard]] bool isAutoExpire() const;
    void setAutoExpire(bool enabled);
    [[nodiscard]] int unreadExpireAge() const;
    // Negative ages are refused (the age stays as it was).
    void setUnreadExpireAge(int age);
    [[nodiscard]] int readExpireAge() const;
    void setReadExpireAge(int age);
    [[nodiscard]] ExpireUnits unreadExpireUnits() const;
    // Takes units 0 to 3; other values leave the units as they were.
    void setUnreadExpireUnits(ExpireUnits units);
    [[nodiscard]] ExpireUnits readExpireUnits() const;
    // Takes units 0 to 4 (4 reads as no expiry); other values are refused.
    void setReadExpireUnits(ExpireUnits units);
    [[nodiscard]] ExpireAction expireAction() const;
    void setExpireAction(ExpireAction action);
    [[nodiscard]] qint64 expireToFolderId() const;
    void setExpireToFolderId(qint64 id);
    [[nodiscard]] bool expireMessagesWithValidDate() const;
    void setExpireMessagesWithValidDate(bool valid);

    // The ages in days (days 1, weeks 7, months 31 per unit); -1 for units
    // that mean no expiry and for results outside the range of an int.
    void daysToExpire(int &unreadDays, int &readDays) const;
    // Days for an age in the given units, by the same rule.
    [[nodiscard]] static int daysForAge(int age, int units);

    bool operator==(const ExpireCollectionAttribute &other) const;

private:
    bool mExpireMessages = false;
    int mUnreadExpireAge = 28;
    int mReadExpireAge = 14;
    int mUnreadExpireUnits = UnitsNever;
    int mReadExpireUnits = UnitsNever;
    int mExpireAction = ActionDelete;
    qint64 mExpireToFolderId = -1;
    bool mExpireMessagesWithValidDate = false;
};

TRAVIK_EXPORT QDebug operator<<(QDebug debug, const ExpireCollectionAttribute &attribute);

// Registers the folder attribute types the library reads (this one and the
// new-mail notifier's) with the storage client's attribute factory. Runs when
// the library is loaded; calling it again does no harm.
TRAVIK_EXPORT void registerFolderAttributes();
}
