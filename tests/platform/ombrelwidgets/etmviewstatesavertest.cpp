#include "ombrelwidgets/etmviewstatesaver.h"

#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include "support/foldertree.h"
#include "support/testenvironment.h"

#include <QIdentityProxyModel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace Ombrel;

namespace
{
// Hides the folders whose name holds "hidden" while hiding is on, and with
// them everything below.
class NameFilter : public QSortFilterProxyModel
{
public:
    void setHiding(bool hiding)
    {
        m_hiding = hiding;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        return !m_hiding || !index.data(EntityTreeModel::OriginalCollectionNameRole).toString().contains(QLatin1String("hidden"));
    }

private:
    bool m_hiding = false;
};

// Counts besides how often the row of one folder is mapped up from the
// storage model.
class Counter : public TravikTest::IdReadCounter
{
public:
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override
    {
        if (!m_inside && sourceIndex.isValid() && sourceIndex.data(EntityTreeModel::CollectionIdRole).toLongLong() == watched) {
            ++watchedMaps;
        }
        return QIdentityProxyModel::mapFromSource(sourceIndex);
    }
    // These map rows up too, for the filter on top, and are not counted.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        const QScopedValueRollback<bool> inside(m_inside, true);
        return QIdentityProxyModel::index(row, column, parent);
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        const QScopedValueRollback<bool> inside(m_inside, true);
        return QIdentityProxyModel::parent(child);
    }
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override
    {
        const QScopedValueRollback<bool> inside(m_inside, true);
        return QIdentityProxyModel::sibling(row, column, index);
    }
    mutable bool m_inside = false;
    mutable int watchedMaps = 0;
    Collection::Id watched = -1;
};

// Counts how often the rows of a folder without subfolders are asked for:
// a sorting proxy above maps a folder whose rows it is asked for.
class LeafRowCounter : public QIdentityProxyModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        const int rows = QIdentityProxyModel::rowCount(parent);
        if (parent.isValid() && rows == 0) {
            ++leafRowCounts;
        }
        return rows;
    }
    mutable int leafRowCounts = 0;
};
}

class ETMViewStateSaverTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Store *store = Store::instance();
        store->reset();
        QCoreApplication::processEvents();
        m_folders.clear();
        const Collection work = store->addResource(QStringLiteral("ombrel_imap_resource_1"), QStringLiteral("Work"));
        m_folders.insert(QStringLiteral("Work"), work);
        for (const QString &path : {QStringLiteral("Work/inbox"), QStringLiteral("Work/inbox/a"), QStringLiteral("Work/lists"),
                                    QStringLiteral("Work/lists/c"), QStringLiteral("Work/lists/c/d"), QStringLiteral("Work/hidden"),
                                    QStringLiteral("Work/hidden/e"), QStringLiteral("Work/hidden/e/f")}) {
            add(path);
        }
        m_monitor = std::make_unique<Monitor>();
        m_monitor->setCollectionMonitored(Collection::root());
        m_model = std::make_unique<EntityTreeModel>(m_monitor.get());
    }
    void cleanup()
    {
        m_model.reset();
        m_monitor.reset();
    }

    // What a restore expands and makes current: what was there and is
    // there again, at once or as it arrives; not what is gone.
    void restore_data()
    {
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("listedLater");
        QTest::addColumn<bool>("hiddenFirst");
        QTest::addColumn<QStringList>("expected");

        const QStringList all{QStringLiteral("Work"), QStringLiteral("Work/lists"), QStringLiteral("Work/lists/c"), QStringLiteral("Work/hidden/e")};
        QTest::newRow("all there") << all << QStringLiteral("Work/lists/c/d") << QStringList() << false << all;
        // Scrolling to the current folder opens its parents.
        QTest::newRow("parents hidden until the restore is under way")
            << all << QStringLiteral("Work/hidden/e/f") << QStringList() << true
            << QStringList{QStringLiteral("Work"), QStringLiteral("Work/lists"), QStringLiteral("Work/lists/c"), QStringLiteral("Work/hidden"),
                           QStringLiteral("Work/hidden/e")};
        const QStringList later{QStringLiteral("Work/new"), QStringLiteral("Work/new/deeper"), QStringLiteral("Work/new/deeper/deepest")};
        QTest::newRow("listed by the host later, in one turn")
            << QStringList{QStringLiteral("Work"), QStringLiteral("Work/new"), QStringLiteral("Work/new/deeper")} << QStringLiteral("Work/new/deeper/deepest")
            << later << false << QStringList{QStringLiteral("Work"), QStringLiteral("Work/new"), QStringLiteral("Work/new/deeper")};
    }

    void restore()
    {
        QFETCH(QStringList, expanded);
        QFETCH(QString, current);
        QFETCH(QStringList, listedLater);
        QFETCH(bool, hiddenFirst);
        QFETCH(QStringList, expected);

        // Folders the model has not heard of yet: the store tells it on a
        // later turn.
        for (const QString &path : std::as_const(listedLater)) {
            add(path);
        }
        NameFilter filter;
        filter.setSourceModel(m_model.get());
        filter.setHiding(hiddenFirst);
        QTreeView view;
        view.setModel(&filter);

        QStringList keys;
        for (const QString &path : std::as_const(expanded)) {
            keys.append(key(path));
        }
        // Stored folders that are gone never come back and hold nothing up.
        keys.append(QStringLiteral("c999998"));
        QPointer<ETMViewStateSaver> saver = new ETMViewStateSaver;
        saver->setView(&view);
        saver->restoreExpanded(keys);
        saver->restoreCurrentItem(key(current));
        saver->restoreSelection({key(current), QStringLiteral("c999999")});
        if (hiddenFirst) {
            filter.setHiding(false);
        }
        QTRY_VERIFY(view.currentIndex().isValid());
        QCOMPARE(view.currentIndex(), EntityTreeModel::modelIndexForCollection(&filter, m_folders.value(current)));
        QCOMPARE(TravikTest::expandedFolderPaths(&view), expected);
        QCOMPARE(view.selectionModel()->selectedRows(), QModelIndexList{view.currentIndex()});
        QVERIFY(saver);
    }

    // The keys of the expanded folders the view shows, depth first, also
    // those without subfolders (expanding everything expands them too);
    // not those below a collapsed or hidden folder. The rows of a folder
    // without subfolders are never asked for. Folders the store adds after
    // everything was expanded and the user opens are listed, also below a
    // folder that had no subfolders until then.
    void expansionKeys_data()
    {
        QTest::addColumn<QStringList>("collapsed");
        QTest::addColumn<bool>("hiding");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("expected");

        const QStringList everything{QStringLiteral("Work"),         QStringLiteral("Work/inbox"),     QStringLiteral("Work/inbox/a"),
                                     QStringLiteral("Work/lists"),   QStringLiteral("Work/lists/c"),   QStringLiteral("Work/lists/c/d"),
                                     QStringLiteral("Work/hidden"),  QStringLiteral("Work/hidden/e"),  QStringLiteral("Work/hidden/e/f")};
        const QStringList shown = everything.mid(0, 6);
        QTest::newRow("everything expanded") << QStringList() << false << QStringList() << everything;
        QTest::newRow("below a collapsed folder")
            << QStringList{QStringLiteral("Work/lists"), QStringLiteral("Work/hidden/e")} << false << QStringList()
            << QStringList{QStringLiteral("Work"), QStringLiteral("Work/inbox"), QStringLiteral("Work/inbox/a"), QStringLiteral("Work/hidden")};
        QTest::newRow("below a hidden folder") << QStringList() << true << QStringList() << shown;
        QTest::newRow("nothing expanded") << QStringList{QStringLiteral("Work")} << false << QStringList() << QStringList();
        QTest::newRow("every subfolder hidden") << QStringList() << true << QStringList{QStringLiteral("Work/lists/c/d/hidden g")} << shown;
        QTest::newRow("subfolders added later")
            << QStringList() << false << QStringList{QStringLiteral("Work/inbox/a/new"), QStringLiteral("Work/inbox/a/new/deeper")}
            << everything.mid(0, 3) + QStringList{QStringLiteral("Work/inbox/a/new"), QStringLiteral("Work/inbox/a/new/deeper")} + everything.mid(3);
    }

    void expansionKeys()
    {
        QFETCH(QStringList, collapsed);
        QFETCH(bool, hiding);
        QFETCH(QStringList, added);
        QFETCH(QStringList, expected);

        LeafRowCounter counter;
        counter.setSourceModel(m_model.get());
        NameFilter filter;
        filter.setSourceModel(&counter);
        QTreeView view;
        view.setModel(&filter);
        view.expandAll();
        for (const QString &path : std::as_const(collapsed)) {
            view.collapse(EntityTreeModel::modelIndexForCollection(&filter, m_folders.value(path)));
        }
        filter.setHiding(hiding);
        for (const QString &path : std::as_const(added)) {
            add(path);
            QTRY_VERIFY(EntityTreeModel::modelIndexForCollection(&counter, m_folders.value(path)).isValid());
            // The user opens it, where the view shows it.
            view.expand(EntityTreeModel::modelIndexForCollection(&filter, m_folders.value(path)));
        }

        QStringList keys;
        for (const QString &path : std::as_const(expected)) {
            keys.append(key(path));
        }
        counter.leafRowCounts = 0;
        ETMViewStateSaver saver;
        saver.setView(&view);
        QCOMPARE(saver.expansionKeys(), keys);
        QCOMPARE(counter.leafRowCounts, 0);
    }

    // Keys waiting for their folders are looked up by id once per turn in
    // which rows arrived, without searching the rows: many folders arriving
    // cost nothing per waiting key.
    void waitingKeysAreLookedUpOncePerTurn()
    {
        Counter counter;
        counter.setSourceModel(m_model.get());
        counter.watched = m_folders.value(QStringLiteral("Work/hidden")).id();
        NameFilter filter;
        filter.setSourceModel(&counter);
        filter.setHiding(true);
        QTreeView view;
        view.setModel(&filter);

        QStringList waiting{key(QStringLiteral("Work/hidden/e"))};
        for (int i = 0; i < 20; ++i) {
            waiting.append(QStringLiteral("c%1").arg(900000 + i));
        }
        QPointer<ETMViewStateSaver> saver = new ETMViewStateSaver;
        saver->setView(&view);
        saver->restoreExpanded(waiting);
        QCOMPARE(counter.idReads, 0);
        QCOMPARE(counter.watchedMaps, 1);

        // Forty folders in one turn, then ten turns of one folder each.
        for (int i = 0; i < 40; ++i) {
            add(QStringLiteral("Work/inbox/arriving %1").arg(i));
        }
        QTRY_COMPARE(filter.rowCount(EntityTreeModel::modelIndexForCollection(&filter, m_folders.value(QStringLiteral("Work/inbox")))), 41);
        QCoreApplication::processEvents();
        QCOMPARE(counter.watchedMaps, 2);
        for (int i = 0; i < 10; ++i) {
            add(QStringLiteral("Work/lists/arriving %1").arg(i));
            QTRY_COMPARE(counter.watchedMaps, 3 + i);
        }
        QCOMPARE(counter.idReads, 0);
        QVERIFY(saver);

        filter.setHiding(false);
        QTRY_COMPARE(TravikTest::expandedFolderPaths(&view), QStringList{QStringLiteral("Work/hidden/e")});
    }

private:
    void add(const QString &path)
    {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        m_folders.insert(path, Store::instance()->addCollection(m_folders.value(path.left(slash)), path.mid(slash + 1)));
    }
    QString key(const QString &path) const
    {
        return QStringLiteral("c%1").arg(m_folders.value(path).id());
    }

    QHash<QString, Collection> m_folders;
    std::unique_ptr<Monitor> m_monitor;
    std::unique_ptr<EntityTreeModel> m_model;
};

TRAVIK_TEST_MAIN(ETMViewStateSaverTest)
#include "etmviewstatesavertest.moc"
