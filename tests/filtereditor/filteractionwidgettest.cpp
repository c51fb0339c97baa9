// The action rows of the filter editor and their lister.

#include "filtereditor/filteractionwidget.h"
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filtereditortestutil.h"
#include "support/accessiblenames.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "ombrel/store.h"
#include "sendro/transport.h"
#include "sendro/transportmanager.h"
#include "zvidentity/identity.h"
#include "zvidentity/identitymanager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using namespace FilterEditorTest;

namespace
{
// The tests take the result to be the action chooser, so the chooser has to be the first combo box
// that findChild() meets, even when the chosen action's editor brings one of its own.
QComboBox *combo(FilterActionWidget &row)
{
    return row.findChild<QComboBox *>();
}

// Gives the placeholder's text, or an empty string when the row has no such label. Hidden labels
// are found too, so a row that shows an editor must have dropped the placeholder and not merely
// hidden it.
QString placeholderText(const QWidget &row)
{
    const auto labels = row.findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->text() == u"Please select an action."_s) {
            return label->text();
        }
    }
    return {};
}

// The tests rely on the order of this list: the add button is at 0 and the remove button at 1.
QList<QPushButton *> buttons(QWidget *row)
{
    return row->findChildren<QPushButton *>(Qt::FindChildrenRecursively);
}

// "n:args" per action, for comparing lists.
QStringList describe(const QList<FilterAction *> &actions)
{
    QStringList result;
    for (const FilterAction *action : actions) {
        result.append(action->name() + u':' + action->argsAsString());
    }
    return result;
}

// A list of count "set status" actions with distinct arguments.
QList<FilterAction *> statusActions(int count)
{
    // Ten codes, so the arguments are distinct up to a count of ten and repeat after that. A count
    // of 2 gives "R" and "U". The caller owns the actions and has to delete them.
    static const QStringList codes = {u"R"_s, u"U"_s, u"G"_s, u"A"_s, u"F"_s, u"W"_s, u"I"_s, u"P"_s, u"H"_s, u"K"_s};
    QList<FilterAction *> list;
    for (int i = 0; i < count; ++i) {
        list.append(newAction(u"set status"_s, codes.at(i % codes.size())));
    }
    return list;
}
}

// Checks single action rows first, then the lister that binds rows to a filter's action list. The
// row tests mostly show an action with setAction(), read it back with action() and compare name
// and arguments. The lister tests bind a list owned by the test, change rows and look at what is
// written back. All of them share the folder, the host and the transport set up in initTestCase().
class FilterActionWidgetTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TravikTest::TestHost> mHost;
    Ombrel::Collection mFolder;
    // The value from addTransport(), which the "set transport" row uses as its argument; -1 until
    // initTestCase() has run.
    int mTransport = -1;

private Q_SLOTS:
    // Runs before the functions that supply test data, so they can already use the folder's id,
    // the default identity and the transport. The mail store is emptied and filled before the host
    // is created.
    void initTestCase()
    {
        Ombrel::Store::instance()->reset();
        const Ombrel::Collection top = Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        mFolder = Ombrel::Store::instance()->addCollection(top, u"inbox"_s);
        mHost = std::make_unique<TravikTest::TestHost>();
        mTransport = Sendro::TransportManager::self()->addTransport(Sendro::Transport(7, u"Office"_s, u"smtp.example.org"_s));
    }

    void cleanupTestCase()
    {
        mHost.reset();
    }

    // With n registered actions the chooser has n + 1 entries, and the extra one, a single space
    // at index n, is selected. Such a row yields no action.
    void newRowIsBlank()
    {
        FilterActionWidget row;
        QComboBox *box = combo(row);
        QCOMPARE(box->count(), FilterManager::filterActionDict()->list().size() + 1);
        QCOMPARE(box->currentIndex(), box->count() - 1);
        QCOMPARE(box->currentText(), u" "_s);
        QCOMPARE(placeholderText(row), u"Please select an action."_s);
        QCOMPARE(row.action(), nullptr);
    }

    void choosingAnActionShowsItsEditor()
    {
        FilterActionWidget row;
        QSignalSpy modified(&row, &FilterActionWidget::filterModified);
        QComboBox *box = combo(row);
        const int index = box->findData(u"set status"_s);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // Qt emits activated() only when the user picks an entry, not for setCurrentIndex(), so
        // the test sends it by hand. Both steps together must report just one modification.
        Q_EMIT box->activated(index);
        QCOMPARE(modified.count(), 1);
        QVERIFY(placeholderText(row).isEmpty());
        // The row hands out an action that the caller owns, hence the unique_ptr here and in the
        // other tests.
        std::unique_ptr<FilterAction> action(row.action());
        QVERIFY(action);
        QCOMPARE(action->name(), u"set status"_s);

        // Going back to the last entry must bring the placeholder back and leave the row without
        // an action.
        box->setCurrentIndex(box->count() - 1);
        Q_EMIT box->activated(box->count() - 1);
        QCOMPARE(placeholderText(row), u"Please select an action."_s);
        QCOMPARE(row.action(), nullptr);
    }

    void unknownActionShowsBlank()
    {
        // An action the registry does not list (a test class) is shown blank.
        class Unlisted : public FilterAction
        {
        public:
            Unlisted()
                : FilterAction(u"no such action"_s, u"None"_s)
            {
            }
            ReturnCode process(ItemContext &, bool) const override { return Proceed; }
            SearchRule::RequiredPart requiredPart() const override { return SearchRule::EnvelopePart; }
            void argsFromString(const QString &) override { }
            QString argsAsString() const override { return {}; }
            QString displayString() const override { return {}; }
        };
        FilterActionWidget row;
        std::unique_ptr<FilterAction> status(newAction(u"set status"_s, u"R"_s));
        // A registered action is shown first, so the blank state checked below must come from the
        // second setAction() and not from the row being new.
        row.setAction(status.get());
        // Lives on the stack and is destroyed before the row, so the row must neither take
        // ownership of it nor use it later.
        Unlisted unlisted;
        row.setAction(&unlisted);
        QCOMPARE(combo(row)->currentIndex(), combo(row)->count() - 1);
        QCOMPARE(placeholderText(row), u"Please select an action."_s);
    }

    // Showing an action in a row and reading it back must give the same
    // action: opening a filter in the editor and closing it changes nothing.
    void roundTripOfEveryActionClass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("valid");
        // Folder actions store the folder's id as decimal text, so this has to be worked out at
        // run time.
        const QString folder = QString::number(mFolder.id());
        QTest::newRow("move to a folder") << u"transfer"_s << folder << true;
        QTest::newRow("copy to a folder") << u"copy"_s << folder << true;
        QTest::newRow("set identity") << u"set identity"_s << QString::number(mHost->identities()->defaultIdentity().uoid()) << true;
        QTest::newRow("set status read") << u"set status"_s << u"R"_s << true;
        QTest::newRow("set status important") << u"set status"_s << u"G"_s << true;
        // The argument is a string holding one null character, which is not the same as an empty
        // string; the row must keep that difference.
        QTest::newRow("fake disposition displayed") << u"fake mdn"_s << QString(QChar(0)) << true;
        QTest::newRow("fake disposition ignored") << u"fake mdn"_s << u"I"_s << true;
        QTest::newRow("set transport") << u"set transport"_s << QString::number(mTransport) << true;
        QTest::newRow("set reply-to") << u"set Reply-To"_s << u"Joe <joe@example.org>"_s << true;
        QTest::newRow("redirect") << u"redirect"_s << u"joe@example.org"_s << true;
        QTest::newRow("confirm delivery") << u"confirm delivery"_s << QString() << true;
        QTest::newRow("execute a command") << u"execute"_s << u"echo \"%0\" > /dev/null"_s << true;
        QTest::newRow("pipe through a command") << u"filter app"_s << u"tr a-z A-Z"_s << true;
        QTest::newRow("remove a header") << u"remove header"_s << u"X-Spam-Flag"_s << true;
        QTest::newRow("add a header") << u"add header"_s << u"X-Sorted\tyes"_s << true;
        // The tab at the end leaves an empty last part, which must still be there after the round
        // trip.
        QTest::newRow("rewrite a header") << u"rewrite header"_s << u"Subject\t[spam]\t"_s << true;
        QTest::newRow("play a sound") << u"play sound"_s << u"/usr/share/sounds/bell.ogg"_s << true;
        // False here only skips the isEmpty() check in the test; the name and arguments must still
        // come back unchanged.
        QTest::newRow("add to address book") << u"add to address book"_s << u"From\t-1\tFriends"_s << false;
        QTest::newRow("delete") << u"delete"_s << QString() << true;
        QTest::newRow("unset status") << u"unset status"_s << u"U"_s << true;
        QTest::newRow("forward") << u"forward"_s << u"carol@example.net"_s << true;
        // Whatever the registry holds beyond these is checked with its
        // defaults in roundTripOfDefaults.
    }

    void roundTripOfEveryActionClass()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(bool, valid);
        std::unique_ptr<FilterAction> original(newAction(name, args));
        if (!original) {
            QSKIP("action class not registered in this build");
        }
        // Without this check, arguments that the action failed to take in could be empty on both
        // sides, and the comparison below would pass without testing anything.
        if (valid) {
            QVERIFY2(!original->isEmpty(), qPrintable(original->argsAsString()));
        }
        FilterActionWidget row;
        row.setAction(original.get());
        std::unique_ptr<FilterAction> back(row.action());
        QVERIFY(back);
        QCOMPARE(back->name(), original->name());
        QCOMPARE(back->argsAsString(), original->argsAsString());
    }

    // A move or copy read from a filter file with a folder text that named
    // no folder then: once the folder is there, the row shows it and saving
    // stores its id; a text that still names no folder is saved as it was.
    void keptFolderTextInARow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("found");
        QTest::newRow("move, folder there now") << u"transfer"_s << u"Mail/inbox"_s << true;
        QTest::newRow("copy, folder there now") << u"copy"_s << u"Mail/inbox"_s << true;
        QTest::newRow("move, folder still missing") << u"transfer"_s << u"Mail/gone"_s << false;
    }

    void keptFolderTextInARow()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(bool, found);
        std::unique_ptr<FilterAction> stored(newAction(name, args));
        // The action still gives back the folder text as it was read, even where such a folder
        // exists; turning it into an id is left to the row.
        QCOMPARE(stored->argsAsString(), args);

        FilterActionWidget row;
        row.setAction(stored.get());
        // isVisible() is true only for a widget whose parents are shown as well. Without this call
        // the check for a hidden note would always pass and the check for a visible one would
        // always fail.
        row.show();
        auto *line = row.findChild<QLineEdit *>();
        QVERIFY(line);
        auto *note = row.findChild<QLabel *>(u"foldernotfound"_s);
        QVERIFY(note);
        if (found) {
            // Retries while events are processed, since the folder's path need not be in the field
            // at once. The note is checked only after the path has appeared.
            QTRY_COMPARE(line->text(), args);
            QVERIFY(!note->isVisible());
        } else {
            QVERIFY(note->isVisible());
        }
        const std::unique_ptr<FilterAction> saved(row.action());
        QVERIFY(saved);
        // For "Mail/inbox" the saved argument is the id of the folder made in initTestCase();
        // "Mail/gone" comes back as the same text.
        QCOMPARE(saved->argsAsString(), found ? QString::number(mFolder.id()) : args);
    }

    // Goes through the registry itself, so a newly registered action is covered without a data row
    // as long as its defaults are not empty.
    void roundTripOfDefaults()
    {
        for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
            std::unique_ptr<FilterAction> original(desc->create());
            if (original->isEmpty()) {
                continue; // an unset parameter may show as the editor's first choice
            }
            FilterActionWidget row;
            row.setAction(original.get());
            std::unique_ptr<FilterAction> back(row.action());
            // The message names the action, as one loop covers them all and the line number alone
            // would not tell which one failed.
            QVERIFY2(back, qPrintable(desc->name));
            QCOMPARE(back->name(), desc->name);
            QCOMPARE(back->argsAsString(), original->argsAsString());
        }
    }

    // Binding shows the list; writing back gives the rows' actions.
    void bindingAndWritingBack_data()
    {
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("addEnabled");
        QTest::addColumn<bool>("removeEnabled");
        // The rows below pin down the limits: there is at least one row and at most eight.
        // Removing is possible from two rows on, and adding is possible below eight.
        QTest::newRow("empty list: one blank row") << 0 << 1 << true << false;
        QTest::newRow("one action") << 1 << 1 << true << false;
        QTest::newRow("three actions") << 3 << 3 << true << true;
        QTest::newRow("eight actions: no more rows") << 8 << 8 << false << true;
        // Two actions more than there are rows; the test expects them to be in the list still
        // after writing back.
        QTest::newRow("ten actions: eight rows") << 10 << 8 << false << true;
    }

    void bindingAndWritingBack()
    {
        QFETCH(int, actions);
        QFETCH(int, rows);
        QFETCH(bool, addEnabled);
        QFETCH(bool, removeEnabled);
        QWidget page;
        auto *lister = new FilterActionWidgetLister(&page);
        QList<FilterAction *> list = statusActions(actions);
        const QStringList before = describe(list);
        // The lister keeps working with the list behind this pointer, so the list has to outlive
        // the binding.
        lister->setActionList(&list);
        QVERIFY(page.isEnabled());
        QCOMPARE(lister->widgets().size(), rows);
        // The limits apply to all rows alike, so every row's buttons must agree, not just those of
        // the last one.
        for (QWidget *row : lister->widgets()) {
            const QList<QPushButton *> both = buttons(row);
            QCOMPARE(both.size(), 2);
            QCOMPARE(both.at(0)->isEnabled(), addEnabled);
            QCOMPARE(both.at(1)->isEnabled(), removeEnabled);
        }
        // Opening never shortens a filter: actions without a row are kept.
        lister->updateActionList();
        QCOMPARE(describe(list), before);
        // Ends the binding, which disables the page and must leave the list as it is. It comes
        // before qDeleteAll() so that the lister is done with the list when the actions go.
        lister->reset();
        QVERIFY(!page.isEnabled());
        QCOMPARE(describe(list), before);
        qDeleteAll(list);
    }

    // Two rows of every registered action, as the filter dialog's page shows
    // them: every control of each row has a name of its own for a screen
    // reader, which says which row it is in.
    void everyActionsControlsNamed_data()
    {
        QTest::addColumn<QString>("name");
        // One data row per registered action, so a failure names the action whose controls lack a
        // name.
        for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
            QTest::newRow(qPrintable(desc->name)) << desc->name;
        }
    }
    void everyActionsControlsNamed()
    {
        QFETCH(QString, name);
        QWidget page;
        auto *lister = new FilterActionWidgetLister(&page);
        // Two actions of the same kind give two rows with the same controls, which only the row
        // they are in can tell apart.
        QList<FilterAction *> list{newAction(name, QString()), newAction(name, QString())};
        lister->setActionList(&list);
        QCOMPARE(lister->widgets().size(), 2);
        TRAVIK_VERIFY_CONTROLS_NAMED(&page);
        lister->reset();
        qDeleteAll(list);
    }

    void blankRowsAddNothing()
    {
        QWidget page;
        auto *lister = new FilterActionWidgetLister(&page);
        QList<FilterAction *> list = statusActions(2);
        lister->setActionList(&list);
        auto *first = qobject_cast<FilterActionWidget *>(lister->widgets().at(0));
        // Adds a third row in which no action is chosen. Writing back must pass over it and give
        // the two original actions in their old order.
        lister->slotAddWidget(first);
        QCOMPARE(lister->widgets().size(), 3);
        lister->updateActionList();
        QCOMPARE(describe(list), (QStringList{u"set status:R"_s, u"set status:U"_s}));
        qDeleteAll(list);
    }

    void bindingAnotherListWritesTheFirstBack()
    {
        QWidget page;
        auto *lister = new FilterActionWidgetLister(&page);
        QList<FilterAction *> first = statusActions(1);
        QList<FilterAction *> second = statusActions(2);
        lister->setActionList(&first);
        auto *row = qobject_cast<FilterActionWidget *>(lister->widgets().at(0));
        std::unique_ptr<FilterAction> deleted(newAction(u"delete"_s, QString()));
        // Changes the row without calling updateActionList(), so the change can reach the first
        // list only if binding the second one writes it back.
        row->setAction(deleted.get());
        lister->setActionList(&second);
        // describe() joins name and arguments with a colon, and this action has no arguments, so
        // nothing follows the colon.
        QCOMPARE(describe(first), QStringList{u"delete:"_s});
        // The second list must keep its own actions, which shows that the old rows were not
        // written into it.
        QCOMPARE(describe(second), (QStringList{u"set status:R"_s, u"set status:U"_s}));
        lister->reset();
        qDeleteAll(first);
        qDeleteAll(second);
    }

    void rowsAddAndRemove()
    {
        QWidget page;
        auto *lister = new FilterActionWidgetLister(&page);
        QList<FilterAction *> list;
        lister->setActionList(&list);
        // Set up after the binding, so that only signals caused by the clicks are counted.
        QSignalSpy modified(lister, &FilterActionWidgetLister::filterModified);
        auto *row = qobject_cast<FilterActionWidget *>(lister->widgets().at(0));
        // The empty list starts with one blank row; its add button must give a second row and
        // report exactly one modification.
        buttons(row).at(0)->click();
        QCOMPARE(lister->widgets().size(), 2);
        QCOMPARE(modified.count(), 1);
        auto *added = qobject_cast<FilterActionWidget *>(lister->widgets().at(1));
        QVERIFY(buttons(added).at(1)->isEnabled());
        // The row removes itself through its own button, so the pointer to it must not be used
        // after this click.
        buttons(added).at(1)->click();
        QCOMPARE(lister->widgets().size(), 1);
        // With one row left, removing must be disabled again, or the editor could end up without
        // any row.
        QVERIFY(!buttons(row).at(1)->isEnabled());
        lister->reset();
    }
};

TRAVIK_TEST_MAIN(FilterActionWidgetTest)

#include "filteractionwidgettest.moc"
