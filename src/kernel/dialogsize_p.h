#pragma once

#include <QSize>
#include <QString>

class QDialog;

namespace Travik
{
// Dialogs that keep their size: the built-in size first, then the size
// stored in the state configuration's group over it.
void restoreDialogSize(QDialog *dialog, const QString &groupName, const QSize &builtInSize);
// Stores the dialog's size in the group and writes it to disk.
void saveDialogSize(QDialog *dialog, const QString &groupName);
}
