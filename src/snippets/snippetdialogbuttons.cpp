/*
 * Builds one ready-wired button row for a dialog, so that a click on either button ends the dialog
 * through its own accept or reject slot.
 */
#include "snippets/snippetdialogbuttons_p.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
QDialogButtonBox *makeOkCancelButtons(QDialog *dialog)
{
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(u"button"_s);
    QPushButton *okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setDefault(true);
    // Ctrl+Return also works while a multi-line editor has the focus and takes plain Return for
    // itself.
    okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttonBox;
}
}
