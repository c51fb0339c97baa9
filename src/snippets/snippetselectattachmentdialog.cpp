/*
 * Lets the user edit a snippet's attachment list in three layers: a list editor, a widget that
 * holds it, and a dialog that adds the buttons. The string list passes unchanged through
 * setAttachments() down to the editor and comes back through attachments(), so the editor holds
 * the only copy. Adding goes through the replaceable file chooser, and renaming an entry opens a
 * further dialog on top of this one.
 */
#include "snippets/snippetselectattachmentdialog.h"

#include "snippets/snippetcustomfileattachmentnamedialog.h"
#include "snippets/snippetdialogs_p.h"
#include "snippets/snippetdialogbuttons_p.h"

#include "kernel/dialogsize_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvinputdialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
namespace
{
const QString SnippetSelectAttachmentDialogSizeGroup = u"SnippetSelectAttachmentDialog"_s;
}

SnippetSelectorWidget::SnippetSelectorWidget(QWidget *parent)
    : Halvex::SimpleStringListEditor(parent, ButtonCodes(Add | Remove | Custom), QString(), QString(), QString(),
                                     QString())
{
    setRemoveDialogLabel(zvTr("Do you want to delete selected attachment?"));
}

SnippetSelectorWidget::~SnippetSelectorWidget() = default;

void SnippetSelectorWidget::addFileEntries()
{
    const QStringList files = SnippetDialogs::chooseFiles(this, zvTrc("@title:window", "Select Attachments"));
    // A cancelled chooser gives an empty list, and the entries then stay as they are.
    if (!files.isEmpty()) {
        appendStringList(files);
    }
}

QString SnippetSelectorWidget::customizeEntry(QWidget *parent, const QString &text)
{
    // The dialog runs a nested event loop, in which its parent may be destroyed and take it along.
    // The guarded pointer is then null, so the text is not read from a dead object, the original
    // text is returned and the delete does nothing.
    QPointer<SnippetCustomFileAttachmentNameDialog> dlg = new SnippetCustomFileAttachmentNameDialog(parent);
    dlg->setText(text);
    QString result = text;
    if (ZvDialogRunner::exec(dlg) == QDialog::Accepted && dlg) {
        result = dlg->text();
    }
    delete dlg;
    return result;
}

SnippetSelectAttachmentWidget::SnippetSelectAttachmentWidget(QWidget *parent)
    : QWidget(parent)
    , mEditor(new SnippetSelectorWidget(this))
{
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(u"mainLayout"_s);
    mainLayout->setContentsMargins({});
    mEditor->setObjectName(u"editor"_s);
    mEditor->listWidget()->setAccessibleName(zvTrc("@info accessible name of the list of a snippet's files", "Attachments"));
    mainLayout->addWidget(mEditor);
}

SnippetSelectAttachmentWidget::~SnippetSelectAttachmentWidget() = default;

void SnippetSelectAttachmentWidget::setAttachments(const QStringList &lst)
{
    mEditor->setStringList(lst);
}

QStringList SnippetSelectAttachmentWidget::attachments() const
{
    return mEditor->stringList();
}

SnippetSelectAttachmentDialog::SnippetSelectAttachmentDialog(QWidget *parent)
    : QDialog(parent)
    , mAttachmentWidget(new SnippetSelectAttachmentWidget(this))
{
    setWindowTitle(zvTrc("@title:window", "Select Attachments"));
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(u"mainLayout"_s);
    mAttachmentWidget->setObjectName(u"attachmentwidget"_s);
    mainLayout->addWidget(mAttachmentWidget);
    mainLayout->addWidget(makeOkCancelButtons(this));
    restoreDialogSize(this, SnippetSelectAttachmentDialogSizeGroup, QSize(300, 350));
}

SnippetSelectAttachmentDialog::~SnippetSelectAttachmentDialog()
{
    // Saving in the destructor keeps the size whether the dialog was accepted or cancelled.
    saveDialogSize(this, SnippetSelectAttachmentDialogSizeGroup);
}

void SnippetSelectAttachmentDialog::setAttachments(const QStringList &lst)
{
    mAttachmentWidget->setAttachments(lst);
}

QStringList SnippetSelectAttachmentDialog::attachments() const
{
    return mAttachmentWidget->attachments();
}
}
