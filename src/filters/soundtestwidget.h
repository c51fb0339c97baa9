#pragma once

#include "travik_export.h"

#include <QWidget>

#include <memory>

class ZvUrlRequester;
class QMediaPlayer;
class QPushButton;

namespace Travik
{
/**
 * A sound file chooser with a play button, so that the user can listen to
 * the file before a filter plays it. The button is enabled while the path is
 * not blank; it plays the file and, while playing, pauses it. The player is
 * made on the first click and reused.
 */
class TRAVIK_EXPORT SoundTestWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SoundTestWidget(QWidget *parent = nullptr);
    ~SoundTestWidget() override;

    // The path as written, unchanged.
    QString url() const;
    void setUrl(const QString &url);
    void clear();

    // The player of the last play, null before the first one.
    QMediaPlayer *player() const;
    ZvUrlRequester *requester() const;
    QPushButton *playButton() const;

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    void playSound();
    void updateButton();
    void openSoundDialog(ZvUrlRequester *requester);
    void slotUrlChanged(const QString &text);

    class Private;
    std::unique_ptr<Private> d;
};
}
