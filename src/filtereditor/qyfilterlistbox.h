#pragma once

#include "travik_export.h"

#include "filters/mailfilter.h"

#include <QGroupBox>
#include <QList>
#include <QListWidgetItem>
#include <QStringList>

#include <memory>

class QListWidget;

namespace Travik
{

// A row of the filter list; it owns its filter, and its check box mirrors
// the filter's enabled flag.
class TRAVIK_EXPORT QListWidgetFilterItem : public QListWidgetItem
{
public:
    explicit QListWidgetFilterItem(const QString &text, QListWidget *parent = nullptr);
    ~QListWidgetFilterItem() override;

    // Takes the filter (deleting the one held before).
    void setFilter(MailFilter *filter);
    MailFilter *filter();

private:
    friend class QyFilterListBox;
    // Gives the filter away; the row holds none afterwards.
    MailFilter *takeFilter();

    MailFilter *mFilter = nullptr;
};

/**
 * The filter editor's list of working copies, in the order the filters are
 * tried, with a search line and buttons to order, create, copy, delete and
 * rename them. It decides which filter the editor shows (filterSelected,
 * resetWidgets) and saves: the rows' purified copies go to the filter
 * manager after invalid ones were reported.
 */
class TRAVIK_EXPORT QyFilterListBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit QyFilterListBox(const QString &title, QWidget *parent = nullptr);
    ~QyFilterListBox() override;

    // Replaces the rows by copies of the filter manager's filters; without
    // filters and with createDummyFilter a new filter is made.
    void loadFilterList(bool createDummyFilter);
    // Inserts a filter whose one rule looks for value in field, with a move
    // action, before the current row; it becomes current.
    void createFilter(const QByteArray &field, const QString &value);
    // Appends a row owning the filter; the current row stays.
    void appendFilter(MailFilter *filter);
    // Identifiers of the selected, visible, non-empty filters; requiredPart
    // becomes the largest message part they need for the account.
    QStringList selectedFilterIds(int &requiredPart, const QString &resource) const;
    // Identifiers of every row's filter, in row order.
    QStringList filterIds() const;
    // Purified copies of every valid row (owned by the caller), after the
    // invalid ones were reported; wasCanceled when the user stopped there.
    QList<MailFilter *> filtersForSaving(bool closeAfterSaving, bool &wasCanceled);

    QListWidget *listWidget() const;

public Q_SLOTS:
    void slotUpdateFilterName();
    // Saves and reports whether the filters reached the manager.
    bool slotAccepted();
    bool slotApplied();

Q_SIGNALS:
    void filterSelected(Travik::MailFilter *filter);
    void resetWidgets();
    void applyWidgets();
    void abortClosing();
    void filterCreated();
    void filterRemoved(const QList<Travik::MailFilter *> &filter);
    void filterUpdated(Travik::MailFilter *filter);
    void filterOrderAltered();

protected Q_SLOTS:
    void slotSelected(int aIdx);
    void slotNew();
    void slotCopy();
    void slotDelete();
    void slotUp();
    void slotDown();
    void slotRename();
    void slotRowsMoved(const QModelIndex &, int, int, const QModelIndex &, int);
    void slotTop();
    void slotBottom();
    void slotFilterEnabledChanged(QListWidgetItem *item);
    void slotSelectionChanged();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    friend class QyFilterDialog;
    // The save of the dialog's OK, after which the dialog closes: as
    // slotAccepted(), but a row's filter that a purified copy would only
    // repeat goes to the filter manager itself, and the row is left without.
    bool saveForClosing();
    bool applyFilterChanges(bool closeAfterSaving);
    void enableControls();
    bool itemIsValid(QListWidgetItem *item) const;
    void insertFilter(MailFilter *aFilter);
    QList<QListWidgetFilterItem *> selectedFilterItems() const;
    enum MoveKind {
        MoveUp,
        MoveDown,
        MoveTop,
        MoveBottom,
    };
    void moveSelectedFilters(MoveKind kind);

    class Private;
    std::unique_ptr<Private> const d;
};
}
