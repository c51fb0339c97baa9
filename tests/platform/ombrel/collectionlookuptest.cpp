/*
 * Compares folder lookup by id with a plain visit of all rows, on the storage model and on proxies
 * stacked over it. A seeded run of random changes goes to the store, reaches the storage model
 * through the monitor once the event loop has turned, and is then checked in each model of the
 * stack. A second check puts a counting proxy between the storage model and a sorted one to show
 * that the lookup reads no ids. The tests share the one Store instance, which is therefore reset
 * before each.
 */
#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include "support/foldertree.h"
#include "support/testenvironment.h"

#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QTest>

#include <memory>
#include <vector>

using namespace Ombrel;

namespace
{
// Hides the folders whose name holds an "x", and with them everything below
// (unless a descendant is wanted and the filter is recursive).
class NameFilter : public QSortFilterProxyModel
{
public:
    // The test is on the original name, not the displayed one, so a rename can hide or show a
    // folder: "inbox1" is hidden, "lists2" is accepted.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        return !index.data(EntityTreeModel::OriginalCollectionNameRole).toString().contains(QLatin1Char('x'));
    }
};

// Every row of the model by its collection id, found by visiting them all.
void collectRows(const QAbstractItemModel *model, const QModelIndex &parent, QHash<Collection::Id, QModelIndex> &rows)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows.insert(index.data(EntityTreeModel::CollectionIdRole).toLongLong(), index);
        collectRows(model, index, rows);
    }
}

// The folder models stacked on the storage model, bottom first.
enum class Stack { Storage, Statistics, HiddenSubtrees, HiddenSubtreesSorted, KeptForDescendants, Rights };

// Returns the proxies bottom first and owning; the storage model stays with the caller, is the
// source of the lowest proxy, and has to outlive them. For Stack::Storage the result is empty.
std::vector<std::unique_ptr<QAbstractItemModel>> stackOn(EntityTreeModel *storage, Stack stack)
{
    std::vector<std::unique_ptr<QAbstractItemModel>> models;
    auto put = [&](std::unique_ptr<QAbstractProxyModel> proxy) {
        // The first proxy sits on the storage model, each later one on the proxy put before it, so
        // the order of the put() calls is the order of the layers.
        proxy->setSourceModel(models.empty() ? static_cast<QAbstractItemModel *>(storage) : models.back().get());
        models.push_back(std::move(proxy));
    };
    switch (stack) {
    case Stack::Storage:
        break;
    case Stack::Statistics:
        put(std::make_unique<StatisticsProxyModel>());
        break;
    case Stack::HiddenSubtrees:
        put(std::make_unique<NameFilter>());
        break;
    case Stack::HiddenSubtreesSorted: {
        put(std::make_unique<StatisticsProxyModel>());
        put(std::make_unique<NameFilter>());
        // Descending order puts rows in other places than in the source, so a lookup that carried
        // row numbers over unmapped would miss.
        auto order = std::make_unique<EntityOrderProxyModel>();
        order->sort(0, Qt::DescendingOrder);
        put(std::move(order));
        break;
    }
    case Stack::KeptForDescendants: {
        auto filter = std::make_unique<NameFilter>();
        // A hidden name such as "box3" now stays visible while something below it is accepted.
        filter->setRecursiveFilteringEnabled(true);
        put(std::move(filter));
        put(std::make_unique<StatisticsProxyModel>());
        break;
    }
    case Stack::Rights: {
        auto rights = std::make_unique<EntityRightsFilterModel>();
        rights->setAccessRights(Collection::CanCreateCollection);
        put(std::move(rights));
        put(std::make_unique<NameFilter>());
        break;
    }
    }
    return models;
}

void settle()
{
    // The monitor hands the store's changes on in later turns.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
}
}

class CollectionLookupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Events left over from the reset are handled here, before a test builds its monitor.
        Store::instance()->reset();
        QCoreApplication::processEvents();
    }

    // After random adds, moves, renames and deletes, looking folders up by
    // id (one or many at once) gives the rows that a visit of every row finds, in the storage
    // model and in each model stacked on it (none for a folder that is
    // gone, never was, or is hidden).
    void lookupMatchesAFullSearch_data()
    {
        QTest::addColumn<int>("stack");
        QTest::addColumn<quint32>("seed");
        const QList<std::pair<const char *, Stack>> stacks{
            {"storage model", Stack::Storage},
            {"statistics columns", Stack::Statistics},
            {"hidden subtrees", Stack::HiddenSubtrees},
            {"hidden subtrees, sorted", Stack::HiddenSubtreesSorted},
            {"parents kept for descendants", Stack::KeptForDescendants},
            {"rights filter", Stack::Rights},
        };
        for (const auto &[name, stack] : stacks) {
            for (quint32 seed : {1u, 7u, 49u}) {
                QTest::addRow("%s, seed %u", name, seed) << int(stack) << seed;
            }
        }
    }

    void lookupMatchesAFullSearch()
    {
        QFETCH(int, stack);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Store *store = Store::instance();
        const Collection account = store->addResource(QStringLiteral("ombrel_imap_resource_1"), QStringLiteral("Work"));
        QList<Collection::Id> live{account.id()};
        // 999999 stands for a folder that never was. Ids of deleted folders stay in this list,
        // unlike in live.
        QList<Collection::Id> everUsed{account.id(), 999999};
        int names = 0;
        auto newName = [&]() -> QString {
            // Three of the four stems hold an "x", so most folders fall to the name filter; the
            // running number keeps names distinct.
            static const QStringList stems{QStringLiteral("inbox"), QStringLiteral("xarchive"), QStringLiteral("lists"), QStringLiteral("box")};
            return stems.at(random.bounded(int(stems.size()))) + QString::number(++names);
        };
        auto add = [&] {
            const Collection parent = store->collection(live.at(random.bounded(int(live.size()))));
            const Collection::Rights rights = random.bounded(3) == 0 ? Collection::ReadOnly : Collection::AllRights;
            const Collection added = store->addCollection(parent, newName(), rights);
            live.append(added.id());
            everUsed.append(added.id());
        };
        // These folders exist before the model does, so the model has to read them when built; the
        // later ones reach it as changes.
        for (int i = 0; i < 25; ++i) {
            add();
        }

        Monitor monitor;
        monitor.setCollectionMonitored(Collection::root());
        EntityTreeModel storage(&monitor);
        const auto stacked = stackOn(&storage, Stack(stack));
        QList<const QAbstractItemModel *> models{&storage};
        for (const auto &model : stacked) {
            models.append(model.get());
        }

        for (int step = 0; step < 120; ++step) {
            const int kind = random.bounded(4);
            const Collection::Id id = live.at(random.bounded(int(live.size())));
            Collection chosen = store->collection(id);
            // The account is never renamed, moved or deleted; picking it means another add. So
            // live keeps at least one entry to pick from.
            if (kind == 0 || id == account.id()) {
                add();
            } else if (kind == 1) {
                Collection moved;
                // The destination can be any live folder, even the chosen one or one below it. The
                // outcome is not checked, since lookup and full visit must agree either way.
                store->moveCollection(chosen, store->collection(live.at(random.bounded(int(live.size())))), moved);
            } else if (kind == 2) {
                chosen.setName(newName());
                store->modifyCollection(chosen);
            } else {
                store->deleteCollection(chosen);
                // Deleting a folder takes those below it along, so the store is asked about each
                // id.
                live.removeIf([store](Collection::Id liveId) {
                    return !store->hasCollection(liveId);
                });
            }
            settle();
            for (const QAbstractItemModel *model : std::as_const(models)) {
                QHash<Collection::Id, QModelIndex> rows;
                collectRows(model, QModelIndex(), rows);
                // One at a time, and all at once.
                const QModelIndexList all = EntityTreeModel::modelIndexesForCollections(model, everUsed);
                QCOMPARE(all.size(), everUsed.size());
                for (qsizetype i = 0; i < everUsed.size(); ++i) {
                    const Collection::Id wanted = everUsed.at(i);
                    const QString where = QStringLiteral("step %1, folder %2 in %3").arg(step).arg(wanted).arg(QString::fromLatin1(model->metaObject()->className()));
                    // A folder that the visit did not find has no entry in rows, and value() then
                    // gives an invalid index, which is what the lookup must return as well.
                    QVERIFY2(EntityTreeModel::modelIndexForCollection(model, Collection(wanted)) == rows.value(wanted), qPrintable(where));
                    QVERIFY2(all.at(i) == rows.value(wanted), qPrintable(where));
                }
            }
        }
    }

    // Finding a folder reads no other row, however many there are.
    void lookupReadsNoRows()
    {
        Store *store = Store::instance();
        Collection parent = store->addResource(QStringLiteral("ombrel_imap_resource_1"), QStringLiteral("Work"));
        Collection last;
        for (int i = 0; i < 200; ++i) {
            // Every 20th folder goes below the previous 20th, the rest each below the one before:
            // folder 20 lies in folder 0, folder 21 in folder 20. Folder 199 ends up 29 levels
            // below the account.
            last = store->addCollection(i % 20 == 0 ? parent : last.isValid() ? last : parent, QStringLiteral("folder %1").arg(i));
            if (i % 20 == 0) {
                parent = last;
            }
        }
        Monitor monitor;
        monitor.setCollectionMonitored(Collection::root());
        EntityTreeModel storage(&monitor);
        TravikTest::IdReadCounter counter;
        counter.setSourceModel(&storage);
        EntityOrderProxyModel order;
        order.setSourceModel(&counter);
        order.sort(0);
        QVERIFY(EntityTreeModel::modelIndexForCollection(&order, last).isValid());
        QCOMPARE(EntityTreeModel::updatedCollection(&order, last.id()).id(), last.id());
        QVERIFY(!EntityTreeModel::modelIndexForCollection(&order, Collection(999999)).isValid());
        // Nothing resets the counter, so this covers attaching and sorting the proxy, the found
        // folder and the missing one.
        QCOMPARE(counter.idReads, 0);
    }
};

TRAVIK_TEST_MAIN(CollectionLookupTest)
#include "collectionlookuptest.moc"
