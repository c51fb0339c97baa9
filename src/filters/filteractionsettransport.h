#pragma once

#include "filters/filteraction.h"

namespace Travik
{
// Records one of the user's mail transports in the message
// ("X-Quelby-Transport"). Stored as the transport id; -1 means none.
class TRAVIK_EXPORT FilterActionSetTransport : public FilterAction
{
    Q_OBJECT
public:
    explicit FilterActionSetTransport(QObject *parent = nullptr);

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;
    // A transport combo box "transportcombobox".
    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;
    void argsFromString(const QString &argsStr) override;
    bool argsFromStringInteractive(const QString &argsStr, const QString &filterName) override;
    QString argsAsString() const override;
    // Shows the transport's name when it is known.
    QString displayString() const override;

    static FilterAction *newAction();

private:
    int mParameter = -1;
    // The transport's name for displayString(), looked up on first use.
    mutable QString mTransportName;
};
}
