#pragma once

#include "travik_export.h"

#include "folders/foldertreewidgetproxymodel.h"

#include "ombrel/collection.h"

#include <QAbstractItemView>
#include <QWidget>

#include <memory>

class QItemSelectionModel;
class QLineEdit;
class ZvXMLGUIClient;

namespace Ombrel
{
class AccountActivitiesAbstract;
class StatisticsProxyModel;
}

namespace Travik
{
class EntityCollectionOrderProxyModel;
class FolderTreeView;

// The host's mail folders as a tree: a chain of proxy models over the host's
// folder model (statistics, the folder filter, the ordering), a folder tree
// view on top, and either a search line that filters by a wildcard or
// type-ahead, where the user types a path into the tree itself.
class TRAVIK_EXPORT FolderTreeWidget : public QWidget
{
    Q_OBJECT
public:
    enum TreeViewOption {
        None = 0,
        WithUnreadCount = 0x1,
        WithFilterLineEdit = 0x2,
        WithOwnSelectionModel = 0x4,
        WithStatisticAnimation = 0x8,
        WithoutTypeAheadFilter = 0x10,
        WithoutStatisticsModel = 0x20,
        WithoutHeaderMenu = 0x40,
    };
    Q_DECLARE_FLAGS(TreeViewOptions, TreeViewOption)
    Q_FLAG(TreeViewOptions)

    // Both policies are read from the host's configuration as they were
    // stored; an int underlying type makes any stored number a defined value
    // (the view treats unknown ones as the default).
    enum ToolTipDisplayPolicy : int {
        TooltipsAlways = 0,
        TooltipsNever = 2,
    };
    Q_ENUM(ToolTipDisplayPolicy)

    enum SortingPolicy : int {
        SortAutomatically = 0,
        SortManually = 1,
    };
    Q_ENUM(SortingPolicy)

    explicit FolderTreeWidget(QWidget *parent = nullptr, ZvXMLGUIClient *xmlGuiClient = nullptr,
                              TreeViewOptions options = TreeViewOptions(WithUnreadCount | WithStatisticAnimation),
                              FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModelOptions optReadableProxy =
                                  FolderTreeWidgetProxyModel::None);
    ~FolderTreeWidget() override;

    void readConfig();

    [[nodiscard]] FolderTreeView *folderTreeView() const;
    [[nodiscard]] Ombrel::StatisticsProxyModel *statisticsProxyModel() const;
    [[nodiscard]] FolderTreeWidgetProxyModel *folderTreeWidgetProxyModel() const;
    [[nodiscard]] EntityCollectionOrderProxyModel *entityOrderProxy() const;
    [[nodiscard]] QLineEdit *filterFolderLineEdit() const;

    void expandAll();
    void collapseAll();
    void disableContextMenuAndExtraColumn();
    void restoreHeaderState(const QByteArray &data);

    void setSelectionMode(QAbstractItemView::SelectionMode mode);
    [[nodiscard]] QAbstractItemView::SelectionMode selectionMode() const;
    [[nodiscard]] QItemSelectionModel *selectionModel() const;
    [[nodiscard]] QModelIndex currentIndex() const;

    void selectCollectionFolder(const Ombrel::Collection &collection, bool expand = true);
    [[nodiscard]] Ombrel::Collection selectedCollection() const;
    [[nodiscard]] Ombrel::Collection::List selectedCollections() const;

    // Type-ahead: shows the path, filters the tree by it and makes the first
    // matching folder current.
    void applyFilter(const QString &path);
    void clearFilter();
    // The path typed into the tree so far.
    [[nodiscard]] QString typeAheadText() const;

    void changeToolTipsPolicyConfig(ToolTipDisplayPolicy policy);
    void setAccountActivities(Ombrel::AccountActivitiesAbstract *activities);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

protected Q_SLOTS:
    void slotChangeTooltipsPolicy(Travik::FolderTreeWidget::ToolTipDisplayPolicy policy);
    void slotManualSortingChanged(bool active);
    void slotFilterFixedString(const QString &text);
    void slotGeneralFontChanged();
    void slotGeneralPaletteChanged();

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Travik::FolderTreeWidget::TreeViewOptions)
