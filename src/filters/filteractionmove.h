#pragma once

#include "filters/filteractionwithfolder.h"

namespace Travik
{
// Files the message into a folder. The move itself is the caller's: the
// action only records the target in the item context.
class TRAVIK_EXPORT FilterActionMove : public FilterActionWithFolder
{
    Q_OBJECT
public:
    explicit FilterActionMove(QObject *parent = nullptr);

    QStringList sieveRequires() const override;
    // fileinto with the folder path below the account (escaped).
    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;

    static FilterAction *newAction();
};
}
