#pragma once

#include "filters/filteractionwithstringlist.h"

namespace Travik
{
// Answers a request for a disposition notification with a fixed
// disposition, or marks the request as ignored. Stored as one character:
// "I" for ignore, or the character whose code is the disposition type.
class TRAVIK_EXPORT FilterActionSendFakeDisposition : public FilterActionWithStringList
{
    Q_OBJECT
public:
    explicit FilterActionSendFakeDisposition(QObject *parent = nullptr);

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;
    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

    static FilterAction *newAction();

private:
    qsizetype position() const;
};
}
