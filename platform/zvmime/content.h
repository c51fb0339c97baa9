#pragma once

#include "zvmime/zvmime_export.h"

#include "zvmime/headers.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace ZvMime
{
class Message;

// One MIME entity: a header block, a body and, for multipart and
// message/rfc822 entities, child contents.
//
// The content keeps the bytes it was given. Headers are read when first asked
// for, child contents when first asked for, and a body is never decoded
// unless its decoded form is requested. Until something is changed, the
// assembled form is exactly the bytes that were parsed; changed headers are
// written anew (folded, RFC 2047 encoded) and everything else keeps its bytes.
class ZVMIME_EXPORT Content
{
public:
    Content();
    virtual ~Content();
    Content(const Content &) = delete;
    Content &operator=(const Content &) = delete;

    // --- stored form --------------------------------------------------------

    // Replaces the whole entity (header block, blank line, body) by raw bytes.
    // Header objects and child contents handed out before are deleted.
    void setContent(const QByteArray &content);
    // The raw header block, each line with its line end (without the blank
    // line that ends the block). Reflects changes not yet assembled.
    QByteArray head() const;
    void setHead(const QByteArray &head);
    // The encoded body (still transfer-encoded). Reflects changes to child
    // contents not yet assembled.
    QByteArray body() const;
    // The same bytes without a copy, for searching a large body. The view
    // stays valid until this content or one of its children is changed.
    QByteArrayView bodyView() const;
    // Replaces the encoded body; child contents are read from it anew.
    void setBody(const QByteArray &body);

    // Re-reads headers and children from the stored bytes, dropping changes
    // that were not assembled. Reading is lazy anyway; parse() is cheap.
    void parse();
    // Writes changed headers and children into the stored bytes. Does nothing
    // while the content is frozen.
    void assemble();
    // A frozen content keeps its stored bytes: assemble() leaves them and
    // encodedContent() returns them, whatever was changed since.
    bool isFrozen() const;
    void setFrozen(bool frozen);

    // The whole entity as bytes, with every line end turned into LF (false)
    // or CRLF (true).
    QByteArray encodedContent(bool useCrLf = false) const;
    // The whole entity exactly as stored or assembled, line ends untouched.
    // A parsed, unchanged content gives back the very bytes it was given.
    QByteArray rawContent() const;
    // True when headers or child contents changed since parsing or assembling.
    bool isModified() const;

    // --- decoded body -------------------------------------------------------

    // The body with its Content-Transfer-Encoding undone.
    QByteArray decodedContent() const;
    // The decoded body as text in the charset of the Content-Type (UTF-8,
    // then Latin-1 when it is missing or unknown).
    QString decodedText(bool trimText = false, bool removeTrailingNewlines = false) const;
    // Sets the body from text: encoded in UTF-8 (or the Content-Type's
    // charset when it can hold the text), with a suitable transfer encoding.
    void fromUnicodeString(const QString &text);

    // --- headers ------------------------------------------------------------

    // Every header in order.
    QList<Headers::Base *> headers() const;
    // The first header of that name (ignoring case), or null.
    Headers::Base *headerByType(const char *type) const;
    Headers::Base *headerByType(const QByteArray &type) const;
    QList<Headers::Base *> headersByType(const char *type) const;
    bool hasHeader(const char *type) const;

    // Replaces the first header of the same name in place (dropping further
    // ones of that name), or appends it when there is none.
    void setHeader(Headers::Base::Ptr header);
    void appendHeader(Headers::Base::Ptr header);
    void prependHeader(Headers::Base::Ptr header);
    // Removes the first header of that name; false when there was none.
    bool removeHeader(const char *type);
    bool removeHeader(const QByteArray &type);

    // Typed access. With create true a missing header is added empty (an empty
    // header is not written when the content is assembled). The const forms
    // never create a header.
    template<typename T>
    T *header(bool create = false);
    template<typename T>
    const T *header() const;

    Headers::ContentType *contentType(bool create = true);
    const Headers::ContentType *contentType(bool create = false) const;
    Headers::ContentTransferEncoding *contentTransferEncoding(bool create = true);
    const Headers::ContentTransferEncoding *contentTransferEncoding(bool create = false) const;
    Headers::ContentDisposition *contentDisposition(bool create = true);
    const Headers::ContentDisposition *contentDisposition(bool create = false) const;
    Headers::ContentDescription *contentDescription(bool create = true);
    Headers::ContentID *contentID(bool create = true);

    // --- tree ---------------------------------------------------------------

    Content *parent() const;
    Content *topLevel() const;
    bool isTopLevel() const;

    // The child contents: the parts of a multipart entity, or the one
    // encapsulated message of a message/rfc822 entity; empty otherwise.
    QList<Content *> contents() const;
    // Appends a part. A content that is not multipart becomes multipart/mixed
    // first, its own body and content headers moving into a first part.
    void appendContent(std::unique_ptr<Content> content);
    // Takes a part out of a multipart content; null when it is not a child.
    std::unique_ptr<Content> takeContent(Content *content);

    bool bodyIsMessage() const;
    // The encapsulated message of a message/rfc822 entity, or null.
    Message *bodyAsMessage() const;

    // The line end this content writes: CRLF when its stored form uses CRLF
    // (or, when it has none, its parent's), LF otherwise.
    QByteArray newline() const;

private:
    struct Private;
    std::unique_ptr<Private> d;

    friend struct Private;
};

template<typename T>
T *Content::header(bool create)
{
    const T probe;
    Headers::Base *h = headerByType(probe.type());
    if (T *typed = dynamic_cast<T *>(h)) {
        return typed;
    }
    if (!create) {
        return nullptr;
    }
    auto created = std::make_unique<T>();
    T *raw = created.get();
    if (h) {
        // Same name but another class: carry the value over to the typed form.
        created->from7BitString(h->as7BitString(false));
        setHeader(std::move(created));
    } else {
        appendHeader(std::move(created));
    }
    return raw;
}

template<typename T>
const T *Content::header() const
{
    const T probe;
    return dynamic_cast<const T *>(headerByType(probe.type()));
}
}
