#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include "storetestutils.h"
#include "support/testenvironment.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSortFilterProxyModel>

using namespace Ombrel;
using namespace OmbrelTest;

class EntityTreeModelTest : public QObject
{
    Q_OBJECT
private:
    Collection account;
    Collection inbox;
    Collection sub;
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
        shown.attribute<EntityDisplayAttribute>(Collection::AddIfMissing)->setDisplayName(QStringLiteral("Shown Sub"));
        sub = store->addCollection(shown);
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
        for (const QAbstractItemModel *m : {static_cast<const QAbstractItemModel *>(model.get()), static_cast<const QAbstractItemModel *>(&proxy)}) {
            const QModelIndex found = EntityTreeModel::modelIndexForCollection(m, sub);
            QVERIFY(found.isValid());
            QCOMPARE(found.model(), m);
            QCOMPARE(found.data(267).value<Collection>().id(), sub.id());
            QCOMPARE(EntityTreeModel::updatedCollection(m, sub.id()).displayName(), QStringLiteral("Shown Sub"));
            QVERIFY(!EntityTreeModel::modelIndexForCollection(m, Collection(999)).isValid());
            QVERIFY(!EntityTreeModel::updatedCollection(m, Collection::Id(999)).isValid());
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
        QTRY_COMPARE(childNames(model.get(), model->index(0, 0)), (QStringList{QStringLiteral("inbox"), QStringLiteral("archive")}));

        Collection renamed = Store::instance()->collection(inbox.id());
        renamed.setName(QStringLiteral("INBOX"));
        QVERIFY(succeeds(new CollectionModifyJob(renamed)));
        QTRY_COMPARE(EntityTreeModel::updatedCollection(model.get(), inbox.id()).name(), QStringLiteral("INBOX"));

        const Collection archive = Store::instance()->childCollections(account.id()).last();
        QVERIFY(succeeds(new CollectionMoveJob(sub, archive)));
        QTRY_COMPARE(childNames(model.get(), EntityTreeModel::modelIndexForCollection(model.get(), archive)), QStringList{QStringLiteral("Shown Sub")});
        QCOMPARE(model->rowCount(EntityTreeModel::modelIndexForCollection(model.get(), inbox)), 0);

        QVERIFY(succeeds(new CollectionDeleteJob(archive)));
        QTRY_COMPARE(childNames(model.get(), model->index(0, 0)), QStringList{QStringLiteral("INBOX")});
        QVERIFY(!EntityTreeModel::modelIndexForCollection(model.get(), sub).isValid());
    }

    void dragAndDrop()
    {
        const QModelIndex subIndex = EntityTreeModel::modelIndexForCollection(model.get(), sub);
        std::unique_ptr<QMimeData> data(model->mimeData({subIndex}));
        QCOMPARE(Collection::fromUrl(data->urls().value(0)), sub);
        QVERIFY(model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, model->index(0, 0)));
        QTRY_COMPARE(childNames(model.get(), model->index(0, 0)), (QStringList{QStringLiteral("inbox"), QStringLiteral("Shown Sub")}));

        const Item item = Store::instance()->addItem(inbox, message("m"));
        QMimeData items;
        items.setUrls({item.url()});
        QVERIFY(model->dropMimeData(&items, Qt::CopyAction, -1, 0, EntityTreeModel::modelIndexForCollection(model.get(), sub)));
        QTRY_COMPARE(Store::instance()->items(sub).size(), 1);
        QCOMPARE(Store::instance()->items(inbox).size(), 1);
    }

    void statisticsFollowItems()
    {
        Store::instance()->addItem(inbox, message("m"));
        QTRY_COMPARE(EntityTreeModel::updatedCollection(model.get(), inbox.id()).statistics().unreadCount(), 1);
    }
};

TRAVIK_TEST_MAIN(EntityTreeModelTest)
#include "entitytreemodeltest.moc"
