#pragma once

#include "filters/filteraction.h"

namespace Travik
{
// Base of the actions whose parameter is an identity id; 0 means unset.
// Stored as the id in decimal.
class TRAVIK_EXPORT FilterActionWithUOID : public FilterAction
{
    Q_OBJECT
public:
    FilterActionWithUOID(const QString &name, const QString &label, QObject *parent = nullptr);

    bool isEmpty() const override;

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

protected:
    uint mParameter = 0;
};
}
