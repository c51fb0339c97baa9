#include "support/testenvironment.h"
#include "zvwidgets/zvactioncollection.h"

#include <QAction>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

class ZvActionCollectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownedActionsGoWhenRemoved_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::newRow("created by the collection") << true;
        QTest::newRow("added from outside") << false;
    }
    void ownedActionsGoWhenRemoved()
    {
        QFETCH(bool, owned);
        ZvActionCollection collection;
        QObject outside;
        QPointer<QAction> action =
            owned ? collection.addAction(u"name"_s) : collection.addAction(u"name"_s, new QAction(&outside));
        QCOMPARE(collection.action(u"name"_s), action.data());
        collection.removeAction(action);
        QVERIFY(!collection.action(u"name"_s));
        QCOMPARE(action.isNull(), owned);
    }

    void renamingAnOwnedActionKeepsIt()
    {
        ZvActionCollection collection;
        QPointer<QAction> action = collection.addAction(u"old"_s);
        collection.addAction(u"new"_s, action);
        QVERIFY(action);
        QCOMPARE(collection.action(u"new"_s), action.data());
        QVERIFY(!collection.action(u"old"_s));
    }

    void defaultShortcut()
    {
        ZvActionCollection collection;
        QAction *action = collection.addAction(u"a"_s);
        collection.setDefaultShortcut(action, QKeySequence(Qt::CTRL | Qt::Key_J));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
        QCOMPARE(collection.defaultShortcut(action), QKeySequence(Qt::CTRL | Qt::Key_J));
        collection.setDefaultShortcut(nullptr, QKeySequence(Qt::Key_A));
        QVERIFY(collection.defaultShortcut(nullptr).isEmpty());
    }
};

TRAVIK_TEST_MAIN(ZvActionCollectionTest)
#include "zvactioncollectiontest.moc"
