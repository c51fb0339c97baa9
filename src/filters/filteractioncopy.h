#pragma once

#include "filters/filteractionwithfolder.h"

class ZvJob;

namespace Travik
{
// Copies the message into a folder at once, through a storage-service copy
// job that runs on its own; a failed copy is only reported in the log. An
// unresolved folder fails the action at once.
class TRAVIK_EXPORT FilterActionCopy : public FilterActionWithFolder
{
    Q_OBJECT
public:
    explicit FilterActionCopy(QObject *parent = nullptr);

    QStringList sieveRequires() const override;
    // fileinto :copy with the folder path including the account (escaped).
    QString sieveCode() const override;
    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;
    QString informationAboutNotValidAction() const override;

    static FilterAction *newAction();

public Q_SLOTS:
    void jobFinished(ZvJob *job);
};
}
