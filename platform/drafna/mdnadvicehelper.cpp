/*
 * Decides whether a received message's request for a disposition notification may be answered, and
 * whether the answer counts as automatic or manual. checkAndSetMDNInfo() takes the message out of
 * the item, gets one verdict from automaticAdvice() and reads it strictly for automatic answers
 * and loosely for a user's own. The verdict rests on the requested addresses, the Return-Path and
 * a search for a notification part; nothing is stored between calls.
 */
#include "drafna/mdnadvicehelper.h"

#include "drafna/drafnautil.h"

#include <QGlobalStatic>
#include <QSet>

namespace
{
QList<QByteArray> requestedAddresses(const ZvMime::Message::Ptr &message)
{
    if (!message) {
        return {};
    }
    const auto *header = message->header<ZvMime::Headers::DispositionNotificationTo>();
    if (!header) {
        return {};
    }
    return header->addresses();
}

// The address of the Return-Path header without angle brackets; empty for
// none and for the null path.
QByteArray returnPath(const ZvMime::Message::Ptr &message)
{
    // The message is used without a null check: automaticAdvice() gets here only after finding a
    // requested address, which a null message cannot give.
    const ZvMime::Headers::Base *header = message->headerByType("Return-Path");
    if (!header) {
        return {};
    }
    QByteArray value = header->as7BitString(false).trimmed();
    if (value.startsWith('<') && value.endsWith('>')) {
        value = value.mid(1, value.size() - 2).trimmed();
    }
    return value;
}
}

namespace Drafna
{
bool MDNAdviceHelper::hasRequest(const ZvMime::Message::Ptr &message)
{
    return !requestedAddresses(message).isEmpty();
}

MDNAdviceHelper::AutomaticAdvice MDNAdviceHelper::automaticAdvice(const ZvMime::Message::Ptr &message)
{
    const QList<QByteArray> addresses = requestedAddresses(message);
    if (addresses.isEmpty()) {
        return NoRequest;
    }
    if (Util::findTypeInMessage(message.get(), "message", "disposition-notification")) {
        return IsNotification;
    }
    const QByteArray path = returnPath(message);
    if (path.isEmpty()) {
        return NoReturnPath;
    }
    QSet<QByteArray> distinct;
    for (const QByteArray &address : addresses) {
        distinct.insert(address.toLower());
    }
    if (distinct.size() > 1) {
        return SeveralAddresses;
    }
    // Exactly one entry is left here, since the list was not empty and larger sets have returned,
    // so cbegin() can be dereferenced.
    if (*distinct.cbegin() != path.toLower()) {
        return ReturnPathDiffers;
    }
    return SendAutomatically;
}

Ombrel::MDNStateAttribute::MDNSentState MDNAdviceHelper::dispositionToSentState(ZvMime::MDN::DispositionType disposition)
{
    switch (disposition) {
    case ZvMime::MDN::Displayed:
        return Ombrel::MDNStateAttribute::MDNDisplayed;
    case ZvMime::MDN::Deleted:
        return Ombrel::MDNStateAttribute::MDNDeleted;
    case ZvMime::MDN::Dispatched:
        return Ombrel::MDNStateAttribute::MDNDispatched;
    case ZvMime::MDN::Processed:
        return Ombrel::MDNStateAttribute::MDNProcessed;
    case ZvMime::MDN::Denied:
        return Ombrel::MDNStateAttribute::MDNDenied;
    case ZvMime::MDN::Failed:
        return Ombrel::MDNStateAttribute::MDNFailed;
    }
    return Ombrel::MDNStateAttribute::MDNStateUnknown;
}
}

namespace Drafna
{
namespace
{
Q_GLOBAL_STATIC(MDNAdviceHelper, s_helper)
}

MDNAdviceHelper *MDNAdviceHelper::instance()
{
    return s_helper();
}

MDNAdviceHelper::Decision MDNAdviceHelper::checkAndSetMDNInfo(const Ombrel::Item &item, ZvMime::MDN::DispositionType type, bool automatic) const
{
    Q_UNUSED(type)
    Decision decision;
    const ZvMime::Message::Ptr message = Util::message(item);
    if (!message) {
        return decision;
    }
    const AutomaticAdvice advice = automaticAdvice(message);
    if (automatic) {
        decision.send = advice == SendAutomatically;
        decision.sendingMode = ZvMime::MDN::SentAutomatically;
    } else {
        // A user may override the Return-Path checks: NoReturnPath, SeveralAddresses and
        // ReturnPathDiffers still allow sending here.
        decision.send = advice != NoRequest && advice != IsNotification;
        decision.sendingMode = ZvMime::MDN::SentManually;
    }
    return decision;
}
}
