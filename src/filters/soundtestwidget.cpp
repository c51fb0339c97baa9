/*
 * Joins a path field and a play button to a media player. The text of the requester's line edit is
 * the one copy of the path: url(), setUrl() and clear() go straight to it, and playSound() reads
 * it at the click. Changes to the text reach slotUrlChanged(), which updates the button and passes
 * them on as textChanged(). Playback reports back the same way: the player's state changes reach
 * updateButton(), which picks the icon and tooltip.
 */
#include "filters/soundtestwidget.h"
#include "filters/soundplayback_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zviowidgets/zvurlrequester.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMimeType>
#include <QPushButton>
#include <QStandardPaths>

using namespace Travik;

class TRAVIK_NO_EXPORT SoundTestWidget::Private
{
public:
    ZvUrlRequester *urlRequester = nullptr;
    QPushButton *playButton = nullptr;
    QMediaPlayer *player = nullptr;
    // The file dialog is set up the first time this widget opens it.
    bool dialogConfigured = false;
};

SoundTestWidget::SoundTestWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->urlRequester = new ZvUrlRequester(this);
    d->urlRequester->setObjectName(QStringLiteral("urlrequester"));
    d->playButton = new QPushButton(this);
    d->playButton->setObjectName(QStringLiteral("playbutton"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->playButton->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
    d->playButton->setToolTip(zvTrc("@info:tooltip", "Play"));
    layout->addWidget(d->playButton);
    layout->addWidget(d->urlRequester);

    connect(d->playButton, &QPushButton::clicked, this, &SoundTestWidget::playSound);
    connect(d->urlRequester, &ZvUrlRequester::openFileDialog, this, &SoundTestWidget::openSoundDialog);
    connect(d->urlRequester->lineEdit(), &QLineEdit::textChanged, this, &SoundTestWidget::slotUrlChanged);
    // QLineEdit signals changes, not its initial text, so this call brings the button into its
    // first state: disabled while the field is empty.
    slotUrlChanged(d->urlRequester->lineEdit()->text());
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that class.
SoundTestWidget::~SoundTestWidget() = default;

QString SoundTestWidget::url() const
{
    return d->urlRequester->lineEdit()->text();
}

void SoundTestWidget::setUrl(const QString &url)
{
    // QLineEdit emits textChanged only when the text differs, so setting the same path again
    // causes no textChanged() here either.
    d->urlRequester->lineEdit()->setText(url);
}

void SoundTestWidget::clear()
{
    d->urlRequester->lineEdit()->clear();
}

QMediaPlayer *SoundTestWidget::player() const
{
    return d->player;
}

ZvUrlRequester *SoundTestWidget::requester() const
{
    return d->urlRequester;
}

QPushButton *SoundTestWidget::playButton() const
{
    return d->playButton;
}

void SoundTestWidget::slotUrlChanged(const QString &text)
{
    // Trimming serves this test alone: for "  " the button is disabled, yet the signal carries the
    // two spaces.
    d->playButton->setEnabled(!text.trimmed().isEmpty());
    Q_EMIT textChanged(text);
}

void SoundTestWidget::openSoundDialog(ZvUrlRequester *requester)
{
    // Set up once; later requests keep the filters and start directory and skip the search of the
    // sound directories.
    if (d->dialogConfigured) {
        return;
    }
    d->dialogConfigured = true;
    requester->fileDialog()->setWindowTitle(zvTrc("@title:window", "Select Sound File"));

    QStringList mimeTypes;
    const QList<QMediaFormat::FileFormat> formats = QMediaFormat().supportedFileFormats(QMediaFormat::Decode);
    for (QMediaFormat::FileFormat format : formats) {
        // The filter follows what the media backend can decode on this machine instead of a fixed
        // list of types.
        mimeTypes.append(QMediaFormat(format).mimeType().name());
    }
    requester->setMimeTypeFilters(mimeTypes);

    const QStringList soundDirs =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("sound/"), QStandardPaths::LocateDirectory);
    for (const QString &soundDir : soundDirs) {
        const QDir dir(soundDir);
        // Takes the first directory with at least three readable files: with 2, 5 and 9 files in
        // turn, the second one is chosen.
        if (dir.isReadable() && dir.entryList(QDir::Files | QDir::Readable).count() > 2) {
            QUrl soundUrl;
            soundUrl.setPath(soundDir);
            requester->setStartDir(soundUrl);
            break;
        }
    }
}

void SoundTestWidget::playSound()
{
    QString parameter = d->urlRequester->lineEdit()->text();
    if (parameter.isEmpty()) {
        return;
    }
    const QString file = QStringLiteral("file:");
    // fromLocalFile() expects a bare path: "file:/tmp/a.ogg" becomes "/tmp/a.ogg".
    if (parameter.startsWith(file)) {
        parameter = parameter.mid(file.length());
    }
    if (!d->player) {
        d->player = new QMediaPlayer(this);
        // setAudioOutput() takes no ownership, so the widget is made the parent of the output as
        // well as of the player.
        auto *audioOutput = new QAudioOutput(this);
        d->player->setAudioOutput(audioOutput);
        d->player->setSource(QUrl::fromLocalFile(parameter));
        playIfAudioOutput(d->player);
        connect(d->player, &QMediaPlayer::playbackStateChanged, this, &SoundTestWidget::updateButton);
        // The connection is made after playback was requested, so a state change during that call
        // would be missed without this update.
        updateButton();
        return;
    }
    if (d->player->playbackState() == QMediaPlayer::PlayingState) {
        d->player->pause();
    } else {
        // The path is read again at each start, so one edited during a pause is what plays next.
        d->player->setSource(QUrl::fromLocalFile(parameter));
        playIfAudioOutput(d->player);
    }
}

void SoundTestWidget::updateButton()
{
    // Paused and stopped look the same: when the file ends, the button offers Play again.
    if (d->player && d->player->playbackState() == QMediaPlayer::PlayingState) {
        d->playButton->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-pause")));
        d->playButton->setToolTip(zvTrc("@info:tooltip", "Pause"));
    } else {
        d->playButton->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
        d->playButton->setToolTip(zvTrc("@info:tooltip", "Play"));
    }
}
