#pragma once

#include "filters/filteractionwithcommand.h"

namespace Travik
{
// Pipes the message through a shell command and stores what it prints as the
// new message. Empty output or a status other than 0 leaves the message as it
// was; the X-UID header is kept whatever the command does to it.
class TRAVIK_EXPORT FilterActionPipeThrough : public FilterActionWithCommand
{
    Q_OBJECT
public:
    explicit FilterActionPipeThrough(QObject *parent = nullptr);
    static FilterAction *newAction();

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;
};
}
