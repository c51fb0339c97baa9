/*
 * Takes a new tag from the typed name to the stored tag. Pressing Ok leads to onAccepted(), which
 * compares the name with the list from setTags() and starts an asynchronous creation job; its
 * result arrives in onTagCreated(), which closes the dialog as accepted or rejected. The list has
 * to be set before Ok is pressed, since it is empty by default and would then match nothing.
 */
#include "kernel/addtagdialog.h"

#include "kernel/tagwidget.h"
#include "kernel/tagwidget_p.h"
#include "kernel/travik_debug.h"

#include "ombrel/tagjobs.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvkeysequencewidget.h"
#include "zvwidgets/zvmessagebox.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Travik
{
class TRAVIK_NO_EXPORT AddTagDialog::Private
{
public:
    explicit Private(AddTagDialog *qq)
        : q(qq)
    {
    }

    void onNameChanged(const QString &text);
    void onAccepted();
    void onTagCreated(ZvJob *job);
    // While the creation job runs the form and Ok are disabled: a second
    // press must not create a second tag.
    void setCreating(bool creating);

    AddTagDialog *const q;
    QString label;
    TagWidget *tagWidget = nullptr;
    QList<Tag::Ptr> tags;
    Ombrel::Tag tag;
    QPushButton *okButton = nullptr;
    bool creating = false;
};

void AddTagDialog::Private::onNameChanged(const QString &text)
{
    // Trimming only decides whether the name is blank: a name typed with spaces around it enables
    // Ok and is used with those spaces.
    okButton->setEnabled(!creating && !text.trimmed().isEmpty());
}

void AddTagDialog::Private::setCreating(bool on)
{
    // Set before the widgets change, because onNameChanged() reads it and would otherwise enable
    // Ok again if the text changed during the job.
    creating = on;
    tagWidget->setEnabled(!on);
    okButton->setEnabled(!on && !tagWidget->tagNameLineEdit()->text().trimmed().isEmpty());
}

void AddTagDialog::Private::onAccepted()
{
    if (creating) {
        return;
    }
    const QString name = tagWidget->tagNameLineEdit()->text();
    for (const Tag::Ptr &existing : std::as_const(tags)) {
        // The comparison is exact, so "Work" and "work" count as two names; null entries in the
        // list are skipped.
        if (existing && existing->name() == name) {
            ZvMessageBox::error(q, zvTr("Tag %1 already exists", name));
            tagWidget->tagNameLineEdit()->setFocus();
            tagWidget->tagNameLineEdit()->selectAll();
            return;
        }
    }
    const Tag::Ptr tag = Tag::createDefaultTag(name);
    // A shortcut taken over from another action is taken from it only once
    // the tag exists (onTagCreated).
    tagWidget->d->record(tag, false);
    auto *job = new Ombrel::TagCreateJob(tag->saveToOmbrel(Tag::TextColor | Tag::BackgroundColor | Tag::Font), q);
    // With the dialog as context object, the lambda is no longer called once the dialog is
    // destroyed, so it cannot reach a deleted Private.
    connect(job, &ZvJob::result, q, [this](ZvJob *finished) {
        onTagCreated(finished);
    });
    // Kept for the error message in onTagCreated(); it stays set when the creation fails, so a
    // filled label() does not mean that a tag exists.
    label = name;
    setCreating(true);
}

void AddTagDialog::Private::onTagCreated(ZvJob *job)
{
    setCreating(false);
    if (job->error()) {
        qCWarning(TRAVIK_LOG) << "Failed to create tag: " << job->errorString();
        ZvMessageBox::error(q, zvTr("The tag \"%1\" could not be created: %2", label, job->errorString()));
        q->reject();
        return;
    }
    // The cast holds because onAccepted() connects only a TagCreateJob to this method. The tag is
    // stored before accept(), so that it is there for whoever reacts to the dialog closing.
    tag = static_cast<Ombrel::TagCreateJob *>(job)->tag();
    tagWidget->keySequenceWidget()->applyStealShortcut();
    q->accept();
}

AddTagDialog::AddTagDialog(const QList<ZvActionCollection *> &actions, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>(this))
{
    setModal(true);
    setWindowTitle(zvTrc("@title:window", "Add Tag"));
    auto *layout = new QVBoxLayout(this);
    d->tagWidget = new TagWidget(actions, this);
    layout->addWidget(d->tagWidget);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    d->okButton = buttons->button(QDialogButtonBox::Ok);
    d->okButton->setDefault(true);
    d->okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    // Nothing updates the button until the first textChanged signal, so its starting state is set
    // here.
    d->okButton->setEnabled(false);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        d->onAccepted();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->tagWidget->tagNameLineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        d->onNameChanged(text);
    });
}

AddTagDialog::~AddTagDialog() = default;

void AddTagDialog::setTags(const QList<Tag::Ptr> &tags)
{
    d->tags = tags;
}

QString AddTagDialog::label() const
{
    return d->label;
}

Ombrel::Tag AddTagDialog::tag() const
{
    return d->tag;
}
}
