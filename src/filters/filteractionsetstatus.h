#pragma once

#include "filters/filteractionstatus.h"

namespace Travik
{
// Gives the message one state ("Mark As"); marking it unread clears its read
// state. Works on the item's flags only.
class TRAVIK_EXPORT FilterActionSetStatus : public FilterActionStatus
{
    Q_OBJECT
public:
    explicit FilterActionSetStatus(QObject *parent = nullptr);

    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    QString informationAboutNotValidAction() const override;

    static FilterAction *newAction();
};
}
