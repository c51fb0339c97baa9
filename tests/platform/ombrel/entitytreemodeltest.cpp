/*
 * Checks the folder tree model against the store it mirrors. Changes made in the store, directly
 * or through jobs, are passed on by a monitor in a later turn of the event loop, so the tests
 * either poll with QTRY_COMPARE or turn the loop once before they look. The larger tests compare
 * the followed model with one built on the spot from the store's present state, both written out
 * as lines of text by treeOf(). Each test starts from the same small tree, made in init(), with a
 * model tester watching the model for inconsistent signals.
 */
#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include "storetestutils.h"
#include "support/testenvironment.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>

#include <functional>

using namespace Ombrel;
using namespace OmbrelTest;

class EntityTreeModelTest : public QObject
{
    Q_OBJECT
private:
    // The starting tree is Work, inbox below it and sub below inbox. Tests that need a folder's
    // present state ask the store again by id.
    Collection account;
    Collection inbox;
    Collection sub;
    // The model uses the monitor and the tester uses the model, so they are built in this order
    // and cleanup() takes them down in reverse.
    std::unique_ptr<Monitor> monitor;
    std::unique_ptr<EntityTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;


private Q_SLOTS:
    void init()
    {
        Store *store = Store::instance();
        store->reset();
        QCoreApplication::processEvents();
        account = store->addResource(QStringLiteral("ombrel_imap_resource_1"), QStringLiteral("Work"));
        inbox = store->addCollection(account, QStringLiteral("inbox"));
        Collection shown;
        shown.setName(QStringLiteral("sub"));
        shown.setParentCollection(inbox);
        // The stored name is "sub" while views show "Shown Sub", so tests can tell which of the
        // two is read.
        shown.attribute<EntityDisplayAttribute>(Collection::AddIfMissing)->setDisplayName(QStringLiteral("Shown Sub"));
        sub = store->addCollection(shown);
        // The monitor comes after the folders, so the model starts out by reading an existing tree
        // and not by following additions.
        monitor = std::make_unique<Monitor>();
        monitor->setCollectionMonitored(Collection::root());
        model = std::make_unique<EntityTreeModel>(monitor.get());
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        tester.reset();
        model.reset();
        monitor.reset();
    }

    void rolesOfARow()
    {
        // The number itself is pinned, and the checks below ask with 267 and 268 instead of the
        // enumerators, so a shifted role would show.
        QCOMPARE(int(EntityTreeModel::CollectionRole), 267);
        QCOMPARE(childNames(model.get()), QStringList{QStringLiteral("Work")});
        const QModelIndex work = model->index(0, 0);
        const QModelIndex inboxIndex = model->index(0, 0, work);
        const QModelIndex subIndex = model->index(0, 0, inboxIndex);
        QCOMPARE(inboxIndex.data(267).value<Collection>(), inbox);
        QCOMPARE(inboxIndex.data(267).value<Collection>().resource(), QStringLiteral("ombrel_imap_resource_1"));
        QCOMPARE(subIndex.data(Qt::DisplayRole).toString(), QStringLiteral("Shown Sub"));
        QCOMPARE(subIndex.data(268).toString(), QStringLiteral("sub"));
        QCOMPARE(subIndex.data(EntityTreeModel::CollectionIdRole).toLongLong(), sub.id());
        QCOMPARE(work.data(267).value<Collection>().parentCollection(), Collection::root());
    }

    void helpersWorkThroughProxies()
    {
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(model.get());
        // The casts give both list entries one type, without which the braced list has none to
        // deduce.
        for (const QAbstractItemModel *m : {static_cast<const QAbstractItemModel *>(model.get()), static_cast<const QAbstractItemModel *>(&proxy)}) {
            const QModelIndex found = EntityTreeModel::modelIndexForCollection(m, sub);
            QVERIFY(found.isValid());
            // The index must belong to the model that was asked, the proxy in the second pass, and
            // not to the storage model below it.
            QCOMPARE(found.model(), m);
            QCOMPARE(found.data(267).value<Collection>().id(), sub.id());
            QCOMPARE(EntityTreeModel::updatedCollection(m, sub.id()).displayName(), QStringLiteral("Shown Sub"));
            QVERIFY(!EntityTreeModel::modelIndexForCollection(m, Collection(999)).isValid());
            QVERIFY(!EntityTreeModel::updatedCollection(m, Collection::Id(999)).isValid());
            // Unlike the call with a bare id, the one with a Collection hands an unknown folder
            // back, so its id is still 999.
            QCOMPARE(EntityTreeModel::updatedCollection(m, Collection(999)).id(), 999);
        }
        QVERIFY(!EntityTreeModel::updatedCollection(nullptr, inbox.id()).isValid());
    }

    void followsTheStore()
    {
        Collection created;
        created.setName(QStringLiteral("archive"));
        created.setParentCollection(account);
        QVERIFY(succeeds(new CollectionCreateJob(created)));
        // The list stands in parentheses because the macro would otherwise split its arguments at
        // the comma within the braces.
        QTRY_COMPARE(childNames(model.get(), model->index(0, 0)), (QStringList{QStringLiteral("inbox"), QStringLiteral("archive")}));

        Collection renamed = Store::instance()->collection(inbox.id());
        renamed.setName(QStringLiteral("INBOX"));
        QVERIFY(succeeds(new CollectionModifyJob(renamed)));
        QTRY_COMPARE(EntityTreeModel::updatedCollection(model.get(), inbox.id()).name(), QStringLiteral("INBOX"));

        // The new folder's id is not kept from the job, so it is fetched as the account's last
        // child, after inbox.
        const Collection archive = Store::instance()->childCollections(account.id()).last();
        QVERIFY(succeeds(new CollectionMoveJob(sub, archive)));
        QTRY_COMPARE(childNames(model.get(), EntityTreeModel::modelIndexForCollection(model.get(), archive)), QStringList{QStringLiteral("Shown Sub")});
        QCOMPARE(model->rowCount(EntityTreeModel::modelIndexForCollection(model.get(), inbox)), 0);

        // sub was moved into archive just before, so it goes too, which the last line checks.
        QVERIFY(succeeds(new CollectionDeleteJob(archive)));
        QTRY_COMPARE(childNames(model.get(), model->index(0, 0)), QStringList{QStringLiteral("INBOX")});
        QVERIFY(!EntityTreeModel::modelIndexForCollection(model.get(), sub).isValid());
    }

    // A model built after a folder went below a newer one shows it there.
    void builtAfterAMoveBelowANewerFolder()
    {
        Store *store = Store::instance();
        const Collection newer = store->addCollection(account, QStringLiteral("newer"));
        Collection moved;
        QVERIFY(store->moveCollection(inbox, newer, moved).isEmpty());
        Monitor fresh;
        fresh.setCollectionMonitored(Collection::root());
        // inbox now lies below a folder created after it, so a build going in order of creation
        // meets the child before its parent.
        const EntityTreeModel built(&fresh);
        const QModelIndex newerIndex = EntityTreeModel::modelIndexForCollection(&built, newer);
        QCOMPARE(childNames(&built, newerIndex), QStringList{QStringLiteral("inbox")});
        QCOMPARE(childNames(&built, built.index(0, 0, newerIndex)), QStringList{QStringLiteral("Shown Sub")});
        QCOMPARE(childNames(&built), QStringList{QStringLiteral("Work")});
    }

    void dragAndDrop()
    {
        const QModelIndex subIndex = EntityTreeModel::modelIndexForCollection(model.get(), sub);
        std::unique_ptr<QMimeData> data(model->mimeData({subIndex}));
        QCOMPARE(Collection::fromUrl(data->urls().value(0)), sub);
        // Row -1 means the drop lands on the parent index itself and not between its children. The
        // moved folder is then appended after inbox.
        QVERIFY(model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, model->index(0, 0)));
        QTRY_COMPARE(childNames(model.get(), model->index(0, 0)), (QStringList{QStringLiteral("inbox"), QStringLiteral("Shown Sub")}));

        const Item item = Store::instance()->addItem(inbox, message("m"));
        QMimeData items;
        items.setUrls({item.url()});
        // With CopyAction the mail stays in inbox as well, so both folders hold one in the end.
        QVERIFY(model->dropMimeData(&items, Qt::CopyAction, -1, 0, EntityTreeModel::modelIndexForCollection(model.get(), sub)));
        QTRY_COMPARE(Store::instance()->items(sub).size(), 1);
        QCOMPARE(Store::instance()->items(inbox).size(), 1);
    }

    // What a view sees removed is told apart: folders deleted for good, a
    // folder moved (its removal and insertion), and an ancestor that a
    // recursive filter stops keeping once the one match below it is gone
    // (the topmost such ancestor goes, with all below it).
    void deletionToldFromOtherRemovals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");

        // Only the topmost removed row is announced; sub goes with inbox without a line of its
        // own.
        QTest::newRow("folder with a subfolder deleted") << QStringLiteral("delete inbox") << QStringList{QStringLiteral("inbox: deleted")};
        QTest::newRow("folder moved") << QStringLiteral("move sub") << QStringList{QStringLiteral("Shown Sub: kept")};
        // With sub gone nothing below Work matches "Shown" any more, so the filter drops Work too,
        // but that folder still exists and must read as kept.
        QTest::newRow("the only match deleted, its ancestors no longer kept")
            << QStringLiteral("delete sub, filtered")
            << QStringList{QStringLiteral("Shown Sub: deleted"), QStringLiteral("Work: kept")};
    }

    void deletionToldFromOtherRemovals()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);

        QSortFilterProxyModel sorted;
        // With no filter text set every row passes, so the recursive filter takes effect only in
        // the row whose change ends in "filtered".
        sorted.setRecursiveFilteringEnabled(true);
        sorted.setSourceModel(model.get());
        if (change.endsWith(QLatin1String("filtered"))) {
            sorted.setFilterFixedString(QStringLiteral("Shown"));
        }
        // A second proxy on top, so isDeletingRows() has to find the answer through two layers.
        QSortFilterProxyModel shown;
        shown.setSourceModel(&sorted);
        // Every row mapped, as a view showing the whole tree has them.
        const std::function<void(const QModelIndex &)> mapAll = [&](const QModelIndex &parent) {
            // QSortFilterProxyModel builds its mappings on demand and announces no removals below
            // a parent it has not mapped, so without this visit the signal could stay out.
            for (int row = 0; row < shown.rowCount(parent); ++row) {
                mapAll(shown.index(row, 0, parent));
            }
        };
        mapAll(QModelIndex());
        QStringList seen;
        // The signal comes before the rows go, so their text can still be read, and
        // isDeletingRows() is asked while the removal is under way.
        connect(&shown, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex &parent, int first, int last) {
            for (int row = first; row <= last; ++row) {
                seen.append(shown.index(row, 0, parent).data().toString()
                            + (EntityTreeModel::isDeletingRows(&shown) ? QStringLiteral(": deleted") : QStringLiteral(": kept")));
            }
        });
        QVERIFY(!EntityTreeModel::isDeletingRows(&shown));

        Store *store = Store::instance();
        if (change.startsWith(QLatin1String("delete inbox"))) {
            QVERIFY(store->deleteCollection(inbox).isEmpty());
        } else if (change.startsWith(QLatin1String("delete sub"))) {
            QVERIFY(store->deleteCollection(sub).isEmpty());
        } else {
            Collection moved;
            QVERIFY(store->moveCollection(sub, account, moved).isEmpty());
        }
        QTRY_COMPARE(seen, expected);
        // The state must not linger once the removal is over; a null model counts as not deleting.
        QVERIFY(!EntityTreeModel::isDeletingRows(&shown));
        QVERIFY(!EntityTreeModel::isDeletingRows(nullptr));
    }

    // The store moves a folder's subfolders along (to the destination's
    // account) and announces only the folder: the model reads them as a
    // model built afresh does, also when more changes follow in that turn.
    void movedSubfoldersReadAsBuiltAfresh_data()
    {
        QTest::addColumn<QStringList>("changes");

        QTest::newRow("to another account") << QStringList{QStringLiteral("move inbox home")};
        QTest::newRow("within the account, below a newer folder") << QStringList{QStringLiteral("move inbox newer")};
        QTest::newRow("to another account and back in one turn") << QStringList{QStringLiteral("move inbox home"), QStringLiteral("move inbox newer")};
        QTest::newRow("to another account, then its subfolder out") << QStringList{QStringLiteral("move inbox home"), QStringLiteral("move sub account")};
        // sub has left inbox by the time inbox moves, so it has to stay with the first account.
        QTest::newRow("its subfolder out, then it to another account") << QStringList{QStringLiteral("move sub newer"), QStringLiteral("move inbox home")};
        QTest::newRow("to another account, then its subfolder renamed") << QStringList{QStringLiteral("move inbox home"), QStringLiteral("rename sub")};
        QTest::newRow("to another account, then its subfolder deleted") << QStringList{QStringLiteral("move inbox home"), QStringLiteral("delete sub")};
        QTest::newRow("a subfolder added, then to another account") << QStringList{QStringLiteral("add inbox"), QStringLiteral("move inbox home")};
        QTest::newRow("the account's top folder below the other account") << QStringList{QStringLiteral("move newer home"), QStringLiteral("move inbox newer")};
    }
    void movedSubfoldersReadAsBuiltAfresh()
    {
        QFETCH(QStringList, changes);
        Store *store = Store::instance();
        const Collection newer = store->addCollection(account, QStringLiteral("newer"));
        const Collection home = store->addResource(QStringLiteral("ombrel_pop3_resource_1"), QStringLiteral("Home"));
        // Waits until the two additions have arrived, so that from here on the changes of the row
        // are the only ones pending.
        QTRY_COMPARE(treeOf(model.get()), freshTree());
        const QHash<QString, Collection> folders{{QStringLiteral("inbox"), inbox}, {QStringLiteral("sub"), sub}, {QStringLiteral("newer"), newer},
                                                 {QStringLiteral("home"), home}, {QStringLiteral("account"), account}};
        for (const QString &change : std::as_const(changes)) {
            const QStringList words = change.split(QLatin1Char(' '));
            // Read anew from the store, as an earlier change of the same row may have moved this
            // folder.
            const Collection folder = store->collection(folders.value(words.at(1)).id());
            if (words.first() == QLatin1String("move")) {
                Collection moved;
                QCOMPARE(store->moveCollection(folder, folders.value(words.at(2)), moved), QString());
            } else if (words.first() == QLatin1String("rename")) {
                Collection renamed = folder;
                renamed.setName(QStringLiteral("renamed"));
                QCOMPARE(store->modifyCollection(renamed), QString());
            } else if (words.first() == QLatin1String("delete")) {
                QCOMPARE(store->deleteCollection(folder), QString());
            } else {
                QVERIFY(store->addCollection(folder, QStringLiteral("added")).isValid());
            }
        }
        // The changes were made without turning the loop, so they reach the model together in this
        // one turn.
        QCoreApplication::processEvents();
        QCOMPARE(treeOf(model.get()), freshTree());
        // sub may not have been announced itself, yet the account it names must be the one the
        // store has for it.
        QCOMPARE(EntityTreeModel::updatedCollection(model.get(), sub.id()).resource(), store->collection(sub.id()).resource());
    }

    void statisticsFollowItems()
    {
        Store::instance()->addItem(inbox, message("m"));
        QTRY_COMPARE(EntityTreeModel::updatedCollection(model.get(), inbox.id()).statistics().unreadCount(), 1);
    }

    // Folders added, renamed, moved, deleted and given mail in one turn, in
    // any order (a host storing a whole folder listing and changing some of
    // it before the model's next turn): every notification about a folder
    // added in that turn finds it in the model, a sorted proxy follows, and
    // the model ends as one built afresh.
    void changesOfOneTurn_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        // The seed fixes the sequence of changes, so a failing row can be repeated.
        for (const quint32 seed : {1u, 2u, 3u, 49u, 400u, 8000u}) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << 60;
        }
        QTest::newRow("a long listing") << 12u << 600;
    }
    void changesOfOneTurn()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        QRandomGenerator random(seed);
        Store *store = Store::instance();
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(model.get());
        sorted.setRecursiveFilteringEnabled(true);
        sorted.sort(0);
        // The proxy gets a tester too, as it must turn each change of the source into consistent
        // signals of its own.
        QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // What the model shows when the monitor speaks of a folder.
        QStringList missed;
        // Mismatches are collected and judged at the end: a QVERIFY in a lambda would leave only
        // the lambda, not the test.
        const auto shown = [this, &missed](const char *what, Collection::Id id, bool present) {
            if (EntityTreeModel::modelIndexForCollection(model.get(), Collection(id)).isValid() != present) {
                missed.append(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(id));
            }
        };
        // Qt calls slots in the order they were connected, and the model was given the monitor in
        // init(), before these connections.
        connect(monitor.get(), &Monitor::collectionAdded, this, [&](const Collection &c) {
            shown("added", c.id(), true);
        });
        connect(monitor.get(), &Monitor::collectionChanged, this, [&](const Collection &c) {
            shown("changed", c.id(), true);
        });
        connect(monitor.get(), &Monitor::collectionMoved, this, [&](const Collection &c) {
            shown("moved", c.id(), true);
        });
        connect(monitor.get(), &Monitor::collectionStatisticsChanged, this, [&](Collection::Id id) {
            shown("statistics of", id, true);
        });
        connect(monitor.get(), &Monitor::collectionRemoved, this, [&](const Collection &c) {
            shown("removed", c.id(), false);
        });

        const auto pick = [&] {
            const Collection::List all = store->collections();
            return all.at(random.bounded(int(all.size())));
        };
        int made = 0;
        for (int step = 0; step < steps; ++step) {
            const Collection folder = pick();
            // Top folders are neither moved nor deleted, so the account that adds fall back on
            // stays, and pick() always has something to choose from.
            const bool top = folder.parentCollection() == Collection::root();
            Collection result;
            switch (random.bounded(12)) {
            case 0: {
                Collection renamed = folder;
                renamed.setName(QStringLiteral("renamed %1").arg(step));
                store->modifyCollection(renamed);
                break;
            }
            case 1:
                if (!top) {
                    // The destination may be the folder itself or lie below it; whether the move
                    // went through is not looked at, as only the final state is compared.
                    store->moveCollection(folder, pick(), result);
                }
                break;
            case 2:
                if (!top) {
                    store->deleteCollection(folder);
                }
                break;
            case 3:
                store->addItem(folder, message("m"));
                break;
            // Eight of the twelve values land here, so 60 steps make about 40 adds. Of these two
            // in three go below the picked folder, the rest below the account.
            default:
                // Mostly adds, often several below the same folder.
                store->addCollection(random.bounded(3) ? folder : store->collection(account.id()), QStringLiteral("f%1").arg(++made));
            }
        }
        // The monitor passes everything on in its next turn.
        QCoreApplication::processEvents();
        QCOMPARE(treeOf(model.get()), freshTree());
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral(", "))));
        QCOMPARE(sortedTreeOf(&sorted), sortedTreeOf(model.get()));
    }

private:
    // A model's folders as lines "id name unread parent-id resource
    // chain-of-parents", each level in id order (a fresh model orders by id;
    // one that followed moves appends the moved folders). The chain is the
    // one the row's collection carries, with each parent's resource (the
    // parents' other fields are copies as of the row's last change).
    static QStringList treeOf(const QAbstractItemModel *source, const QModelIndex &parent = {})
    {
        QList<std::pair<Collection::Id, QModelIndex>> rows;
        for (int row = 0; row < source->rowCount(parent); ++row) {
            const QModelIndex index = source->index(row, 0, parent);
            rows.append({index.data(EntityTreeModel::CollectionIdRole).toLongLong(), index});
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
        QStringList lines;
        for (const auto &[id, index] : std::as_const(rows)) {
            const Collection collection = index.data(EntityTreeModel::CollectionRole).value<Collection>();
            QStringList chain;
            // The walk up ends at the root, id 0, or at an invalid parent.
            for (Collection above = collection.parentCollection(); above.isValid() && above.id() != 0; above = above.parentCollection()) {
                chain.append(QStringLiteral("%1:%2").arg(above.id()).arg(above.resource()));
            }
            // For a top row the parent index is invalid, its data an empty QVariant, and the
            // parent id comes out as 0. The last arg() call fills two places at once, so a "%"
            // sequence in the resource is not taken for a place marker.
            lines.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(id)
                             .arg(index.data().toString())
                             .arg(index.data(EntityTreeModel::UnreadCountRole).toLongLong())
                             .arg(parent.data(EntityTreeModel::CollectionIdRole).toLongLong())
                             .arg(collection.resource(), chain.join(QLatin1Char('/'))));
            // Children follow right after their parent's line, which makes the nesting part of
            // what is compared.
            lines += treeOf(source, index);
        }
        return lines;
    }
    // Sorting the lines of all levels together leaves only which folders are shown and with what
    // values, not the order of rows.
    static QStringList sortedTreeOf(const QAbstractItemModel *source)
    {
        QStringList lines = treeOf(source);
        lines.sort();
        return lines;
    }
    QStringList freshTree() const
    {
        Monitor fresh;
        fresh.setCollectionMonitored(Collection::root());
        // Nothing turns the event loop before the tree is written out, so the model must be
        // complete when its constructor returns.
        const EntityTreeModel built(&fresh);
        return treeOf(&built);
    }
};

TRAVIK_TEST_MAIN(EntityTreeModelTest)
#include "entitytreemodeltest.moc"
