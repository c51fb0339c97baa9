#pragma once

#include "filters/filteractionwithtest.h"

#include <memory>

class QMediaPlayer;

namespace Travik
{
/**
 * Plays a sound file when a filter matches. process() starts the sound and
 * returns at once; it plays on in the background until it ends, a later run
 * replaces it, or the action is destroyed. Whether the file exists or plays
 * is not checked.
 *
 * A filter read interactively whose sound file no longer exists asks the user
 * for another one through the missing-resource seam.
 */
class TRAVIK_EXPORT FilterActionPlaySound : public FilterActionWithTest
{
    Q_OBJECT
public:
    FilterActionPlaySound();
    ~FilterActionPlaySound() override;
    static FilterAction *newAction();

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    // Unlike the family, a path of blanks counts as set.
    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;
    bool argsFromStringInteractive(const QString &argsStr, const QString &filterName) override;

    // The player of the runs so far; null before the first run.
    QMediaPlayer *player() const;

private:
    mutable std::unique_ptr<QMediaPlayer> mPlayer;
};
}
