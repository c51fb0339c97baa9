/*
 * Hands the message to the command runner of the base class and passes its return code on
 * unchanged.
 */
#include "filters/filteractionexec.h"

#include "zvi18n/zvlocalizedstring.h"

using namespace Travik;

FilterActionExec::FilterActionExec(QObject *parent)
    : FilterActionWithCommand(QStringLiteral("execute"), zvTr("Execute Command"), parent)
{
}

FilterAction *FilterActionExec::newAction()
{
    return new FilterActionExec;
}

FilterAction::ReturnCode FilterActionExec::process(ItemContext &context, bool) const
{
    return runCommand(context, false);
}

SearchRule::RequiredPart FilterActionExec::requiredPart() const
{
    // The command works on the message itself, so headers alone would not do.
    return SearchRule::CompleteMessagePart;
}

QString FilterActionExec::informationAboutNotValidAction() const
{
    return zvTr("Missing command.");
}
