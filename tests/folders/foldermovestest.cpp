/*
 * Checks that a folder tree keeps its selection, current folder and expanded folders while the
 * store moves folders beneath it, in a plain tree widget and in the selection dialog. A test
 * changes the store, lets the event loop carry the change through the host's folder model and the
 * tree's proxies, then compares the view with what was chosen before. Folders are tracked by
 * collection id, because a move changes rows and indexes but not ids. Two of the tests also build
 * a second model and tree from the same store and require the long-lived ones to read the same at
 * each level.
 */
#include "folders/entitycollectionorderproxymodel.h"
#include "folders/folderselectiondialog.h"
#include "folders/foldertreeview.h"
#include "folders/foldertreewidget.h"
#include "folders/foldertreewidgetproxymodel.h"
#include "kernel/foldersettings.h"

#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include "support/foldertree.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QColor>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using Id = Ombrel::Collection::Id;

namespace
{
// Resource whose agent the tests switch between broken and idle. The rows of its folders must
// follow that state, also after a folder has moved in or out.
const QString Imap = u"ombrel_imap_resource_0"_s;

// A folder tree as the user has it on screen: a tree widget of its own, or
// the tree of a selection dialog.
struct ShownTree {
    // Owns the tree, either as the tree itself or as the dialog that has it as a child. The plain
    // pointer below is valid only as long as this window lives.
    std::unique_ptr<QWidget> window;
    FolderTreeWidget *tree = nullptr;

    FolderTreeView *view() const
    {
        return tree->folderTreeView();
    }
};

// The dialog checks rights as the folder requester opens it, and leaves the
// host's last folder alone.
constexpr auto DialogOptions = FolderSelectionDialog::SelectionFolderOptions(FolderSelectionDialog::SelectRightsCheck)
    | FolderSelectionDialog::SelectIgnoreLastFolder;

// Builds the tree over whatever collection model the host has at that moment, which is how
// freshRowData gets a tree over a model of its own. The window is not shown yet; callers that need
// a layout show it themselves.
ShownTree makeTree(bool inDialog)
{
    ShownTree made;
    if (inDialog) {
        auto dialog = std::make_unique<FolderSelectionDialog>(nullptr, DialogOptions);
        // Both branches take the tree pointer before the unique_ptr is moved into window, since
        // the local pointer is null after the move.
        made.tree = dialog->findChild<FolderTreeWidget *>();
        made.window = std::move(dialog);
    } else {
        auto widget = std::make_unique<FolderTreeWidget>(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
        widget->readConfig();
        made.tree = widget.get();
        made.window = std::move(widget);
    }
    return made;
}

// The id is read from column 0 whichever cell is passed. An invalid index, such as the parent of a
// top-level row, gives 0 because its data converts to 0.
Id idOf(const QModelIndex &index)
{
    return index.siblingAtColumn(0).data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong();
}

// Looks the folder up in the model the view shows, so the index fits the view and its selection
// model. Indexes are looked up again after each move instead of being kept across it.
QModelIndex indexOf(const FolderTreeWidget *tree, Id id)
{
    return Ombrel::EntityTreeModel::modelIndexForCollection(tree->folderTreeView()->model(), Ombrel::Collection(id));
}

QSet<Id> selectedIds(const FolderTreeWidget *tree)
{
    QSet<Id> ids;
    // selectedRows lists a row only if the whole row is selected, which is why the tests select
    // with the Rows flag. A set is enough, as the order of selection is not compared.
    const QModelIndexList rows = tree->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows) {
        ids.insert(idOf(row));
    }
    return ids;
}

// Gives -1 when nothing is current, so that case stays distinct from the 0 that idOf returns for
// an invalid index.
Id currentId(const FolderTreeWidget *tree)
{
    const QModelIndex current = tree->currentIndex();
    return current.isValid() ? idOf(current) : -1;
}

// Every row of model below parent, depth first.
void forEachRow(const QAbstractItemModel *model, const std::function<void(const QModelIndex &)> &visit, const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        visit(index);
        forEachRow(model, visit, index);
    }
}

// The rows with subfolders that are expanded, shown or below a collapsed
// row (which opens showing them expanded).
QSet<Id> expandedIds(const QTreeView *view)
{
    QSet<Id> ids;
    // Rows without children are left out: the view may still hold them as expanded, but nothing on
    // screen would show it.
    forEachRow(view->model(), [&](const QModelIndex &index) {
        if (view->model()->hasChildren(index) && view->isExpanded(index)) {
            ids.insert(idOf(index));
        }
    });
    return ids;
}

// Whether the view has laid the row out: shown, or scrolled out of sight.
bool isLaidOut(const QTreeView *view, const QModelIndex &index)
{
    // QTreeView returns an empty rectangle for a row below a collapsed one, and a real one,
    // possibly outside the viewport, for a row that is merely scrolled away.
    return view->visualRect(index).height() > 0;
}

// Writes out a folder as the model hands it over, calling itself for the parent the object
// carries. A parent chain left over from before a move therefore shows up as a difference in the
// text. The recursion ends at the root, id 0, or at an invalid collection, of which only the id is
// written.
QString describe(const Ombrel::Collection &collection)
{
    if (!collection.isValid() || collection.id() == 0) {
        return QString::number(collection.id());
    }
    const Ombrel::CollectionStatistics statistics = collection.statistics();
    // Each arg call fills the lowest-numbered places still open, so the calls must stay in the
    // order of the numbers: the id takes %1, the next call %2 to %5, the rights %6.
    return u"%1 %2 (%3) in %4 of %5, rights %6, %7%8 %9/%10 [%11]"_s.arg(collection.id())
        .arg(collection.name(), collection.displayName(), describe(collection.parentCollection()), collection.resource())
        .arg(int(collection.rights()))
        .arg(collection.contentMimeTypes().join(u','), collection.isVirtual() ? u" virtual"_s : QString())
        .arg(statistics.unreadCount())
        .arg(statistics.count())
        .arg(collection.remoteId());
}

// What every row of a folder model reads: its place, its flags, what it shows
// in each column and the folder it carries (with the chain of its parents).
QStringList rowData(const QAbstractItemModel *model)
{
    QStringList rows;
    forEachRow(model, [&](const QModelIndex &index) {
        QStringList row;
        for (QModelIndex above = index; above.isValid(); above = above.parent()) {
            // Walking upwards and prepending gives the path from the top, such as Work/Inbox/Sub.
            // It comes first in the text, so a failed comparison names the folder straight away.
            row.prepend(above.data(Ombrel::EntityTreeModel::OriginalCollectionNameRole).toString());
        }
        row = QStringList{row.join(u'/')};
        row.append(u"flags %1"_s.arg(int(index.flags())));
        for (int column = 0; column < model->columnCount(index.parent()); ++column) {
            const QModelIndex cell = index.siblingAtColumn(column);
            row.append(cell.data(Qt::DisplayRole).toString());
            row.append(cell.data(Qt::ToolTipRole).toString());
            const QVariant foreground = cell.data(Qt::ForegroundRole);
            // A cell without a foreground colour gives an empty text rather than a colour name, so
            // a missing colour and an explicit black do not compare equal.
            row.append(foreground.isValid() ? foreground.value<QColor>().name() : QString());
        }
        row.append(describe(index.data(Ombrel::EntityTreeModel::CollectionRole).value<Ombrel::Collection>()));
        row.append(describe(index.data(Ombrel::EntityTreeModel::ParentCollectionRole).value<Ombrel::Collection>()));
        row.append(QString::number(idOf(index)));
        rows.append(row.join(u" | "_s));
    });
    return rows;
}

// The models of a tree from the host's folder model up to its view.
QList<const QAbstractItemModel *> modelChain(const FolderTreeWidget *tree)
{
    QList<const QAbstractItemModel *> chain;
    if (tree->statisticsProxyModel()) {
        chain.append(tree->statisticsProxyModel());
    }
    chain.append(tree->folderTreeWidgetProxyModel());
    chain.append(tree->entityOrderProxy());
    return chain;
}

// The rows of a folder model and of each model of a tree's chain over it.
// Below the sorting proxy the rows of a level keep the order they arrived
// in, which a model made afresh does not know: they are compared sorted.
QList<QStringList> rowDataOfChain(const QAbstractItemModel *folderModel, const FolderTreeWidget *tree)
{
    QList<QStringList> data{rowData(folderModel)};
    for (const QAbstractItemModel *level : modelChain(tree)) {
        data.append(rowData(level));
    }
    // Stops before the last level. With a folder model and three proxies, levels 0 to 2 are sorted
    // and level 3 is compared in the order the view shows, so a wrong sort order there still
    // fails.
    for (qsizetype level = 0; level + 1 < data.size(); ++level) {
        data[level].sort();
    }
    return data;
}

// The folder and every folder below it in the store.
QSet<Id> storedSubtree(Id id)
{
    QSet<Id> ids{id};
    for (const Ombrel::Collection &child : Ombrel::Store::instance()->childCollections(id)) {
        ids += storedSubtree(child.id());
    }
    return ids;
}

// The folders above one in the store, accounts included.
QList<Id> storedAncestors(Id id)
{
    QList<Id> ancestors;
    for (Id parent = Ombrel::Store::instance()->collection(id).parentCollection().id(); parent > 0;
         parent = Ombrel::Store::instance()->collection(parent).parentCollection().id()) {
        ancestors.append(parent);
    }
    return ancestors;
}
}

// QTest calls init before and cleanup after every data row, so each row starts from the same
// seeded store with a new host, and nothing a row moves or adds reaches the next one.
class FolderMovesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void selectionKeptOnMove_data();
    void selectionKeptOnMove();
    void currentAndExpansionMovedIntoClosedPart_data();
    void currentAndExpansionMovedIntoClosedPart();
    void subfoldersMovedToAnotherAccount_data();
    void subfoldersMovedToAnotherAccount();
    void movesKeepWhatTheUserChose_data();
    void movesKeepWhatTheUserChose();

private:
    // The path is a key fixed when the folder was put into m_folders, not its present place: after
    // Work/Sub has moved to Home it is still found as "Work/Sub".
    Id id(const QString &path) const
    {
        return m_folders.value(path).id();
    }
    QSet<Id> ids(const QStringList &paths) const
    {
        QSet<Id> result;
        for (const QString &path : paths) {
            result.insert(id(path));
        }
        return result;
    }
    void move(const QString &path, const QString &destination);
    // The rows of a tree made afresh, over a folder model made afresh, at
    // each level of its model chain, and those of that folder model.
    QList<QStringList> freshRowData(bool inDialog);
    // The same reading as freshRowData, taken from the host's own model and a tree that has lived
    // through the moves. Both lists have the folder model first, so they can be compared index by
    // index.
    QList<QStringList> livingRowData(const FolderTreeWidget *tree);

    // Destroyed before the store is reset, and rebuilt halfway by movesKeepWhatTheUserChose, so a
    // tree made in a test must be made after the last rebuild.
    std::unique_ptr<TravikTest::TestHost> m_host;
    QHash<QString, Ombrel::Collection> m_folders;
};

void FolderMovesTest::init()
{
    // The store is filled before the host exists, so the host starts from a complete tree instead
    // of seeing each folder arrive.
    m_folders = TravikTest::seedFolderTree();
    m_host = std::make_unique<TravikTest::TestHost>();
}

void FolderMovesTest::cleanup()
{
    // The reverse of init: the host and its model go first, so they are no longer there to react
    // when the settings cache and the store are emptied.
    m_host.reset();
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

// Requires the store to accept the move. QCOMPARE returns only from this helper when it fails; the
// calling test runs on, but is already marked as failed.
void FolderMovesTest::move(const QString &path, const QString &destination)
{
    Ombrel::Collection moved;
    QCOMPARE(Ombrel::Store::instance()->moveCollection(m_folders.value(path), m_folders.value(destination), moved), QString());
}

QList<QStringList> FolderMovesTest::freshRowData(bool inDialog)
{
    // Monitor, model and tree are declared in the order they depend on each other, so they are
    // destroyed the other way round: the tree goes before the model it reads, and the model before
    // its monitor.
    Ombrel::Monitor monitor;
    monitor.setAllMonitored(true);
    Ombrel::EntityTreeModel model(&monitor);
    m_host->setCollectionModel(&model);
    const ShownTree fresh = makeTree(inDialog);
    // The host points to the temporary model only while the tree is being built. It must get its
    // own model back before this function returns, since the temporary one is destroyed here.
    m_host->setCollectionModel(m_host->entityTreeModel());
    return rowDataOfChain(&model, fresh.tree);
}

QList<QStringList> FolderMovesTest::livingRowData(const FolderTreeWidget *tree)
{
    return rowDataOfChain(m_host->entityTreeModel(), tree);
}

void FolderMovesTest::selectionKeptOnMove_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("destination");

    // The modes are passed as int columns and cast back in the test. Ten cases for each kind of
    // tree make 20 rows.
    const int extended = QAbstractItemView::ExtendedSelection;
    const int multi = QAbstractItemView::MultiSelection;
    const int single = QAbstractItemView::SingleSelection;
    for (const bool inDialog : {false, true}) {
        const char *where = inDialog ? "dialog" : "tree";
        QTest::addRow("%s, extended, the other folder current", where)
            << inDialog << extended << QStringList{u"Home/Inbox"_s, u"Work/Sub"_s} << u"Home/Inbox"_s << u"Work/Sub"_s << u"Home"_s;
        QTest::addRow("%s, extended, the moved folder current", where)
            << inDialog << extended << QStringList{u"Home/Inbox"_s, u"Work/Sub"_s} << u"Work/Sub"_s << u"Work/Sub"_s << u"Home"_s;
        QTest::addRow("%s, extended, a selected subfolder of the moved one", where)
            << inDialog << extended << QStringList{u"Home/Inbox"_s, u"Work/Inbox/Sub"_s} << u"Home/Inbox"_s << u"Work/Inbox"_s << u"Home/Inbox/Sub"_s;
        QTest::addRow("%s, extended, the moved folder and its subfolder", where)
            << inDialog << extended << QStringList{u"Work/Inbox"_s, u"Work/Inbox/Sub"_s, u"Home/Inbox/Sub"_s} << u"Work/Inbox/Sub"_s
            << u"Work/Inbox"_s << u"Work/Sub"_s;
        QTest::addRow("%s, extended, moved within its account", where)
            << inDialog << extended << QStringList{u"Work/Sub"_s, u"Home"_s} << u"Home"_s << u"Work/Sub"_s << u"Work/Inbox/Sub"_s;
        QTest::addRow("%s, multi, the other folder current", where)
            << inDialog << multi << QStringList{u"Work/Sub"_s, u"Home/Inbox"_s} << u"Home/Inbox"_s << u"Work/Sub"_s << u"Home"_s;
        QTest::addRow("%s, multi, an unselected folder current", where)
            << inDialog << multi << QStringList{u"Work/Sub"_s, u"Work/Inbox/Sub"_s} << u"Home"_s << u"Work/Inbox"_s << u"Home/Inbox"_s;
        QTest::addRow("%s, multi, the moved folder current", where)
            << inDialog << multi << QStringList{u"Work/Sub"_s, u"Home/Inbox"_s} << u"Work/Sub"_s << u"Work/Sub"_s << u"Home"_s;
        QTest::addRow("%s, single, the moved folder", where)
            << inDialog << single << QStringList{u"Work/Sub"_s} << u"Work/Sub"_s << u"Work/Sub"_s << u"Home"_s;
        QTest::addRow("%s, single, a subfolder of the moved one", where)
            << inDialog << single << QStringList{u"Work/Inbox/Sub"_s} << u"Work/Inbox/Sub"_s << u"Work/Inbox"_s << u"Home/Inbox"_s;
    }
}

void FolderMovesTest::selectionKeptOnMove()
{
    QFETCH(bool, inDialog);
    QFETCH(int, mode);
    QFETCH(QStringList, selected);
    QFETCH(QString, current);
    QFETCH(QString, moved);
    QFETCH(QString, destination);

    const ShownTree shown = makeTree(inDialog);
    FolderTreeWidget *tree = shown.tree;
    tree->setSelectionMode(QAbstractItemView::SelectionMode(mode));
    shown.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
    tree->expandAll();
    // As the user chose them: the current folder last, with Ctrl held
    // where the mode needs it.
    for (const QString &path : std::as_const(selected)) {
        if (path != current) {
            tree->selectionModel()->select(indexOf(tree, id(path)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A current folder that is not among the selected ones, as in the row "multi, an unselected
    // folder current", must not become selected by being made current, hence NoUpdate.
    const auto command = selected.contains(current) ? QItemSelectionModel::Select : QItemSelectionModel::NoUpdate;
    tree->selectionModel()->setCurrentIndex(indexOf(tree, id(current)), command | QItemSelectionModel::Rows);
    QCOMPARE(selectedIds(tree), ids(selected));

    move(moved, destination);
    // Wait until the moved folder hangs below its destination in the view's model. The
    // processEvents call after it gives the view the turn it needs to restore selection and
    // expansion, which the plain comparisons then expect to be done.
    QTRY_COMPARE(idOf(indexOf(tree, id(moved)).parent()), id(destination));
    QCoreApplication::processEvents();
    QCOMPARE(selectedIds(tree), ids(selected));
    QCOMPARE(currentId(tree), id(current));
    // Everything was expanded before the move, so the moved folder has to come out expanded too,
    // even though its row is new to the view.
    QVERIFY(tree->folderTreeView()->isExpanded(indexOf(tree, id(moved))));
    if (mode == QAbstractItemView::SingleSelection) {
        QCOMPARE(tree->selectedCollection().id(), id(current));
    }
}

void FolderMovesTest::currentAndExpansionMovedIntoClosedPart_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("destination");

    // The folder "Work/Moved" (with a subfolder) is moved while everything
    // but Work is collapsed.
    for (const bool inDialog : {false, true}) {
        const char *where = inDialog ? "dialog" : "tree";
        // Two kinds of tree, two modes and four destinations make 16 rows.
        for (const int mode : {QAbstractItemView::SingleSelection, QAbstractItemView::ExtendedSelection}) {
            const char *how = mode == QAbstractItemView::SingleSelection ? "single" : "extended";
            QTest::addRow("%s, %s, below a closed subfolder of a closed account", where, how) << inDialog << mode << u"Home/Inbox/Sub"_s;
            QTest::addRow("%s, %s, below a closed folder of a closed account", where, how) << inDialog << mode << u"Home/Inbox"_s;
            QTest::addRow("%s, %s, below a closed account", where, how) << inDialog << mode << u"Home"_s;
            QTest::addRow("%s, %s, below a closed folder of its own account", where, how) << inDialog << mode << u"Work/Inbox/Sub"_s;
        }
    }
}

void FolderMovesTest::currentAndExpansionMovedIntoClosedPart()
{
    QFETCH(bool, inDialog);
    QFETCH(int, mode);
    QFETCH(QString, destination);

    auto *store = Ombrel::Store::instance();
    // The parent must be in m_folders before the subfolder is added, because the second call looks
    // it up there. The wait below ensures that the host's model has both before a tree is built
    // over it.
    m_folders.insert(u"Work/Moved"_s, store->addCollection(m_folders.value(u"Work"_s), u"Moved"_s));
    m_folders.insert(u"Work/Moved/Below"_s, store->addCollection(m_folders.value(u"Work/Moved"_s), u"Below"_s));
    QTRY_VERIFY(Ombrel::EntityTreeModel::modelIndexForCollection(m_host->entityTreeModel(), m_folders.value(u"Work/Moved/Below"_s)).isValid());

    const ShownTree shown = makeTree(inDialog);
    FolderTreeWidget *tree = shown.tree;
    FolderTreeView *view = shown.view();
    tree->setSelectionMode(QAbstractItemView::SelectionMode(mode));
    shown.window->resize(300, 500);
    shown.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
    view->collapseAll();
    view->expand(indexOf(tree, id(u"Work"_s)));
    view->expand(indexOf(tree, id(u"Work/Moved"_s)));
    view->setCurrentIndex(indexOf(tree, id(u"Work/Moved"_s)));
    if (mode == QAbstractItemView::ExtendedSelection) {
        // A second folder, selected and out of sight, goes along unseen.
        view->collapse(indexOf(tree, id(u"Work/Moved"_s)));
        tree->selectionModel()->select(indexOf(tree, id(u"Work/Moved/Below"_s)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->expand(indexOf(tree, id(u"Work/Moved"_s)));
    }
    // In extended mode this holds both Work/Moved and Work/Moved/Below, in single mode the current
    // folder alone. The same set must be there after the move.
    const QSet<Id> selected = selectedIds(tree);
    QCOMPARE(currentId(tree), id(u"Work/Moved"_s));
    QVERIFY(selected.contains(id(u"Work/Moved"_s)));

    // The host follows the current folder: it never sees another one.
    QList<Id> currents;
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [&currents](const QModelIndex &index) {
        // -1 stands for a moment without a current folder. The check further down lets it pass,
        // while any other folder becoming current, even briefly, fails the test.
        currents.append(index.isValid() ? idOf(index) : -1);
    });
    move(u"Work/Moved"_s, destination);
    // The folder model follows on the next turn, what the view noted is
    // given back once that turn is over.
    QTRY_COMPARE(idOf(Ombrel::EntityTreeModel::modelIndexForCollection(m_host->entityTreeModel(), m_folders.value(u"Work/Moved"_s)).parent()),
                 id(destination));
    QCoreApplication::processEvents();
    QCOMPARE(idOf(indexOf(tree, id(u"Work/Moved"_s)).parent()), id(destination));
    QCOMPARE(currentId(tree), id(u"Work/Moved"_s));
    QCOMPARE(selectedIds(tree), selected);
    for (const Id seen : std::as_const(currents)) {
        QVERIFY2(seen == -1 || seen == id(u"Work/Moved"_s), qPrintable(u"folder %1 became current"_s.arg(seen)));
    }
    // It was shown, and is shown where it went, open as it was.
    for (QModelIndex above = indexOf(tree, id(u"Work/Moved"_s)).parent(); above.isValid(); above = above.parent()) {
        QVERIFY(view->isExpanded(above));
    }
    QVERIFY(view->isExpanded(indexOf(tree, id(u"Work/Moved"_s))));
    QVERIFY(isLaidOut(view, indexOf(tree, id(u"Work/Moved/Below"_s))));

    // An expanded folder moved out of sight is expanded once its new parent
    // is opened; a current one out of sight stays current unseen.
    view->collapseAll();
    // Expands a folder whose parent Work is closed: the view remembers the state, but the
    // subfolder is not laid out, which the check below confirms.
    view->expand(indexOf(tree, id(u"Work/Moved"_s)));
    // Made current as a host does out of sight: the view's own scrolling
    // would open the folders above it.
    view->setAutoScroll(false);
    view->setCurrentIndex(indexOf(tree, id(u"Work/Moved/Below"_s)));
    view->setAutoScroll(true);
    QVERIFY(!isLaidOut(view, indexOf(tree, id(u"Work/Moved/Below"_s))));
    const QSet<Id> selectedUnseen = selectedIds(tree);
    move(u"Work/Moved"_s, u"Work/Sub"_s);
    QTRY_COMPARE(idOf(indexOf(tree, id(u"Work/Moved"_s)).parent()), id(u"Work/Sub"_s));
    QCoreApplication::processEvents();
    QCOMPARE(currentId(tree), id(u"Work/Moved/Below"_s));
    QCOMPARE(selectedIds(tree), selectedUnseen);
    QVERIFY(view->isExpanded(indexOf(tree, id(u"Work/Moved"_s))));
    if (inDialog) {
        // The dialog opens the folders that arrive on its own.
        return;
    }
    QVERIFY(!isLaidOut(view, indexOf(tree, id(u"Work/Moved/Below"_s))));
    // Opens only the two folders above Work/Moved. Its subfolder can then be laid out only if
    // Work/Moved itself kept its expanded state through the move.
    view->expand(indexOf(tree, id(u"Work"_s)));
    view->expand(indexOf(tree, id(u"Work/Sub"_s)));
    QVERIFY(isLaidOut(view, indexOf(tree, id(u"Work/Moved/Below"_s))));
}

void FolderMovesTest::subfoldersMovedToAnotherAccount_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("broken");

    QTest::newRow("from a broken account") << u"Work/Inbox"_s << u"Home/Inbox/Sub"_s << Imap;
    QTest::newRow("into a broken account") << u"Home/Inbox"_s << u"Work/Sub"_s << Imap;
    QTest::newRow("within an account, below a deeper folder") << u"Work/Sub"_s << u"Work/Inbox/Sub"_s << Imap;
    QTest::newRow("a folder three levels deep and up") << u"Home/Inbox"_s << u"Work/Inbox/Sub"_s << u"ombrel_pop3_resource_0"_s;
}

void FolderMovesTest::subfoldersMovedToAnotherAccount()
{
    QFETCH(QString, moved);
    QFETCH(QString, destination);
    QFETCH(QString, broken);

    auto *store = Ombrel::Store::instance();
    // Gives Work/Sub a subfolder, so the moved folder has something below it in each data row. The
    // seven seeded folders, accounts included, and this one make the eight waited for.
    store->addCollection(m_folders.value(u"Work/Sub"_s), u"Deeper"_s);
    QTRY_COMPARE(TravikTest::folderPaths(m_host->entityTreeModel()).size(), 8);
    // The host's model, and a tree over it as the selection dialog has it.
    const ShownTree living = makeTree(true);
    move(moved, destination);
    QTRY_COMPARE(idOf(indexOf(living.tree, id(moved)).parent()), id(destination));
    // The status changes after the move, so the long-lived model has to apply it to folders at
    // their new place, while the model made afterwards reads the final state from the start.
    store->setAgentStatus(broken, Ombrel::AgentInstance::Broken);
    QCoreApplication::processEvents();

    const QList<QStringList> fresh = freshRowData(true);
    const QList<QStringList> shown = livingRowData(living.tree);
    // A tree without a statistics proxy has fewer levels, so the number of levels is checked
    // before the lists are read by index.
    QCOMPARE(shown.size(), fresh.size());
    for (qsizetype level = 0; level < fresh.size(); ++level) {
        QCOMPARE(shown.at(level), fresh.at(level));
    }
}

void FolderMovesTest::movesKeepWhatTheUserChose_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("seed");

    // More seeds by hand: TRAVIK_FOLDER_MOVE_SEEDS.
    bool given = false;
    int seeds = qEnvironmentVariableIntValue("TRAVIK_FOLDER_MOVE_SEEDS", &given);
    // Also taken when the variable is set but is not a number. By default there are 28 rows: seven
    // pairs of mode and count (1 + 3 + 3), two kinds of tree and two seeds.
    if (!given) {
        seeds = 2;
    }
    const QList<std::pair<int, const char *>> modes{{QAbstractItemView::SingleSelection, "single"},
                                                    {QAbstractItemView::ExtendedSelection, "extended"},
                                                    {QAbstractItemView::MultiSelection, "multi"}};
    for (const bool inDialog : {false, true}) {
        for (const auto &[mode, name] : modes) {
            // Single selection holds one folder.
            for (int count = 1; count <= (mode == QAbstractItemView::SingleSelection ? 1 : 3); ++count) {
                for (quint32 seed = 1; seed <= quint32(seeds); ++seed) {
                    QTest::addRow("%s, %s, %d selected, seed %u", inDialog ? "dialog" : "tree", name, count, seed) << inDialog << mode << count << seed;
                }
            }
        }
    }
}

// The user chooses folders to expand, select and make current; the server
// moves folders (within an account, to another account, below open and
// closed folders, and moves it refuses), adds some and breaks an account.
// After every turn the tree shows the user's choice by folder, and reads
// what a tree made afresh reads.
void FolderMovesTest::movesKeepWhatTheUserChose()
{
    QFETCH(bool, inDialog);
    QFETCH(int, mode);
    QFETCH(int, count);
    QFETCH(quint32, seed);

    // A fixed seed gives the same draws on each run, so a failing row can be repeated by its name.
    // A draw added or removed anywhere below changes what follows it for every seed.
    QRandomGenerator random(seed);
    auto *store = Ombrel::Store::instance();
    // The host is away while the extra folders are added, and the new one starts with all of them
    // in its model.
    m_host.reset();
    // The list must not be empty, as there would be no element to return.
    const auto pick = [&random](const QList<Id> &list) {
        return list.at(int(random.bounded(qsizetype(list.size()))));
    };
    const auto allIds = [store](bool withAccounts) {
        QList<Id> list;
        for (const Ombrel::Collection &collection : store->collections()) {
            // Id 0 is the root and is left out. Folders directly below it are the accounts, which
            // may receive folders but are not picked to be moved.
            if (collection.id() != 0 && (withAccounts || collection.parentCollection().id() != 0)) {
                list.append(collection.id());
            }
        }
        return list;
    };
    int names = 0;
    for (int i = 0; i < 8; ++i) {
        // The parent is picked from a fresh list each time, so later folders can end up below
        // earlier ones. The counter goes on in the add step, which keeps the names f1, f2 and so
        // on unique.
        QVERIFY(store->addCollection(store->collection(pick(allIds(true))), u"f%1"_s.arg(++names)).isValid());
    }
    m_host = std::make_unique<TravikTest::TestHost>();

    const ShownTree shown = makeTree(inDialog);
    FolderTreeWidget *tree = shown.tree;
    FolderTreeView *view = shown.view();
    tree->setSelectionMode(QAbstractItemView::SelectionMode(mode));
    shown.window->resize(300, 500);
    shown.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));

    QSet<Id> expanded;
    QSet<Id> selected;
    Id current = -1;
    // Makes a new choice in the view and records it in expanded, selected and current, the
    // expectations that the checks after each turn use. The other steps adjust these sets only
    // where a change should be visible.
    const auto choose = [&] {
        view->collapseAll();
        expanded.clear();
        for (const Id folder : allIds(true)) {
            if (!store->childCollections(folder).isEmpty() && random.bounded(2) == 0) {
                expanded.insert(folder);
                view->expand(indexOf(tree, folder));
            }
        }
        QList<Id> candidates = allIds(true);
        std::shuffle(candidates.begin(), candidates.end(), random);
        selected = QSet<Id>(candidates.cbegin(), candidates.cbegin() + count);
        // In single mode the current folder is the selected one. Otherwise, one time in three, it
        // is the last of the shuffled list, which is not selected: there are at least 15 folders
        // and at most three are taken from the front.
        current = mode != QAbstractItemView::SingleSelection && random.bounded(3) == 0 ? candidates.last() : candidates.first();
        tree->selectionModel()->clearSelection();
        for (const Id folder : std::as_const(selected)) {
            tree->selectionModel()->select(indexOf(tree, folder), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        tree->selectionModel()->setCurrentIndex(indexOf(tree, current), QItemSelectionModel::NoUpdate);
        // The view opens the folders above the current one to show it.
        for (const Id ancestor : storedAncestors(current)) {
            expanded.insert(ancestor);
        }
        return u"chose %1 expanded, %2 selected, %3 current"_s.arg(expanded.size()).arg(selected.size()).arg(current);
    };
    // Whether a folder is shown: every folder above it expanded.
    const auto isShown = [&](Id folder) {
        // Accounts have no folders above them, and all_of is true for an empty list, so an account
        // counts as shown.
        const QList<Id> above = storedAncestors(folder);
        return std::all_of(above.cbegin(), above.cend(), [&](Id ancestor) {
            return expanded.contains(ancestor);
        });
    };
    // One move; a current folder that was shown is shown where it went.
    bool currentMoved = false;
    const auto moveOnce = [&]() -> QString {
        const Id folder = pick(allIds(false));
        const Id destination = pick(allIds(true));
        const bool carriesCurrent = storedSubtree(folder).contains(current);
        if (carriesCurrent && currentMoved) {
            return u"no second move of the current folder"_s;
        }
        // Must be read before the move: isShown asks the store for the folders above, and after
        // the call it would get those of the new place.
        const bool shownBefore = carriesCurrent && isShown(current);
        Ombrel::Collection moved;
        const QString error = store->moveCollection(store->collection(folder), store->collection(destination), moved);
        if (error.isEmpty() && carriesCurrent) {
            currentMoved = true;
            if (shownBefore) {
                // These are the folders above the current one at its destination, including the
                // moved folder if the current one lies below it. If it was out of sight before, or
                // the move was refused, the expectation stays as it is.
                for (const Id ancestor : storedAncestors(current)) {
                    expanded.insert(ancestor);
                }
            }
        }
        return u"move %1 to %2%3"_s.arg(folder).arg(destination).arg(error.isEmpty() ? QString() : u" refused"_s);
    };
    const auto step = [&]() -> QString {
        // Cleared for each step, so the limit to one move of the current folder matters only where
        // two moves share a turn.
        currentMoved = false;
        // Numbers 0 to 4 come up once in twelve each, and the remaining seven of twelve are a
        // single move. In the dialog number 3 is a move as well.
        switch (random.bounded(12)) {
        case 0:
            return choose();
        case 1: {
            // The user opens or closes a folder.
            const QList<Id> withChildren = [&] {
                QList<Id> list;
                for (const Id folder : allIds(true)) {
                    if (!store->childCollections(folder).isEmpty()) {
                        list.append(folder);
                    }
                }
                return list;
            }();
            const Id folder = pick(withChildren);
            // remove tells whether the folder was in the set, so one call both decides the
            // direction and updates the expectation. Closing a folder above the current one is how
            // the current folder gets out of sight, since choose opens all of those.
            if (expanded.remove(folder)) {
                view->collapse(indexOf(tree, folder));
                return u"collapse %1"_s.arg(folder);
            }
            expanded.insert(folder);
            view->expand(indexOf(tree, folder));
            return u"expand %1"_s.arg(folder);
        }
        case 2: {
            const Ombrel::Collection added = store->addCollection(store->collection(pick(allIds(true))), u"f%1"_s.arg(++names));
            return u"add %1 below %2"_s.arg(added.id()).arg(added.parentCollection().id());
        }
        case 3:
            if (!inDialog) {
                // Greys out the folders of an account, which a folder keeps
                // reading after it moved away only if its account is stale.
                const bool broken = store->agentInstance(Imap).status() == Ombrel::AgentInstance::Broken;
                store->setAgentStatus(Imap, broken ? Ombrel::AgentInstance::Idle : Ombrel::AgentInstance::Broken);
                return broken ? u"imap account fixed"_s : u"imap account broken"_s;
            }
            return moveOnce();
        case 4:
            // Two moves in one turn.
            return moveOnce() + u"; "_s + moveOnce();
        default:
            return moveOnce();
        }
    };

    choose();
    QStringList done;
    for (int turn = 0; turn < 30; ++turn) {
        done.append(step());
        // Holds back until an added folder has arrived. A move leaves the number of folders
        // unchanged, so it is the two processEvents calls that bring a move through the models and
        // let the view restore its state.
        QTRY_COMPARE(TravikTest::folderPaths(m_host->entityTreeModel()).size(), allIds(true).size());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A failing check returns from the test, which destroys the guard and prints every step so
        // far. A turn that passes dismisses it at the end.
        auto failed = qScopeGuard([&] {
            qWarning().noquote() << "after:" << done.join(u"\n"_s);
        });
        QCOMPARE(selectedIds(tree), selected);
        QCOMPARE(currentId(tree), current);
        QSet<Id> withChildren;
        for (const Id folder : std::as_const(expanded)) {
            // A folder that a move has emptied stays in expanded but is not compared now. If it
            // gets a subfolder again later, it is expected to be open.
            if (!store->childCollections(folder).isEmpty()) {
                withChildren.insert(folder);
            }
        }
        const QSet<Id> expandedNow = expandedIds(view);
        if (inDialog) {
            // The dialog opens folders that arrive on its own.
            QVERIFY(expandedNow.contains(withChildren));
            // Takes over what the dialog opened by itself, so that isShown and the following turns
            // count those folders as expanded.
            expanded += expandedNow;
        } else {
            QCOMPARE(expandedNow, withChildren);
        }
        // What is expanded and shown is laid out open.
        for (const Id folder : std::as_const(withChildren)) {
            if (isShown(folder)) {
                // Each folder in withChildren has a subfolder, so row 0 exists. This checks the
                // layout itself, which the expanded state alone does not prove.
                const QModelIndex first = view->model()->index(0, 0, indexOf(tree, folder));
                QVERIFY2(isLaidOut(view, first), qPrintable(QString::number(folder)));
            }
        }
        // Made anew each turn from the store as it is now, so a stale name, right, colour or
        // parent in the long-lived models is caught in the turn that caused it.
        const QList<QStringList> fresh = freshRowData(inDialog);
        const QList<QStringList> living = livingRowData(tree);
        for (qsizetype level = 0; level < fresh.size(); ++level) {
            QCOMPARE(living.at(level), fresh.at(level));
        }
        failed.dismiss();
    }
}

TRAVIK_TEST_MAIN(FolderMovesTest)

#include "foldermovestest.moc"
