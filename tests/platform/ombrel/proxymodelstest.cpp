/*
 * Checks the proxies that filter the folder tree by rights, order it from configuration and add
 * statistics columns, along with the MIME type check for folders. Before each test or data row,
 * init fills the Store and builds a Monitor and an EntityTreeModel on it. Tests then change the
 * Store, and the changes reach the tree by way of the monitor as events are processed, so tests
 * wait or process events where they need the tree to have caught up. Two tests run random steps
 * from a seed and compare against a second way to get the same answer: a plain recomputation of
 * the order, or a statistics model behind another proxy.
 */
#include "ombrel/collectionjobs.h"
#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include "storetestutils.h"
#include "support/seeds.h"
#include "support/testenvironment.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <optional>

using namespace Ombrel;
using namespace OmbrelTest;

class ProxyModelsTest : public QObject
{
    Q_OBJECT
private:
    Collection account;
    Collection inbox;
    Collection readOnly;
    Collection deep;
    // Declared before the model, so that implicit destruction also takes the model down first, as
    // cleanup does.
    std::unique_ptr<Monitor> monitor;
    std::unique_ptr<EntityTreeModel> model;


    // Every index of the model as lines: position, parent, flags, children
    // and what the roles a view and the folder models read give.
    static QStringList rowsOf(const QAbstractItemModel *source, const QModelIndex &parent = {})
    {
        QStringList lines;
        // An invalid index, such as the parent of a top-level row, comes out as "-1/-1/0", because
        // its data converts to 0.
        const auto where = [](const QModelIndex &index) {
            return QStringLiteral("%1/%2/%3").arg(index.row()).arg(index.column()).arg(index.data(EntityTreeModel::CollectionIdRole).toLongLong());
        };
        for (int row = 0; row < source->rowCount(parent); ++row) {
            for (int column = 0; column < source->columnCount(parent); ++column) {
                const QModelIndex index = source->index(row, column, parent);
                QStringList roles;
                for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::TextAlignmentRole), int(EntityTreeModel::CollectionIdRole),
                                       int(EntityTreeModel::UnreadCountRole), int(EntityTreeModel::OriginalCollectionNameRole)}) {
                    roles.append(index.data(role).toString());
                }
                // The role texts go in last, so a percent sign in a folder name cannot be taken
                // for one of the placeholders.
                lines.append(QStringLiteral("%1 in %2 sibling %3 flags %4 children %5 %6 %7 [%8]")
                                 .arg(where(index), where(index.parent()), where(index.sibling(row, 0)))
                                 .arg(int(index.flags()))
                                 .arg(source->hasChildren(index))
                                 .arg(source->canFetchMore(index))
                                 .arg(source->rowCount(index))
                                 .arg(roles.join(QLatin1Char('|'))));
            }
            // Children are looked up under column 0 alone. The walk is depth first, with a row's
            // own cells listed before its children, so a folder in another place changes the list.
            lines += rowsOf(source, source->index(row, 0, parent));
        }
        return lines;
    }

    // The rows whose folder read in place, or whose flags, differ from the
    // folder the row gives through its data.
    static QStringList heldFolders(const QAbstractItemModel *source, const QModelIndex &parent = {})
    {
        QStringList wrong;
        for (int row = 0; row < source->rowCount(parent); ++row) {
            const QModelIndex index = source->index(row, 0, parent);
            const Collection given = index.data(EntityTreeModel::CollectionRole).value<Collection>();
            // The reference returned below may point into this optional, so it has to live as long
            // as held is used.
            std::optional<Collection> copy;
            const Collection &held = EntityTreeModel::collectionAt(index, copy);
            // Either of the two create rights makes a row a drop target. A folder with just
            // CanChangeItem must not accept drops.
            const bool dropEnabled = given.rights() & (Collection::CanCreateItem | Collection::CanCreateCollection);
            if (held.id() != given.id() || index.data(EntityTreeModel::CollectionIdRole).toLongLong() != given.id() || held.name() != given.name() || held.rights() != given.rights()
                || held.statistics() != given.statistics() || index.flags().testFlag(Qt::ItemIsDropEnabled) != dropEnabled) {
                wrong.append(QString::number(given.id()));
            }
            // Ids from deeper levels join the same list, so an empty result means that the whole
            // tree agrees.
            wrong += heldFolders(source, index);
        }
        return wrong;
    }

private Q_SLOTS:
    void init()
    {
        Store *store = Store::instance();
        store->reset();
        // Lets events left over from the reset run before the new folders and the new monitor
        // exist.
        QCoreApplication::processEvents();
        // The account Work gets three children: inbox with the default rights, the read-only
        // shared, and archive, where items can be changed but not created. The writable folder
        // sits below shared, which gives the rights filter a descendant worth keeping under a
        // parent that fails by itself.
        account = store->addResource(QStringLiteral("ombrel_imap_resource_1"), QStringLiteral("Work"));
        inbox = store->addCollection(account, QStringLiteral("inbox"));
        readOnly = store->addCollection(account, QStringLiteral("shared"), Collection::ReadOnly);
        deep = store->addCollection(readOnly, QStringLiteral("writable"), Collection::CanCreateItem);
        store->addCollection(account, QStringLiteral("archive"), Collection::CanChangeItem);
        monitor = std::make_unique<Monitor>();
        monitor->setAllMonitored();
        model = std::make_unique<EntityTreeModel>(monitor.get());
    }
    void cleanup()
    {
        // The model was given a plain pointer to the monitor, so it goes first.
        model.reset();
        monitor.reset();
    }

    void mimeTypeChecker_data()
    {
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("content");
        QTest::addColumn<bool>("isWanted");
        // An empty list of wanted types sets no restriction, so a folder of any content passes.
        QTest::newRow("nothing wanted") << QStringList{} << QStringList{QStringLiteral("text/directory")} << true;
        // One type in common is enough; the extra inode/directory does not count against the
        // folder.
        QTest::newRow("mail wanted") << QStringList{QStringLiteral("message/rfc822")} << QStringList{QStringLiteral("inode/directory"), QStringLiteral("message/rfc822")} << true;
        QTest::newRow("contacts only") << QStringList{QStringLiteral("message/rfc822")} << QStringList{QStringLiteral("text/directory")} << false;
    }
    void mimeTypeChecker()
    {
        QFETCH(QStringList, wanted);
        QFETCH(QStringList, content);
        QFETCH(bool, isWanted);
        MimeTypeChecker checker;
        checker.setWantedMimeTypes(wanted);
        Collection collection(1);
        collection.setContentMimeTypes(content);
        QCOMPARE(checker.isWantedCollection(collection), isWanted);
    }

    // Rows with none of the rights go unless a descendant has them; those kept
    // for a descendant are neither enabled nor selectable.
    void rightsFilter()
    {
        EntityRightsFilterModel filter;
        filter.setSourceModel(model.get());
        // Attached before the rights are set, so the tester also watches the row changes that the
        // new filter causes and reports them as test failures.
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.setAccessRights(Collection::CanCreateItem | Collection::CanCreateCollection);
        const QModelIndex work = filter.index(0, 0);
        // The two rights are alternatives: writable has just CanCreateItem and passes, which keeps
        // shared in the tree. Archive has neither right and no children, so it goes.
        QCOMPARE(childNames(&filter, work), (QStringList{QStringLiteral("inbox"), QStringLiteral("shared")}));
        const QModelIndex shared = filter.index(1, 0, work);
        QVERIFY(!(filter.flags(shared) & Qt::ItemIsEnabled));
        QVERIFY(filter.flags(filter.index(0, 0, shared)) & Qt::ItemIsEnabled);
        QVERIFY(EntityTreeModel::modelIndexForCollection(&filter, deep).isValid());
        // ReadOnly as the required rights asks for nothing, so archive returns and all three
        // folders show.
        filter.setAccessRights(Collection::ReadOnly);
        QCOMPARE(childNames(&filter, filter.index(0, 0)).size(), 3);
    }

    void orderFromConfiguration()
    {
        auto config = ZvSharedConfig::openConfig(QStringLiteral("ombrelordertestrc"));
        ZvConfigGroup group(config, QStringLiteral("CollectionTreeOrder"));
        // A level is stored under the id of its parent, as a list of "c" plus folder id in the
        // wanted order. Archive is left out on purpose, to show that an unlisted folder comes
        // after the listed ones.
        group.writeEntry(QString::number(account.id()), QStringList{QStringLiteral("c%1").arg(readOnly.id()), QStringLiteral("c%1").arg(inbox.id())});
        EntityOrderProxyModel order;
        order.setSourceModel(model.get());
        order.setOrderConfig(group);
        order.sort(0);
        QCOMPARE(childNames(&order, order.index(0, 0)), (QStringList{QStringLiteral("shared"), QStringLiteral("inbox"), QStringLiteral("archive")}));

        order.clearTreeOrder();
        // With no stored order left, the level falls back to order by name.
        QCOMPARE(childNames(&order, order.index(0, 0)), (QStringList{QStringLiteral("archive"), QStringLiteral("inbox"), QStringLiteral("shared")}));
        order.saveOrder();
        // Saving writes the level as it is shown, so archive now has an entry too, where the list
        // written above had two.
        QCOMPARE(group.readEntry(QString::number(account.id()), QStringList()).size(), 3);
    }

    // The stored order read once per level gives the order a full read of
    // the configuration gives, whatever changes the folders and the stored
    // order: this model saving it, a level cleared, another writer of the
    // same configuration, the file read again.
    void storedOrderFollowsChanges_data()
    {
        TravikTest::addSeedRowsUpTo(8);
    }
    void storedOrderFollowsChanges()
    {
        QFETCH(quint32, seed);
        // The seed fixes the sequence of random draws, so a failing row can be run again with the
        // same choices.
        QRandomGenerator random(seed);
        Store *store = Store::instance();
        const QString file = QStringLiteral("ombrelorderchangesrc");
        ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(file, ZvConfig::SimpleConfig);
        // The file outlives a data row, so an order stored by an earlier seed would carry over
        // into this one if the group were not deleted and synced.
        config->deleteGroup(QStringLiteral("CollectionTreeOrder"));
        config->sync();
        ZvConfigGroup group(config, QStringLiteral("CollectionTreeOrder"));
        EntityOrderProxyModel order;
        order.setSourceModel(model.get());
        order.setOrderConfig(group);
        order.sort(0);
        int names = 0;

        const auto pick = [&random](const Collection::List &list) {
            // The list must not be empty. Lists from folders(true) never are here, because the
            // steps delete and move just what folders(false) gives, and that leaves out the
            // account.
            return list.at(int(random.bounded(qsizetype(list.size()))));
        };
        const auto folders = [store](bool withAccount) {
            Collection::List list;
            for (const Collection &collection : store->collections()) {
                if (collection.id() != 0 && (withAccount || collection.parentCollection().id() != 0)) {
                    list.append(collection);
                }
            }
            return list;
        };
        // A level's stored list: its folders shuffled, some left out, an
        // entry of a folder elsewhere and one no folder has.
        const auto shuffledLevel = [&](const Collection &parent) {
            QStringList entries;
            for (const Collection &child : store->childCollections(parent.id())) {
                if (random.bounded(4) != 0) {
                    entries.append(QStringLiteral("c%1").arg(child.id()));
                }
            }
            // The pick is from all folders, so it may also repeat one of this level. The earlier
            // entry then counts, as indexOf in expected finds the first.
            entries.append(QStringLiteral("c%1").arg(pick(folders(true)).id()));
            // For folder 12 this gives "c012". It holds the digits of a real id but must match no
            // folder, since entries are compared as text.
            entries.append(QStringLiteral("c0%1").arg(pick(folders(true)).id()));
            std::shuffle(entries.begin(), entries.end(), random);
            return entries;
        };
        // What a full read of the stored order gives for each level.
        const std::function<QStringList(const QModelIndex &, const QString &)> expected = [&](const QModelIndex &parent, const QString &prefix) {
            // An invalid parent stands for the top level, whose order is stored under the id of
            // the root collection.
            const Collection parentCollection = parent.isValid() ? parent.data(EntityTreeModel::CollectionRole).value<Collection>() : Collection::root();
            const QStringList stored = ZvConfigGroup(config, QStringLiteral("CollectionTreeOrder")).readEntry(QString::number(parentCollection.id()), QStringList());
            QList<std::pair<qsizetype, QString>> children;
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex child = model->index(row, 0, parent);
                // With "c5", "c3" stored and folders 3, 4 and 5 present, the positions are 1, 2
                // and 0, so the level reads 5, 3, 4. Unlisted folders share the position after the
                // end, and the pair comparison then sorts them by name.
                const qsizetype position = stored.indexOf(QStringLiteral("c%1").arg(child.data(EntityTreeModel::CollectionIdRole).toLongLong()));
                children.append({position < 0 ? stored.size() : position, child.data().toString()});
            }
            std::sort(children.begin(), children.end());
            QStringList paths;
            for (const auto &[position, name] : std::as_const(children)) {
                Q_UNUSED(position)
                paths.append(prefix + name);
                // Sorting lost the row, so the folder is found again by its name among its
                // siblings. This needs names that are unique within a level.
                const QModelIndex source = model->match(model->index(0, 0, parent), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0);
                paths.append(expected(source, prefix + name + QLatin1Char('/')));
            }
            return paths;
        };
        // Walks the proxy in the order it shows and builds paths in the same form as expected, so
        // the two lists can be compared directly.
        const std::function<QStringList(const QModelIndex &, const QString &)> shown = [&](const QModelIndex &parent, const QString &prefix) {
            QStringList paths;
            for (int row = 0; row < order.rowCount(parent); ++row) {
                const QModelIndex child = order.index(row, 0, parent);
                paths.append(prefix + child.data().toString());
                paths.append(shown(child, prefix + child.data().toString() + QLatin1Char('/')));
            }
            return paths;
        };
        // Comparing counts tells when added and deleted folders have arrived. A rename or a move
        // leaves the count as it was, which is why the loop also processes events before it
        // compares.
        const auto modelFollowsStore = [&] {
            qsizetype rows = 0;
            const std::function<void(const QModelIndex &)> count = [&](const QModelIndex &parent) {
                for (int row = 0; row < model->rowCount(parent); ++row) {
                    ++rows;
                    count(model->index(row, 0, parent));
                }
            };
            count(QModelIndex());
            return rows == folders(true).size();
        };

        for (int step = 0; step < 60; ++step) {
            QString done;
            Collection folder = folders(false).isEmpty() ? Collection() : pick(folders(false));
            // Once no folder is left below the account, the step is forced to case 0, which adds
            // one again.
            switch (folder.isValid() ? random.bounded(9) : 0) {
            case 0: {
                Collection added;
                added.setParentCollection(pick(folders(true)));
                // The counter stays below 100 in 60 steps, so the last two digits keep names
                // unique: a draw of 417 with counter 7 gives "f41707". The random front part
                // spreads new names over the name order.
                added.setName(QStringLiteral("f%1").arg(random.bounded(1000) * 100 + ++names));
                done = QStringLiteral("add: ") + store->createCollection(added);
                break;
            }
            case 1:
                done = QStringLiteral("delete: ") + store->deleteCollection(folder);
                break;
            case 2:
                folder.setName(QStringLiteral("f%1").arg(random.bounded(1000) * 100 + ++names));
                done = QStringLiteral("rename: ") + store->modifyCollection(folder);
                break;
            case 3: {
                Collection moved;
                // The target may be the folder itself or one beneath it. Whatever comes of the
                // move, the check below reads the tree as it then stands, and the returned text is
                // kept for the warning.
                done = QStringLiteral("move: ") + store->moveCollection(folder, pick(folders(true)), moved);
                break;
            }
            case 4:
                done = QStringLiteral("saved by the model");
                // Writes the order now shown; expected then reads the same entries back from the
                // configuration.
                order.saveOrder();
                break;
            case 5: {
                const Collection parent = pick(folders(true));
                done = QStringLiteral("level written by another writer");
                // Goes through the shared config object but past the proxy, so invalidate is
                // needed to make the proxy sort again.
                ZvConfigGroup(config, QStringLiteral("CollectionTreeOrder")).writeEntry(QString::number(parent.id()), shuffledLevel(parent));
                order.invalidate();
                break;
            }
            case 6: {
                const Collection parent = pick(folders(true));
                done = QStringLiteral("file written by another process, read again");
                // A separate config object on the same file plays the other process. Its sync has
                // to come before the reparse, or the shared object would not find the new entry in
                // the file.
                ZvConfig other(file, ZvConfig::SimpleConfig);
                ZvConfigGroup(&other, QStringLiteral("CollectionTreeOrder")).writeEntry(QString::number(parent.id()), shuffledLevel(parent));
                other.sync();
                config->reparseConfiguration();
                order.invalidate();
                break;
            }
            case 7: {
                done = QStringLiteral("level cleared");
                // The index is looked up in the order proxy, not in the source model, because
                // clearOrder belongs to the proxy.
                const QModelIndex level = EntityTreeModel::modelIndexForCollection(&order, pick(folders(true)));
                order.clearOrder(level);
                break;
            }
            default:
                done = random.bounded(2) ? QStringLiteral("tree order cleared") : QStringLiteral("other group changed");
                // The label drawn above also chooses the action: "tree order cleared" starts with
                // t, the other does not.
                if (done.startsWith(QLatin1Char('t'))) {
                    order.clearTreeOrder();
                } else {
                    // A change outside the order group must leave the order alone, even after
                    // invalidate. The step number makes the value differ each time.
                    config->group(QStringLiteral("Other")).writeEntry(QStringLiteral("key"), step);
                    order.invalidate();
                }
                break;
            }
            QTRY_VERIFY(modelFollowsStore());
            QCoreApplication::processEvents();
            const QStringList full = expected(QModelIndex(), QString());
            const QStringList rows = shown(QModelIndex(), QString());
            if (rows != full) {
                // The step and its action are printed on a mismatch alone; together with the seed
                // of the row they lead back to the change that caused it.
                qWarning() << "step" << step << done;
            }
            QCOMPARE(rows, full);
        }
    }

    // The extra columns stay consistent while the tree changes.
    void statisticsColumns()
    {
        StatisticsProxyModel statistics;
        statistics.setSourceModel(model.get());
        QAbstractItemModelTester tester(&statistics, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The folder column of the tree plus three extra ones; column 1 holds the unread count and
        // column 2 the total.
        QCOMPARE(statistics.columnCount(), 4);
        QCOMPARE(statistics.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Unread"));
        Store::instance()->addItem(inbox, message("a"));
        // The \SEEN flag makes this message read, so inbox ends with one unread message out of
        // two.
        Store::instance()->addItem(inbox, message("b"), {"\\SEEN"});
        const QModelIndex inboxIndex = EntityTreeModel::modelIndexForCollection(&statistics, inbox);
        // Counts reach the model with later events, so the first comparison has to retry.
        QTRY_COMPARE(statistics.index(inboxIndex.row(), 1, inboxIndex.parent()).data().toLongLong(), 1);
        QCOMPARE(statistics.index(inboxIndex.row(), 2, inboxIndex.parent()).data().toLongLong(), 2);
        // An index in an extra column must report the same parent as its row's first column, or
        // views would see a broken tree.
        QCOMPARE(statistics.index(inboxIndex.row(), 2, inboxIndex.parent()).parent(), inboxIndex.parent());
        QVERIFY(inboxIndex.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Unread: 1")));

        // The folder has to leave shared before shared is deleted. It then sits below inbox, so
        // the account keeps just inbox and archive as children.
        QVERIFY(succeeds(new CollectionMoveJob(deep, inbox)));
        QVERIFY(succeeds(new CollectionDeleteJob(readOnly)));
        QTRY_COMPARE(childNames(&statistics, statistics.index(0, 0)), (QStringList{QStringLiteral("inbox"), QStringLiteral("archive")}));
        statistics.setExtraColumnsEnabled(false);
        QCOMPARE(statistics.columnCount(), 1);
    }

    // A statistics model directly on the folder tree reads the tree's rows
    // itself; one on another model goes through that model. Both answer
    // alike, and the tree's flags and the folders read in place stay those
    // of the folders the tree holds, while folders come, change and go.
    void statisticsReadTheTreeAsItStands_data()
    {
        TravikTest::addSeedRows({1u, 7u, 53u, 2026u});
    }
    void statisticsReadTheTreeAsItStands()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Store *store = Store::instance();
        StatisticsProxyModel direct;
        // Set straight on the tree, while the other statistics model gets an identity proxy in
        // between. The proxy changes nothing, so a difference between the two can come just from
        // how they read the tree.
        direct.setSourceModel(model.get());
        QIdentityProxyModel between;
        between.setSourceModel(model.get());
        StatisticsProxyModel onAnother;
        onAnother.setSourceModel(&between);
        QAbstractItemModelTester tester(&direct, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The middle two make a folder a drop target and the outer two do not, so a change of
        // rights can flip the flag that heldFolders checks.
        const std::array<Collection::Rights, 4> rights{Collection::ReadOnly, Collection::CanCreateItem, Collection::CanCreateCollection,
                                                       Collection::CanChangeItem | Collection::CanDeleteItem};
        const auto pick = [&] {
            const Collection::List all = store->collections();
            return all.at(random.bounded(int(all.size())));
        };
        int made = 0;
        for (int step = 0; step < 80; ++step) {
            const Collection folder = pick();
            // Folders directly below the root are neither moved nor deleted, so pick keeps having
            // something to choose from. They can still be renamed or given other rights.
            const bool top = folder.parentCollection() == Collection::root();
            Collection changed = folder;
            Collection moved;
            switch (random.bounded(8)) {
            case 0:
                changed.setName(QStringLiteral("renamed %1").arg(step));
                store->modifyCollection(changed);
                break;
            case 1:
            case 2:
                changed.setRights(rights.at(random.bounded(int(rights.size()))));
                store->modifyCollection(changed);
                break;
            case 3:
                if (!top) {
                    store->moveCollection(folder, pick(), moved);
                }
                break;
            case 4:
                if (!top) {
                    store->deleteCollection(folder);
                }
                break;
            case 5:
                store->addItem(folder, message("m"));
                break;
            default:
                // Draws 6 and 7 both land here, so additions are drawn twice as often as deletions
                // and the tree tends to grow.
                store->addCollection(folder, QStringLiteral("f%1").arg(++made), rights.at(random.bounded(int(rights.size()))));
            }
            // Now and then the monitor's turn; changes also pile up.
            if (random.bounded(3) == 0) {
                QCoreApplication::processEvents();
            }
            // Compared even when changes are still waiting. The tree may then lag behind the
            // store, but both models must show the same state of the tree, and the folders read in
            // place must match it.
            QCOMPARE(rowsOf(&direct), rowsOf(&onAnother));
            QCOMPARE(heldFolders(model.get()), QStringList());
            QCOMPARE(heldFolders(&direct), QStringList());
            // The folder must also come out right for an index of a plain proxy, not just for one
            // of the tree or of the statistics model.
            QCOMPARE(heldFolders(&between), QStringList());
        }
        // Changes from the last steps may still be waiting, so they are delivered and the result
        // is compared once more.
        QCoreApplication::processEvents();
        QCOMPARE(rowsOf(&direct), rowsOf(&onAnother));
        QCOMPARE(heldFolders(&direct), QStringList());
    }
};

TRAVIK_TEST_MAIN(ProxyModelsTest)
#include "proxymodelstest.moc"
