#include "filters/filteractionmissingfolderdialog.h"
#include "kernel/kernel.h"

#include "ombrel/entitytreemodel.h"

#include "support/foldertree.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QStandardItemModel>

#include <memory>

namespace
{
QList<qint64> ids(const Ombrel::Collection::List &collections)
{
    QList<qint64> result;
    for (const Ombrel::Collection &collection : collections) {
        result.append(collection.id());
    }
    return result;
}
}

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

private:
    std::unique_ptr<TravikTest::TestHost> m_host;
    QHash<QString, qint64> m_folders;
};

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
    m_host.reset();
}

void CandidateFoldersTest::candidates_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("exact");

    QTest::newRow("exact path") << QStringLiteral("Home/Inbox/Sub") << QStringList{QStringLiteral("Home/Inbox/Sub")} << true;
    QTest::newRow("exact path of an account's direct child")
        << QStringLiteral("Work/Sub") << QStringList{QStringLiteral("Work/Sub")} << true;
    QTest::newRow("stored on-disk form") << QStringLiteral(".Home.directory/.Inbox.directory/.Sub") << QStringList{QStringLiteral("Home/Inbox/Sub")}
                                         << true;
    // Every folder of that name, depth first in row order.
    QTest::newRow("several candidates")
        << QStringLiteral("Old/Sub")
        << QStringList{QStringLiteral("Work/Inbox/Sub"), QStringLiteral("Work/Sub"), QStringLiteral("Home/Inbox/Sub")} << false;
    QTest::newRow("path without account is no exact match")
        << QStringLiteral("Inbox/Sub")
        << QStringList{QStringLiteral("Work/Inbox/Sub"), QStringLiteral("Work/Sub"), QStringLiteral("Home/Inbox/Sub")} << false;
    // Names are compared as the model shows them.
    QTest::newRow("shown name") << QStringLiteral("Work/Posteingang") << QStringList{QStringLiteral("Work/Inbox")} << true;
    QTest::newRow("stored name hidden by the shown one") << QStringLiteral("Work/Inbox") << QStringList{QStringLiteral("Home/Inbox")} << false;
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
    m_host->setCollectionModel(nullptr);
    QVERIFY(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Home/Inbox/Sub"), exactMatch).isEmpty());
    m_host.reset();
    QVERIFY(!Travik::Kernel::self()->kernelIf());
    QVERIFY(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Home/Inbox/Sub"), exactMatch).isEmpty());
    QVERIFY(!exactMatch);
}

void CandidateFoldersTest::rowsWithoutFolderAreSkipped()
{
    // A model whose rows carry no folder gives no candidates, even by name.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Sub")));
    m_host->setCollectionModel(&model);
    bool exactMatch = false;
    QVERIFY(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Sub"), exactMatch).isEmpty());
    QVERIFY(!exactMatch);
    m_host->setCollectionModel(nullptr);
}

void CandidateFoldersTest::descendantsComeBeforeTheirFolder()
{
    //   Sub (1)
    //     Sub (2)
    //   Other (3)
    //     Sub (4)
    QStandardItemModel model;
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
    QCOMPARE(ids(FilterActionMissingFolderDialog::candidateFolders(QStringLiteral("Gone/Sub"), exactMatch)), (QList<qint64>{2, 1, 4}));
    QVERIFY(!exactMatch);
    m_host->setCollectionModel(nullptr);
}

// A path is read first as the folders' names stand, and is exact only for
// one folder reached through names without "/". "Mail" holds "a/b", "a"
// with "b" inside, ".hidden" and "x/y".
void CandidateFoldersTest::namesTakenAsTheyAre_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("exact");

    QTest::newRow("path of a slashed name and of a nested folder") << QStringLiteral("Mail/a/b") << QStringList{QStringLiteral("a/b"), QStringLiteral("a>b")}
                                                                   << false;
    QTest::newRow("path only a slashed name gives") << QStringLiteral("Mail/x/y") << QStringList{QStringLiteral("x/y")} << false;
    QTest::newRow("name beginning with a dot") << QStringLiteral("Mail/.hidden") << QStringList{QStringLiteral(".hidden")} << true;
    QTest::newRow("plain folder beside a slashed name") << QStringLiteral("Mail/a") << QStringList{QStringLiteral("a")} << true;
    QTest::newRow("on-disk form of a shared path")
        << QStringLiteral(".Mail.directory/.a.directory/b") << QStringList{QStringLiteral("a>b"), QStringLiteral("a/b")} << false;
}

void CandidateFoldersTest::namesTakenAsTheyAre()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QFETCH(bool, exact);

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

TRAVIK_TEST_GUILESS_MAIN(CandidateFoldersTest)
#include "candidatefolderstest.moc"
