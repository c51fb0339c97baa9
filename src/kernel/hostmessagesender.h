#pragma once

#include "travik_export.h"

#include "zvmime/message.h"

namespace Travik
{
// The host's way of sending a message the library has built (receipts,
// redirects, disposition notifications). Returned by IKernel::messageSender().
class TRAVIK_EXPORT HostMessageSender
{
public:
    virtual ~HostMessageSender();

    // Hands the message on for sending. The method value is the host's
    // affair: the filter actions pass 0, the disposition-notification job -1.
    // Returns true when the message was handed on.
    virtual bool send(const ZvMime::Message::Ptr &message, int method) = 0;
};
}
