/*
 * Checks a collection that files actions under names: who deletes an action, what happens when one
 * is filed again under another name, in what order actions are listed, and how default shortcuts
 * are kept. The order test runs small step scripts with one letter per action, and turns the
 * resulting list back into names by asking the collection which name holds each action.
 */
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
        // The guarded pointer turns null when the action is destroyed, which is how the test tells
        // deletion from mere removal.
        QPointer<QAction> action =
            owned ? collection.addAction(u"name"_s) : collection.addAction(u"name"_s, new QAction(&outside));
        QCOMPARE(collection.action(u"name"_s), action.data());
        collection.removeAction(action);
        QVERIFY(!collection.action(u"name"_s));
        // Checked without running the event loop, so an owned action must be deleted within
        // removeAction; the other one still belongs to its outside parent.
        QCOMPARE(action.isNull(), owned);
    }

    void renamingAnOwnedActionKeepsIt()
    {
        ZvActionCollection collection;
        QPointer<QAction> action = collection.addAction(u"old"_s);
        // The action leaves its old name here, and must not be deleted on the way as removeAction
        // would do with an owned one.
        collection.addAction(u"new"_s, action);
        QVERIFY(action);
        QCOMPARE(collection.action(u"new"_s), action.data());
        QVERIFY(!collection.action(u"old"_s));
    }

    // actions() lists them in the order they came, as the shortcut editor
    // shows them.
    void order_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        // Steps: "+n" adds an action named n, "=n" puts a new action under
        // the existing name n, "~n>m" adds n's action again under m, "-n"
        // removes n's action, "!n" destroys it. Actions are listed by name.
        QTest::newRow("added") << u"+a +b +c"_s << u"a b c"_s;
        QTest::newRow("replaced under its name keeps the place") << u"+a +b +c =b"_s << u"a b c"_s;
        QTest::newRow("renamed goes last") << u"+a +b +c ~a>d"_s << u"b c d"_s;
        QTest::newRow("removed") << u"+a +b +c -b"_s << u"a c"_s;
        QTest::newRow("destroyed") << u"+a +b +c !a"_s << u"b c"_s;
        QTest::newRow("added again after removal goes last") << u"+a +b -a +a"_s << u"b a"_s;
    }
    void order()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        ZvActionCollection collection;
        for (const QString &step : steps.split(u' ')) {
            // Names are one letter long: in ~a>d the old name is at index 1 and the new one at 3.
            const QString name = step.mid(1, 1);
            QAction *action = collection.action(name);
            switch (step.at(0).unicode()) {
            case '+':
                collection.addAction(name);
                break;
            case '=':
                collection.addAction(name, new QAction(&collection));
                break;
            case '~':
                collection.addAction(step.mid(3, 1), action);
                break;
            case '-':
                collection.removeAction(action);
                break;
            case '!':
                // Deleted without telling the collection, which has to drop the action by itself,
                // or actions() would hand out a dangling pointer.
                delete action;
                break;
            }
        }
        QStringList names;
        for (QAction *action : collection.actions()) {
            // Stays a question mark if an action is listed but filed under none of the four names,
            // which makes the comparison fail.
            QString name = u"?"_s;
            for (const QString &candidate : {u"a"_s, u"b"_s, u"c"_s, u"d"_s}) {
                if (collection.action(candidate) == action) {
                    name = candidate;
                }
            }
            names.append(name);
        }
        QCOMPARE(names.join(u' '), expected);
    }

    void defaultShortcut()
    {
        ZvActionCollection collection;
        QAction *action = collection.addAction(u"a"_s);
        collection.setDefaultShortcut(action, QKeySequence(Qt::CTRL | Qt::Key_J));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
        QCOMPARE(collection.defaultShortcut(action), QKeySequence(Qt::CTRL | Qt::Key_J));
        // A null action is ignored on setting and has an empty shortcut on asking.
        collection.setDefaultShortcut(nullptr, QKeySequence(Qt::Key_A));
        QVERIFY(collection.defaultShortcut(nullptr).isEmpty());
    }
};

TRAVIK_TEST_MAIN(ZvActionCollectionTest)
#include "zvactioncollectiontest.moc"
