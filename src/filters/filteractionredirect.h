#pragma once

#include "filters/filteractionwithaddress.h"

namespace Travik
{
// Sends the message on, unchanged but for its resent fields, to a fixed
// address, and tells the sender that it was dispatched when the message asks
// for such notifications.
class TRAVIK_EXPORT FilterActionRedirect : public FilterActionWithAddress
{
    Q_OBJECT
public:
    explicit FilterActionRedirect(QObject *parent = nullptr);

    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;

    static FilterAction *newAction();
};
}
