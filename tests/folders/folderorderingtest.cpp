/*
 * Checks the order, ranks and filtering that the folder proxy gives a tree of accounts and
 * folders, and the matching of typed paths by the matcher. The matcher tests run on a small
 * hand-built item model. The proxy tests first fill the shared store through seedStore(), then
 * stack a proxy from orderedModel() on the test host's collection model, change something and read
 * the rows back as names or paths. Several tests need no list of expected rows: they drive a
 * second proxy, or Qt's own, by a simpler route and demand the same result. Store, settings cache
 * and host are torn down after each test row, so no row sees the folders of another.
 */
#include "folders/entitycollectionorderproxymodel.h"
#include "folders/hierarchicalfoldermatcher.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "ombrel/entitytreemodel.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"
#include "zvidentity/identitymanager.h"

#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using SMC = Ombrel::SpecialMailCollections;

namespace
{
// A plain tree for the matcher, one name per row:
//
//   Local Folders
//     inbox
//       [Server]
//         Sent
//     alpha
//   Work
//     Inbox
//     a.b
//     Ärger (old)
//   xylo
QStandardItemModel *matcherTree(QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    // Returns the new item so that calls can be nested, as for "[Server]" and "Sent" below.
    // appendRow() hands the item to its parent, so deleting the model frees the whole tree.
    auto add = [](QStandardItem *parentItem, const QString &name) {
        auto *item = new QStandardItem(name);
        parentItem->appendRow(item);
        return item;
    };
    QStandardItem *root = model->invisibleRootItem();
    QStandardItem *local = add(root, u"Local Folders"_s);
    QStandardItem *inbox = add(local, u"inbox"_s);
    add(add(inbox, u"[Server]"_s), u"Sent"_s);
    add(local, u"alpha"_s);
    QStandardItem *work = add(root, u"Work"_s);
    add(work, u"Inbox"_s);
    add(work, u"a.b"_s);
    add(work, u"Ärger (old)"_s);
    add(work, u"📁 Projects"_s);
    add(root, u"xylo"_s);
    return model;
}

// Walks down one level per part of the path and takes the first row whose display text equals the
// part, case included. A part that finds no row, as with an empty path here, ends the walk with an
// invalid index. Names with a slash in them cannot be reached this way.
QModelIndex indexAt(const QAbstractItemModel *model, const QString &path)
{
    QModelIndex parent;
    const QStringList names = path.split(u'/');
    for (const QString &name : names) {
        QModelIndex found;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            if (child.data().toString() == name) {
                found = child;
                break;
            }
        }
        if (!found.isValid()) {
            return QModelIndex();
        }
        parent = found;
    }
    return parent;
}

// The inverse of indexAt(): climbs to the root and puts each name in front. An invalid index gives
// an empty string, which is how the tests write "nothing found".
QString pathOf(const QModelIndex &index)
{
    QStringList names;
    for (QModelIndex current = index; current.isValid(); current = current.parent()) {
        names.prepend(current.data().toString());
    }
    return names.join(u'/');
}

// Every row of a model, as its path, parents first.
QStringList allPaths(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    // Asking for the row count also makes a sort and filter proxy build its mapping of that level.
    // After a full walk each shown level is mapped, which matters to tests that count the proxy's
    // signals.
    QStringList paths;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        paths.append(pathOf(index));
        paths.append(allPaths(model, index));
    }
    return paths;
}

// Lists one level only, in the order of the model. It reads the original name role of the folder
// model instead of the display text, so it suits the proxies and not the plain matcher tree.
QStringList childNames(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        names.append(model->index(row, 0, parent).data(Ombrel::EntityTreeModel::OriginalCollectionNameRole).toString());
    }
    return names;
}
}

// Each slot with a partner ending in _data runs once per row of that partner's table, with init()
// before and cleanup() after every row. The slots share nothing but the two members at the end and
// the global store, and both are set up anew by seedStore().
class FolderOrderingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void matchesPath_data();
    void matchesPath();
    void firstMatchFrom_data();
    void firstMatchFrom();

    void accountOrder_data();
    void accountOrder();
    void specialFoldersFirst();
    void identityFoldersRankAfterChange();
    void manualModeKeepsRanks();
    void typedPathFiltersRows();
    void wildcardInOneLayout_data();
    void wildcardInOneLayout();
    void runsChangedBetween_data();
    void runsChangedBetween();
    void keptRowsFollowChanges_data();
    void keptRowsFollowChanges();
    void sortSettingsChanged_data();
    void sortSettingsChanged();
    void namesCompareAsQtCompares_data();
    void namesCompareAsQtCompares();

private:
    void seedStore();
    std::unique_ptr<EntityCollectionOrderProxyModel> orderedModel();

    // Owns the collection model that the proxies read, so it has to outlive them. The proxies are
    // locals of the tests and are gone before cleanup() resets the host. Null until seedStore()
    // has run.
    std::unique_ptr<TravikTest::TestHost> m_host;
    // The seeded folders by path, such as "Local Folders/zeta", with accounts under their bare
    // name. value() returns an invalid collection for an unknown key, so a mistyped key shows only
    // in the checks that follow.
    QHash<QString, Ombrel::Collection> m_folders;
};

// QtTest drops such a rule when the test function ends, so it has to be set again before each one.
void FolderOrderingTest::init()
{
    // No row may make the matcher warn (an invalid expression warns per row).
    QTest::failOnWarning(QRegularExpression(u".*QRegularExpression.*"_s));
}

// Runs after a failed row too. The host goes first because its models were built on the store that
// the last line empties.
void FolderOrderingTest::cleanup()
{
    m_host.reset();
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

// Has to run before orderedModel(), which takes its source from the host made at the end. Tests
// that only use the matcher do without it.
void FolderOrderingTest::seedStore()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    m_folders.clear();
    const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), u"Local Folders"_s);
    m_folders.insert(u"Local Folders"_s, local);
    // Created in an order that is neither the rank order nor the name order.
    const QList<std::pair<QString, int>> children = {
        {u"zeta"_s, -1}, {u"templates"_s, SMC::Templates}, {u"drafts"_s, SMC::Drafts}, {u"trash"_s, SMC::Trash},
        {u"sent-mail"_s, SMC::SentMail}, {u"outbox"_s, SMC::Outbox}, {u"inbox"_s, SMC::Inbox}, {u"Beta"_s, -1}, {u"alpha"_s, -1},
    };
    // A type of -1 marks an ordinary folder. The others are registered as special folders too, and
    // that registration, not the name, is what their rank is meant to come from.
    for (const auto &[name, type] : children) {
        const Ombrel::Collection folder = store->addCollection(local, name);
        m_folders.insert(u"Local Folders/"_s + name, folder);
        if (type > 0) {
            store->setSpecialCollection(type, folder);
        }
    }
    m_folders.insert(u"b account"_s, store->addResource(u"ombrel_imap_resource_b"_s, u"b account"_s));
    m_folders.insert(u"A account"_s, store->addResource(u"ombrel_imap_resource_a"_s, u"A account"_s));
    m_folders.insert(u"c account"_s, store->addResource(u"ombrel_imap_resource_c"_s, u"c account"_s));
    m_folders.insert(u"Search"_s, store->addResource(u"ombrel_search_resource"_s, u"Search"_s, {u"Resource"_s, u"Virtual"_s}));
    m_folders.insert(u"Unified"_s, store->addResource(u"ombrel_unifiedmailbox_agent"_s, u"Unified"_s));
    m_host = std::make_unique<TravikTest::TestHost>();
}

// The tester is attached before the source model, so it also watches the reset and the first sort,
// and it reports a broken model signal as a test failure. It is a child of the proxy and goes with
// it. Without the call to sort() a Qt sort proxy keeps the order of its source, here the order of
// creation.
std::unique_ptr<EntityCollectionOrderProxyModel> FolderOrderingTest::orderedModel()
{
    auto model = std::make_unique<EntityCollectionOrderProxyModel>();
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    model->setSourceModel(m_host->collectionModel());
    model->sort(0);
    return model;
}

void FolderOrderingTest::matchesPath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("matches");

    // The typed text is cut at slashes and compared from the right: the last part with the
    // folder's name, the one before with its parent's. For "loc/inb", "inb" is found in "inbox"
    // and "loc" in "Local Folders". Below "Work" the second comparison fails, and "a/b/inb" asks
    // for one ancestor more than "Work/Inbox" has.
    QTest::newRow("part of a name at any depth") << u"inb"_s << false << u"Local Folders/inbox"_s << true;
    QTest::newRow("case ignored") << u"INB"_s << false << u"Work/Inbox"_s << true;
    QTest::newRow("case kept") << u"inb"_s << true << u"Work/Inbox"_s << false;
    QTest::newRow("two levels") << u"loc/inb"_s << false << u"Local Folders/inbox"_s << true;
    QTest::newRow("two levels, other account") << u"loc/inb"_s << false << u"Work/Inbox"_s << false;
    QTest::newRow("more levels than ancestors") << u"a/b/inb"_s << false << u"Work/Inbox"_s << false;
    // An empty part accepts any name but still needs a level to stand for. "Loc/" therefore takes
    // "alpha", whose parent fits "Loc", but not "Local Folders" itself, which has no parent. In
    // the same way "/xy" fails on the top-level "xylo" although the name fits.
    QTest::newRow("trailing slash: any child") << u"Loc/"_s << false << u"Local Folders/alpha"_s << true;
    QTest::newRow("trailing slash: not the parent") << u"Loc/"_s << false << u"Local Folders"_s << false;
    QTest::newRow("leading slash: any parent") << u"/sen"_s << false << u"Local Folders/inbox/[Server]/Sent"_s << true;
    QTest::newRow("leading slash, top level") << u"/xy"_s << false << u"xylo"_s << false;
    QTest::newRow("leading slash, child") << u"/alp"_s << false << u"Local Folders/alpha"_s << true;
    // Brackets are plain characters in a typed path. Read as a character set, "[Server]" would
    // accept any name with one of those letters, such as the "r" of "Ärger (old)", and a lone "["
    // would be an invalid expression, which init() turns into a failure.
    QTest::newRow("brackets match themselves") << u"[Server]/Sent"_s << false << u"Local Folders/inbox/[Server]/Sent"_s << true;
    QTest::newRow("brackets are no character set") << u"[Server]"_s << false << u"Work/Ärger (old)"_s << false;
    QTest::newRow("lone opening bracket") << u"["_s << false << u"Local Folders/inbox/[Server]"_s << true;
    QTest::newRow("lone opening bracket, no bracket in name") << u"["_s << false << u"Work/Inbox"_s << false;
    QTest::newRow("lone closing bracket") << u"r]"_s << false << u"Local Folders/inbox/[Server]"_s << true;
    QTest::newRow("star") << u"in*x"_s << false << u"Work/Inbox"_s << true;
    QTest::newRow("star alone") << u"*"_s << false << u"xylo"_s << true;
    QTest::newRow("question mark") << u"i?box"_s << false << u"Work/Inbox"_s << true;
    // A question mark stands for exactly one character. "Inbox" ends where "inbox?" still wants
    // one, so there is no match, while "i?box" uses it up on the "n".
    QTest::newRow("question mark needs a character") << u"inbox?"_s << false << u"Work/Inbox"_s << false;
    QTest::newRow("dot is a dot") << u"a.b"_s << false << u"Work/a.b"_s << true;
    QTest::newRow("dot is no wildcard") << u"a.b"_s << false << u"Local Folders/alpha"_s << false;
    QTest::newRow("parenthesis") << u"(old"_s << false << u"Work/Ärger (old)"_s << true;
    QTest::newRow("non-ASCII, other case") << u"äRGER"_s << false << u"Work/Ärger (old)"_s << true;
    QTest::newRow("non-ASCII, case kept") << u"ärger"_s << true << u"Work/Ärger (old)"_s << false;
    QTest::newRow("backslash") << u"\\"_s << false << u"Work/Inbox"_s << false;
    // The emoji takes two UTF-16 units but has to count as one character. In the second of these
    // rows the question mark stands for the space after it, in the third for the emoji itself.
    QTest::newRow("emoji, then a star") << u"📁*ts"_s << false << u"Work/📁 Projects"_s << true;
    QTest::newRow("emoji, then a question mark") << u"📁?pro"_s << false << u"Work/📁 Projects"_s << true;
    QTest::newRow("question mark for an emoji") << u"?"_s + u" Projects"_s << true << u"Work/📁 Projects"_s << true;
    QTest::newRow("emoji is no wildcard") << u"📁*"_s << false << u"Work/Inbox"_s << false;
}

void FolderOrderingTest::matchesPath()
{
    QFETCH(QString, typed);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, folder);
    QFETCH(bool, matches);

    // The test object is the parent, so the tree is still freed with it when a failing check
    // leaves the function before the delete at the end.
    QStandardItemModel *model = matcherTree(this);
    const QModelIndex index = indexAt(model, folder);
    QVERIFY(index.isValid());
    HierarchicalFolderMatcher matcher;
    QVERIFY(matcher.isEmpty());
    // A matcher without a path accepts every folder, so this has to hold for each row of the table
    // before the path is set. Once a path is set, an invalid index is refused whatever the path
    // is.
    QVERIFY(matcher.matchesPath(model, index));
    matcher.setPathFilter(typed, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QVERIFY(!matcher.isEmpty());
    QCOMPARE(matcher.matchesPath(model, index), matches);
    QVERIFY(!matcher.matchesPath(model, QModelIndex()));
    matcher.setPathFilter(QString(), Qt::CaseInsensitive);
    QVERIFY(matcher.isEmpty());
    delete model;
}

void FolderOrderingTest::firstMatchFrom_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("found");

    // The search takes the start row with everything below it, then the later rows of the same
    // level, then wraps to the first row of that level. From "xylo", the last row at the top,
    // "inb" is thus found below "Local Folders".
    QTest::newRow("from the top, depth first") << u"inb"_s << u"Local Folders"_s << u"Local Folders/inbox"_s;
    QTest::newRow("start row itself") << u"work"_s << u"Work"_s << u"Work"_s;
    QTest::newRow("below a later row") << u"Inb"_s << u"Work"_s << u"Work/Inbox"_s;
    QTest::newRow("wraps to the top of the level") << u"inb"_s << u"xylo"_s << u"Local Folders/inbox"_s;
    QTest::newRow("wraps inside the level") << u"a.b"_s << u"Work/Ärger (old)"_s << u"Work/a.b"_s;
    // "alpha" exists, but below "Local Folders". A search started at "Work/Inbox" covers the
    // children of "Work" only and ends without a result.
    QTest::newRow("never climbs to the parent's siblings") << u"alpha"_s << u"Work/Inbox"_s << QString();
    QTest::newRow("nothing matches") << u"zzz"_s << u"Local Folders"_s << QString();
    // Three parts for three levels: "se" fits "Sent", "[ser" fits "[Server]" and "inb" fits
    // "inbox", so the result lies three levels below the start row's own level.
    QTest::newRow("deep") << u"inb/[ser/se"_s << u"Local Folders"_s << u"Local Folders/inbox/[Server]/Sent"_s;
}

void FolderOrderingTest::firstMatchFrom()
{
    QFETCH(QString, typed);
    QFETCH(QString, start);
    QFETCH(QString, found);

    std::unique_ptr<QStandardItemModel> model(matcherTree(nullptr));
    HierarchicalFolderMatcher matcher;
    matcher.setPathFilter(typed, Qt::CaseInsensitive);
    const QModelIndex result = matcher.firstMatchFrom(model.get(), indexAt(model.get(), start));
    QCOMPARE(pathOf(result), found);
    // Without a start row there is no level to search, so the result is invalid even for a path
    // that would match somewhere.
    QVERIFY(!matcher.firstMatchFrom(model.get(), QModelIndex()).isValid());
}

void FolderOrderingTest::accountOrder_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("expected");

    // Unified mailboxes first (rank 0), virtual folders last (200), the rest
    // by name unless the account order places them.
    QTest::newRow("no account order") << QStringList() << QStringList{u"Unified"_s, u"A account"_s, u"b account"_s, u"c account"_s, u"Local Folders"_s, u"Search"_s};
    QTest::newRow("order b, a") << QStringList{u"ombrel_imap_resource_b"_s, u"ombrel_imap_resource_a"_s}
                                << QStringList{u"Unified"_s, u"b account"_s, u"A account"_s, u"c account"_s, u"Local Folders"_s, u"Search"_s};
    // The rank is compared before the account order. "Search" is listed first and still comes last
    // with its 200, while "c account" moves ahead of the accounts that are not listed, which
    // follow by name.
    QTest::newRow("virtual account listed first") << QStringList{u"ombrel_search_resource"_s, u"ombrel_imap_resource_c"_s}
                                                  << QStringList{u"Unified"_s, u"c account"_s, u"A account"_s, u"b account"_s, u"Local Folders"_s, u"Search"_s};
    // "nothing" belongs to no account and takes no place. The second identifier brings "Local
    // Folders" from behind "c account" to the front of the ordinary accounts.
    QTest::newRow("unknown identifiers") << QStringList{u"nothing"_s, u"ombrel_maildir_resource_0"_s}
                                         << QStringList{u"Unified"_s, u"Local Folders"_s, u"A account"_s, u"b account"_s, u"c account"_s, u"Search"_s};
}

void FolderOrderingTest::accountOrder()
{
    QFETCH(QStringList, order);
    QFETCH(QStringList, expected);
    seedStore();
    auto model = orderedModel();
    // The proxy is already sorted here and sort() is not called again, so the setter itself has to
    // bring the rows into the new order.
    model->setTopLevelOrder(order);
    QCOMPARE(model->topLevelOrder(), order);
    QCOMPARE(childNames(model.get()), expected);
}

void FolderOrderingTest::specialFoldersFirst()
{
    seedStore();
    auto model = orderedModel();
    const QModelIndex local = Ombrel::EntityTreeModel::modelIndexForCollection(model.get(), m_folders.value(u"Local Folders"_s));
    // The six special folders come in the order of their ranks, 1 for the inbox to 6 for the
    // templates. The rest share rank 100 and go by name with case ignored, which puts "alpha"
    // before "Beta".
    QCOMPARE(childNames(model.get(), local),
             (QStringList{u"inbox"_s, u"outbox"_s, u"sent-mail"_s, u"trash"_s, u"drafts"_s, u"templates"_s, u"alpha"_s, u"Beta"_s, u"zeta"_s}));
    QCOMPARE(model->rankOf(m_folders.value(u"Local Folders/drafts"_s)), 5);
    QCOMPARE(model->rankOf(m_folders.value(u"Local Folders/outbox"_s)), 2);
    QCOMPARE(model->rankOf(m_folders.value(u"Search"_s)), 200);
    QCOMPARE(model->rankOf(m_folders.value(u"Unified"_s)), 0);
}

void FolderOrderingTest::identityFoldersRankAfterChange()
{
    seedStore();
    auto model = orderedModel();
    const Ombrel::Collection alpha = m_folders.value(u"Local Folders/alpha"_s);
    const Ombrel::Collection zeta = m_folders.value(u"Local Folders/zeta"_s);
    // These two reads matter beyond their values: they make the proxy work out and keep the ranks
    // that the change of identity below has to invalidate.
    QCOMPARE(model->rankOf(alpha), 100);
    QCOMPARE(model->rankOf(zeta), 100);

    // An identity takes "zeta" as its drafts folder: the cached rank must go.
    auto *identities = m_host->identities();
    const uint uoid = identities->defaultIdentity().uoid();
    // The identity stores the folder as the text of its id. The change takes effect for others
    // with commit(), so the rank is read only after that.
    identities->modifyIdentityForUoid(uoid).setDrafts(QString::number(zeta.id()));
    identities->commit();
    QCOMPARE(model->rankOf(zeta), 5);
    const QModelIndex local = Ombrel::EntityTreeModel::modelIndexForCollection(model.get(), m_folders.value(u"Local Folders"_s));
    // "drafts" and "zeta" now share rank 5 and go by name. Four folders rank lower (inbox, outbox,
    // sent-mail, trash), so "drafts" is at position 4 and "zeta" at 5, counted from 0.
    QCOMPARE(childNames(model.get(), local).indexOf(u"zeta"_s), 5);
}

void FolderOrderingTest::manualModeKeepsRanks()
{
    seedStore();
    auto model = orderedModel();
    const Ombrel::Collection alpha = m_folders.value(u"Local Folders/alpha"_s);
    QSignalSpy changed(Ombrel::SpecialMailCollections::self(), &Ombrel::SpecialCollections::defaultCollectionsChanged);

    model->setManualSortingActive(true);
    QVERIFY(model->isManualSortingActive());
    QCOMPARE(model->rankOf(alpha), 100);
    Ombrel::Store::instance()->setSpecialCollection(SMC::Trash, alpha);
    // wait() runs the event loop and succeeds only for a signal that arrives after the call, so
    // the store's change has to be announced on a later turn. Only then does an unchanged rank
    // prove that manual mode ignored the news and not just that it had not come yet.
    QVERIFY(changed.wait());
    QCOMPARE(model->rankOf(alpha), 100);

    // Leaving manual mode has to drop the ranks kept until now: "alpha" became the trash folder
    // meanwhile and moves from 100 to 4 with no further signal.
    model->setManualSortingActive(false);
    QCOMPARE(model->rankOf(alpha), 4);

    // In automatic mode a change of the special folders is seen at once.
    const Ombrel::Collection zeta = m_folders.value(u"Local Folders/zeta"_s);
    QCOMPARE(model->rankOf(zeta), 100);
    Ombrel::Store::instance()->setSpecialCollection(SMC::Templates, zeta);
    QVERIFY(changed.wait());
    QCOMPARE(model->rankOf(zeta), 6);
}

void FolderOrderingTest::typedPathFiltersRows()
{
    seedStore();
    auto model = orderedModel();
    model->setFilterCaseSensitivity(Qt::CaseInsensitive);
    HierarchicalFolderMatcher matcher;
    // "loc/al" fits "Local Folders/alpha" alone. The account does not fit by itself and is shown
    // only as the way to its child.
    matcher.setPathFilter(u"loc/al"_s, Qt::CaseInsensitive);
    model->setFolderMatcher(matcher);
    // Ancestors of accepted rows stay, so the folder can be reached.
    QCOMPARE(childNames(model.get()), QStringList{u"Local Folders"_s});
    const QModelIndex local = model->index(0, 0);
    QCOMPARE(childNames(model.get(), local), QStringList{u"alpha"_s});

    // While a path is set the wildcard is not applied.
    model->setFilterWildcard(u"zeta"_s);
    QCOMPARE(childNames(model.get(), model->index(0, 0)), QStringList{u"alpha"_s});
    // An empty matcher lifts the path filter. The wildcard set in the meantime was stored though
    // not applied, so now "zeta" shows without being set again. The account's index is fetched
    // anew each time, since filter changes can make a plain index stale.
    model->setFolderMatcher(HierarchicalFolderMatcher());
    QCOMPARE(childNames(model.get(), model->index(0, 0)), QStringList{u"zeta"_s});
}

// The table names no expected rows. The test takes them from a second proxy that gets the same
// wildcard in the ordinary way, so a new pattern needs only a line here.
void FolderOrderingTest::wildcardInOneLayout_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("path");

    // From the wildcard "e": narrowing, widening, both, nothing left.
    QTest::newRow("narrower") << u"et"_s << QString();
    QTest::newRow("wider") << u"t"_s << QString();
    QTest::newRow("other rows") << u"a"_s << QString();
    QTest::newRow("other case") << u"ZETA"_s << QString();
    QTest::newRow("nothing") << u"x"_s << QString();
    QTest::newRow("everything") << QString() << QString();
    QTest::newRow("star") << u"t*a"_s << QString();
    QTest::newRow("question mark") << u"?eta"_s << QString();
    QTest::newRow("set") << u"[st]e"_s << QString();
    QTest::newRow("negated set") << u"[!s]e"_s << QString();
    QTest::newRow("expression characters") << u"(.+)"_s << QString();
    QTest::newRow("backslash") << u"\\"_s << QString();
    QTest::newRow("slash") << u"l/a"_s << QString();
    QTest::newRow("beyond ASCII") << u"ä"_s << QString();
    QTest::newRow("typed path set") << u"zeta"_s << u"loc/al"_s;
}

void FolderOrderingTest::wildcardInOneLayout()
{
    QFETCH(QString, pattern);
    QFETCH(QString, path);

    seedStore();
    auto plain = orderedModel();
    auto oneLayout = orderedModel();
    HierarchicalFolderMatcher matcher;
    matcher.setPathFilter(path, Qt::CaseInsensitive);
    QList<QPersistentModelIndex> held;
    // Both proxies start from the same state, so any later difference comes from the way the
    // second wildcard is set. An empty path leaves the matcher empty and the wildcard in force.
    for (EntityCollectionOrderProxyModel *model : {plain.get(), oneLayout.get()}) {
        model->setFilterCaseSensitivity(Qt::CaseInsensitive);
        model->setFolderMatcher(matcher);
        model->setFilterWildcard(u"e"_s);
    }
    const QStringList before = allPaths(oneLayout.get());
    for (const QString &shown : before) {
        held.append(indexAt(oneLayout.get(), shown));
    }
    // What each row of the source will be, foreseen.
    QStringList foreseen;
    const QRegularExpression expression = oneLayout->wildcardExpression(pattern);
    // Walks the source, not the proxy, and goes on below rows that are dropped. A parent is judged
    // by what is below it as well, so the kept rows have to form the same tree the filter will
    // show.
    const std::function<void(const QModelIndex &)> foresee = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_host->collectionModel()->rowCount(parent); ++row) {
            const QModelIndex index = m_host->collectionModel()->index(row, 0, parent);
            if (oneLayout->keepsUnder(expression, index)) {
                foreseen.append(pathOf(index));
            }
            foresee(index);
        }
    };
    foresee(QModelIndex());

    plain->setFilterWildcard(pattern);
    QSignalSpy removed(oneLayout.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserted(oneLayout.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy layout(oneLayout.get(), &QAbstractItemModel::layoutChanged);
    oneLayout->setFilterWildcardInOneLayout(pattern);
    QCOMPARE(oneLayout->filterRegularExpression(), plain->filterRegularExpression());
    QCOMPARE(expression, plain->filterRegularExpression());
    const QStringList after = allPaths(plain.get());
    QCOMPARE(allPaths(oneLayout.get()), after);
    // Rows come and go without a single remove or insert signal, and exactly one layout change
    // covers them all. That holds even for patterns that leave the shown rows as they were, as
    // with a typed path set.
    QCOMPARE(removed.size(), 0);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(layout.size(), 1);
    // The foreseen paths are in source order and the shown ones in proxy order, so both are sorted
    // before they are compared.
    QStringList sorted = after;
    sorted.sort();
    foreseen.sort();
    QCOMPARE(foreseen, sorted);
    // Every row held before: still its folder's when shown, else let go.
    for (qsizetype i = 0; i < held.size(); ++i) {
        // A layout change leaves it to the model to move persistent indexes. Each one has to
        // follow its folder to the new row or become invalid if the folder is hidden; pointing at
        // a neighbour would shift selections and open branches.
        QCOMPARE(held.at(i).isValid(), after.contains(before.at(i)));
        if (held.at(i).isValid()) {
            QCOMPARE(pathOf(held.at(i)), before.at(i));
        }
    }
}

void FolderOrderingTest::runsChangedBetween_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("runs");

    // Six rows at the top (Local Folders with nine folders, five accounts
    // without any); "a" is in every name but Unified's, outbox's and
    // inbox's, "q" in none.
    QTest::newRow("nothing changes") << QString() << QString() << 100 << QString() << 0;
    // Changed rows count one by one, even when they are neighbours: Unified, outbox and inbox make
    // 3. For "zeta" five accounts and eight folders go, which makes 13.
    QTest::newRow("a few rows hidden") << QString() << u"a"_s << 100 << QString() << 3;
    QTest::newRow("the same few brought back") << u"a"_s << QString() << 100 << QString() << 3;
    QTest::newRow("every row of two levels but one") << QString() << u"zeta"_s << 100 << QString() << 13;
    // The count stops as soon as it passes the limit, so with a limit of 4 the 13 changes give 5.
    // Callers can read limit + 1 only as "too many".
    QTest::newRow("counted up to one over the limit") << QString() << u"zeta"_s << 4 << QString() << 5;
    // When no row of a level is left, the level counts once and what lies below it not at all. In
    // the next row only "Local Folders" comes back at the top; its children arrive with it and add
    // nothing.
    QTest::newRow("a whole level is one range") << QString() << u"q"_s << 100 << QString() << 1;
    QTest::newRow("rows below a hidden parent do not count") << u"q"_s << u"zeta"_s << 100 << QString() << 1;
    QTest::newRow("other case, same rows") << u"zeta"_s << u"ZETA"_s << 100 << QString() << 0;
    // With a typed path the answer is limit + 1, here 101, whatever the two wildcards are.
    QTest::newRow("typed path set") << QString() << u"a"_s << 100 << u"loc/al"_s << 101;
}

void FolderOrderingTest::runsChangedBetween()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, limit);
    QFETCH(QString, path);
    QFETCH(int, runs);

    seedStore();
    auto model = orderedModel();
    model->setFilterCaseSensitivity(Qt::CaseInsensitive);
    HierarchicalFolderMatcher matcher;
    matcher.setPathFilter(path, Qt::CaseInsensitive);
    model->setFolderMatcher(matcher);
    model->setFilterWildcard(before);
    // Asked before the wildcard changes, because the proxy compares the two expressions against
    // the rows it has now.
    const int estimate = model->runsChangedBetween(model->wildcardExpression(before), model->wildcardExpression(after), limit);
    QCOMPARE(estimate, runs);

    // Never fewer than the ranges the proxy hides and brings with every
    // level mapped.
    allPaths(model.get());
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    model->setFilterWildcard(after);
    // Neighbouring rows go in one signal, so the estimate may be higher than the number of ranges
    // but not lower.
    QVERIFY2(estimate >= removed.size() + inserted.size(), qPrintable(u"%1 ranges"_s.arg(removed.size() + inserted.size())));
}

void FolderOrderingTest::keptRowsFollowChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("keptBefore");
    QTest::newRow("subfolder renamed") << u"rename"_s << u"zeta"_s << true;
    QTest::newRow("subfolder deleted") << u"delete"_s << u"zeta"_s << true;
    QTest::newRow("subfolder moved to another account") << u"move"_s << u"zeta"_s << true;
    // Nothing is called "zeta2" at the start, so here the noted answer is "not kept" and has to
    // turn into "kept". The other rows start with an account kept for its subfolder "zeta".
    QTest::newRow("subfolder created") << u"create"_s << u"zeta2"_s << false;
}

// What the proxy noted of the rows a search expression keeps (an account
// kept only by a subfolder) goes when the folders change behind it.
void FolderOrderingTest::keptRowsFollowChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, pattern);
    QFETCH(bool, keptBefore);

    seedStore();
    auto living = orderedModel();
    const QRegularExpression zeta = living->wildcardExpression(pattern);
    const QAbstractItemModel *folders = m_host->collectionModel();
    // Each account and whether the expression keeps it, as a proxy judges.
    const auto kept = [&](const EntityCollectionOrderProxyModel &model) {
        QStringList accounts;
        for (int row = 0; row < folders->rowCount(); ++row) {
            const QModelIndex account = folders->index(row, 0);
            accounts.append(account.data().toString() + (model.keepsUnder(zeta, account) ? u" kept"_s : QString()));
        }
        accounts.sort();
        return accounts;
    };
    // Also fills the proxy's notes: without a question asked before the change, there would be
    // nothing outdated to find afterwards. The list is searched for whole entries, so "Local
    // Folders" does not match "Local Folders kept".
    QVERIFY(kept(*living).contains(keptBefore ? u"Local Folders kept"_s : u"Local Folders"_s));

    auto *store = Ombrel::Store::instance();
    const QStringList before = allPaths(folders);
    Ombrel::Collection folder = store->collection(m_folders.value(u"Local Folders/zeta"_s).id());
    if (change == u"rename"_s) {
        folder.setName(u"omega"_s);
        QCOMPARE(store->modifyCollection(folder), QString());
    } else if (change == u"delete"_s) {
        QCOMPARE(store->deleteCollection(folder), QString());
    } else if (change == u"move"_s) {
        Ombrel::Collection moved;
        QCOMPARE(store->moveCollection(folder, m_folders.value(u"b account"_s), moved), QString());
    } else {
        Ombrel::Collection created;
        // Two levels below the account, so the new folder has to change the answer for its
        // grandparent too, not just for the folder it is created in.
        created.setParentCollection(m_folders.value(u"Local Folders/alpha"_s));
        created.setName(u"zeta2"_s);
        QCOMPARE(store->createCollection(created), QString());
    }
    // The folder model follows the store on a later turn.
    QTRY_VERIFY(allPaths(folders) != before);
    // Made after the change, so it has no notes from before and its answers serve as the measure
    // for the older proxy.
    auto fresh = orderedModel();
    QCOMPARE(kept(*living), kept(*fresh));
    // The older proxy takes the route that relies on its notes, the new one the ordinary filter. A
    // note left over from before the change would show as an extra or an absent row.
    living->setFilterWildcardInOneLayout(pattern);
    fresh->setFilterWildcard(pattern);
    QCOMPARE(allPaths(living.get()), allPaths(fresh.get()));
}

void FolderOrderingTest::sortSettingsChanged_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");

    const QStringList specials{u"inbox"_s, u"outbox"_s, u"sent-mail"_s, u"trash"_s, u"drafts"_s, u"templates"_s};
    // Special folders rank only in automatic order.
    const QStringList byCase = specials + QStringList{u"Beta"_s, u"alpha"_s, u"zeta"_s};
    // In manual order the special folders go by name among the others. With case kept, "B" sorts
    // before every small letter, so "Beta" leads.
    const QStringList byCaseManually{u"Beta"_s, u"alpha"_s, u"drafts"_s, u"inbox"_s, u"outbox"_s, u"sent-mail"_s, u"templates"_s, u"trash"_s, u"zeta"_s};
    // Ids grow in the order in which seedStore() creates the folders, so sorting by id gives that
    // order back.
    const QStringList byCreation{u"zeta"_s, u"templates"_s, u"drafts"_s, u"trash"_s, u"sent-mail"_s, u"outbox"_s, u"inbox"_s, u"Beta"_s, u"alpha"_s};
    QStringList byCreationDown = byCreation;
    std::reverse(byCreationDown.begin(), byCreationDown.end());
    QStringList rankedById = specials + QStringList{u"Beta"_s, u"alpha"_s};
    // Position 6 is the first after the six special folders. The plain ones then stand as created:
    // zeta, Beta, alpha.
    rankedById.insert(6, u"zeta"_s);
    QTest::newRow("case kept") << false << u"case"_s << byCase;
    QTest::newRow("case kept, manual order") << true << u"case"_s << byCaseManually;
    QTest::newRow("by id") << false << u"role"_s << rankedById;
    QTest::newRow("by id, manual order") << true << u"role"_s << byCreation;
    QTest::newRow("by id, descending, manual order") << true << u"role, descending"_s << byCreationDown;
    // As the test's locale orders the names: only the fresh model tells.
    QTest::newRow("locale aware") << false << u"locale"_s << QStringList();
    QTest::newRow("locale aware, manual order") << true << u"locale"_s << QStringList();
}

void FolderOrderingTest::sortSettingsChanged()
{
    QFETCH(bool, manual);
    QFETCH(QString, change);
    QFETCH(QStringList, expected);

    seedStore();
    // The words in the change are looked for one by one, so "role, descending" applies two
    // settings. Both proxies get exactly the same calls.
    const auto configure = [&](EntityCollectionOrderProxyModel &model) {
        if (change.contains(u"case"_s)) {
            model.setSortCaseSensitivity(Qt::CaseSensitive);
        }
        if (change.contains(u"locale"_s)) {
            model.setSortLocaleAware(true);
        }
        if (change.contains(u"role"_s)) {
            model.setSortRole(Ombrel::EntityTreeModel::CollectionIdRole);
        }
        if (change.contains(u"descending"_s)) {
            model.sort(0, Qt::DescendingOrder);
        }
    };
    // The model as the user had it, sorted and read, then changed.
    auto living = orderedModel();
    living->setManualSortingActive(manual);
    const Ombrel::Collection local = m_folders.value(u"Local Folders"_s);
    // Reading the rows first makes the proxy sort this level and keep what it needs for that. The
    // settings then change on a proxy in use, and it has to sort again by itself, as sort() is
    // called only for the descending row.
    QCOMPARE(childNames(living.get(), Ombrel::EntityTreeModel::modelIndexForCollection(living.get(), local)).size(), 9);
    configure(*living);

    // A model made with these settings from the start.
    EntityCollectionOrderProxyModel fresh;
    fresh.setManualSortingActive(manual);
    configure(fresh);
    fresh.setSourceModel(m_host->collectionModel());
    // sort(0) means ascending and would undo the descending order already set by configure().
    if (!change.contains(u"descending"_s)) {
        fresh.sort(0);
    }

    const QStringList shown = childNames(living.get(), Ombrel::EntityTreeModel::modelIndexForCollection(living.get(), local));
    QCOMPARE(shown, childNames(&fresh, Ombrel::EntityTreeModel::modelIndexForCollection(&fresh, local)));
    QCOMPARE(childNames(living.get()), childNames(&fresh));
    if (!expected.isEmpty()) {
        QCOMPARE(shown, expected);
    }
}

void FolderOrderingTest::namesCompareAsQtCompares_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("localeAware");
    QTest::addColumn<quint32>("seed");
    // The seed fixes the names, so a failing row can be repeated exactly, and each of the four
    // ways to compare is tried on the same three sets of names.
    for (quint32 seed : {3u, 17u, 71u}) {
        QTest::addRow("case ignored, seed %u", seed) << false << false << seed;
        QTest::addRow("case kept, seed %u", seed) << true << false << seed;
        QTest::addRow("locale aware, seed %u", seed) << false << true << seed;
        QTest::addRow("locale aware, case kept, seed %u", seed) << true << true << seed;
    }
}

void FolderOrderingTest::namesCompareAsQtCompares()
{
    // Folders named from letters that differ in case, accents, digits and
    // marks only are ordered by name as Qt's own sorting orders them (the
    // same names and case variants too, which keep their order). Among the
    // letters: the signs just before and after the letters of ASCII,
    // letters whose case folding is not their small letter (long s, final
    // sigma, Cherokee, whose small letters fold to the capitals), signs
    // that fold to a letter (Kelvin, Ohm), a title-case letter, letters
    // beyond the basic plane, written with surrogates, that fold too, and
    // letters above the surrogates in the basic plane.
    QFETCH(bool, caseSensitive);
    QFETCH(bool, localeAware);
    QFETCH(quint32, seed);
    seedStore();
    QRandomGenerator random(seed);
    const QList<QString> pieces{
        u"a"_s,      u"A"_s,      u"b"_s,      u"B"_s,      u"ä"_s,      u"Ä"_s,      u"é"_s,      u"E"_s,      u"ß"_s,
        u"ss"_s,     u"1"_s,      u"10"_s,     u"2"_s,      u"_"_s,      u"-"_s,      u" "_s,      u"."_s,      u"z"_s,
        u"Z"_s,      u"@"_s,      u"["_s,      u"`"_s,      u"{"_s,
        u"s"_s,      u"S"_s,      u"\u017F"_s, u"k"_s,      u"\u212A"_s, u"\u2126"_s, u"\u03C9"_s, u"\u03A3"_s, u"\u03C3"_s,
        u"\u03C2"_s, u"\u1E9E"_s, u"\u0130"_s, u"\u0131"_s, u"\u01C5"_s, u"\u13A0"_s, u"\uAB70"_s, u"\u13F8"_s, u"\u13F0"_s,
        u"\uFF21"_s, u"\uFF41"_s, u"\uE000"_s, u"\uFFFD"_s, u"\U00010400"_s, u"\U00010428"_s, u"\U0001E900"_s, u"\U0001E922"_s, u"\U0001F600"_s,
    };
    // None of the folders here is special, so they share one rank and the name alone decides. Only
    // this level is compared with Qt's order; at the top the ranks would make the two differ.
    const Ombrel::Collection account = m_folders.value(u"A account"_s);
    for (int i = 0; i < 160; ++i) {
        QString name = u"n"_s;
        // One to four pieces, since the upper bound is excluded. The leading "n" keeps the names
        // alike at the start, so the order is decided by the pieces after it.
        for (int length = int(random.bounded(1, 5)); length > 0; --length) {
            name += pieces.at(int(random.bounded(pieces.size())));
        }
        Ombrel::Store::instance()->addCollection(account, name);
    }
    const auto configure = [&](QSortFilterProxyModel &model) {
        model.setSortCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        model.setSortLocaleAware(localeAware);
        model.setSourceModel(m_host->collectionModel());
        model.sort(0);
    };
    EntityCollectionOrderProxyModel ordered;
    configure(ordered);
    // Qt's plain proxy on the same source, with the same settings, is the reference for the order.
    QSortFilterProxyModel qtOrder;
    configure(qtOrder);
    // A name given twice below one folder is refused by the store.
    const qsizetype count = Ombrel::Store::instance()->childCollections(account.id()).size();
    // Random names can repeat, and a repeated one adds no folder. This makes sure that enough of
    // the 160 are left for the comparison to mean something.
    QVERIFY(count > 140);
    // The folders were added after the host was made, so the model may learn of them on later
    // turns of the event loop. Comparing the order before all have arrived would compare
    // incomplete lists.
    QTRY_COMPARE(childNames(&ordered, Ombrel::EntityTreeModel::modelIndexForCollection(&ordered, account)).size(), count);
    const QStringList shown = childNames(&ordered, Ombrel::EntityTreeModel::modelIndexForCollection(&ordered, account));
    QCOMPARE(shown, childNames(&qtOrder, Ombrel::EntityTreeModel::modelIndexForCollection(&qtOrder, account)));
}

TRAVIK_TEST_MAIN(FolderOrderingTest)

#include "folderorderingtest.moc"
