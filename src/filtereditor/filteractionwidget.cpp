/*
 * Edits a filter's list of actions as a column of rows, each with a chooser, a parameter editor
 * and add and remove buttons. Binding a list fills the rows from its actions; writing back deletes
 * those actions and builds new ones from what the rows show. A row handles its own choice of
 * editor and asks for rows to be added or removed by signal, and the lister carries that out and
 * then sets the buttons. The lister must write back before it lets go of a list or clears the
 * rows, or the edits are lost.
 */
#include "filtereditor/filteractionwidget.h"

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"
#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Travik;

// Entry i of the chooser belongs to prototypes[i]. The chooser has one entry more, the blank one
// at the end, which has no prototype.
class TRAVIK_NO_EXPORT FilterActionWidget::Private
{
public:
    explicit Private(FilterActionWidget *qq)
        : q(qq)
    {
    }
    // The row owns its prototypes. They go before the QWidget base deletes the child widgets, so
    // editors can outlive the prototype that built them.
    ~Private() { qDeleteAll(prototypes); }

    // Puts the editor (a placeholder text when null) into the editor cell;
    // an editor that does not say what it holds is named after the action.
    void setFilterAction(QWidget *editor, const QString &actionLabel = QString());
    void slotFilterTypeChanged(int index);

    FilterActionWidget *const q;
    QList<FilterAction *> prototypes;
    QComboBox *comboBox = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *removeButton = nullptr;
    QGridLayout *gridLayout = nullptr;
    // Turns null when the editor is deleted elsewhere, so setFilterAction() does not delete it
    // twice.
    QPointer<QWidget> editor;
};

void FilterActionWidget::Private::setFilterAction(QWidget *newEditor, const QString &actionLabel)
{
    if (newEditor && newEditor->property(fieldRoleProperty).toString().isEmpty()) {
        newEditor->setProperty(fieldRoleProperty, actionLabel);
    }
    // Null on the first call, from the constructor, when there is nothing to replace.
    if (editor) {
        gridLayout->removeWidget(editor);
        delete editor.data();
    }
    if (!newEditor) {
        // Made after the naming step above, so the placeholder is not given a field role.
        newEditor = new QLabel(zvTrc("@label:textbox", "Please select an action."), q);
    }
    editor = newEditor;
    // Column 2 lies between the chooser in column 1 and the buttons in columns 3 and 4.
    gridLayout->addWidget(newEditor, 1, 2);
    // A new editor comes last in the window's tab chain.
    chainTabOrder({comboBox, editor, addButton, removeButton});
}

void FilterActionWidget::Private::slotFilterTypeChanged(int index)
{
    // The blank entry's index equals prototypes.size() and so gives the placeholder: with 5
    // prototypes, 0 to 4 build an editor and 5 does not.
    setFilterAction(index >= 0 && index < prototypes.size() ? prototypes.at(index)->createParamWidget(q) : nullptr, comboBox->itemText(index));
}

FilterActionWidget::FilterActionWidget(QWidget *parent)
    : QWidget(parent)
    , d(new Private(this))
{
    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setContentsMargins({});
    mainLayout->setSpacing(4);
    auto *inner = new QWidget(this);
    mainLayout->addWidget(inner);
    d->gridLayout = new QGridLayout(inner);
    d->gridLayout->setContentsMargins({});

    d->comboBox = new QComboBox(inner);
    d->comboBox->setMinimumWidth(50);
    d->comboBox->setEditable(false);
    d->comboBox->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "action"));
    d->addButton = new QPushButton(inner);
    setThemeIcon(d->addButton, QStringLiteral("list-add"), QStringLiteral("+"), zvTrc("@info:tooltip", "Add an action after this one"));
    d->addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    d->removeButton = new QPushButton(inner);
    setThemeIcon(d->removeButton, QStringLiteral("list-remove"), QStringLiteral("-"), zvTrc("@info:tooltip", "Remove this action"));
    d->removeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    keepFallbackButtonSquare(d->addButton);
    keepFallbackButtonSquare(d->removeButton);

    for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
        FilterAction *prototype = desc->create();
        if (!prototype) {
            // Skipped in both the prototype list and the chooser, which keeps their indexes equal.
            continue;
        }
        d->prototypes.append(prototype);
        d->comboBox->addItem(desc->label, desc->name);
        // Editors are built by the prototype, so a change that it reports counts as a change of
        // this row.
        connect(prototype, &FilterAction::filterActionModified, this, &FilterActionWidget::filterModified);
    }
    // The blank entry carries no data, which is how action() recognises it.
    d->comboBox->addItem(QStringLiteral(" "));
    d->comboBox->setCurrentIndex(d->comboBox->count() - 1);
    // Closes the chooser to further entries, so the blank one stays last, where setAction() looks
    // for it.
    d->comboBox->setMaxCount(d->comboBox->count());
    d->comboBox->adjustSize();
    // The chooser shows its longest entry whole; 50 pixels is the least.
    d->comboBox->setMinimumWidth(qMax(50, d->comboBox->minimumSizeHint().width()));
    d->comboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Focus given to the row as a whole goes to the chooser.
    setFocusProxy(d->comboBox);

    // activated() comes from the user's choice only, not from setCurrentIndex(), so setAction()
    // does not build an editor twice. Slots run in the order they were connected: the editor is
    // swapped first, and a listener to filterModified() then finds the new one.
    connect(d->comboBox, &QComboBox::activated, this, [this](int index) {
        d->slotFilterTypeChanged(index);
    });
    connect(d->comboBox, &QComboBox::activated, this, &FilterActionWidget::filterModified);
    connect(d->addButton, &QPushButton::clicked, this, [this] {
        // The request goes out first, so that the new row is in place when listeners hear of the
        // change.
        Q_EMIT addFilterWidget(this);
        Q_EMIT filterModified();
    });
    connect(d->removeButton, &QPushButton::clicked, this, [this] {
        Q_EMIT removeFilterWidget(this);
        Q_EMIT filterModified();
    });

    d->gridLayout->addWidget(d->comboBox, 1, 1);
    // Needs the chooser and both buttons to exist, as it puts them into the tab chain together
    // with the editor.
    d->setFilterAction(nullptr);
    d->gridLayout->addWidget(d->addButton, 1, 3);
    d->gridLayout->addWidget(d->removeButton, 1, 4);
}

FilterActionWidget::~FilterActionWidget() = default;

void FilterActionWidget::updateAddRemoveButton(bool addButtonEnabled, bool removeButtonEnabled)
{
    d->addButton->setEnabled(addButtonEnabled);
    d->removeButton->setEnabled(removeButtonEnabled);
}

// Finds the chooser entry whose stored name equals the action's name. With null, or with a name
// that no entry has, the row ends up at the blank choice with the placeholder text.
void FilterActionWidget::setAction(const FilterAction *action)
{
    const QString name = action ? action->name() : QString();
    if (action) {
        // Runs over the prototypes, not the chooser's entries, so the blank entry is left out.
        for (int i = 0; i < d->prototypes.size(); ++i) {
            if (d->comboBox->itemData(i).toString() != name) {
                continue;
            }
            // The prototype builds the editor; the shown action fills it.
            d->setFilterAction(d->prototypes.at(i)->createParamWidget(this), d->comboBox->itemText(i));
            action->setParamWidgetValue(d->editor);
            d->comboBox->setCurrentIndex(i);
            return;
        }
    }
    d->setFilterAction(nullptr);
    d->comboBox->setCurrentIndex(d->comboBox->count() - 1);
}

// Builds the result in two steps: the chosen entry's stored name finds the description that
// creates the action, and the new action then reads its value from the editor. Each call makes
// another object, and the prototypes are not handed out.
FilterAction *FilterActionWidget::action() const
{
    const QString name = d->comboBox->currentData().toString();
    const FilterActionDesc *desc = name.isEmpty() ? nullptr : FilterManager::filterActionDict()->value(name);
    if (!desc || !desc->create) {
        return nullptr;
    }
    FilterAction *action = desc->create();
    if (action) {
        action->applyParamWidgetValue(d->editor);
    }
    return action;
}

namespace
{
void nameActionRows(const QList<QWidget *> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Rows are counted from 1 for the user: index 0 becomes "Action 1".
        nameRowFields(rows.at(i), zvTrc("@info a row of a filter's actions", "Action %1").arg(i + 1));
    }
}
}

class TRAVIK_NO_EXPORT FilterActionWidgetLister::Private
{
public:
    // Not owned; null while no list is bound. The actions in it, however, are deleted and replaced
    // at each write-back.
    QList<FilterAction *> *actionList = nullptr;
    // Actions of the bound list beyond the last row: they get no row and
    // are kept as they are, so that showing a filter never shortens it.
    QList<FilterAction *> surplus;
};

// Sets the limits that the base class reports as widgetsMinimum() and widgetsMaximum(): at least
// one row, at most as many as a filter may have actions.
FilterActionWidgetLister::FilterActionWidgetLister(QWidget *parent)
    : ZvPIM::ZvWidgetLister(false, 1, MailFilter::filterActionsMaximumSize(), parent)
    , d(new Private)
{
    // A row added below another one comes last in the window's tab chain.
    connect(this, &ZvPIM::ZvWidgetLister::widgetAdded, this, [this] {
        chainTabOrder(widgets());
    });
    // Fields are named after their row's number, which adding or removing
    // a row above changes; choosing another action makes new fields.
    const auto nameRows = [this] {
        nameActionRows(widgets());
    };
    connect(this, &ZvPIM::ZvWidgetLister::widgetAdded, this, nameRows);
    connect(this, &ZvPIM::ZvWidgetLister::widgetRemoved, this, nameRows);
    connect(this, &FilterActionWidgetLister::filterModified, this, nameRows);
    // Names rows that exist already, for which the connections above come too late.
    nameRows();
}

FilterActionWidgetLister::~FilterActionWidgetLister() = default;

// Writes back the old list, then binds the new one and fills one row per action. Null is the same
// as reset(). Binding the same list again skips the write-back and shows the list as it now
// stands, so edits in the rows that were not written back are dropped.
void FilterActionWidgetLister::setActionList(QList<FilterAction *> *list)
{
    if (!list) {
        reset();
        return;
    }
    // Must come before the two members below change, because the write-back works on the old list
    // and its surplus.
    if (d->actionList && d->actionList != list) {
        regenerateActionListFromWidgets();
    }
    d->actionList = list;
    d->surplus.clear();
    if (parentWidget()) {
        parentWidget()->setEnabled(true);
    }
    const QList<QWidget *> rowsBefore = widgets();
    QWidget *first = rowsBefore.isEmpty() ? nullptr : rowsBefore.constFirst();
    if (first) {
        // Filling the first row should not be reported as an edit; its signals stay blocked until
        // its content is set.
        first->blockSignals(true);
    }
    if (!list->isEmpty()) {
        const int maximum = widgetsMaximum();
        if (list->size() > maximum) {
            qCDebug(TRAVIK_LOG) << "FilterActionWidgetLister: showing the first" << maximum << "of" << list->size() << "actions";
            // With a maximum of 8 and 10 actions, this holds those at indexes 8 and 9.
            d->surplus = list->mid(maximum);
        }
        const int shown = qMin<int>(list->size(), maximum);
        setNumberOfShownWidgetsTo(shown);
        const QList<QWidget *> rows = widgets();
        for (int i = 0; i < shown && i < rows.size(); ++i) {
            connectWidget(rows.at(i), list->at(i));
        }
        if (first) {
            first->blockSignals(false);
        }
        updateAddRemoveButton();
    } else {
        slotClear();
        const QList<QWidget *> rows = widgets();
        if (!rows.isEmpty()) {
            auto *row = qobject_cast<FilterActionWidget *>(rows.constFirst());
            if (row) {
                // clearWidget() cuts this connection, so a row that was cleared needs it again
                // before its edits are reported.
                connect(row, &FilterActionWidget::filterModified, this, &FilterActionWidgetLister::filterModified, Qt::UniqueConnection);
                reconnectWidget(row);
            }
        }
        if (first) {
            first->blockSignals(false);
        }
    }
    // setAction() gave the rows new editors without a signal that would have named them.
    nameActionRows(widgets());
}

void FilterActionWidgetLister::connectWidget(QWidget *widget, const FilterAction *action)
{
    auto *row = qobject_cast<FilterActionWidget *>(widget);
    if (!row) {
        return;
    }
    if (action) {
        row->setAction(action);
    }
    // The same row is connected again at each binding; a unique connection keeps one edit from
    // being reported several times.
    connect(row, &FilterActionWidget::filterModified, this, &FilterActionWidgetLister::filterModified, Qt::UniqueConnection);
    reconnectWidget(row);
}

void FilterActionWidgetLister::reconnectWidget(FilterActionWidget *row)
{
    // Called for new, cleared and newly bound rows alike. Without unique connections, one click
    // could add or remove several rows.
    connect(row, &FilterActionWidget::addFilterWidget, this, &FilterActionWidgetLister::slotAddWidget, Qt::UniqueConnection);
    connect(row, &FilterActionWidget::removeFilterWidget, this, &FilterActionWidgetLister::slotRemoveWidget, Qt::UniqueConnection);
}

void FilterActionWidgetLister::slotAddWidget(QWidget *row)
{
    addWidgetAfterThisWidget(row);
    updateAddRemoveButton();
}

void FilterActionWidgetLister::slotRemoveWidget(QWidget *row)
{
    removeWidget(row);
    updateAddRemoveButton();
}

// Applies the limits on the number of rows to every row's buttons. With limits of 1 and 8, a
// single row can add but not be removed, 2 to 7 rows can do both, and 8 rows can only be removed.
// It has to run after each change in the number of rows.
void FilterActionWidgetLister::updateAddRemoveButton()
{
    const QList<QWidget *> rows = widgets();
    const int count = rows.size();
    const bool addEnabled = count <= widgetsMinimum() || count < widgetsMaximum();
    const bool removeEnabled = count > widgetsMinimum();
    for (QWidget *widget : rows) {
        if (auto *row = qobject_cast<FilterActionWidget *>(widget)) {
            row->updateAddRemoveButton(addEnabled, removeEnabled);
        }
    }
}

void FilterActionWidgetLister::updateActionList()
{
    regenerateActionListFromWidgets();
}

// The write-back comes first: once slotClear() has run, the rows no longer hold the actions, and
// writing them then would lose the filter's content.
void FilterActionWidgetLister::reset()
{
    if (d->actionList) {
        regenerateActionListFromWidgets();
    }
    d->actionList = nullptr;
    d->surplus.clear();
    slotClear();
    if (parentWidget()) {
        parentWidget()->setEnabled(false);
    }
}

QWidget *FilterActionWidgetLister::createWidget(QWidget *parent)
{
    auto *row = new FilterActionWidget(parent);
    reconnectWidget(row);
    return row;
}

void FilterActionWidgetLister::clearWidget(QWidget *widget)
{
    auto *row = qobject_cast<FilterActionWidget *>(widget);
    if (!row) {
        return;
    }
    row->setAction(nullptr);
    // Cuts every connection from the row to the lister. Adding and removing are connected again
    // just below, while filterModified() waits for the row to be bound again.
    disconnect(row, nullptr, this, nullptr);
    reconnectWidget(row);
    updateAddRemoveButton();
}

// Replaces the bound list's content. Old actions that had a row are deleted, so pointers taken
// from the list before this call must not be used after it. Blank rows give no action: 8 rows, one
// of them blank, and 2 surplus actions leave 9 in the list.
void FilterActionWidgetLister::regenerateActionListFromWidgets()
{
    if (!d->actionList) {
        return;
    }
    QList<FilterAction *> kept;
    for (FilterAction *action : std::as_const(*d->actionList)) {
        // Surplus actions keep their objects and their order; they have no row from which they
        // could be made anew.
        if (d->surplus.contains(action)) {
            kept.append(action);
        } else {
            delete action;
        }
    }
    d->actionList->clear();
    const QList<QWidget *> rows = widgets();
    for (QWidget *widget : rows) {
        auto *row = qobject_cast<FilterActionWidget *>(widget);
        if (FilterAction *action = row ? row->action() : nullptr) {
            d->actionList->append(action);
        }
    }
    d->actionList->append(kept);
    updateAddRemoveButton();
}
