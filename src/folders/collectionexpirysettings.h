#pragma once

#include "travik_export.h"

#include "folders/expirecollectionattribute.h"

class QDebug;

namespace Travik
{
// A folder's expiry settings as a plain value, ages counted in days.
class TRAVIK_EXPORT CollectionExpirySettings
{
public:
    bool expiryGloballyOn = false;
    bool expiryMessagesWithInvalidDate = false;
    int daysToExpireRead = -1;
    int daysToExpireUnread = -1;
    int mUnreadExpireUnits = ExpireCollectionAttribute::UnitsNever;
    int mReadExpireUnits = ExpireCollectionAttribute::UnitsNever;
    int mExpireAction = ExpireCollectionAttribute::ActionDelete;
    qint64 mExpireToFolderId = -1;

    // Fills the settings from the attribute; does nothing for null.
    void convertFromExpireCollectionAttribute(const ExpireCollectionAttribute *attribute);
    // Whether anything but the two flags differs from the defaults.
    [[nodiscard]] bool isValid() const;
};

TRAVIK_EXPORT QDebug operator<<(QDebug debug, const CollectionExpirySettings &settings);
}
