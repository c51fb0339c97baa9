/*
 * Lets an editable combo box complete typed text from a separate list. ZvCompletion holds the
 * texts and the case rule and emits changed() from its setters, also when the value is the same;
 * the combo then runs applyCompletion, which brings the completer up to date with the list, the
 * case rule and the mode.
 */
#include "zvwidgets/zvcombobox.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

ZvCompletion::ZvCompletion(QObject *parent)
    : QObject(parent)
{
}

ZvCompletion::~ZvCompletion() = default;

QStringList ZvCompletion::items() const
{
    return m_items;
}

void ZvCompletion::setItems(const QStringList &items)
{
    m_items = items;
    Q_EMIT changed();
}

void ZvCompletion::clear()
{
    setItems({});
}

bool ZvCompletion::ignoreCase() const
{
    return m_ignoreCase;
}

void ZvCompletion::setIgnoreCase(bool ignore)
{
    m_ignoreCase = ignore;
    Q_EMIT changed();
}

ZvComboBox::ZvComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

ZvComboBox::ZvComboBox(bool editable, QWidget *parent)
    : QComboBox(parent)
{
    setEditable(editable);
}

ZvComboBox::~ZvComboBox() = default;

ZvCompletion *ZvComboBox::completionObject()
{
    // The completion and its model are made together, so one being set means the other is too. The
    // connection is also made just once here.
    if (!m_completion) {
        m_completion = new ZvCompletion(this);
        m_completionModel = new QStringListModel(this);
        connect(m_completion, &ZvCompletion::changed, this, &ZvComboBox::applyCompletion);
    }
    return m_completion;
}

ZvCompletion::CompletionMode ZvComboBox::completionMode() const
{
    return m_mode;
}

void ZvComboBox::setCompletionMode(ZvCompletion::CompletionMode mode)
{
    m_mode = mode;
    applyCompletion();
}

void ZvComboBox::applyCompletion()
{
    QLineEdit *edit = lineEdit();
    // Without a line edit the mode is only remembered in m_mode.
    if (!edit) {
        return;
    }
    if (m_mode == ZvCompletion::NoCompletion) {
        // This also removes the completer that Qt gives an editable combo box by itself.
        setCompleter(nullptr);
        return;
    }
    // Must come before the model is used, as this call creates both on first use.
    ZvCompletion *completion = completionObject();
    m_completionModel->setStringList(completion->items());
    QCompleter *completer = edit->completer();
    // The combo's own completer works on its entries; ours on the completion list.
    if (!completer || completer->model() != m_completionModel) {
        // Reached when the line edit has no completer or one on another model; otherwise ours is
        // kept and only its settings change.
        completer = new QCompleter(m_completionModel, this);
        setCompleter(completer);
    }
    completer->setCaseSensitivity(completion->ignoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive);
    completer->setCompletionMode(m_mode == ZvCompletion::InlineCompletion ? QCompleter::InlineCompletion
                                                                          : QCompleter::PopupCompletion);
}
