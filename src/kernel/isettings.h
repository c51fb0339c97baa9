#pragma once

#include "travik_export.h"

#include <QStringList>

namespace Travik
{
// Host settings the library reads (and, for the last selected folder, writes).
// Implemented by the host and registered with Kernel::self().
class TRAVIK_EXPORT ISettings
{
public:
    virtual ~ISettings();

    // Show the menu of drop actions after a drag and drop in a folder tree.
    virtual bool dropMenuEnabled() const = 0;
    // Expiry leaves messages marked important, to-act or watched alone.
    virtual bool keepFlaggedMailFromExpiry() const = 0;
    // Quota use in percent from which the folder tree warns.
    virtual double quotaWarningThreshold() const = 0;
    // Folder last chosen in a folder selection dialog; negative means none.
    virtual qint64 lastSelectedFolderId() const = 0;
    virtual void setLastSelectedFolderId(qint64 id) = 0;
    // Names of the user's custom reply and forward templates.
    virtual QStringList customTemplateNames() const = 0;
};
}
