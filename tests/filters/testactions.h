#pragma once

#include "filters/filteractiondict.h"
#include "filters/filteractionwithnone.h"
#include "filters/filtermanager.h"
#include "filters/itemcontext.h"

#include "ombrel/collection.h"

#include <QStringList>

#include <stdexcept>

// An action that reports a fixed result and notes each run in a journal.
// Built directly by the tests; it is not in the action registry.
class ResultAction : public Travik::FilterActionWithNone
{
    Q_OBJECT
public:
    // A result of 0 makes process() throw.
    ResultAction(int result, QStringList *journal, Travik::SearchRule::RequiredPart part = Travik::SearchRule::EnvelopePart)
        : FilterActionWithNone(QStringLiteral("result %1").arg(result), QStringLiteral("Result %1").arg(result))
        , mResult(result)
        , mJournal(journal)
        , mPart(part)
    {
    }

    ReturnCode process(Travik::ItemContext &, bool applyOnOutbound) const override
    {
        if (mJournal) {
            mJournal->append(name() + (applyOnOutbound ? QStringLiteral(" outbound") : QString()));
        }
        if (mResult == 0) {
            throw std::runtime_error("broken action");
        }
        return static_cast<ReturnCode>(mResult);
    }
    Travik::SearchRule::RequiredPart requiredPart() const override
    {
        return mPart;
    }
    bool folderRemoved(const Ombrel::Collection &oldFolder, const Ombrel::Collection &newFolder) override
    {
        if (mJournal) {
            mJournal->append(QStringLiteral("%1: folder %2 -> %3").arg(name()).arg(oldFolder.id()).arg(newFolder.id()));
        }
        return false;
    }

private:
    const int mResult;
    QStringList *const mJournal;
    const Travik::SearchRule::RequiredPart mPart;
};

// A registered action of that internal name, given its argument string.
inline Travik::FilterAction *makeAction(const QString &name, const QString &args)
{
    Travik::FilterAction *action = Travik::FilterManager::filterActionDict()->value(name)->create();
    action->argsFromString(args);
    return action;
}
