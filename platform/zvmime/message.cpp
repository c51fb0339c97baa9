/*
 * Implements a mail message as a thin layer over Content: each envelope accessor passes its header
 * type to the header() template, and the class adds no data members of its own.
 */
#include "message.h"

namespace ZvMime
{
Message::Message() = default;

Message::~Message() = default;

QString Message::mimeType()
{
    return QStringLiteral("message/rfc822");
}

// The constness of the message picks the overload: cc() on a non-const Message defaults to create
// = true and adds a missing Cc, so a mere check must pass false. The const overload does not
// forward its flag.
#define ZVMIME_MESSAGE_ACCESSOR(name, Type)                                                                            \
    Headers::Type *Message::name(bool create)                                                                          \
    {                                                                                                                  \
        return header<Headers::Type>(create);                                                                          \
    }                                                                                                                  \
    const Headers::Type *Message::name(bool) const                                                                     \
    {                                                                                                                  \
        return header<Headers::Type>();                                                                                \
    }

// The second argument is unqualified because the macro prepends Headers::; each pair needs both
// overloads declared in message.h.
ZVMIME_MESSAGE_ACCESSOR(subject, Subject)
ZVMIME_MESSAGE_ACCESSOR(from, From)
ZVMIME_MESSAGE_ACCESSOR(sender, Sender)
ZVMIME_MESSAGE_ACCESSOR(to, To)
ZVMIME_MESSAGE_ACCESSOR(cc, Cc)
ZVMIME_MESSAGE_ACCESSOR(bcc, Bcc)
ZVMIME_MESSAGE_ACCESSOR(replyTo, ReplyTo)
ZVMIME_MESSAGE_ACCESSOR(date, Date)
ZVMIME_MESSAGE_ACCESSOR(messageID, MessageID)
#undef ZVMIME_MESSAGE_ACCESSOR
}
