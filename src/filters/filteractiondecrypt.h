#pragma once

#include "filters/filteractionwithcrypto.h"

namespace Travik
{
// Replaces an encrypted message (PGP/MIME or S/MIME) by its decrypted form
// and clears its encrypted flag; a plain message is left alone.
class TRAVIK_EXPORT FilterActionDecrypt : public FilterActionWithCrypto
{
    Q_OBJECT
public:
    explicit FilterActionDecrypt(QObject *parent = nullptr);
    ~FilterActionDecrypt() override;
    static FilterAction *newAction();

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;

    QWidget *createParamWidget(QWidget *parent) const override;

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;
};
}
