/*
 * Lets the user type an attachment's file name and insert variables into it from a menu. The
 * widget holds the line edit, which is the only place the name is kept, and the dialog wraps that
 * widget with OK and Cancel and remembers its own size. Text passes straight through from the
 * dialog to the line edit and back, without any check on the way.
 */
#include "snippets/snippetcustomfileattachmentnamedialog.h"

#include "snippets/snippetdialogbuttons_p.h"

#include "kernel/dialogsize_p.h"
#include "kernel/widgetaccess_p.h"

#include "drafna/convertsnippetvariablemenu.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
namespace
{
// The constructor and destructor must use the same group, or the saved size would not be found
// again.
const QString SnippetCustomFileAttachmentNameDialogSizeGroup = u"SnippetCustomFileAttachmentNameDialog"_s;
}

SnippetCustomFileAttachmentNameWidget::SnippetCustomFileAttachmentNameWidget(QWidget *parent)
    : QWidget(parent)
    , mLineEdit(new QLineEdit(this))
{
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(u"mainLayout"_s);
    mainLayout->setContentsMargins({});

    auto *lineEditLayout = new QHBoxLayout;
    lineEditLayout->setObjectName(u"lineEditLayout"_s);
    lineEditLayout->setContentsMargins({});
    mainLayout->addLayout(lineEditLayout);
    auto *label = new QLabel(zvTrc("@label:textbox", "Filename:"), this);
    label->setObjectName(u"label"_s);
    lineEditLayout->addWidget(label);
    mLineEdit->setObjectName(u"mLineEdit"_s);
    lineEditLayout->addWidget(mLineEdit);
    labelField(label, mLineEdit);

    auto *convertMenuLayout = new QHBoxLayout;
    convertMenuLayout->setObjectName(u"convertMenuLayout"_s);
    convertMenuLayout->setContentsMargins({});
    mainLayout->addLayout(convertMenuLayout);
    // The stretch before the button takes up the spare width and pushes the button to the end of
    // the row.
    convertMenuLayout->addStretch(1);
    auto *selectVariable = new QPushButton(zvTrc("@action:button", "Insert Variables"), this);
    selectVariable->setObjectName(u"selectVariable"_s);
    convertMenuLayout->addWidget(selectVariable);
    // The menu is given the line edit, which exists by now because the initializer list creates
    // it.
    mConvertMenu = new Drafna::ConvertSnippetVariableMenu(true, mLineEdit, this);
    mConvertMenu->setObjectName(u"mConvertMenu"_s);
    selectVariable->setMenu(mConvertMenu->menu());
    connect(mConvertMenu, &Drafna::ConvertSnippetVariableMenu::insertVariable, this,
            [this](Drafna::ConvertSnippetVariablesUtil::VariableType type) {
                // QLineEdit::insert() puts the variable at the cursor and replaces selected text,
                // so the rest of the name stays.
                mLineEdit->insert(Drafna::ConvertSnippetVariablesUtil::snippetVariableFromEnum(type));
            });
    // Takes up the spare height, so that both rows stay at the top when the dialog is enlarged.
    mainLayout->addStretch(1);
}

SnippetCustomFileAttachmentNameWidget::~SnippetCustomFileAttachmentNameWidget() = default;

void SnippetCustomFileAttachmentNameWidget::setText(const QString &str)
{
    mLineEdit->setText(str);
}

QString SnippetCustomFileAttachmentNameWidget::text() const
{
    return mLineEdit->text();
}

SnippetCustomFileAttachmentNameDialog::SnippetCustomFileAttachmentNameDialog(QWidget *parent)
    : QDialog(parent)
    , mCustomWidget(new SnippetCustomFileAttachmentNameWidget(this))
{
    setWindowTitle(zvTrc("@title:window", "Customize File Name Attachment"));
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(u"mainLayout"_s);
    mCustomWidget->setObjectName(u"mCustomWidget"_s);
    mainLayout->addWidget(mCustomWidget);
    mainLayout->addWidget(makeOkCancelButtons(this));
    restoreDialogSize(this, SnippetCustomFileAttachmentNameDialogSizeGroup, QSize(500, 150));
}

// Runs however the dialog was closed, so the size is saved after Cancel too. The window is still
// intact here, as the QDialog part is destroyed only after this body.
SnippetCustomFileAttachmentNameDialog::~SnippetCustomFileAttachmentNameDialog()
{
    saveDialogSize(this, SnippetCustomFileAttachmentNameDialogSizeGroup);
}

void SnippetCustomFileAttachmentNameDialog::setText(const QString &str)
{
    mCustomWidget->setText(str);
}

// Returns what stands in the line edit, also after Cancel; callers have to look at the dialog's
// result before they use it.
QString SnippetCustomFileAttachmentNameDialog::text() const
{
    return mCustomWidget->text();
}
}
