/*
 * Gives a message the chosen state, on the item's flags in process() or as a Sieve line in
 * sieveCode(). Both treat unread apart, as the lack of the seen flag. The base class holds the
 * choice and writes the flag differences.
 */
#include "filters/filteractionsetstatus.h"

#include "filters/itemcontext.h"

#include "zvi18n/zvlocalizedstring.h"

using namespace Travik;

FilterActionSetStatus::FilterActionSetStatus(QObject *parent)
    : FilterActionStatus(QStringLiteral("set status"), zvTr("Mark As"), parent)
{
}

FilterAction *FilterActionSetStatus::newAction()
{
    return new FilterActionSetStatus;
}

QString FilterActionSetStatus::sieveCode() const
{
    const QString code = argsAsString();
    // Marking a message unread takes its seen flag away. Flags are added,
    // not set, so that several status actions in a script add up.
    if (code == QLatin1String("U")) {
        return QStringLiteral("removeflag \"\\\\Seen\";");
    }
    // With "F" chosen this gives addflag "$Forwarded";.
    return QStringLiteral("addflag \"%1\";").arg(sieveFlag(code));
}

FilterAction::ReturnCode FilterActionSetStatus::process(ItemContext &context, bool) const
{
    // Position 0 is the empty choice and -1 an unknown one; chosenStatus() reads the table at
    // position - 1, so neither may get that far.
    if (parameterPosition() < 1) {
        return FailedProceed;
    }
    const Ombrel::MessageStatus oldStatus = currentStatus(context.item());
    Ombrel::MessageStatus status = oldStatus;
    const Ombrel::MessageStatus chosen = chosenStatus();
    if (chosen == Ombrel::MessageStatus::statusUnread()) {
        status.setRead(false);
    } else {
        status.set(chosen);
    }
    changeStatus(context, oldStatus, status);
    return Proceed;
}

QString FilterActionSetStatus::informationAboutNotValidAction() const
{
    return zvTr("Status not specified.");
}
