/*
 * Declares an action that works on the complete message, because it sets a header and has the
 * message stored again; it fails when no address is set.
 */
#pragma once

#include "filters/filteractionwithaddress.h"

namespace Travik
{
// Sets the message's "Reply-To" header to a fixed address.
class TRAVIK_EXPORT FilterActionReplyTo : public FilterActionWithAddress
{
    Q_OBJECT
public:
    explicit FilterActionReplyTo(QObject *parent = nullptr);

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;

    static FilterAction *newAction();
};
}
