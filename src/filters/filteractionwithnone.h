#pragma once

#include "filters/filteraction.h"

namespace Travik
{
// Base of the actions that take no parameter: nothing is stored, the log
// line is the label alone, and the editor is the empty widget of the base.
class TRAVIK_EXPORT FilterActionWithNone : public FilterAction
{
    Q_OBJECT
public:
    FilterActionWithNone(const QString &name, const QString &label, QObject *parent = nullptr);

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;
};
}
