#pragma once

#include "filters/filteractionwithuoid.h"

namespace Travik
{
// Records one of the user's identities in the message ("X-Quelby-Identity");
// on outgoing messages it also sets the sender and adds the identity's blind
// copies.
class TRAVIK_EXPORT FilterActionSetIdentity : public FilterActionWithUOID
{
    Q_OBJECT
public:
    // Starts with the host's default identity (none without a host).
    explicit FilterActionSetIdentity(QObject *parent = nullptr);

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    // An identity combo box "identitycombobox".
    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;
    bool argsFromStringInteractive(const QString &argsStr, const QString &filterName) override;

    static FilterAction *newAction();
};
}
