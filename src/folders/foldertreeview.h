#pragma once

#include "travik_export.h"

#include "folders/foldertreewidget.h"

#include "ombrel/collection.h"
#include "ombrelwidgets/entitytreeview.h"

#include <functional>
#include <memory>

class ZvXMLGUIClient;

namespace Travik
{
// The tree view of mail folders: unread counts, a header menu (columns, icon
// size, tooltips, sorting) whose choices are kept in the host configuration
// group "MainFolderView", keyboard focus navigation and the search for the
// next or previous folder with unread mail.
class TRAVIK_EXPORT FolderTreeView : public Ombrel::EntityTreeView
{
    Q_OBJECT
public:
    enum Move {
        TowardsNext = 0,
        TowardsPrevious = 1,
    };

    explicit FolderTreeView(QWidget *parent = nullptr, bool showUnreadCount = true);
    explicit FolderTreeView(ZvXMLGUIClient *xmlGuiClient, QWidget *parent = nullptr, bool showUnreadCount = true);
    ~FolderTreeView() override;

    void readConfig();
    void writeConfig();
    void disableSaveConfig();

    void setTooltipsPolicy(FolderTreeWidget::ToolTipDisplayPolicy policy);
    [[nodiscard]] FolderTreeWidget::ToolTipDisplayPolicy tooltipsPolicy() const;
    void setSortingPolicy(FolderTreeWidget::SortingPolicy policy, bool writeInConfig = false);
    [[nodiscard]] FolderTreeWidget::SortingPolicy sortingPolicy() const;
    void setEnableDragDrop(bool enabled);
    void disableContextMenuAndExtraColumn();
    void showStatisticAnimation(bool anim);
    void updatePalette();
    void restoreHeaderState(const QByteArray &data);
    // Whether the delegate shows unread counts after folder names.
    [[nodiscard]] bool unreadCountShown() const;

    [[nodiscard]] Ombrel::Collection currentFolder() const;
    void setCurrentModelIndex(const QModelIndex &index);
    void selectModelIndex(const QModelIndex &index);
    [[nodiscard]] QModelIndex selectNextFolder(const QModelIndex &current);
    bool selectNextUnreadFolder(bool confirm = false);
    bool selectPrevUnreadFolder(bool confirm = false);
    bool isUnreadFolder(const QModelIndex &current, QModelIndex &index, Move move, bool confirm = false);

    // Tree order on the view's model, whether rows are expanded or not.
    [[nodiscard]] QModelIndex nextIndexInTreeOrder(const QModelIndex &index) const;
    [[nodiscard]] QModelIndex previousIndexInTreeOrder(const QModelIndex &index) const;
    [[nodiscard]] QModelIndex lastDescendant(const QModelIndex &index) const;

    // Runs filter, which changes only which rows of the view's model (a
    // proxy) pass its filter, with the view's expansion held outside the
    // model meanwhile: the model follows each of its persistent indexes
    // through each range of rows it hides or brings, and an expanded tree
    // holds one per row, which made hiding thousands of nested rows take
    // seconds; through a change of its layout it looks each one up again,
    // also those of hidden rows, mapping the rows of their hidden parents.
    // Afterwards the rows of expanded that the filter kept are expanded,
    // and no others; what is current and selected stays.
    void filterHoldingExpansion(const QModelIndexList &expanded, const std::function<void()> &filter);
    // Runs filter, which changes which rows of the view's model (a proxy)
    // pass its filter in a few ranges only, as the model announces them:
    // every row it keeps keeps its expansion, those it brings come
    // collapsed. A layout is left pending, so that rows expanded right
    // afterwards are only noted. The rows it hides go without being
    // remembered as moving folders.
    void filterInPlace(const std::function<void()> &filter);
    // The same after expanding every row (expandAll() then filter): every
    // row the filter keeps is expanded afterwards, the rows it brings are
    // not. shownBefore tells, by a row of the proxy's source, whether the
    // row passed before filter ran.
    void expandAllAndFilter(const std::function<void()> &filter, const std::function<bool(const QModelIndex &)> &shownBefore);
    // Before a filter that hides rows without announcing their removal
    // (one change of the layout): the selected rows and the current row
    // that it hides leave as a removal makes them leave, deselected and no
    // longer current, with the signals of the selection model, while they
    // are still there. kept tells, by a row of the proxy's source, whether
    // the filter keeps the row.
    void releaseRowsFilteredOut(const std::function<bool(const QModelIndex &)> &kept);

    // The header menu as the header's context menu shows it; the caller owns it.
    [[nodiscard]] QMenu *createHeaderMenu();

Q_SIGNALS:
    void changeTooltipsPolicy(Travik::FolderTreeWidget::ToolTipDisplayPolicy policy);
    void manualSortingChanged(bool actif);
    void newTabRequested(bool);

public Q_SLOTS:
    void slotFocusNextFolder();
    void slotFocusPrevFolder();
    void slotSelectFocusFolder();
    void slotFocusFirstFolder();
    void slotFocusLastFolder();

protected:
    void init(bool showUnreadCount);
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyboardSearch(const QString &search) override;

protected Q_SLOTS:
    // A folder that moves may reach the view as its removal and its
    // insertion elsewhere: it and its subfolders keep their expansion and
    // selection, and the current one stays current.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void slotHeaderContextMenuRequested(const QPoint &pnt);
    void slotHeaderContextMenuChangeIconSize(bool);
    void slotHeaderContextMenuChangeHeader(bool);
    void slotHeaderContextMenuChangeToolTipDisplayPolicy(bool);
    void slotHeaderContextMenuChangeSortingPolicy(bool);

private:
    // Collapses the view unseen, runs filter with no row expanded and
    // leaves a layout pending, to be done once the caller has expanded the
    // rows it keeps; the scroll position comes back after it.
    void collapseFilterAndHoldLayout(const std::function<void()> &filter);
    bool selectUnreadFolder(Move move, bool confirm);
    bool findUnreadFolder(const QModelIndex &start, const QModelIndex &last, Move move, bool confirm);
    QModelIndex stepToUnreadCandidate(const QModelIndex &start, const QModelIndex &last, Move move) const;
    bool isSkippedWhenConfirming(const Ombrel::Collection &collection) const;
    bool askGoToFolder(const Ombrel::Collection &collection, bool confirm);
    void hideExtraColumns();
    // What was noted of removed rows is given back to the folders found
    // once the turn is over, and then forgotten.
    void scheduleSettling();
    void settleMovedFolders();
    void giveBack(const QModelIndex &index, Ombrel::Collection::Id id);
    class Private;
    std::unique_ptr<Private> const d;
};
}
