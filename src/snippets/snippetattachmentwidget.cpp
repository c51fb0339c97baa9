/*
 * Shows a snippet's attachments as one comma-separated line and lets a dialog change them. The
 * line edit's text is the only state: the dialog's list is split from it and, once accepted,
 * joined back into it. The wasChanged() signal is emitted here for accepted dialogs only, not for
 * setText() or clear().
 */
#include "snippets/snippetattachmentwidget.h"

#include "snippets/snippetselectattachmentdialog.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvinputdialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
class TRAVIK_NO_EXPORT SnippetAttachmentWidget::Private
{
public:
    QLineEdit *lineEdit = nullptr;
};

SnippetAttachmentWidget::SnippetAttachmentWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(u"layout"_s);
    layout->setContentsMargins({});

    d->lineEdit = new QLineEdit(this);
    d->lineEdit->setObjectName(u"lineedit"_s);
    d->lineEdit->setReadOnly(true);
    d->lineEdit->setPlaceholderText(zvTrc("@info:placeholder", "Click on button for selecting attachment file"));
    layout->addWidget(d->lineEdit);

    auto *button = new QToolButton(this);
    button->setObjectName(u"button"_s);
    button->setText(zvTr("…"));
    button->setToolTip(zvTrc("@info:tooltip", "Select Attachments"));
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &SnippetAttachmentWidget::selectAttachments);
}

SnippetAttachmentWidget::~SnippetAttachmentWidget() = default;

void SnippetAttachmentWidget::setText(const QString &str)
{
    d->lineEdit->setText(str);
}

QString SnippetAttachmentWidget::text() const
{
    return d->lineEdit->text();
}

void SnippetAttachmentWidget::clear()
{
    d->lineEdit->clear();
}

void SnippetAttachmentWidget::selectAttachments()
{
    // The dialog is a child of this widget and may be destroyed while its event loop runs. The
    // guarded pointer then turns null, so the list is not read and the final delete does nothing.
    QPointer<SnippetSelectAttachmentDialog> dlg = new SnippetSelectAttachmentDialog(this);
    // Empty parts are dropped: an empty line gives an empty list rather than one blank entry, and
    // "a,,b" gives "a" and "b".
    dlg->setAttachments(d->lineEdit->text().split(u',', Qt::SkipEmptyParts));
    if (ZvDialogRunner::exec(dlg) == QDialog::Accepted && dlg) {
        d->lineEdit->setText(dlg->attachments().join(u','));
        Q_EMIT wasChanged();
    }
    delete dlg;
}
}
