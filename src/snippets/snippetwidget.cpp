/*
 * Builds the form for one snippet or one group and gives access to its fields. The setters and
 * getters go straight to the widgets, which hold the values; besides them the class keeps only the
 * group mode and the changed flag. Field signals set that flag, whether the user typed or a setter
 * changed the text, so a host that fills the form should call setWasChanged(false) afterwards.
 * Group mode hides every row below the name, and snippetIsValid() then no longer asks for a group.
 */
#include "snippets/snippetwidget.h"

#include "snippets/snippetattachmentwidget.h"

#include "kernel/widgetaccess_p.h"

#include "drafna/convertsnippetvariablemenu.h"
#include "edrik/plaintexteditorwidget.h"
#include "ombrelwidgets/emailaddressrequester.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvlineedit.h"
#include "zvwidgets/zvkeysequencewidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
namespace
{
// The form's widgets, in the order they are laid out.
struct SnippetForm {
    QVBoxLayout *verticalLayout = nullptr;
    QFormLayout *formLayout = nullptr;
    QLabel *nameLabel = nullptr;
    ZvLineEdit *nameEdit = nullptr;
    QLabel *textLabelGroup = nullptr;
    QComboBox *groupBox = nullptr;
    QLabel *label_2 = nullptr;
    ZvLineEdit *subject = nullptr;
    QLabel *label_3 = nullptr;
    Ombrel::EmailAddressRequester *to = nullptr;
    QLabel *label_4 = nullptr;
    Ombrel::EmailAddressRequester *cc = nullptr;
    QLabel *label_5 = nullptr;
    Ombrel::EmailAddressRequester *bcc = nullptr;
    QLabel *textLabel = nullptr;
    Edrik::PlainTextEditorWidget *snippetText = nullptr;
    QHBoxLayout *hboxLayout = nullptr;
    QPushButton *pushButtonVariables = nullptr;
    QSpacerItem *spacerItem = nullptr;
    QLabel *label_6 = nullptr;
    SnippetAttachmentWidget *attachment = nullptr;
    QLabel *label = nullptr;
    ZvLineEdit *keyword = nullptr;
    QLabel *keyWidgetLabel = nullptr;
    ZvKeySequenceWidget *keyWidget = nullptr;

    // Creates the widgets as children of the given form, which owns them; the pointers in this
    // struct are just for access. Must run once before any of them is used. The order of the
    // addRow() calls matters, since other methods address rows by number.
    void setupUi(QWidget *form)
    {
        form->setObjectName(u"SnippetWidget"_s);
        form->resize(549, 638);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(u"verticalLayout"_s);
        verticalLayout->setContentsMargins({});
        // Created without a parent, since addLayout() below hands it to the vertical layout.
        formLayout = new QFormLayout;
        formLayout->setObjectName(u"formLayout"_s);
        verticalLayout->addLayout(formLayout);

        auto makeLabel = [form](const QString &objectName, const QString &text) {
            auto *l = new QLabel(text, form);
            l->setObjectName(objectName);
            return l;
        };
        // Returns the widget with its own type, so that creating, naming and assigning fit in one
        // expression.
        auto named = [](auto *widget, const QString &objectName) {
            widget->setObjectName(objectName);
            return widget;
        };

        nameLabel = makeLabel(u"nameLabel"_s, zvTr("&Name:"));
        nameEdit = named(new ZvLineEdit(form), u"nameEdit"_s);
        nameEdit->setClearButtonEnabled(true);
        // The "&N" in the label text works as a keyboard shortcut for the field only through a
        // buddy.
        nameLabel->setBuddy(nameEdit);
        // Must stay row 0: it is the one row that setGroupSelected() leaves visible.
        formLayout->addRow(nameLabel, nameEdit);

        textLabelGroup = makeLabel(u"textLabelGroup"_s, zvTrc("Group to which the snippet belongs.", "Group:"));
        groupBox = named(new QComboBox(form), u"groupBox"_s);
        groupBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Must stay row 1, whose visibility snippetIsValid() checks to decide whether a group is
        // required.
        formLayout->addRow(textLabelGroup, groupBox);

        label_2 = makeLabel(u"label_2"_s, zvTr("Subject:"));
        subject = named(new ZvLineEdit(form), u"subject"_s);
        subject->setClearButtonEnabled(true);
        subject->setProperty("trapEnterKeyEvent", true);
        subject->setTrapReturnKey(true);
        formLayout->addRow(label_2, subject);

        label_3 = makeLabel(u"label_3"_s, zvTr("To:"));
        to = named(new Ombrel::EmailAddressRequester(form), u"to"_s);
        formLayout->addRow(label_3, to);
        label_4 = makeLabel(u"label_4"_s, zvTr("Cc:"));
        cc = named(new Ombrel::EmailAddressRequester(form), u"cc"_s);
        formLayout->addRow(label_4, cc);
        label_5 = makeLabel(u"label_5"_s, zvTr("Bcc:"));
        bcc = named(new Ombrel::EmailAddressRequester(form), u"bcc"_s);
        formLayout->addRow(label_5, bcc);

        textLabel = makeLabel(u"textLabel"_s, zvTr("&Snippet:"));
        // The editor beside this label is tall; top alignment keeps the label level with its first
        // line.
        textLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        snippetText = named(new Edrik::PlainTextEditorWidget(form), u"snippetText"_s);
        snippetText->setFont(QFont(u"Courier"_s, 11));
        snippetText->setMinimumSize(500, 300);
        textLabel->setBuddy(snippetText);
        formLayout->addRow(textLabel, snippetText);

        hboxLayout = new QHBoxLayout;
        hboxLayout->setObjectName(u"hboxLayout"_s);
        pushButtonVariables = named(new QPushButton(zvTr("Variables"), form), u"pushButtonVariables"_s);
        hboxLayout->addWidget(pushButtonVariables);
        // Takes up the spare width, so the button keeps to the start of the row instead of being
        // stretched.
        spacerItem = new QSpacerItem(347, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        hboxLayout->addItem(spacerItem);
        // The cast selects the overload that takes a label widget, as a bare null pointer could
        // also stand for a string. Without a label the button still lines up with the fields.
        formLayout->addRow(static_cast<QWidget *>(nullptr), hboxLayout);

        label_6 = makeLabel(u"label_6"_s, zvTr("Attachments:"));
        attachment = named(new SnippetAttachmentWidget(form), u"attachment"_s);
        formLayout->addRow(label_6, attachment);

        label = makeLabel(u"label"_s, zvTr("Keyword:"));
        keyword = named(new ZvLineEdit(form), u"keyword"_s);
        keyword->setProperty("trapEnterKeyEvent", true);
        keyword->setProperty("showClearButton", true);
        keyword->setClearButtonEnabled(true);
        formLayout->addRow(label, keyword);

        keyWidgetLabel = makeLabel(u"keyWidgetLabel"_s, zvTr("Sho&rtcut:"));
        keyWidget = named(new ZvKeySequenceWidget(form), u"keyWidget"_s);
        keyWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        keyWidgetLabel->setBuddy(keyWidget);
        formLayout->addRow(keyWidgetLabel, keyWidget);

        // The seven fields first, then the rest as laid out. The address
        // fields are reached through the line edits inside them.
        Travik::chainTabOrder({nameEdit, groupBox, subject, to, cc, bcc, keyword, snippetText, pushButtonVariables, attachment, keyWidget});
        // Each label names its field, also where the field's focus goes to a
        // line or an editor inside it.
        labelFormFields(formLayout);
    }
};
}

class TRAVIK_NO_EXPORT SnippetWidget::Private
{
public:
    SnippetForm ui;
    QWidget *container = nullptr;
    // Only remembers the mode; the rows themselves are shown or hidden in setGroupSelected().
    bool isGroupSelected = false;
    // Set by the change handlers and never reset by them; only setWasChanged() can clear it.
    bool wasChanged = false;
};

SnippetWidget::SnippetWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(u"mainlayout"_s);
    mainLayout->setContentsMargins({});
    d->container = new QWidget(this);
    d->ui.setupUi(d->container);
    mainLayout->addWidget(d->container);
    SnippetForm &ui = d->ui;

    auto *variablesMenu = new Drafna::ConvertSnippetVariableMenu(false, this, this);
    ui.pushButtonVariables->setMenu(variablesMenu->menu());
    // The variable goes in at the text cursor and replaces selected text, if there is any. The
    // space added after it lets the user type on without running into the variable.
    connect(variablesMenu, &Drafna::ConvertSnippetVariableMenu::insertVariable, this,
            [this](Drafna::ConvertSnippetVariablesUtil::VariableType type) {
                d->ui.snippetText->editor()->insertPlainText(
                    Drafna::ConvertSnippetVariablesUtil::snippetVariableFromEnum(type) + u' ');
            });

    ui.nameEdit->setTrapReturnKey(true);
    ui.keyword->setTrapReturnKey(true);
    ui.nameEdit->setClearButtonEnabled(true);
    ui.keyword->setClearButtonEnabled(true);
    ui.nameEdit->setFocus();
    ui.snippetText->setMinimumSize(500, 300);
    // The snippet text keeps Tab, since a snippet may hold tabs.
    letCtrlTabLeave(ui.snippetText->editor());

    ui.keyword->setWhatsThis(
        zvTr("Enter a keyword here to enable fast insertion of this snippet while writing an email. For instance if "
             "you choose \"greeting\" as the keyword, you can then type \\greeting in your email and then press the "
             "tab key, and it will be replaced with the contents of this snippet."));

    // Takes no arguments, which lets it serve signals with different parameters. The connections
    // are made after the form is built, so its construction does not count as a change.
    const auto changed = [this] {
        d->wasChanged = true;
    };
    // The flag is set before the signal goes out, so a receiver that asks wasChanged() already
    // gets true.
    connect(ui.nameEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        d->wasChanged = true;
        Q_EMIT textChanged(text);
    });
    // Also runs when the choice changes from code, for instance through setGroupIndex(). The index
    // is -1 when no group is chosen.
    connect(ui.groupBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        d->wasChanged = true;
        Q_EMIT groupChanged(index);
    });
    connect(ui.keyword, &QLineEdit::textChanged, this, changed);
    connect(ui.snippetText, &Edrik::PlainTextEditorWidget::textChanged, this, changed);
    connect(ui.keyWidget, &ZvKeySequenceWidget::keySequenceChanged, this, changed);
    connect(ui.to, &Ombrel::EmailAddressRequester::textChanged, this, changed);
    connect(ui.cc, &Ombrel::EmailAddressRequester::textChanged, this, changed);
    connect(ui.bcc, &Ombrel::EmailAddressRequester::textChanged, this, changed);
    connect(ui.subject, &QLineEdit::textChanged, this, changed);
    connect(ui.attachment, &SnippetAttachmentWidget::wasChanged, this, changed);
}

SnippetWidget::~SnippetWidget() = default;

// A name that differs from the current one also emits textChanged() and sets the changed flag,
// just as typing does.
void SnippetWidget::setName(const QString &name)
{
    d->ui.nameEdit->setText(name);
}

QString SnippetWidget::name() const
{
    return d->ui.nameEdit->text();
}

void SnippetWidget::setText(const QString &text)
{
    d->ui.snippetText->setPlainText(text);
}

QString SnippetWidget::text() const
{
    return d->ui.snippetText->toPlainText();
}

void SnippetWidget::setSubject(const QString &subject)
{
    d->ui.subject->setText(subject);
}

QString SnippetWidget::subject() const
{
    return d->ui.subject->text();
}

void SnippetWidget::setTo(const QString &to)
{
    d->ui.to->setText(to);
}

QString SnippetWidget::to() const
{
    return d->ui.to->text();
}

void SnippetWidget::setCc(const QString &cc)
{
    d->ui.cc->setText(cc);
}

QString SnippetWidget::cc() const
{
    return d->ui.cc->text();
}

void SnippetWidget::setBcc(const QString &bcc)
{
    d->ui.bcc->setText(bcc);
}

QString SnippetWidget::bcc() const
{
    return d->ui.bcc->text();
}

void SnippetWidget::setAttachment(const QString &attachment)
{
    d->ui.attachment->setText(attachment);
}

QString SnippetWidget::attachment() const
{
    return d->ui.attachment->text();
}

void SnippetWidget::setKeyword(const QString &keyword)
{
    d->ui.keyword->setText(keyword);
}

QString SnippetWidget::keyword() const
{
    return d->ui.keyword->text();
}

void SnippetWidget::setKeySequence(const QKeySequence &sequence)
{
    d->ui.keyWidget->setKeySequence(sequence, ZvKeySequenceWidget::NoValidate);
}

QKeySequence SnippetWidget::keySequence() const
{
    return d->ui.keyWidget->keySequence();
}

void SnippetWidget::setCheckActionCollections(const QList<ZvActionCollection *> &lst)
{
    d->ui.keyWidget->setCheckActionCollections(lst);
}

// Call this before setGroupIndex(), which picks a row of the model in place at that time. The
// combo box does not take ownership of the model. Changing the model can change the current row
// and so set the changed flag.
void SnippetWidget::setGroupModel(QAbstractItemModel *model)
{
    d->ui.groupBox->setModel(model);
}

// Uses nothing but the row number, so the index must be that of a top-level group: a child's index
// would pick the group that happens to have the same row. A group at row 2 selects entry 2; an
// invalid index gives -1 and clears the choice.
void SnippetWidget::setGroupIndex(const QModelIndex &index)
{
    d->ui.groupBox->setCurrentIndex(index.isValid() ? index.row() : -1);
}

// The reverse of setGroupIndex(): entry 2 becomes the model's top-level index at row 2, column 0.
// The result is a plain QModelIndex, so it should be used at once and not kept across changes to
// the model.
QModelIndex SnippetWidget::groupIndex() const
{
    const int row = d->ui.groupBox->currentIndex();
    QAbstractItemModel *model = d->ui.groupBox->model();
    return row < 0 || !model ? QModelIndex() : model->index(row, 0);
}

// Starts at row 1 to spare the name. The form has eleven rows, so rows 1 to 10 are hidden or
// shown, each with its label. Hidden fields keep their values, and their getters still return
// them.
void SnippetWidget::setGroupSelected(bool b)
{
    d->isGroupSelected = b;
    for (int row = 1; row < d->ui.formLayout->rowCount(); ++row) {
        d->ui.formLayout->setRowVisible(row, !b);
    }
}

bool SnippetWidget::isGroupSelected() const
{
    return d->isGroupSelected;
}

// A name of blanks alone counts as empty, since it is trimmed first. No other field is checked.
bool SnippetWidget::snippetIsValid() const
{
    if (d->ui.nameEdit->text().trimmed().isEmpty()) {
        return false;
    }
    // The group row is hidden in group mode, and a group needs no parent group, so the name alone
    // decides.
    if (!d->ui.formLayout->isRowVisible(1)) {
        return true;
    }
    // With no entry chosen the current text is empty, which makes the snippet invalid.
    return !d->ui.groupBox->currentText().trimmed().isEmpty();
}

// Emptying a field that held text sends the same signals as typing, so the changed flag can become
// true here, and textChanged() is emitted if there was a name. A host that wants a fresh form
// should call setWasChanged(false) after this.
void SnippetWidget::clear()
{
    d->ui.nameEdit->clear();
    d->ui.keyword->clear();
    d->ui.snippetText->clear();
    d->ui.keyWidget->setKeySequence(QKeySequence(), ZvKeySequenceWidget::NoValidate);
    d->ui.subject->clear();
    d->ui.cc->clear();
    d->ui.to->clear();
    d->ui.bcc->clear();
    d->ui.attachment->clear();
}

bool SnippetWidget::wasChanged() const
{
    return d->wasChanged;
}

void SnippetWidget::setWasChanged(bool b)
{
    d->wasChanged = b;
}
}
