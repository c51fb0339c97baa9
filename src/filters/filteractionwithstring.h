#pragma once

#include "filters/filteraction.h"

namespace Travik
{
// Base of the actions whose parameter is free text, edited in a line edit
// named "lineedit". The text is stored as it stands; a text of blanks only
// leaves the action empty.
class TRAVIK_EXPORT FilterActionWithString : public FilterAction
{
    Q_OBJECT
public:
    FilterActionWithString(const QString &name, const QString &label, QObject *parent = nullptr);

    bool isEmpty() const override;

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

protected:
    QString mParameter;
};
}
