#pragma once

#include "filters/filteractionwithstring.h"

#include <QStringList>

namespace Travik
{
// Base of the actions whose parameter is one entry of a list of choices,
// edited in a combo box named "combobox". A stored value that is not among
// the choices is kept as an extra last choice, so it is written back as read.
class TRAVIK_EXPORT FilterActionWithStringList : public FilterActionWithString
{
    Q_OBJECT
public:
    FilterActionWithStringList(const QString &name, const QString &label, QObject *parent = nullptr);

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    void argsFromString(const QString &argsStr) override;

protected:
    // The choices in display order, filled by the concrete action.
    QStringList mParameterList;
};
}
