/*
 * Builds a searchable folder tree on a chain of models: the host's collection model, an optional
 * statistics proxy, the readable proxy, the order proxy and then the view. Two searches work on
 * that chain and keep separate texts. Text in the line edit goes through slotFilterFixedString to
 * setFilterWildcard, which changes the rows the order proxy passes; keys typed in the tree go
 * through eventFilter to applyFilter, which hands the order proxy a matcher and moves the current
 * row to a match. The line edit search also stores expansion and current row when it begins and
 * restores them when its text is emptied.
 */
#include "folders/foldertreewidget.h"
#include "folders/entitycollectionorderproxymodel.h"
#include "folders/foldertreeview.h"
#include "folders/hierarchicalfoldermatcher.h"
#include "folders/hostconfig_p.h"

#include "kernel/ikernel.h"
#include "kernel/isettings.h"
#include "kernel/kernel.h"
#include "kernel/modelutil_p.h"

#include "halvex/imapaclattribute.h"
#include "nucra/nucrasettings.h"
#include "ombrel/attribute.h"
#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrelwidgets/etmviewstatesaver.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Travik;

class TRAVIK_NO_EXPORT FolderTreeWidget::Private
{
public:
    // Text gathered by eventFilter from keys typed in the tree; the line edit does not write to
    // it.
    QString filter;
    // Line edit text as of the last change. Whether it is empty tells slotFilterFixedString that a
    // search is beginning rather than being refined or ended.
    QString oldFilterStr;
    // Stays null when the widget is built WithoutStatisticsModel, so users of it test it first.
    Ombrel::StatisticsProxyModel *filterModel = nullptr;
    FolderTreeView *folderTreeView = nullptr;
    FolderTreeWidgetProxyModel *readableproxy = nullptr;
    EntityCollectionOrderProxyModel *entityOrderProxy = nullptr;
    QLineEdit *filterFolderLineEdit = nullptr;
    // The restore begun when the line edit was last emptied. It has no parent and may delete
    // itself when finished, hence the QPointer, which then turns null.
    QPointer<Ombrel::ETMViewStateSaver> saver;
    // Expansion keys taken just before a search begins, together with currentItem; they are what
    // the tree returns to when the search ends.
    QStringList expandedItems;
    QString currentItem;
    QLabel *label = nullptr;
    bool dontKeyFilter = false;

    void setFilterWildcard(const QString &text, bool expandEverything);
};

namespace
{
// The ranges of rows a key may hide or bring through the proxy's own
// filtering: each range walks all the persistent indexes of the proxy (one
// per expanded row), a few of them cost less than mapping the whole tree
// again.
constexpr int FewRanges = 4;
}

// Applies text to the order proxy in one of three ways, chosen by how much the view has to do
// afterwards: expand every kept row, leave the view's expansion alone because few ranges change,
// or carry the expanded rows across a single layout change.
void FolderTreeWidget::Private::setFilterWildcard(const QString &text, bool expandEverything)
{
    // Unless the text hides or brings only a few ranges of rows: one change
    // of the layout, the rows not removed range by range, each range
    // walking every persistent index the proxy ever held. What the view
    // holds of the rows it hides is let go first.
    const QRegularExpression before = entityOrderProxy->filterRegularExpression();
    // Built without being applied, so that the rows about to go can be worked out while the old
    // filter is still in force.
    const QRegularExpression after = entityOrderProxy->wildcardExpression(text);
    folderTreeView->releaseRowsFilteredOut([&](const QModelIndex &source) {
        return entityOrderProxy->keepsUnder(after, source);
    });
    // Passed on as a function because the view has work to do both before and after the proxy
    // changes.
    const auto filter = [&] {
        entityOrderProxy->setFilterWildcardInOneLayout(text);
    };
    // The limit is inclusive: with FewRanges at 4, a text that changes 4 ranges is filtered in
    // place, and one that changes 5 takes the single layout change below. When everything is to be
    // expanded the ranges are not counted at all.
    if (!expandEverything && entityOrderProxy->runsChangedBetween(before, after, FewRanges) <= FewRanges) {
        // A few rows hidden or brought (a first key that most folders'
        // names hold, the clear after it): the proxy's own filtering takes
        // them out or puts them in, range by range, and every other row
        // keeps its mapping, its place and its expansion, where one change
        // of the layout would map, sort and expand every expanded row
        // again.
        folderTreeView->filterInPlace([&] {
            entityOrderProxy->setFilterWildcard(text);
        });
        return;
    }
    if (expandEverything) {
        // The expression captured in before still describes the old text once the proxy has moved
        // on to the new one, so this test gives the same answer whenever the view asks.
        folderTreeView->expandAllAndFilter(filter, [&](const QModelIndex &source) {
            return entityOrderProxy->keepsUnder(before, source);
        });
        return;
    }
    // What the view has expanded is among the rows the proxy holds, also
    // below collapsed folders, which walking the rows would not reach
    // without mapping every row below them.
    QModelIndexList expanded;
    // Collected before the filter runs, while the view can still say which rows are expanded.
    const QModelIndexList held = entityOrderProxy->heldIndexes();
    for (const QModelIndex &index : held) {
        if (folderTreeView->isExpanded(index)) {
            expanded.append(index);
        }
    }
    folderTreeView->filterHoldingExpansion(expanded, filter);
}

namespace
{
QString typeAheadHint()
{
    return zvTrc("@label:textbox", "You can start typing to filter the list of folders.");
}

// Gives null when there is no kernel interface; the constructor then passes that null on as the
// source model.
QAbstractItemModel *hostCollectionModel()
{
    IKernel *kernel = Kernel::self()->kernelIf();
    return kernel ? kernel->collectionModel() : nullptr;
}
}

// Wires the model chain from the source upwards and gives it to the view only once the order proxy
// is set up. The options decide which links and which kinds of search exist.
FolderTreeWidget::FolderTreeWidget(QWidget *parent, ZvXMLGUIClient *xmlGuiClient, TreeViewOptions options,
                                   FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModelOptions optReadableProxy)
    : QWidget(parent)
    , d(new Private)
{
    Ombrel::AttributeFactory::registerAttribute<Halvex::ImapAclAttribute>();

    d->folderTreeView = new FolderTreeView(xmlGuiClient, this, options.testFlag(WithUnreadCount));
    d->folderTreeView->showStatisticAnimation(options.testFlag(WithStatisticAnimation));
    d->folderTreeView->setAccessibleName(zvTrc("@info accessible name of a tree of folders", "Folders"));
    connect(d->folderTreeView, &FolderTreeView::manualSortingChanged, this, &FolderTreeWidget::slotManualSortingChanged);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->label = new QLabel(typeAheadHint(), this);
    layout->addWidget(d->label);
    // Created whatever the options are and merely hidden when unwanted, so filterFolderLineEdit()
    // has a widget to return either way.
    d->filterFolderLineEdit = new QLineEdit(this);
    d->filterFolderLineEdit->setClearButtonEnabled(true);
    d->filterFolderLineEdit->setPlaceholderText(zvTrc("@info Displayed grayed-out inside the textbox, verb to search", "Search"));
    d->filterFolderLineEdit->setAccessibleName(zvTrc("@info accessible name of the line that searches the folder tree", "Search folders"));
    layout->addWidget(d->filterFolderLineEdit);

    // Holds the current top of the chain: the host's model at first, then the statistics proxy if
    // there is one. The readable proxy sits on whichever it ends up being.
    QAbstractItemModel *source = hostCollectionModel();
    if (!options.testFlag(WithoutStatisticsModel)) {
        d->filterModel = new Ombrel::StatisticsProxyModel(this);
        d->filterModel->setSourceModel(source);
        source = d->filterModel;
    }
    if (options.testFlag(WithoutHeaderMenu)) {
        d->folderTreeView->header()->setContextMenuPolicy(Qt::NoContextMenu);
    }

    d->readableproxy = new FolderTreeWidgetProxyModel(this, optReadableProxy);
    d->readableproxy->setSourceModel(source);
    d->readableproxy->addContentMimeTypeInclusionFilter(ZvMime::Message::mimeType());

    connect(d->folderTreeView, &FolderTreeView::changeTooltipsPolicy, this, &FolderTreeWidget::slotChangeTooltipsPolicy);
    d->folderTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    d->folderTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets eventFilter see the tree's key and input method events before the tree handles them.
    d->folderTreeView->installEventFilter(this);

    d->entityOrderProxy = new EntityCollectionOrderProxyModel(this);
    d->entityOrderProxy->setSourceModel(d->readableproxy);
    d->entityOrderProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    if (IKernel *kernel = Kernel::self()->kernelIf()) {
        d->entityOrderProxy->setOrderConfig(ZvConfigGroup(kernel->config(), QStringLiteral("CollectionTreeOrder")));
    }
    d->folderTreeView->setModel(d->entityOrderProxy);

    if (options.testFlag(WithOwnSelectionModel)) {
        // Has to follow setModel(): a Qt view gets a selection model of its own there, and it
        // accepts a replacement only if that works on the same model as the view.
        d->folderTreeView->setSelectionModel(new QItemSelectionModel(d->entityOrderProxy, this));
    }

    layout->addWidget(d->folderTreeView);
    // Independent of WithFilterLineEdit: a widget that shows the line edit still reacts to keys
    // typed in the tree unless this option is given too.
    d->dontKeyFilter = options.testFlag(WithoutTypeAheadFilter);

    if (options.testFlag(WithFilterLineEdit)) {
        // textChanged is also emitted when code sets the text, so filling the line edit from a
        // program filters the tree as typing does.
        connect(d->filterFolderLineEdit, &QLineEdit::textChanged, this, &FolderTreeWidget::slotFilterFixedString);
        d->label->hide();
    } else {
        d->filterFolderLineEdit->hide();
        setAttribute(Qt::WA_InputMethodEnabled);
    }
}

FolderTreeWidget::~FolderTreeWidget()
{
    // A restore may still be waiting for folders when the widget goes. Nothing else owns the
    // saver, and deleting a null pointer does nothing.
    delete d->saver.data();
}

// Reads the settings of the view, the readable proxy and the top level order. Settings or a
// configuration group the host does not provide are skipped.
void FolderTreeWidget::readConfig()
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    d->folderTreeView->readConfig();
    if (ISettings *settings = Kernel::self()->settingsIf()) {
        d->folderTreeView->setDropActionMenuEnabled(settings->dropMenuEnabled());
        d->readableproxy->setWarningThreshold(settings->quotaWarningThreshold());
    }
    d->readableproxy->readConfig();

    QStringList order;
    if (const auto group = hostConfigGroup(QStringLiteral("AccountOrder"))) {
        // A missing entry counts as enabled.
        if (group->readEntry(QStringLiteral("EnableAccountOrder"), true)) {
            order = group->readEntry(QStringLiteral("order"), QStringList());
        }
    }
    // Called with an empty list too, so reading the configuration again after the order was
    // switched off replaces the order set earlier.
    d->entityOrderProxy->setTopLevelOrder(order);
}

FolderTreeView *FolderTreeWidget::folderTreeView() const
{
    return d->folderTreeView;
}

// Null when the widget was built WithoutStatisticsModel.
Ombrel::StatisticsProxyModel *FolderTreeWidget::statisticsProxyModel() const
{
    return d->filterModel;
}

FolderTreeWidgetProxyModel *FolderTreeWidget::folderTreeWidgetProxyModel() const
{
    return d->readableproxy;
}

EntityCollectionOrderProxyModel *FolderTreeWidget::entityOrderProxy() const
{
    return d->entityOrderProxy;
}

QLineEdit *FolderTreeWidget::filterFolderLineEdit() const
{
    return d->filterFolderLineEdit;
}

void FolderTreeWidget::expandAll()
{
    d->folderTreeView->expandAll();
}

void FolderTreeWidget::collapseAll()
{
    d->folderTreeView->collapseAll();
}

void FolderTreeWidget::disableContextMenuAndExtraColumn()
{
    d->folderTreeView->disableContextMenuAndExtraColumn();
}

void FolderTreeWidget::restoreHeaderState(const QByteArray &data)
{
    d->folderTreeView->restoreHeaderState(data);
}

void FolderTreeWidget::setSelectionMode(QAbstractItemView::SelectionMode mode)
{
    d->folderTreeView->setSelectionMode(mode);
}

QAbstractItemView::SelectionMode FolderTreeWidget::selectionMode() const
{
    return d->folderTreeView->selectionMode();
}

QItemSelectionModel *FolderTreeWidget::selectionModel() const
{
    return d->folderTreeView->selectionModel();
}

QModelIndex FolderTreeWidget::currentIndex() const
{
    return d->folderTreeView->currentIndex();
}

void FolderTreeWidget::selectCollectionFolder(const Ombrel::Collection &collection, bool expand)
{
    // Looked up in the view's own model, the end of the proxy chain, because the view cannot use
    // an index that belongs to one of the models below.
    const QModelIndex index = Ombrel::EntityTreeModel::modelIndexForCollection(d->folderTreeView->model(), collection);
    d->folderTreeView->setCurrentIndex(index);
    if (expand) {
        d->folderTreeView->expand(index);
    }
    d->folderTreeView->scrollTo(index);
}

// Answers only in SingleSelection mode. In other modes it returns a default constructed collection
// even if rows are selected; callers there need selectedCollections().
Ombrel::Collection FolderTreeWidget::selectedCollection() const
{
    if (d->folderTreeView->selectionMode() == QAbstractItemView::SingleSelection) {
        const Ombrel::Collection::List collections = selectedCollections();
        if (!collections.isEmpty()) {
            return collections.first();
        }
    }
    return Ombrel::Collection();
}

Ombrel::Collection::List FolderTreeWidget::selectedCollections() const
{
    Ombrel::Collection::List collections;
    const QItemSelectionModel *selection = d->folderTreeView->selectionModel();
    if (!selection) {
        return collections;
    }
    // selectedRows() gives one index per row, so a folder is not listed once for each column. Rows
    // without a valid collection are left out below, which can make the result shorter than the
    // selection.
    const QModelIndexList rows = selection->selectedRows();
    for (const QModelIndex &index : rows) {
        if (!index.isValid()) {
            continue;
        }
        const auto collection = ModelUtil::collectionAt(index);
        if (collection.isValid()) {
            collections.append(collection);
        }
    }
    return collections;
}

// Shows path in the label, gives the order proxy a matcher for it and moves to the first match
// counted from the current row. An empty path brings the typing hint back; without a match the
// current row is not changed here.
void FolderTreeWidget::applyFilter(const QString &path)
{
    d->label->setText(path.isEmpty() ? typeAheadHint() : zvTr("Path: (%1)", path));
    HierarchicalFolderMatcher matcher;
    matcher.setPathFilter(path, d->entityOrderProxy->filterCaseSensitivity());
    d->entityOrderProxy->setFolderMatcher(matcher);

    QAbstractItemModel *viewModel = d->folderTreeView->model();
    // Read after the proxy has received the matcher, so the index belongs to the rows as that call
    // left them. Without a current row the search starts at the first top level row, which is
    // itself invalid in an empty model.
    QModelIndex start = d->folderTreeView->currentIndex();
    if (!start.isValid()) {
        start = viewModel->index(0, 0);
    }
    const QModelIndex found = matcher.firstMatchFrom(viewModel, start, EntityCollectionOrderProxyModel::FolderNameRole);
    if (found.isValid()) {
        d->folderTreeView->setCurrentIndex(found);
        d->folderTreeView->scrollTo(found, QAbstractItemView::EnsureVisible);
    }
}

// Forgets the text typed in the tree and scrolls back to the selection, which the move to a match
// may have left out of sight. The text in the line edit is not touched.
void FolderTreeWidget::clearFilter()
{
    d->filter.clear();
    applyFilter(d->filter);
    const QModelIndexList selected = d->folderTreeView->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) {
        d->folderTreeView->scrollTo(selected.first(), QAbstractItemView::EnsureVisible);
    }
}

QString FolderTreeWidget::typeAheadText() const
{
    return d->filter;
}

// Follows the line edit through a search. Going from "" to "in" stores expansion and current row,
// then filters without expanding everything; "in" to "inb" filters with every match expanded;
// "inb" to "" brings the rows back and restores what was stored.
void FolderTreeWidget::slotFilterFixedString(const QString &text)
{
    // A restore still running from the last time the text was emptied would go on expanding rows
    // and moving the current one during the new search.
    delete d->saver.data();
    if (d->oldFilterStr.isEmpty()) {
        // Only reads the view's state into keys, so it can live on the stack, unlike the one below
        // that has to outlast this call.
        Ombrel::ETMViewStateSaver saver;
        saver.setView(d->folderTreeView);
        d->expandedItems = saver.expansionKeys();
        d->currentItem = saver.currentIndexKey();
    } else if (!text.isEmpty()) {
        // The search shows everything it finds expanded: expanding the
        // whole tree before filtering it.
        d->oldFilterStr = text;
        d->setFilterWildcard(text, true);
        return;
    } else {
        d->saver = new Ombrel::ETMViewStateSaver;
        d->saver->setView(d->folderTreeView);
        QString currentIndex = d->saver->currentIndexKey();
        // With nothing selected after the search, the row current before it comes back. Otherwise
        // the current folder stays current, and its key joins the stored ones so that it is
        // expanded as well.
        if (d->saver->selectionKeys().isEmpty()) {
            currentIndex = d->currentItem;
        } else if (!currentIndex.isEmpty()) {
            d->expandedItems.append(currentIndex);
        }
        // The rows come back first, so that the restore finds them at
        // once instead of looking for each stored folder among the few the
        // search left and then again as the others return. It may still
        // finish later (rows the host has not listed yet); it may also end
        // at once, and the saver then goes away by itself.
        d->oldFilterStr = text;
        d->setFilterWildcard(text, false);
        QPointer<Ombrel::ETMViewStateSaver> saver = d->saver;
        saver->restoreExpanded(d->expandedItems);
        if (saver) {
            saver->restoreCurrentItem(currentIndex);
        }
        return;
    }
    d->oldFilterStr = text;
    d->setFilterWildcard(text, false);
}

// Values 0 and 1 switch tooltips on in the statistics proxy and TooltipsNever switches them off;
// another value leaves the proxy as it is. The view is given the policy in each case, also when
// there is no statistics proxy.
void FolderTreeWidget::changeToolTipsPolicyConfig(ToolTipDisplayPolicy policy)
{
    switch (int(policy)) {
    case 0:
    case 1:
        if (d->filterModel) {
            d->filterModel->setToolTipEnabled(true);
        }
        break;
    case TooltipsNever:
        if (d->filterModel) {
            d->filterModel->setToolTipEnabled(false);
        }
        break;
    default:
        break;
    }
    d->folderTreeView->setTooltipsPolicy(policy);
}

void FolderTreeWidget::slotChangeTooltipsPolicy(ToolTipDisplayPolicy policy)
{
    changeToolTipsPolicyConfig(policy);
}

// The proxy and the view are switched together, so that both work in the same sorting mode.
void FolderTreeWidget::slotManualSortingChanged(bool active)
{
    d->entityOrderProxy->setManualSortingActive(active);
    d->folderTreeView->setManualSortingActive(active);
}

void FolderTreeWidget::slotGeneralFontChanged()
{
    // Follows the system font only while the user keeps the default fonts; otherwise the widget's
    // font stays as it is.
    if (Nucra::NucraSettings::self()->useDefaultFonts()) {
        setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
}

void FolderTreeWidget::slotGeneralPaletteChanged()
{
    d->readableproxy->updatePalette();
    d->folderTreeView->updatePalette();
}

void FolderTreeWidget::setAccountActivities(Ombrel::AccountActivitiesAbstract *activities)
{
    d->readableproxy->setAccountActivities(activities);
}

bool FolderTreeWidget::event(QEvent *e)
{
    if (e->type() == QEvent::ApplicationPaletteChange) {
        slotGeneralPaletteChanged();
    }
    return QWidget::event(e);
}

// Builds the search text from keys typed in the tree: "a" then "b" searches for "ab", Backspace
// goes back to "a" and Delete empties it. Each path returns false, so the tree still receives the
// event and its own key handling goes on.
bool FolderTreeWidget::eventFilter(QObject *o, QEvent *e)
{
    if (d->dontKeyFilter) {
        return false;
    }
    if (e->type() == QEvent::InputMethod) {
        const auto *event = static_cast<QInputMethodEvent *>(e);
        // Only committed text counts; what is still being composed is not searched for.
        d->filter += event->commitString();
        applyFilter(d->filter);
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(e);
        const int key = keyEvent->key();
        if (key == Qt::Key_Backspace) {
            // With nothing typed, Backspace starts no search and so cannot move the current row
            // from here.
            if (d->filter.isEmpty()) {
                return false;
            }
            d->filter.chop(1);
            applyFilter(d->filter);
        } else if (key == Qt::Key_Delete) {
            d->filter.clear();
            applyFilter(d->filter);
        } else {
            const QString text = keyEvent->text();
            // Arrow keys carry no text, and Return or Escape carry a control character, so they
            // navigate or act without entering the search.
            if (!text.isEmpty() && text.at(0).isPrint()) {
                d->filter += text;
                applyFilter(d->filter);
            }
        }
    }
    return false;
}
