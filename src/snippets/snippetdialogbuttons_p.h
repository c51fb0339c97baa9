#pragma once

class QDialog;
class QDialogButtonBox;

namespace Travik
{
// OK (default, Ctrl+Return, accepts) and Cancel (rejects), object name
// "button", as the snippet dialogs lay them out.
QDialogButtonBox *makeOkCancelButtons(QDialog *dialog);
}
