#include "ombrel/collectionjobs.h"
#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include "storetestutils.h"
#include "support/testenvironment.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include <QAbstractItemModelTester>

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
    std::unique_ptr<Monitor> monitor;
    std::unique_ptr<EntityTreeModel> model;


private Q_SLOTS:
    void init()
    {
        Store *store = Store::instance();
        store->reset();
        QCoreApplication::processEvents();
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
        model.reset();
        monitor.reset();
    }

    void mimeTypeChecker_data()
    {
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("content");
        QTest::addColumn<bool>("isWanted");
        QTest::newRow("nothing wanted") << QStringList{} << QStringList{QStringLiteral("text/directory")} << true;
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
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.setAccessRights(Collection::CanCreateItem | Collection::CanCreateCollection);
        const QModelIndex work = filter.index(0, 0);
        QCOMPARE(childNames(&filter, work), (QStringList{QStringLiteral("inbox"), QStringLiteral("shared")}));
        const QModelIndex shared = filter.index(1, 0, work);
        QVERIFY(!(filter.flags(shared) & Qt::ItemIsEnabled));
        QVERIFY(filter.flags(filter.index(0, 0, shared)) & Qt::ItemIsEnabled);
        QVERIFY(EntityTreeModel::modelIndexForCollection(&filter, deep).isValid());
        filter.setAccessRights(Collection::ReadOnly);
        QCOMPARE(childNames(&filter, filter.index(0, 0)).size(), 3);
    }

    void orderFromConfiguration()
    {
        auto config = ZvSharedConfig::openConfig(QStringLiteral("ombrelordertestrc"));
        ZvConfigGroup group(config, QStringLiteral("CollectionTreeOrder"));
        group.writeEntry(QString::number(account.id()), QStringList{QStringLiteral("c%1").arg(readOnly.id()), QStringLiteral("c%1").arg(inbox.id())});
        EntityOrderProxyModel order;
        order.setSourceModel(model.get());
        order.setOrderConfig(group);
        order.sort(0);
        QCOMPARE(childNames(&order, order.index(0, 0)), (QStringList{QStringLiteral("shared"), QStringLiteral("inbox"), QStringLiteral("archive")}));

        order.clearTreeOrder();
        QCOMPARE(childNames(&order, order.index(0, 0)), (QStringList{QStringLiteral("archive"), QStringLiteral("inbox"), QStringLiteral("shared")}));
        order.saveOrder();
        QCOMPARE(group.readEntry(QString::number(account.id()), QStringList()).size(), 3);
    }

    // The extra columns stay consistent while the tree changes.
    void statisticsColumns()
    {
        StatisticsProxyModel statistics;
        statistics.setSourceModel(model.get());
        QAbstractItemModelTester tester(&statistics, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(statistics.columnCount(), 4);
        QCOMPARE(statistics.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Unread"));
        Store::instance()->addItem(inbox, message("a"));
        Store::instance()->addItem(inbox, message("b"), {"\\SEEN"});
        const QModelIndex inboxIndex = EntityTreeModel::modelIndexForCollection(&statistics, inbox);
        QTRY_COMPARE(statistics.index(inboxIndex.row(), 1, inboxIndex.parent()).data().toLongLong(), 1);
        QCOMPARE(statistics.index(inboxIndex.row(), 2, inboxIndex.parent()).data().toLongLong(), 2);
        QCOMPARE(statistics.index(inboxIndex.row(), 2, inboxIndex.parent()).parent(), inboxIndex.parent());
        QVERIFY(inboxIndex.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Unread: 1")));

        QVERIFY(succeeds(new CollectionMoveJob(deep, inbox)));
        QVERIFY(succeeds(new CollectionDeleteJob(readOnly)));
        QTRY_COMPARE(childNames(&statistics, statistics.index(0, 0)), (QStringList{QStringLiteral("inbox"), QStringLiteral("archive")}));
        statistics.setExtraColumnsEnabled(false);
        QCOMPARE(statistics.columnCount(), 1);
    }
};

TRAVIK_TEST_MAIN(ProxyModelsTest)
#include "proxymodelstest.moc"
