#pragma once

#include "filters/filteractionstatus.h"

namespace Travik
{
// Takes one state away from the message ("Unset Status"); unsetting unread
// marks it read. Works on the item's flags only.
class TRAVIK_EXPORT FilterActionUnsetStatus : public FilterActionStatus
{
    Q_OBJECT
public:
    explicit FilterActionUnsetStatus(QObject *parent = nullptr);

    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    QString informationAboutNotValidAction() const override;

    static FilterAction *newAction();
};
}
