#pragma once

#include "filters/filteractionwithnone.h"

namespace Travik
{
// Marks the message for deletion; the caller deletes it.
class TRAVIK_EXPORT FilterActionDelete : public FilterActionWithNone
{
    Q_OBJECT
public:
    explicit FilterActionDelete(QObject *parent = nullptr);

    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    // A warning label "label_delete" in the colour of negative text.
    QWidget *createParamWidget(QWidget *parent) const override;

    static FilterAction *newAction();
};
}
