#include "folders/foldertreeview.h"
#include "folders/foldertreewidget.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/messageflags.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"

#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using SMC = Ombrel::SpecialMailCollections;

namespace
{
const QByteArray message = "From: a@example.org\nSubject: x\n\nbody\n"_ba;

QString nameOf(const QModelIndex &index)
{
    return index.data(Ombrel::EntityTreeModel::OriginalCollectionNameRole).toString();
}
}

class FolderTreeViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void treeOrder();
    void focusNavigation();

    void readConfig_data();
    void readConfig();
    void writeConfig();
    void sortingPolicy();
    void headerMenu();
    void headerMenuDisabledRereads();
    void restoreHeaderState();

    void nextUnread_data();
    void nextUnread();
    void unreadWithConfirmation();
    void folderNameIsNotMarkup();
    void isUnreadFolder();
    void middleButtonAsksForTab();

private:
    // Seeds the tree (names in seeding order; "*" marks a folder with unread
    // mail) and creates the host and the view.
    void seed(const QStringList &unread = {});
    QModelIndex index(const QString &path) const;

    std::unique_ptr<TravikTest::TestHost> m_host;
    std::unique_ptr<FolderTreeView> m_view;
    QHash<QString, Ombrel::Collection> m_folders;
};

void FolderTreeViewTest::cleanup()
{
    m_view.reset();
    m_host.reset();
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

//   A                 (default resource)
//     P
//       Q
//     drafts, outbox, trash    (special folders)
//   B
//     quiet            (ignores new mail)
void FolderTreeViewTest::seed(const QStringList &unread)
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    m_folders.clear();
    const Ombrel::Collection a = store->addResource(Ombrel::Store::defaultResourceIdentifier(), u"A"_s);
    m_folders.insert(u"A"_s, a);
    const Ombrel::Collection p = store->addCollection(a, u"P"_s);
    m_folders.insert(u"A/P"_s, p);
    m_folders.insert(u"A/P/Q"_s, store->addCollection(p, u"Q"_s));
    for (const auto &[name, type] : {std::pair{u"drafts"_s, SMC::Drafts}, {u"outbox"_s, SMC::Outbox}, {u"trash"_s, SMC::Trash}}) {
        const Ombrel::Collection folder = store->addCollection(a, name);
        store->setSpecialCollection(type, folder);
        m_folders.insert(u"A/"_s + name, folder);
    }
    const Ombrel::Collection b = store->addResource(u"ombrel_imap_resource_0"_s, u"B"_s);
    m_folders.insert(u"B"_s, b);
    Ombrel::Collection quiet;
    quiet.setParentCollection(b);
    quiet.setName(u"quiet"_s);
    quiet.setContentMimeTypes(Ombrel::Store::defaultMailMimeTypes());
    quiet.attribute<Ombrel::NewMailNotifierAttribute>(Ombrel::Collection::AddIfMissing)->setIgnoreNewMail(true);
    m_folders.insert(u"B/quiet"_s, store->addCollection(quiet));

    for (const QString &path : unread) {
        if (!m_folders.contains(path)) {
            // Any other name becomes an account of its own, after B.
            m_folders.insert(path, store->addResource(u"ombrel_imap_resource_"_s + path, path));
        }
        store->addItem(m_folders.value(path), message);
        store->addItem(m_folders.value(path), message, {Ombrel::MessageFlags::Seen});
    }
    m_host = std::make_unique<TravikTest::TestHost>();
    m_view = std::make_unique<FolderTreeView>(nullptr, true);
    // Unsorted, in the store's order: A, B and within A: P, drafts, outbox, trash.
    m_view->setModel(m_host->collectionModel());
    m_view->setSortingEnabled(false);
}

QModelIndex FolderTreeViewTest::index(const QString &path) const
{
    return Ombrel::EntityTreeModel::modelIndexForCollection(m_view->model(), m_folders.value(path));
}

void FolderTreeViewTest::treeOrder()
{
    seed();
    const QStringList forward{u"A"_s, u"P"_s, u"Q"_s, u"drafts"_s, u"outbox"_s, u"trash"_s, u"B"_s, u"quiet"_s};
    QStringList walked;
    for (QModelIndex current = m_view->nextIndexInTreeOrder(QModelIndex()); current.isValid();
         current = m_view->nextIndexInTreeOrder(current)) {
        walked.append(nameOf(current));
    }
    QCOMPARE(walked, forward);

    QCOMPARE(nameOf(m_view->nextIndexInTreeOrder(index(u"A/P/Q"_s))), u"drafts"_s);
    QCOMPARE(nameOf(m_view->nextIndexInTreeOrder(index(u"A/trash"_s))), u"B"_s);

    QStringList backwards;
    for (QModelIndex current = m_view->previousIndexInTreeOrder(QModelIndex()); current.isValid();
         current = m_view->previousIndexInTreeOrder(current)) {
        backwards.prepend(nameOf(current));
    }
    QCOMPARE(backwards, forward);
    QCOMPARE(nameOf(m_view->lastDescendant(index(u"A"_s))), u"trash"_s);
    QVERIFY(!m_view->selectNextFolder(QModelIndex()).isValid());
    // A folder with children is expanded on the way.
    QCOMPARE(nameOf(m_view->selectNextFolder(index(u"A/P"_s))), u"Q"_s);
    QVERIFY(m_view->isExpanded(index(u"A/P"_s)));
}

void FolderTreeViewTest::focusNavigation()
{
    seed();
    m_view->slotFocusPrevFolder();
    QVERIFY(!m_view->currentIndex().isValid());

    m_view->setCurrentModelIndex(index(u"A/P"_s));
    QCOMPARE(m_view->currentFolder(), m_folders.value(u"A/P"_s));
    QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());

    m_view->slotFocusNextFolder();
    QCOMPARE(nameOf(m_view->currentIndex()), u"Q"_s);
    QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());
    m_view->slotFocusPrevFolder();
    QCOMPARE(nameOf(m_view->currentIndex()), u"P"_s);

    m_view->slotSelectFocusFolder();
    QCOMPARE(m_view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(nameOf(m_view->selectionModel()->selectedRows().first()), u"P"_s);

    m_view->slotFocusFirstFolder();
    QCOMPARE(nameOf(m_view->currentIndex()), u"A"_s);
    m_view->collapseAll();
    m_view->slotFocusLastFolder();
    QCOMPARE(nameOf(m_view->currentIndex()), u"B"_s);
}

void FolderTreeViewTest::readConfig_data()
{
    QTest::addColumn<int>("storedIconSize");
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("storedTooltips");
    QTest::addColumn<int>("storedSorting");

    QTest::newRow("too large") << 40 << 22 << 0 << 0;
    QTest::newRow("too small") << 15 << 22 << 2 << 0;
    QTest::newRow("smallest") << 16 << 16 << 1 << 1;
    QTest::newRow("largest") << 32 << 32 << 7 << 1;
    QTest::newRow("unknown policies") << 24 << 24 << -3 << 5;
}

void FolderTreeViewTest::readConfig()
{
    QFETCH(int, storedIconSize);
    QFETCH(int, iconSize);
    QFETCH(int, storedTooltips);
    QFETCH(int, storedSorting);
    seed();
    ZvConfigGroup group(m_host->config(), u"MainFolderView"_s);
    group.writeEntry(u"IconSize"_s, storedIconSize);
    group.writeEntry(u"ToolTipDisplayPolicy"_s, storedTooltips);
    group.writeEntry(u"SortingPolicy"_s, storedSorting);

    QSignalSpy tooltips(m_view.get(), &FolderTreeView::changeTooltipsPolicy);
    QSignalSpy sorting(m_view.get(), &FolderTreeView::manualSortingChanged);
    m_view->readConfig();
    QCOMPARE(m_view->iconSize(), QSize(iconSize, iconSize));
    QCOMPARE(int(m_view->tooltipsPolicy()), storedTooltips);
    QCOMPARE(tooltips.count(), 1);
    QCOMPARE(tooltips.first().first().toInt(), storedTooltips);
    QCOMPARE(int(m_view->sortingPolicy()), storedSorting);
    // A stored automatic policy is what a new view holds already.
    QCOMPARE(sorting.count(), storedSorting == 1 ? 1 : 0);
    if (storedSorting == 1) {
        QVERIFY(!m_view->isSortingEnabled());
    }

    // Reading again emits the tooltip policy again.
    m_view->readConfig();
    QCOMPARE(tooltips.count(), 2);
}

void FolderTreeViewTest::writeConfig()
{
    seed();
    m_view->setTooltipsPolicy(FolderTreeWidget::TooltipsNever);
    ZvConfigGroup group(m_host->config(), u"MainFolderView"_s);
    QCOMPARE(group.readEntry(u"ToolTipDisplayPolicy"_s, -1), 2);
    QCOMPARE(group.readEntry(u"IconSize"_s, -1), 22);
    QCOMPARE(group.readEntry(u"SortingPolicy"_s, -1), 0);

    // Choosing the icon size in use writes nothing.
    group.deleteGroup();
    QScopedPointer<QMenu> menu(m_view->createHeaderMenu());
    for (QAction *action : menu->actions()) {
        if (action->text() == "22x22"_L1) {
            action->trigger();
        }
    }
    QVERIFY(!group.hasKey(u"IconSize"_s));
    for (QAction *action : menu->actions()) {
        if (action->text() == "32x32"_L1) {
            action->trigger();
        }
    }
    QCOMPARE(group.readEntry(u"IconSize"_s, -1), 32);
    QCOMPARE(m_view->iconSize(), QSize(32, 32));

    // Choosing a tooltip entry only asks the owner; there is none here.
    group.deleteGroup();
    QSignalSpy asked(m_view.get(), &FolderTreeView::changeTooltipsPolicy);
    for (QAction *action : menu->actions()) {
        if (action->text() == "Always"_L1) {
            action->trigger();
        }
    }
    QCOMPARE(asked.count(), 1);
    QCOMPARE(int(m_view->tooltipsPolicy()), 2);
    QVERIFY(!group.exists());

    m_view->disableSaveConfig();
    m_view->setTooltipsPolicy(FolderTreeWidget::TooltipsAlways);
    m_view->setSortingPolicy(FolderTreeWidget::SortManually, true);
    QVERIFY(!group.exists());
}

void FolderTreeViewTest::sortingPolicy()
{
    seed();
    QSignalSpy manual(m_view.get(), &FolderTreeView::manualSortingChanged);
    m_view->setSortingPolicy(FolderTreeWidget::SortManually, false);
    m_view->setSortingPolicy(FolderTreeWidget::SortManually, false);
    QCOMPARE(manual.count(), 1);
    QCOMPARE(manual.first().first().toBool(), true);
    QVERIFY(!m_view->isSortingEnabled());
    QVERIFY(!m_view->header()->sectionsClickable());
    QVERIFY(!m_view->header()->isSortIndicatorShown());
    QVERIFY(!ZvConfigGroup(m_host->config(), u"MainFolderView"_s).exists());

    m_view->setSortingPolicy(FolderTreeWidget::SortAutomatically, true);
    QCOMPARE(manual.count(), 2);
    QCOMPARE(manual.last().first().toBool(), false);
    QVERIFY(m_view->isSortingEnabled());
    QVERIFY(m_view->header()->sectionsClickable());
    QCOMPARE(ZvConfigGroup(m_host->config(), u"MainFolderView"_s).readEntry(u"SortingPolicy"_s, -1), 0);
}

void FolderTreeViewTest::headerMenu()
{
    seed();
    auto sections = [](QMenu *menu) {
        QStringList titles;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) {
                titles.append(action->text());
            }
        }
        return titles;
    };
    // One column: no column section.
    QScopedPointer<QMenu> menu(m_view->createHeaderMenu());
    QCOMPARE(sections(menu.get()), (QStringList{u"Icon Size"_s, u"Display Tooltips"_s, u"Sort Items"_s}));

    // With statistics columns each extra column can be switched.
    Ombrel::StatisticsProxyModel statistics;
    statistics.setSourceModel(m_host->collectionModel());
    m_view->setModel(&statistics);
    menu.reset(m_view->createHeaderMenu());
    QCOMPARE(sections(menu.get()).first(), u"View Columns"_s);
    QAction *unreadColumn = menu->actions().at(1);
    QCOMPARE(unreadColumn->text(), statistics.headerData(1, Qt::Horizontal).toString());
    QVERIFY(unreadColumn->isChecked());
    unreadColumn->trigger();
    QVERIFY(m_view->isColumnHidden(1));
    QVERIFY(m_view->unreadCountShown());

    // A stored policy of 1 checks neither tooltip entry.
    ZvConfigGroup(m_host->config(), u"MainFolderView"_s).writeEntry(u"ToolTipDisplayPolicy"_s, 1);
    m_view->readConfig();
    menu.reset(m_view->createHeaderMenu());
    for (QAction *action : menu->actions()) {
        if (action->text() == "Always"_L1 || action->text() == "Never"_L1) {
            QVERIFY(!action->isChecked());
        }
        if (action->text() == "Automatically, by Current Column"_L1) {
            QVERIFY(action->isChecked());
        }
    }
    m_view->setModel(m_host->collectionModel());
}

void FolderTreeViewTest::headerMenuDisabledRereads()
{
    seed();
    m_view->disableContextMenuAndExtraColumn();
    ZvConfigGroup(m_host->config(), u"MainFolderView"_s).writeEntry(u"IconSize"_s, 16);
    QSignalSpy tooltips(m_view.get(), &FolderTreeView::changeTooltipsPolicy);
    Q_EMIT m_view->header()->customContextMenuRequested(QPoint(1, 1));
    QCOMPARE(tooltips.count(), 1);
    QCOMPARE(m_view->iconSize(), QSize(16, 16));
}

void FolderTreeViewTest::restoreHeaderState()
{
    seed();
    Ombrel::StatisticsProxyModel statistics;
    statistics.setSourceModel(m_host->collectionModel());
    m_view->setModel(&statistics);
    QVERIFY(!m_view->isColumnHidden(1));
    m_view->restoreHeaderState(QByteArray());
    for (int column = 1; column < statistics.columnCount(); ++column) {
        QVERIFY(m_view->isColumnHidden(column));
    }
    QVERIFY(!m_view->isColumnHidden(0));
    QVERIFY(m_view->unreadCountShown());

    m_view->setColumnHidden(1, false);
    const QByteArray state = m_view->header()->saveState();
    m_view->restoreHeaderState(QByteArray());
    m_view->restoreHeaderState(state);
    QVERIFY(!m_view->isColumnHidden(1));
    QVERIFY(!m_view->unreadCountShown());
    m_view->setModel(m_host->collectionModel());
}

void FolderTreeViewTest::nextUnread_data()
{
    QTest::addColumn<QStringList>("unread");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");

    QTest::newRow("only trash and outbox") << QStringList{u"A/trash"_s, u"A/outbox"_s} << QString() << QString() << QString();
    QTest::newRow("ignored folder skipped") << QStringList{u"B/quiet"_s} << QString() << QString() << QString();
    QTest::newRow("no current: first row examined first") << QStringList{u"A"_s, u"A/P/Q"_s} << QString() << u"A"_s << u"A/P/Q"_s;
    QTest::newRow("from the current folder on") << QStringList{u"A/P"_s, u"B"_s} << u"A/P/Q"_s << u"B"_s << u"A/P"_s;
    QTest::newRow("wraps around") << QStringList{u"A/P"_s} << u"B"_s << u"A/P"_s << u"A/P"_s;
    // The wrapped search must look at the very first (or last) folder too.
    QTest::newRow("wraps to the first folder") << QStringList{u"A"_s} << u"A/P"_s << u"A"_s << u"A"_s;
    QTest::newRow("wraps to the last folder") << QStringList{u"C"_s} << u"A/P"_s << u"C"_s << u"C"_s;
    QTest::newRow("only the current folder") << QStringList{u"A/P"_s} << u"A/P"_s << u"A/P"_s << u"A/P"_s;
    QTest::newRow("drafts without confirmation") << QStringList{u"A/drafts"_s} << u"A/P"_s << u"A/drafts"_s << u"A/drafts"_s;
}

void FolderTreeViewTest::nextUnread()
{
    QFETCH(QStringList, unread);
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    MessageBoxRecorder boxes;

    for (const bool forward : {true, false}) {
        seed(unread);
        if (!current.isEmpty()) {
            m_view->setCurrentIndex(index(current));
        }
        const QString expected = forward ? next : previous;
        const bool found = forward ? m_view->selectNextUnreadFolder(false) : m_view->selectPrevUnreadFolder(false);
        QCOMPARE(found, !expected.isEmpty());
        if (found) {
            QCOMPARE(m_view->currentIndex(), index(expected));
            QCOMPARE(m_view->selectionModel()->selectedRows(), QModelIndexList{index(expected)});
        }
    }
    QCOMPARE(boxes.count(), 0);
}

void FolderTreeViewTest::unreadWithConfirmation()
{
    // Drafts are passed over when confirming; P is asked about.
    seed({u"A/drafts"_s, u"A/P"_s});
    MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::SecondaryAction)});
    m_view->setCurrentIndex(index(u"A"_s));
    QVERIFY(!m_view->selectNextUnreadFolder(true));
    // A decline ends the search: the wrapped part covers only the folders
    // above the current one, so P is not asked about a second time.
    QCOMPARE(boxes.count(), 1);
    const ZvMessageBox::Request request = boxes.last();
    QCOMPARE(request.type, ZvMessageBox::QuestionTwoActions);
    QCOMPARE(request.text, u"<qt>Go to the next unread message in folder <b>P</b>?</qt>"_s);
    QCOMPARE(request.title, u"Go to Next Unread Message"_s);
    QCOMPARE(request.primaryButton.text(), u"Go To"_s);
    QCOMPARE(request.secondaryButton.text(), u"Do Not Go To"_s);
    QCOMPARE(request.dontAskAgainName, u":quelby_AskNextFolder"_s);
    QCOMPARE(m_view->currentIndex(), index(u"A"_s));

    boxes.clear();
    boxes.queueAnswer(ZvMessageBox::PrimaryAction);
    QVERIFY(m_view->selectNextUnreadFolder(true));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(m_view->currentIndex(), index(u"A/P"_s));
}

void FolderTreeViewTest::folderNameIsNotMarkup()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    const Ombrel::Collection top = store->addResource(u"ombrel_imap_resource_0"_s, u"B"_s);
    store->addItem(store->addCollection(top, u"<b>Bold</b> & co"_s), message);
    m_host = std::make_unique<TravikTest::TestHost>();
    m_view = std::make_unique<FolderTreeView>(nullptr, true);
    m_view->setModel(m_host->collectionModel());
    MessageBoxRecorder boxes;
    QVERIFY(!m_view->selectNextUnreadFolder(true));
    QVERIFY(boxes.count() >= 1);
    QCOMPARE(boxes.last().text, u"<qt>Go to the next unread message in folder <b>&lt;b&gt;Bold&lt;/b&gt; &amp; co</b>?</qt>"_s);
}

void FolderTreeViewTest::isUnreadFolder()
{
    seed({u"A/drafts"_s, u"A/outbox"_s});
    QModelIndex found;
    QVERIFY(!m_view->isUnreadFolder(QModelIndex(), found, FolderTreeView::TowardsNext));
    QVERIFY(!found.isValid());

    MessageBoxRecorder boxes;
    // With confirmation the drafts folder is refused without a question.
    QVERIFY(!m_view->isUnreadFolder(index(u"A/P/Q"_s), found, FolderTreeView::TowardsNext, true));
    QCOMPARE(found, index(u"A/drafts"_s));
    QCOMPARE(boxes.count(), 0);

    // The outbox is not excluded here; a decline still answers true but selects nothing.
    QVERIFY(m_view->isUnreadFolder(index(u"A/drafts"_s), found, FolderTreeView::TowardsNext, true));
    QCOMPARE(found, index(u"A/outbox"_s));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(m_view->selectionModel()->selectedRows().isEmpty());

    boxes.clear();
    boxes.queueAnswer(ZvMessageBox::PrimaryAction);
    QVERIFY(m_view->isUnreadFolder(index(u"A/drafts"_s), found, FolderTreeView::TowardsNext, true));
    QCOMPARE(m_view->selectionModel()->selectedRows(), QModelIndexList{index(u"A/outbox"_s)});

    // Without confirmation the drafts folder is taken at once.
    QVERIFY(m_view->isUnreadFolder(index(u"A/P/Q"_s), found, FolderTreeView::TowardsNext, false));
    QCOMPARE(m_view->selectionModel()->selectedRows(), QModelIndexList{index(u"A/drafts"_s)});
    QVERIFY(m_view->isUnreadFolder(index(u"A/outbox"_s), found, FolderTreeView::TowardsPrevious, false));
    QCOMPARE(found, index(u"A/drafts"_s));
}

void FolderTreeViewTest::middleButtonAsksForTab()
{
    seed();
    m_view->resize(300, 200);
    m_view->show();
    QSignalSpy tab(m_view.get(), &FolderTreeView::newTabRequested);
    QTest::mousePress(m_view->viewport(), Qt::MiddleButton, {}, QPoint(10, 5));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(tab.count(), 2);
    QCOMPARE(tab.at(0).first().toBool(), true);
    QCOMPARE(tab.at(1).first().toBool(), false);
}

TRAVIK_TEST_MAIN(FolderTreeViewTest)

#include "foldertreeviewtest.moc"
