/*
 * Defines the pipe-through action as a thin layer over the command base class: process() leaves
 * the whole run to runCommand() and returns its result, and requiredPart() asks for the complete
 * message because the command reads it.
 */
#include "filters/filteractionpipethrough.h"

#include "zvi18n/zvlocalizedstring.h"

using namespace Travik;

FilterActionPipeThrough::FilterActionPipeThrough(QObject *parent)
    : FilterActionWithCommand(QStringLiteral("filter app"), zvTrc("pipe through with command", "Pipe Through"), parent)
{
}

FilterAction *FilterActionPipeThrough::newAction()
{
    return new FilterActionPipeThrough;
}

FilterAction::ReturnCode FilterActionPipeThrough::process(ItemContext &context, bool) const
{
    return runCommand(context, true);
}

SearchRule::RequiredPart FilterActionPipeThrough::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QString FilterActionPipeThrough::informationAboutNotValidAction() const
{
    return zvTr("No action defined.");
}
