#include "folders/folderselectiondialog.h"
#include "folders/foldertreeview.h"
#include "folders/foldertreewidget.h"
#include "folders/foldertreewidgetproxymodel.h"
#include "folders/entitycollectionorderproxymodel.h"
#include "folders/hostconfig_p.h"

#include "kernel/foldersettings.h"
#include "kernel/isettings.h"
#include "kernel/kernel.h"

#include "ombrel/collectionjobs.h"
#include "ombrelwidgets/etmviewstatesaver.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvmessagebox.h"

#include <QAbstractProxyModel>
#include <QCursor>
#include <QDialogButtonBox>
#include <QIcon>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <utility>

using namespace Travik;

class TRAVIK_NO_EXPORT FolderSelectionDialog::Private
{
public:
    FolderTreeWidget *folderTreeWidget = nullptr;
    QPushButton *user1Button = nullptr;
    QPushButton *okButton = nullptr;
    bool notAllowToCreateNewFolder = false;
    bool useGlobalSettings = true;
    // Folders inserted since the last expansion, which follows once per
    // turn of the event loop.
    QList<QPersistentModelIndex> arrived;
};

namespace
{
const QString DialogConfigGroup = QStringLiteral("FolderSelectionDialog");

// Calls a function before each paint of the widget it filters.
class BeforePaint : public QObject
{
public:
    BeforePaint(QObject *parent, std::function<void()> call)
        : QObject(parent)
        , m_call(std::move(call))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_call();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_call;
};

// Like expandAll() on the rows below shown, through expand(index): shown is
// the view's row of folder, a row of the view model's source that has rows.
// Folders without shown subfolders are left as they are (a typed path may
// hide them all). The walk goes over the source's rows: most folders have no
// subfolders, and telling them there spares asking the view's model, which
// would pass each of them through every proxy on the way down.
template<typename Expand>
void expandWithDescendants(const QAbstractProxyModel *viewModel, const QModelIndex &folder, const QModelIndex &shown, const Expand &expand)
{
    const QAbstractItemModel *source = viewModel->sourceModel();
    bool expanded = false;
    const int count = source->rowCount(folder);
    for (int row = 0; row < count; ++row) {
        const QModelIndex subfolder = source->index(row, 0, folder);
        const QModelIndex shownSubfolder = viewModel->mapFromSource(subfolder);
        if (!shownSubfolder.isValid()) {
            continue;
        }
        if (!expanded) {
            expand(shown);
            expanded = true;
        }
        if (source->hasChildren(subfolder)) {
            expandWithDescendants(viewModel, subfolder, shownSubfolder, expand);
        }
    }
}
}

FolderSelectionDialog::FolderSelectionDialog(QWidget *parent, SelectionFolderOptions options)
    : QDialog(parent)
    , d(new Private)
{
    setObjectName(QStringLiteral("folder dialog"));
    d->notAllowToCreateNewFolder = options.testFlag(SelectNoNewFolder);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *mainLayout = new QVBoxLayout(this);
    d->okButton = buttonBox->button(QDialogButtonBox::Ok);
    d->okButton->setDefault(true);
    d->okButton->setAutoDefault(true);
    d->okButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (!d->notAllowToCreateNewFolder) {
        d->user1Button = new QPushButton;
        d->user1Button->setDefault(false);
        d->user1Button->setAutoDefault(false);
        buttonBox->addButton(d->user1Button, QDialogButtonBox::ActionRole);
        d->user1Button->setText(zvTrc("@action:button", "&New Subfolder…"));
        d->user1Button->setIcon(QIcon::fromTheme(QStringLiteral("folder-new")));
        d->user1Button->setToolTip(zvTrc("@info:tooltip", "Create a new subfolder under the currently selected folder"));
    }

    // The statistics model adds only the count columns and the tooltips,
    // which this dialog hides, while every row its view lays out or expands
    // would pass through it once more: the unread counts come from the
    // folders themselves.
    FolderTreeWidget::TreeViewOptions treeOptions = FolderTreeWidget::WithOwnSelectionModel | FolderTreeWidget::WithoutStatisticsModel;
    if (options.testFlag(SelectWithUnreadCount)) {
        treeOptions |= FolderTreeWidget::WithUnreadCount;
    }
    FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModelOptions proxyOptions = FolderTreeWidgetProxyModel::ExcludeDialogHiddenFolders;
    if (options.testFlag(SelectExcludeVirtual)) {
        proxyOptions |= FolderTreeWidgetProxyModel::ExcludeVirtualFolders;
    }
    if (options.testFlag(SelectExcludeOutbox)) {
        proxyOptions |= FolderTreeWidgetProxyModel::ExcludeOutbox;
    }
    d->folderTreeWidget = new FolderTreeWidget(this, nullptr, treeOptions, proxyOptions);
    d->folderTreeWidget->readConfig();
    d->folderTreeWidget->disableContextMenuAndExtraColumn();
    d->folderTreeWidget->folderTreeWidgetProxyModel()->setEnabledCheck(options.testFlag(SelectRightsCheck));
    d->folderTreeWidget->folderTreeView()->disableSaveConfig();
    d->folderTreeWidget->folderTreeView()->setTooltipsPolicy(FolderTreeWidget::TooltipsNever);
    d->folderTreeWidget->folderTreeView()->setDragDropMode(QAbstractItemView::NoDragDrop);
    mainLayout->addWidget(d->folderTreeWidget);
    mainLayout->addWidget(buttonBox);

    d->okButton->setEnabled(false);
    if (d->user1Button) {
        d->user1Button->setEnabled(false);
        connect(d->user1Button, &QPushButton::clicked, this, &FolderSelectionDialog::slotAddChildFolder);
        d->folderTreeWidget->folderTreeView()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(d->folderTreeWidget->folderTreeView(), &QWidget::customContextMenuRequested, this,
                &FolderSelectionDialog::slotFolderTreeWidgetContextMenuRequested);
    }

    connect(d->folderTreeWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FolderSelectionDialog::slotSelectionChanged);
    connect(d->folderTreeWidget->folderTreeWidgetProxyModel(), &QAbstractItemModel::rowsInserted, this,
            &FolderSelectionDialog::rowsInserted);
    connect(d->folderTreeWidget->folderTreeView(), &QAbstractItemView::doubleClicked, this, &FolderSelectionDialog::slotDoubleClick);
    // A paint still to come from before folders arrived comes before the
    // expansion posted for them, and the view lays its rows out when it
    // paints: with them closed, and then again once they are open. The
    // expansion goes first instead.
    d->folderTreeWidget->folderTreeView()->viewport()->installEventFilter(new BeforePaint(this, [this] {
        if (!d->arrived.isEmpty()) {
            expandArrived();
        }
    }));

    d->useGlobalSettings = !options.testFlag(SelectIgnoreLastFolder);
    readConfig();
}

FolderSelectionDialog::~FolderSelectionDialog() = default;

void FolderSelectionDialog::rowsInserted(const QModelIndex &parent, int first, int last)
{
    // A whole folder listing arrives in one turn, often in many insertions:
    // the new folders are expanded together once the turn's changes are in.
    const QAbstractItemModel *source = d->folderTreeWidget->entityOrderProxy()->sourceModel();
    if (d->arrived.isEmpty()) {
        QMetaObject::invokeMethod(this, &FolderSelectionDialog::expandArrived, Qt::QueuedConnection);
    }
    for (int row = first; row <= last; ++row) {
        d->arrived.append(QPersistentModelIndex(source->index(row, 0, parent)));
    }
}

void FolderSelectionDialog::expandArrived()
{
    // New folders are shown: their ancestors and whatever came with them
    // are expanded. Expanding the whole tree for each of them instead costs
    // the size of the tree per folder when a long list arrives folder by
    // folder.
    const QList<QPersistentModelIndex> arrived = std::exchange(d->arrived, {});
    FolderTreeView *view = d->folderTreeWidget->folderTreeView();
    const EntityCollectionOrderProxyModel *order = d->folderTreeWidget->entityOrderProxy();
    bool laidOutLater = false;
    const auto expand = [view, &laidOutLater](const QModelIndex &index) {
        // The first expansion puts the view's layout off until the turn
        // is over (depth 0: this row alone); the others then only note
        // what is expanded instead of laying the rows out each time (and
        // pass over what is expanded already themselves).
        if (laidOutLater) {
            view->expand(index);
        } else if (!view->isExpanded(index)) {
            view->expandRecursively(index, 0);
            laidOutLater = true;
        }
    };
    // Folders of a listing arrive side by side: their ancestors are
    // expanded once, and after the first one shown those without subfolders
    // add nothing, which their source rows tell without their being mapped
    // to the view.
    const QAbstractItemModel *source = order->sourceModel();
    std::optional<QModelIndex> sourceParentDone;
    QModelIndex ancestorsExpanded;
    for (const QPersistentModelIndex &folder : arrived) {
        if (!folder.isValid()) {
            continue;
        }
        const bool hasSubfolders = source->hasChildren(folder);
        const QModelIndex sourceParent = folder.parent();
        if (!hasSubfolders && sourceParent == sourceParentDone) {
            continue;
        }
        const QModelIndex shown = order->mapFromSource(folder);
        if (!shown.isValid()) {
            // Filtered out (by a typed path): nothing of it is to be seen.
            continue;
        }
        if (sourceParent != sourceParentDone) {
            if (const QModelIndex parent = shown.parent(); parent != ancestorsExpanded) {
                for (QModelIndex ancestor = parent; ancestor.isValid(); ancestor = ancestor.parent()) {
                    expand(ancestor);
                }
                ancestorsExpanded = parent;
            }
            sourceParentDone = sourceParent;
        }
        if (hasSubfolders) {
            expandWithDescendants(order, folder, shown, expand);
        }
    }
}

bool FolderSelectionDialog::canCreateCollection(Ombrel::Collection &parent)
{
    parent = selectedCollection();
    if (!parent.isValid()) {
        return false;
    }
    if ((parent.rights() & Ombrel::Collection::CanCreateCollection) && parent.contentMimeTypes().contains(Ombrel::Collection::mimeType())) {
        return true;
    }
    return false;
}

void FolderSelectionDialog::slotFolderTreeWidgetContextMenuRequested(const QPoint &pos)
{
    if (!d->user1Button || !d->user1Button->isEnabled()) {
        return;
    }
    if (!d->folderTreeWidget->folderTreeView()->indexAt(pos).isValid()) {
        return;
    }
    QMenu menu;
    menu.addAction(zvTr("&New Subfolder…"), this, &FolderSelectionDialog::slotAddChildFolder);
    menu.exec(QCursor::pos());
}

QString FolderSelectionDialog::invalidFolderNameReason(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return zvTr("A folder needs a name.");
    }
    if (trimmed.startsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('.'))) {
        return zvTr("A folder name cannot begin or end with a \".\".");
    }
    if (trimmed.contains(QLatin1Char('/'))) {
        return zvTr("A folder name cannot contain the \"/\" character.");
    }
    return QString();
}

void FolderSelectionDialog::slotAddChildFolder()
{
    Ombrel::Collection parentCol;
    if (!canCreateCollection(parentCol)) {
        return;
    }
    bool ok = false;
    const QString name = ZvInputDialog::getText(this, zvTrc("@title:window", "New Folder"), zvTrc("@label:textbox, name of a thing", "Name"),
                                                QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty()) {
        return;
    }
    // Checked as a rename is: a name the store would take but that makes a
    // broken or hidden folder on disk is refused with a reason.
    const QString reason = invalidFolderNameReason(name);
    if (!reason.isEmpty()) {
        ZvMessageBox::error(this, reason, zvTrc("@title:window", "Folder creation failed"));
        return;
    }
    Ombrel::Collection collection;
    collection.setName(name.trimmed());
    collection.setParentCollection(parentCol);
    auto *job = new Ombrel::CollectionCreateJob(collection);
    connect(job, &ZvJob::result, this, &FolderSelectionDialog::collectionCreationResult);
}

void FolderSelectionDialog::collectionCreationResult(ZvJob *job)
{
    if (job->error()) {
        ZvMessageBox::error(this, zvTr("Could not create folder: %1", job->errorString()), zvTrc("@title:window", "Folder creation failed"));
    }
}

void FolderSelectionDialog::slotSelectionChanged()
{
    const bool enablebuttons = !d->folderTreeWidget->selectionModel()->selectedIndexes().isEmpty();
    d->okButton->setEnabled(enablebuttons);
    if (d->notAllowToCreateNewFolder) {
        return;
    }
    Ombrel::Collection parent;
    d->user1Button->setEnabled(canCreateCollection(parent));
    if (parent.isValid()) {
        const FolderSettings::Ptr settings = FolderSettings::forCollection(parent, false);
        d->okButton->setEnabled(settings && (settings->rights() & Ombrel::Collection::CanCreateItem));
    }
}

void FolderSelectionDialog::slotDoubleClick(const QModelIndex &)
{
    // Only what Ok would accept: a double-click on a folder that cannot be
    // chosen must not close the dialog with it.
    if (d->okButton->isEnabled() && !d->folderTreeWidget->selectionModel()->selectedIndexes().isEmpty()) {
        accept();
    }
}

void FolderSelectionDialog::setSelectionMode(QAbstractItemView::SelectionMode mode)
{
    d->folderTreeWidget->setSelectionMode(mode);
}

QAbstractItemView::SelectionMode FolderSelectionDialog::selectionMode() const
{
    return d->folderTreeWidget->selectionMode();
}

Ombrel::Collection FolderSelectionDialog::selectedCollection() const
{
    return d->folderTreeWidget->selectedCollection();
}

void FolderSelectionDialog::setSelectedCollection(const Ombrel::Collection &collection)
{
    d->folderTreeWidget->selectCollectionFolder(collection, true);
}

Ombrel::Collection::List FolderSelectionDialog::selectedCollections() const
{
    return d->folderTreeWidget->selectedCollections();
}

void FolderSelectionDialog::setAccountActivities(Ombrel::AccountActivitiesAbstract *activities)
{
    d->folderTreeWidget->setAccountActivities(activities);
}

void FolderSelectionDialog::focusTreeView()
{
    d->folderTreeWidget->folderTreeView()->setFocus(Qt::OtherFocusReason);
}

void FolderSelectionDialog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        focusTreeView();
        FolderTreeView *view = d->folderTreeWidget->folderTreeView();
        view->scrollTo(view->currentIndex());
    }
    QDialog::showEvent(event);
}

void FolderSelectionDialog::hideEvent(QHideEvent *event)
{
    writeConfig();
    d->folderTreeWidget->clearFilter();
    QDialog::hideEvent(event);
}

void FolderSelectionDialog::readConfig()
{
    if (const auto group = hostConfigGroup(DialogConfigGroup)) {
        const QSize size = group->readEntry(QStringLiteral("Size"), QSize(500, 300));
        if (size.isValid()) {
            resize(size);
        }
        const QStringList expansion = group->readEntry(QStringLiteral("Expansion"), QStringList());
        if (!expansion.isEmpty()) {
            auto *saver = new Ombrel::ETMViewStateSaver;
            saver->setView(d->folderTreeWidget->folderTreeView());
            saver->restoreExpanded(expansion);
        } else {
            d->folderTreeWidget->folderTreeView()->expandAll();
        }
    } else {
        resize(QSize(500, 300));
        d->folderTreeWidget->folderTreeView()->expandAll();
    }
    ISettings *settings = Kernel::self()->settingsIf();
    if (d->useGlobalSettings && settings) {
        const qint64 id = settings->lastSelectedFolderId();
        if (id >= 0) {
            d->folderTreeWidget->selectCollectionFolder(Kernel::self()->collectionFromId(id), true);
        }
    }
}

void FolderSelectionDialog::writeConfig()
{
    if (auto group = hostConfigGroup(DialogConfigGroup)) {
        group->writeEntry(QStringLiteral("Size"), size());
        Ombrel::ETMViewStateSaver saver;
        saver.setView(d->folderTreeWidget->folderTreeView());
        group->writeEntry(QStringLiteral("Expansion"), saver.expansionKeys());
    }
    ISettings *settings = Kernel::self()->settingsIf();
    if (d->useGlobalSettings && settings) {
        const Ombrel::Collection collection = selectedCollection();
        if (collection.isValid()) {
            settings->setLastSelectedFolderId(collection.id());
        }
    }
}
