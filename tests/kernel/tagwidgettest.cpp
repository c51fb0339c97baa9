/*
 * Checks the form that edits a tag and the dialog that creates one, by working their child widgets
 * and then looking at the tag, the signals and the store. The form tests end at recordTagSettings,
 * which copies the widget states into a Tag. The dialog tests go on to Ok, which compares the
 * typed name with the tags given to setTags and then runs a create job whose end closes the
 * dialog. The tests share one store and one Reply action on Ctrl+R, both set up afresh before each
 * run, so no order among them is needed.
 */
#include "kernel/addtagdialog.h"
#include "kernel/tagwidget.h"

#include "support/logcapture.h"
#include "support/messageboxrecorder.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include "ombrel/job.h"
#include "ombrel/store.h"
#include "ombrel/tagattribute.h"
#include "zvwidgets/zvactioncollection.h"
#include "zvwidgets/zvcolorcombo.h"
#include "zvwidgets/zviconbutton.h"
#include "zvwidgets/zvkeysequencewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Travik::AddTagDialog;
using Travik::Tag;
using Travik::TagWidget;

namespace
{
// Relies on the dialog holding a QDialogButtonBox: findChild returns null without one, and the
// result is used at once.
QPushButton *okButton(AddTagDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

TagWidget *tagWidget(AddTagDialog &dialog)
{
    return dialog.findChild<TagWidget *>();
}

// A failed QVERIFY in here returns from this helper alone: the test is marked as failed, but the
// caller's next lines still run.
void savePicture(QWidget *widget, const QString &name)
{
    // The callers pass widgets that were not shown yet, so the size is settled here before grab()
    // renders them.
    widget->adjustSize();
    const QString dir = QStringLiteral(TRAVIK_PICTURE_DIR);
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + u'/' + name + u".png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(widget);
}

// A stored tag as the host lists it.
Tag::Ptr storedTag(const QString &name)
{
    // Writes to the store as well as building the Tag, so a test that compares the store's tag
    // count has to include these tags.
    return Tag::fromOmbrel(Ombrel::Store::instance()->addTag(name));
}
}

// Qt Test runs the private slots as tests, once per row where a matching _data slot exists, with
// init() and cleanup() around each row. Rows therefore can't see each other's tags or shortcuts.
class TagWidgetTest : public QObject
{
    Q_OBJECT
private:
    // Sole owner of the collection, which is made without a parent. Forms and dialogs get the raw
    // pointer, so they must be gone before cleanup(); as locals of the test functions they are.
    std::unique_ptr<ZvActionCollection> mActions;
    // Owned by mActions as its QObject child. The pointer dangles between cleanup() and the next
    // init(), so use it inside a test only.
    QAction *mReply = nullptr;

private Q_SLOTS:
    void init()
    {
        Ombrel::Store::instance()->reset();
        mActions = std::make_unique<ZvActionCollection>(nullptr, u"mailer"_s);
        mReply = new QAction(u"&Reply"_s, mActions.get());
        // The shortcut that the conflict tests try to take. Tests that want no message box have to
        // pick another one.
        mReply->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        mActions->addAction(u"reply"_s, mReply);
    }

    void cleanup()
    {
        mActions.reset();
    }

    // The first six columns are the box states to set, the last four the values expected in the
    // tag. The toolbar column serves as both. The values in a row must follow the order of the
    // addColumn calls.
    void formToTag_data()
    {
        QTest::addColumn<bool>("textCheck");
        QTest::addColumn<bool>("backgroundCheck");
        QTest::addColumn<bool>("fontCheck");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("tagBold");
        QTest::addColumn<bool>("tagItalic");

        const QColor red(Qt::red);
        const QColor blue(Qt::blue);
        QTest::newRow("everything on") << true << true << true << true << true << true << red << blue << true << true;
        // An invalid QColor stands for "no colour" in the tag. The combos still hold red and blue
        // in this row, so the boxes alone decide.
        QTest::newRow("colour boxes off keep no colour") << false << false << true << true << false << false << QColor() << QColor()
                                                         << true << false;
        // Bold and italic are both ticked here, yet the tag gets neither, because the font box
        // that governs them is off.
        QTest::newRow("font box off: neither bold nor italic") << true << false << false << true << true << false << red << QColor()
                                                               << false << false;
        QTest::newRow("only italic") << false << true << true << false << true << true << QColor() << blue << false << true;
    }

    void formToTag()
    {
        QFETCH(bool, textCheck);
        QFETCH(bool, backgroundCheck);
        QFETCH(bool, fontCheck);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, toolbar);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(bool, tagBold);
        QFETCH(bool, tagItalic);

        TagWidget widget({mActions.get()});
        // The same colours are set for every row and before the boxes, so a row without colours
        // shows that a set combo counts for nothing while its box is off.
        widget.textColorCombo()->setColor(Qt::red);
        widget.backgroundColorCombo()->setColor(Qt::blue);
        widget.textColorCheck()->setChecked(textCheck);
        widget.backgroundColorCheck()->setChecked(backgroundCheck);
        widget.textFontCheck()->setChecked(fontCheck);
        widget.textBoldCheck()->setChecked(bold);
        widget.textItalicCheck()->setChecked(italic);
        widget.inToolBarCheck()->setChecked(toolbar);
        QCOMPARE(widget.textColorCombo()->isEnabled(), textCheck);
        QCOMPARE(widget.textBoldCheck()->isEnabled(), fontCheck);
        widget.iconButton()->setIcon(u"flag"_s);
        // Ctrl+9 doesn't clash with Reply's Ctrl+R, so validation has nothing to ask and the
        // sequence is taken.
        widget.keySequenceWidget()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_9), ZvKeySequenceWidget::Validate);
        widget.tagNameLineEdit()->setText(u"ignored"_s);

        // The tag and the line edit get different names on purpose: recordTagSettings must leave
        // tagName alone, so "Kept" survives and "ignored" goes nowhere.
        const Tag::Ptr tag = Tag::createDefaultTag(u"Kept"_s);
        widget.recordTagSettings(tag);
        QCOMPARE(tag->tagName, u"Kept"_s);
        QCOMPARE(tag->textColor, text);
        QCOMPARE(tag->backgroundColor, background);
        QCOMPARE(tag->isBold, tagBold);
        QCOMPARE(tag->isItalic, tagItalic);
        QCOMPARE(tag->inToolbar, toolbar);
        QCOMPARE(tag->iconName, u"flag"_s);
        QCOMPARE(tag->shortcut, QKeySequence(Qt::CTRL | Qt::Key_9));
    }

    void setters()
    {
        TagWidget widget({});
        // An invalid colour means "none": the box is unticked but stays usable, while the combo
        // falls back to white and is disabled.
        widget.setTagTextColor(QColor());
        QVERIFY(widget.textColorCheck()->isEnabled());
        QVERIFY(!widget.textColorCheck()->isChecked());
        QCOMPARE(widget.textColorCombo()->color(), QColor(Qt::white));
        QVERIFY(!widget.textColorCombo()->isEnabled());

        widget.setTagBackgroundColor(QColor(0x12, 0x34, 0x56));
        QVERIFY(widget.backgroundColorCheck()->isChecked());
        QCOMPARE(widget.backgroundColorCombo()->color(), QColor(0x12, 0x34, 0x56));
        QVERIFY(widget.backgroundColorCombo()->isEnabled());

        // The font box follows from the two flags: italic alone is enough to tick it, and it goes
        // off again when both are false.
        widget.setTagTextFormat(false, true);
        QVERIFY(widget.textFontCheck()->isChecked());
        QVERIFY(!widget.textBoldCheck()->isChecked());
        QVERIFY(widget.textItalicCheck()->isChecked());
        widget.setTagTextFormat(false, false);
        QVERIFY(!widget.textFontCheck()->isChecked());
    }

    // The last column is the exact number of changed() signals, so a change that is reported twice
    // fails just like one that is not reported.
    void changedSignal_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("withCollections");
        QTest::addColumn<int>("changes");
        QTest::newRow("name") << u"name"_s << true << 1;
        QTest::newRow("text colour box") << u"textCheck"_s << true << 1;
        QTest::newRow("background box") << u"backgroundCheck"_s << true << 1;
        QTest::newRow("font box") << u"fontCheck"_s << true << 1;
        QTest::newRow("toolbar box") << u"toolbar"_s << true << 1;
        QTest::newRow("bold") << u"bold"_s << true << 1;
        QTest::newRow("colour picked") << u"colour"_s << true << 1;
        QTest::newRow("icon") << u"icon"_s << true << 1;
        QTest::newRow("shortcut") << u"shortcut"_s << true << 1;
        // Without collections the shortcut editor is disabled, and a sequence set from code must
        // not count as a change either.
        QTest::newRow("shortcut editor disabled") << u"shortcut"_s << false << 0;
    }

    void changedSignal()
    {
        QFETCH(QString, change);
        QFETCH(bool, withCollections);
        QFETCH(int, changes);
        TagWidget widget(withCollections ? QList<ZvActionCollection *>{mActions.get()} : QList<ZvActionCollection *>{});
        QCOMPARE(widget.keySequenceWidget()->isEnabled(), withCollections);
        // The spies are attached after construction, so signals sent while the form is being built
        // are not counted.
        QSignalSpy changed(&widget, &TagWidget::changed);
        QSignalSpy iconChanged(&widget, &TagWidget::iconNameChanged);
        if (change == u"name"_s) {
            widget.tagNameLineEdit()->setText(u"x"_s);
        } else if (change == u"textCheck"_s) {
            widget.textColorCheck()->setChecked(true);
        } else if (change == u"backgroundCheck"_s) {
            widget.backgroundColorCheck()->setChecked(true);
        } else if (change == u"fontCheck"_s) {
            widget.textFontCheck()->setChecked(true);
        } else if (change == u"toolbar"_s) {
            widget.inToolBarCheck()->setChecked(true);
        } else if (change == u"bold"_s) {
            widget.textBoldCheck()->setChecked(true);
        } else if (change == u"colour"_s) {
            // QComboBox sends activated() for a choice by the user, not for a change from code, so
            // the signal is emitted by hand. The qualified name selects the base class signal.
            Q_EMIT widget.textColorCombo()->QComboBox::activated(3);
        } else if (change == u"icon"_s) {
            // Choosing an icon is reported twice over: once by iconNameChanged with the new name,
            // and once by the general changed() checked at the end.
            widget.iconButton()->setIcon(u"flag"_s);
            QCOMPARE(iconChanged.count(), 1);
            QCOMPARE(iconChanged.at(0).at(0).toString(), u"flag"_s);
        } else if (change == u"shortcut"_s) {
            widget.keySequenceWidget()->setKeySequence(QKeySequence(Qt::Key_F7), ZvKeySequenceWidget::Validate);
        }
        QCOMPARE(changed.count(), changes);
    }

    // With no collections the form has no say over the shortcut: recordTagSettings keeps the tag's
    // own F2 although the editor was given F3. Overwriting it would lose a shortcut the user had
    // no way to edit here.
    void noCollectionsKeepShortcut()
    {
        TagWidget widget({});
        const Tag::Ptr tag = Tag::createDefaultTag(u"x"_s);
        tag->shortcut = QKeySequence(Qt::Key_F2);
        widget.keySequenceWidget()->setKeySequence(QKeySequence(Qt::Key_F3));
        widget.recordTagSettings(tag);
        QCOMPARE(tag->shortcut, QKeySequence(Qt::Key_F2));
        QVERIFY(tag->iconName.isEmpty()); // no icon chosen yet
    }

    // A name needs at least one character that is not white space. Blanks around such a character
    // do no harm, so " Work" enables Ok.
    void okEnabling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("only blanks") << u"   "_s << false;
        QTest::newRow("tab and blank") << u"\t "_s << false;
        QTest::newRow("leading blank") << u" Work"_s << true;
        QTest::newRow("plain") << u"Work"_s << true;
    }

    void okEnabling()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        AddTagDialog dialog({});
        // The state before any typing is checked in each row: Ok starts disabled because there is
        // no name yet, but it is already the default button.
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(okButton(dialog)->isDefault());
        QCOMPARE(okButton(dialog)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        tagWidget(dialog)->tagNameLineEdit()->setText(name);
        QCOMPARE(okButton(dialog)->isEnabled(), enabled);
    }

    void addDialogTabFollowsTheScreen()
    {
        AddTagDialog dialog({});
        // A name is needed first, since Tab skips disabled widgets and Ok would be missing from
        // the chain.
        tagWidget(dialog)->tagNameLineEdit()->setText(u"Work"_s);
        dialog.show();
        // Keyboard focus moves only in an active window, so the Tab check has to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog);
    }

    // Names clash only on an exact match: case counts and blanks are not trimmed, so "work" and
    // "Work " are new tags beside "Work".
    void duplicates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same name") << u"Work"_s << true;
        QTest::newRow("other case") << u"work"_s << false;
        QTest::newRow("trailing blank") << u"Work "_s << false;
        QTest::newRow("leading blank") << u" Work"_s << false;
        QTest::newRow("second existing tag") << u"Home"_s << true;
    }

    void duplicates()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        MessageBoxRecorder boxes;
        AddTagDialog dialog({});
        // Two of the three tags are in the store, which gives the counts below: 2 after a refusal,
        // 3 after a creation. The unstored one sits between them, so the "Home" row also covers a
        // match that comes after it.
        dialog.setTags({storedTag(u"Work"_s), Tag::createDefaultTag(u"Never stored"_s), storedTag(u"Home"_s)});
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        tagWidget(dialog)->tagNameLineEdit()->setText(typed);
        okButton(dialog)->click();
        if (refused) {
            // A refusal happens within the click itself, so plain comparisons are enough. The
            // other branch waits for the create job and needs QTRY_COMPARE.
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().type, ZvMessageBox::Error);
            QCOMPARE(boxes.last().text, u"Tag %1 already exists"_s.arg(typed));
            QVERIFY(boxes.last().title.isEmpty());
            // The whole name is left selected, so the user's next key press replaces it.
            QCOMPARE(tagWidget(dialog)->tagNameLineEdit()->selectedText(), typed);
            QVERIFY(dialog.label().isEmpty());
            QVERIFY(okButton(dialog)->isEnabled());
            QCOMPARE(Ombrel::Store::instance()->tags().size(), 2);
            // Neither signal may come: the dialog stays open for another try.
            QCOMPARE(accepted.count() + rejected.count(), 0);
        } else {
            QTRY_COMPARE(accepted.count(), 1);
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(dialog.label(), typed);
            QCOMPARE(dialog.tag().name(), typed); // kept exactly as typed
            QCOMPARE(Ombrel::Store::instance()->tags().size(), 3);
        }
    }

    void neverStoredAndUnsetTagsBlockNothing()
    {
        MessageBoxRecorder boxes;
        {
            AddTagDialog dialog({});
            // The list names "Draft", but this tag was never stored, so it must not block a new
            // one of the same name.
            dialog.setTags({Tag::createDefaultTag(u"Draft"_s)});
            QSignalSpy accepted(&dialog, &QDialog::accepted);
            tagWidget(dialog)->tagNameLineEdit()->setText(u"Draft"_s);
            okButton(dialog)->click();
            QTRY_COMPARE(accepted.count(), 1);
        }
        {
            // Here setTags is not called at all. The first dialog has already created "Draft", and
            // this one still accepts it, so the check goes by the given list and not by the store.
            AddTagDialog dialog({});
            QSignalSpy accepted(&dialog, &QDialog::accepted);
            tagWidget(dialog)->tagNameLineEdit()->setText(u"Draft"_s);
            okButton(dialog)->click();
            QTRY_COMPARE(accepted.count(), 1);
        }
        QCOMPARE(boxes.count(), 0);
    }

    void creation()
    {
        AddTagDialog dialog({mActions.get()});
        TagWidget *form = tagWidget(dialog);
        form->tagNameLineEdit()->setText(u"Invoices"_s);
        form->textColorCheck()->setChecked(true);
        form->textColorCombo()->setColor(QColor(0x80, 0, 0));
        form->textFontCheck()->setChecked(true);
        form->textBoldCheck()->setChecked(true);
        form->inToolBarCheck()->setChecked(true);
        form->keySequenceWidget()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_I), ZvKeySequenceWidget::Validate);
        // Taken before Ok is pressed, while the filled-in form is still enabled.
        savePicture(&dialog, u"addtagdialog"_s);

        QSignalSpy accepted(&dialog, &QDialog::accepted);
        okButton(dialog)->click();
        // While the job runs the form and Ok are disabled: a second press does nothing.
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(!form->isEnabled());
        // Emits the button box's accepted() by name, which gets past the disabled button. The
        // single accepted signal and the single stored tag below show that no second job was
        // started.
        QMetaObject::invokeMethod(dialog.findChild<QDialogButtonBox *>(), "accepted");
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const Ombrel::Tag::List stored = Ombrel::Store::instance()->tags();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(dialog.tag().id(), stored.constFirst().id());
        QCOMPARE(dialog.label(), u"Invoices"_s);
        // Reads the tag back from the store instead of from the form, so the values have made the
        // full way through saving and loading.
        const Tag::Ptr read = Tag::fromOmbrel(stored.constFirst());
        QCOMPARE(read->tagName, u"Invoices"_s);
        QCOMPARE(read->textColor, QColor(0x80, 0, 0));
        // The background box was never ticked, so no colour may have been saved for it.
        QVERIFY(!read->backgroundColor.isValid());
        QVERIFY(read->isBold);
        QVERIFY(!read->isItalic);
        QVERIFY(read->inToolbar);
        QCOMPARE(read->shortcut, QKeySequence(Qt::CTRL | Qt::Key_I));
        // No icon was chosen: the stored tag reads back with the default icon.
        QCOMPARE(read->iconName, u"mail-tagged"_s);
    }

    // Both rows take Ctrl+R from Reply with the user's consent. What differs is whether the create
    // job succeeds, and only then may Reply lose its shortcut.
    void stolenShortcut_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("created: the action loses it") << false;
        QTest::newRow("failed: the action keeps it") << true;
    }

    void stolenShortcut()
    {
        QFETCH(bool, fail);
        // Continue is the answer to the conflict question, which means the user agrees to take the
        // shortcut away from Reply.
        MessageBoxRecorder boxes({ZvMessageBox::Continue});
        AddTagDialog dialog({mActions.get()});
        TagWidget *form = tagWidget(dialog);
        form->tagNameLineEdit()->setText(u"Reply later"_s);
        // Validate makes the editor look for conflicts, so the question comes up during this call,
        // before Ok is pressed.
        form->keySequenceWidget()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_R), ZvKeySequenceWidget::Validate);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::WarningContinueCancel);
        QVERIFY(boxes.last().text.contains(u"Reply"_s));
        QCOMPARE(form->keySequenceWidget()->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_R));
        if (fail) {
            // Set just before the click, so that the dialog's own create job is the one that
            // fails.
            Ombrel::Store::instance()->failNextJob("TagCreateJob", Ombrel::Job::Unknown, u"disk full"_s);
        }
        LogCapture log;
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        okButton(dialog)->click();
        // Nothing is taken before the tag exists.
        QCOMPARE(mReply->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        // Either signal ends the wait, so a wrong outcome shows up at once in the checks below and
        // not as a timeout.
        QTRY_COMPARE(accepted.count() + rejected.count(), 1);
        if (fail) {
            QCOMPARE(rejected.count(), 1);
            QCOMPARE(mReply->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
            QCOMPARE(log.countContaining(QtWarningMsg, u"Failed to create tag: "_s), 1);
            QCOMPARE(log.countContaining(QtWarningMsg, u"disk full"_s), 1);
            // The first box was the conflict question, the second reports the failed job.
            QCOMPARE(boxes.count(), 2); // the user is told
            QCOMPARE(boxes.last().type, ZvMessageBox::Error);
            QVERIFY(boxes.last().text.contains(u"disk full"_s));
            // The label is already set when the job fails, so a filled label does not prove that a
            // tag exists. Look at tag().isValid() for that.
            QCOMPARE(dialog.label(), u"Reply later"_s);
            QVERIFY(!dialog.tag().isValid());
            QVERIFY(Ombrel::Store::instance()->tags().isEmpty());
        } else {
            QCOMPARE(accepted.count(), 1);
            // The sequence has moved: Reply has none left and the stored tag carries it, so the
            // two never compete for Ctrl+R.
            QVERIFY(mReply->shortcut().isEmpty());
            QCOMPARE(Tag::fromOmbrel(dialog.tag())->shortcut, QKeySequence(Qt::CTRL | Qt::Key_R));
        }
    }

    void declinedConflictKeepsOldShortcut()
    {
        MessageBoxRecorder boxes({ZvMessageBox::Cancel});
        TagWidget widget({mActions.get()});
        // F4 is free and raises no box, which gives the editor a value to fall back to. The one
        // box counted below comes from Ctrl+R.
        widget.keySequenceWidget()->setKeySequence(QKeySequence(Qt::Key_F4), ZvKeySequenceWidget::Validate);
        widget.keySequenceWidget()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_R), ZvKeySequenceWidget::Validate);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(widget.keySequenceWidget()->keySequence(), QKeySequence(Qt::Key_F4));
        const Tag::Ptr tag = Tag::createDefaultTag(u"x"_s);
        widget.recordTagSettings(tag);
        // The declined sequence must not reach the tag: the recorded value is the F4 that the
        // editor went back to.
        QCOMPARE(tag->shortcut, QKeySequence(Qt::Key_F4));
        QCOMPARE(mReply->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    }

    void picture()
    {
        TagWidget widget({mActions.get()});
        widget.tagNameLineEdit()->setText(u"Important"_s);
        widget.setTagTextColor(Qt::red);
        // An invalid colour leaves the background box off, so the picture shows one colour row
        // switched on and one switched off.
        widget.setTagBackgroundColor(QColor());
        widget.setTagTextFormat(true, false);
        widget.iconButton()->setIcon(u"emblem-important"_s);
        widget.keySequenceWidget()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_1));
        savePicture(&widget, u"tagwidget"_s);
    }
};

// The moc include has to follow because the Q_OBJECT class is defined in this .cpp and not in a
// header.
TRAVIK_TEST_MAIN(TagWidgetTest)

#include "tagwidgettest.moc"
