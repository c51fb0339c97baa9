/*
 * Wraps the filter file chooser in a modal OK/Cancel dialog. The constructor builds the chooser
 * from the settings path and ties its enableOkButton signal to the OK button, while chosenFiles
 * and setStartFolder pass straight through to it. The size is restored on construction and saved
 * on destruction under one shared key.
 */
#include "filters/selectthunderbirdfilterfilesdialog.h"

#include "filters/missingdialogsize_p.h"
#include "filters/selectthunderbirdfilterfileswidget.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
const QString kSizeGroup = QStringLiteral("SelectThunderbirdFilterFilesDialog");
}

SelectThunderbirdFilterFilesDialog::SelectThunderbirdFilterFilesDialog(const QString &settingsPath, QWidget *parent)
    : QDialog(parent)
    , mWidget(new SelectThunderbirdFilterFilesWidget(settingsPath, this))
{
    setWindowTitle(zvTrc("@title:window", "Select thunderbird filter files"));
    setModal(true);
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addWidget(mWidget);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonbox"));
    QPushButton *okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setDefault(true);
    okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    // OK starts disabled because the connection below hears only later changes, and a new chooser
    // has neither a file nor a selection.
    okButton->setEnabled(false);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mWidget, &SelectThunderbirdFilterFilesWidget::enableOkButton, okButton, &QPushButton::setEnabled);
    mainLayout->addWidget(buttonBox);

    restoreDialogSize(this, kSizeGroup);
}

SelectThunderbirdFilterFilesDialog::~SelectThunderbirdFilterFilesDialog()
{
    // Saving here covers OK, Cancel and closing alike, and the child widgets still exist at this
    // point.
    saveDialogSize(this, kSizeGroup);
}

QStringList SelectThunderbirdFilterFilesDialog::chosenFiles() const
{
    return mWidget->chosenFiles();
}

void SelectThunderbirdFilterFilesDialog::setStartFolder(const QUrl &url)
{
    mWidget->setStartFolder(url);
}
