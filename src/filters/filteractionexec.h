#pragma once

#include "filters/filteractionwithcommand.h"

namespace Travik
{
// Runs a shell command on the message; what the command prints is ignored.
// Fails (FailedProceed) when the command exits with a status other than 0.
class TRAVIK_EXPORT FilterActionExec : public FilterActionWithCommand
{
    Q_OBJECT
public:
    explicit FilterActionExec(QObject *parent = nullptr);
    static FilterAction *newAction();

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;
};
}
