#pragma once

#include "zvmime/zvmime_export.h"

#include "zvmime/message.h"

namespace ZvMime
{
// True for a message whose own type says it is encrypted: multipart/encrypted,
// or an S/MIME enveloped (not merely signed) application/pkcs7-mime entity.
// Inline OpenPGP text in a plain body does not count.
ZVMIME_EXPORT bool isEncrypted(const Message *message);
ZVMIME_EXPORT bool isEncrypted(const Message::Ptr &message);

// True when the content, or a part below it, is an attachment: a part that is
// marked "attachment", or that carries a file name, or an encapsulated
// message. Signatures and the control parts of encrypted messages are none.
ZVMIME_EXPORT bool hasAttachment(const Content *content);
ZVMIME_EXPORT bool hasAttachment(const Message::Ptr &message);

// Whether a single part counts as an attachment (no look at its children).
ZVMIME_EXPORT bool isAttachment(const Content *content);
}
