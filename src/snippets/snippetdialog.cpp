/*
 * Puts the snippet form into a dialog and ties its OK button to the form's validity. The form owns
 * all the values: the setters and getters hand them straight through, so the dialog keeps no copy
 * that could differ. The constructor connects the form's change signals before it sets the group
 * mode, and that mode also decides whether the dialog's size is remembered.
 */
#include "snippets/snippetdialog.h"

#include "snippets/snippetdialogbuttons_p.h"
#include "snippets/snippetwidget.h"

#include "kernel/dialogsize_p.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
namespace
{
const QString SnippetDialogSizeGroup = u"SnippetDialog"_s;
}

class TRAVIK_NO_EXPORT SnippetDialog::Private
{
public:
    SnippetWidget *snippetWidget = nullptr;
    QPushButton *okButton = nullptr;
    // Kept beyond the constructor because the destructor needs it to decide about saving the size.
    bool inGroupMode = false;
};

SnippetDialog::SnippetDialog(ZvActionCollection *actionCollection, bool inGroupMode, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->inGroupMode = inGroupMode;
    d->snippetWidget = new SnippetWidget(this);
    d->snippetWidget->setObjectName(u"snippetwidget"_s);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(u"mainLayout"_s);
    mainLayout->addWidget(d->snippetWidget);
    QDialogButtonBox *buttonBox = makeOkCancelButtons(this);
    mainLayout->addWidget(buttonBox);
    d->okButton = buttonBox->button(QDialogButtonBox::Ok);
    // OK starts disabled and is next set when the form reports a change, since validity is not
    // asked for here.
    d->okButton->setEnabled(false);

    // A host without an action collection gives the conflict check nothing
    // to look at, rather than a null collection.
    QList<ZvActionCollection *> collections;
    if (actionCollection) {
        collections.append(actionCollection);
    }
    d->snippetWidget->setCheckActionCollections(collections);

    // Asks the form afresh on each signal, so the button does not depend on which field changed or
    // in what order the setters are called.
    const auto updateOk = [this] {
        d->okButton->setEnabled(d->snippetWidget->snippetIsValid());
    };
    connect(d->snippetWidget, &SnippetWidget::textChanged, this, updateOk);
    connect(d->snippetWidget, &SnippetWidget::groupChanged, this, updateOk);

    // Comes after the connections, so that a change signalled from here on already updates the OK
    // button.
    d->snippetWidget->setGroupSelected(d->inGroupMode);
    // The size belongs to the full snippet form. Group mode neither restores nor saves it, so that
    // closing a group dialog does not overwrite the size chosen for snippets; the destructor has
    // to test the same condition.
    if (!d->inGroupMode) {
        restoreDialogSize(this, SnippetDialogSizeGroup, QSize(300, 350));
    }
}

SnippetDialog::~SnippetDialog()
{
    if (!d->inGroupMode) {
        saveDialogSize(this, SnippetDialogSizeGroup);
    }
}

void SnippetDialog::setName(const QString &name)
{
    d->snippetWidget->setName(name);
}

QString SnippetDialog::name() const
{
    return d->snippetWidget->name();
}

void SnippetDialog::setText(const QString &text)
{
    d->snippetWidget->setText(text);
}

QString SnippetDialog::text() const
{
    return d->snippetWidget->text();
}

void SnippetDialog::setSubject(const QString &text)
{
    d->snippetWidget->setSubject(text);
}

QString SnippetDialog::subject() const
{
    return d->snippetWidget->subject();
}

void SnippetDialog::setTo(const QString &text)
{
    d->snippetWidget->setTo(text);
}

QString SnippetDialog::to() const
{
    return d->snippetWidget->to();
}

void SnippetDialog::setCc(const QString &text)
{
    d->snippetWidget->setCc(text);
}

QString SnippetDialog::cc() const
{
    return d->snippetWidget->cc();
}

void SnippetDialog::setBcc(const QString &text)
{
    d->snippetWidget->setBcc(text);
}

QString SnippetDialog::bcc() const
{
    return d->snippetWidget->bcc();
}

void SnippetDialog::setAttachment(const QString &text)
{
    d->snippetWidget->setAttachment(text);
}

QString SnippetDialog::attachment() const
{
    return d->snippetWidget->attachment();
}

void SnippetDialog::setKeyword(const QString &keyword)
{
    d->snippetWidget->setKeyword(keyword);
}

QString SnippetDialog::keyword() const
{
    return d->snippetWidget->keyword();
}

void SnippetDialog::setKeySequence(const QKeySequence &sequence)
{
    d->snippetWidget->setKeySequence(sequence);
}

QKeySequence SnippetDialog::keySequence() const
{
    return d->snippetWidget->keySequence();
}

void SnippetDialog::setGroupModel(QAbstractItemModel *model)
{
    d->snippetWidget->setGroupModel(model);
}

// A model index is tied to the model that made it, so the index has to come from the model in use
// by the form.
void SnippetDialog::setGroupIndex(const QModelIndex &index)
{
    d->snippetWidget->setGroupIndex(index);
}

// The index is not persistent: changes to the model can make it invalid, so use it at once or keep
// a QPersistentModelIndex.
QModelIndex SnippetDialog::groupIndex() const
{
    return d->snippetWidget->groupIndex();
}

// The same test that enables OK, made on the form's present contents rather than read from the
// button.
bool SnippetDialog::snippetIsValid() const
{
    return d->snippetWidget->snippetIsValid();
}
}
