/*
 * Edits one shortcut and settles clashes with the actions of the given collections. Typed input
 * arrives in takeInput() and values set by code in setKeySequence(); m_sequence is the accepted
 * value, and the editor is brought back in line with it. A take-over the user agrees to is
 * recorded in m_stealActions, and the actions stay unchanged until the caller runs
 * applyStealShortcut(). Call that before the sequence changes again, because a new check or an
 * unvalidated change discards the record.
 */
#include "zvwidgets/zvkeysequencewidget.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvactioncollection.h"
#include "zvwidgets/zvmessagebox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QPointer>
#include <QToolButton>

#include <utility>

ZvKeySequenceWidget::ZvKeySequenceWidget(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QKeySequenceEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_edit);
    auto *clear = new QToolButton(this);
    clear->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    // Without an icon theme that has the icon, the button would be blank.
    if (clear->icon().isNull()) {
        clear->setText(zvTrc("@action:button", "Clear"));
    }
    clear->setToolTip(zvTrc("@info:tooltip", "Clear the shortcut"));
    layout->addWidget(clear);
    setFocusProxy(m_edit);
    connect(m_edit, &QKeySequenceEdit::editingFinished, this, &ZvKeySequenceWidget::takeInput);
    connect(clear, &QToolButton::clicked, this, &ZvKeySequenceWidget::clearKeySequence);
}

ZvKeySequenceWidget::~ZvKeySequenceWidget() = default;

QKeySequence ZvKeySequenceWidget::keySequence() const
{
    return m_sequence;
}

void ZvKeySequenceWidget::setKeySequence(const QKeySequence &sequence, Validation validation)
{
    // An unchanged sequence emits nothing and leaves a pending take-over in place.
    if (sequence == m_sequence) {
        return;
    }
    if (validation == Validate && !acceptConflicts(sequence)) {
        return;
    }
    // Pending take-overs belong to the old sequence. With Validate, acceptConflicts() has already
    // replaced the list, and clearing it here would lose the new one.
    if (validation == NoValidate) {
        m_stealActions.clear();
    }
    m_sequence = sequence;
    // While this is set takeInput() returns at once, so the widget's own write to the editor
    // cannot be taken for typing.
    m_updating = true;
    m_edit->setKeySequence(sequence);
    m_updating = false;
    Q_EMIT keySequenceChanged(m_sequence);
}

void ZvKeySequenceWidget::clearKeySequence()
{
    setKeySequence(QKeySequence(), NoValidate);
}

void ZvKeySequenceWidget::setCheckActionCollections(const QList<ZvActionCollection *> &collections)
{
    m_collections.clear();
    // Kept as QPointers, so a collection deleted later reads as null and is skipped.
    for (ZvActionCollection *collection : collections) {
        m_collections.append(collection);
    }
}

QList<ZvActionCollection *> ZvKeySequenceWidget::checkActionCollections() const
{
    QList<ZvActionCollection *> list;
    for (const QPointer<ZvActionCollection> &collection : m_collections) {
        if (collection) {
            list.append(collection);
        }
    }
    return list;
}

QList<QAction *> ZvKeySequenceWidget::pendingStolenActions() const
{
    return m_stealActions;
}

void ZvKeySequenceWidget::applyStealShortcut()
{
    // Emptying the list first makes a second call do nothing.
    const QList<QAction *> actions = std::exchange(m_stealActions, {});
    for (QAction *action : actions) {
        QList<QKeySequence> shortcuts = action->shortcuts();
        // Removes just this one: an action with Ctrl+S and F2 keeps F2 when Ctrl+S is taken over.
        shortcuts.removeAll(m_sequence);
        action->setShortcuts(shortcuts);
    }
}

QKeySequenceEdit *ZvKeySequenceWidget::editor() const
{
    return m_edit;
}

void ZvKeySequenceWidget::takeInput()
{
    if (m_updating) {
        return;
    }
    const QKeySequence typed = m_edit->keySequence();
    if (typed == m_sequence) {
        return;
    }
    if (!acceptConflicts(typed)) {
        // Refused: the editor goes back to the accepted sequence, and no signal is sent.
        m_updating = true;
        m_edit->setKeySequence(m_sequence);
        m_updating = false;
        return;
    }
    m_sequence = typed;
    Q_EMIT keySequenceChanged(m_sequence);
}

bool ZvKeySequenceWidget::acceptConflicts(const QKeySequence &sequence)
{
    m_stealActions.clear();
    if (sequence.isEmpty()) {
        return true;
    }
    QList<QAction *> conflicting;
    QStringList names;
    for (const QPointer<ZvActionCollection> &collection : std::as_const(m_collections)) {
        if (!collection) {
            continue;
        }
        for (QAction *action : collection->actions()) {
            // Compares whole sequences, so Ctrl+K does not clash with the two-step Ctrl+K, Ctrl+S.
            if (action->shortcuts().contains(sequence)) {
                conflicting.append(action);
                names.append(action->text().remove(QLatin1Char('&')));
            }
        }
    }
    if (conflicting.isEmpty()) {
        return true;
    }
    // The separator closes and reopens the quotes: Save and Sync appear as "Save", "Sync".
    const QString text = zvTr("The shortcut \"%1\" is already used by the action \"%2\".\nDo you want to take it over?",
                              sequence.toString(QKeySequence::NativeText), names.join(QStringLiteral("\", \"")));
    const ZvMessageBox::ButtonCode answer = ZvMessageBox::warningContinueCancel(
        this, text, zvTrc("@title:window", "Shortcut Conflict"), ZvGuiItem(zvTrc("@action:button", "Take Over")));
    if (answer != ZvMessageBox::Continue) {
        return false;
    }
    m_stealActions = conflicting;
    return true;
}
