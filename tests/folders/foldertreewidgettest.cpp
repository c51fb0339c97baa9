/*
 * Drives a folder tree widget over a store of folders and checks the rows, their order, expansion,
 * selection, current folder and signals. A fixture fills the store before each test and then
 * builds the host whose models the widgets read. Tests on the small fixed tree compare with paths
 * written out in the test, while the random ones repeat each action on a reference tree, or build
 * a fresh tree after each step and compare its rows. Changes made in the store reach the models on
 * a later turn of the event loop, so the tests wait for that before they compare. Random runs take
 * their choices from a seed in the data row, which lets a failing row be run again.
 */
#include "folders/entitycollectionorderproxymodel.h"
#include "folders/foldertreeview.h"
#include "folders/foldertreewidget.h"
#include "folders/foldertreewidgetproxymodel.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "ombrel/collectionquotaattribute.h"
#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/messageflags.h"
#include "ombrel/monitor.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"

#include "nucra/nucrasettings.h"
#include "ombrelwidgets/etmviewstatesaver.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvidentity/identitymanager.h"

#include "support/foldertree.h"
#include "support/seeds.h"
#include "support/testenvironment.h"
#include "support/textfit.h"
#include "support/testhost.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Changes folders through the store as a server or another client does:
// each step makes one to three changes (adds, deletions, renames, moves),
// which reach the folder model together on the next turn of the event loop.
// Names come from a few words, some holding "in", and a number that keeps
// every name apart, so that the order of a level is the same whatever order
// its folders arrived in.
class FolderChanges
{
public:
    // One seed fixes the sequence of draws. The draws pick positions in the store's current list,
    // so the same seed repeats the same changes when it starts from the same folders.
    explicit FolderChanges(quint32 seed)
        : m_random(seed)
    {
    }

    // What the step did, for a failure's message.
    QString step()
    {
        QStringList done;
        // bounded(3) gives 0, 1 or 2, hence one to three changes. The event loop does not run
        // between them, so the model has to take in the whole group in one go.
        const int changes = 1 + int(m_random.bounded(3));
        for (int change = 0; change < changes; ++change) {
            // Each change reads the store again, so the second one can rename a folder the first
            // has just added and does not pick one the first has deleted.
            done.append(changeOnce());
        }
        return done.join(u"; "_s);
    }

    // The counter is raised before it is used: the first name ends in 1, the next in 2, whatever
    // words are drawn. Tests that seed extra folders take their names here too, so that later
    // steps cannot repeat one of them.
    QString newName()
    {
        static const QStringList words{u"in"_s, u"Inbox"_s, u"info"_s, u"Lists"_s, u"sent"_s, u"Archive"_s, u"min"_s};
        return u"%1 %2"_s.arg(words.at(int(m_random.bounded(qsizetype(words.size()))))).arg(++m_names);
    }

private:
    // Makes one random change and returns a line that describes it. The store's error text is put
    // at the end of that line; it is empty when the change succeeded, and a failed change is
    // simply left out of the tree.
    QString changeOnce()
    {
        auto *store = Ombrel::Store::instance();
        // Collections directly below id 0 count as accounts. They can receive a new or a moved
        // folder, but the folder that is deleted, renamed or moved is drawn from the other list.
        Ombrel::Collection::List folders;
        Ombrel::Collection::List accounts;
        for (const Ombrel::Collection &collection : store->collections()) {
            (collection.parentCollection().id() == 0 ? accounts : folders).append(collection);
        }
        // The list must hold at least one entry, as at() needs a valid position. The test for four
        // folders below keeps this true for the picks from the folders.
        const auto pick = [this](const Ombrel::Collection::List &list) {
            return list.at(int(m_random.bounded(qsizetype(list.size()))));
        };
        // With fewer than four folders left the change is an addition, so a run of deletions
        // cannot empty the tree. Otherwise the four kinds are equally likely: 0 adds, 1 deletes, 2
        // renames and 3 moves.
        const int kind = folders.size() < 4 ? 0 : int(m_random.bounded(4));
        if (kind == 0) {
            Ombrel::Collection added;
            // One time in three the parent is an account for certain. Otherwise it is drawn from
            // folders and accounts together, which lets the tree grow deeper.
            added.setParentCollection(pick(m_random.bounded(3) == 0 ? accounts : folders + accounts));
            added.setName(newName());
            const QString error = store->createCollection(added);
            return u"add %1 below %2%3"_s.arg(added.name()).arg(added.parentCollection().id()).arg(error);
        }
        const Ombrel::Collection folder = pick(folders);
        if (kind == 1) {
            const QString error = store->deleteCollection(folder);
            return u"delete %1%2"_s.arg(folder.id()).arg(error);
        }
        if (kind == 2) {
            // The new name is set on a copy; the store learns of it through modifyCollection().
            Ombrel::Collection renamed = folder;
            renamed.setName(newName());
            const QString error = store->modifyCollection(renamed);
            return u"rename %1 to %2%3"_s.arg(folder.id()).arg(renamed.name()).arg(error);
        }
        // A move into the folder itself or below it fails, and is tried all the same.
        const Ombrel::Collection destination = pick(folders + accounts);
        Ombrel::Collection moved;
        // A destination that is already the parent is not handed to the store and is just noted in
        // the message. The collection that moveCollection() fills in is not needed here, since the
        // next change lists the store again.
        const QString error = destination.id() == folder.parentCollection().id() ? u" (same parent)"_s : store->moveCollection(folder, destination, moved);
        return u"move %1 to %2%3"_s.arg(folder.id()).arg(destination.id()).arg(error);
    }

    // Shared by step() and newName(): each name drawn from outside moves the sequence on for the
    // steps that follow.
    QRandomGenerator m_random;
    // The number of the last name given out. It is not set back during the object's life, as that
    // would let a name come up twice.
    int m_names = 0;
};

// Counts what its users ask about the rows below one folder of its source.
class ReadCounter : public QIdentityProxyModel
{
public:
    // Id of the folder whose subtree is watched. It has to be set before the reads are of
    // interest; -1 is the value until then.
    Ombrel::Collection::Id watched = -1;
    // The calls counted so far. A test sets it to 0 just before the action it examines, as
    // building and showing the tree count too.
    int reads = 0;

    // Counts by the parent: asking for a row directly below the watched folder counts, asking for
    // the watched folder's own row does not.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        count(parent);
        return QIdentityProxyModel::index(row, column, parent);
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        count(parent);
        return QIdentityProxyModel::rowCount(parent);
    }
    bool hasChildren(const QModelIndex &parent = {}) const override
    {
        count(parent);
        return QIdentityProxyModel::hasChildren(parent);
    }
    // Counts by the parent of the row read. The name of the watched folder may therefore be read
    // freely, while the name of its first child adds one.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        count(index.parent());
        return QIdentityProxyModel::data(index, role);
    }

private:
    // A row at or below parent that lies below the watched folder.
    void count(const QModelIndex &parent) const
    {
        // The walk goes up through the source model's own indexes, so the reads it makes do not
        // come back into the overrides here and count themselves. It starts at parent itself; an
        // invalid parent, meaning the top level, ends it at once with nothing counted.
        for (QModelIndex row = mapToSource(parent); row.isValid(); row = row.parent()) {
            if (row.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong() == watched) {
                // The model functions overridden here are const, so the count is raised through a
                // cast. This needs a counter object that was not itself declared const, as in the
                // test that uses it.
                ++const_cast<ReadCounter *>(this)->reads;
                return;
            }
        }
    }
};

// The search line's steps as the widget took them before it held the
// expansion out of the proxy while filtering: the reference the widget is
// compared with. The first key notes what was expanded and current, every
// later key expands the whole tree and then filters, and the clear filters
// and gives back what the first key noted.
class ReferenceSearchLine
{
public:
    // Keeps a reference to the widget, which has to live as long as this object does.
    explicit ReferenceSearchLine(FolderTreeWidget &widget)
        : m_widget(widget)
    {
    }

    // Picks the case by the text before and the text now. It must be called for real changes of
    // the text alone: an empty text after an empty one would be taken for a first key and note the
    // expansion anew, and a repeated text would expand the tree.
    void textChanged(const QString &text)
    {
        // Drops what is left of a restore begun by an earlier clear, so that it cannot expand
        // folders or move the current one in the middle of the new search. The pointer is null
        // when the saver has already gone, and deleting null does nothing.
        delete m_saver.data();
        FolderTreeView *view = m_widget.folderTreeView();
        if (m_text.isEmpty()) {
            // First key: the expansion and the current folder are noted while the tree is still
            // unfiltered. Nothing is expanded yet, so after "s" a closed account is still closed.
            Ombrel::ETMViewStateSaver saver;
            saver.setView(view);
            m_expandedItems = saver.expansionKeys();
            m_currentItem = saver.currentIndexKey();
        } else if (!text.isEmpty()) {
            // A later key opens the rows the previous text left, before the new filter is set. For
            // "s" and then "su" the rows found by "s" are expanded, and "su" then narrows them.
            view->expandAll();
        } else {
            // Made on the heap and kept in a member, because a restore can go on after this call
            // returns.
            m_saver = new Ombrel::ETMViewStateSaver;
            m_saver->setView(view);
            QString current = m_saver->currentIndexKey();
            // With nothing selected at the clear, the folder that was current before the search
            // comes back. Otherwise the current folder stays, and its key joins the ones to
            // expand.
            if (m_saver->selectionKeys().isEmpty()) {
                current = m_currentItem;
            } else if (!current.isEmpty()) {
                m_expandedItems.append(current);
            }
            m_text = text;
            // The filter goes before anything is restored, since the folders the keys name must
            // have rows again to be expanded or made current.
            m_widget.entityOrderProxy()->setFilterWildcard(text);
            // A local guard on the saver, which may be gone once restoreExpanded() returns. The
            // current folder is restored through it only if it is still there.
            const QPointer<Ombrel::ETMViewStateSaver> saver = m_saver;
            saver->restoreExpanded(m_expandedItems);
            if (saver) {
                saver->restoreCurrentItem(current);
            }
            return;
        }
        m_text = text;
        m_widget.entityOrderProxy()->setFilterWildcard(text);
    }

private:
    FolderTreeWidget &m_widget;
    // The text of the previous step. Empty means that no search is running, which is how the first
    // key is told from later ones.
    QString m_text;
    // Keys noted at the first key and given back at the clear. The clear may add the current
    // folder's key; the next search's first key replaces the whole list.
    QStringList m_expandedItems;
    QString m_currentItem;
    // Clears itself when the saver is deleted, be it here or elsewhere, so the delete at the next
    // step does not reach a saver that has gone.
    QPointer<Ombrel::ETMViewStateSaver> m_saver;
};

// Two accounts with 40 folders up to four deep, named by one to three
// syllables of a, b and n and a number: every key typed of these letters
// keeps some folders and hides others, nested ones too. A wide tree adds a
// level of 600 such folders below the first account: selected all at once,
// a level that wide (times the view's columns) is one the selection model
// keeps across a change of the layout by its bounds alone.
void seedSyllableTree(QRandomGenerator &random, bool wide = false)
{
    auto *store = Ombrel::Store::instance();
    // Starts from an empty store, so that the tree depends on the generator alone.
    store->reset();
    Ombrel::Collection::List parents{store->addResource(u"ombrel_imap_resource_0"_s, u"Work"_s),
                                     store->addResource(u"ombrel_pop3_resource_0"_s, u"Home"_s)};
    // Accounts have no entry, and value() gives 0 for them. A folder below an account thus gets
    // depth 1, and one below that depth 2.
    QHash<Ombrel::Collection::Id, int> depth;
    static const QStringList syllables{u"a"_s, u"b"_s, u"n"_s, u"ab"_s, u"ba"_s, u"na"_s, u"bn"_s};
    for (int i = 0; i < 40; ++i) {
        const Ombrel::Collection parent = parents.at(int(random.bounded(qsizetype(parents.size()))));
        QString name;
        // The start of the loop draws the number of syllables once, from 1 to 3, and the loop then
        // counts it down.
        for (int syllable = 1 + int(random.bounded(3)); syllable > 0; --syllable) {
            name += syllables.at(int(random.bounded(qsizetype(syllables.size()))));
        }
        // Numbered, as names below one parent differ.
        const Ombrel::Collection folder = store->addCollection(parent, name + QString::number(i));
        depth.insert(folder.id(), depth.value(parent.id()) + 1);
        // Folders at depths 1 to 3 can become parents themselves. One at depth 4 is left out of
        // the list, so nothing is put below it.
        if (depth.value(folder.id()) < 4) {
            parents.append(folder);
        }
    }
    // Drawn after the first 40, so a seed gives the same 40 folders with or without the wide
    // level. The numbers go on from 40 to 639 and so differ from the 0 to 39 used above.
    for (int i = 0; wide && i < 600; ++i) {
        QString name;
        for (int syllable = 1 + int(random.bounded(3)); syllable > 0; --syllable) {
            name += syllables.at(int(random.bounded(qsizetype(syllables.size()))));
        }
        store->addCollection(parents.first(), name + QString::number(40 + i));
    }
}

// The folders a tree shows selected, by id, in ascending order. Read row
// by row as they are drawn: while a selection made by toggling is still
// open, the selection model's list of selected rows leaves out a row when
// a row of the same number below another parent was toggled, until the
// next change closes it; the tree under test may close it at another key
// than the steps it is compared with.
QString selectedIds(const FolderTreeWidget &widget)
{
    const FolderTreeView *view = widget.folderTreeView();
    const QAbstractItemModel *model = view->model();
    QList<qint64> selected;
    // A std::function, because the lambda calls itself for the rows below each row. The rows come
    // from the view's filtered model, so a hidden folder is not listed, while one inside a closed
    // parent is.
    const std::function<void(const QModelIndex &)> rows = [&](const QModelIndex &parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (view->selectionModel()->isSelected(index)) {
                selected.append(index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong());
            }
            rows(index);
        }
    };
    rows(QModelIndex());
    // Sorting by id makes the text independent of the order of the rows, so it can be compared
    // with a list built from signals.
    std::sort(selected.begin(), selected.end());
    QStringList ids;
    for (const qint64 id : std::as_const(selected)) {
        ids.append(QString::number(id));
    }
    // The test that follows every key builds the same text from the signals it hears. The two must
    // keep the same wording and separator.
    return u"selected "_s + ids.join(u' ');
}

// Shows a tree read from the configuration, as high as every other tree
// shown for comparison.
bool showForComparison(FolderTreeWidget &widget)
{
    widget.readConfig();
    // One tree has a search line above its view and the other does not. A fixed height gives both
    // views the same room, without which the scroll positions in shownState() could not be
    // compared.
    widget.folderTreeView()->setFixedHeight(160);
    widget.resize(300, 260);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// What a folder tree shows: each row by its folder's id, indented by its
// depth and marked when expanded, then the current and the selected
// folders and how far the view is scrolled.
QStringList shownState(const FolderTreeWidget &widget)
{
    const FolderTreeView *view = widget.folderTreeView();
    const QAbstractItemModel *model = view->model();
    const auto idOf = [](const QModelIndex &index) {
        return index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong();
    };
    QStringList state;
    const std::function<void(const QModelIndex &, int)> rows = [&](const QModelIndex &parent, int depth) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            // Two spaces for each level, the id, and " +" when expanded: folder 12 directly below
            // an account and open gives "  12 +". Rows inside closed parents are listed as well,
            // so expansion the user cannot see at the moment is compared too.
            state.append(u"%1%2%3"_s.arg(QString(depth * 2, u' ')).arg(idOf(index)).arg(view->isExpanded(index) ? u" +"_s : QString()));
            rows(index, depth + 1);
        }
    };
    rows(QModelIndex(), 0);
    // -1 stands for no current folder, so losing the current folder in one tree alone shows up as
    // a difference.
    state.append(u"current %1"_s.arg(view->currentIndex().isValid() ? idOf(view->currentIndex()) : -1));
    state.append(selectedIds(widget));
    state.append(u"scrolled %1"_s.arg(view->verticalScrollBar()->value()));
    return state;
}
}

// Each test runs between init() and cleanup(), with a new store content and a new host each time,
// and once for each row of its _data function where it has one. A test that needs another start
// drops the host, changes the store and makes a new host.
class FolderTreeWidgetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void options_data();
    void options();
    void readConfig_data();
    void readConfig();
    void typeAhead();
    void typeAheadKeys();
    void typeAheadMatchesNamesNotDecorations_data();
    void typeAheadMatchesNamesNotDecorations();
    void order_data();
    void order();
    void searchLine();
    void searchLineClearedWithoutSelection();
    void searchLineClearedAgain_data();
    void searchLineClearedAgain();
    void searchLineFollowsEveryKey_data();
    void searchLineFollowsEveryKey();
    void searchLineFollowsWildcards_data();
    void searchLineFollowsWildcards();
    void searchLineTellsHostOnlyWhatChanged_data();
    void searchLineTellsHostOnlyWhatChanged();
    void searchLineLeavesNoIndexOnAnotherFolder_data();
    void searchLineLeavesNoIndexOnAnotherFolder();
    void rowsFollowFolderChanges_data();
    void rowsFollowFolderChanges();
    void orderFollowsEveryChange_data();
    void orderFollowsEveryChange();
    void movedFolderKeepsExpansionAndCurrent_data();
    void movedFolderKeepsExpansionAndCurrent();
    void deletedAndMovedInOneTurn_data();
    void deletedAndMovedInOneTurn();
    void deletedTreeReadsNoRowsOfIt();
    void tooltipPolicy_data();
    void tooltipPolicy();
    void selection();
    void generalFont();
    void picture();

private:
    // The row of a folder given by its path in m_folders, in the widget's filtered model. The
    // result is a plain index that is good until the model next changes, so tests ask again after
    // each change.
    QModelIndex index(const FolderTreeWidget &widget, const QString &path) const;
    // A new host over two accounts of folders named by syllables.
    void seedSyllableHost(QRandomGenerator &random, bool wide = false);

    // Provides the models, the configuration and the identities the widgets use. It is replaced
    // when a test needs other store content from the start.
    std::unique_ptr<TravikTest::TestHost> m_host;
    // The seeded folders by path, such as "Home/Inbox/Sub". The key stays as it was when a folder
    // is moved or is shown under another name.
    QHash<QString, Ombrel::Collection> m_folders;
};

void FolderTreeWidgetTest::init()
{
    // The store is filled before the host is made, so the host's models start from the whole tree.
    // The two messages, one of them marked as seen, go into Home's inbox.
    m_folders = TravikTest::seedFolderTree();
    auto *store = Ombrel::Store::instance();
    store->addItem(m_folders.value(u"Home/Inbox"_s), "Subject: new\n\nbody\n"_ba);
    store->addItem(m_folders.value(u"Home/Inbox"_s), "Subject: old\n\nbody\n"_ba, {Ombrel::MessageFlags::Seen});
    m_host = std::make_unique<TravikTest::TestHost>();
}

void FolderTreeWidgetTest::cleanup()
{
    // The host goes first, then the cached folder settings, then the store's content.
    // seedSyllableHost() takes the same order when it changes the tree within a test.
    m_host.reset();
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

void FolderTreeWidgetTest::seedSyllableHost(QRandomGenerator &random, bool wide)
{
    // Replaces the tree that init() made. m_folders still describes the old one afterwards, so
    // tests that call this find folders by id and do not use index().
    m_host.reset();
    FolderSettings::clearCache();
    seedSyllableTree(random, wide);
    m_host = std::make_unique<TravikTest::TestHost>();
    // The model fills while the event loop runs. Waiting for the two accounts keeps a widget from
    // being built over an empty model.
    QTRY_COMPARE(m_host->entityTreeModel()->rowCount(), 2);
}

QModelIndex FolderTreeWidgetTest::index(const FolderTreeWidget &widget, const QString &path) const
{
    // The index is invalid when the filter hides the folder, and many tests rely on this to check
    // that a row is gone.
    return Ombrel::EntityTreeModel::modelIndexForCollection(widget.folderTreeView()->model(), m_folders.value(path));
}

void FolderTreeWidgetTest::options_data()
{
    // Each row sets at most one option, so a failing check points at that option. The options
    // travel as a number and are turned back into flags in the test.
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("lineEdit");
    QTest::addColumn<bool>("statistics");
    QTest::addColumn<bool>("headerMenu");
    QTest::addColumn<bool>("ownSelection");

    QTest::newRow("none") << 0 << false << true << true << false;
    QTest::newRow("filter line") << int(FolderTreeWidget::WithFilterLineEdit) << true << true << true << false;
    QTest::newRow("without statistics") << int(FolderTreeWidget::WithoutStatisticsModel) << false << false << true << false;
    QTest::newRow("without header menu") << int(FolderTreeWidget::WithoutHeaderMenu) << false << true << false << false;
    QTest::newRow("own selection model") << int(FolderTreeWidget::WithOwnSelectionModel) << false << true << true << true;
}

void FolderTreeWidgetTest::options()
{
    QFETCH(int, options);
    QFETCH(bool, lineEdit);
    QFETCH(bool, statistics);
    QFETCH(bool, headerMenu);
    QFETCH(bool, ownSelection);

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions(options));
    // isHidden() tells whether a child was hidden on its own account, so this holds although the
    // widget itself has not been shown.
    QCOMPARE(widget.filterFolderLineEdit()->isHidden(), !lineEdit);
    // The label and the search line take turns: the hint about typing is hidden exactly when the
    // line is there.
    QCOMPARE(widget.findChild<QLabel *>()->isHidden(), lineEdit);
    QCOMPARE(widget.findChild<QLabel *>()->text(), u"You can start typing to filter the list of folders."_s);
    QCOMPARE(widget.filterFolderLineEdit()->placeholderText(), u"Search"_s);
    // Input methods are switched on for the widget when it collects typed text itself. With a
    // search line the line takes that input.
    QCOMPARE(widget.testAttribute(Qt::WA_InputMethodEnabled), !lineEdit);
    QCOMPARE(widget.statisticsProxyModel() != nullptr, statistics);
    // The models are checked from the source towards the view: the host's model, the statistics
    // when wanted, the widget's proxy, then the order proxy the view shows. Without statistics the
    // widget's proxy sits directly on the host's model.
    QCOMPARE(widget.folderTreeWidgetProxyModel()->sourceModel(),
             statistics ? static_cast<QAbstractItemModel *>(widget.statisticsProxyModel()) : m_host->collectionModel());
    QCOMPARE(widget.entityOrderProxy()->sourceModel(), widget.folderTreeWidgetProxyModel());
    QCOMPARE(widget.folderTreeView()->model(), widget.entityOrderProxy());
    QCOMPARE(widget.folderTreeView()->header()->contextMenuPolicy(), headerMenu ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // A selection model of the widget's own is told by its parent, which is the widget.
    QCOMPARE(widget.selectionModel()->parent() == &widget, ownSelection);
    QCOMPARE(widget.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(widget.folderTreeView()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void FolderTreeWidgetTest::readConfig_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("applied");

    // Puts the account Work before Home, the reverse of the order by name, so that the first row
    // tells whether the order was applied.
    const QStringList order{u"ombrel_imap_resource_0"_s, u"ombrel_pop3_resource_0"_s};
    QTest::newRow("order on") << true << order << order;
    QTest::newRow("order off") << false << order << QStringList();
}

void FolderTreeWidgetTest::readConfig()
{
    QFETCH(bool, enabled);
    QFETCH(QStringList, order);
    QFETCH(QStringList, applied);

    // The configuration and the host's values are set before the widget reads them. The widget
    // picks them up in readConfig(), not when it is made, as the threshold of -1 checked below
    // shows.
    ZvConfigGroup group(m_host->config(), u"AccountOrder"_s);
    group.writeEntry(u"EnableAccountOrder"_s, enabled);
    group.writeEntry(u"order"_s, order);
    m_host->quotaThreshold = 65.0;
    m_host->dropMenu = false;

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    QCOMPARE(widget.folderTreeWidgetProxyModel()->warningThreshold(), -1.0);
    widget.readConfig();
    // With the order switched off the proxy gets an empty list, although the entry is still
    // stored.
    QCOMPARE(widget.entityOrderProxy()->topLevelOrder(), applied);
    QCOMPARE(widget.folderTreeWidgetProxyModel()->warningThreshold(), 65.0);
    QVERIFY(!widget.folderTreeView()->isDropActionMenuEnabled());
    const QAbstractItemModel *model = widget.folderTreeView()->model();
    QCOMPARE(model->index(0, 0).data().toString(), enabled ? u"Work"_s : u"Home"_s);
}

void FolderTreeWidgetTest::typeAhead()
{
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    widget.readConfig();
    FolderTreeView *view = widget.folderTreeView();
    auto *label = widget.findChild<QLabel *>();

    // "Work/Inbox" is shown as "Posteingang": typed paths match what is shown.
    QTest::keyClicks(view, u"inb"_s);
    QCOMPARE(widget.typeAheadText(), u"inb"_s);
    QCOMPARE(label->text(), u"Path: (inb)"_s);
    // Home's inbox is the one match, so it becomes current, and Work goes as nothing below it
    // holds "inb".
    QCOMPARE(view->currentIndex(), index(widget, u"Home/Inbox"_s));
    QVERIFY(!index(widget, u"Work"_s).isValid());

    // From the current folder on, its level and the levels below it first.
    QTest::keyClick(view, Qt::Key_Delete);
    // Delete drops the whole typed path in one go, unlike Backspace, which takes one character.
    // The folder found stays current when the other rows come back.
    QCOMPARE(widget.typeAheadText(), QString());
    QCOMPARE(label->text(), u"You can start typing to filter the list of folders."_s);
    QVERIFY(index(widget, u"Work"_s).isValid());
    QCOMPARE(view->currentIndex(), index(widget, u"Home/Inbox"_s));
    QTest::keyClicks(view, u"sub"_s);
    QCOMPARE(view->currentIndex(), index(widget, u"Home/Inbox/Sub"_s));
    QVERIFY(index(widget, u"Work/Sub"_s).isValid());
    // Home's inbox does not hold "sub" itself; its row stays because a subfolder matches.
    QVERIFY(!index(widget, u"Home/Inbox"_s).data().toString().isEmpty());

    // A path that matches nothing hides every row; clearing brings them back.
    QTest::keyClicks(view, u"zz"_s);
    // The new keys join the path already typed, so "sub" and "zz" make "subzz".
    QCOMPARE(widget.typeAheadText(), u"subzz"_s);
    QCOMPARE(view->model()->rowCount(), 0);
    widget.clearFilter();
    QCOMPARE(widget.typeAheadText(), QString());
    // Both accounts are back at the top level.
    QCOMPARE(view->model()->rowCount(), 2);
    // Starts the next search at the other account, so that finding a folder of Work is the work of
    // the typed path.
    view->setCurrentIndex(index(widget, u"Home"_s));

    // Levels: the account, then a folder below it.
    QTest::keyClicks(view, u"wor/pos"_s);
    QCOMPARE(view->currentIndex(), index(widget, u"Work/Inbox"_s));
}

void FolderTreeWidgetTest::typeAheadKeys()
{
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    FolderTreeView *view = widget.folderTreeView();
    auto *label = widget.findChild<QLabel *>();

    // Backspace on an empty path does not even re-apply the filter.
    label->setText(u"untouched"_s);
    // Applying the filter writes the label anew. The text set by hand thus shows whether a key had
    // an effect: if it is still there, no filter was applied.
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(label->text(), u"untouched"_s);
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(label->text(), u"untouched"_s);
    QCOMPARE(widget.typeAheadText(), QString());

    QTest::keyClicks(view, u"ho"_s);
    // Takes the last character off, and the label follows with what is left.
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(widget.typeAheadText(), u"h"_s);
    QCOMPARE(label->text(), u"Path: (h)"_s);

    QInputMethodEvent input;
    // Text from an input method arrives as an event with a commit string and not as key presses.
    // It is added to the path as typed keys are: "h" and "öm" give "höm".
    input.setCommitString(u"öm"_s);
    QCoreApplication::sendEvent(view, &input);
    QCOMPARE(widget.typeAheadText(), u"höm"_s);

    // Without type-ahead nothing is collected.
    FolderTreeWidget plain(nullptr, nullptr, FolderTreeWidget::WithoutTypeAheadFilter);
    QTest::keyClicks(plain.folderTreeView(), u"ho"_s);
    QCOMPARE(plain.typeAheadText(), QString());
}

void FolderTreeWidgetTest::typeAheadMatchesNamesNotDecorations_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");

    // "folder": one more folder under Work, named so. An empty current
    // folder: nothing matches, no row is left.
    QTest::newRow("quota warning text") << true << QString() << u"quota"_s << QString();
    // The account shows "Reached 90% quota" in this row, so typing "90%" would find it if the
    // shown text were matched and not the name.
    QTest::newRow("quota percentage") << true << QString() << u"90%"_s << QString();
    QTest::newRow("offline text") << false << QString() << u"offline"_s << QString();
    QTest::newRow("name of an account over its quota") << true << QString() << u"work"_s << u"Work"_s;
    QTest::newRow("name of an offline account") << false << QString() << u"work"_s << u"Work"_s;
    QTest::newRow("path through an account over its quota") << true << QString() << u"work/pos"_s << u"Work/Inbox"_s;
    // The account comes first: matched by its decoration, it would be found.
    QTest::newRow("a folder named with the offline text") << false << u"Old (Offline)"_s << u"offline"_s << u"Work/Old (Offline)"_s;
    QTest::newRow("a folder named with the offline text in brackets") << false << u"Old (Offline)"_s << u"(offline)"_s
                                                                       << u"Work/Old (Offline)"_s;
    QTest::newRow("a folder named with the quota text") << true << u"Reached 90% quota"_s << u"quota"_s << u"Work/Reached 90% quota"_s;
}

void FolderTreeWidgetTest::typeAheadMatchesNamesNotDecorations()
{
    QFETCH(bool, online);
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(QString, current);

    // The host goes before the store is changed, so the new host's models hold the extra folder,
    // the quota and the agent's state from the start.
    m_host.reset();
    auto *store = Ombrel::Store::instance();
    if (!folder.isEmpty()) {
        // Entered under its path, so that index() finds the new folder as it does the seeded ones.
        m_folders.insert(u"Work/"_s + folder, store->addCollection(m_folders.value(u"Work"_s), folder));
    }
    Ombrel::Collection inbox = store->collection(m_folders.value(u"Work/Inbox"_s).id());
    // 90 used of 100 is 90 percent, above the threshold of 80 set below, so the warning appears.
    // The quota is on the inbox, while the text is shown on its account.
    inbox.addAttribute(new Ombrel::CollectionQuotaAttribute(90, 100));
    QCOMPARE(store->modifyCollection(inbox), QString());
    store->setAgentOnline(u"ombrel_imap_resource_0"_s, online);
    m_host = std::make_unique<TravikTest::TestHost>();
    m_host->quotaThreshold = 80.0;

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    widget.readConfig();
    FolderTreeView *view = widget.folderTreeView();
    // Makes sure the account does carry the text in question; without it the searches below would
    // prove nothing. When the account is offline, the offline text is shown and the quota text is
    // not, though the quota is the same.
    QCOMPARE(index(widget, u"Work"_s).data().toString(), online ? u"Work (Reached 90% quota)"_s : u"Work (Offline)"_s);
    // Home is current at the start, so a match in Work has to move the current folder to count.
    view->setCurrentIndex(index(widget, u"Home"_s));

    QTest::keyClicks(view, typed);
    if (current.isEmpty()) {
        QCOMPARE(view->model()->rowCount(), 0);
    } else {
        QCOMPARE(view->currentIndex(), index(widget, current));
    }
}

void FolderTreeWidgetTest::order_data()
{
    QTest::addColumn<bool>("inboxIsSpecial");
    QTest::addColumn<bool>("workOnline");
    QTest::addColumn<QStringList>("expected");

    // Each folder is followed by its subfolders, as the tree is read from top to bottom. Case does
    // not matter within a level: alpha, Beta, Inbox, zeta.
    const QStringList byName{u"Home"_s,         u"Home/alpha"_s, u"Home/Beta"_s,      u"Home/Inbox"_s, u"Home/Inbox/Sub"_s,
                             u"Home/zeta"_s,    u"Work"_s,       u"Work/Inbox"_s,     u"Work/Inbox/Sub"_s, u"Work/Sub"_s};
    QStringList inboxFirst = byName;
    // The inbox goes from position 3 to 1. Its subfolder is still at 4 and then goes to 2, which
    // gives Home, Inbox, Inbox/Sub, alpha, Beta, zeta. The second move looks its position up
    // again, as the first has shifted the rows between.
    inboxFirst.move(inboxFirst.indexOf(u"Home/Inbox"_s), 1);
    inboxFirst.move(inboxFirst.indexOf(u"Home/Inbox/Sub"_s), 2);
    // Work's inbox is shown as "Posteingang": it sorts by that name.
    QTest::newRow("by name") << false << true << byName;
    QTest::newRow("an account with its offline text") << false << false << byName;
    QTest::newRow("the inbox before other folders") << true << true << inboxFirst;
}

void FolderTreeWidgetTest::order()
{
    QFETCH(bool, inboxIsSpecial);
    QFETCH(bool, workOnline);
    QFETCH(QStringList, expected);

    m_host.reset();
    auto *store = Ombrel::Store::instance();
    const Ombrel::Collection home = m_folders.value(u"Home"_s);
    // Added in the reverse of the expected order, so rows left in the order of their arrival would
    // fail the comparison.
    for (const QString &name : {u"zeta"_s, u"Beta"_s, u"alpha"_s}) {
        m_folders.insert(u"Home/"_s + name, store->addCollection(home, name));
    }
    if (inboxIsSpecial) {
        store->setSpecialCollection(Ombrel::SpecialMailCollections::Inbox, m_folders.value(u"Home/Inbox"_s));
    }
    store->setAgentOnline(u"ombrel_imap_resource_0"_s, workOnline);
    // Made after the special folder and the agent's state are set, so the first sort already knows
    // them.
    m_host = std::make_unique<TravikTest::TestHost>();

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    widget.readConfig();
    QCOMPARE(TravikTest::folderPaths(widget.folderTreeView()->model()), expected);
}

void FolderTreeWidgetTest::searchLine()
{
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    FolderTreeView *view = widget.folderTreeView();
    // Starts with Work alone open, so that any other open folder later on is the search's doing.
    view->collapseAll();
    view->expand(index(widget, u"Work"_s));
    view->setCurrentIndex(index(widget, u"Work/Sub"_s));

    // The first character keeps the tree as it is.
    widget.filterFolderLineEdit()->setText(u"s"_s);
    QVERIFY(!view->isExpanded(index(widget, u"Home"_s)));
    // The next expands everything.
    widget.filterFolderLineEdit()->setText(u"su"_s);
    // Home was closed before; its inbox stays as the parent of a match and the match itself has a
    // row.
    QVERIFY(view->isExpanded(index(widget, u"Home"_s)));
    QVERIFY(!index(widget, u"Home/Inbox"_s).data().toString().isEmpty());
    QVERIFY(index(widget, u"Home/Inbox/Sub"_s).isValid());

    // A folder chosen during the search stays current afterwards.
    view->setCurrentIndex(index(widget, u"Home/Inbox/Sub"_s));
    widget.filterFolderLineEdit()->clear();
    // Waits, because the expansion and the current folder may be given back on a later turn of the
    // event loop.
    QTRY_COMPARE(view->currentIndex(), index(widget, u"Home/Inbox/Sub"_s));
    // Work was open before the search. Home's inbox was not, and is open now with the chosen
    // folder below it.
    QVERIFY(view->isExpanded(index(widget, u"Work"_s)));
    QVERIFY(view->isExpanded(index(widget, u"Home/Inbox"_s)));
}

void FolderTreeWidgetTest::searchLineClearedWithoutSelection()
{
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    FolderTreeView *view = widget.folderTreeView();
    view->collapseAll();
    view->expand(index(widget, u"Work"_s));
    view->setCurrentIndex(index(widget, u"Work/Sub"_s));
    widget.filterFolderLineEdit()->setText(u"i"_s);
    widget.filterFolderLineEdit()->setText(u"in"_s);
    // "Sub" does not hold "in", so the folder that was current has no row at this point and has to
    // be remembered by other means than its index.
    QVERIFY(!index(widget, u"Work/Sub"_s).isValid());
    // clear() drops the selection and the current index alike, so the search ends with no folder
    // chosen.
    view->selectionModel()->clear();
    widget.filterFolderLineEdit()->clear();
    // The folder that was current before the search comes back.
    QTRY_COMPARE(view->currentIndex(), index(widget, u"Work/Sub"_s));
    QVERIFY(view->isExpanded(index(widget, u"Work"_s)));
}

void FolderTreeWidgetTest::searchLineClearedAgain_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("expanded");
    // What was expanded before the search, and what the search expanded of
    // what it found.
    const QStringList expanded{u"Home"_s, u"Home/Inbox"_s, u"Work"_s, u"Work/Inbox"_s};
    // Both rows expect the same expansion; they differ in which folder is current after the clear.
    QTest::newRow("a folder chosen during each search") << u"Home/Inbox"_s << u"Home/Inbox"_s << expanded;
    QTest::newRow("nothing chosen") << QString() << u"Work/Sub"_s << expanded;
}

void FolderTreeWidgetTest::searchLineClearedAgain()
{
    QFETCH(QString, chosen);
    QFETCH(QString, current);
    QFETCH(QStringList, expanded);

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    FolderTreeView *view = widget.folderTreeView();
    view->collapseAll();
    view->expand(index(widget, u"Work"_s));
    // Home's inbox is opened while Home itself is closed, so the list checked below has the inbox
    // and not Home.
    view->expand(index(widget, u"Home/Inbox"_s));
    view->setCurrentIndex(index(widget, u"Work/Sub"_s));
    QCOMPARE(TravikTest::expandedFolderPaths(view), (QStringList{u"Home/Inbox"_s, u"Work"_s}));

    // Each search expands what it finds; each clear brings back what was
    // expanded before the first, with the folder chosen last.
    for (int round = 0; round < 3; ++round) {
        widget.filterFolderLineEdit()->setText(u"i"_s);
        widget.filterFolderLineEdit()->setText(u"in"_s);
        if (chosen.isEmpty()) {
            view->selectionModel()->clear();
        } else {
            view->setCurrentIndex(index(widget, chosen));
        }
        widget.filterFolderLineEdit()->clear();
        QTRY_COMPARE(view->currentIndex(), index(widget, current));
        // Compared without waiting: once the current folder is back, the expansion has to be back
        // as well.
        QCOMPARE(TravikTest::expandedFolderPaths(view), expanded);
    }
}

void FolderTreeWidgetTest::searchLineFollowsEveryKey_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QAbstractItemView::SelectionMode>("mode");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("opening");
    // Eight seeds in three selection modes make 24 rows; the three rows with a wide level follow.
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QTest::addRow("single selection, seed %u", seed) << seed << QAbstractItemView::SingleSelection << false << QString();
        QTest::addRow("extended selection, seed %u", seed) << seed << QAbstractItemView::ExtendedSelection << false << QString();
        QTest::addRow("multi selection, seed %u", seed) << seed << QAbstractItemView::MultiSelection << false << QString();
    }
    // Whole levels selected at once, the wide one (over 250 folders shown
    // after "ab" and after "b") before a key that brings folders back
    // into it. (In extended selection clearing makes the folder current
    // then selects it alone.)
    QTest::newRow("extended selection, wide level selected, then widened") << 1U << QAbstractItemView::ExtendedSelection << true << u"ab|<"_s;
    QTest::newRow("multi selection, wide level selected, then widened") << 1U << QAbstractItemView::MultiSelection << true << u"ab|<"_s;
    // The one erased key empties the line here, so this is a clear, while in "ab|<" above it
    // leaves "a", which finds more folders.
    QTest::newRow("multi selection, wide level selected, then cleared") << 1U << QAbstractItemView::MultiSelection << true << u"b|<"_s;
}

void FolderTreeWidgetTest::searchLineFollowsEveryKey()
{
    QFETCH(quint32, seed);
    QFETCH(QAbstractItemView::SelectionMode, mode);
    QFETCH(bool, wide);
    QFETCH(QString, opening);

    // One generator builds the tree and then chooses the keys and the user's actions, so the seed
    // fixes the whole run.
    QRandomGenerator random(seed);
    seedSyllableHost(random, wide);

    // The tree the user types into, and one made afresh that takes the
    // search line's steps as they were; both on screen, equally high.
    FolderTreeWidget tested(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    FolderTreeWidget reference(nullptr, nullptr, FolderTreeWidget::WithoutTypeAheadFilter);
    ReferenceSearchLine referenceLine(reference);
    for (FolderTreeWidget *widget : {&tested, &reference}) {
        // Set in both trees before any action, as the same click selects differently in each mode.
        widget->setSelectionMode(mode);
        QVERIFY(showForComparison(*widget));
    }
    QLineEdit *line = tested.filterFolderLineEdit();

    // What a host that follows the tested tree's signals knows: a key that
    // hides the current folder or selected ones announces it, as their
    // rows going would.
    const auto idOf = [](const QModelIndex &index) {
        return index.isValid() ? index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong() : -1;
    };
    // Filled by the signals alone and not read from the tree, so a selection that changed in
    // silence would make it differ from what the tree shows. It starts empty and is connected
    // before the first action.
    QSet<Ombrel::Collection::Id> announcedSelected;
    Ombrel::Collection::Id announcedCurrent = idOf(tested.currentIndex());
    connect(tested.selectionModel(), &QItemSelectionModel::selectionChanged, &tested,
            [&](const QItemSelection &selected, const QItemSelection &deselected) {
                // A selected row comes as one index for each column. Each is taken to column 0,
                // where the folder is read, and the set absorbs the repeats. Deselected rows are
                // handled first, so a folder named in both lists ends up as selected.
                for (const QModelIndex &index : deselected.indexes()) {
                    announcedSelected.remove(idOf(index.siblingAtColumn(0)));
                }
                for (const QModelIndex &index : selected.indexes()) {
                    announcedSelected.insert(idOf(index.siblingAtColumn(0)));
                }
            });
    connect(tested.selectionModel(), &QItemSelectionModel::currentChanged, &tested, [&](const QModelIndex &current) {
        announcedCurrent = idOf(current);
    });
    const auto announced = [&] {
        // The set has no fixed order, so the ids are sorted, as selectedIds() does.
        QList<Ombrel::Collection::Id> ids(announcedSelected.cbegin(), announcedSelected.cend());
        std::sort(ids.begin(), ids.end());
        QStringList texts;
        for (const Ombrel::Collection::Id id : std::as_const(ids)) {
            texts.append(QString::number(id));
        }
        return QStringList{u"current %1"_s.arg(announcedCurrent), u"selected "_s + texts.join(u' ')};
    };
    const auto actual = [&] {
        return QStringList{u"current %1"_s.arg(idOf(tested.currentIndex())), selectedIds(tested)};
    };

    // The same folder's row in both trees.
    const auto rowOf = [](const FolderTreeWidget &widget, Ombrel::Collection::Id id) {
        // A collection that holds nothing but the id is enough to look the row up. Each tree has a
        // model of its own, so an index of one tree is of no use in the other.
        return Ombrel::EntityTreeModel::modelIndexForCollection(widget.folderTreeView()->model(), Ombrel::Collection(id));
    };
    // The account that holds the wide level.
    Ombrel::Collection::Id wideLevel = -1;
    // The seeding gives no ids back, so the account is found by its name. The opening sequences
    // are what uses it.
    for (const Ombrel::Collection &account : Ombrel::Store::instance()->childCollections(Ombrel::Collection::root().id())) {
        if (account.name() == u"Work"_s) {
            wideLevel = account.id();
        }
    }
    // Lists the rows of the filtered model, those inside closed folders included, so an action can
    // also reach a folder the user does not see at the moment.
    const auto shownIds = [&tested] {
        QList<Ombrel::Collection::Id> ids;
        const QAbstractItemModel *model = tested.folderTreeView()->model();
        const std::function<void(const QModelIndex &)> rows = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                ids.append(index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong());
                rows(index);
            }
        };
        rows(QModelIndex());
        return ids;
    };
    // Every folder below parent, in one range (as a click on the first and
    // a shift-click on the last select them).
    const auto selectLevel = [](FolderTreeWidget &widget, const QModelIndex &parent) {
        // The parent must have at least one row, as the last row is found by count minus one.
        const QAbstractItemModel *model = widget.folderTreeView()->model();
        const QModelIndex last = model->index(model->rowCount(parent) - 1, 0, parent);
        // The range names column 0 from the first row to the last, and the Rows flag widens it to
        // every column. What was selected before is dropped.
        widget.selectionModel()->select(QItemSelection(model->index(0, 0, parent), last),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // What the user does between keys, in both trees alike: a folder made
    // current (clicked), added to the selection (with Ctrl), opened or
    // closed, or, over the wide tree, its whole level selected.
    const auto userAction = [&]() -> QString {
        const QList<Ombrel::Collection::Id> ids = shownIds();
        if (ids.isEmpty()) {
            return u"nothing shown"_s;
        }
        // The folder and the kind are drawn once, outside the loop, so that both trees get the
        // same action and the generator does not run on between them. Kind 3, a whole level, comes
        // up in the wide tree alone.
        const Ombrel::Collection::Id id = ids.at(int(random.bounded(qsizetype(ids.size()))));
        const int kind = int(random.bounded(wide ? 4 : 3));
        for (FolderTreeWidget *widget : {&tested, &reference}) {
            FolderTreeView *view = widget->folderTreeView();
            const QModelIndex index = rowOf(*widget, id);
            if (kind == 0) {
                view->setCurrentIndex(index);
            } else if (kind == 1) {
                view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                // The folder becomes current without touching the selection, which the line before
                // has just extended.
                view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            } else if (kind == 2) {
                view->setExpanded(index, !view->isExpanded(index));
            } else {
                selectLevel(*widget, index.parent());
            }
        }
        return (kind == 0       ? u"made %1 current"_s
                    : kind == 1 ? u"selected %1 too"_s
                    : kind == 2 ? u"opened or closed %1"_s
                                : u"selected the level of %1"_s)
            .arg(id);
    };

    // A start as a user leaves the tree: some folders expanded (some below
    // closed ones), some selected, one current.
    for (int i = 0; i < 24; ++i) {
        userAction();
    }
    // The trees must agree before the first key; otherwise a difference found later would not be
    // the search's.
    QCOMPARE(shownState(tested), shownState(reference));
    QCOMPARE(announced(), actual());

    // Keys typed and erased: letters of the names, wildcards, one that
    // matches nothing; the clear button now and then.
    static const QString typed = u"abnab*?x"_s;
    QStringList done;
    for (int step = 0; step < 80; ++step) {
        // Kept because a key need not change the text: Backspace in an empty line does nothing.
        const QString before = line->text();
        if (step < opening.size()) {
            // The opening: keys, "<" for one erased, "|" for every folder
            // of the wide level selected in one range.
            const QChar key = opening.at(step);
            if (key == u'<') {
                // In the opening "ab|<" steps 0 and 1 type "ab", step 2 selects the level and step
                // 3 erases the "b". Random steps take over from step 4.
                QTest::keyClick(line, Qt::Key_Backspace);
            } else if (key == u'|') {
                for (FolderTreeWidget *widget : {&tested, &reference}) {
                    selectLevel(*widget, rowOf(*widget, wideLevel));
                }
            } else {
                QTest::keyClick(line, key.toLatin1());
            }
            done.append(u"opening %1"_s.arg(key));
        } else if (const int kind = int(random.bounded(20)); kind < 11) {
            // Of twenty equal draws eleven type a key, five erase one, one clears the line and
            // three are user actions. The letters a and b stand twice in the string, so each is
            // typed twice as often as n or a wildcard.
            const char key = typed.at(int(random.bounded(qsizetype(typed.size())))).toLatin1();
            QTest::keyClick(line, key);
            done.append(u"typed %1"_s.arg(QLatin1Char(key)));
        } else if (kind < 16) {
            QTest::keyClick(line, Qt::Key_Backspace);
            done.append(u"erased"_s);
        } else if (kind < 17) {
            line->clear();
            done.append(u"cleared"_s);
        } else {
            done.append(userAction());
        }
        // The reference is stepped for a real change of the text alone. Given an empty text again
        // it would note the expansion as if a search had begun.
        if (line->text() != before) {
            referenceLine.textChanged(line->text());
        }
        // Lets posted work run in both trees before they are read.
        QCoreApplication::processEvents();
        const QStringList expected = shownState(reference);
        if (shownState(tested) != expected) {
            // Written before the comparison, because a failing comparison leaves the test at once.
            // It names at most the last six actions. It can also appear when the trees agree a
            // moment later, as the comparison below waits.
            qWarning().noquote() << u"after %1 (\"%2\"): %3"_s.arg(step).arg(line->text(), done.mid(std::max(0, int(done.size()) - 6)).join(u", "_s));
        }
        QTRY_COMPARE(shownState(tested), shownState(reference));
        // Signals and state have to agree after each key too: a host that merely listens must know
        // the current and the selected folders.
        QCOMPARE(announced(), actual());
    }
}

void FolderTreeWidgetTest::searchLineFollowsWildcards_data()
{
    QTest::addColumn<QStringList>("texts");
    // Each text adds to the one before; with a set or an escape before, the
    // addition may find folders the text before did not.
    QTest::newRow("a set closed later") << QStringList{u"["_s, u"[a"_s, u"[ab"_s, u"[ab]"_s, u"[ab]n"_s};
    QTest::newRow("a closing bracket first") << QStringList{u"]"_s, u"]a"_s, u"a]"_s, u"a]["_s};
    QTest::newRow("an escape") << QStringList{u"\\"_s, u"\\*"_s, u"\\*a"_s, u"\\"_s, u"\\a"_s};
    // The texts also go back and sideways: "*ba" to "*b" drops a character, and "b*" is no longer
    // an addition to what came before.
    QTest::newRow("stars") << QStringList{u"*"_s, u"*b"_s, u"*ba"_s, u"*b"_s, u"b*"_s, u"b*n"_s};
    QTest::newRow("single characters") << QStringList{u"?"_s, u"??"_s, u"??a"_s, u"??a?"_s, u"?"_s};
    QTest::newRow("nothing found, then more") << QStringList{u"x"_s, u"xa"_s, u"x"_s, u"a"_s, u"ab"_s};
}

void FolderTreeWidgetTest::searchLineFollowsWildcards()
{
    QFETCH(QStringList, texts);

    // The same tree for every row, so the rows differ in their texts alone.
    QRandomGenerator random(3);
    seedSyllableHost(random);
    FolderTreeWidget tested(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    FolderTreeWidget reference(nullptr, nullptr, FolderTreeWidget::WithoutTypeAheadFilter);
    ReferenceSearchLine referenceLine(reference);
    for (FolderTreeWidget *widget : {&tested, &reference}) {
        widget->folderTreeView()->collapseAll();
        // Opens the first account and leaves the other closed, in both trees, so that the clear
        // and each key have an uneven expansion to keep.
        widget->folderTreeView()->expand(widget->folderTreeView()->model()->index(0, 0));
        QVERIFY(showForComparison(*widget));
    }
    for (const QString &text : std::as_const(texts)) {
        // The line tells its own widget of the text, while the reference is stepped by hand.
        // Neighbouring texts in each row differ, as textChanged() requires.
        tested.filterFolderLineEdit()->setText(text);
        referenceLine.textChanged(text);
        QCoreApplication::processEvents();
        QTRY_COMPARE(shownState(tested), shownState(reference));
    }
}

void FolderTreeWidgetTest::searchLineTellsHostOnlyWhatChanged_data()
{
    QTest::addColumn<FolderTreeWidget::TreeViewOptions>("options");
    QTest::addColumn<QAbstractItemView::SelectionMode>("mode");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("texts");
    // What is left selected and current after the last text; every folder
    // selected and current stays with texts that keep it.
    QTest::addColumn<QStringList>("selectedAfter");
    QTest::addColumn<QString>("currentAfter");

    const FolderTreeWidget::TreeViewOptions line = FolderTreeWidget::WithFilterLineEdit;
    const FolderTreeWidget::TreeViewOptions own = line | FolderTreeWidget::WithOwnSelectionModel;
    // Three texts narrow and the last widens again, so both directions are covered with folders
    // that match throughout.
    const QStringList narrowed{u"s"_s, u"su"_s, u"sub"_s, u"su"_s};
    // Runs the same six cases with the view's selection model and with the widget's own.
    for (const auto &[name, options] : {std::pair{"view's selection model", line}, std::pair{"own selection model", own}}) {
        QTest::addRow("single selection, kept, %s", name)
            << options << QAbstractItemView::SingleSelection << QStringList{u"Home/Inbox/Sub"_s} << u"Home/Inbox/Sub"_s << narrowed
            << QStringList{u"Home/Inbox/Sub"_s} << u"Home/Inbox/Sub"_s;
        QTest::addRow("extended selection, kept, %s", name)
            << options << QAbstractItemView::ExtendedSelection << QStringList{u"Home/Inbox/Sub"_s, u"Work/Sub"_s} << u"Work/Sub"_s << narrowed
            << QStringList{u"Home/Inbox/Sub"_s, u"Work/Sub"_s} << u"Work/Sub"_s;
        QTest::addRow("multi selection, kept, %s", name)
            << options << QAbstractItemView::MultiSelection << QStringList{u"Work/Inbox/Sub"_s, u"Work/Sub"_s} << u"Home/Inbox/Sub"_s << narrowed
            << QStringList{u"Work/Inbox/Sub"_s, u"Work/Sub"_s} << u"Home/Inbox/Sub"_s;
        // A parent kept for a subfolder that matches stays selected too.
        QTest::addRow("extended selection, parent kept, %s", name)
            << options << QAbstractItemView::ExtendedSelection << QStringList{u"Home/Inbox"_s, u"Work"_s} << u"Home/Inbox"_s << narrowed
            << QStringList{u"Home/Inbox"_s, u"Work"_s} << u"Home/Inbox"_s;
        // The first three texts keep both folders, as one matches and the other is its parent.
        // "subx" matches nothing, so the selection and the current folder go.
        QTest::addRow("extended selection, one hidden, %s", name)
            << options << QAbstractItemView::ExtendedSelection << QStringList{u"Home/Inbox/Sub"_s, u"Home/Inbox"_s} << u"Home/Inbox/Sub"_s
            << QStringList{u"s"_s, u"su"_s, u"sub"_s, u"subx"_s} << QStringList() << QString();
        QTest::addRow("single selection, hidden, %s", name)
            << options << QAbstractItemView::SingleSelection << QStringList{u"Work/Sub"_s} << u"Work/Sub"_s << QStringList{u"i"_s, u"in"_s}
            << QStringList() << QString();
    }
}

void FolderTreeWidgetTest::searchLineTellsHostOnlyWhatChanged()
{
    QFETCH(FolderTreeWidget::TreeViewOptions, options);
    QFETCH(QAbstractItemView::SelectionMode, mode);
    QFETCH(QStringList, selected);
    QFETCH(QString, current);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, selectedAfter);
    QFETCH(QString, currentAfter);

    FolderTreeWidget widget(nullptr, nullptr, options);
    widget.setSelectionMode(mode);
    FolderTreeView *view = widget.folderTreeView();
    view->collapseAll();
    view->expand(index(widget, u"Work"_s));
    QItemSelectionModel *selection = view->selectionModel();
    for (const QString &path : std::as_const(selected)) {
        // Select adds to what is there, so the paths build up one selection. It goes through the
        // selection model and not through clicks, so the current folder can be one that is not
        // selected, as in the multi selection rows.
        selection->select(index(widget, path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    selection->setCurrentIndex(index(widget, current), QItemSelectionModel::NoUpdate);
    const auto selectedPaths = [&] {
        QStringList paths;
        for (const QModelIndex &row : selection->selectedRows()) {
            const Ombrel::Collection::Id id = row.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong();
            // The folder is found by id and given by its path in m_folders, since its shown name
            // can differ from the path.
            for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder) {
                if (folder->id() == id) {
                    paths.append(folder.key());
                }
            }
        }
        paths.sort();
        return paths;
    };
    QStringList expectedSelection = selectedAfter;
    expectedSelection.sort();

    // What a host that opens the current folder and acts on the selected
    // ones hears.
    QSignalSpy currentChanges(selection, &QItemSelectionModel::currentChanged);
    QSignalSpy selectionChanges(selection, &QItemSelectionModel::selectionChanged);
    for (const QString &text : std::as_const(texts)) {
        widget.filterFolderLineEdit()->setText(text);
    }
    QCoreApplication::processEvents();
    QCOMPARE(selectedPaths(), expectedSelection);
    QCOMPARE(view->currentIndex(), currentAfter.isEmpty() ? QModelIndex() : index(widget, currentAfter));
    // Told once at most that the current folder went, never of another one.
    QCOMPARE(currentChanges.size(), currentAfter.isEmpty() ? 1 : 0);
    for (const QList<QVariant> &change : std::as_const(currentChanges)) {
        // The first argument is the new current index. An invalid one says that no folder is
        // current now; a valid one would make the host open a folder the user did not choose.
        QVERIFY(!change.at(0).toModelIndex().isValid());
    }
    // A change is announced exactly when a selected folder was lost. When the number is the same
    // before and after, not even a signal that is taken back by a later one is accepted.
    QCOMPARE(selectionChanges.isEmpty(), selectedAfter.size() == selected.size());
}

void FolderTreeWidgetTest::searchLineLeavesNoIndexOnAnotherFolder_data()
{
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<QStringList>("texts");
    const QStringList narrowed{u"s"_s, u"su"_s, u"sub"_s};
    QTest::newRow("narrowed") << false << narrowed;
    QTest::newRow("narrowed, an editor open") << true << narrowed;
    QTest::newRow("narrowed and widened") << false << (narrowed + QStringList{u"su"_s, u"s"_s});
    QTest::newRow("narrowed and widened, an editor open") << true << (narrowed + QStringList{u"su"_s, u"s"_s});
    // "i" hides the folders named Sub and "s" brings them back. There is no row of this kind with
    // an editor, as the edited folder would be hidden.
    QTest::newRow("hidden and brought back") << false << QStringList{u"i"_s, u"in"_s, u"i"_s, u"s"_s};
    QTest::newRow("cleared") << false << (narrowed + QStringList{QString()});
    QTest::newRow("cleared, an editor open") << true << (narrowed + QStringList{QString()});
}

void FolderTreeWidgetTest::searchLineLeavesNoIndexOnAnotherFolder()
{
    QFETCH(bool, editorOpen);
    QFETCH(QStringList, texts);

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    FolderTreeView *view = widget.folderTreeView();
    view->expandAll();
    // The view's own state that is not about rows stays too.
    view->setColumnHidden(1, true);
    // The number is read once, before any text, and used to check the other columns after each
    // one.
    const int columns = view->model()->columnCount();
    // A host holds rows of the tree's model: every folder's, and an editor
    // open on one that every text keeps.
    QHash<QString, QPersistentModelIndex> held;
    for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder) {
        held.insert(folder.key(), index(widget, folder.key()));
    }
    const QString edited = u"Home/Inbox/Sub"_s;
    if (editorOpen) {
        view->openPersistentEditor(index(widget, edited));
    }
    for (const QString &text : std::as_const(texts)) {
        widget.filterFolderLineEdit()->setText(text);
        QCoreApplication::processEvents();
        // A row held stays on its folder, or is let go; it never moves to
        // another one.
        for (auto row = held.cbegin(); row != held.cend(); ++row) {
            // An index that was let go is accepted; one that is still valid must lead to the
            // folder it was taken for.
            if (row->isValid()) {
                QCOMPARE(row->data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong(), m_folders.value(row.key()).id());
            }
        }
        QVERIFY(view->isColumnHidden(1));
        // Hiding column 1 must neither be lost nor spread to the columns after it.
        for (int column = 2; column < columns; ++column) {
            QVERIFY(!view->isColumnHidden(column));
        }
        if (editorOpen) {
            // The editor's folder matches every text of its rows, so both the editor and the held
            // index have to last through all of them.
            QVERIFY(view->isPersistentEditorOpen(index(widget, edited)));
            QVERIFY(held.value(edited).isValid());
        }
    }
}

void FolderTreeWidgetTest::rowsFollowFolderChanges_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<quint32>("seed");

    // At most one of the two texts is set in a row: a typed path goes to the view's keys, a
    // searched one to the search line. The last row of each seed has neither and checks plain
    // updates.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QTest::addRow("typed path below any folder, seed %u", seed) << u"*/in"_s << QString() << seed;
        QTest::addRow("typed path at any level, seed %u", seed) << u"in"_s << QString() << seed;
        QTest::addRow("typed path of two levels, seed %u", seed) << u"in/in"_s << QString() << seed;
        QTest::addRow("search line, seed %u", seed) << QString() << u"in"_s << seed;
        QTest::addRow("nothing typed, seed %u", seed) << QString() << QString() << seed;
    }
}

void FolderTreeWidgetTest::rowsFollowFolderChanges()
{
    QFETCH(QString, typed);
    QFETCH(QString, searched);
    QFETCH(quint32, seed);

    FolderChanges changes(seed);
    auto *store = Ombrel::Store::instance();
    for (int i = 0; i < 12; ++i) {
        const Ombrel::Collection::List all = store->collections();
        Ombrel::Collection added;
        // A generator of its own for each folder chooses the parent, so the draws of the changes
        // made later are moved on by the names alone.
        added.setParentCollection(all.at(int(QRandomGenerator(seed + i).bounded(qsizetype(all.size())))));
        added.setName(changes.newName());
        QVERIFY(store->createCollection(added).isEmpty());
    }
    // The folders added all lie below the accounts, so the top level still has two rows.
    QTRY_COMPARE(m_host->entityTreeModel()->rowCount(), 2);

    // The tree as the user has it: shown, expanded, a path typed or a search.
    const auto options = searched.isEmpty() ? FolderTreeWidget::TreeViewOptions() : FolderTreeWidget::WithFilterLineEdit;
    FolderTreeWidget living(nullptr, nullptr, options);
    living.readConfig();
    living.resize(300, 600);
    living.show();
    QVERIFY(QTest::qWaitForWindowExposed(&living));
    living.expandAll();
    if (!searched.isEmpty()) {
        living.filterFolderLineEdit()->setText(searched);
    }
    // An empty text presses no key, so the rows without a typed path leave the filter alone.
    QTest::keyClicks(living.folderTreeView(), typed);
    // Opens the folders once more now that the filter has settled which rows are there.
    living.expandAll();

    // The folders a model made afresh holds, as sorted paths, and the rows a
    // tree made afresh over that model shows.
    const auto sortedPaths = [](const QAbstractItemModel *model) {
        QStringList paths = TravikTest::folderPaths(model);
        paths.sort();
        return paths;
    };
    QStringList expectedFolders;
    const auto freshRows = [&] {
        // A monitor and a model of its own read the store as it is now. They have not followed any
        // changes, which makes them an independent measure for the tree that has.
        Ombrel::Monitor monitor;
        monitor.setAllMonitored(true);
        Ombrel::EntityTreeModel model(&monitor);
        // Set as a side effect, for the wait in the loop below. freshRows() therefore has to run
        // before that wait.
        expectedFolders = sortedPaths(&model);
        // The host's model is exchanged while the fresh tree is built, as the widget takes its
        // model then, and is put back at once. The fresh tree is declared after its model and so
        // is destroyed before it.
        m_host->setCollectionModel(&model);
        FolderTreeWidget fresh(nullptr, nullptr, options);
        m_host->setCollectionModel(m_host->entityTreeModel());
        fresh.readConfig();
        if (!searched.isEmpty()) {
            fresh.filterFolderLineEdit()->setText(searched);
        }
        // Sets the path directly, where the living tree got it key by key. The rows have to be the
        // same either way.
        fresh.applyFilter(typed);
        return TravikTest::folderPaths(fresh.folderTreeView()->model());
    };
    QCOMPARE(TravikTest::folderPaths(living.folderTreeView()->model()), freshRows());
    for (int step = 0; step < 40; ++step) {
        const QString done = changes.step();
        // Called before the wait, as it also fills in the folders the wait looks for.
        const QStringList expected = freshRows();
        // The model follows the store on a later turn of the event loop.
        QTRY_COMPARE(sortedPaths(m_host->entityTreeModel()), expectedFolders);
        const QStringList shown = TravikTest::folderPaths(living.folderTreeView()->model());
        if (shown != expected) {
            qWarning() << "after step" << step << ":" << done;
        }
        QCOMPARE(shown, expected);
        // At steps 7, 15, 23, 31 and 39 the folders are opened again, so that later changes also
        // meet expanded rows among the folders added since.
        if (step % 8 == 7) {
            living.expandAll();
        }
    }
}

void FolderTreeWidgetTest::orderFollowsEveryChange_data()
{
    TravikTest::addSeedRowsUpTo(8);
}

void FolderTreeWidgetTest::orderFollowsEveryChange()
{
    QFETCH(quint32, seed);

    // Besides the two accounts: unified mailboxes (first in either order)
    // and a virtual account (last in automatic order).
    m_host.reset();
    auto *store = Ombrel::Store::instance();
    store->addResource(u"ombrel_unifiedmailbox_agent"_s, u"Unified"_s);
    store->addResource(u"ombrel_search_resource"_s, u"Search"_s, {u"Resource"_s, u"Virtual"_s});
    FolderChanges changes(seed);
    // Begins with the same seed as the folder changes but runs on its own, for the choices made in
    // this test.
    QRandomGenerator random(seed);
    for (int i = 0; i < 16; ++i) {
        const Ombrel::Collection::List all = store->collections();
        Ombrel::Collection added = store->addCollection(all.at(int(random.bounded(qsizetype(all.size())))), changes.newName());
        QVERIFY(added.isValid());
    }
    m_host = std::make_unique<TravikTest::TestHost>();
    // Four top-level rows now: the two accounts, the unified mailboxes and the virtual account.
    QTRY_COMPARE(m_host->entityTreeModel()->rowCount(), 4);

    FolderTreeWidget living(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    living.readConfig();
    living.resize(300, 600);
    living.show();
    QVERIFY(QTest::qWaitForWindowExposed(&living));
    living.expandAll();

    const auto pick = [&random](const Ombrel::Collection::List &list) {
        return list.at(int(random.bounded(qsizetype(list.size()))));
    };
    // Leaves out the root, id 0, but keeps the accounts. Special folders, virtual flags and stored
    // orders can thus fall on an account as well as on a folder.
    const auto accountsAndFolders = [store] {
        Ombrel::Collection::List list;
        for (const Ombrel::Collection &collection : store->collections()) {
            if (collection.id() != 0) {
                list.append(collection);
            }
        }
        return list;
    };
    // One change a user, the server or another writer makes; several of
    // them happen in one turn of the event loop.
    const auto changeOnce = [&]() -> QString {
        // Drawn before the kind of change is known, so it uses up a draw even for kinds that have
        // no need of it.
        const Ombrel::Collection folder = pick(accountsAndFolders());
        // Of ten equal draws, 0 and 1 change folders in the store and may make up to three changes
        // each; 7 and 9 have no case of their own and set a search text like any other value.
        switch (random.bounded(10)) {
        case 0:
        case 1:
            return changes.step();
        case 8: {
            // Virtual folders rank last.
            Ombrel::Collection changed = folder;
            // Turns the flag over, so a folder made virtual earlier can become an ordinary one
            // again and has to move back among the others.
            changed.setVirtual(!folder.isVirtual());
            const QString error = store->modifyCollection(changed);
            return u"%1 made %2virtual%3"_s.arg(folder.id()).arg(changed.isVirtual() ? QString() : u"not "_s, error);
        }
        case 2: {
            static const QList<int> types{Ombrel::SpecialMailCollections::Inbox, Ombrel::SpecialMailCollections::Outbox,
                                          Ombrel::SpecialMailCollections::SentMail, Ombrel::SpecialMailCollections::Trash,
                                          Ombrel::SpecialMailCollections::Drafts, Ombrel::SpecialMailCollections::Templates};
            const int type = types.at(int(random.bounded(qsizetype(types.size()))));
            // One time in three the type is cleared for the resource of the folder drawn;
            // otherwise that folder takes the role.
            if (random.bounded(3) == 0) {
                store->clearSpecialCollection(type, folder.resource());
                return u"special folder %1 of %2 cleared"_s.arg(type).arg(folder.resource());
            }
            store->setSpecialCollection(type, folder);
            return u"special folder %1 is %2"_s.arg(type).arg(folder.id());
        }
        case 3: {
            auto *identities = m_host->identities();
            // The identity is changed through the reference given here, and commit() follows once
            // the drafts, templates or sent folder is set. The folder's id is stored as text.
            auto &identity = identities->modifyIdentityForUoid(identities->defaultIdentity().uoid());
            const QString id = QString::number(folder.id());
            switch (random.bounded(3)) {
            case 0:
                identity.setDrafts(id);
                break;
            case 1:
                identity.setTemplates(id);
                break;
            default:
                identity.setFcc(id);
                break;
            }
            identities->commit();
            return u"an identity's folder is %1"_s.arg(id);
        }
        case 4: {
            QStringList order{u"ombrel_imap_resource_0"_s, u"ombrel_pop3_resource_0"_s, u"ombrel_search_resource"_s, u"ombrel_unifiedmailbox_agent"_s};
            std::shuffle(order.begin(), order.end(), random);
            // Keeps the first 0 to 4 entries of the shuffled list, so an empty order and one that
            // leaves accounts out are tried too.
            order = order.mid(0, qsizetype(random.bounded(order.size() + 1)));
            ZvConfigGroup(m_host->config(), u"AccountOrder"_s).writeEntry(u"order"_s, order);
            // Writing the entry does not tell the tree; reading the configuration again does.
            living.readConfig();
            return u"account order %1, settings applied"_s.arg(order.join(u','));
        }
        case 5: {
            // Another writer stores a level (a shuffle of some of its
            // children, and one entry of a folder elsewhere); the tree sees
            // it once it sorts again: when the settings are applied, or when
            // whoever wrote it re-sorts the tree's model.
            const Ombrel::Collection parent = random.bounded(4) == 0 ? Ombrel::Collection::root() : folder;
            QStringList entries;
            for (const Ombrel::Collection &child : store->childCollections(parent.id())) {
                // Each child is kept with a chance of three in four, so most stored orders miss
                // some folders that the tree has to place by itself.
                if (random.bounded(4) != 0) {
                    entries.append(u"c%1"_s.arg(child.id()));
                }
            }
            // Drawn from the whole tree, so now and then it is a child of this same level and may
            // then be listed twice.
            entries.append(u"c%1"_s.arg(pick(accountsAndFolders()).id()));
            std::shuffle(entries.begin(), entries.end(), random);
            ZvConfigGroup(m_host->config(), u"CollectionTreeOrder"_s).writeEntry(QString::number(parent.id()), entries);
            // Either way the tree has to take up the stored order: by the proxy sorting anew, or
            // by reading all the settings.
            if (random.bounded(2) == 0) {
                living.entityOrderProxy()->invalidate();
                return u"order of %1 stored, tree re-sorted"_s.arg(parent.id());
            }
            living.readConfig();
            return u"order of %1 stored, settings applied"_s.arg(parent.id());
        }
        case 6: {
            // Holds the policy to change to, not the present one: it is true when the order is
            // automatic now.
            const bool manual = living.folderTreeView()->sortingPolicy() == FolderTreeWidget::SortAutomatically;
            living.folderTreeView()->setSortingPolicy(manual ? FolderTreeWidget::SortManually : FolderTreeWidget::SortAutomatically, true);
            return manual ? u"manual order"_s : u"automatic order"_s;
        }
        default: {
            // The empty text stands twice, so a third of these draws end the search and show the
            // whole tree again.
            static const QStringList texts{QString(), QString(), u"in"_s, u"s"_s, u"1"_s, u"Inbox"_s};
            const QString text = texts.at(int(random.bounded(qsizetype(texts.size()))));
            living.filterFolderLineEdit()->setText(text);
            return u"searched for \"%1\""_s.arg(text);
        }
        }
    };
    const auto sortedPaths = [](const QAbstractItemModel *model) {
        QStringList paths = TravikTest::folderPaths(model);
        paths.sort();
        return paths;
    };
    // The rows a tree made afresh over the same folder model shows, with the
    // same configuration and search; in manual order it stores its order
    // when it goes, as any tree does.
    const auto freshRows = [&] {
        // Built over the host's own folder model, so a difference lies in how the living tree
        // filters and sorts and not in the folders known. The configuration is read before the
        // search text is set.
        FolderTreeWidget fresh(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
        fresh.readConfig();
        fresh.filterFolderLineEdit()->setText(living.filterFolderLineEdit()->text());
        return TravikTest::folderPaths(fresh.folderTreeView()->model());
    };

    QCOMPARE(TravikTest::folderPaths(living.folderTreeView()->model()), freshRows());
    for (int step = 0; step < 50; ++step) {
        QStringList done;
        const int count = 1 + int(random.bounded(3));
        for (int change = 0; change < count; ++change) {
            done.append(changeOnce());
        }
        // The folder model follows the store, and the special folders
        // their change, on later turns of the event loop.
        QTRY_COMPARE(sortedPaths(m_host->entityTreeModel()), TravikTest::storedFolderPaths());
        QCoreApplication::processEvents();
        // Read before the fresh tree is made, as that tree may write its order to the
        // configuration when it goes.
        const QStringList shown = TravikTest::folderPaths(living.folderTreeView()->model());
        // Made after the wait, unlike in rowsFollowFolderChanges(): the fresh tree reads the same
        // folder model, which has to have caught up with the store first.
        const QStringList expected = freshRows();
        if (shown != expected) {
            qWarning() << "after step" << step << ":" << done.join(u"; "_s);
        }
        QCOMPARE(shown, expected);
        if (step % 8 == 7) {
            living.expandAll();
        }
    }
}

void FolderTreeWidgetTest::movedFolderKeepsExpansionAndCurrent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");

    QTest::newRow("the moved folder current") << QString() << u"Work/Inbox"_s;
    QTest::newRow("its subfolder current") << QString() << u"Work/Inbox/Sub"_s;
    QTest::newRow("another folder current") << QString() << u"Work/Sub"_s;
    // "in" is found in "Posteingang", the name Work's inbox is shown by, as well as in "Inbox", so
    // the moved folder and its destination both keep their rows.
    QTest::newRow("path typed, the moved folder current") << u"in"_s << u"Work/Inbox"_s;
    QTest::newRow("path typed, its subfolder current") << u"*/su"_s << u"Work/Inbox/Sub"_s;
}

void FolderTreeWidgetTest::movedFolderKeepsExpansionAndCurrent()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    widget.readConfig();
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    FolderTreeView *view = widget.folderTreeView();
    QTest::keyClicks(view, typed);
    // After the typing, so that the expansion is the one set here and not what the typed path may
    // have opened.
    view->collapseAll();
    view->expand(index(widget, u"Work"_s));
    view->expand(index(widget, u"Work/Inbox"_s));
    view->expand(index(widget, u"Home"_s));
    view->setCurrentIndex(index(widget, current));
    // The moved folder has to be open beforehand, or the check after the move would say nothing.
    QVERIFY(view->isExpanded(index(widget, u"Work/Inbox"_s)));

    // Moved by the server, below the other account's inbox.
    Ombrel::Collection moved;
    // An empty error text means the store took the move. The model hears of it later, hence the
    // wait on the next line.
    QCOMPARE(Ombrel::Store::instance()->moveCollection(m_folders.value(u"Work/Inbox"_s), m_folders.value(u"Home/Inbox"_s), moved), QString());
    // The folder is still looked up under its old path, as m_folders keeps the key and the folder
    // keeps its id when it moves.
    QTRY_COMPARE(index(widget, u"Work/Inbox"_s).parent(), index(widget, u"Home/Inbox"_s));
    QVERIFY(view->isExpanded(index(widget, u"Work/Inbox"_s)));
    QCOMPARE(view->currentIndex(), index(widget, current));
    QCOMPARE(widget.selectedCollection(), m_folders.value(current));
}

void FolderTreeWidgetTest::deletedAndMovedInOneTurn_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("destination");

    // The row that becomes current when the current one goes was not the
    // user's choice: it does not become current again after its move.
    QTest::newRow("current deleted, the folder that became current moved") << u"Work/Sub"_s << u"Work/Sub"_s << u"Work/Inbox"_s << u"Home/Inbox"_s;
    QTest::newRow("current's parent deleted, the folder that became current moved")
        << u"Work/Inbox/Sub"_s << u"Work/Inbox"_s << u"Work/Sub"_s << u"Home"_s;
    // A deletion elsewhere leaves the moved current folder current.
    QTest::newRow("another folder deleted, the current one moved") << u"Work/Inbox"_s << u"Work/Sub"_s << u"Work/Inbox"_s << u"Home/Inbox"_s;
}

void FolderTreeWidgetTest::deletedAndMovedInOneTurn()
{
    QFETCH(QString, current);
    QFETCH(QString, deleted);
    QFETCH(QString, moved);
    QFETCH(QString, destination);

    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    widget.readConfig();
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    FolderTreeView *view = widget.folderTreeView();
    view->expandAll();
    view->setCurrentIndex(index(widget, current));

    // Both by the server, in one turn.
    auto *store = Ombrel::Store::instance();
    // No turn of the event loop lies between the deletion and the move, so the tree gets both
    // together; the wait further down is what lets them in.
    QCOMPARE(store->deleteCollection(m_folders.value(deleted)), QString());
    Ombrel::Collection movedFolder;
    QCOMPARE(store->moveCollection(m_folders.value(moved), m_folders.value(destination), movedFolder), QString());
    QTRY_COMPARE(index(widget, moved).parent(), index(widget, destination));
    QVERIFY(!index(widget, deleted).isValid());
    QVERIFY(view->isExpanded(index(widget, destination)));
    // Work's inbox has a subfolder and can be expanded; the other folder moved, Work/Sub, has
    // none.
    if (moved == u"Work/Inbox"_s) {
        QVERIFY(view->isExpanded(index(widget, moved)));
    }
    // Checks both directions at once: the moved folder is current if the user had chosen it, and
    // is not current if it was merely next in line after the deletion.
    QCOMPARE(view->currentIndex() == index(widget, moved), current == moved);
}

void FolderTreeWidgetTest::deletedTreeReadsNoRowsOfIt()
{
    // A folder with many subfolders, all expanded, deleted by the server:
    // nothing of the tree that goes is read, whatever its size.
    auto *store = Ombrel::Store::instance();
    const Ombrel::Collection doomed = store->addCollection(m_folders.value(u"Work"_s), u"Old listing"_s);
    // Twenty branches of four folders each, the list and three nested ones: 80 rows below the
    // folder to be deleted.
    for (int i = 0; i < 20; ++i) {
        Ombrel::Collection parent = store->addCollection(doomed, u"List %1"_s.arg(i));
        for (int depth = 0; depth < 3; ++depth) {
            parent = store->addCollection(parent, u"Sub %1"_s.arg(depth));
        }
    }
    QTRY_VERIFY(Ombrel::EntityTreeModel::modelIndexForCollection(m_host->entityTreeModel(), doomed).isValid());
    // Declared before the widget, which is built on top of it, so it is also destroyed after the
    // widget.
    ReadCounter counter;
    counter.setSourceModel(m_host->entityTreeModel());
    counter.watched = doomed.id();
    // In place while the widget is built, so that the widget's reads go through the counter. The
    // host gets its own model back right after.
    m_host->setCollectionModel(&counter);
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    m_host->setCollectionModel(m_host->entityTreeModel());
    widget.readConfig();
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    FolderTreeView *view = widget.folderTreeView();
    view->expandAll();
    view->setCurrentIndex(index(widget, u"Work/Sub"_s));
    // The slash in the filter leaves out the folder itself, and the 80 left are the folders below
    // it. This shows that the whole subtree had rows before it went.
    QCOMPARE(TravikTest::folderPaths(view->model()).filter(u"Old listing/"_s).size(), 80);

    // Building, showing and expanding have read these rows many times; what matters is what is
    // read from here on.
    counter.reads = 0;
    QCOMPARE(store->deleteCollection(doomed), QString());
    QTRY_VERIFY(!Ombrel::EntityTreeModel::modelIndexForCollection(view->model(), doomed).isValid());
    QCOMPARE(counter.reads, 0);
    QCOMPARE(view->currentIndex(), index(widget, u"Work/Sub"_s));
}

void FolderTreeWidgetTest::tooltipPolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("tooltips");
    QTest::newRow("always") << 0 << true;
    // Policy 1 keeps tooltips on just as 0 does; 2 is the one that turns them off.
    QTest::newRow("one, like always") << 1 << true;
    QTest::newRow("never") << 2 << false;
}

void FolderTreeWidgetTest::tooltipPolicy()
{
    QFETCH(int, policy);
    QFETCH(bool, tooltips);
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    // Begins with the opposite of what is expected, so the policy itself has to bring about the
    // result.
    widget.statisticsProxyModel()->setToolTipEnabled(!tooltips);
    widget.changeToolTipsPolicyConfig(FolderTreeWidget::ToolTipDisplayPolicy(policy));
    QCOMPARE(widget.statisticsProxyModel()->isToolTipEnabled(), tooltips);
    QCOMPARE(int(widget.folderTreeView()->tooltipsPolicy()), policy);
    if (policy != 0) {
        // The default of -1 is not a policy, so it would show that nothing had been stored.
        QCOMPARE(ZvConfigGroup(m_host->config(), u"MainFolderView"_s).readEntry(u"ToolTipDisplayPolicy"_s, -1), policy);
    }

    // The view's header menu goes through the widget, which stores the choice.
    widget.folderTreeView()->setTooltipsPolicy(FolderTreeWidget::TooltipsNever);
    QVERIFY(!widget.statisticsProxyModel()->isToolTipEnabled());
}

void FolderTreeWidgetTest::selection()
{
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    widget.selectCollectionFolder(m_folders.value(u"Home/Inbox/Sub"_s), true);
    QCOMPARE(widget.currentIndex(), index(widget, u"Home/Inbox/Sub"_s));
    QCOMPARE(widget.selectedCollection(), m_folders.value(u"Home/Inbox/Sub"_s));
    // A folder the model does not hold gives no current folder and no error.
    widget.selectCollectionFolder(Ombrel::Collection(424242), false);
    QVERIFY(!widget.currentIndex().isValid());

    widget.setSelectionMode(QAbstractItemView::MultiSelection);
    // Select without Clear, so the second folder joins the first.
    widget.selectionModel()->select(index(widget, u"Work/Sub"_s), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    widget.selectionModel()->select(index(widget, u"Home"_s), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(widget.selectedCollections().size(), 2);
    // Only single selection has one selected folder.
    QVERIFY(!widget.selectedCollection().isValid());
}

void FolderTreeWidgetTest::generalFont()
{
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    // A family and a size chosen to differ from the system's font, so the two results can be told
    // apart.
    QFont own(u"Serif"_s, 31);
    widget.setFont(own);
    Nucra::NucraSettings::self()->setUseDefaultFonts(false);
    // The slot is called by its name, and invokeMethod() returns false if there is none, so a
    // renamed slot fails here.
    QVERIFY(QMetaObject::invokeMethod(&widget, "slotGeneralFontChanged"));
    QCOMPARE(widget.font(), own);
    Nucra::NucraSettings::self()->setUseDefaultFonts(true);
    QVERIFY(QMetaObject::invokeMethod(&widget, "slotGeneralFontChanged"));
    QCOMPARE(widget.font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // The settings object is shared by the whole program; without this the changed font setting
    // would last into the tests that follow.
    Nucra::NucraSettings::resetSelf();
}

void FolderTreeWidgetTest::picture()
{
    FolderTreeWidget widget(nullptr, nullptr, FolderTreeWidget::TreeViewOptions(FolderTreeWidget::WithFilterLineEdit | FolderTreeWidget::WithUnreadCount));
    widget.readConfig();
    widget.expandAll();
    widget.selectCollectionFolder(m_folders.value(u"Work/Sub"_s), true);
    widget.resize(420, 260);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // The picture goes to the directory the test runs in, under a relative name; a failed save
    // fails the test.
    QVERIFY(widget.grab().save(u"foldertreewidget.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(&widget);

    // A second picture for the other way to filter: no search line, and the label shows the path
    // typed.
    FolderTreeWidget typing(nullptr, nullptr, FolderTreeWidget::TreeViewOptions());
    typing.disableContextMenuAndExtraColumn();
    typing.resize(300, 200);
    typing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typing));
    // Typed once the window is on screen, so the picture shows the filtered rows together with the
    // label.
    QTest::keyClicks(typing.folderTreeView(), u"ho/in"_s);
    QVERIFY(typing.grab().save(u"foldertreewidget-typeahead.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(&typing);
}

TRAVIK_TEST_MAIN(FolderTreeWidgetTest)

#include "foldertreewidgettest.moc"
