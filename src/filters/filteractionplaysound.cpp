/*
 * Plays the action's sound file through one media player, which the first run creates and later
 * runs reuse. When a filter is read interactively, a path that names no existing file can be
 * replaced by the user's choice before the action ever runs.
 */
#include "filters/filteractionplaysound.h"

#include "filters/missingresourcerepair.h"
#include "filters/soundplayback_p.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>

using namespace Travik;

FilterActionPlaySound::FilterActionPlaySound()
    : FilterActionWithTest(QStringLiteral("play sound"), zvTr("Play Sound"))
{
}

FilterActionPlaySound::~FilterActionPlaySound() = default;

FilterAction *FilterActionPlaySound::newAction()
{
    return new FilterActionPlaySound;
}

FilterAction::ReturnCode FilterActionPlaySound::process(ItemContext &, bool) const
{
    if (isEmpty()) {
        return FailedProceed;
    }
    if (!mPlayer) {
        mPlayer = std::make_unique<QMediaPlayer>();
        // The output is a child of the player and is destroyed with it.
        mPlayer->setAudioOutput(new QAudioOutput(mPlayer.get()));
    }
    mPlayer->setSource(QUrl::fromLocalFile(mParameter));
    playIfAudioOutput(mPlayer.get());
    return Proceed;
}

SearchRule::RequiredPart FilterActionPlaySound::requiredPart() const
{
    return SearchRule::EnvelopePart;
}

bool FilterActionPlaySound::isEmpty() const
{
    return mParameter.isEmpty();
}

QString FilterActionPlaySound::informationAboutNotValidAction() const
{
    return zvTr("Sound file was not defined.");
}

bool FilterActionPlaySound::argsFromStringInteractive(const QString &argsStr, const QString &filterName)
{
    argsFromString(argsStr);
    // An empty path does not exist either, so it also leads to the question. True is returned only
    // when the user's choice replaced the path; without a choice the missing path is kept.
    if (QFile::exists(mParameter)) {
        return false;
    }
    if (const std::optional<QString> chosen = MissingResourceRepair::chooseSoundFile(filterName, argsStr)) {
        mParameter = *chosen;
        return true;
    }
    return false;
}

QMediaPlayer *FilterActionPlaySound::player() const
{
    return mPlayer.get();
}
