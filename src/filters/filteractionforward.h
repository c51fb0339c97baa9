#pragma once

#include "filters/filteractionwithaddress.h"

namespace Travik
{
// An address and a forwarding template, as older filter files hold them.
// The action is not in the action registry: no filter can get it by name,
// and process() only refuses to forward to a recipient of the message; it
// builds and sends nothing. Stored as the address, "@$$@" and the template
// name.
class TRAVIK_EXPORT FilterActionForward : public FilterActionWithAddress
{
    Q_OBJECT
public:
    explicit FilterActionForward(QObject *parent = nullptr);

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;
    // The address requester "addressEdit" and the template combo
    // "templateCombo".
    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;
    void argsFromString(const QString &argsStr) override;
    bool argsFromStringInteractive(const QString &argsStr, const QString &filterName) override;
    QString argsAsString() const override;
    QString displayString() const override;

    static FilterAction *newAction();

private:
    // Emptied by setParamWidgetValue() when the editor does not offer it.
    mutable QString mTemplate;
};
}
