#pragma once

#include "zvconfig/zvconfig_export.h"

// Window sizes kept in a configuration group.
//
// The group gets the key "Size" (width,height of the normal window) and, while
// the window is maximized, "Maximized"=true (the normal size is then left as
// it was). Restoring applies the stored size, clamped to the available area of
// the window's screen, and the maximized state; a group without a stored size
// leaves the window as it is.

#include "zvconfig/zvconfiggroup.h"

class QWidget;
class QWindow;

namespace ZvWindowConfig
{
ZVCONFIG_EXPORT void saveWindowSize(const QWindow *window, ZvConfigGroup &config, ZvConfig::WriteConfigFlags options = ZvConfig::Normal);
ZVCONFIG_EXPORT void restoreWindowSize(QWindow *window, const ZvConfigGroup &config);

// The same for a top-level widget (its native window need not exist).
ZVCONFIG_EXPORT void saveWindowSize(const QWidget *widget, ZvConfigGroup &config, ZvConfig::WriteConfigFlags options = ZvConfig::Normal);
ZVCONFIG_EXPORT void restoreWindowSize(QWidget *widget, const ZvConfigGroup &config);
}
