#pragma once

#include "zvmime/zvmime_export.h"

#include "zvmime/content.h"

#include <memory>

namespace ZvMime
{
// A whole mail message: a content with the envelope headers. Held by shared
// pointer wherever it travels (item payloads, senders, crypto helpers).
class ZVMIME_EXPORT Message : public Content
{
public:
    using Ptr = std::shared_ptr<Message>;

    Message();
    ~Message() override;

    // The MIME type of a mail message, "message/rfc822".
    static QString mimeType();

    // Envelope headers. With create true a missing header is added empty.
    Headers::Subject *subject(bool create = true);
    const Headers::Subject *subject(bool create = false) const;
    Headers::From *from(bool create = true);
    const Headers::From *from(bool create = false) const;
    Headers::Sender *sender(bool create = true);
    const Headers::Sender *sender(bool create = false) const;
    Headers::To *to(bool create = true);
    const Headers::To *to(bool create = false) const;
    Headers::Cc *cc(bool create = true);
    const Headers::Cc *cc(bool create = false) const;
    Headers::Bcc *bcc(bool create = true);
    const Headers::Bcc *bcc(bool create = false) const;
    Headers::ReplyTo *replyTo(bool create = true);
    const Headers::ReplyTo *replyTo(bool create = false) const;
    Headers::Date *date(bool create = true);
    const Headers::Date *date(bool create = false) const;
    Headers::MessageID *messageID(bool create = true);
    const Headers::MessageID *messageID(bool create = false) const;
};
}
