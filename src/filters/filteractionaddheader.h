#pragma once

#include "filters/filteractionwithstringlist.h"

namespace Travik
{
// Sets a header of the message to a fixed value. Stored as the header name,
// a tab and the value.
class TRAVIK_EXPORT FilterActionAddHeader : public FilterActionWithStringList
{
    Q_OBJECT
public:
    explicit FilterActionAddHeader(QObject *parent = nullptr);

    QStringList sieveRequires() const override;
    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;
    // A combo box "combo" of header names, a label "label_value" and a line
    // edit "ledit" for the value.
    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;
    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

    static FilterAction *newAction();

private:
    QString mValue;
};
}
