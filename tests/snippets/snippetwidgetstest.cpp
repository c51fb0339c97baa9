/*
 * Exercises the snippet form and dialog, the snippet tree view and the attachment and variable
 * dialogs by driving real widgets and reading back their state. The tests share one SnippetsModel
 * instance and one state config, so init() resets both before a test runs and cleanup() resets the
 * snippets again. A test first fills the model, then builds the widget on it, then acts and
 * compares. Where a click opens a modal dialog, the answer is queued beforehand, because the click
 * returns only once that dialog is closed. Two tests also save pictures of the widgets to a
 * directory set at build time.
 */
#include "snippets/snippetattachmentwidget.h"
#include "snippets/snippetcustomfileattachmentnamedialog.h"
#include "snippets/snippetselectattachmentdialog.h"
#include "snippets/snippetsmanager.h"
#include "snippets/snippettreeview.h"
#include "snippets/snippettreeview_p.h"
#include "snippets/snippetvariabledialog.h"
#include "snippets/snippetwidget.h"
#include "snippettestsupport.h"
#include "support/messageboxrecorder.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include "drafna/convertsnippetvariablemenu.h"
#include "edrik/plaintexteditorwidget.h"
#include "zvconfig/zvconfig.h"
#include "zvwidgets/zvactioncollection.h"
#include "zvwidgets/zvkeysequencewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace SnippetTest;
using namespace Travik;

namespace
{
// Reads the top level of the menu only: a submenu counts as one entry under its own title.
// Separators become "--", so an expected list checks the grouping of the entries as well as their
// order.
QStringList menuEntries(const QMenu &menu)
{
    QStringList entries;
    for (QAction *action : menu.actions()) {
        entries << (action->isSeparator() ? u"--"_s : action->text());
    }
    return entries;
}

// Chooses the variable entry of that text in the menu, submenus included.
bool chooseVariable(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        // The search goes depth first and stops at the first match, so one call triggers at most
        // one action. The entries of a submenu are tried before the submenu's own title.
        if (action->menu() && chooseVariable(action->menu(), text)) {
            return true;
        }
        if (action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// Reads the size that a dialog left in the state config under its group. A missing entry gives the
// invalid QSize(), -1 by -1, which cannot equal the size of a real dialog, so a comparison fails
// instead of passing by accident.
QSize storedSize(const QString &group)
{
    return ZvConfigGroup(ZvSharedConfig::openStateConfig(), group).readEntry(u"Size"_s, QSize());
}

// Qt hands a drop only to the target of a running drag; the tests hand it
// to the view directly.
class DropTarget : public SnippetTreeView
{
public:
    using SnippetTreeView::SnippetTreeView;
    using SnippetTreeView::dropEvent;
};

// The macro has to expand to a string literal, since QStringLiteral works at compile time. The
// directory is not created here; if it is missing, saving an image returns false and the test that
// saves it fails.
QString picturePath(const QString &name)
{
    return QDir(QStringLiteral(SNIPPETS_PICTURE_DIR)).filePath(name);
}
}

// Qt Test runs the private slots as test functions. A slot ending in _data fills a table for the
// slot of the same name, which then runs once for each row, with init() and cleanup() around each
// of these runs.
class SnippetWidgetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Besides the snippets, the state file has to go: dialogs keep their sizes there, and the size
    // tests expect a first opening to show the built-in size, such as 300 by 350.
    void init()
    {
        resetSnippets();
        const QString stateFile = ZvSharedConfig::openStateConfig()->filePath();
        QFile::remove(stateFile);
    }
    // Qt Test calls this after a failed test too, so groups left behind by a check that returned
    // early do not reach the next test.
    void cleanup()
    {
        resetSnippets();
    }

    // --- the form and the dialog ---

    void okStaysDisabledUntilTheFormIsValid_data()
    {
        QTest::addColumn<bool>("groupMode");
        QTest::addColumn<QString>("name");
        // A top-level row in the model that the test builds: 0 is group "A", 1 is the group whose
        // name is two spaces, and -1 stands for an invalid index, that is, no group chosen.
        QTest::addColumn<int>("groupRow");
        QTest::addColumn<bool>("valid");
        QTest::newRow("name and group") << false << u"n"_s << 0 << true;
        QTest::newRow("blank name") << false << u"   "_s << 0 << false;
        QTest::newRow("no group") << false << u"n"_s << -1 << false;
        // The name is fine here and the group exists. Only the blank name of the group makes the
        // form invalid.
        QTest::newRow("group with a blank name") << false << u"n"_s << 1 << false;
        QTest::newRow("group mode ignores the group") << true << u"n"_s << -1 << true;
        QTest::newRow("group mode, blank name") << true << u" \t"_s << -1 << false;
        // Names need not be unique: group "A" already holds a snippet called "a1", and OK is still
        // enabled.
        QTest::newRow("same name as another snippet") << false << u"a1"_s << 0 << true;
    }
    void okStaysDisabledUntilTheFormIsValid()
    {
        QFETCH(bool, groupMode);
        QFETCH(QString, name);
        QFETCH(int, groupRow);
        QFETCH(bool, valid);
        SnippetsModel *model = SnippetsModel::instance();
        // createGroup() returns the index of the new group, which serves directly as the parent of
        // the snippet.
        model->createSnippet(model->createGroup(u"A"_s), u"a1"_s, QString(), QString(), QString(), QString(),
                             QString(), QString(), QString(), QString());
        model->createGroup(u"  "_s);
        ZvActionCollection collection;
        SnippetDialog dialog(&collection, groupMode, nullptr);
        dialog.setGroupModel(model);
        dialog.setGroupIndex(groupRow < 0 ? QModelIndex() : model->index(groupRow, 0));
        // The name is still empty at this point, so OK must be off in all rows, including those
        // where the group is already valid. This proves that setName() below is what enables the
        // button.
        QVERIFY(!okButton(&dialog)->isEnabled());
        dialog.setName(name);
        QCOMPARE(dialog.snippetIsValid(), valid);
        QCOMPARE(okButton(&dialog)->isEnabled(), valid);
        // Validity and selection are separate: the group with the blank name stays selected
        // although the form rejects it.
        QCOMPARE(dialog.groupIndex().isValid(), groupRow >= 0);
    }

    void groupModeShowsOnlyTheName()
    {
        SnippetDialog dialog(nullptr, true, nullptr);
        auto *form = dialog.findChild<QFormLayout *>(u"formLayout"_s);
        QVERIFY(form);
        // The exact count guards the loop below. When a row is added to the form, this fails and
        // makes the maintainer decide whether group mode should show it.
        QCOMPARE(form->rowCount(), 11);
        QVERIFY(form->isRowVisible(0));
        for (int row = 1; row < form->rowCount(); ++row) {
            QVERIFY2(!form->isRowVisible(row), qPrintable(QString::number(row)));
        }
        SnippetDialog snippetDialog(nullptr, false, nullptr);
        auto *snippetForm = snippetDialog.findChild<QFormLayout *>(u"formLayout"_s);
        for (int row = 0; row < snippetForm->rowCount(); ++row) {
            QVERIFY(snippetForm->isRowVisible(row));
        }
    }

    // Each dialog lives in a block of its own, so it is destroyed before the stored size is read
    // or the next dialog opens. None of them is shown or closed, so the size has to be stored by
    // the end of its life at the latest.
    void dialogSizesAreKeptOutsideGroupModeOnly()
    {
        {
            SnippetDialog dialog(nullptr, false, nullptr);
            QCOMPARE(dialog.size(), QSize(300, 350));
            dialog.resize(420, 480);
        }
        QCOMPARE(storedSize(u"SnippetDialog"_s), QSize(420, 480));
        {
            SnippetDialog dialog(nullptr, false, nullptr);
            QCOMPARE(dialog.size(), QSize(420, 480));
        }
        {
            SnippetDialog dialog(nullptr, true, nullptr);
            dialog.resize(111, 99);
        }
        // The group dialog was resized to 111 by 99, yet the entry still holds 420 by 480.
        // Otherwise the small group dialog would shrink the snippet dialog on its next opening.
        QCOMPARE(storedSize(u"SnippetDialog"_s), QSize(420, 480));
        QVERIFY(!ZvConfigGroup(ZvSharedConfig::openStateConfig(), u"SnippetDialog"_s).hasKey(u"Maximized"_s));
    }

    void variablesMenuInsertsIntoTheTextWithASpace()
    {
        SnippetWidget widget;
        widget.setText(u"Hello "_s);
        widget.setSubject(u"subject"_s);
        auto *editor = widget.findChild<Edrik::PlainTextEditorWidget *>(u"snippetText"_s);
        // textCursor() returns a copy, so moving it has no effect on the editor until
        // setTextCursor() hands it back. The cursor goes to the end because the variable is
        // inserted where it stands.
        QTextCursor cursor = editor->editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->editor()->setTextCursor(cursor);
        auto *button = widget.findChild<QPushButton *>(u"pushButtonVariables"_s);
        QVERIFY(button && button->menu());
        QCOMPARE(button->text(), u"Variables"_s);
        QVERIFY(chooseVariable(button->menu(), u"Current Date"_s));
        // "Hello " already ends in a space, then comes "%DATE" and then the space that the
        // insertion adds, so that text typed next does not run into the variable.
        QCOMPARE(widget.text(), u"Hello %DATE "_s);
        QCOMPARE(widget.subject(), u"subject"_s);
    }

    void changesAndClear()
    {
        SnippetsModel *model = SnippetsModel::instance();
        model->createGroup(u"A"_s);
        model->createGroup(u"B"_s);
        SnippetWidget widget;
        widget.setGroupModel(model);
        widget.setGroupIndex(model->index(1, 0));
        // Choosing a group counts as a change, as the last entry of the list below shows, so the
        // flag is cleared before the name is tested.
        widget.setWasChanged(false);
        QSignalSpy names(&widget, &SnippetWidget::textChanged);
        widget.setName(u"n"_s);
        QCOMPARE(names.count(), 1);
        QVERIFY(widget.wasChanged());

        // Each edit sets a value that differs from the current one: the text fields and the
        // shortcut start empty, and the group moves from row 1 to row 0.
        const QList<std::function<void()>> edits{
            [&] { widget.setText(u"t"_s); },
            [&] { widget.setSubject(u"s"_s); },
            [&] { widget.setTo(u"to"_s); },
            [&] { widget.setCc(u"cc"_s); },
            [&] { widget.setBcc(u"bcc"_s); },
            [&] { widget.setKeyword(u"k"_s); },
            [&] { widget.setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_K)); },
            [&] { widget.setGroupIndex(model->index(0, 0)); },
        };
        for (const auto &edit : edits) {
            // Without this reset, the flag raised by one edit would let all the following ones
            // pass.
            widget.setWasChanged(false);
            edit();
            QVERIFY(widget.wasChanged());
        }
        widget.setAttachment(u"/a"_s);
        widget.clear();
        QVERIFY(widget.name().isEmpty());
        QVERIFY(widget.text().isEmpty());
        QVERIFY(widget.keySequence().isEmpty());
        QVERIFY(widget.to().isEmpty() && widget.cc().isEmpty() && widget.bcc().isEmpty());
        QVERIFY(widget.attachment().isEmpty());
        // Clearing empties the fields but does not leave the form without a group: the index is
        // valid and points to row 0, where the last edit had put it. Only the explicit invalid
        // index further down removes the choice.
        QCOMPARE(widget.groupIndex(), model->index(0, 0));
        // Clearing counts as a change by the user's measure, not as a return to an unchanged form;
        // a caller that wants a fresh start has to reset the flag itself.
        QVERIFY(widget.wasChanged());
        widget.setGroupIndex(QModelIndex());
        QVERIFY(!widget.groupIndex().isValid());
    }

    void shortcutConflictCheckWithAndWithoutCollection()
    {
        ZvActionCollection collection;
        QAction *taken = collection.addAction(u"taken"_s);
        collection.setDefaultShortcut(taken, QKeySequence(Qt::CTRL | Qt::Key_T));
        SnippetDialog dialog(&collection, false, nullptr);
        auto *keyWidget = dialog.findChild<ZvKeySequenceWidget *>(u"keyWidget"_s);
        // The key widget has to know the collection in order to find conflicts with shortcuts such
        // as the Ctrl+T taken above.
        QCOMPARE(keyWidget->checkActionCollections(), QList<ZvActionCollection *>{&collection});
        // Set by the manager without validation: no question.
        dialog.setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_T));
        QCOMPARE(dialog.keySequence(), QKeySequence(Qt::CTRL | Qt::Key_T));

        SnippetDialog withoutCollection(nullptr, false, nullptr);
        // A null collection must give an empty list, not a list that holds a null pointer.
        QVERIFY(withoutCollection.findChild<ZvKeySequenceWidget *>(u"keyWidget"_s)->checkActionCollections().isEmpty());
    }

    void editDialogPicture()
    {
        SnippetsModel *model = SnippetsModel::instance();
        model->createGroup(u"Greetings"_s);
        SnippetDialog dialog(nullptr, false, nullptr);
        dialog.setWindowTitle(u"Edit Snippet"_s);
        dialog.setGroupModel(model);
        // OK is checked at the end of this test, and it needs a chosen group as well as a name.
        dialog.setGroupIndex(model->index(0, 0));
        dialog.setName(u"Hello World"_s);
        dialog.setSubject(u"Re: $topic$"_s);
        dialog.setTo(u"ann@example.org"_s);
        dialog.setText(u"Dear $name$,\n\nthank you for your message.\n"_s);
        dialog.setAttachment(u"/tmp/a.txt,/tmp/b.pdf"_s);
        dialog.setKeyword(u"hello"_s);
        dialog.setKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
        dialog.resize(640, 760);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The picture is taken and saved before the text check, so it is there to look at when
        // that check fails.
        const QImage picture = dialog.grab().toImage();
        QVERIFY(picture.save(picturePath(u"snippetdialog.png"_s)));
        TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
        QVERIFY(okButton(&dialog)->isEnabled());
    }

    // Tab goes through the seven fields in their order, then through the
    // rest as laid out. The snippet text keeps Tab, and Ctrl+Tab leaves it.
    void tabVisitsTheFieldsThenTheRest()
    {
        SnippetsModel *model = SnippetsModel::instance();
        model->createGroup(u"Greetings"_s);
        SnippetDialog dialog(nullptr, false, nullptr);
        dialog.setGroupModel(model);
        dialog.setGroupIndex(model->index(0, 0));
        dialog.setName(u"Hello World"_s);
        dialog.setAttachment(u"/tmp/a.txt"_s);
        dialog.show();
        // Key presses move the focus only in an active window, so waiting for exposure alone would
        // not be enough here.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *text = dialog.findChild<Edrik::PlainTextEditorWidget *>()->editor();
        // The list names the widgets that keep Tab for themselves, which the walk has to leave by
        // Ctrl+Tab.
        const TravikTest::TabWalk walk = TravikTest::walkTabs(&dialog, {text});
        QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
        const QStringList parts = {u"nameEdit"_s, u"groupBox"_s, u"subject"_s, u"to"_s, u"cc"_s, u"bcc"_s, u"keyword"_s,
                                   u"snippetText"_s, u"pushButtonVariables"_s, u"attachment"_s, u"keyWidget"_s};
        // Focus often lands on an inner widget, so its parents are searched, starting with the
        // widget itself, for one of the named parts. A line edit inside "attachment" is thus
        // reported as "attachment". Widgets outside these parts, such as OK and Cancel, go by
        // their button text.
        const QString visited = TravikTest::visitedRegions(walk.forward, [&](QWidget *widget) {
            for (QWidget *w = widget; w; w = w->parentWidget()) {
                if (parts.contains(w->objectName())) {
                    return w->objectName();
                }
            }
            const auto *button = qobject_cast<QAbstractButton *>(widget);
            return button ? button->text() : TravikTest::tabName(widget);
        });
        // nameEdit stands last because the list begins with the field after it and the round
        // closes by coming back to it.
        QCOMPARE(visited, u"groupBox subject to cc bcc keyword snippetText pushButtonVariables attachment keyWidget OK Cancel nameEdit"_s);

        // Tab itself is typed into the text.
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        // The snippet text was never set in this test, so the typed tab is its whole content.
        QCOMPARE(dialog.text(), u"\t"_s);
    }

    // --- the tree view ---

    void contextMenuFollowsTheSelection_data()
    {
        // Both numbers are rows, and -1 means that nothing is selected on that level. A snippet
        // row counts within its group, so 0 and 0 select "Hello" in "Greetings".
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("snippet");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("nothing") << -1 << -1 << u"Text Snippets"_s
                                 << QStringList({u"Add Snippet…"_s, u"Add Group…"_s});
        QTest::newRow("a group") << 0 << -1 << u"Greetings"_s
                                 << QStringList({u"Rename Group…"_s, u"Remove Group"_s, u"--"_s, u"Add Snippet…"_s,
                                                 u"Add Group…"_s});
        // With a snippet selected, the entries for renaming and removing its group are absent,
        // although the snippet lies in that group.
        QTest::newRow("a snippet") << 0 << 0 << u"Hello"_s
                                   << QStringList({u"Add Snippet…"_s, u"Edit Snippet…"_s, u"Remove Snippet"_s,
                                                   u"Insert Snippet"_s, u"--"_s, u"Add Group…"_s});
    }
    void contextMenuFollowsTheSelection()
    {
        QFETCH(int, group);
        QFETCH(int, snippet);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        SnippetsModel *model = SnippetsModel::instance();
        model->createSnippet(model->createGroup(u"Greetings"_s), u"Hello"_s, u"hi"_s, QString(), QString(),
                             QString(), QString(), QString(), QString(), QString());
        SnippetTreeView view(nullptr);
        if (group >= 0) {
            const QModelIndex g = model->index(group, 0);
            view.selectionModel()->select(snippet < 0 ? g : model->index(snippet, 0, g),
                                          QItemSelectionModel::ClearAndSelect);
        }
        QMenu menu;
        // The menu is filled directly from the manager of the view and never opened, so no popup
        // has to be closed. The selection must be in place before this call.
        fillSnippetContextMenu(&menu, view.snippetsManager());
        QCOMPARE(menu.title(), title);
        QCOMPARE(menuEntries(menu), entries);
    }

    void viewSharesTheManagersModelAndExpands()
    {
        SnippetsModel *model = SnippetsModel::instance();
        const QModelIndex g = model->createGroup(u"G"_s);
        model->createSnippet(g, u"s"_s, u"text"_s, QString(), QString(), QString(), QString(), QString(),
                             QString(), QString());
        SnippetTreeView view(nullptr);
        QCOMPARE(view.model(), model);
        // View and manager have to share the selection model, not just the model: the manager
        // bases its menu entries on what is selected in the view.
        QCOMPARE(view.selectionModel(), view.snippetsManager()->selectionModel());
        QVERIFY(view.isExpanded(g));
        QCOMPARE(view.defaultDropAction(), Qt::MoveAction);
        QCOMPARE(view.dragDropMode(), QAbstractItemView::DragDrop);
        QVERIFY(view.isHeaderHidden());
        view.collapseAll();
        // Everything was collapsed just before, so G can only be open again if adding a group
        // expands the tree anew, including groups that were there already.
        model->createGroup(u"H"_s);
        QVERIFY(view.isExpanded(g));

        QSignalSpy insertions(&view, &SnippetTreeView::insertSnippetInfo);
        // The snippet is selected before the signal is sent by hand, so that selection and
        // activated index agree, as they do when a user activates an item.
        view.selectionModel()->select(model->index(0, 0, g), QItemSelectionModel::ClearAndSelect);
        Q_EMIT view.activated(model->index(0, 0, g));
        QCOMPARE(insertions.count(), 1);
        QCOMPARE(insertions.at(0).at(0).value<SnippetInfo>().text, u"text"_s);
    }

    void plainTextDropOpensOnlyTheReceivingViewsDialog()
    {
        SnippetsModel *model = SnippetsModel::instance();
        model->createGroup(u"G"_s);
        DropTarget first(nullptr);
        DropTarget second(nullptr);
        for (DropTarget *view : {&first, &second}) {
            view->resize(300, 200);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        QMimeData text;
        text.setText(u"dropped text"_s);
        // Drop positions are in viewport coordinates, which is what visualRect() gives. Both views
        // show the same model, so the index is valid for either.
        const QPoint onGroup = second.visualRect(model->index(0, 0)).center();
        QDropEvent drop(onGroup, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::CopyAction); // no drag runs, so the event proposes no action itself
        second.dropEvent(&drop);
        const QList<SnippetDialog *> dialogs = openWindows<SnippetDialog>();
        // Two views on one model mean two managers. Only the one whose view received the drop may
        // open a dialog; a second dialog here would mean that the other had reacted too.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first()->parentWidget(), &second);
        QCOMPARE(dialogs.first()->text(), u"dropped text"_s);
        // The drop only prefills the dialog. No snippet appears in the group while the dialog is
        // still unanswered.
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);
        // The dialog is still open when dropEvent() returns, so the test removes it itself. A
        // deleted QObject leaves its parent's list of children, so the view does not delete it
        // again.
        delete dialogs.first();
    }

    void treeViewPicture()
    {
        SnippetsModel *model = SnippetsModel::instance();
        const QModelIndex greetings = model->createGroup(u"Greetings"_s);
        for (const QString &name : {u"Hello World"_s, u"Good morning"_s, u"Thanks"_s}) {
            model->createSnippet(greetings, name, u"text"_s, QString(), QString(), QString(), QString(), QString(),
                                 QString(), QString());
        }
        const QModelIndex work = model->createGroup(u"Work"_s);
        model->createSnippet(work, u"Meeting notes"_s, u"text"_s, QString(), QString(), QString(), QString(),
                             QString(), QString(), QString());
        SnippetTreeView view(nullptr);
        view.resize(260, 200);
        view.selectionModel()->select(model->index(1, 0, greetings), QItemSelectionModel::ClearAndSelect);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.grab().toImage().save(picturePath(u"snippettreeview.png"_s)));
        TRAVIK_VERIFY_TEXTS_READABLE(&view);
    }

    // --- attachments ---

    void attachmentFieldEditsTheList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty field, accepted") << QString() << QStringList() << true << QString();
        // The field splits at commas and skips empty parts: ",a,,b c," gives "a" and "b c", and
        // accepting joins them to "a,b c". The space inside an entry is kept.
        QTest::newRow("empty entries disappear") << u",a,,b c,"_s << QStringList({u"a"_s, u"b c"_s}) << true
                                                 << u"a,b c"_s;
        // There is no escaping for commas. The path becomes two entries, and joining them yields
        // the same text again, so the split shows only in the dialog.
        QTest::newRow("comma in a path splits it") << u"/x,y.txt"_s << QStringList({u"/x"_s, u"y.txt"_s})
                                                   << true << u"/x,y.txt"_s;
        // Rejecting leaves the text exactly as it was, with the leading comma that accepting would
        // have dropped.
        QTest::newRow("rejected") << u",a"_s << QStringList{u"a"_s} << false << u",a"_s;
    }
    void attachmentFieldEditsTheList()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, shown);
        QFETCH(bool, accept);
        QFETCH(QString, after);
        SnippetAttachmentWidget field;
        QSignalSpy changed(&field, &SnippetAttachmentWidget::wasChanged);
        field.setText(before);
        // Setting the text from code is not reported as a change; only an accepted dialog is.
        QCOMPARE(changed.count(), 0);
        DialogAnswerer answerer;
        answerer.queue([&](QDialog *dialog) {
            auto *selection = qobject_cast<SnippetSelectAttachmentDialog *>(dialog);
            // QVERIFY and QCOMPARE leave the enclosing function by a plain return when they fail,
            // which a lambda returning an int cannot contain. The inner lambda returns nothing and
            // takes them in, and the dialog still gets its answer after a failure.
            [&] {
                QVERIFY(selection);
                QCOMPARE(selection->attachments(), shown);
                QCOMPARE(selection->windowTitle(), u"Select Attachments"_s);
            }();
            return accept ? DialogAnswerer::pressOk(dialog) : int(QDialog::Rejected);
        });
        field.findChild<QToolButton *>(u"button"_s)->click();
        QCOMPARE(field.text(), after);
        // Accepting reports one change even if the text comes out the same, as with the empty
        // field and with "/x,y.txt".
        QCOMPARE(changed.count(), accept ? 1 : 0);
        field.clear();
        QCOMPARE(changed.count(), accept ? 1 : 0);
    }

    void selectorAddsChosenFiles()
    {
        SnippetSelectorWidget selector;
        selector.setStringList({u"/first"_s});
        QStringList chosen;
        // The chooser captures the list by reference, so assigning to it later changes what the
        // next click returns. While it is empty, the chooser behaves like a file dialog that was
        // cancelled.
        const auto previous = SnippetDialogs::setFileChooser([&](QWidget *, const QString &caption) {
            [&] {
                QCOMPARE(caption, u"Select Attachments"_s);
            }();
            return chosen;
        });
        selector.button(Halvex::SimpleStringListEditor::Add)->click();
        QCOMPARE(selector.stringList(), QStringList{u"/first"_s});
        chosen = {u"/b"_s, u"/a"_s};
        selector.button(Halvex::SimpleStringListEditor::Add)->click();
        // New files go behind the existing entry in the order in which they were chosen; "/b"
        // stays before "/a".
        QCOMPARE(selector.stringList(), QStringList({u"/first"_s, u"/b"_s, u"/a"_s}));
        // The earlier chooser goes back in place, because the one set above refers to local
        // variables of this function.
        SnippetDialogs::setFileChooser(previous);
    }

    void customFileNameCanBeCancelled_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("entry");
        QTest::newRow("accepted") << true << u"report-%DATE.pdf"_s;
        QTest::newRow("cancelled leaves the entry") << false << u"/tmp/report.pdf"_s;
    }
    void customFileNameCanBeCancelled()
    {
        QFETCH(bool, accept);
        QFETCH(QString, entry);
        SnippetSelectorWidget selector;
        selector.setStringList({u"/tmp/report.pdf"_s});
        // The custom name applies to the current entry, so one has to be current before the button
        // is clicked.
        selector.listWidget()->setCurrentRow(0);
        DialogAnswerer answerer;
        answerer.queue([&](QDialog *dialog) {
            auto *lineEdit = dialog->findChild<QLineEdit *>(u"mLineEdit"_s);
            lineEdit->setText(u"report-"_s);
            auto *button = dialog->findChild<QPushButton *>(u"selectVariable"_s);
            [&] {
                QCOMPARE(dialog->windowTitle(), u"Customize File Name Attachment"_s);
                QCOMPARE(button->text(), u"Insert Variables"_s);
                // Only date and time variables make sense in a file name.
                QCOMPARE(menuEntries(*button->menu()), QStringList({u"Current Date"_s, u"Current Time"_s, u"Year"_s,
                                                                   u"Month"_s, u"Day"_s}));
            }();
            // The entry grows in three steps: "report-", then "%DATE" at the cursor, then ".pdf",
            // giving "report-%DATE.pdf". Unlike in the snippet text, no space follows the
            // variable, as it would end up in the file name.
            chooseVariable(button->menu(), u"Current Date"_s);
            lineEdit->insert(u".pdf"_s);
            return accept ? DialogAnswerer::pressOk(dialog) : int(QDialog::Rejected);
        });
        selector.button(Halvex::SimpleStringListEditor::Custom)->click();
        QCOMPARE(selector.stringList(), QStringList{entry});
    }

    void removingEntriesAsks()
    {
        SnippetSelectorWidget selector;
        selector.setStringList({u"/a"_s, u"/b"_s});
        selector.listWidget()->setCurrentRow(0);
        // The replies are used in order: the first removal is cancelled and the second confirmed.
        // The current row has to survive the cancelled attempt, since it is not set again.
        MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::Cancel), ZvMessageBox::Reply(ZvMessageBox::Continue)});
        selector.button(Halvex::SimpleStringListEditor::Remove)->click();
        QCOMPARE(selector.stringList(), QStringList({u"/a"_s, u"/b"_s}));
        QCOMPARE(boxes.last().text, u"Do you want to delete selected attachment?"_s);
        selector.button(Halvex::SimpleStringListEditor::Remove)->click();
        QCOMPARE(selector.stringList(), QStringList{u"/b"_s});
    }

    void attachmentDialogSizes_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QSize>("first");
        QTest::newRow("selection") << u"SnippetSelectAttachmentDialog"_s << QSize(300, 350);
        QTest::newRow("file name") << u"SnippetCustomFileAttachmentNameDialog"_s << QSize(500, 150);
        QTest::newRow("variable") << u"SnippetVariableDialog"_s << QSize(300, 350);
    }
    void attachmentDialogSizes()
    {
        QFETCH(QString, group);
        QFETCH(QSize, first);
        QMap<QString, QString> variables;
        // One factory for all three dialogs lets the same steps run for each. The variable dialog
        // is the fallback for the remaining row, and it gets a pointer to the map, which therefore
        // has to outlive it.
        const auto make = [&]() -> std::unique_ptr<QDialog> {
            if (group == u"SnippetSelectAttachmentDialog"_s) {
                return std::make_unique<SnippetSelectAttachmentDialog>();
            }
            if (group == u"SnippetCustomFileAttachmentNameDialog"_s) {
                return std::make_unique<SnippetCustomFileAttachmentNameDialog>();
            }
            return std::make_unique<SnippetVariableDialog>(u"$x$"_s, &variables);
        };
        {
            std::unique_ptr<QDialog> dialog = make();
            QCOMPARE(dialog->size(), first);
            dialog->resize(first + QSize(50, 60));
        }
        // The block has destroyed the dialog by now. For the file name dialog, 500 by 150 has
        // become 550 by 210, and a newly made dialog must open at that size.
        QCOMPARE(storedSize(group), first + QSize(50, 60));
        QCOMPARE(make()->size(), first + QSize(50, 60));
    }

    // Tab goes round the attachment and variable dialogs and the group
    // dialog in screen order;
    // the variable's value keeps Tab, and Ctrl+Tab leaves it.
    void smallDialogsTabFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("attachment selection") << u"selection"_s;
        QTest::newRow("attachment file name") << u"file name"_s;
        QTest::newRow("variable") << u"variable"_s;
        QTest::newRow("group name") << u"group"_s;
    }
    void smallDialogsTabFollowsTheScreen()
    {
        QFETCH(QString, which);
        // Declared before the dialog so that it is destroyed after it, since the variable dialog
        // holds a pointer to it.
        QMap<QString, QString> variables;
        std::unique_ptr<QDialog> dialog;
        if (which == u"selection"_s) {
            auto selection = std::make_unique<SnippetSelectAttachmentDialog>();
            selection->setAttachments({u"/tmp/a.txt"_s, u"/tmp/b.pdf"_s});
            dialog = std::move(selection);
        } else if (which == u"file name"_s) {
            dialog = std::make_unique<SnippetCustomFileAttachmentNameDialog>();
        } else if (which == u"group"_s) {
            auto group = std::make_unique<SnippetDialog>(nullptr, true);
            // In group mode a blank name keeps OK disabled, and a disabled button cannot take the
            // focus, so without a name the round would miss it.
            group->setName(u"Customer support replies for the spring campaign"_s);
            dialog = std::move(group);
        } else {
            dialog = std::make_unique<SnippetVariableDialog>(u"$x$"_s, &variables);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QList<QWidget *> keepingTab;
        // An editor found in the dialog is passed on as a widget that keeps Tab; without one, the
        // list stays empty.
        if (auto *text = dialog->findChild<Edrik::PlainTextEditorWidget *>()) {
            keepingTab.append(text->editor());
        }
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(dialog.get(), keepingTab);
    }

    void variableDialogKeepsOrDropsTheDefault()
    {
        QMap<QString, QString> variables{{u"$x$"_s, u"old"_s}};
        {
            SnippetVariableDialog dialog(u"$x$"_s, &variables);
            dialog.findChild<Edrik::PlainTextEditorWidget *>(u"variableValueText"_s)->setPlainText(u"new\nlines"_s);
            dialog.findChild<QCheckBox *>(u"saveVariable"_s)->setChecked(true);
            // pressOk() hands back the result code of the dialog, which shows that the dialog was
            // really accepted.
            QCOMPARE(DialogAnswerer::pressOk(&dialog), int(QDialog::Accepted));
            QCOMPARE(dialog.variableValue(), u"new\nlines"_s);
        }
        QCOMPARE(variables.value(u"$x$"_s), u"new\nlines"_s);
        {
            SnippetVariableDialog dialog(u"$x$"_s, &variables);
            // The box starts unchecked even though a value is stored for this variable. Accepting
            // it like that removes the stored value, so keeping a default takes a tick each time.
            QVERIFY(!dialog.saveVariableIsChecked());
            DialogAnswerer::pressOk(&dialog);
        }
        QVERIFY(!variables.contains(u"$x$"_s));
    }
};

// The moc include has to stay below, because the test class with its Q_OBJECT macro is declared in
// this source file and not in a header.
TRAVIK_TEST_MAIN(SnippetWidgetsTest)
#include "snippetwidgetstest.moc"
