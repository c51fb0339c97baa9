#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QKeySequenceEdit;
class ZvActionCollection;

// An editor of one keyboard shortcut. A new shortcut is checked against the
// actions of the collections it was given: when one of them already uses it,
// the user is asked (through ZvMessageBox) whether to take it over. A yes
// only marks the take-over; applyStealShortcut() carries it out, so that the
// caller can do so once its own change has succeeded.
class ZVWIDGETS_EXPORT ZvKeySequenceWidget : public QWidget
{
    Q_OBJECT
public:
    enum Validation {
        Validate,   // check for conflicts, as for the user's input
        NoValidate, // take the sequence as it is
    };

    explicit ZvKeySequenceWidget(QWidget *parent = nullptr);
    ~ZvKeySequenceWidget() override;

    QKeySequence keySequence() const;
    void setKeySequence(const QKeySequence &sequence, Validation validation = NoValidate);
    void clearKeySequence();

    void setCheckActionCollections(const QList<ZvActionCollection *> &collections);
    QList<ZvActionCollection *> checkActionCollections() const;

    // The actions whose shortcut the user agreed to take over, not yet taken.
    QList<QAction *> pendingStolenActions() const;
    // Removes the current shortcut from those actions.
    void applyStealShortcut();

    QKeySequenceEdit *editor() const;

Q_SIGNALS:
    void keySequenceChanged(const QKeySequence &sequence);

private:
    void takeInput();
    bool acceptConflicts(const QKeySequence &sequence);

    QKeySequenceEdit *m_edit = nullptr;
    QKeySequence m_sequence;
    QList<QPointer<ZvActionCollection>> m_collections;
    QList<QAction *> m_stealActions;
    bool m_updating = false;
};
