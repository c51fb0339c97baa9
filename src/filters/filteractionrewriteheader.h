#pragma once

#include "filters/filteractionwithstringlist.h"

#include <QRegularExpression>

namespace Travik
{
// Replaces the matches of a regular expression in one header's value.
// Stored as the header name, the expression and the replacement, separated
// by tabs. Has no Sieve form.
class TRAVIK_EXPORT FilterActionRewriteHeader : public FilterActionWithStringList
{
    Q_OBJECT
public:
    explicit FilterActionRewriteHeader(QObject *parent = nullptr);

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;
    // A combo box "combo" of header names, labels "label_replace" and
    // "label_with", line edits "search" and "replace".
    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;
    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

    static FilterAction *newAction();

private:
    QRegularExpression mRegExp;
    QString mReplacementString;
};
}
