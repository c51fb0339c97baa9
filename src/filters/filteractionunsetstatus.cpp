/*
 * Takes the chosen state off a message, on the item's flags in process() or as a Sieve line in
 * sieveCode(). Unread is the inverted case: removing it adds the seen flag. Other states lose
 * their flag through removeFlag(), without the comparison of two statuses that changeStatus()
 * makes.
 */
#include "filters/filteractionunsetstatus.h"

#include "filters/itemcontext.h"

#include "zvi18n/zvlocalizedstring.h"

using namespace Travik;

FilterActionUnsetStatus::FilterActionUnsetStatus(QObject *parent)
    : FilterActionStatus(QStringLiteral("unset status"), zvTrc("action: to unset the status", "Unset Status"), parent)
{
}

FilterAction *FilterActionUnsetStatus::newAction()
{
    return new FilterActionUnsetStatus;
}

QString FilterActionUnsetStatus::sieveCode() const
{
    const QString code = argsAsString();
    // A message stops being unread by getting its seen flag.
    if (code == QLatin1String("U")) {
        return QStringLiteral("addflag \"\\\\Seen\";");
    }
    // With "W" chosen this gives removeflag "$Watched";.
    return QStringLiteral("removeflag \"%1\";").arg(sieveFlag(code));
}

FilterAction::ReturnCode FilterActionUnsetStatus::process(ItemContext &context, bool) const
{
    if (parameterPosition() < 1) {
        return FailedProceed;
    }
    const Ombrel::MessageStatus chosen = chosenStatus();
    if (chosen == Ombrel::MessageStatus::statusUnread()) {
        // Only the read state changes; the message keeps its other states.
        const Ombrel::MessageStatus oldStatus = currentStatus(context.item());
        Ombrel::MessageStatus status = oldStatus;
        status.setRead(true);
        changeStatus(context, oldStatus, status);
        return Proceed;
    }
    // Every other state stands for one flag.
    const QSet<QByteArray> flags = chosen.statusFlags();
    // The empty check comes first because cbegin() of an empty set must not be dereferenced. A
    // message that lacks the flag needs no store, yet the action still returns Proceed.
    if (!flags.isEmpty() && removeFlag(context.item(), *flags.cbegin())) {
        context.setNeedsFlagStore();
    }
    return Proceed;
}

QString FilterActionUnsetStatus::informationAboutNotValidAction() const
{
    return zvTr("Status not defined.");
}
