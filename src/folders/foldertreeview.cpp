#include "folders/foldertreeview.h"
#include "folders/hostconfig_p.h"

#include "kernel/kernel.h"
#include "kernel/modelutil_p.h"
#include "kernel/util_p.h"

#include "ombrel/entitytreemodel.h"
#include "ombrelwidgets/collectionstatisticsdelegate.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvmessagebox.h"

#include <QAbstractProxyModel>
#include <QActionGroup>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

using namespace Travik;

class TRAVIK_NO_EXPORT FolderTreeView::Private
{
public:
    int tooltipPolicy = FolderTreeWidget::TooltipsAlways;
    int sortingPolicy = FolderTreeWidget::SortAutomatically;
    Ombrel::CollectionStatisticsDelegate *delegate = nullptr;
    bool headerMenuDisabled = false;
    bool saveDisabled = false;
    // Folders whose rows went in this turn of the event loop: those that
    // were expanded or selected, and the current one, with whether it was
    // shown (every folder above it expanded).
    QSet<Ombrel::Collection::Id> goneExpanded;
    QSet<Ombrel::Collection::Id> goneSelected;
    std::optional<Ombrel::Collection::Id> goneCurrent;
    bool goneCurrentShown = false;
    bool settleScheduled = false;
    // While the search filters: the rows it hides do not move, and no row
    // it hides is expanded (filterHoldingExpansion() holds the expansion
    // out of the model).
    bool expansionHeld = false;
    // Where the view scrolls to once the rows are laid out again.
    std::optional<int> scrollAfterLayout;
    int geometryDepth = 0;
};

namespace
{
const QString ViewConfigGroup = QStringLiteral("MainFolderView");

int validIconSize(int size)
{
    return (size >= 16 && size <= 32) ? size : 22;
}
}

FolderTreeView::FolderTreeView(QWidget *parent, bool showUnreadCount)
    : Ombrel::EntityTreeView(parent)
    , d(new Private)
{
    init(showUnreadCount);
}

FolderTreeView::FolderTreeView(ZvXMLGUIClient *xmlGuiClient, QWidget *parent, bool showUnreadCount)
    : Ombrel::EntityTreeView(xmlGuiClient, parent)
    , d(new Private)
{
    init(showUnreadCount);
}

FolderTreeView::~FolderTreeView() = default;

void FolderTreeView::init(bool showUnreadCount)
{
    setProperty("_vantle_force_frame", false);
    setIconSize(QSize(22, 22));
    setUniformRowHeights(true);
    d->tooltipPolicy = FolderTreeWidget::TooltipsAlways;
    d->sortingPolicy = FolderTreeWidget::SortAutomatically;
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, &FolderTreeView::slotHeaderContextMenuRequested);
    d->delegate = new Ombrel::CollectionStatisticsDelegate(this);
    d->delegate->setProgressAnimationEnabled(true);
    setItemDelegate(d->delegate);
    d->delegate->setUnreadCountShown(showUnreadCount && !header()->isSectionHidden(1));
}

void FolderTreeView::readConfig()
{
    const auto group = hostConfigGroup(ViewConfigGroup);
    if (!group) {
        return;
    }
    const int size = validIconSize(group->readEntry(QStringLiteral("IconSize"), iconSize().width()));
    setIconSize(QSize(size, size));
    d->tooltipPolicy = group->readEntry(QStringLiteral("ToolTipDisplayPolicy"), int(FolderTreeWidget::TooltipsAlways));
    Q_EMIT changeTooltipsPolicy(FolderTreeWidget::ToolTipDisplayPolicy(d->tooltipPolicy));
    setSortingPolicy(FolderTreeWidget::SortingPolicy(group->readEntry(QStringLiteral("SortingPolicy"), int(FolderTreeWidget::SortAutomatically))),
                     false);
}

void FolderTreeView::writeConfig()
{
    if (d->saveDisabled) {
        return;
    }
    auto group = hostConfigGroup(ViewConfigGroup);
    if (!group) {
        return;
    }
    group->writeEntry(QStringLiteral("IconSize"), iconSize().width());
    group->writeEntry(QStringLiteral("ToolTipDisplayPolicy"), d->tooltipPolicy);
    group->writeEntry(QStringLiteral("SortingPolicy"), d->sortingPolicy);
}

void FolderTreeView::disableSaveConfig()
{
    d->saveDisabled = true;
}

void FolderTreeView::setTooltipsPolicy(FolderTreeWidget::ToolTipDisplayPolicy policy)
{
    if (d->tooltipPolicy == policy) {
        return;
    }
    d->tooltipPolicy = policy;
    Q_EMIT changeTooltipsPolicy(policy);
    writeConfig();
}

FolderTreeWidget::ToolTipDisplayPolicy FolderTreeView::tooltipsPolicy() const
{
    return FolderTreeWidget::ToolTipDisplayPolicy(d->tooltipPolicy);
}

void FolderTreeView::setSortingPolicy(FolderTreeWidget::SortingPolicy policy, bool writeInConfig)
{
    if (d->sortingPolicy == policy) {
        return;
    }
    d->sortingPolicy = policy;
    switch (policy) {
    case FolderTreeWidget::SortManually:
        header()->setSectionsClickable(false);
        header()->setSortIndicatorShown(false);
        setSortingEnabled(false);
        Q_EMIT manualSortingChanged(true);
        break;
    case FolderTreeWidget::SortAutomatically:
        header()->setSectionsClickable(true);
        header()->setSortIndicatorShown(true);
        setSortingEnabled(true);
        Q_EMIT manualSortingChanged(false);
        break;
    }
    if (writeInConfig) {
        writeConfig();
    }
}

FolderTreeWidget::SortingPolicy FolderTreeView::sortingPolicy() const
{
    return FolderTreeWidget::SortingPolicy(d->sortingPolicy);
}

namespace
{
// Whether index is one of the rows start to end below parent, or lies below one.
bool isAmongRows(QModelIndex index, const QModelIndex &parent, int start, int end)
{
    for (; index.isValid(); index = index.parent()) {
        const QModelIndex above = index.parent();
        if (above == parent) {
            return index.row() >= start && index.row() <= end;
        }
    }
    return false;
}

std::optional<Ombrel::Collection::Id> collectionIdOf(const QModelIndex &index)
{
    const QVariant id = index.data(Ombrel::EntityTreeModel::CollectionIdRole);
    if (!id.isValid()) {
        return std::nullopt;
    }
    return id.toLongLong();
}
}

void FolderTreeView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // Remembered by id until the end of this turn: a folder that comes back
    // meanwhile moved; one deleted never comes back.
    const QModelIndex current = currentIndex().siblingAtColumn(0);
    const bool currentGoes = current.isValid() && isAmongRows(current, parent, start, end);
    if (Ombrel::EntityTreeModel::isDeletingRows(model())) {
        // Deleted folders never come back, and a whole tree of them may go:
        // none of its rows is read. Only a current row among them is noted,
        // so that the row that becomes current instead is not taken for the
        // user's choice.
        if (currentGoes && !d->goneCurrent) {
            d->goneCurrent = collectionIdOf(current);
            d->goneCurrentShown = false;
        }
        scheduleSettling();
        Ombrel::EntityTreeView::rowsAboutToBeRemoved(parent, start, end);
        return;
    }
    // A whole tree of folders may go: only the rows to remember read their
    // folder (none while the expansion is held out of the model), and
    // collapsed rows without children are not asked for their
    // rows, which would make each sorting and filtering proxy map them only
    // to drop them again at once.
    const std::function<void(const QModelIndex &)> remember = [&](const QModelIndex &index) {
        const bool expanded = isExpanded(index);
        if (expanded) {
            if (const auto id = collectionIdOf(index)) {
                d->goneExpanded.insert(*id);
            } else {
                return;
            }
        } else if (!model()->hasChildren(index)) {
            return;
        }
        const int children = model()->rowCount(index);
        for (int row = 0; row < children; ++row) {
            remember(model()->index(row, 0, index));
        }
    };
    for (int row = start; row <= end && !d->expansionHeld; ++row) {
        remember(model()->index(row, 0, parent));
    }
    // The selection is read by its ranges: a few, whatever the size of the
    // tree that goes.
    if (QItemSelectionModel *selection = selectionModel()) {
        const QItemSelection ranges = selection->selection();
        for (const QItemSelectionRange &range : ranges) {
            if (range.left() > 0 || !range.isValid()) {
                continue;
            }
            const QModelIndex rangeParent = range.parent();
            int first = range.top();
            int last = range.bottom();
            if (rangeParent == parent) {
                first = std::max(first, start);
                last = std::min(last, end);
            } else if (!isAmongRows(rangeParent, parent, start, end)) {
                continue;
            }
            for (int row = first; row <= last; ++row) {
                if (const auto id = collectionIdOf(model()->index(row, 0, rangeParent))) {
                    d->goneSelected.insert(*id);
                }
            }
        }
    }
    if (currentGoes) {
        const auto id = collectionIdOf(current);
        if (!d->goneCurrent) {
            // The first only: the row that becomes current when the current
            // one goes was not the user's choice.
            d->goneCurrent = id;
            d->goneCurrentShown = true;
            for (QModelIndex above = current.parent(); above.isValid() && d->goneCurrentShown; above = above.parent()) {
                d->goneCurrentShown = isExpanded(above);
            }
        } else if (id && selectionMode() == QAbstractItemView::SingleSelection) {
            // Nor was the selection that came with it.
            d->goneSelected.remove(*id);
        }
        // Left in place, the current row would hand its place to a
        // neighbour (which single selection also selects), and the host
        // would act on a folder the user never chose; there is no current
        // folder until the moved one is back.
        if (current.parent() == parent) {
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    scheduleSettling();
    Ombrel::EntityTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void FolderTreeView::scheduleSettling()
{
    if (!d->settleScheduled && (!d->goneExpanded.isEmpty() || !d->goneSelected.isEmpty() || d->goneCurrent)) {
        d->settleScheduled = true;
        QMetaObject::invokeMethod(this, &FolderTreeView::settleMovedFolders, Qt::QueuedConnection);
    }
}

void FolderTreeView::settleMovedFolders()
{
    // The sorting and filtering proxies announce rows inserted only below
    // parents they have mapped: a folder moved into a part of the tree that
    // was never opened reaches the view by no insertion. Once the turn's
    // changes are in, it is looked up where it is now; one that is not
    // there was deleted (or went where this tree does not show it).
    d->settleScheduled = false;
    QSet<Ombrel::Collection::Id> pending = d->goneExpanded + d->goneSelected;
    if (d->goneCurrent) {
        pending.insert(*d->goneCurrent);
    }
    if (!pending.isEmpty() && model()) {
        const QList<Ombrel::Collection::Id> ids(pending.cbegin(), pending.cend());
        const QModelIndexList found = Ombrel::EntityTreeModel::modelIndexesForCollections(model(), ids);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (found.at(i).isValid()) {
                giveBack(found.at(i), ids.at(i));
            }
        }
    }
    d->goneExpanded.clear();
    d->goneSelected.clear();
    d->goneCurrent.reset();
}

void FolderTreeView::giveBack(const QModelIndex &index, Ombrel::Collection::Id id)
{
    // Expanding a row below a collapsed one only notes it: it shows open
    // once the user opens its new parent.
    if (d->goneExpanded.remove(id)) {
        expand(index);
    }
    if (d->goneSelected.remove(id)) {
        // Added to what is selected now: setting the current row with the
        // view's own selection command would clear the rest in extended
        // selection.
        selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (d->goneCurrent == id) {
        d->goneCurrent.reset();
        // Shown where it is now if it was shown where it was, and left
        // unseen otherwise: the view's own scrolling to a new current row
        // would open every folder above it.
        const bool autoScroll = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        setAutoScroll(autoScroll);
        if (d->goneCurrentShown) {
            QModelIndexList above;
            for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
                above.prepend(ancestor);
            }
            for (const QModelIndex &ancestor : std::as_const(above)) {
                expand(ancestor);
            }
            if (isVisible()) {
                scrollTo(index);
            }
        }
    }
}

void FolderTreeView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    Ombrel::EntityTreeView::rowsInserted(parent, start, end);
    if (d->goneExpanded.isEmpty() && d->goneSelected.isEmpty() && !d->goneCurrent) {
        return;
    }
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &index) {
        giveBack(index, index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong());
        if (!model()->hasChildren(index)) {
            return;
        }
        const int children = model()->rowCount(index);
        for (int row = 0; row < children; ++row) {
            walk(model()->index(row, 0, index));
        }
    };
    for (int row = start; row <= end; ++row) {
        walk(model()->index(row, 0, parent));
    }
}

void FolderTreeView::filterHoldingExpansion(const QModelIndexList &expanded, const std::function<void()> &filter)
{
    auto *proxy = qobject_cast<QAbstractProxyModel *>(model());
    if (!proxy || !proxy->sourceModel() || expanded.isEmpty()) {
        for (const QModelIndex &index : expanded) {
            expand(index);
        }
        filter();
        return;
    }
    // Held by their rows in the proxy's source, which filtering leaves as
    // they are (a row the source fetches meanwhile moves them along), for
    // this call only. Taking an expansion away for the filter and giving it
    // back changes nothing the user sees: no signal says so.
    QList<QPersistentModelIndex> held;
    held.reserve(expanded.size());
    for (const QModelIndex &index : expanded) {
        held.append(proxy->mapToSource(index));
    }
    collapseFilterAndHoldLayout(filter);
    const QSignalBlocker quiet(this);
    // A row is looked up only below a parent the filter kept, from the top
    // down: looking up a row below a hidden one would map the hidden rows'
    // children in the proxy, which it would go on filtering afterwards.
    QHash<QModelIndex, QModelIndex> found;
    const std::function<QModelIndex(const QModelIndex &)> shown = [&](const QModelIndex &source) -> QModelIndex {
        const auto known = found.constFind(source);
        if (known != found.cend()) {
            return *known;
        }
        const QModelIndex sourceParent = source.parent();
        const bool parentShown = !sourceParent.isValid() || shown(sourceParent).isValid();
        const QModelIndex index = parentShown ? proxy->mapFromSource(source) : QModelIndex();
        found.insert(source, index);
        return index;
    };
    for (const QPersistentModelIndex &source : std::as_const(held)) {
        if (const QModelIndex index = source.isValid() ? shown(source) : QModelIndex(); index.isValid()) {
            expand(index);
        }
    }
}

void FolderTreeView::filterInPlace(const std::function<void()> &filter)
{
    scheduleDelayedItemsLayout();
    d->expansionHeld = true;
    filter();
    d->expansionHeld = false;
}

void FolderTreeView::collapseFilterAndHoldLayout(const std::function<void()> &filter)
{
    const int scrolled = verticalScrollBar()->value();
    {
        const QSignalBlocker quiet(this);
        collapseAll();
    }
    d->expansionHeld = true;
    filter();
    d->expansionHeld = false;

    // With a layout pending, expanding a row only notes it: the one layout
    // that follows serves every row expanded now, and scrolls back to where
    // the view was, as far as the rows left reach, as after the filter
    // alone.
    scheduleDelayedItemsLayout();
    d->scrollAfterLayout = scrolled;
}

void FolderTreeView::expandAllAndFilter(const std::function<void()> &filter, const std::function<bool(const QModelIndex &)> &shownBefore)
{
    auto *proxy = qobject_cast<QAbstractProxyModel *>(model());
    if (!proxy || !proxy->sourceModel()) {
        expandAll();
        filter();
        return;
    }
    // Every row the filter keeps ends expanded, and the rows it brings come
    // collapsed: the tree is expanded after the filter, over the rows left
    // (those it brought left out).
    collapseFilterAndHoldLayout(filter);

    // The rows the filter brought, and all below them, stay collapsed (no
    // row below one it brought was shown before): the others are expanded
    // one by one, which only notes each; one layout follows for all of
    // them. Below a brought row nothing is asked for, as the view would not
    // ask for it either.
    const QSignalBlocker quiet(this);
    const std::function<void(const QModelIndex &)> expandKept = [&](const QModelIndex &parent) {
        const int rows = proxy->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = proxy->index(row, 0, parent);
            if (!shownBefore(proxy->mapToSource(index))) {
                continue;
            }
            expand(index);
            // Asked first, as a layout asks: a proxy maps the rows of each
            // parent it is asked for, with or without any.
            if (proxy->hasChildren(index)) {
                expandKept(index);
            }
        }
    };
    expandKept(rootIndex());
}

void FolderTreeView::releaseRowsFilteredOut(const std::function<bool(const QModelIndex &)> &kept)
{
    auto *proxy = qobject_cast<QAbstractProxyModel *>(model());
    QItemSelectionModel *selection = selectionModel();
    if (!proxy || !selection) {
        return;
    }
    // The selection is read by its ranges, each row once whatever columns
    // it spans.
    QItemSelection going;
    QSet<QModelIndex> read;
    const QItemSelection ranges = selection->selection();
    for (const QItemSelectionRange &range : ranges) {
        for (int row = range.top(); range.isValid() && row <= range.bottom(); ++row) {
            const QModelIndex index = proxy->index(row, 0, range.parent());
            if (!read.contains(index)) {
                read.insert(index);
                if (!kept(proxy->mapToSource(index))) {
                    going.select(index, index);
                }
            }
        }
    }
    // Also with nothing going: the selection model keeps the last selection
    // made apart until the next one, and across a change of the layout it
    // takes such a selection, when it spans every row of a level of many,
    // for all rows of that level afterwards, those the filter brings too.
    if (!ranges.isEmpty()) {
        selection->select(going, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    const QModelIndex current = currentIndex();
    if (current.isValid() && !kept(proxy->mapToSource(current.siblingAtColumn(0)))) {
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void FolderTreeView::updateGeometries()
{
    // The base lays out what is pending first, and sets the scroll bars'
    // ranges after it; laying out may call this again, which the base then
    // leaves at once.
    ++d->geometryDepth;
    Ombrel::EntityTreeView::updateGeometries();
    --d->geometryDepth;
    if (d->geometryDepth == 0 && d->scrollAfterLayout) {
        verticalScrollBar()->setValue(*std::exchange(d->scrollAfterLayout, std::nullopt));
    }
}

void FolderTreeView::setEnableDragDrop(bool enabled)
{
    setDragDropMode(enabled ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void FolderTreeView::hideExtraColumns()
{
    for (int column = 1; column < header()->count(); ++column) {
        setColumnHidden(column, true);
    }
}

void FolderTreeView::disableContextMenuAndExtraColumn()
{
    d->headerMenuDisabled = true;
    hideExtraColumns();
}

void FolderTreeView::showStatisticAnimation(bool anim)
{
    d->delegate->setProgressAnimationEnabled(anim);
}

void FolderTreeView::updatePalette()
{
    d->delegate->updatePalette();
}

void FolderTreeView::restoreHeaderState(const QByteArray &data)
{
    if (data.isEmpty()) {
        hideExtraColumns();
    } else {
        header()->restoreState(data);
    }
    d->delegate->setUnreadCountShown(header()->isSectionHidden(1));
}

bool FolderTreeView::unreadCountShown() const
{
    return d->delegate->unreadCountShown();
}

QMenu *FolderTreeView::createHeaderMenu()
{
    auto *menu = new QMenu(this);
    // One checkable entry carrying its value, in an exclusive group when given.
    auto addEntry = [this, menu](const QString &text, bool checked, int value, QActionGroup *group, void (FolderTreeView::*slot)(bool)) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setData(value);
        if (group) {
            group->addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
    };
    auto exclusiveGroup = [menu]() {
        auto *group = new QActionGroup(menu);
        group->setExclusive(true);
        return group;
    };

    if (header()->count() >= 2) {
        menu->addSection(zvTr("View Columns"));
        const QAbstractItemModel *viewModel = model();
        for (int column = 1; column < header()->count(); ++column) {
            addEntry(viewModel ? viewModel->headerData(column, Qt::Horizontal).toString() : QString(), !header()->isSectionHidden(column),
                     column, nullptr, &FolderTreeView::slotHeaderContextMenuChangeHeader);
        }
    }

    menu->addSection(zvTr("Icon Size"));
    QActionGroup *sizes = exclusiveGroup();
    for (const int size : {16, 22, 32}) {
        addEntry(QStringLiteral("%1x%2").arg(size).arg(size), size == iconSize().width(), size, sizes,
                 &FolderTreeView::slotHeaderContextMenuChangeIconSize);
    }

    menu->addSection(zvTr("Display Tooltips"));
    QActionGroup *tooltips = exclusiveGroup();
    addEntry(zvTrc("@action:inmenu Always display tooltips", "Always"), d->tooltipPolicy == FolderTreeWidget::TooltipsAlways,
             FolderTreeWidget::TooltipsAlways, tooltips, &FolderTreeView::slotHeaderContextMenuChangeToolTipDisplayPolicy);
    addEntry(zvTrc("@action:inmenu Never display tooltips.", "Never"), d->tooltipPolicy == FolderTreeWidget::TooltipsNever,
             FolderTreeWidget::TooltipsNever, tooltips, &FolderTreeView::slotHeaderContextMenuChangeToolTipDisplayPolicy);

    menu->addSection(zvTrc("@action:inmenu", "Sort Items"));
    QActionGroup *sorting = exclusiveGroup();
    addEntry(zvTrc("@action:inmenu", "Automatically, by Current Column"), d->sortingPolicy == FolderTreeWidget::SortAutomatically,
             FolderTreeWidget::SortAutomatically, sorting, &FolderTreeView::slotHeaderContextMenuChangeSortingPolicy);
    addEntry(zvTrc("@action:inmenu", "Manually, by Drag And Drop"), d->sortingPolicy == FolderTreeWidget::SortManually,
             FolderTreeWidget::SortManually, sorting, &FolderTreeView::slotHeaderContextMenuChangeSortingPolicy);
    return menu;
}

void FolderTreeView::slotHeaderContextMenuRequested(const QPoint &pnt)
{
    if (d->headerMenuDisabled) {
        readConfig();
        return;
    }
    QMenu *menu = createHeaderMenu();
    menu->exec(header()->mapToGlobal(pnt));
    delete menu;
}

namespace
{
// The int data of the action that sent the signal; nothing for other senders.
std::optional<int> senderData(QObject *sender)
{
    auto *action = qobject_cast<QAction *>(sender);
    if (!action) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = action->data().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
}

void FolderTreeView::slotHeaderContextMenuChangeIconSize(bool)
{
    const std::optional<int> size = senderData(sender());
    if (!size) {
        return;
    }
    const QSize newSize(*size, *size);
    if (newSize != iconSize()) {
        setIconSize(newSize);
        writeConfig();
    }
}

void FolderTreeView::slotHeaderContextMenuChangeHeader(bool)
{
    const std::optional<int> column = senderData(sender());
    if (!column || *column >= header()->count()) {
        return;
    }
    const bool visible = qobject_cast<QAction *>(sender())->isChecked();
    if (*column == 1) {
        d->delegate->setUnreadCountShown(!visible);
    }
    setColumnHidden(*column, !visible);
}

void FolderTreeView::slotHeaderContextMenuChangeToolTipDisplayPolicy(bool)
{
    const std::optional<int> policy = senderData(sender());
    if (policy) {
        Q_EMIT changeTooltipsPolicy(FolderTreeWidget::ToolTipDisplayPolicy(*policy));
    }
}

void FolderTreeView::slotHeaderContextMenuChangeSortingPolicy(bool)
{
    const std::optional<int> policy = senderData(sender());
    if (policy) {
        setSortingPolicy(FolderTreeWidget::SortingPolicy(*policy), true);
    }
}

Ombrel::Collection FolderTreeView::currentFolder() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return Ombrel::Collection();
    }
    return ModelUtil::collectionAt(current);
}

void FolderTreeView::setCurrentModelIndex(const QModelIndex &index)
{
    if (!index.isValid()) {
        return;
    }
    clearSelection();
    scrollTo(index);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::Rows);
}

void FolderTreeView::selectModelIndex(const QModelIndex &index)
{
    if (!index.isValid()) {
        return;
    }
    scrollTo(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows);
}

QModelIndex FolderTreeView::lastDescendant(const QModelIndex &index) const
{
    const QAbstractItemModel *viewModel = model();
    if (!viewModel) {
        return QModelIndex();
    }
    QModelIndex current = index;
    while (viewModel->rowCount(current) > 0) {
        current = viewModel->index(viewModel->rowCount(current) - 1, 0, current);
    }
    return current;
}

QModelIndex FolderTreeView::previousIndexInTreeOrder(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return lastDescendant(QModelIndex());
    }
    if (index.row() > 0) {
        return lastDescendant(index.sibling(index.row() - 1, 0));
    }
    return index.parent();
}

QModelIndex FolderTreeView::nextIndexInTreeOrder(const QModelIndex &index) const
{
    const QAbstractItemModel *viewModel = model();
    if (!viewModel) {
        return QModelIndex();
    }
    if (!index.isValid()) {
        return viewModel->index(0, 0);
    }
    const QModelIndex first = index.sibling(index.row(), 0);
    if (viewModel->rowCount(first) > 0) {
        return viewModel->index(0, 0, first);
    }
    QModelIndex current = first;
    while (current.isValid()) {
        const QModelIndex parent = current.parent();
        if (current.row() + 1 < viewModel->rowCount(parent)) {
            return viewModel->index(current.row() + 1, 0, parent);
        }
        current = parent;
    }
    return QModelIndex();
}

QModelIndex FolderTreeView::selectNextFolder(const QModelIndex &current)
{
    if (!current.isValid()) {
        return QModelIndex();
    }
    QAbstractItemModel *viewModel = model();
    if (viewModel->canFetchMore(current)) {
        viewModel->fetchMore(current);
    }
    if (viewModel->hasChildren(current)) {
        expand(current);
        return nextIndexInTreeOrder(current);
    }
    if (current.row() < viewModel->rowCount(current.parent()) - 1) {
        return viewModel->index(current.row() + 1, current.column(), current.parent());
    }
    return nextIndexInTreeOrder(current);
}

void FolderTreeView::slotFocusNextFolder()
{
    const QModelIndex next = selectNextFolder(currentIndex());
    if (next.isValid()) {
        expand(next);
        setCurrentModelIndex(next);
    }
}

void FolderTreeView::slotFocusPrevFolder()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    const QModelIndex previous = previousIndexInTreeOrder(current);
    if (previous.isValid()) {
        setCurrentModelIndex(previous);
    }
}

void FolderTreeView::slotFocusFirstFolder()
{
    const QModelIndex first = moveCursor(QAbstractItemView::MoveHome, Qt::NoModifier);
    if (first.isValid()) {
        setCurrentModelIndex(first);
    }
}

void FolderTreeView::slotFocusLastFolder()
{
    const QModelIndex last = moveCursor(QAbstractItemView::MoveEnd, Qt::NoModifier);
    if (last.isValid()) {
        setCurrentModelIndex(last);
    }
}

void FolderTreeView::slotSelectFocusFolder()
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        setCurrentIndex(current);
    }
}

// Steps from start (the invalid index: from before the first row or after
// the last) until a folder with unread mail; stops after last when it is
// valid, else at the end of the tree.
QModelIndex FolderTreeView::stepToUnreadCandidate(const QModelIndex &start, const QModelIndex &last, Move move) const
{
    QModelIndex index = start;
    while (true) {
        if (last.isValid() && index == last) {
            return QModelIndex();
        }
        index = move == TowardsNext ? nextIndexInTreeOrder(index) : previousIndexInTreeOrder(index);
        if (!index.isValid()) {
            return QModelIndex();
        }
        const Ombrel::Collection collection = ModelUtil::collectionAt(index);
        if (collection.isValid() && collection.statistics().unreadCount() > 0 && !Util::isNewMailIgnored(collection)) {
            return index;
        }
    }
}

bool FolderTreeView::isSkippedWhenConfirming(const Ombrel::Collection &collection) const
{
    Kernel *kernel = Kernel::self();
    return collection == kernel->draftsCollectionFolder() || collection == kernel->templatesCollectionFolder()
        || collection == kernel->sentCollectionFolder();
}

bool FolderTreeView::askGoToFolder(const Ombrel::Collection &collection, bool confirm)
{
    if (!confirm) {
        return true;
    }
    // The name is the user's (or the server's) text: it must not be read as markup.
    const QString text = zvTr("<qt>Go to the next unread message in folder <b>%1</b>?</qt>", collection.name().toHtmlEscaped());
    const ZvMessageBox::ButtonCode answer = ZvMessageBox::questionTwoActions(
        this, text, zvTrc("@title:window", "Go to Next Unread Message"), ZvGuiItem(zvTrc("@action:button", "Go To")),
        ZvGuiItem(zvTrc("@action:button", "Do Not Go To")), QStringLiteral(":quelby_AskNextFolder"), ZvMessageBox::Options());
    return answer == ZvMessageBox::PrimaryAction;
}

bool FolderTreeView::findUnreadFolder(const QModelIndex &start, const QModelIndex &last, Move move, bool confirm)
{
    Kernel *kernel = Kernel::self();
    QModelIndex from = start;
    while (true) {
        const QModelIndex candidate = stepToUnreadCandidate(from, last, move);
        if (!candidate.isValid()) {
            return false;
        }
        const Ombrel::Collection collection = ModelUtil::collectionAt(candidate);
        if (collection == kernel->trashCollectionFolder() || collection == kernel->outboxCollectionFolder()
            || (confirm && isSkippedWhenConfirming(collection))) {
            from = candidate;
            continue;
        }
        if (!askGoToFolder(collection, confirm)) {
            return false;
        }
        expand(candidate);
        setCurrentIndex(candidate);
        scrollTo(candidate);
        selectionModel()->select(candidate, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows);
        return true;
    }
}

// Searches from the current folder to the end of the tree, then wraps round
// from the other end up to the current folder itself, so that every folder
// is looked at once. The wrapped part starts before the first (or after the
// last) row: starting at that row would step past it untested.
bool FolderTreeView::selectUnreadFolder(Move move, bool confirm)
{
    const QModelIndex current = currentIndex();
    if (findUnreadFolder(current, QModelIndex(), move, confirm)) {
        return true;
    }
    return current.isValid() && findUnreadFolder(QModelIndex(), current.sibling(current.row(), 0), move, confirm);
}

bool FolderTreeView::selectNextUnreadFolder(bool confirm)
{
    return selectUnreadFolder(TowardsNext, confirm);
}

bool FolderTreeView::selectPrevUnreadFolder(bool confirm)
{
    return selectUnreadFolder(TowardsPrevious, confirm);
}

bool FolderTreeView::isUnreadFolder(const QModelIndex &current, QModelIndex &index, Move move, bool confirm)
{
    if (!current.isValid()) {
        return false;
    }
    if (move == TowardsPrevious) {
        index = previousIndexInTreeOrder(current);
    } else if (move == TowardsNext) {
        index = selectNextFolder(current);
    }
    if (!index.isValid()) {
        return false;
    }
    const Ombrel::Collection collection = ModelUtil::collectionAt(index);
    if (!collection.isValid() || collection.statistics().unreadCount() < 1) {
        return false;
    }
    if (!confirm) {
        scrollTo(index);
        selectModelIndex(index);
        return true;
    }
    if (isSkippedWhenConfirming(collection)) {
        return false;
    }
    if (askGoToFolder(collection, true)) {
        selectModelIndex(index);
    }
    return true;
}

void FolderTreeView::mousePressEvent(QMouseEvent *e)
{
    Q_EMIT newTabRequested(e->button() == Qt::MiddleButton);
    Ombrel::EntityTreeView::mousePressEvent(e);
}

void FolderTreeView::keyboardSearch(const QString &)
{
}
