#pragma once

#include "filters/filteractionwithstring.h"

namespace Travik
{
// Base of the actions whose parameter is an e-mail address, edited in an
// address requester named "emailaddressrequester".
class TRAVIK_EXPORT FilterActionWithAddress : public FilterActionWithString
{
    Q_OBJECT
public:
    FilterActionWithAddress(const QString &name, const QString &label, QObject *parent = nullptr);

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;
};
}
