/*
 * Runs the snippets manager through its actions and checks the results in the model, the host's
 * action collection, the saved file and the signals sent. Tests put snippets into the shared
 * model, create a manager on it, select a row and trigger an action. Snippet dialogs stay open
 * after the trigger and are filled in and confirmed by the test, while group dialogs, variable
 * questions and message boxes need their answers queued beforehand. The model outlives each
 * manager, so it is reset around each test; some changes reach the file when the manager is
 * destroyed, which is why several tests keep it in an inner block.
 */
#include "snippets/snippetsmanager.h"
#include "snippets/snippetvariabledialog.h"
#include "snippettestsupport.h"
#include "support/filesizelimit.h"
#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"

#include "edrik/plaintexteditorwidget.h"
#include "zvwidgets/zvactioncollection.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace SnippetTest;
using Travik::SnippetDialog;
using Travik::SnippetInfo;
using Travik::SnippetsManager;
using Travik::SnippetsModel;

namespace
{
// Answers variable questions with the values of the map; a token missing from
// it cancels. Tokens asked are recorded in order.
struct VariableAnswers {
    // The keys are whole tokens including their dollar signs, as the dialog's label shows them.
    QMap<QString, QString> values;
    // For a token listed here the dialog's check box is ticked, which turns the entered value into
    // a saved variable.
    QStringList makeDefault;
    QStringList asked;

    // Queues one handler for each expected question. The handlers hold a pointer to this object,
    // so it must stay alive while they can still run. A question beyond the count finds no handler
    // and is cancelled, which makes a surplus question fail the test.
    void install(DialogAnswerer &answerer, int count)
    {
        for (int i = 0; i < count; ++i) {
            answerer.queue([this](QDialog *dialog) {
                auto *label = dialog->findChild<QLabel *>(u"label"_s);
                const QString text = label->text();
                // Takes what stands between the first and the last apostrophe of the label, since
                // field 0 lies before the first and field -1 after the last. A label with '$name$'
                // in it gives $name$, and an apostrophe inside the token would survive.
                const QString token = text.section(u'\'', 1, -2);
                asked.append(token);
                if (!values.contains(token)) {
                    // The cast gives both returns of the lambda the type int; without it the
                    // return type could not be deduced.
                    return int(QDialog::Rejected);
                }
                dialog->findChild<Edrik::PlainTextEditorWidget *>(u"variableValueText"_s)->setPlainText(values.value(token));
                dialog->findChild<QCheckBox *>(u"saveVariable"_s)->setChecked(makeDefault.contains(token));
                return DialogAnswerer::pressOk(dialog);
            });
        }
    }
};
}

class SnippetsManagerTest : public QObject
{
    Q_OBJECT
private:
    // The window serves as parent for the manager's dialogs and for its error box; the collection
    // plays the host's part and receives one action per named snippet.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ZvActionCollection> m_collection;

    SnippetsModel *model() const
    {
        // This is one instance for the whole process, shared by all managers and tests, so state
        // left in it would leak into the next test.
        return SnippetsModel::instance();
    }

    // Group "A" with a1 (text "one $x$", subject "about $x$"), a2; group "B" with b1.
    void fill()
    {
        // Tests call this before they create the manager, which then has to pick up snippets that
        // already exist.
        const QModelIndex a = model()->createGroup(u"A"_s);
        model()->createSnippet(a, u"a1"_s, u"one $x$"_s, u"Ctrl+1"_s, u"k1"_s, u"about $x$"_s, u"to1"_s, u"cc1"_s,
                               u"bcc1"_s, u"/a1"_s);
        model()->createSnippet(a, u"a2"_s, u"two"_s, QString(), QString(), QString(), QString(), QString(),
                               QString(), QString());
        const QModelIndex b = model()->createGroup(u"B"_s);
        model()->createSnippet(b, u"b1"_s, u"three"_s, QString(), QString(), QString(), QString(), QString(),
                               QString(), QString());
    }

    void select(SnippetsManager &manager, const QModelIndex &index)
    {
        // ClearAndSelect drops the earlier selection, so exactly one row is selected afterwards.
        manager.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }

    // Without a snippet number the result is the index of the group itself. Indexes are looked up
    // afresh on each call, so they fit the model after rows were removed.
    QModelIndex row(int group, int snippet = -1) const
    {
        const QModelIndex g = model()->index(group, 0);
        return snippet < 0 ? g : model()->index(snippet, 0, g);
    }

    // Gives one string per group, the name and its snippets in row order: "A:a1,a2" for the first
    // group of fill(), and "C:" for a group without snippets.
    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < model()->rowCount(); ++i) {
            QStringList children;
            for (int j = 0; j < model()->rowCount(row(i)); ++j) {
                children << row(i, j).data(SnippetsModel::NameRole).toString();
            }
            result << row(i).data().toString() + u':' + children.join(u',');
        }
        return result;
    }

    QStringList actionNames() const
    {
        QStringList result;
        for (QAction *action : m_collection->actions()) {
            result << action->objectName();
        }
        return result;
    }

    // Gives null both when no dialog is open and when there are several, so a valid result also
    // shows that no second dialog came up.
    SnippetDialog *onlyOpenDialog()
    {
        const QList<SnippetDialog *> dialogs = openWindows<SnippetDialog>();
        return dialogs.size() == 1 ? dialogs.first() : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        // The model may hold data from an earlier user of the instance, so each test starts from a
        // reset one.
        resetSnippets();
        m_window = std::make_unique<QWidget>();
        m_collection = std::make_unique<ZvActionCollection>();
    }
    void cleanup()
    {
        // A failed check leaves the test function at once and may leave its dialog open. Such
        // dialogs are deleted before the window that may be their parent.
        for (SnippetDialog *dialog : openWindows<SnippetDialog>()) {
            delete dialog;
        }
        m_window.reset();
        m_collection.reset();
        resetSnippets();
    }

    void actionsFollowTheSelection_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("snippet");
        // The states are read as one string in this order. For a group, "+--+++-" means that
        // adding a snippet and the three group actions are enabled, while edit, remove and insert
        // are not.
        QTest::addColumn<QString>("enabled"); // add, edit, remove, add group, rename group, remove group, insert
        QTest::newRow("nothing selected") << -1 << -1 << u"+--+---"_s;
        QTest::newRow("a group") << 0 << -1 << u"+--+++-"_s;
        QTest::newRow("a snippet") << 0 << 1 << u"++++--+"_s;
    }
    void actionsFollowTheSelection()
    {
        QFETCH(int, group);
        QFETCH(int, snippet);
        QFETCH(QString, enabled);
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        // With -1 nothing is selected, which is the state of a new manager.
        if (group >= 0) {
            select(manager, row(group, snippet));
        }
        const QList<QAction *> actions{manager.addSnippetAction(),      manager.editSnippetAction(),
                                       manager.deleteSnippetAction(),   manager.addSnippetGroupAction(),
                                       manager.editSnippetGroupAction(), manager.deleteSnippetGroupAction(),
                                       manager.insertSnippetAction()};
        QString states;
        for (QAction *action : actions) {
            states += action->isEnabled() ? u'+' : u'-';
        }
        QCOMPARE(states, enabled);
        QCOMPARE(manager.snippetGroupSelected(), group >= 0 && snippet < 0);
        QCOMPARE(manager.selectedName(), group < 0 ? QString() : row(group, snippet).data().toString());
        QCOMPARE(manager.addSnippetAction()->text(), u"Add Snippet…"_s);
        QCOMPARE(manager.editSnippetGroupAction()->text(), u"Rename Group…"_s);
    }

    void actionsExistForNamedSnippets()
    {
        fill();
        // A snippet without a name gets no action, so the list below has three entries for four
        // snippets.
        model()->createSnippet(row(1), QString(), u"unnamed"_s, QString(), QString(), QString(), QString(),
                               QString(), QString(), QString());
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        QCOMPARE(actionNames(), QStringList({u"Snippet_a1"_s, u"Snippet_a2"_s, u"Snippet_b1"_s}));
        QAction *a1 = m_collection->action(u"Snippet_a1"_s);
        QCOMPARE(a1->text(), u"Snippet a1"_s);
        QCOMPARE(a1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
        // The action carries the snippet's contents as properties, so they can be read from the
        // action alone.
        QCOMPARE(a1->property("snippetText").toString(), u"one $x$"_s);
        QCOMPARE(a1->property("snippetSubject").toString(), u"about $x$"_s);
        QCOMPARE(a1->property("snippetTo").toString(), u"to1"_s);
        QCOMPARE(a1->property("snippetCc").toString(), u"cc1"_s);
        QCOMPARE(a1->property("snippetBcc").toString(), u"bcc1"_s);
        QCOMPARE(a1->property("snippetAttachment").toString(), u"/a1"_s);
    }

    void addSnippetToAnEmptyModel()
    {
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        manager.addSnippetAction()->trigger();
        // The group "General" is created as soon as the action runs, before the dialog is
        // confirmed, because a snippet needs a group to go into.
        QCOMPARE(names(), QStringList{u"General:"_s});
        QVERIFY(manager.snippetGroupSelected());
        SnippetDialog *dialog = onlyOpenDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Add Snippet"_s);
        QCOMPARE(dialog->groupIndex(), row(0));
        dialog->setName(u"Hello World"_s);
        dialog->setText(u"Hi"_s);
        dialog->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_H));
        clickOk(dialog);
        QCOMPARE(names(), QStringList{u"General:Hello World"_s});
        QCOMPARE(row(0, 0).data(SnippetsModel::KeySequenceRole).toString(), u"Ctrl+H"_s);
        // The space in the name becomes an underscore in the action's name.
        QCOMPARE(actionNames(), QStringList{u"Snippet_Hello_World"_s});
        QCOMPARE(m_collection->action(u"Snippet_Hello_World"_s)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        // Confirming the dialog saves at once; the manager is still alive here.
        QVERIFY(defaultFileContent().contains("snippetName_0=Hello World"));
        QVERIFY(openWindows<SnippetDialog>().isEmpty());
    }

    void addSnippetWithNothingSelectedHasNoGroup()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        manager.addSnippetAction()->trigger();
        SnippetDialog *dialog = onlyOpenDialog();
        QVERIFY(dialog);
        // With groups present but none selected, the manager does not pick one. The user has to
        // choose.
        QVERIFY(!dialog->groupIndex().isValid());
        dialog->setName(u"n"_s);
        // A name alone does not enable OK; a valid group is needed as well, which the next two
        // lines supply.
        QVERIFY(!okButton(dialog)->isEnabled());
        dialog->setGroupIndex(row(1));
        QVERIFY(okButton(dialog)->isEnabled());
        clickOk(dialog);
        QCOMPARE(names(), QStringList({u"A:a1,a2"_s, u"B:b1,n"_s}));
    }

    void rejectedDialogChangesNothing()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 0));
        manager.editSnippetAction()->trigger();
        SnippetDialog *dialog = onlyOpenDialog();
        dialog->setName(u"changed"_s);
        dialog->reject();
        // Objects handed to deleteLater() go when the event loop runs, and the test does not
        // return to it. Their deletion is therefore forced here, before looking for open dialogs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(openWindows<SnippetDialog>().isEmpty());
        QCOMPARE(names(), QStringList({u"A:a1,a2"_s, u"B:b1"_s}));
        // fill() changes the model without saving, so the file would exist only if the rejected
        // dialog had led to a save.
        QVERIFY(!QFile::exists(defaultFile()));
    }

    void editSnippetFillsTheDialogAndRenamesItsAction()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 0));
        manager.editSnippetAction()->trigger();
        SnippetDialog *dialog = onlyOpenDialog();
        QCOMPARE(dialog->windowTitle(), u"Edit Snippet"_s);
        QCOMPARE(dialog->name(), u"a1"_s);
        QCOMPARE(dialog->text(), u"one $x$"_s);
        QCOMPARE(dialog->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_1));
        QCOMPARE(dialog->keyword(), u"k1"_s);
        QCOMPARE(dialog->subject(), u"about $x$"_s);
        QCOMPARE(dialog->to(), u"to1"_s);
        QCOMPARE(dialog->cc(), u"cc1"_s);
        QCOMPARE(dialog->bcc(), u"bcc1"_s);
        QCOMPARE(dialog->attachment(), u"/a1"_s);
        QCOMPARE(dialog->groupIndex(), row(0));
        dialog->setName(u"renamed one"_s);
        dialog->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_9));
        clickOk(dialog);
        QCOMPARE(names(), QStringList({u"A:renamed one,a2"_s, u"B:b1"_s}));
        // The action is tied to the name: after the rename the old one must be gone, or its
        // shortcut would stay in use next to the new one.
        QVERIFY(!m_collection->action(u"Snippet_a1"_s));
        QAction *renamed = m_collection->action(u"Snippet_renamed_one"_s);
        QVERIFY(renamed);
        QCOMPARE(renamed->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_9));
        // A field that was not touched in the dialog has to come through the edit unchanged.
        QCOMPARE(row(0, 0).data(SnippetsModel::KeywordRole).toString(), u"k1"_s);
        QVERIFY(defaultFileContent().contains("snippetName_0=renamed one"));
    }

    void editSnippetIntoAnotherGroupMovesItToTheEnd()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 0));
        manager.editSnippetAction()->trigger();
        SnippetDialog *dialog = onlyOpenDialog();
        dialog->setGroupIndex(row(1));
        clickOk(dialog);
        // The snippet leaves A and is appended to B behind b1, with its contents intact.
        QCOMPARE(names(), QStringList({u"A:a2"_s, u"B:b1,a1"_s}));
        QCOMPARE(row(1, 1).data(SnippetsModel::TextRole).toString(), u"one $x$"_s);
    }

    void editedSnippetRemovedMeanwhileIsNeverOverwritten()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 0));
        manager.editSnippetAction()->trigger();
        SnippetDialog *dialog = onlyOpenDialog();
        dialog->setName(u"edited"_s);
        // Another manager removes the snippet; a2 now sits in its row.
        model()->removeRows(0, 1, row(0));
        // The dialog was opened for row 0, which now holds a2. Writing to the remembered row
        // number would destroy a2, so the edit is added as a new snippet at the end of the group
        // instead.
        clickOk(dialog);
        QCOMPARE(names(), QStringList({u"A:a2,edited"_s, u"B:b1"_s}));
        QCOMPARE(row(0, 0).data(SnippetsModel::TextRole).toString(), u"two"_s);
    }

    void editedSnippetShiftedMeanwhileIsFollowed()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 1));
        manager.editSnippetAction()->trigger();
        SnippetDialog *dialog = onlyOpenDialog();
        dialog->setName(u"a2 edited"_s);
        model()->removeRows(0, 1, row(0));
        // Removing a1 moved a2 from row 1 to row 0. The edit has to follow the snippet and not the
        // row number, so the renamed entry replaces a2 and no further one appears.
        clickOk(dialog);
        QCOMPARE(names(), QStringList({u"A:a2 edited"_s, u"B:b1"_s}));
    }

    void removeSnippet_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("continue") << int(ZvMessageBox::Continue) << QStringList({u"A:a2"_s, u"B:b1"_s});
        QTest::newRow("cancel") << int(ZvMessageBox::Cancel) << QStringList({u"A:a1,a2"_s, u"B:b1"_s});
    }
    void removeSnippet()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, after);
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 0));
        // The answer must be queued before the trigger, since the question is asked while the
        // action runs.
        MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::ButtonCode(answer))});
        manager.deleteSnippetAction()->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::WarningContinueCancel);
        QCOMPARE(boxes.last().text,
                 u"Do you really want to remove snippet \"a1\"?<nl/><warning>There is no way to undo the removal."
                 u"</warning>"_s);
        QCOMPARE(boxes.last().title, QString());
        QCOMPARE(boxes.last().primaryButton, ZvStandardGuiItem::remove());
        QCOMPARE(boxes.last().secondaryButton, ZvStandardGuiItem::cancel());
        QVERIFY(boxes.last().parent == nullptr);
        QCOMPARE(names(), after);
        // One flag covers both outcomes: after Continue the action is gone and the file has been
        // written, after Cancel the action remains and there is no file.
        const bool removed = answer == ZvMessageBox::Continue;
        QCOMPARE(m_collection->action(u"Snippet_a1"_s) == nullptr, removed);
        QCOMPARE(QFile::exists(defaultFile()), removed);
    }

    void removeGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("with snippets")
            << 0
            << u"Do you really want to remove group \"A\" along with all its snippets?<nl/><warning>There is no way "
               u"to undo the removal.</warning>"_s
            << QStringList({u"B:b1"_s, u"C:"_s}) << QStringList{u"Snippet_b1"_s};
        // An empty group gets a shorter question without the warning, as no snippets are lost with
        // it.
        QTest::newRow("without snippets") << 2 << u"Do you really want to remove group \"C\"?"_s
                                          << QStringList({u"A:a1,a2"_s, u"B:b1"_s})
                                          << QStringList({u"Snippet_a1"_s, u"Snippet_a2"_s, u"Snippet_b1"_s});
    }
    void removeGroup()
    {
        QFETCH(int, group);
        QFETCH(QString, question);
        QFETCH(QStringList, after);
        QFETCH(QStringList, actions);
        fill();
        model()->createGroup(u"C"_s);
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(group));
        MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::Continue)});
        manager.deleteSnippetGroupAction()->trigger();
        QCOMPARE(boxes.last().text, question);
        QCOMPARE(names(), after);
        QCOMPARE(actionNames(), actions);
        // This counts for the removal of A alone. When C in row 2 is removed, A rightly stays in
        // the file and the second operand makes the check pass.
        QVERIFY(!defaultFileContent().contains("Name=A\n") || group != 0);
    }

    void addAndRenameGroups()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        DialogAnswerer answerer;
        // The handler is queued before the trigger because the group dialog is answered while the
        // action runs; the new group is checked right after it.
        answerer.queue([](QDialog *dialog) {
            static_cast<SnippetDialog *>(dialog)->setName(u"New group"_s);
            return DialogAnswerer::pressOk(dialog);
        });
        manager.addSnippetGroupAction()->trigger();
        QCOMPARE(names(), QStringList({u"A:a1,a2"_s, u"B:b1"_s, u"New group:"_s}));
        QVERIFY(defaultFileContent().contains("Name=New group"));

        // Renaming to the same name writes nothing.
        QFile::remove(defaultFile());
        select(manager, row(1));
        QString shownName;
        answerer.queue([&shownName](QDialog *dialog) {
            shownName = static_cast<SnippetDialog *>(dialog)->name();
            return DialogAnswerer::pressOk(dialog);
        });
        manager.editSnippetGroupAction()->trigger();
        QCOMPARE(shownName, u"B"_s);
        QVERIFY(!QFile::exists(defaultFile()));

        answerer.queue([](QDialog *dialog) {
            static_cast<SnippetDialog *>(dialog)->setName(u"Bee"_s);
            return DialogAnswerer::pressOk(dialog);
        });
        manager.editSnippetGroupAction()->trigger();
        QCOMPARE(names().at(1), u"Bee:b1"_s);
        QVERIFY(defaultFileContent().contains("Name=Bee"));
        QCOMPARE(answerer.titles(), QStringList({u"Add Group"_s, u"Edit Group"_s, u"Edit Group"_s}));

        // A blank name cannot be accepted.
        answerer.queue([](QDialog *dialog) {
            static_cast<SnippetDialog *>(dialog)->setName(u"   "_s);
            return DialogAnswerer::pressOk(dialog);
        });
        manager.addSnippetGroupAction()->trigger();
        // The three groups are A, Bee and "New group". Pressing OK on the blank name added no
        // fourth one.
        QCOMPARE(model()->rowCount(), 3);
    }

    void insertReplacesVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("inserted");

        QTest::newRow("no variable") << u"plain $ text"_s << QStringList() << u"plain $ text"_s;
        // A doubled dollar stands for one literal dollar and leads to no question.
        QTest::newRow("doubled dollar") << u"costs 5$$"_s << QStringList() << u"costs 5$"_s;
        QTest::newRow("two doubled dollars") << u"$$$$"_s << QStringList() << u"$$"_s;
        // The pairs are taken from left to right. Reading $b$ as a variable would be wrong,
        // because its dollars belong to the pairs around the letter.
        QTest::newRow("three doubled dollars") << u"a$$b$$c$$"_s << QStringList() << u"a$b$c$"_s;
        // The first two dollars give one literal dollar, and the third opens $name$, so the result
        // is "$" followed by "Ann".
        QTest::newRow("doubled dollar before a variable") << u"$$$name$"_s << QStringList{u"$name$"_s}
                                                          << u"$Ann"_s;
        // Here the two dollars in the middle are no pair: the first closes $name$ and the second
        // opens $city$.
        QTest::newRow("adjacent variables") << u"$name$$city$"_s << QStringList({u"$name$"_s, u"$city$"_s})
                                            << u"AnnOslo"_s;
        QTest::newRow("variable three times asked once")
            << u"$name$, $name$ and $name$"_s << QStringList{u"$name$"_s} << u"Ann, Ann and Ann"_s;
        QTest::newRow("space inside a variable") << u"Dear $first name$"_s << QStringList{u"$first name$"_s}
                                                 << u"Dear Bob"_s;
        QTest::newRow("line break inside a variable") << u"[$a\nb$]"_s << QStringList{u"$a\nb$"_s} << u"[x]"_s;
        // Spaces and line breaks may stand inside a variable, but a full stop may not, so this
        // text stays as it is.
        QTest::newRow("full stop is no variable") << u"$a.b$"_s << QStringList() << u"$a.b$"_s;
        QTest::newRow("single dollar") << u"$5 only"_s << QStringList() << u"$5 only"_s;
        QTest::newRow("value with several lines") << u"<$multi$>"_s << QStringList{u"$multi$"_s}
                                                  << u"<one\ntwo>"_s;
        // The value of $tricky$ is itself "$city$". It is inserted as it stands, while the $city$
        // of the snippet's own text becomes "Oslo".
        QTest::newRow("value holding a token is not searched")
            << u"$tricky$ $city$"_s << QStringList({u"$tricky$"_s, u"$city$"_s}) << u"$city$ Oslo"_s;
        // Doubled dollars are reduced in the snippet's text and not in the values, so both dollars
        // stay.
        QTest::newRow("value holding the doubled dollar") << u"$money$"_s << QStringList{u"$money$"_s} << u"$$"_s;
    }
    void insertReplacesVariables()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, asked);
        QFETCH(QString, inserted);
        const QModelIndex group = model()->createGroup(u"G"_s);
        model()->createSnippet(group, u"s"_s, text, QString(), QString(), u"subject"_s, u"to"_s, u"cc"_s,
                               u"bcc"_s, u"/att"_s);
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 0));
        QSignalSpy insertions(&manager, &SnippetsManager::insertSnippetInfo);
        DialogAnswerer answerer;
        VariableAnswers answers;
        answers.values = {{u"$name$"_s, u"Ann"_s},         {u"$city$"_s, u"Oslo"_s},
                          {u"$first name$"_s, u"Bob"_s},  {u"$a\nb$"_s, u"x"_s},
                          {u"$multi$"_s, u"one\ntwo"_s}, {u"$tricky$"_s, u"$city$"_s},
                          {u"$money$"_s, u"$$"_s}};
        // Just as many handlers as expected questions are queued: one question more would be
        // cancelled and stop the insertion, one less leaves a handler pending at the end.
        answers.install(answerer, int(asked.size()));
        manager.insertSnippetAction()->trigger();
        QCOMPARE(answers.asked, asked);
        QCOMPARE(insertions.count(), 1);
        QCOMPARE(insertions.at(0).at(0).value<SnippetInfo>(),
                 SnippetInfo(u"subject"_s, inserted, u"to"_s, u"cc"_s, u"bcc"_s, u"/att"_s));
        QCOMPARE(answerer.pending(), 0);
    }

    void cancelledQuestionCancelsTheInsertion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("subject");
        QTest::newRow("in the text") << u"Hi $who$"_s << u"plain"_s;
        // The text has no variable here, so the question comes from the subject's pass and still
        // has to stop the whole insertion.
        QTest::newRow("in the subject") << u"plain"_s << u"Re $who$"_s;
    }
    void cancelledQuestionCancelsTheInsertion()
    {
        QFETCH(QString, text);
        QFETCH(QString, subject);
        const QModelIndex group = model()->createGroup(u"G"_s);
        model()->createSnippet(group, u"s"_s, text, QString(), QString(), subject, u"to"_s, QString(), QString(),
                               u"/att"_s);
        // A saved variable is set beforehand to show that a cancelled insertion neither drops nor
        // adds any.
        model()->setSavedVariables({{u"$kept$"_s, u"k"_s}});
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0, 0));
        QSignalSpy insertions(&manager, &SnippetsManager::insertSnippetInfo);
        DialogAnswerer answerer; // no handler: the question is cancelled
        manager.insertSnippetAction()->trigger();
        QCOMPARE(answerer.titles(), QStringList{u"Enter Values for Variables"_s});
        QCOMPARE(insertions.count(), 0);
        // The parentheses are needed because the preprocessor would split the macro arguments at
        // the commas inside the template and the braces.
        QCOMPARE(model()->savedVariables(), (QMap<QString, QString>{{u"$kept$"_s, u"k"_s}}));

        // The same through the snippet's action in the host's collection.
        m_collection->action(u"Snippet_s"_s)->trigger();
        QCOMPARE(insertions.count(), 0);
    }

    void defaultValuesAreRememberedAndWritten()
    {
        const QModelIndex group = model()->createGroup(u"G"_s);
        // Text and subject use the same two variables, which shows what carries over from one pass
        // to the other.
        model()->createSnippet(group, u"s"_s, u"$keep$ $once$"_s, QString(), QString(), u"$keep$/$once$"_s,
                               QString(), QString(), QString(), QString());
        {
            // The manager lives in its own block because its destruction writes the file checked
            // after the block.
            SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
            select(manager, row(0, 0));
            QSignalSpy insertions(&manager, &SnippetsManager::insertSnippetInfo);
            DialogAnswerer answerer;
            VariableAnswers answers;
            answers.values = {{u"$keep$"_s, u"K"_s}, {u"$once$"_s, u"O"_s}};
            answers.makeDefault = {u"$keep$"_s};
            // Three questions are expected: $keep$ and $once$ for the text, then $once$ again for
            // the subject.
            answers.install(answerer, 3);
            manager.insertSnippetAction()->trigger();
            // The default made in the text's pass serves the subject's pass;
            // the other value is asked again.
            QCOMPARE(answers.asked, QStringList({u"$keep$"_s, u"$once$"_s, u"$once$"_s}));
            QCOMPARE(insertions.at(0).at(0).value<SnippetInfo>().text, u"K O"_s);
            QCOMPARE(insertions.at(0).at(0).value<SnippetInfo>().subject, u"K/O"_s);
            QCOMPARE(model()->savedVariables(), (QMap<QString, QString>{{u"$keep$"_s, u"K"_s}}));

            // A later insertion asks only for the other one.
            answers.asked.clear();
            // $keep$ is now answered from the saved variables in both passes, which leaves $once$
            // asked twice.
            answers.install(answerer, 2);
            m_collection->action(u"Snippet_s"_s)->trigger();
            QCOMPARE(answers.asked, QStringList({u"$once$"_s, u"$once$"_s}));
            // A new default value is not written at once; it waits for the next save, here the one
            // at the manager's end.
            QVERIFY(!QFile::exists(defaultFile()));
        }
        // Written when the manager goes.
        QVERIFY(defaultFileContent().contains("[SavedVariablesPart]\nvariablesCount=1\nvariableName_0=$keep$\n"
                                              "variableValue_0=K\n"));
    }

    void insertingAGroupDoesNothing()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        select(manager, row(0));
        QSignalSpy insertions(&manager, &SnippetsManager::insertSnippetInfo);
        // The action is disabled while a group is selected, so the signal is sent directly as
        // well. This shows that the insertion itself also turns a group away.
        Q_EMIT manager.insertSnippet();
        manager.insertSnippetAction()->trigger();
        QCOMPARE(insertions.count(), 0);
        // The same signal does insert once a snippet is selected, so the zero before was due to
        // the group.
        select(manager, row(1, 0));
        Q_EMIT manager.insertSnippet();
        QCOMPARE(insertions.count(), 1);
        QCOMPARE(insertions.at(0).at(0).value<SnippetInfo>().text, u"three"_s);
    }

    void dropsAreWrittenWhenTheManagerGoes()
    {
        fill();
        {
            SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        }
        // A manager that saw no change writes nothing when it goes.
        QVERIFY(!QFile::exists(defaultFile()));
        {
            SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
            std::unique_ptr<QMimeData> data(model()->mimeData({row(0, 0)}));
            // A copy of a1 is dropped on group B. The model changes at once, but the file is not
            // there yet while the manager lives.
            QVERIFY(model()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, row(1)));
            QVERIFY(!QFile::exists(defaultFile()));
        }
        // The snippet count of 2 shows that the dropped snippet reached the file together with b1.
        QVERIFY(defaultFileContent().contains("[SnippetGroup_1]\nName=B\nsnippetCount=2\nsnippetName_0=b1\n"));
    }

    void plainTextDropOpensTheReceiversDialogOnly()
    {
        fill();
        QWidget otherWindow;
        SnippetsManager first(m_collection.get(), nullptr, m_window.get());
        // Both managers listen to the same model and hear its request for a new snippet. They have
        // different parent windows, by which the test recognises whose dialog opened.
        SnippetsManager second(nullptr, nullptr, &otherWindow);
        QMimeData text;
        text.setText(u"dropped"_s);
        {
            // Names the second manager as receiver for the time of the drop. The object must exist
            // while dropMimeData() runs, since the request is sent from within it.
            const Travik::SnippetDropReceiver receiver(model(), &second);
            model()->dropMimeData(&text, Qt::CopyAction, -1, 0, row(0));
        }
        SnippetDialog *dialog = onlyOpenDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &otherWindow);
        QCOMPARE(dialog->text(), u"dropped"_s);
    }

    void failedSaveWarnsOnceAndKeepsTheChanges()
    {
        fill();
        SnippetsManager manager(m_collection.get(), nullptr, m_window.get());
        // Saves a complete file first, so that there is something a failed save could damage.
        model()->save(QString());
        const QByteArray before = defaultFileContent();
        // The answers are used up in order: the first removal's question, the error after its
        // failed save, the second removal's question. The second failure shows no box.
        MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::Continue), ZvMessageBox::Reply(ZvMessageBox::Ok),
                                  ZvMessageBox::Reply(ZvMessageBox::Continue)});
        {
            // Within this block a file cannot grow beyond 64 bytes, which is too little for the
            // snippets, so both saves fail.
            FileSizeLimit limit(64);
            select(manager, row(0, 0));
            manager.deleteSnippetAction()->trigger();
            // Row 0 is a2 by now, because a1 was removed from the model although the save failed.
            select(manager, row(0, 0));
            manager.deleteSnippetAction()->trigger();
        }
        // A failed save must leave the old file as it was, not a shortened one.
        QCOMPARE(defaultFileContent(), before);
        QCOMPARE(boxes.count(), 3); // two questions, one error
        QCOMPARE(boxes.calls().at(1).type, ZvMessageBox::Error);
        QCOMPARE(boxes.calls().at(1).parent, m_window.get());
        // The removals stay in the model despite the failed saves, so no work is lost before the
        // next one.
        QCOMPARE(names(), QStringList({u"A:"_s, u"B:b1"_s}));

        // The next change writes everything.
        DialogAnswerer answerer;
        answerer.queue([](QDialog *dialog) {
            static_cast<SnippetDialog *>(dialog)->setName(u"C"_s);
            return DialogAnswerer::pressOk(dialog);
        });
        manager.addSnippetGroupAction()->trigger();
        // This save was set off by adding group C, yet the file also shows A without snippets: the
        // two removals that could not be saved before are now included.
        QVERIFY(defaultFileContent().contains("[SnippetGroup_0]\nName=A\nsnippetCount=0\n"));
    }

    void worksWithoutActionCollection()
    {
        fill();
        // Without a collection there is nowhere to put snippet actions, and without a window no
        // parent for dialogs; editing, which normally renames an action, has to work all the same.
        SnippetsManager manager(nullptr, nullptr, nullptr);
        select(manager, row(0, 0));
        manager.editSnippetAction()->trigger();
        SnippetDialog *dialog = onlyOpenDialog();
        QVERIFY(dialog);
        dialog->setName(u"changed"_s);
        clickOk(dialog);
        QCOMPARE(names().at(0), u"A:changed,a2"_s);
    }
};

TRAVIK_TEST_MAIN(SnippetsManagerTest)
#include "snippetsmanagertest.moc"
