#pragma once

#include "drafna/drafna_export.h"

#include "ombrel/item.h"
#include "ombrel/mdnstateattribute.h"
#include "zvmime/mdn.h"
#include "zvmime/message.h"

namespace Drafna
{
// Rules for answering a request for a disposition notification.
//
// automaticAdvice() says whether a notification may be sent without asking
// the user. It follows the rules for automatic answers of RFC 8098
// section 2.1, checked in this order:
//   - NoRequest: the message has no Disposition-Notification-To header, or
//     the header holds no address;
//   - IsNotification: the message is itself a disposition notification
//     (a notification is never answered);
//   - NoReturnPath: there is no Return-Path header, or it is the null path
//     "<>" (the address the request came from cannot be checked);
//   - SeveralAddresses: Disposition-Notification-To names more than one
//     distinct address;
//   - ReturnPathDiffers: the requested address is not the Return-Path
//     address (addresses compared ignoring case);
//   - SendAutomatically: none of the above.
// Any answer but SendAutomatically means: ask the user, or send nothing.
// Thread-safe: the helper holds no state.
class DRAFNA_EXPORT MDNAdviceHelper
{
public:
    enum AutomaticAdvice {
        SendAutomatically = 0,
        NoRequest,
        IsNotification,
        NoReturnPath,
        SeveralAddresses,
        ReturnPathDiffers,
    };

    // The one helper of the process.
    static MDNAdviceHelper *instance();

    struct Decision {
        bool send = false;
        ZvMime::MDN::SendingMode sendingMode = ZvMime::MDN::SentAutomatically;
    };
    // Whether a notification of that type may be sent for the item's message
    // now. Automatic answers (filters, automatic true) are allowed only where
    // automaticAdvice() says SendAutomatically; a user's answer
    // (automatic false) is sent manually whenever the message asks for one.
    // A message that is itself a notification is never answered.
    Decision checkAndSetMDNInfo(const Ombrel::Item &item, ZvMime::MDN::DispositionType type, bool automatic = false) const;

    static AutomaticAdvice automaticAdvice(const ZvMime::Message::Ptr &message);
    // True when the message carries a request with at least one address.
    static bool hasRequest(const ZvMime::Message::Ptr &message);

    // The state recorded on a message once a notification of that
    // disposition type was sent: displayed 3, deleted 4, dispatched 5,
    // processed 6, denied 7, failed 8.
    static Ombrel::MDNStateAttribute::MDNSentState dispositionToSentState(ZvMime::MDN::DispositionType disposition);
};
}
