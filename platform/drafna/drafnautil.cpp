/*
 * Fetches the message from an item and searches a content tree for a MIME type. The public search
 * normalises the type, then the recursive findType() does the walk and returns a pointer into the
 * tree, not a copy.
 */
#include "drafna/drafnautil.h"

namespace
{
constexpr int maximumDepth = 64;

ZvMime::Content *findType(ZvMime::Content *content, const QByteArray &mimeType, int depth)
{
    // The starting content has depth 0, so depth 64 is still examined and 65 is not.
    if (!content || depth > maximumDepth) {
        return nullptr;
    }
    // Without a Content-Type a part is text/plain, which never is what is looked for here.
    if (const ZvMime::Headers::ContentType *ct = std::as_const(*content).contentType(false)) {
        if (!ct->isEmpty() && ct->mimeType() == mimeType) {
            return content;
        }
    }
    const QList<ZvMime::Content *> children = content->contents();
    for (ZvMime::Content *child : children) {
        if (ZvMime::Content *found = findType(child, mimeType, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}
}

namespace Drafna::Util
{
ZvMime::Message::Ptr message(const Ombrel::Item &item)
{
    if (!item.hasPayload<ZvMime::Message::Ptr>()) {
        return {};
    }
    return item.payload<ZvMime::Message::Ptr>();
}

ZvMime::Content *findTypeInMessage(ZvMime::Content *content, const QByteArray &mediaType, const QByteArray &subType)
{
    // findType() compares bytes exactly, hence the lower case: "Message" and "RFC822" become
    // "message/rfc822".
    const QByteArray mimeType = mediaType.toLower() + '/' + subType.toLower();
    return findType(content, mimeType, 0);
}
}
