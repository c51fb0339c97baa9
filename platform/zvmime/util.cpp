/*
 * Answers two questions about a mail from its MIME headers: whether it is encrypted, and whether
 * it carries an attachment. The encryption test looks at the type of the message itself and does
 * not descend into its parts. The attachment search walks the part tree depth first, stops at the
 * first hit, and judges its parts with the same single-part test that callers can use directly.
 */
#include "util.h"

namespace ZvMime
{
bool isEncrypted(const Message *message)
{
    if (!message) {
        return false;
    }
    const Headers::ContentType *ct = message->contentType();
    if (!ct) {
        return false;
    }
    if (ct->isMimeType("multipart/encrypted")) {
        return true;
    }
    // S/MIME uses this one type for several kinds of content, so smime-type decides. Only the
    // three listed kinds count as unencrypted: "Signed-Data" is lowered and gives false, while
    // "enveloped-data", an empty or an unknown value gives true.
    if (ct->isMimeType("application/pkcs7-mime") || ct->isMimeType("application/x-pkcs7-mime")) {
        const QString smimeType = ct->parameter("smime-type").trimmed().toLower();
        return smimeType != QLatin1String("signed-data") && smimeType != QLatin1String("certs-only")
            && smimeType != QLatin1String("compressed-data");
    }
    return false;
}

bool isEncrypted(const Message::Ptr &message)
{
    return isEncrypted(message.get());
}

namespace
{
bool isSignatureOrControlPart(const Headers::ContentType *ct)
{
    return ct
        && (ct->isMimeType("application/pgp-signature") || ct->isMimeType("application/pkcs7-signature")
            || ct->isMimeType("application/x-pkcs7-signature") || ct->isMimeType("application/pgp-encrypted"));
}

bool hasAttachmentBelow(const Content *content, int depth)
{
    // Bounds the recursion on deeply nested mails. The root has depth 0, so parts at depth 64 are
    // still examined and deeper ones count as no attachment.
    if (depth > 64) {
        return false;
    }
    if (content->parent() && isAttachment(content)) {
        return true;
    }
    const Headers::ContentType *ct = content->contentType();
    if (ct && ct->isMultipart()) {
        // The payload of an encrypted message cannot be looked into.
        if (ct->isSubtype("encrypted")) {
            return false;
        }
        const QList<Content *> children = content->contents();
        for (const Content *child : children) {
            if (hasAttachmentBelow(child, depth + 1)) {
                return true;
            }
        }
        return false;
    }
    // A single-part top-level message is an attachment only when it says so.
    return !content->parent() && isAttachment(content);
}
}

bool isAttachment(const Content *content)
{
    if (!content) {
        return false;
    }
    const Headers::ContentType *ct = content->contentType();
    if (ct && ct->isMultipart()) {
        return false;
    }
    // Must come before the name checks: signature parts often carry a file name such as
    // "signature.asc" and would otherwise count as attachments.
    if (isSignatureOrControlPart(ct)) {
        return false;
    }
    if (const Headers::ContentDisposition *cd = content->contentDisposition()) {
        if (cd->disposition() == Headers::CDattachment) {
            return true;
        }
        // A file name is enough even when the disposition is inline.
        if (!cd->filename().isEmpty()) {
            return true;
        }
    }
    if (ct && !ct->name().isEmpty()) {
        return true;
    }
    // A forwarded message inside another one.
    return content->parent() && ct && ct->isMimeType("message/rfc822");
}

bool hasAttachment(const Content *content)
{
    return content && hasAttachmentBelow(content, 0);
}

bool hasAttachment(const Message::Ptr &message)
{
    return hasAttachment(message.get());
}
}
