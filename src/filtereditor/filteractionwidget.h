#pragma once

#include "travik_export.h"

#include "zvpim/zvwidgetlister.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace Travik
{
class FilterAction;

/**
 * One action row of the filter editor: a choice of every registered action,
 * the chosen action's parameter editor and buttons that add a row after this
 * one or remove it. The row keeps one instance of every action class, which
 * builds the editors; setAction() only shows an action, action() makes a new
 * one from what the row shows.
 */
class TRAVIK_EXPORT FilterActionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FilterActionWidget(QWidget *parent = nullptr);
    ~FilterActionWidget() override;

    // Shows the action's class and parameter; null shows the blank choice.
    // The action is not kept.
    void setAction(const FilterAction *action);
    // A new action (owned by the caller) of the chosen class with the
    // editor's value, or null for the blank choice.
    FilterAction *action() const;
    void updateAddRemoveButton(bool addButtonEnabled, bool removeButtonEnabled);

Q_SIGNALS:
    void filterModified();
    void addFilterWidget(QWidget *row);
    void removeFilterWidget(QWidget *row);

private:
    class Private;
    std::unique_ptr<Private> const d;
};

/**
 * The column of action rows (one to eight) bound to one filter's action
 * list. The rows are the truth about the actions between binding and the next
 * write-back, which replaces the bound list's actions by new ones made from
 * the rows. Actions beyond the eighth get no row and are kept behind the
 * rows' actions at every write-back.
 */
class TRAVIK_EXPORT FilterActionWidgetLister : public ZvPIM::ZvWidgetLister
{
    Q_OBJECT
public:
    explicit FilterActionWidgetLister(QWidget *parent = nullptr);
    ~FilterActionWidgetLister() override;

    // Writes the rows into the list bound so far, then binds and shows this
    // one. The list must live until another is bound or reset() is called.
    void setActionList(QList<FilterAction *> *list);
    // Writes the rows into the bound list.
    void updateActionList();
    void updateAddRemoveButton();

public Q_SLOTS:
    // Writes the rows back, unbinds, shows one blank row and disables the
    // parent widget.
    void reset();
    void slotAddWidget(QWidget *row);
    void slotRemoveWidget(QWidget *row);

Q_SIGNALS:
    void filterModified();

protected:
    void clearWidget(QWidget *widget) override;
    QWidget *createWidget(QWidget *parent) override;

private:
    void connectWidget(QWidget *row, const FilterAction *action);
    void reconnectWidget(FilterActionWidget *row);
    void regenerateActionListFromWidgets();

    class Private;
    std::unique_ptr<Private> const d;
};
}
