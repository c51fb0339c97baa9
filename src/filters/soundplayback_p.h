#pragma once

#include "kernel/travik_debug.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace Travik
{
// Starts player unless the machine has no audio output at all. The media
// backend then still starts its render thread, which writes to a sink that
// never opened and now and then takes the whole process down: a filter
// that plays a sound for new mail must not crash a host without sound.
inline void playIfAudioOutput(QMediaPlayer *player)
{
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        qCWarning(TRAVIK_LOG) << "No audio output, not playing" << player->source();
        return;
    }
    player->play();
}
}
