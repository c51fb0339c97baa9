#pragma once

#include "kernel/dialogsize_p.h"

namespace Travik
{
// The missing-resource dialogs open at 500 by 300 and then at the size they
// had when last closed, kept per dialog in the state configuration under
// groupName (saved with saveDialogSize).
inline void restoreDialogSize(QDialog *dialog, const QString &groupName)
{
    restoreDialogSize(dialog, groupName, QSize(500, 300));
}
}
