/*
 * Checks how a stored folder path is resolved to folders of the host's collection model. The tests
 * build a tree, either in the Ombrel store or as a QStandardItemModel handed to the host, ask for
 * a path's candidates, and compare ids, their order and the exact flag. The first tests hold the
 * dialog's lookup to written-out expectations; the index tests put many questions to one
 * FolderPathIndex, some while the model changes, with Travik::Util::candidateFolders(), the walk,
 * as their main reference. No lookup is handed a model: the host supplies it, so the host must be
 * set up before asking.
 */
#include "filters/filteractionmissingfolderdialog.h"
#include "kernel/kernel.h"
#include "kernel/util_p.h"

#include "ombrel/entitytreemodel.h"

#include "support/foldertree.h"
#include "support/seeds.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <memory>

namespace
{
// Keeps the order of the collections, so a comparison of two results also checks the order in
// which the folders were found.
QList<qint64> ids(const Ombrel::Collection::List &collections)
{
    QList<qint64> result;
    for (const Ombrel::Collection &collection : collections) {
        result.append(collection.id());
    }
    return result;
}

// Asks the index and the walk over the model about every path and fails at
// the first answer on which they differ; counts the exact answers and those
// with more than one folder.
void compareWithTheWalk(Travik::Util::FolderPathIndex &index, const QStringList &paths, int &exactPaths, int &ambiguousPaths)
{
    // Both flags start as false for each path, so an answer cannot inherit the value of the path
    // before it.
    for (const QString &path : paths) {
        bool walkExact = false;
        bool indexExact = false;
        const QList<qint64> walked = ids(Travik::Util::candidateFolders(path, walkExact));
        // A failing QCOMPARE returns from this helper alone, not from the test that called it.
        // Callers that go on working afterwards therefore look at QTest::currentTestFailed()
        // first.
        QCOMPARE(ids(index.candidateFolders(path, indexExact)), walked);
        QCOMPARE(indexExact, walkExact);
        // The counters add up over calls, since they belong to the caller. It uses them at the end
        // to show that the generated trees offered exact and ambiguous paths at all.
        exactPaths += walkExact ? 1 : 0;
        ambiguousPaths += walked.size() > 1 ? 1 : 0;
    }
}

// Every path the rows of model offer, in the forms an import meets, and
// paths joined from random names.
QStringList pathsToAsk(const QAbstractItemModel *model, const QStringList &names, QRandomGenerator &random)
{
    QStringList paths;
    // A std::function, captured by reference in its own body, because a plain lambda has no name
    // by which it could call itself for the child rows.
    const std::function<void(const QModelIndex &, const QString &)> collect = [&](const QModelIndex &parent, const QString &prefix) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QString path = prefix + index.data().toString();
            // For "Mail/Sub" this adds the path itself, "mail/sub", "Sub" (the path without its
            // first name), "Mail/Sub/Gone", "Mail/Sub/" and ".Mail.directory/.Sub". For a
            // top-level row the third form is the empty string. The last form works on a copy, as
            // replace() changes the string it is called on.
            paths << path << path.toLower() << path.section(QLatin1Char('/'), 1) << path + QStringLiteral("/Gone") << path + QLatin1Char('/')
                  << QStringLiteral(".") + QString(path).replace(QLatin1Char('/'), QStringLiteral(".directory/."));
            collect(index, path + QLatin1Char('/'));
        }
    };
    collect(QModelIndex(), QString());
    // Joined names give paths that may or may not exist. The upper bound of bounded(1, 5) is
    // exclusive, so a path has one to four parts. A part may itself hold "/", which makes the
    // places where the path can be split ambiguous.
    for (int i = 0; i < 20; ++i) {
        QStringList parts;
        for (int part = random.bounded(1, 5); part > 0; --part) {
            parts << names.at(random.bounded(int(names.size())));
        }
        paths << parts.join(QLatin1Char('/'));
    }
    return paths;
}
}

// Qt Test runs init() and cleanup() around every row of every test function, so each row starts
// with a freshly seeded map of folders and a new host. A function ending in _data supplies the
// rows of the function of the same name without that ending.
class CandidateFoldersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void candidates_data();
    void candidates();
    void noModelNoCandidates();
    void rowsWithoutFolderAreSkipped();
    void descendantsComeBeforeTheirFolder();
    void namesTakenAsTheyAre_data();
    void namesTakenAsTheyAre();
    void indexAgreesWithTheWalk_data();
    void indexAgreesWithTheWalk();
    void indexFollowsTheModel();
    void indexAgreesAsTheModelChanges_data();
    void indexAgreesAsTheModelChanges();
    void indexAnswersWhileTheModelChanges_data();
    void indexAnswersWhileTheModelChanges();

private:
    // Supplies the collection model to the lookups. While it is null,
    // Travik::Kernel::self()->kernelIf() is null too, which noModelNoCandidates() relies on.
    std::unique_ptr<TravikTest::TestHost> m_host;
    // Maps the path of a seeded folder, such as "Home/Inbox/Sub", to its id, so that the rows of
    // candidates_data() can name folders instead of numbers that depend on the seeding.
    QHash<QString, qint64> m_folders;
};

// The tree is seeded before the host is created. Tests that need another tree keep to the same
// order: drop the host, change the store, create the host again.
void CandidateFoldersTest::init()
{
    m_folders.clear();
    const auto folders = TravikTest::seedFolderTree();
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        m_folders.insert(it.key(), it.value().id());
    }
    m_host = std::make_unique<TravikTest::TestHost>();
}

void CandidateFoldersTest::cleanup()
{
    // Resetting an empty pointer does nothing, so this also suits tests that have dropped the host
    // themselves.
    m_host.reset();
}

void CandidateFoldersTest::candidates_data()
{
    // "expected" holds keys of m_folders in the order in which the folders must be found; "exact"
    // tells whether the whole path, and not merely its last name, led to the folder.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("exact");

    QTest::newRow("exact path") << QStringLiteral("Home/Inbox/Sub") << QStringList{QStringLiteral("Home/Inbox/Sub")} << true;
    QTest::newRow("exact path of an account's direct child")
        << QStringLiteral("Work/Sub") << QStringList{QStringLiteral("Work/Sub")} << true;
    // Without the leading dots and the ".directory" endings this reads "Home/Inbox/Sub", and it
    // counts as exact just like the plain path.
    QTest::newRow("stored on-disk form") << QStringLiteral(".Home.directory/.Inbox.directory/.Sub") << QStringList{QStringLiteral("Home/Inbox/Sub")}
                                         << true;
    // Every folder of that name, depth first in row order.
    QTest::newRow("several candidates")
        << QStringLiteral("Old/Sub")
        << QStringList{QStringLiteral("Work/Inbox/Sub"), QStringLiteral("Work/Sub"), QStringLiteral("Home/Inbox/Sub")} << false;
    // "Inbox" is no top-level row, so the path leads nowhere as a whole and the last name decides.
    // The result is the same three folders that "Old/Sub" gives.
    QTest::newRow("path without account is no exact match")
        << QStringLiteral("Inbox/Sub")
        << QStringList{QStringLiteral("Work/Inbox/Sub"), QStringLiteral("Work/Sub"), QStringLiteral("Home/Inbox/Sub")} << false;
    // Names are compared as the model shows them.
    QTest::newRow("shown name") << QStringLiteral("Work/Posteingang") << QStringList{QStringLiteral("Work/Inbox")} << true;
    // Work's inbox is shown as "Posteingang", so "Work/Inbox" does not reach it. The last name
    // "Inbox" then finds the one folder shown under that name, which is Home's, and the match is
    // not exact.
    QTest::newRow("stored name hidden by the shown one") << QStringLiteral("Work/Inbox") << QStringList{QStringLiteral("Home/Inbox")} << false;
    // The row of an account carries a collection as well and can be the answer itself.
    QTest::newRow("account") << QStringLiteral("Home") << QStringList{QStringLiteral("Home")} << true;
    QTest::newRow("unknown") << QStringLiteral("Work/Nothing") << QStringList() << false;
    QTest::newRow("empty") << QString() << QStringList() << false;
    QTest::newRow("only markers") << QStringLiteral(".directory") << QStringList() << false;
}

void CandidateFoldersTest::candidates()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QFETCH(bool, exact);

    QList<qint64> expectedIds;
    // value() gives 0 for a key that is not in the map, so a misspelt folder name in a data row
    // shows up as an id of 0 in the failed comparison.
    for (const QString &name : std::as_const(expected)) {
        expectedIds.append(m_folders.value(name));
    }
    bool exactMatch = false;
    const Ombrel::Collection::List found = FilterActionMissingFolderDialog::candidateFolders(path, exactMatch);
    QCOMPARE(ids(found), expectedIds);
    QCOMPARE(exactMatch, exact);
}

void CandidateFoldersTest::noModelNoCandidates()
{
    bool exactMatch = false;
    // Two stages of absence: first a host that has no model, then no host at all. The lookup has
    // to give an empty list in both.
    m_host->setCollectionModel(nullptr);
    QVERIFY(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Home/Inbox/Sub"), exactMatch).isEmpty());
    m_host.reset();
    QVERIFY(!Travik::Kernel::self()->kernelIf());
    QVERIFY(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Home/Inbox/Sub"), exactMatch).isEmpty());
    // The flag went through both calls, so this shows that neither of them set it.
    QVERIFY(!exactMatch);
}

void CandidateFoldersTest::rowsWithoutFolderAreSkipped()
{
    // A model whose rows carry no folder gives no candidates, even by name.
    QStandardItemModel model;
    // The row's text equals the path asked for below, so nothing but the absent CollectionRole
    // data can keep it from being a candidate.
    model.appendRow(new QStandardItem(QStringLiteral("Sub")));
    m_host->setCollectionModel(&model);
    bool exactMatch = false;
    QVERIFY(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Sub"), exactMatch).isEmpty());
    QVERIFY(!exactMatch);
    // The model dies at the end of this function, while the host lives until cleanup(). The host
    // must let go of it first.
    m_host->setCollectionModel(nullptr);
}

void CandidateFoldersTest::descendantsComeBeforeTheirFolder()
{
    //   Sub (1)
    //     Sub (2)
    //   Other (3)
    //     Sub (4)
    QStandardItemModel model;
    // The collection is built from an id alone and has no name of its own; the name to be matched
    // is the text of the row. The returned row is owned by the parent or model it is appended to.
    const auto item = [](const QString &name, qint64 id) {
        auto *row = new QStandardItem(name);
        row->setData(QVariant::fromValue(Ombrel::Collection(id)), Ombrel::EntityTreeModel::CollectionRole);
        return row;
    };
    QStandardItem *outer = item(QStringLiteral("Sub"), 1);
    outer->appendRow(item(QStringLiteral("Sub"), 2));
    QStandardItem *other = item(QStringLiteral("Other"), 3);
    other->appendRow(item(QStringLiteral("Sub"), 4));
    model.appendRow(outer);
    model.appendRow(other);
    m_host->setCollectionModel(&model);
    bool exactMatch = false;
    // No row is called "Gone", so the last name "Sub" decides. The walk enters folder 1 and lists
    // its child 2 before 1 itself, then finds 4 inside "Other", which gives 2, 1, 4.
    QCOMPARE(ids(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Gone/Sub"), exactMatch)), (QList<qint64>{2, 1, 4}));
    QVERIFY(!exactMatch);
    m_host->setCollectionModel(nullptr);
}

// A path is read first as the folders' names stand, and is exact only for
// one folder reached through names without "/". "Mail" holds "a/b", "a"
// with "b" inside, ".hidden" and "x/y".
void CandidateFoldersTest::namesTakenAsTheyAre_data()
{
    // "expected" uses the keys that namesTakenAsTheyAre() gives its folders. There "a>b" stands
    // for the folder "b" inside "a", to tell it from the single folder named "a/b".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("exact");

    // "Mail/a/b" can be split as "Mail", "a/b" or as "Mail", "a", "b", and both folders exist.
    // With two folders for one path neither is exact, and the user's choice has to decide.
    QTest::newRow("path of a slashed name and of a nested folder") << QStringLiteral("Mail/a/b") << QStringList{QStringLiteral("a/b"), QStringLiteral("a>b")}
                                                                   << false;
    QTest::newRow("path only a slashed name gives") << QStringLiteral("Mail/x/y") << QStringList{QStringLiteral("x/y")} << false;
    // The leading dot belongs to the name here. Were it stripped as a mark of the on-disk form,
    // the path would ask for "hidden", which does not exist.
    QTest::newRow("name beginning with a dot") << QStringLiteral("Mail/.hidden") << QStringList{QStringLiteral(".hidden")} << true;
    QTest::newRow("plain folder beside a slashed name") << QStringLiteral("Mail/a") << QStringList{QStringLiteral("a")} << true;
    // The same two folders as for "Mail/a/b", but in the opposite order: the nested folder now
    // comes first.
    QTest::newRow("on-disk form of a shared path")
        << QStringLiteral(".Mail.directory/.a.directory/b") << QStringList{QStringLiteral("a>b"), QStringLiteral("a/b")} << false;
}

void CandidateFoldersTest::namesTakenAsTheyAre()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QFETCH(bool, exact);

    // The host is dropped while "Mail" is added beside the seeded accounts, and the one created
    // below starts with the complete tree.
    m_host.reset();
    Ombrel::Store *store = Ombrel::Store::instance();
    const Ombrel::Collection mail = store->addResource(QStringLiteral("ombrel_maildir_resource_3"), QStringLiteral("Mail"));
    QHash<QString, qint64> folders;
    folders.insert(QStringLiteral("a/b"), store->addCollection(mail, QStringLiteral("a/b")).id());
    const Ombrel::Collection a = store->addCollection(mail, QStringLiteral("a"));
    folders.insert(QStringLiteral("a"), a.id());
    folders.insert(QStringLiteral("a>b"), store->addCollection(a, QStringLiteral("b")).id());
    folders.insert(QStringLiteral(".hidden"), store->addCollection(mail, QStringLiteral(".hidden")).id());
    folders.insert(QStringLiteral("x/y"), store->addCollection(mail, QStringLiteral("x/y")).id());
    m_host = std::make_unique<TravikTest::TestHost>();

    QList<qint64> expectedIds;
    for (const QString &name : std::as_const(expected)) {
        expectedIds.append(folders.value(name));
    }
    bool exactMatch = false;
    QCOMPARE(ids(FilterActionMissingFolderDialog::candidateFolders(path, exactMatch)), expectedIds);
    QCOMPARE(exactMatch, exact);
}

// The index an import resolves its paths through gives what the walk over
// the model gives, for every path a generated tree of look-alike names
// offers: exact paths, paths without the account, in other letter cases,
// in on-disk form, through names holding "/" or beginning with ".", shown
// names that hide stored ones, and paths that name nothing.
void CandidateFoldersTest::indexAgreesWithTheWalk_data()
{
    // Fixed seeds make QRandomGenerator repeat the same sequence, so a failing row builds the same
    // tree on the next run.
    TravikTest::addSeedRows({3u, 11u, 49u, 500u, 8000u});
}

void CandidateFoldersTest::indexAgreesWithTheWalk()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    m_host.reset();
    Ombrel::Store *store = Ombrel::Store::instance();
    // Throws away the tree that init() seeded, so the ids in m_folders mean nothing in this test.
    store->reset();
    // Names chosen to be confused: some differ in letter case alone, "a/b" looks like "b" inside
    // "a", ".a" begins like an on-disk name and "x.directory" ends like one.
    const QStringList names{QStringLiteral("Inbox"), QStringLiteral("inbox"), QStringLiteral("INBOX"), QStringLiteral("a"),
                            QStringLiteral("a/b"), QStringLiteral("b"), QStringLiteral(".a"), QStringLiteral("Sub"),
                            QStringLiteral("lists"), QStringLiteral("x.directory"), QStringLiteral("2024")};
    // The accounts too differ in letter case alone, so that "Work/a" and "work/a" may be different
    // folders.
    Ombrel::Collection::List folders{store->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Work")),
                                     store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("work"))};
    QStringList paths;
    // The parent is drawn from the accounts and the folders created so far, so the tree grows in
    // depth as well as in breadth.
    for (int i = 0; i < 120; ++i) {
        Ombrel::Collection folder;
        folder.setParentCollection(folders.at(random.bounded(int(folders.size()))));
        folder.setName(names.at(random.bounded(int(names.size()))));
        folder.setContentMimeTypes(Ombrel::Store::defaultMailMimeTypes());
        // About one folder in eight gets a display name, which may differ from its stored name or
        // equal that of a sibling.
        if (random.bounded(8) == 0) {
            const QString shown = names.at(random.bounded(int(names.size())));
            folder.attribute<Ombrel::EntityDisplayAttribute>(Ombrel::Collection::AddIfMissing)->setDisplayName(shown);
        }
        // An empty result means the store accepted the folder. A refused one is not added to the
        // list and so is never drawn as a parent.
        if (store->createCollection(folder).isEmpty()) {
            folders.append(folder);
        }
    }
    m_host = std::make_unique<TravikTest::TestHost>();
    QAbstractItemModel *model = Travik::Kernel::self()->kernelIf()->collectionModel();
    // Every row's path of shown names and of stored names, and forms of them.
    const std::function<void(const QModelIndex &, const QString &, const QString &)> collect = [&](const QModelIndex &parent,
                                                                                                 const QString &shown,
                                                                                                 const QString &stored) {
        // Carries two prefixes down the tree. For a folder stored as "a" and shown as "Sub" below
        // "Work" it asks for both "Work/Sub" and "Work/a"; the second may lead to nothing, or to a
        // sibling shown as "a".
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QString shownPath = shown + index.data().toString();
            const QString storedPath = stored + index.data(Ombrel::EntityTreeModel::OriginalCollectionNameRole).toString();
            paths << shownPath << storedPath << shownPath.toLower() << shownPath.toUpper() << shownPath.section(QLatin1Char('/'), 1)
                  << QStringLiteral(".") + QString(shownPath).replace(QLatin1Char('/'), QStringLiteral(".directory/."))
                  << shownPath + QStringLiteral("/Gone");
            collect(index, shownPath + QLatin1Char('/'), storedPath + QLatin1Char('/'));
        }
    };
    collect(QModelIndex(), QString(), QString());
    // Edge cases no row yields for certain: nothing at all, a lone separator, a lone marker, an
    // account that does not exist, and a path that can be split at several places.
    paths << QString() << QStringLiteral("/") << QStringLiteral(".directory") << QStringLiteral("Gone/Inbox") << QStringLiteral("a/b/b");

    // One index answers the whole list, so the later answers also test what it kept from the
    // earlier ones.
    Travik::Util::FolderPathIndex index;
    int exactPaths = 0;
    int ambiguousPaths = 0;
    compareWithTheWalk(index, paths, exactPaths, ambiguousPaths);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The generated tree offers both kinds.
    QVERIFY(exactPaths > 0);
    // Two empty lists agree as well, so without these two checks a tree that gave no real matches
    // would pass unnoticed.
    QVERIFY(ambiguousPaths > 0);
}

// A folder that appears, goes or is renamed while an import asks (the user
// may create one when asked to choose) is found as the walk finds it; so is
// a folder of the model the host shows instead.
void CandidateFoldersTest::indexFollowsTheModel()
{
    Travik::Util::FolderPathIndex index;
    bool exactMatch = false;
    // Asked before the folder exists, so that the index has already read the tree and must notice
    // the folder added below.
    QVERIFY(index.candidateFolders(QStringLiteral("Home/Lists"), exactMatch).isEmpty());
    QAbstractItemModel *model = Travik::Kernel::self()->kernelIf()->collectionModel();
    // Row 1 at the top level is "Home"; "Work" stands before it. The count is the measure for when
    // the model has caught up with the store.
    const int homeRows = model->rowCount(model->index(1, 0));
    Ombrel::Store *store = Ombrel::Store::instance();
    Ombrel::Collection lists = store->addCollection(store->collection(m_folders.value(QStringLiteral("Home"))), QStringLiteral("Lists"));
    // The model takes over a change of the store with a delay, so the test waits for the row
    // before it asks the index.
    QTRY_COMPARE(model->rowCount(model->index(1, 0)), homeRows + 1);
    QCOMPARE(ids(index.candidateFolders(QStringLiteral("Home/Lists"), exactMatch)), QList<qint64>{lists.id()});
    QVERIFY(exactMatch);

    lists.setName(QStringLiteral("Groups"));
    QVERIFY(store->modifyCollection(lists).isEmpty());
    // A rename leaves the number of rows as it was, so the answer itself is polled until the old
    // name is gone.
    QTRY_COMPARE(index.candidateFolders(QStringLiteral("Home/Lists"), exactMatch).size(), 0);
    QCOMPARE(ids(index.candidateFolders(QStringLiteral("Home/Groups"), exactMatch)), QList<qint64>{lists.id()});

    QVERIFY(store->deleteCollection(lists).isEmpty());
    QTRY_COMPARE(model->rowCount(model->index(1, 0)), homeRows);
    QVERIFY(index.candidateFolders(QStringLiteral("Home/Groups"), exactMatch).isEmpty());

    QStandardItemModel other;
    auto *row = new QStandardItem(QStringLiteral("Elsewhere"));
    // The row carries the collection itself, so id 77 need not exist in the store.
    row->setData(QVariant::fromValue(Ombrel::Collection(77)), Ombrel::EntityTreeModel::CollectionRole);
    other.appendRow(row);
    // The first model announces nothing when the host switches to another one. The index must
    // notice by itself that the model it read is no longer the one shown.
    m_host->setCollectionModel(&other);
    QCOMPARE(ids(index.candidateFolders(QStringLiteral("Elsewhere"), exactMatch)), QList<qint64>{77});
    QVERIFY(index.candidateFolders(QStringLiteral("Home/Inbox/Sub"), exactMatch).isEmpty());
    // Takes the local model out of the host before it dies, and also checks that the index gives
    // no answers from a model it read earlier once there is none.
    m_host->setCollectionModel(nullptr);
    QVERIFY(index.candidateFolders(QStringLiteral("Elsewhere"), exactMatch).isEmpty());
}

// The index keeps giving what the walk gives while the model changes under
// it between questions (rows added, removed, moved, renamed, given or
// stripped of their folder, sorted), with names a store refuses (empty,
// "/" at either end, only "/") and rows without a folder that hold folders,
// straight and through a sorting, filtering proxy, and in a tree where no
// name holds "/".
void CandidateFoldersTest::indexAgreesAsTheModelChanges_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("proxied");
    QTest::addColumn<bool>("slashedNames");
    // Three rows for each seed, twelve in all. Names without a slash are tried on the plain model,
    // not through the proxy.
    for (const quint32 seed : {5u, 17u, 49u, 640u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false << true;
        QTest::newRow(qPrintable(QStringLiteral("seed %1 through a proxy").arg(seed))) << seed << true << true;
        QTest::newRow(qPrintable(QStringLiteral("seed %1 without names holding a slash").arg(seed))) << seed << false << false;
    }
}

void CandidateFoldersTest::indexAgreesAsTheModelChanges()
{
    QFETCH(quint32, seed);
    QFETCH(bool, proxied);
    QFETCH(bool, slashedNames);
    QRandomGenerator random(seed);
    // The model is filled directly, so names that a store would turn away can be tried too.
    // Without slashed names seven of the eleven remain, the empty one among them.
    QStringList names{QString(),
                            QStringLiteral("a"),
                            QStringLiteral("A"),
                            QStringLiteral("a/b"),
                            QStringLiteral("b"),
                            QStringLiteral("a/"),
                            QStringLiteral("/b"),
                            QStringLiteral("/"),
                            QStringLiteral(".a"),
                            QStringLiteral("Sub"),
                            QStringLiteral("x.directory")};
    if (!slashedNames) {
        names.removeIf([](const QString &name) {
            return name.contains(QLatin1Char('/'));
        });
    }
    const auto randomName = [&] {
        return names.at(random.bounded(int(names.size())));
    };
    // Every assignment uses a new id, so a row that is given another folder can be told from what
    // it carried before.
    qint64 nextId = 1;
    const auto folderOf = [&](QStandardItem *item) {
        // One row in eight carries no folder.
        item->setData(random.bounded(8) == 0 ? QVariant() : QVariant::fromValue(Ombrel::Collection(nextId++)), Ombrel::EntityTreeModel::CollectionRole);
    };
    QStandardItemModel model;
    // Entry 0 is the invisible root, which may serve as a parent but is never removed or moved.
    // The model owns the items; these pointers are valid as long as their rows exist.
    QList<QStandardItem *> items{model.invisibleRootItem()};
    // An item counts as below itself. The loop ends at a top-level item, whose parent() is null
    // and not the invisible root.
    const auto isBelow = [](QStandardItem *item, const QStandardItem *ancestor) {
        for (; item; item = item->parent()) {
            if (item == ancestor) {
                return true;
            }
        }
        return false;
    };
    // The folder is set before the row enters the model, so the model reports one insertion and no
    // separate data change. The position may equal the row count, which appends.
    const auto addRow = [&] {
        QStandardItem *parent = items.at(random.bounded(int(items.size())));
        auto *item = new QStandardItem(randomName());
        folderOf(item);
        parent->insertRow(random.bounded(parent->rowCount() + 1), item);
        items.append(item);
    };
    for (int i = 0; i < 40; ++i) {
        addRow();
    }

    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    // Rejects rows named exactly "Sub". Recursive filtering still shows such a row when something
    // below it passes, so a rename or a removal deeper down can make its ancestors appear or
    // vanish.
    proxy.setFilterRegularExpression(QRegularExpression(QStringLiteral("^(?!Sub$)")));
    proxy.setDynamicSortFilter(true);
    proxy.setSourceModel(&model);
    // Together with the dynamic sort filter this moves rows in the proxy when their names change,
    // though the source model reports no move.
    proxy.sort(0);
    // The cast gives both branches a common pointer type; the two models have no other conversion
    // between them.
    m_host->setCollectionModel(proxied ? static_cast<QAbstractItemModel *>(&proxy) : &model);
    const QAbstractItemModel *shown = Travik::Kernel::self()->kernelIf()->collectionModel();

    Travik::Util::FolderPathIndex index;
    int exactPaths = 0;
    int ambiguousPaths = 0;
    // Each round asks about the tree as it stands and then changes one thing, so the index enters
    // the next round with what it learned before the change.
    for (int step = 0; step < 60; ++step) {
        compareWithTheWalk(index, pathsToAsk(shown, names, random), exactPaths, ambiguousPaths);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Starts at 1 to leave out the invisible root. This needs at least one real row, which the
        // check at the end of the loop guarantees.
        QStandardItem *item = items.at(random.bounded(1, int(items.size())));
        switch (random.bounded(6)) {
        case 0:
            addRow();
            break;
        case 1: {
            const auto below = [&](QStandardItem *other) {
                return isBelow(other, item);
            };
            // Must come before the row is removed: removing deletes the item with everything below
            // it, and isBelow() follows the parent pointers of items that have to be alive.
            items.removeIf(below);
            (item->parent() ? item->parent() : model.invisibleRootItem())->removeRow(item->row());
            break;
        }
        case 2: {
            QStandardItem *target = items.at(random.bounded(int(items.size())));
            // Moving an item into itself or its own subtree would tie the tree into a loop, so
            // such a draw changes nothing.
            if (!isBelow(target, item)) {
                // takeRow() detaches the row without deleting it, children included, so the
                // pointers in items stay valid. The model reports a removal and then an insertion.
                // The target's rows are counted after the taking, which keeps the position in
                // range even under the same parent.
                const QList<QStandardItem *> taken = (item->parent() ? item->parent() : model.invisibleRootItem())->takeRow(item->row());
                target->insertRow(random.bounded(target->rowCount() + 1), taken);
            }
            break;
        }
        case 3:
            item->setText(randomName());
            break;
        case 4:
            folderOf(item);
            break;
        // With bounded(6) this is the draw 5. Sorting changes the order of the rows, and with it
        // the order of the candidates, but no path.
        default:
            model.sort(0, random.bounded(2) == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
            break;
        }
        if (items.size() < 2) {
            addRow();
        }
    }
    QVERIFY(exactPaths > 0);
    QVERIFY(ambiguousPaths > 0);
    m_host->setCollectionModel(nullptr);
}

// A host's slot may ask while the model announces a change or reports it
// done, before the index has heard of it; the answers are those of the
// model as it stands at that moment.
void CandidateFoldersTest::indexAnswersWhileTheModelChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rows removed") << QStringLiteral("remove");
    QTest::newRow("rows inserted") << QStringLiteral("insert");
    QTest::newRow("rows sorted") << QStringLiteral("sort");
    QTest::newRow("model reset") << QStringLiteral("reset");
    // The rows read are held by their index, which a column before them
    // moves as much as a row does.
    QTest::newRow("column inserted before the names") << QStringLiteral("insert column");
    QTest::newRow("column of the names removed") << QStringLiteral("remove column");
}

void CandidateFoldersTest::indexAnswersWhileTheModelChanges()
{
    QFETCH(QString, change);

    //   Mail
    //     Sub (1)
    //       Deep (2)
    //     Inbox (3)
    //     Sub (4)
    //   Other
    //     Sub (5)
    const auto item = [](const QString &name, qint64 id) {
        // An id of 0 makes a row without a folder, as "Mail" and "Other" are here: they take part
        // in paths but cannot be candidates.
        auto *row = new QStandardItem(name);
        if (id > 0) {
            row->setData(QVariant::fromValue(Ombrel::Collection(id)), Ombrel::EntityTreeModel::CollectionRole);
        }
        return row;
    };
    QStandardItemModel model;
    QStandardItem *mail = item(QStringLiteral("Mail"), 0);
    QStandardItem *sub = item(QStringLiteral("Sub"), 1);
    sub->appendRow(item(QStringLiteral("Deep"), 2));
    mail->appendRows({sub, item(QStringLiteral("Inbox"), 3), item(QStringLiteral("Sub"), 4)});
    QStandardItem *other = item(QStringLiteral("Other"), 0);
    other->appendRow(item(QStringLiteral("Sub"), 5));
    model.invisibleRootItem()->appendRows({mail, other});
    m_host->setCollectionModel(&model);

    // "Mail/Sub" fits the rows 1 and 4, "Mail/Sub/Deep" just row 2, and the paths beginning with
    // "Gone" can be answered by the last name alone.
    const QStringList paths{QStringLiteral("Mail/Sub"),
                            QStringLiteral("Mail/Sub/Deep"),
                            QStringLiteral("Mail/Inbox"),
                            QStringLiteral("Other/Sub"),
                            QStringLiteral("Gone/Sub"),
                            QStringLiteral("Gone/Deep")};
    Travik::Util::FolderPathIndex index;
    int exactPaths = 0;
    int ambiguousPaths = 0;
    int asked = 0;
    // A mismatch found inside a slot leaves the helper but not the change that is under way; it
    // still marks the running test as failed.
    const auto ask = [&] {
        ++asked;
        compareWithTheWalk(index, paths, exactPaths, ambiguousPaths);
    };
    // Slots connected before the index first asks run before its own, those
    // connected after it after them.
    connect(&model, &QAbstractItemModel::rowsInserted, this, ask);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, ask);
    connect(&model, &QAbstractItemModel::layoutChanged, this, ask);
    connect(&model, &QAbstractItemModel::modelReset, this, ask);
    connect(&model, &QAbstractItemModel::columnsInserted, this, ask);
    connect(&model, &QAbstractItemModel::columnsRemoved, this, ask);
    // The first question makes the index read the model and connect to it, which places its slots
    // between the two groups of connections here.
    ask();
    // At these signals the model still has its old shape. If the index forgets its rows on the
    // announcement, this question makes it read the old ones again, and that reading must not
    // outlive the change.
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this, ask);
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, ask);
    connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, this, ask);
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, ask);
    connect(&model, &QAbstractItemModel::columnsAboutToBeInserted, this, ask);
    connect(&model, &QAbstractItemModel::columnsAboutToBeRemoved, this, ask);

    if (change == QLatin1String("remove")) {
        // Takes away Sub (1) together with Deep (2), so "Mail/Sub" is left with folder 4 and
        // "Mail/Sub/Deep" leads nowhere.
        mail->removeRow(0);
    } else if (change == QLatin1String("insert")) {
        mail->insertRow(0, item(QStringLiteral("Sub"), 6));
    } else if (change == QLatin1String("sort")) {
        model.sort(0, Qt::DescendingOrder);
    } else if (change == QLatin1String("insert column")) {
        // Moves the top-level names from column 0 to column 1 without touching a row.
        model.insertColumn(0);
    } else if (change == QLatin1String("remove column")) {
        model.removeColumn(0);
    } else {
        model.clear();
    }
    // One direct call, one at the announcement and one when the change is done. Another count
    // would mean that the change sent other signals than those the test is about.
    QCOMPARE(asked, 3);
    m_host->setCollectionModel(nullptr);
}

// The moc file included next holds the meta-object code, which a Q_OBJECT class defined in a
// source file needs to link.
TRAVIK_TEST_GUILESS_MAIN(CandidateFoldersTest)
#include "candidatefolderstest.moc"
