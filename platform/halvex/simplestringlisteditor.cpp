/*
 * Shows an editable list of strings with optional add, remove and custom buttons beside it. The
 * list widget itself holds the data, and stringList() reads it back from there. Button clicks lead
 * to an edit that emits changed() when it alters something, while selection changes go to
 * updateButtons(), which enables the buttons that need an entry.
 */
#include "halvex/simplestringlisteditor.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvmessagebox.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Halvex
{
// Buttons that were not asked for are never created and their pointers stay null, which button()
// passes on and updateButtons() has to check.
SimpleStringListEditor::SimpleStringListEditor(QWidget *parent, ButtonCodes buttons, const QString &addLabel,
                                               const QString &removeLabel, const QString &modifyLabel,
                                               const QString &addDialogLabel)
    : QWidget(parent)
    , m_list(new QListWidget(this))
    , m_addDialogLabel(addDialogLabel.isEmpty() ? zvTr("New entry:") : addDialogLabel)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    m_list->setObjectName(u"listbox"_s);
    // Several entries can be selected at once; removal takes them all, customizing handles just
    // the current one.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list, 1);

    auto *buttonLayout = new QVBoxLayout;
    layout->addLayout(buttonLayout);
    auto makeButton = [&](const QString &objectName, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(objectName);
        buttonLayout->addWidget(button);
        return button;
    };
    if (buttons & Add) {
        m_add = makeButton(u"addbutton"_s, addLabel.isEmpty() ? zvTr("&Add...") : addLabel);
        // The virtual call happens at click time, so a subclass's addFileEntries() is the one that
        // runs.
        connect(m_add, &QPushButton::clicked, this, [this] {
            addFileEntries();
        });
    }
    if (buttons & Remove) {
        m_remove = makeButton(u"removebutton"_s, removeLabel.isEmpty() ? zvTr("&Remove") : removeLabel);
        connect(m_remove, &QPushButton::clicked, this, &SimpleStringListEditor::removeSelected);
    }
    if (buttons & Custom) {
        m_custom = makeButton(u"custombutton"_s, modifyLabel.isEmpty() ? zvTr("Customize...") : modifyLabel);
        connect(m_custom, &QPushButton::clicked, this, &SimpleStringListEditor::customizeCurrent);
    }
    buttonLayout->addStretch();
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SimpleStringListEditor::updateButtons);
    // Sets the starting state: nothing is selected yet, so remove and custom begin disabled.
    updateButtons();
}

SimpleStringListEditor::~SimpleStringListEditor() = default;

void SimpleStringListEditor::setStringList(const QStringList &strings)
{
    // Replaces the content without emitting changed(), unlike appendStringList(), so loading a
    // list does not count as an edit.
    m_list->clear();
    m_list->addItems(strings);
    updateButtons();
}

void SimpleStringListEditor::appendStringList(const QStringList &strings)
{
    m_list->addItems(strings);
    updateButtons();
    Q_EMIT changed();
}

QStringList SimpleStringListEditor::stringList() const
{
    QStringList result;
    // Entries come back in display order, with duplicates kept.
    for (int i = 0; i < m_list->count(); ++i) {
        result << m_list->item(i)->text();
    }
    return result;
}

void SimpleStringListEditor::setRemoveDialogLabel(const QString &label)
{
    m_removeDialogLabel = label;
}

QListWidget *SimpleStringListEditor::listWidget() const
{
    return m_list;
}

QPushButton *SimpleStringListEditor::button(ButtonCode code) const
{
    // The result is null for codes that have no button here, such as Up, and for buttons the
    // constructor was not asked to build.
    switch (code) {
    case Add:
        return m_add;
    case Remove:
        return m_remove;
    case Custom:
        return m_custom;
    default:
        return nullptr;
    }
}

void SimpleStringListEditor::addFileEntries()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, zvTr("New Value"), m_addDialogLabel, QLineEdit::Normal,
                                               QString(), &ok);
    // Cancelling and confirming an empty field both add nothing. The text is not trimmed, so a
    // single space is accepted. appendStringList() emits changed().
    if (ok && !text.isEmpty()) {
        appendStringList({text});
    }
}

// Returns the text as it came, which customizeCurrent() treats as no change, so the custom button
// has no effect until a subclass overrides this.
QString SimpleStringListEditor::customizeEntry(QWidget *, const QString &text)
{
    return text;
}

void SimpleStringListEditor::removeSelected()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The question is asked once for the whole selection, and any answer but Continue keeps every
    // entry.
    if (!m_removeDialogLabel.isEmpty()
        && ZvMessageBox::warningContinueCancel(this, m_removeDialogLabel, zvTr("Remove"), ZvStandardGuiItem::remove())
            != ZvMessageBox::Continue) {
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list. The loop runs over a separate list
    // of pointers, so the removals do not disturb it, and changed() follows once for the batch.
    qDeleteAll(selected);
    updateButtons();
    Q_EMIT changed();
}

void SimpleStringListEditor::customizeCurrent()
{
    // Works on the current item, not the selection: with three entries selected, only the current
    // one is customized.
    QListWidgetItem *item = m_list->currentItem();
    if (!item) {
        return;
    }
    const QString text = customizeEntry(this, item->text());
    // Unchanged text returns early too, so changed() is emitted only for a real edit.
    if (text.isEmpty() || text == item->text()) {
        return;
    }
    item->setText(text);
    Q_EMIT changed();
}

void SimpleStringListEditor::updateButtons()
{
    const bool hasSelection = !m_list->selectedItems().isEmpty();
    if (m_remove) {
        m_remove->setEnabled(hasSelection);
    }
    if (m_custom) {
        m_custom->setEnabled(hasSelection);
    }
}
}
