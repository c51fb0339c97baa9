// The filter list box: loading, the list operations, naming and saving.

#include "filtereditor/qyfilterlistbox.h"
#include "filters/filteraction.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"
#include "filters/mailfilter.h"
#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"
#include "filtereditortestutil.h"
#include "testfilteragent.h"

#include "ombrel/store.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvlistwidgetsearchline.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>

#include <memory>
#include <optional>
#include <vector>

using namespace Travik;
using namespace Qt::StringLiterals;
using namespace FilterEditorTest;

namespace
{
// Lists the texts of all the rows from top to bottom. count() and item() also cover hidden rows,
// so a search filter in the box doesn't shorten the result, and an empty list gives an empty
// QStringList.
QStringList rowNames(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names.append(list->item(i)->text());
    }
    return names;
}

// Collects the selected rows in ascending order, whatever order they were selected in, so a test
// can compare the result with a plain sorted list. Hidden rows that are still selected are
// included.
QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) {
            rows.append(i);
        }
    }
    return rows;
}

// The buttons in a fixed order: top, up, down, bottom, new, copy, delete, rename.
QList<QPushButton *> allButtons(QyFilterListBox &box)
{
    // findChildren goes through the whole child tree in child order, so an index is only right
    // while the box creates its buttons in this order and no other QPushButton comes before or
    // between them. A new button in the box shifts the indexes used in operations(),
    // buttonsFollowTheSelection() and copyHasNewIdentifierAndNoShortcut().
    return box.findChildren<QPushButton *>();
}

// Answers the rename question with a fixed text (or cancels) while it lives.
class RenameAnswer
{
public:
    // An engaged answer counts as text the user confirmed, even when it is empty; std::nullopt
    // stands for cancelling.
    explicit RenameAnswer(std::optional<QString> answer)
    {
        // setHandler returns the handler that was active before, which the destructor puts back.
        // The lambda captures this, so the object must stay where it was built for as long as the
        // handler is installed.
        m_previous = ZvInputDialog::setHandler([this, answer](const ZvInputDialog::Request &request) {
            requests.append(request);
            return answer;
        });
    }
    ~RenameAnswer() { ZvInputDialog::setHandler(m_previous); }
    // Every question asked while the object lives, so a test can also check that the dialog was
    // opened exactly once.
    QList<ZvInputDialog::Request> requests;

private:
    ZvInputDialog::Handler m_previous;
};

}

// Qt Test calls the private slots: initTestCase once, then init and cleanup around each test, and
// for a data-driven test around each of its rows. Every data row therefore starts from a fresh
// store, host and filter manager, and no row may rely on what an earlier one left behind.
class QyFilterListBoxTest : public QObject
{
    Q_OBJECT
private:
    // Lives for the whole run; init() only clears the calls it recorded.
    std::unique_ptr<TestFilterAgent> mAgent;
    // Replaced for every test: made in init() and dropped in cleanup().
    std::unique_ptr<TravikTest::TestHost> mHost;

    // A list box loaded from a manager holding count filters.
    std::unique_ptr<QyFilterListBox> loadedBox(int count, const QList<int> &empty = {})
    {
        // The file has to be written before the manager is loaded, and the manager has to be
        // loaded before loadFilterList, because the box fills its rows from the manager's filters.
        // The indexes in empty go to filterFile, which makes those filters incomplete, so that
        // saving() gets a report about them.
        writeAgentFile(filterFile(count, empty));
        loadedManager();
        auto box = std::make_unique<QyFilterListBox>(u"Available Filters"_s);
        box->loadFilterList(false);
        return box;
    }

    // Makes current the current row and selects the given rows on top of it. The current row ends
    // up selected even if the list leaves it out.
    void select(QyFilterListBox &box, int current, const QList<int> &selected)
    {
        QListWidget *list = box.listWidget();
        // This has to come first: setting the current row also changes the selection and would
        // drop rows that were selected before it.
        list->setCurrentRow(current);
        for (int row : selected) {
            list->item(row)->setSelected(true);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        mAgent = std::make_unique<TestFilterAgent>();
        QVERIFY(mAgent->isRegistered());
    }

    void init()
    {
        // The store is emptied and given its single mail folder before the host is made.
        // selectedFilterIdsSkipHiddenAndEmpty() asks for this folder's resource by the same
        // identifier.
        Ombrel::Store::instance()->reset();
        Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        mHost = std::make_unique<TravikTest::TestHost>();
        // Without this a test that writes no file of its own could load the filters of the one
        // before. A file that doesn't exist is fine, as the result isn't looked at.
        QFile::remove(agentFilePath());
        mAgent->clearCalls();
    }

    void cleanup()
    {
        // The manager goes before the host, the reverse of the order in which a test sets them up.
        // The next test then gets a new manager that reads its own file.
        resetFilterManagerForTests();
        mHost.reset();
    }

    void loadsCopiesAndSelectsTheFirst()
    {
        writeAgentFile(filterFile(3));
        FilterManager *manager = FilterManager::instance();
        // The spy is attached after instance() has returned, so the test counts on loading to
        // finish later, from the event loop that wait() runs. A signal sent from within instance()
        // would be missed and wait() would time out.
        QSignalSpy done(manager, &FilterManager::loadingFiltersDone);
        QVERIFY(done.wait());
        QyFilterListBox box(u"Available Filters"_s);
        QSignalSpy selected(&box, &QyFilterListBox::filterSelected);
        QSignalSpy reset(&box, &QyFilterListBox::resetWidgets);
        // Both spies exist before this call because loading itself sends the signals: one reset of
        // the editor, then one selection, for the first row.
        box.loadFilterList(false);
        QCOMPARE(rowNames(box.listWidget()), (QStringList{u"F0"_s, u"F1"_s, u"F2"_s}));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(selected.count(), 1);
        auto *shown = selected.at(0).at(0).value<MailFilter *>();
        QCOMPARE(shown->name(), u"F0"_s);
        // Working copies, never the manager's own filters.
        QVERIFY(!manager->filters().contains(shown));
    }

    void emptyListWithAndWithoutDummy()
    {
        std::unique_ptr<QyFilterListBox> box = loadedBox(0);
        // Without the dummy an empty manager leaves the list with no row at all. Loading the same
        // box again with true gives it one row, which is also made current.
        QCOMPARE(box->listWidget()->count(), 0);
        box->loadFilterList(true);
        QCOMPARE(box->listWidget()->count(), 1);
        QCOMPARE(box->listWidget()->currentRow(), 0);
    }

    // Operations on a list of filters F0..F(n-1): the rows that remain, in
    // order, and the selected rows afterwards.
    void operations_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("expectedSelection");

        // Each selected row changes places with the unselected one above it: F2 passes F1 and F4
        // passes F3. The selection travels with the filters, so rows 2 and 4 become 1 and 3.
        QTest::newRow("up moves rows 2 and 4 of 6 to 1 and 3") << 6 << 2 << QList<int>{2, 4} << QString() << u"up"_s
                                                               << QStringList{u"F0"_s, u"F2"_s, u"F1"_s, u"F4"_s, u"F3"_s, u"F5"_s} << QList<int>{1, 3};
        QTest::newRow("down moves rows 2 and 4 of 6 to 3 and 5") << 6 << 2 << QList<int>{2, 4} << QString() << u"down"_s
                                                                 << QStringList{u"F0"_s, u"F1"_s, u"F3"_s, u"F2"_s, u"F5"_s, u"F4"_s} << QList<int>{3, 5};
        // F1 and F2 land at the end as F1, F2. Moving them one by one to the last row without
        // regard to order could turn them round, which this row and the one for top would show.
        QTest::newRow("bottom keeps the order of rows 1 and 2 of 5") << 5 << 1 << QList<int>{1, 2} << QString() << u"bottom"_s
                                                                     << QStringList{u"F0"_s, u"F3"_s, u"F4"_s, u"F1"_s, u"F2"_s} << QList<int>{3, 4};
        QTest::newRow("top keeps the order of rows 2 and 4 of 6") << 6 << 4 << QList<int>{2, 4} << QString() << u"top"_s
                                                                  << QStringList{u"F2"_s, u"F4"_s, u"F0"_s, u"F1"_s, u"F3"_s, u"F5"_s} << QList<int>{0, 1};
        // The first row has its up button disabled, as buttonsFollowTheSelection() checks, and
        // click() on a disabled button does nothing. The row thus covers the button state and the
        // list together.
        QTest::newRow("up at the top does nothing") << 3 << 0 << QList<int>{0} << QString() << u"up"_s << QStringList{u"F0"_s, u"F1"_s, u"F2"_s}
                                                    << QList<int>{0};
        QTest::newRow("down at the bottom does nothing") << 3 << 2 << QList<int>{2} << QString() << u"down"_s
                                                         << QStringList{u"F0"_s, u"F1"_s, u"F2"_s} << QList<int>{2};
        // The new filter takes row 1 and pushes F1 down to row 2. The selection goes to the new
        // row, which shows the placeholder name until it gets a rule or a name.
        QTest::newRow("new goes before the current row") << 3 << 1 << QList<int>{1} << QString() << u"new"_s
                                                         << QStringList{u"F0"_s, u"<unknown>"_s, u"F1"_s, u"F2"_s} << QList<int>{1};
        // The expected names hold F2 twice, so only the selection tells the two apart: row 2 is
        // the copy and the original has moved to row 3.
        QTest::newRow("copy goes before its original") << 3 << 2 << QList<int>{2} << QString() << u"copy"_s
                                                       << QStringList{u"F0"_s, u"F1"_s, u"F2"_s, u"F2"_s} << QList<int>{2};
        QTest::newRow("delete the first row") << 3 << 0 << QList<int>{0} << QString() << u"delete"_s << QStringList{u"F1"_s, u"F2"_s}
                                              << QList<int>{0};
        // With the last row gone there is no row 2 any more, so the selection falls back to row 1,
        // the new last one. After deleting the first row it stays at row 0 instead, where F1 has
        // moved up.
        QTest::newRow("delete the last row") << 3 << 2 << QList<int>{2} << QString() << u"delete"_s << QStringList{u"F0"_s, u"F1"_s}
                                             << QList<int>{1};
        QTest::newRow("delete two rows") << 4 << 1 << QList<int>{1, 3} << QString() << u"delete"_s << QStringList{u"F0"_s, u"F2"_s}
                                         << QList<int>{1};
        // The search for F1 leaves F1, F10 and F11 visible and hides F2, although F2 is selected.
        // Three filters go and nine remain, with F2 now in row 1, where it is selected.
        QTest::newRow("delete keeps rows hidden by the search") << 12 << 1 << QList<int>{1, 2, 10, 11} << u"F1"_s << u"delete"_s
                                                                << QStringList{u"F0"_s, u"F2"_s, u"F3"_s, u"F4"_s, u"F5"_s, u"F6"_s, u"F7"_s,
                                                                               u"F8"_s, u"F9"_s}
                                                                << QList<int>{1};
        QTest::newRow("delete cancelled") << 3 << 1 << QList<int>{1} << QString() << u"delete-cancel"_s << QStringList{u"F0"_s, u"F1"_s, u"F2"_s}
                                          << QList<int>{1};
        // The search hides F1, the current row, so the copy must not be made even though F1 is
        // still selected. The same holds for new in the next row.
        QTest::newRow("copy of a hidden row does nothing") << 3 << 1 << QList<int>{1} << u"F2"_s << u"copy"_s
                                                           << QStringList{u"F0"_s, u"F1"_s, u"F2"_s} << QList<int>{1};
        QTest::newRow("new while the current row is hidden does nothing") << 3 << 1 << QList<int>{1} << u"F2"_s << u"new"_s
                                                                         << QStringList{u"F0"_s, u"F1"_s, u"F2"_s} << QList<int>{1};
        QTest::newRow("rename") << 3 << 1 << QList<int>{1} << QString() << u"rename:Bills"_s << QStringList{u"F0"_s, u"Bills"_s, u"F2"_s}
                                << QList<int>{1};
        // An empty answer is not a cancel: the filter is named after its first rule, in the form
        // of the header in angle brackets and then the value. F1's rule has the value s1.
        QTest::newRow("rename to nothing names from the first rule") << 3 << 1 << QList<int>{1} << QString() << u"rename:"_s
                                                                     << QStringList{u"F0"_s, u"<List-Id>: s1"_s, u"F2"_s} << QList<int>{1};
        QTest::newRow("rename cancelled") << 3 << 1 << QList<int>{1} << QString() << u"rename-cancel"_s << QStringList{u"F0"_s, u"F1"_s, u"F2"_s}
                                          << QList<int>{1};
    }

    void operations()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(QString, search);
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, expectedSelection);

        std::unique_ptr<QyFilterListBox> box = loadedBox(count);
        // The rows are selected before the search text is set, so that a search can hide rows that
        // are already selected. This is what the hidden-row cases need.
        select(*box, current, selected);
        if (!search.isEmpty()) {
            box->findChild<ZvListWidgetSearchLine *>()->setText(search);
        }
        QSignalSpy removed(box.get(), &QyFilterListBox::filterRemoved);
        QSignalSpy order(box.get(), &QyFilterListBox::filterOrderAltered);
        // Has to exist before the delete so that the confirmation is answered by the queued reply
        // and doesn't wait for a user.
        MessageBoxRecorder boxes;
        const QList<QPushButton *> buttons = allButtons(*box);
        // top, up, down, bottom, new, copy, delete, rename
        if (operation == u"top"_s) {
            buttons.at(0)->click();
        } else if (operation == u"up"_s) {
            buttons.at(1)->click();
        } else if (operation == u"down"_s) {
            buttons.at(2)->click();
        } else if (operation == u"bottom"_s) {
            buttons.at(3)->click();
        } else if (operation == u"new"_s) {
            buttons.at(4)->click();
        } else if (operation == u"copy"_s) {
            buttons.at(5)->click();
        } else if (operation.startsWith(u"delete"_s)) {
            // Only the exact text delete confirms the question; delete-cancel takes the other
            // answer.
            boxes.queueAnswer(operation == u"delete"_s ? ZvMessageBox::PrimaryAction : ZvMessageBox::SecondaryAction);
            // The slot is called by name, so it runs whether or not the delete button is enabled.
            // An automatic invokeMethod on an object of the same thread is a direct call, so the
            // deletion is over when the line returns.
            QMetaObject::invokeMethod(box.get(), "slotDelete");
        } else if (operation.startsWith(u"rename"_s)) {
            std::optional<QString> answer;
            if (operation.startsWith(u"rename:"_s)) {
                // Cuts off the seven characters of the prefix: rename:Bills gives Bills, and
                // rename: gives an engaged but empty answer. For rename-cancel the optional stays
                // empty.
                answer = operation.mid(7);
            }
            // The handler must be in place before the slot runs, and it is removed again at the
            // end of this branch.
            RenameAnswer rename(answer);
            QMetaObject::invokeMethod(box.get(), "slotRename");
            QCOMPARE(rename.requests.size(), 1);
        }
        box->findChild<ZvListWidgetSearchLine *>()->setText(QString());
        QCOMPARE(rowNames(box->listWidget()), expected);
        QCOMPARE(selectedRows(box->listWidget()), expectedSelection);
        if (operation == u"delete"_s) {
            QCOMPARE(removed.count(), 1);
            QCOMPARE(boxes.count(), 1);
            // The number of rows that vanished is the number of selected rows the search left
            // visible: 12 - 9 = 3 in the search case, not the 4 that are selected.
            const int visibleSelected = count - int(expected.size());
            // Only the length of the emitted list is read; the filter pointers in it aren't
            // followed.
            QCOMPARE(removed.at(0).at(0).value<QList<MailFilter *>>().size(), visibleSelected);
            // A single filter is named in the question, several are not. current can stand for the
            // deleted filter here because the rows that delete one filter select just the current
            // one.
            QCOMPARE(boxes.last().text,
                     visibleSelected == 1 ? u"Do you want to remove the filter \"%1\"?"_s.arg(u"F%1"_s.arg(current)) : u"Do you want to remove selected filters?"_s);
        }
    }

    void buttonsFollowTheSelection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        // top, up, down, bottom, new, copy, delete, rename enabled as letters
        QTest::addColumn<QString>("enabled");
        QTest::newRow("empty list: only new") << 0 << -1 << QList<int>{} << u"----n---"_s;
        QTest::newRow("first of three") << 3 << 0 << QList<int>{0} << u"--dbncxr"_s;
        QTest::newRow("last of three") << 3 << 2 << QList<int>{2} << u"tu--ncxr"_s;
        QTest::newRow("middle of three") << 3 << 1 << QList<int>{1} << u"tudbncxr"_s;
        // Nothing can move when everything is selected, so all four move buttons are off. Copy and
        // rename need a single filter; delete takes several.
        QTest::newRow("all selected") << 3 << 1 << QList<int>{0, 1, 2} << u"----n-x-"_s;
        // All four move buttons stay on although the selection already starts at row 0, as long as
        // one row is left unselected.
        QTest::newRow("two of three") << 3 << 0 << QList<int>{0, 1} << u"tudbn-x-"_s;
    }

    void buttonsFollowTheSelection()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(QString, enabled);
        std::unique_ptr<QyFilterListBox> box = loadedBox(count);
        // The empty list uses -1 for no current row, and there is nothing to select in it.
        if (current >= 0) {
            select(*box, current, selected);
        }
        // Letter i belongs to button i of allButtons(), and a dash marks a disabled button. With
        // the first of three rows selected, top and up are off, which reads --dbncxr. Comparing
        // one string shows all eight states at once when a case fails.
        const QString letters = u"tudbncxr"_s;
        QString got;
        const QList<QPushButton *> buttons = allButtons(*box);
        for (int i = 0; i < 8; ++i) {
            got += buttons.at(i)->isEnabled() ? letters.at(i) : u'-';
        }
        QCOMPARE(got, enabled);
    }

    void severalSelectedClearTheEditor()
    {
        std::unique_ptr<QyFilterListBox> box = loadedBox(3);
        // Loading already selects row 0 and resets the editor once, so the spy is made afterwards.
        // Selecting row 2 as well makes it two rows, which brings exactly one more reset.
        QSignalSpy reset(box.get(), &QyFilterListBox::resetWidgets);
        box->listWidget()->item(2)->setSelected(true);
        QCOMPARE(reset.count(), 1);
    }

    void copyHasNewIdentifierAndNoShortcut()
    {
        std::unique_ptr<QyFilterListBox> box = loadedBox(2);
        QSignalSpy applied(box.get(), &QyFilterListBox::applyWidgets);
        // Row 0 is selected after loading. The copy takes its place and pushes the original to row
        // 1, so id0 is expected at index 1 and a different identifier at index 0.
        allButtons(*box).at(5)->click();
        QCOMPARE(applied.count(), 1);
        const QStringList ids = box->filterIds();
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids.at(1), u"id0"_s);
        QVERIFY(ids.at(0) != u"id0"_s);
    }

    void uncheckingDisablesTheFilter()
    {
        std::unique_ptr<QyFilterListBox> box = loadedBox(2);
        QSignalSpy updated(box.get(), &QyFilterListBox::filterUpdated);
        // Changing the check state in the item is all it takes: the box passes it on to the
        // working copy and reports the filter before setCheckState returns.
        box->listWidget()->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(updated.count(), 1);
        QVERIFY(!updated.at(0).at(0).value<MailFilter *>()->isEnabled());
    }

    void returnInTheSearchLineIsSwallowed()
    {
        std::unique_ptr<QyFilterListBox> box = loadedBox(1);
        auto *line = box->findChild<ZvListWidgetSearchLine *>();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QVERIFY(!QCoreApplication::sendEvent(line, &press) || press.isAccepted());
        // An ordinary key must still get through, so the letter has to show up in the text.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(line, &other);
        QCOMPARE(line->text(), u"a"_s);
    }

    void createFilterFromAHeader()
    {
        std::unique_ptr<QyFilterListBox> box = loadedBox(1);
        QSignalSpy selected(box.get(), &QyFilterListBox::filterSelected);
        box->createFilter("From", u"joe@example.org"_s);
        // The new filter goes in front of F0. Its name comes from its only rule, in the same form
        // that renaming to nothing produces.
        QCOMPARE(rowNames(box->listWidget()).at(0), u"<From>: joe@example.org"_s);
        QCOMPARE(selected.count(), 1);
        auto *filter = selected.at(0).at(0).value<MailFilter *>();
        QCOMPARE(filter->pattern()->size(), 1);
        QCOMPARE(filter->actions()->size(), 1);
        QCOMPARE(filter->actions()->at(0)->name(), u"transfer"_s);
        // The name isn't fixed by the user, so the filter stays in automatic naming.
        QVERIFY(filter->isAutoNaming());
    }

    void selectedFilterIdsSkipHiddenAndEmpty()
    {
        std::unique_ptr<QyFilterListBox> box = loadedBox(4, {2});
        select(*box, 0, {0, 1, 2, 3});
        // F matches all four names, so the search hides no row. Row 3 is hidden directly in the
        // next step, and row 2 drops out for being empty, which leaves id0 and id1.
        box->findChild<ZvListWidgetSearchLine *>()->setText(u"F"_s);
        box->listWidget()->item(3)->setHidden(true);
        // Without rules as well as actions the filter is empty.
        static_cast<QListWidgetFilterItem *>(box->listWidget()->item(2))->filter()->pattern()->clear();
        // Starts at a value that isn't the expected one, so the last check shows that the call
        // really set it.
        int part = -1;
        QCOMPARE(box->selectedFilterIds(part, u"ombrel_maildir_resource_0"_s), (QStringList{u"id0"_s, u"id1"_s}));
        QCOMPARE(part, int(SearchRule::HeaderPart));
    }

    // Saving: valid filters reach the manager; invalid ones are reported, and
    // cancelling the report stores nothing.
    // The rows' sizes are remembered by their text beyond one list: after
    // any sequence of renames, new rows, new lists, fonts, styles and style
    // sheets, every row of every list is as large as a plain list of the
    // same rows makes it, and the lists scroll as far. An application style
    // sheet may give two lists of the same fonts and style different rows.
    void rowSizesMatchAFreshLayout_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("applicationSheet");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed << QString();
        }
        for (quint32 seed : {7u, 8u, 9u}) {
            QTest::newRow(qPrintable(u"seed %1, an application sheet for one list"_s.arg(seed))) << seed
                                                                                               << u"QListWidget#roomy::item { padding: 7px; }"_s;
        }
    }

    void rowSizesMatchAFreshLayout()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, applicationSheet);
        qApp->setStyleSheet(applicationSheet);
        // Clears the sheet even when a failed check returns early; otherwise it would style the
        // lists of later tests. Being declared before the lists, the guard runs after they are
        // destroyed.
        const auto noApplicationSheet = qScopeGuard([] {
            qApp->setStyleSheet(QString());
        });
        // The same seed gives the same sequence of steps, so a failing seed can be run again.
        // Adding or moving a call to random changes everything that follows it.
        QRandomGenerator random(seed);
        writeAgentFile(filterFile(12));
        loadedManager();
        const QStringList styles = {u"Fusion"_s, u"Windows"_s};
        // Mixes wide, narrow and non-Latin characters so that texts of the same length differ in
        // width. Each is a single UTF-16 unit, so picking by index can't cut a character in half.
        const QString pieces = u"WiMl .-_0æжΩ中"_s;
        const auto randomText = [&] {
            QString text;
            const int length = random.bounded(1, 70);
            for (int i = 0; i < length; ++i) {
                text.append(pieces.at(random.bounded(int(pieces.size()))));
            }
            return text;
        };
        struct Shown {
            std::unique_ptr<QyFilterListBox> box;
            std::unique_ptr<QListWidget> plain;
        };
        int opened = 0;
        const auto open = [&opened] {
            Shown shown{std::make_unique<QyFilterListBox>(u"Available Filters"_s), std::make_unique<QListWidget>()};
            // Every second pair is called roomy, counted over all calls, so the first two lists
            // differ and the application sheet's padding applies to just one of them. Lists opened
            // again later go on with the alternation.
            const QString name = ++opened % 2 == 0 ? u"roomy"_s : QString();
            // The name is set before the rows are loaded so that the #roomy selector already
            // matches when they are added.
            shown.box->listWidget()->setObjectName(name);
            shown.plain->setObjectName(name);
            shown.box->loadFilterList(false);
            // Equal fixed sizes give both lists the same room, without which their scroll ranges
            // couldn't be compared.
            shown.box->listWidget()->setFixedSize(240, 160);
            shown.plain->setFixedSize(240, 160);
            shown.box->show();
            shown.plain->show();
            return shown;
        };
        // The plain list mirrors the rows, the font, the style and the sheet.
        const auto mirror = [](Shown &shown) {
            QListWidget *list = shown.box->listWidget();
            shown.plain->clear();
            for (int row = 0; row < list->count(); ++row) {
                auto *item = new QListWidgetItem(list->item(row)->text(), shown.plain.get());
                // The check box takes up room in a row, so the plain rows need one as well.
                item->setCheckState(list->item(row)->checkState());
            }
            shown.plain->setFont(list->font());
            shown.plain->setStyleSheet(list->styleSheet());
        };
        // The styles outlive the lists that use them.
        std::vector<std::unique_ptr<QStyle>> madeStyles;
        // Has to stay declared after madeStyles: locals are destroyed in reverse order, and
        // QWidget::setStyle doesn't take ownership, so the lists must go first.
        std::vector<Shown> lists;
        lists.push_back(open());
        lists.push_back(open());
        for (int step = 0; step < 60; ++step) {
            Shown &shown = lists.at(size_t(random.bounded(int(lists.size()))));
            QListWidget *list = shown.box->listWidget();
            QString what;
            switch (random.bounded(6)) {
            case 0: {
                what = u"rename"_s;
                // No step removes rows and every opened list starts with twelve, so the bound is
                // never zero.
                list->item(random.bounded(list->count()))->setText(randomText());
                break;
            }
            case 1: {
                what = u"new row"_s;
                auto *item = new QListWidgetFilterItem(randomText());
                item->setFilter(new MailFilter);
                // The bound of count() + 1 lets the row also go in after the last one.
                list->insertItem(random.bounded(list->count() + 1), item);
                break;
            }
            case 2: {
                what = u"font"_s;
                QFont font = list->font();
                font.setPointSize(random.bounded(7, 15));
                font.setBold(random.bounded(2) == 1);
                list->setFont(font);
                break;
            }
            case 3: {
                what = u"style"_s;
                madeStyles.push_back(std::unique_ptr<QStyle>(QStyleFactory::create(styles.at(random.bounded(int(styles.size()))))));
                list->setStyle(madeStyles.back().get());
                // The style is given to the plain list here because mirror() copies only the rows,
                // the font and the style sheet.
                shown.plain->setStyle(madeStyles.back().get());
                break;
            }
            case 4: {
                what = u"style sheet"_s;
                const int padding = random.bounded(4);
                // Gives no sheet at all or a padding of 3, 6 or 9 pixels, so a list can also go
                // back to its unstyled rows.
                list->setStyleSheet(padding == 0 ? QString() : u"QListView::item { padding: %1px; }"_s.arg(padding * 3));
                break;
            }
            case 5: {
                what = u"opened again"_s;
                // Destroys the old pair and puts a new one in its place, with the twelve filters
                // from the manager and none of the earlier changes.
                shown = open();
                break;
            }
            }
            // Both lists are checked after each step, not just the changed one, since a remembered
            // size could turn up wrongly in the other.
            for (Shown &each : lists) {
                mirror(each);
                QListWidget *checked = each.box->listWidget();
                const QString where = u"step %1 (%2)"_s.arg(step).arg(what);
                QVERIFY2(checked->count() == each.plain->count(), qPrintable(where));
                for (int row = 0; row < checked->count(); ++row) {
                    QVERIFY2(checked->visualItemRect(checked->item(row)) == each.plain->visualItemRect(each.plain->item(row)),
                             qPrintable(where + u", row %1: "_s.arg(row) + checked->item(row)->text()));
                }
                // Scroll ranges can be updated later from the event loop, so the comparison is
                // repeated while events are processed.
                QTRY_COMPARE(checked->horizontalScrollBar()->maximum(), each.plain->horizontalScrollBar()->maximum());
                QTRY_COMPARE(checked->verticalScrollBar()->maximum(), each.plain->verticalScrollBar()->maximum());
            }
        }
    }

    void saving_data()
    {
        QTest::addColumn<QList<int>>("empty");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("reports");
        QTest::newRow("all valid") << QList<int>{} << int(QDialog::Accepted) << true << QStringList{u"F0"_s, u"F1"_s, u"F2"_s} << 0;
        QTest::newRow("invalid one discarded") << QList<int>{1} << int(QDialog::Accepted) << true << QStringList{u"F0"_s, u"F2"_s} << 1;
        // F1 is still stored because the manager keeps the filters it loaded; the cancelled save
        // hasn't touched them.
        QTest::newRow("report cancelled") << QList<int>{1} << int(QDialog::Rejected) << false << QStringList{u"F0"_s, u"F1"_s, u"F2"_s} << 1;
    }

    void saving()
    {
        QFETCH(QList<int>, empty);
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(QStringList, stored);
        QFETCH(int, reports);
        std::unique_ptr<QyFilterListBox> box = loadedBox(3, empty);
        // Must be alive before slotAccepted() opens a report, as it answers the dialog and counts
        // it.
        DialogAnswer dialogs(answer);
        QSignalSpy abort(box.get(), &QyFilterListBox::abortClosing);
        QCOMPARE(box->slotAccepted(), saved);
        QCOMPARE(dialogs.count, reports);
        // abortClosing goes with a false result: once when the report is cancelled, not at all
        // when the save goes through, even with a filter discarded.
        QCOMPARE(abort.count(), saved ? 0 : 1);
        QStringList names;
        for (const MailFilter *filter : FilterManager::instance()->filters()) {
            names.append(filter->name());
        }
        QCOMPARE(names, stored);
        // The rows go on as working copies.
        QCOMPARE(box->listWidget()->count(), 3);
    }
};

TRAVIK_TEST_MAIN(QyFilterListBoxTest)

#include "qyfilterlistboxtest.moc"
