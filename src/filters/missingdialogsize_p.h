#pragma once

#include <QString>

class QDialog;

namespace Travik
{
// The missing-resource dialogs open at 500 by 300 and then at the size they
// had when last closed, kept per dialog in the state configuration under
// groupName.
void restoreDialogSize(QDialog *dialog, const QString &groupName);
void saveDialogSize(QDialog *dialog, const QString &groupName);
}
