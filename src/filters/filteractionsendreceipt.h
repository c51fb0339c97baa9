#pragma once

#include "filters/filteractionwithnone.h"

namespace Travik
{
// Sends a delivery receipt for the message to its sender.
class TRAVIK_EXPORT FilterActionSendReceipt : public FilterActionWithNone
{
    Q_OBJECT
public:
    explicit FilterActionSendReceipt(QObject *parent = nullptr);

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;

    static FilterAction *newAction();
};
}
