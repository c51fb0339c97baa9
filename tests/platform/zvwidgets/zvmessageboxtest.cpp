/*
 * Checks that message boxes go through a replaceable handler, and that answers the user asked to
 * keep are stored and reused. A recorder stands in for the real boxes while it lives: it logs each
 * call and hands out the queued answers in order, or a declining default when none is queued. Kept
 * answers live in the shared configuration file, so that file is removed before each test.
 */
#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"
#include "zvconfig/zvconfig.h"
#include "zvwidgets/zvguiitem.h"
#include "zvwidgets/zvmessagebox.h"

#include <QFile>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

class ZvMessageBoxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Kept answers from an earlier run would skip boxes.
        QFile::remove(ZvSharedConfig::openConfig()->filePath());
    }

    void everyCallGoesThroughTheSeam()
    {
        QWidget parent;
        // One answer per call below, in the same order; the error and information boxes use one up
        // too.
        MessageBoxRecorder boxes({ZvMessageBox::Ok, ZvMessageBox::Ok, ZvMessageBox::Ok, ZvMessageBox::PrimaryAction,
                                  ZvMessageBox::Continue});
        ZvMessageBox::error(&parent, u"broken"_s, u"Oops"_s);
        ZvMessageBox::information(nullptr, u"note"_s);
        ZvMessageBox::informationList(&parent, u"dropped:"_s, {u"a"_s, u"b"_s}, QString(), u"ShowDropped"_s);
        const ZvGuiItem update(u"Update"_s);
        QCOMPARE(ZvMessageBox::questionTwoActions(nullptr, u"Update?"_s, u"Snippet"_s, update, ZvStandardGuiItem::cancel()),
                 ZvMessageBox::PrimaryAction);
        QCOMPARE(ZvMessageBox::warningContinueCancel(nullptr, u"Remove?"_s, QString(), ZvStandardGuiItem::remove(),
                                                     ZvStandardGuiItem::cancel(), QString(), ZvMessageBox::Dangerous),
                 ZvMessageBox::Continue);

        QCOMPARE(boxes.count(), 5);
        const auto &calls = boxes.calls();
        QCOMPARE(calls[0].type, ZvMessageBox::Error);
        QCOMPARE(calls[0].parent, &parent);
        QCOMPARE(calls[0].text, u"broken"_s);
        QCOMPARE(calls[0].title, u"Oops"_s);
        QCOMPARE(calls[0].options, ZvMessageBox::Options(ZvMessageBox::Notify));
        QCOMPARE(calls[1].type, ZvMessageBox::Information);
        QCOMPARE(calls[2].type, ZvMessageBox::InformationList);
        QCOMPARE(calls[2].list, (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(calls[2].dontAskAgainName, u"ShowDropped"_s);
        QCOMPARE(calls[3].primaryButton, update);
        QCOMPARE(calls[3].secondaryButton, ZvStandardGuiItem::cancel());
        QCOMPARE(calls[4].primaryButton, ZvStandardGuiItem::remove());
        QCOMPARE(calls[4].options, ZvMessageBox::Options(ZvMessageBox::Dangerous));
    }

    void unscriptedBoxesGetTheSafeAnswer()
    {
        // With nothing queued, the answer is the one that declines: the second action, or Cancel.
        MessageBoxRecorder boxes;
        QCOMPARE(ZvMessageBox::questionTwoActions(nullptr, u"q"_s, QString(), ZvGuiItem(u"Yes"_s), ZvGuiItem(u"No"_s)),
                 ZvMessageBox::SecondaryAction);
        QCOMPARE(ZvMessageBox::warningContinueCancel(nullptr, u"w"_s), ZvMessageBox::Cancel);
    }

    void recorderRestoresThePreviousHandler()
    {
        // The queued answer must survive the inner recorder untouched, which the question after
        // the block proves by getting PrimaryAction and not the default SecondaryAction.
        MessageBoxRecorder outer({ZvMessageBox::PrimaryAction});
        {
            // Takes over from outer until the end of this block, when its destructor has to put
            // outer back.
            MessageBoxRecorder inner;
            ZvMessageBox::information(nullptr, u"inner"_s);
            QCOMPARE(inner.count(), 1);
        }
        QCOMPARE(outer.count(), 0);
        QCOMPARE(ZvMessageBox::questionTwoActions(nullptr, u"outer"_s, QString(), ZvGuiItem(u"A"_s), ZvGuiItem(u"B"_s)),
                 ZvMessageBox::PrimaryAction);
        QCOMPARE(outer.last().text, u"outer"_s);
    }

    void dontAskAgainIsKept()
    {
        MessageBoxRecorder boxes;
        // Cancel with the box ticked is not kept: the question comes again.
        boxes.queueAnswer(ZvMessageBox::Cancel, true);
        ZvMessageBox::warningContinueCancel(nullptr, u"w"_s, QString(), ZvStandardGuiItem::cont(), ZvStandardGuiItem::cancel(),
                                            u"AskContinue"_s);
        // Continue with the box ticked is kept under AskContinue, so a later call returns it
        // without a box.
        boxes.queueAnswer(ZvMessageBox::Continue, true);
        ZvMessageBox::warningContinueCancel(nullptr, u"w"_s, QString(), ZvStandardGuiItem::cont(), ZvStandardGuiItem::cancel(),
                                            u"AskContinue"_s);
        // For a question with two actions the second one is an answer like the first and is kept,
        // unlike Cancel.
        boxes.queueAnswer(ZvMessageBox::SecondaryAction, true);
        ZvMessageBox::questionTwoActions(nullptr, u"q"_s, QString(), ZvGuiItem(u"A"_s), ZvGuiItem(u"B"_s), u"AskQuestion"_s);
        boxes.queueAnswer(ZvMessageBox::Ok, true);
        ZvMessageBox::information(nullptr, u"i"_s, QString(), u"ShowInfo"_s);
        QCOMPARE(boxes.count(), 4);

        // Nothing is queued now, so a box would return Cancel; Continue can only come from the
        // kept answer.
        QCOMPARE(ZvMessageBox::warningContinueCancel(nullptr, u"w"_s, QString(), ZvStandardGuiItem::cont(),
                                                     ZvStandardGuiItem::cancel(), u"AskContinue"_s),
                 ZvMessageBox::Continue);
        QCOMPARE(ZvMessageBox::questionTwoActions(nullptr, u"q"_s, QString(), ZvGuiItem(u"A"_s), ZvGuiItem(u"B"_s), u"AskQuestion"_s),
                 ZvMessageBox::SecondaryAction);
        ZvMessageBox::information(nullptr, u"i"_s, QString(), u"ShowInfo"_s);
        // Still four: the default for the question equals its kept answer, so this count is what
        // shows that no box came up.
        QCOMPARE(boxes.count(), 4);
        const ZvConfigGroup kept = ZvSharedConfig::openConfig()->group(u"Notification Messages"_s);
        // An information box is kept as false, while a question keeps the name of the chosen
        // action.
        QCOMPARE(kept.readEntry(u"ShowInfo"_s), u"false"_s);
        QCOMPARE(kept.readEntry(u"AskQuestion"_s), u"SecondaryAction"_s);
    }

    void guiItemsDressButtons()
    {
        const ZvGuiItem item(u"&Save && close"_s, u"document-save"_s, u"tip"_s);
        // A single ampersand marks the shortcut key and vanishes, a double one becomes a plain
        // ampersand.
        QCOMPARE(item.plainText(), u"Save & close"_s);
        QPushButton button;
        ZvGuiItem::assign(&button, item);
        QCOMPARE(button.text(), item.text());
        QCOMPARE(button.toolTip(), u"tip"_s);
    }
};

TRAVIK_TEST_MAIN(ZvMessageBoxTest)

#include "zvmessageboxtest.moc"
