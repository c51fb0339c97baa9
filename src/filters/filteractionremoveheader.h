#pragma once

#include "filters/filteractionwithstringlist.h"

namespace Travik
{
// Removes every header of one name from the message.
class TRAVIK_EXPORT FilterActionRemoveHeader : public FilterActionWithStringList
{
    Q_OBJECT
public:
    explicit FilterActionRemoveHeader(QObject *parent = nullptr);

    QStringList sieveRequires() const override;
    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;
    // The editable combo box of header names itself.
    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    static FilterAction *newAction();
};
}
