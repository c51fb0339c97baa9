/*
 * Builds the tag form row by row and moves values between its widgets and a Tag. The constructor
 * creates the child widgets, keeps pointers to them in Private and connects their change signals
 * to changed(). The setters fill the colour and font rows, and record() reads the form back into a
 * tag. The "Change…" boxes decide whether the fields beside them count: their toggled signal
 * enables those fields, and record() ignores the values of an unticked row.
 */
#include "kernel/tagwidget.h"
#include "kernel/tagwidget_p.h"
#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvcolorcombo.h"
#include "zvwidgets/zviconbutton.h"
#include "zvwidgets/zvkeysequencewidget.h"
#include "zvwidgets/zvlineediteventhandler.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
// A valid colour switches its box on and is shown; an invalid one switches the
// box off and shows white in the (then disabled) combo.
void showColor(QCheckBox *check, ZvColorCombo *combo, const QColor &color)
{
    // Ticking or unticking the box here emits changed() through the constructor's connections, so
    // filling the form looks like an edit to a host that listens.
    check->setEnabled(true);
    check->setChecked(color.isValid());
    combo->setColor(color.isValid() ? color : QColor(Qt::white));
    // toggled is emitted only when the tick really flips, so the combo's state is also set here
    // for the case where it stays as it was.
    combo->setEnabled(check->isChecked());
}
}

namespace Travik
{
// Writes the form's looks only: tagName, priority and isImmutable keep the values the tag came
// with.
void TagWidget::Private::record(const Tag::Ptr &tag, bool stealShortcut) const
{
    // An unticked box gives an invalid colour, which saveToOmbrel() writes as no colour at all.
    tag->textColor = textColorCheck->isChecked() ? textColorCombo->color() : QColor();
    tag->backgroundColor = backgroundColorCheck->isChecked() ? backgroundColorCombo->color() : QColor();
    // Switching the font box off disables the bold and italic boxes but leaves their ticks, so
    // both levels must be checked. With the font box off and Bold still ticked, isBold becomes
    // false.
    tag->isBold = textFontCheck->isChecked() && textBoldCheck->isChecked();
    tag->isItalic = textFontCheck->isChecked() && textItalicCheck->isChecked();
    tag->iconName = iconButton->icon();
    // The editor is disabled when the form was given no action collections; the tag then keeps the
    // shortcut it already has.
    if (keySequenceWidget->isEnabled()) {
        if (stealShortcut) {
            keySequenceWidget->applyStealShortcut();
        }
        tag->shortcut = keySequenceWidget->keySequence();
    }
    tag->inToolbar = inToolBarCheck->isChecked();
}

// All widgets are children of the form, so Qt deletes them with it and the pointers in Private own
// nothing.
TagWidget::TagWidget(const QList<ZvActionCollection *> &actionCollections, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins({});

    // Row 0: name.
    auto *nameLabel = new QLabel(zvTrc("@label:listbox Name of the tag", "Name:"), this);
    grid->addWidget(nameLabel, 0, 0);
    d->tagNameLineEdit = new QLineEdit(this);
    d->tagNameLineEdit->setClearButtonEnabled(true);
    ZvLineEditEventHandler::catchReturnKey(d->tagNameLineEdit);
    labelField(nameLabel, d->tagNameLineEdit);
    grid->addWidget(d->tagNameLineEdit, 0, 1);
    // textChanged also fires when the host sets the name from code, not only when the user types.
    connect(d->tagNameLineEdit, &QLineEdit::textChanged, this, &TagWidget::changed);

    // Row 1: text colour.
    d->textColorCheck = new QCheckBox(zvTrc("@option:check", "Change te&xt color:"), this);
    // The "&" in the label marks the mnemonic key, so the accessible name is derived from the text
    // through plainLabelText().
    d->textColorCheck->setAccessibleName(plainLabelText(d->textColorCheck->text()));
    grid->addWidget(d->textColorCheck, 1, 0);
    d->textColorCombo = new ZvColorCombo(this);
    // The box starts unticked and toggled reports only later flips, so the matching disabled state
    // has to be set by hand.
    d->textColorCombo->setEnabled(false);
    // A color combo is read out by its color: the name says which color it is.
    nameField(d->textColorCombo, zvTrc("@info accessible name of a tag's color", "Text color"));
    grid->addWidget(d->textColorCombo, 1, 1);
    connect(d->textColorCheck, &QCheckBox::toggled, d->textColorCombo, &QWidget::setEnabled);
    connect(d->textColorCheck, &QCheckBox::stateChanged, this, &TagWidget::changed);
    connect(d->textColorCombo, &ZvColorCombo::activated, this, &TagWidget::changed);

    // Row 2: background colour.
    d->backgroundColorCheck = new QCheckBox(zvTrc("@option:check", "Change &background color:"), this);
    d->backgroundColorCheck->setAccessibleName(plainLabelText(d->backgroundColorCheck->text()));
    grid->addWidget(d->backgroundColorCheck, 2, 0);
    d->backgroundColorCombo = new ZvColorCombo(this);
    d->backgroundColorCombo->setEnabled(false);
    nameField(d->backgroundColorCombo, zvTrc("@info accessible name of a tag's color", "Background color"));
    grid->addWidget(d->backgroundColorCombo, 2, 1);
    connect(d->backgroundColorCheck, &QCheckBox::toggled, d->backgroundColorCombo, &QWidget::setEnabled);
    connect(d->backgroundColorCheck, &QCheckBox::stateChanged, this, &TagWidget::changed);
    connect(d->backgroundColorCombo, &ZvColorCombo::activated, this, &TagWidget::changed);

    // Row 3: font.
    d->textFontCheck = new QCheckBox(zvTrc("@option:check", "Change fo&nt:"), this);
    d->textFontCheck->setAccessibleName(plainLabelText(d->textFontCheck->text()));
    grid->addWidget(d->textFontCheck, 3, 0);
    auto *fontBox = new QVBoxLayout;
    d->textBoldCheck = new QCheckBox(zvTrc("@option:check", "&Bold"), this);
    d->textBoldCheck->setEnabled(false);
    fontBox->addWidget(d->textBoldCheck);
    d->textItalicCheck = new QCheckBox(zvTrc("@option:check", "&Italics"), this);
    d->textItalicCheck->setEnabled(false);
    fontBox->addWidget(d->textItalicCheck);
    grid->addLayout(fontBox, 3, 1);
    connect(d->textFontCheck, &QCheckBox::toggled, d->textBoldCheck, &QWidget::setEnabled);
    connect(d->textFontCheck, &QCheckBox::toggled, d->textItalicCheck, &QWidget::setEnabled);
    connect(d->textFontCheck, &QCheckBox::stateChanged, this, &TagWidget::changed);
    connect(d->textBoldCheck, &QCheckBox::toggled, this, &TagWidget::changed);
    connect(d->textItalicCheck, &QCheckBox::toggled, this, &TagWidget::changed);

    // Row 4: icon.
    auto *iconLabel = new QLabel(zvTrc("@label:textbox", "Message tag &icon:"), this);
    grid->addWidget(iconLabel, 4, 0);
    d->iconButton = new ZvIconButton(this);
    d->iconButton->setIconSize(16);
    d->iconButton->setIconType(ZvIconButton::NoGroup, ZvIconButton::Action, false);
    d->iconButton->setIcon(QIcon::fromTheme(u"mail-tagged"_s));
    // Without an icon theme that has the icon, the button would be blank.
    if (d->iconButton->QPushButton::icon().isNull()) {
        d->iconButton->setText(zvTrc("@action:button", "Choose…"));
    }
    labelField(iconLabel, d->iconButton);
    grid->addWidget(d->iconButton, 4, 1);
    // Qt calls slots in the order they were connected, so a listener gets iconNameChanged() before
    // changed().
    connect(d->iconButton, &ZvIconButton::iconChanged, this, &TagWidget::iconNameChanged);
    connect(d->iconButton, &ZvIconButton::iconChanged, this, &TagWidget::changed);

    // Row 5: shortcut.
    auto *shortcutLabel = new QLabel(zvTrc("@label:textbox", "Shortc&ut:"), this);
    grid->addWidget(shortcutLabel, 5, 0);
    d->keySequenceWidget = new ZvKeySequenceWidget(this);
    labelField(shortcutLabel, d->keySequenceWidget);
    grid->addWidget(d->keySequenceWidget, 5, 1);
    if (!actionCollections.isEmpty()) {
        d->keySequenceWidget->setCheckActionCollections(actionCollections);
        // Connected only in this branch; without collections the editor stays disabled and
        // record() skips it.
        connect(d->keySequenceWidget, &ZvKeySequenceWidget::keySequenceChanged, this, &TagWidget::changed);
    } else {
        d->keySequenceWidget->setEnabled(false);
    }

    // Row 6: toolbar.
    d->inToolBarCheck = new QCheckBox(zvTrc("@option:check", "Enable &toolbar button"), this);
    grid->addWidget(d->inToolBarCheck, 6, 0);
    connect(d->inToolBarCheck, &QCheckBox::stateChanged, this, &TagWidget::changed);
}

// Defined here, where Private is a complete type, because unique_ptr cannot delete the type that
// the header only declares.
TagWidget::~TagWidget() = default;

void TagWidget::setTagTextColor(const QColor &color)
{
    showColor(d->textColorCheck, d->textColorCombo, color);
}

void TagWidget::setTagBackgroundColor(const QColor &color)
{
    showColor(d->backgroundColorCheck, d->backgroundColorCombo, color);
}

// Ticks the font box when at least one format is set. On a form with all three boxes unticked,
// (true, false) ticks the font box and Bold and so emits changed() twice; (false, false) then
// unticks both again.
void TagWidget::setTagTextFormat(bool bold, bool italic)
{
    d->textFontCheck->setEnabled(true);
    // A flip here enables or disables the two boxes below through the toggled connections.
    d->textFontCheck->setChecked(bold || italic);
    d->textBoldCheck->setChecked(bold);
    d->textItalicCheck->setChecked(italic);
}

void TagWidget::recordTagSettings(Tag::Ptr tag)
{
    d->record(tag, true);
}

// This and the accessors below hand out the form's own children: they belong to the form and must
// not be used after it is gone.
QLineEdit *TagWidget::tagNameLineEdit() const
{
    return d->tagNameLineEdit;
}

QCheckBox *TagWidget::textColorCheck() const
{
    return d->textColorCheck;
}

QCheckBox *TagWidget::textFontCheck() const
{
    return d->textFontCheck;
}

QCheckBox *TagWidget::backgroundColorCheck() const
{
    return d->backgroundColorCheck;
}

QCheckBox *TagWidget::inToolBarCheck() const
{
    return d->inToolBarCheck;
}

ZvColorCombo *TagWidget::textColorCombo() const
{
    return d->textColorCombo;
}

ZvColorCombo *TagWidget::backgroundColorCombo() const
{
    return d->backgroundColorCombo;
}

// Its tick alone does not mean bold: textFontCheck() must be ticked too, as in record().
QCheckBox *TagWidget::textBoldCheck() const
{
    return d->textBoldCheck;
}

QCheckBox *TagWidget::textItalicCheck() const
{
    return d->textItalicCheck;
}

ZvIconButton *TagWidget::iconButton() const
{
    return d->iconButton;
}

// Disabled when the constructor received no action collections.
ZvKeySequenceWidget *TagWidget::keySequenceWidget() const
{
    return d->keySequenceWidget;
}
}
