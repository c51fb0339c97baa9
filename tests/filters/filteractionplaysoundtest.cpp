/*
 * Exercises the action that plays a sound file and the widget in which its path is edited and
 * tried out. initTestCase() selects the media backend before any player exists and writes two
 * silent files whose paths the later tests share. Action and widget alike create a player when
 * first asked to play and keep it, so the tests compare player pointers as well as sources.
 * Whether playback really starts depends on the machine's audio output, and the checks on playback
 * state allow for that. Questions about missing files go to a RepairRecorder, which answers in
 * place of a user.
 */
#include "filters/filteractionplaysound.h"
#include "filters/itemcontext.h"
#include "filters/soundtestwidget.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"

#include "ombrel/item.h"
#include "zviowidgets/zvurlrequester.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDataStream>
#include <QFileDialog>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Travik;

namespace
{
// A short silent PCM WAVE file.
bool writeWave(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // At 8000 samples a second this is a tenth of a second of sound; with two bytes per sample it
    // makes 1600 bytes of data.
    const quint32 samples = 800;
    QDataStream out(&file);
    // WAVE files store numbers with the low byte first, whereas QDataStream writes the high byte
    // first by default.
    out.setByteOrder(QDataStream::LittleEndian);
    // Raw writes are needed for the tags: streaming a C string would put a length in front and add
    // the terminating null.
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 36 bytes of remaining headers and 1600 of data give
    // 1636, in a file of 1644 bytes.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second, 2 bytes per frame, 16 bits per sample. The fields depend on one another, so a new
    // rate or sample width changes several of them.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i) {
        out << qint16(0);
    }
    return out.status() == QDataStream::Ok;
}
}

class FilterActionPlaySoundTest : public QObject
{
    Q_OBJECT
private:
    // Owns the sound files: the folder and its contents are removed together with the test object,
    // after the last test.
    QTemporaryDir mDir;
    QString mWave;
    QString mOtherWave;

private Q_SLOTS:
    void initTestCase()
    {
        // Debian's GStreamer media backend needs plugins the test machines may
        // lack and then crashes in the player's constructor; the FFmpeg
        // backend needs nothing more.
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        QVERIFY(mDir.isValid());
        mWave = mDir.filePath(QStringLiteral("ding.wav"));
        mOtherWave = mDir.filePath(QStringLiteral("dong.wav"));
        QVERIFY(writeWave(mWave));
        QVERIFY(writeWave(mOtherWave));
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expectedEmpty");
        QTest::addColumn<QString>("expectedDisplay");
        QTest::newRow("path") << "/usr/share/sound/a b.ogg" << false << "Play Sound \"/usr/share/sound/a b.ogg\"";
        // Only a path of length zero counts as empty, so two blanks are a value. The string family
        // of actions ignores blanks in this check.
        QTest::newRow("blanks count as set") << "  " << false << "Play Sound \"  \"";
        QTest::newRow("nothing") << "" << true << "Play Sound \"\"";
        QTest::newRow("escaped in the log") << "<x&y>.wav" << false << "Play Sound \"&lt;x&amp;y&gt;.wav\"";
    }
    void storedForms()
    {
        QFETCH(QString, stored);
        FilterActionPlaySound action;
        action.argsFromString(stored);
        QCOMPARE(action.argsAsString(), stored);
        QCOMPARE(action.argsAsStringReal(), stored);
        // QTEST fetches the expected value from the named column itself, which is why these
        // columns have no QFETCH above.
        QTEST(action.isEmpty(), "expectedEmpty");
        QTEST(action.displayString(), "expectedDisplay");
        QCOMPARE(action.informationAboutNotValidAction(), QStringLiteral("Sound file was not defined."));
        QCOMPARE(action.requiredPart(), SearchRule::EnvelopePart);
        QCOMPARE(action.name(), QStringLiteral("play sound"));
    }

    void process()
    {
        FilterActionPlaySound action;
        ItemContext context(Ombrel::Item(1), false);
        // Without a path the run fails softly: later actions may go on, and no player is created.
        QCOMPARE(action.process(context, false), FilterAction::FailedProceed);
        QVERIFY(!action.player());

        action.argsFromString(mWave);
        QCOMPARE(action.process(context, false), FilterAction::Proceed);
        QMediaPlayer *player = action.player();
        QVERIFY(player);
        QVERIFY(player->audioOutput());
        QCOMPARE(player->source(), QUrl::fromLocalFile(mWave));
        // Playback starts asynchronously and may not start at all without an output. Having the
        // media accepted in some form is therefore enough here.
        QVERIFY(player->playbackState() == QMediaPlayer::PlayingState || player->mediaStatus() != QMediaPlayer::NoMedia);

        // A second run uses the same player with the new file.
        action.argsFromString(mOtherWave);
        QCOMPARE(action.process(context, false), FilterAction::Proceed);
        QCOMPARE(action.player(), player);
        QCOMPARE(player->source(), QUrl::fromLocalFile(mOtherWave));

        // Nothing is checked about the file.
        action.argsFromString(QStringLiteral("   "));
        // Blanks are not empty, so the action goes ahead and reports success although no such file
        // exists.
        QCOMPARE(action.process(context, false), FilterAction::Proceed);
        // After four runs on the same context the item still needs no storing: playing a sound
        // does not touch the message.
        QVERIFY(!context.needsPayloadStore());
    }

    // An empty expectedPath stands for the stored path. The real paths lie in a temporary folder
    // and are not known when the rows are written.
    void interactiveReading_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("answer"); // "cancel" or the chosen path
        QTest::addColumn<int>("expectedQuestions");
        QTest::addColumn<bool>("expectedRewrite");
        QTest::addColumn<QString>("expectedPath"); // %1: the missing path

        QTest::newRow("existing file asks nothing") << true << "cancel" << 0 << false << "";
        QTest::newRow("missing file, replaced") << false << "/chosen.ogg" << 1 << true << "/chosen.ogg";
        QTest::newRow("missing file, cancelled") << false << "cancel" << 1 << false << "%1";
    }
    void interactiveReading()
    {
        QFETCH(bool, exists);
        QFETCH(QString, answer);
        QFETCH(QString, expectedPath);
        RepairRecorder repair;
        // Without a prepared answer the recorder behaves like a user who cancels.
        if (answer != QLatin1String("cancel")) {
            repair.chooseText(answer);
        }
        // No test creates "gone.wav", so this path is missing while its folder exists.
        const QString stored = exists ? mWave : mDir.filePath(QStringLiteral("gone.wav"));
        FilterActionPlaySound action;
        // The result tells whether the filter has to be written back. It is true just when a
        // replacement was chosen; after cancelling, the missing path stays in place unchanged.
        QTEST(action.argsFromStringInteractive(stored, QStringLiteral("Beep")), "expectedRewrite");
        QTEST(static_cast<int>(repair.count()), "expectedQuestions");
        // In the cancelled row "%1" turns into the stored path. "/chosen.ogg" has no placeholder
        // and passes through as it is.
        QCOMPARE(action.argsAsString(), expectedPath.isEmpty() ? stored : expectedPath.replace(QLatin1String("%1"), stored));
        if (repair.count()) {
            QCOMPARE(repair.last().kind, MissingResourceRepair::SoundFile);
            QCOMPARE(repair.last().filterName, QStringLiteral("Beep"));
            QCOMPARE(repair.last().oldArgument, stored);
        }
    }

    void emptyPathAsksInteractively()
    {
        RepairRecorder repair;
        FilterActionPlaySound action;
        // An empty path is handled like a missing file and asked about once. Nothing is chosen, so
        // there is nothing to rewrite.
        QVERIFY(!action.argsFromStringInteractive(QString(), QStringLiteral("Beep")));
        QCOMPARE(repair.count(), 1);
    }

    void editor()
    {
        FilterActionPlaySound action;
        action.argsFromString(mWave);
        QWidget parent;
        QWidget *editor = action.createParamWidget(&parent);
        auto *sound = qobject_cast<SoundTestWidget *>(editor);
        QVERIFY(sound);
        QCOMPARE(sound->objectName(), QStringLiteral("soundwidget"));
        QCOMPARE(sound->url(), mWave);
        parent.resize(500, 40);
        // The parent has no layout to size its child, so the widget gets its size by hand before
        // it is drawn. The picture lands in the working directory.
        sound->resize(500, 40);
        QVERIFY(sound->grab().save(QStringLiteral("soundtestwidget.png")));

        FilterActionPlaySound other;
        other.applyParamWidgetValue(editor);
        QCOMPARE(other.argsAsString(), mWave);

        QSignalSpy modified(&action, &FilterAction::filterActionModified);
        // Setting the whole text is a single change, which allows an exact count of one report.
        sound->requester()->lineEdit()->setText(QStringLiteral("/x.ogg"));
        QCOMPARE(modified.count(), 1);
        // The other instance took over the first path before this edit, so it can put that path
        // back in place of "/x.ogg".
        other.setParamWidgetValue(editor);
        QCOMPARE(sound->url(), mWave);
        other.clearParamWidget(editor);
        QCOMPARE(sound->url(), QString());
    }

    void soundWidgetButton()
    {
        SoundTestWidget widget;
        QSignalSpy changed(&widget, &SoundTestWidget::textChanged);
        QPushButton *play = widget.playButton();
        QVERIFY(!play->isEnabled());
        QCOMPARE(play->toolTip(), QStringLiteral("Play"));
        // A blank alone does not enable the button, the letter after it does. The signal still
        // fires for both keys and carries the untrimmed text " a".
        QTest::keyClick(widget.requester()->lineEdit(), Qt::Key_Space);
        QVERIFY(!play->isEnabled());
        QTest::keyClick(widget.requester()->lineEdit(), Qt::Key_A);
        QVERIFY(play->isEnabled());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral(" a"));
        // Typing a path must not create a player; that waits for the first click on the button.
        QVERIFY(!widget.player());
    }

    void soundWidgetPlays()
    {
        SoundTestWidget widget;
        widget.setUrl(QStringLiteral("file:") + mWave);
        QTest::mouseClick(widget.playButton(), Qt::LeftButton);
        QMediaPlayer *player = widget.player();
        QVERIFY(player);
        // The widget owns its player, so playback cannot outlive the editor.
        QCOMPARE(player->parent(), &widget);
        QVERIFY(player->audioOutput());
        // The "file:" prefix is not part of the path.
        QCOMPARE(player->source(), QUrl::fromLocalFile(mWave));
        // Without an audio output the player stays stopped, and pausing can be checked only while
        // it plays. The second click then pauses, and the tool tip names what the next click will
        // do.
        if (player->playbackState() == QMediaPlayer::PlayingState) {
            QCOMPARE(widget.playButton()->toolTip(), QStringLiteral("Pause"));
            QTest::mouseClick(widget.playButton(), Qt::LeftButton);
            QCOMPARE(player->playbackState(), QMediaPlayer::PausedState);
            QCOMPARE(widget.playButton()->toolTip(), QStringLiteral("Play"));
        }
        // Playing again sets the source anew, on the same player.
        widget.setUrl(mOtherWave);
        QTest::mouseClick(widget.playButton(), Qt::LeftButton);
        QCOMPARE(widget.player(), player);
        QCOMPARE(player->source(), QUrl::fromLocalFile(mOtherWave));
    }

    void noAudioOutputStartsNothing()
    {
        // Started without any output, the media backend's render thread
        // writes to a sink that never opened and crashes now and then.
        if (!QMediaDevices::defaultAudioOutput().isNull()) {
            QSKIP("this machine has an audio output");
        }
        FilterActionPlaySound action;
        ItemContext context(Ombrel::Item(1), false);
        action.argsFromString(mWave);
        // A missing output is no failure of the action: it reports success and sets the source,
        // but leaves the player stopped.
        QCOMPARE(action.process(context, false), FilterAction::Proceed);
        QCOMPARE(action.player()->source(), QUrl::fromLocalFile(mWave));
        QCOMPARE(action.player()->playbackState(), QMediaPlayer::StoppedState);

        SoundTestWidget widget;
        widget.setUrl(mWave);
        // The first round creates the player, the second reuses it with another file. Neither may
        // start it, so the button has to keep offering "Play".
        for (const QString &wave : {mWave, mOtherWave}) {
            widget.setUrl(wave);
            QTest::mouseClick(widget.playButton(), Qt::LeftButton);
            QCOMPARE(widget.player()->source(), QUrl::fromLocalFile(wave));
            QCOMPARE(widget.player()->playbackState(), QMediaPlayer::StoppedState);
            QCOMPARE(widget.playButton()->toolTip(), QStringLiteral("Play"));
        }
    }

    void soundWidgetDialogSetUp()
    {
        // A sound folder with three files becomes the start folder.
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir(dataHome).mkpath(QStringLiteral("sound"));
        for (const char *name : {"a.wav", "b.wav", "c.wav"}) {
            QVERIFY(writeWave(dataHome + QLatin1String("/sound/") + QLatin1String(name)));
        }
        SoundTestWidget widget;
        ZvUrlRequester *requester = widget.requester();
        // The dialog is set up in answer to this signal, on the way to being shown, so the click
        // has to come before the dialog is inspected.
        QSignalSpy opened(requester, &ZvUrlRequester::openFileDialog);
        QTest::mouseClick(requester->button(), Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        QFileDialog *dialog = requester->fileDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Sound File"));
        // The name for WAVE files differs between MIME databases, so either one will do.
        QVERIFY(requester->mimeTypeFilters().contains(QStringLiteral("audio/x-wav")) ||
                requester->mimeTypeFilters().contains(QStringLiteral("audio/wav")));
        // Canonical paths keep symbolic links or a trailing slash from making the same folder look
        // different.
        QCOMPARE(QDir(requester->startDir().path()).canonicalPath(), QDir(dataHome + QLatin1String("/sound")).canonicalPath());
        dialog->reject();

        // Opened again, the dialog keeps what the user may have changed.
        dialog->setWindowTitle(QStringLiteral("changed"));
        QTest::mouseClick(requester->button(), Qt::LeftButton);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("changed"));
        dialog->reject();
    }
};

TRAVIK_TEST_MAIN(FilterActionPlaySoundTest)

#include "filteractionplaysoundtest.moc"
