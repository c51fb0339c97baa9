/*
 * Holds one MIME entity as a single byte buffer and reads it in stages on demand: first the split
 * into header block, blank line and body, then the header objects, then the child parts. Each
 * stage has a flag that says whether it is done, and each runs the one before it. Changes stay in
 * the header and child objects until assemble() writes them into the buffer; rawContent() gives
 * the same bytes without storing them. Whatever was not changed is written back from its original
 * bytes, so an untouched message comes out exactly as it went in.
 */
#include "content.h"

#include "codec_p.h"
#include "message.h"

#include <QRandomGenerator>

#include <algorithm>
#include <QStringEncoder>

namespace ZvMime
{
namespace
{
// Deeper nesting than this is left unread: the body of such a part stays one
// opaque leaf, so hostile messages cannot exhaust the stack.
constexpr int maxNestingDepth = 48;

const QByteArray crlf("\r\n");
const QByteArray lf("\n");

// One line of a buffer: [start, contentEnd) is the text, [contentEnd, next)
// the line end ("\n", "\r\n" or nothing at the end of the buffer).
struct Line {
    qsizetype start;
    qsizetype contentEnd;
    qsizetype next;
};

// For "a: b\r\n" at 0 the line feed is at 5, so contentEnd is 4 and next is 6. With pos inside the
// buffer next is always greater than pos, which is what ends the loops that walk by lines.
Line lineAt(QByteArrayView data, qsizetype pos)
{
    const qsizetype nl = data.indexOf('\n', pos);
    Line line;
    line.start = pos;
    if (nl < 0) {
        line.contentEnd = data.size();
        line.next = data.size();
    } else {
        line.contentEnd = (nl > pos && data.at(nl - 1) == '\r') ? nl - 1 : nl;
        line.next = nl + 1;
    }
    return line;
}

// Length of the field name when the line starts a header ("Name:"), else -1.
qsizetype headerNameLength(QByteArrayView data, const Line &line)
{
    qsizetype i = line.start;
    while (i < line.contentEnd) {
        const auto c = static_cast<unsigned char>(data.at(i));
        if (c == ':') {
            break;
        }
        // A field name holds only the printable ASCII characters 33 to 126; anything else ends the
        // name or rules the line out.
        if (c <= 32 || c >= 127) {
            // Allow blanks between the name and the colon ("Subject : x").
            qsizetype j = i;
            while (j < line.contentEnd && (data.at(j) == ' ' || data.at(j) == '\t')) {
                ++j;
            }
            if (j > i && j < line.contentEnd && data.at(j) == ':' && i > line.start) {
                // In "Subject : x" the scan stops at 7, j finds the colon at 8, and the length
                // returned is 7, without the blank.
                return i - line.start;
            }
            return -1;
        }
        ++i;
    }
    if (i >= line.contentEnd || i == line.start) {
        return -1;
    }
    return i - line.start;
}

bool isContinuation(QByteArrayView data, const Line &line)
{
    // A line of blanks alone counts as a continuation too, so it does not end the header block; a
    // line with no characters at all does.
    return line.start < line.contentEnd && (data.at(line.start) == ' ' || data.at(line.start) == '\t');
}

// Splits an entity into header block, blank line and body. The header block
// ends at the first empty line, or before the first line that is neither a
// header nor a folded continuation (then there is no blank line at all).
void splitEntity(QByteArrayView data, qsizetype &headLength, qsizetype &sepLength)
{
    qsizetype pos = 0;
    bool first = true;
    while (pos < data.size()) {
        const Line line = lineAt(data, pos);
        // For "A: b\n\nhi" the empty line is found at 5, which gives headLength 5 and sepLength 1,
        // so the body starts at 6.
        if (line.contentEnd == line.start && line.next > line.start) {
            headLength = pos;
            sepLength = line.next - pos;
            return;
        }
        // The first line has nothing to continue, so a leading blank there means body. An mbox
        // "From " line has no colon after its first word and would fail the header test, hence its
        // own case, on the first line only.
        const bool ok = (!first && isContinuation(data, line)) || headerNameLength(data, line) > 0
            || (first && data.sliced(line.start).startsWith("From "));
        if (!ok) {
            headLength = pos;
            sepLength = 0;
            return;
        }
        first = false;
        pos = line.next;
    }
    // The buffer ended inside the header block: all of it is head, and there is no body.
    headLength = data.size();
    sepLength = 0;
}

// A Generic header that names a header with a class of its own becomes an
// object of that class, so that typed access finds it.
Headers::Base::Ptr typedHeader(Headers::Base::Ptr header)
{
    if (!dynamic_cast<Headers::Generic *>(header.get())) {
        return header;
    }
    Headers::Base::Ptr typed = Headers::createHeader(header->type());
    // A Generic object again means that the name has no class of its own, so the original is kept.
    if (dynamic_cast<Headers::Generic *>(typed.get())) {
        return header;
    }
    // When the typed object takes over, the Generic one is destroyed on return, so a caller must
    // not keep a pointer to the header it handed in.
    if (header->hasRawLine()) {
        typed->from7BitString(header->as7BitString(false));
    } else {
        typed->fromUnicodeString(header->asUnicodeString());
    }
    return typed;
}

QByteArray newBoundary()
{
    // Two 64-bit numbers of at most 13 base-36 digits each make a boundary of at most 33
    // characters, within the 70 that RFC 2046 allows. That it does not occur in a part rests on
    // its randomness.
    auto *rng = QRandomGenerator::global();
    return "zvmime-" + QByteArray::number(rng->generate64(), 36) + QByteArray::number(rng->generate64(), 36);
}
}

// An entry has either a header or junk, so code that walks the entries must test header for null.
struct HeaderEntry {
    std::unique_ptr<Headers::Base> header;
    // A line in the header block that is no header (an mbox "From " line);
    // kept so that it is written back.
    QByteArray junk;
};

// parseMultipart() cuts the body without dropping a byte: preamble, then delimiter and content of
// each part, then close delimiter and epilogue, joined in this order, give the body back.
struct Part {
    // The delimiter line with the line end before it (RFC 2046: that line end
    // belongs to the delimiter).
    QByteArray delimiter;
    std::unique_ptr<Content> content;
};

struct Content::Private {
    enum class Kind { Leaf, Multipart, Encapsulated };

    explicit Private(Content *qq)
        : q(qq)
    {
    }

    Content *q;
    Content *parent = nullptr;

    // Read-only view of the owner: its const accessors never create headers.
    const Content *cq() const
    {
        return q;
    }
    // While set, assemble() does nothing and rawContent() returns the stored bytes, even with
    // changes pending in headers or children.
    bool frozen = false;

    // Stored form: header block, blank line and body in one buffer, so that
    // reading headers never copies the body. The split is found lazily.
    mutable QByteArray whole;
    // False only between setContent() and the first access; headLength and sepLength mean nothing
    // until ensureSplit() has run.
    mutable bool split = true;
    mutable qsizetype headLength = 0;
    mutable qsizetype sepLength = 0;

    // The view points into whole and is invalid once that buffer is replaced, so callers that
    // store new bytes copy the pieces first.
    QByteArrayView headView() const
    {
        ensureSplit();
        return QByteArrayView(whole).first(headLength);
    }
    QByteArray rawHead() const
    {
        return headView().toByteArray();
    }
    QByteArray sep() const
    {
        ensureSplit();
        return QByteArrayView(whole).sliced(headLength, sepLength).toByteArray();
    }
    QByteArrayView bodyView() const
    {
        ensureSplit();
        return QByteArrayView(whole).sliced(headLength + sepLength);
    }
    QByteArray rawBody() const
    {
        return bodyView().toByteArray();
    }
    void setStored(const QByteArray &head, const QByteArray &separator, const QByteArray &body)
    {
        // The split is taken from the lengths of the pieces and not searched for again. Parsed
        // headers and children are left alone; a caller whose new bytes make them stale has to
        // reset them.
        whole = head + separator + body;
        headLength = head.size();
        sepLength = separator.size();
        split = true;
    }

    // The body built from changed children, kept for bodyView().
    mutable QByteArray builtBody;
    mutable bool headersParsed = false;
    mutable std::vector<HeaderEntry> entries;
    // Set when headers are added, replaced or removed; a change inside a header shows through its
    // own isModified().
    bool headStructureChanged = false;

    mutable bool childrenParsed = false;
    mutable Kind kind = Kind::Leaf;
    mutable QByteArray preamble;
    mutable QByteArray closeDelimiter;
    mutable QByteArray epilogue;
    mutable std::vector<Part> parts;
    mutable std::unique_ptr<Message> encapsulated;
    // Set when parts come or go, and by a child whose stored bytes were replaced.
    bool childStructureChanged = false;

    void ensureSplit() const
    {
        if (!split) {
            splitEntity(whole, headLength, sepLength);
            split = true;
        }
    }

    void ensureHeaders() const
    {
        ensureSplit();
        if (headersParsed) {
            return;
        }
        headersParsed = true;
        entries.clear();
        const QByteArrayView data = headView();
        qsizetype pos = 0;
        while (pos < data.size()) {
            const Line first = lineAt(data, pos);
            qsizetype end = first.next;
            // A header takes in the folded lines after it, so the raw entry covers all its lines
            // with their line ends.
            while (end < data.size()) {
                const Line more = lineAt(data, end);
                if (!isContinuation(data, more)) {
                    break;
                }
                end = more.next;
            }
            const QByteArray raw = data.sliced(pos, end - pos).toByteArray();
            HeaderEntry entry;
            const qsizetype nameLength = headerNameLength(data, first);
            if (nameLength > 0) {
                const QByteArray name = data.sliced(pos, nameLength).toByteArray();
                // The search starts behind the name because blanks may stand before the colon.
                const qsizetype colon = data.indexOf(':', pos + nameLength);
                entry.header = Headers::createHeader(name);
                // The header keeps both forms: the raw lines for writing it back unchanged and the
                // unfolded value for reading.
                entry.header->setRawEntry(raw, Detail::unfold(data.sliced(colon + 1, end - colon - 1).toByteArray()));
            } else {
                // Besides an mbox line this can be a line that setHead() was given and that has no
                // header name.
                entry.junk = raw;
            }
            entries.push_back(std::move(entry));
            pos = end;
        }
    }

    // Destroys the child objects, so pointers obtained from contents() or bodyAsMessage() dangle
    // afterwards. The next ensureChildren() reads them again from the stored body.
    void resetChildren() const
    {
        childrenParsed = false;
        kind = Kind::Leaf;
        parts.clear();
        encapsulated.reset();
        preamble.clear();
        closeDelimiter.clear();
        epilogue.clear();
    }

    int depth() const
    {
        int n = 0;
        // Encapsulated messages count as levels as well, since their parent is set to the content
        // that holds them.
        for (const Content *c = parent; c; c = c->d->parent) {
            ++n;
        }
        return n;
    }

    void ensureChildren() const
    {
        ensureHeaders();
        if (childrenParsed) {
            return;
        }
        // Set before the work: reading the body below asks childrenModified(), and a body that
        // turns out to be a leaf is not examined again.
        childrenParsed = true;
        kind = Kind::Leaf;
        if (depth() >= maxNestingDepth) {
            return;
        }
        const Headers::ContentType *ct = cq()->contentType();
        if (ct && ct->isMultipart()) {
            const QByteArray boundary = ct->boundary();
            // A multipart type without a boundary cannot be cut, so it stays a leaf with its body
            // untouched.
            if (!boundary.isEmpty()) {
                kind = Kind::Multipart;
                parseMultipart(boundary);
            }
        } else if ((ct && ct->isMimeType("message/rfc822")) || (!ct && parent && parentIsDigest())) {
            kind = Kind::Encapsulated;
            encapsulated = std::make_unique<Message>();
            encapsulated->setContent(q->decodedContent());
            // The parent is set after setContent(), which would otherwise mark this content as
            // changed by the mere act of reading it.
            encapsulated->d->parent = q;
        }
    }

    bool parentIsDigest() const
    {
        // RFC 2046 makes message/rfc822 the default type inside multipart/digest. The cast picks
        // the const accessor, so that asking does not add a Content-Type to the parent.
        const Headers::ContentType *pct = static_cast<const Content *>(parent)->contentType();
        return pct && pct->isMimeType("multipart/digest");
    }

    void parseMultipart(const QByteArray &boundary) const
    {
        // Works in two passes: the first finds the delimiter lines, the second cuts the body
        // between them.
        const QByteArrayView body = bodyView();
        const QByteArray dash = "--" + boundary;
        struct Delim {
            qsizetype start;
            qsizetype next;
            bool close;
        };
        std::vector<Delim> delims;
        qsizetype pos = 0;
        while (pos < body.size()) {
            const Line line = lineAt(body, pos);
            if (line.contentEnd - line.start >= dash.size() && body.at(line.start) == '-'
                && QByteArrayView(body).sliced(line.start, dash.size()) == dash) {
                QByteArrayView rest = QByteArrayView(body).sliced(line.start + dash.size(), line.contentEnd - line.start - dash.size());
                rest = rest.trimmed();
                // Only blanks may follow the boundary, or "--" for the closing line. With the
                // boundary "a", the line "--ab" leaves "b" and is ordinary text, so a nested
                // boundary that merely starts the same way does not match.
                if (rest.isEmpty() || rest == "--") {
                    delims.push_back({line.start, line.next, !rest.isEmpty()});
                    if (!rest.isEmpty()) {
                        // What follows the closing line is epilogue, even if it looks like a
                        // delimiter.
                        break;
                    }
                }
            }
            pos = line.next;
        }
        if (delims.empty()) {
            // Still a multipart, but without parts; keeping the body as preamble lets it be
            // written back.
            preamble = body.toByteArray();
            return;
        }
        // Start of a delimiter including the line end before it, never reaching
        // back before `floor`.
        auto withLineEnd = [&body](qsizetype start, qsizetype floor) {
            qsizetype s = start;
            if (s >= 2 && body.at(s - 1) == '\n' && body.at(s - 2) == '\r') {
                s -= 2;
            } else if (s >= 1 && body.at(s - 1) == '\n') {
                s -= 1;
            }
            // In "--b\n--b\n" the second delimiter starts at 4 and would claim the line end at 3,
            // which belongs to the first one. The floor of 4 prevents the overlap and leaves an
            // empty part.
            return std::max(s, floor);
        };
        qsizetype firstStart = withLineEnd(delims[0].start, 0);
        preamble = body.first(firstStart).toByteArray();
        // For "p\n--b\nX\n--b--\n" the delimiters start at 2 and 8. The preamble is "p", the first
        // delimiter "\n--b\n", the part "X" and the close delimiter "\n--b--\n".
        for (size_t i = 0; i < delims.size(); ++i) {
            const Delim &dl = delims[i];
            const qsizetype floor = i == 0 ? 0 : delims[i - 1].next;
            const qsizetype begin = i == 0 ? firstStart : withLineEnd(dl.start, floor);
            const QByteArray delimiterRaw = body.sliced(begin, dl.next - begin).toByteArray();
            if (dl.close) {
                closeDelimiter = delimiterRaw;
                epilogue = body.sliced(dl.next).toByteArray();
                break;
            }
            // Without a closing line the last part runs to the end of the body.
            qsizetype end = body.size();
            if (i + 1 < delims.size()) {
                end = withLineEnd(delims[i + 1].start, dl.next);
            }
            Part part;
            part.delimiter = delimiterRaw;
            part.content = std::make_unique<Content>();
            part.content->setContent(body.sliced(dl.next, end - dl.next).toByteArray());
            // Set after setContent() for the same reason as in ensureChildren(): parsing must not
            // count as a change.
            part.content->d->parent = q;
            parts.push_back(std::move(part));
        }
    }

    bool headersModified() const
    {
        // Headers that were not parsed yet cannot have been changed through their objects, so this
        // test never starts a parse.
        if (!headersParsed) {
            return false;
        }
        if (headStructureChanged) {
            return true;
        }
        for (const HeaderEntry &e : entries) {
            if (e.header && e.header->isModified()) {
                return true;
            }
        }
        return false;
    }

    bool childrenModified() const
    {
        if (!childrenParsed) {
            return false;
        }
        if (childStructureChanged) {
            return true;
        }
        for (const Part &p : parts) {
            // Each child asks its own headers and children in turn, so a change at any depth below
            // is noticed here.
            if (p.content->isModified()) {
                return true;
            }
        }
        return encapsulated && encapsulated->isModified();
    }

    // The header block as it would be written now. With commit, changed
    // headers take their written line as their new raw bytes.
    QByteArray buildHead(bool commit) const
    {
        ensureHeaders();
        if (!headersModified()) {
            return rawHead();
        }
        const QByteArray nl = q->newline();
        QByteArray out;
        for (const HeaderEntry &e : entries) {
            QByteArray line;
            if (!e.header) {
                line = e.junk;
            } else {
                Headers::Base *h = e.header.get();
                if (qstrlen(h->type()) == 0) {
                    continue;
                }
                // Unchanged headers go out with their original folding and line ends, even when
                // others in the block are rewritten.
                if (h->hasRawLine()) {
                    line = h->assembledLine();
                } else {
                    // An empty header is left out of the output, though its object stays in the
                    // list.
                    if (h->isEmpty()) {
                        continue;
                    }
                    line = Detail::withNewline(h->assembledLine(), nl);
                    if (commit) {
                        h->markAssembled(line);
                    }
                }
            }
            // A raw line from the end of the buffer may lack its line end; without one, the next
            // header would run into it.
            if (!out.isEmpty() && !out.endsWith('\n')) {
                out += nl;
            }
            out += line;
        }
        if (!out.isEmpty() && !out.endsWith('\n')) {
            out += nl;
        }
        return out;
    }

    QByteArray encodeEncapsulated(const QByteArray &inner) const
    {
        const Headers::ContentTransferEncoding *cte = cq()->contentTransferEncoding();
        // The inner message was parsed from the decoded body, so the transfer encoding has to be
        // put back, or the body would no longer match its Content-Transfer-Encoding header.
        return cte && cte->isEncoded() ? Detail::transferEncode(inner, cte->encoding()) : inner;
    }

    // The body as it would be written now.
    QByteArray buildBody() const
    {
        ensureSplit();
        if (!childrenModified()) {
            return rawBody();
        }
        if (kind == Kind::Encapsulated) {
            return encodeEncapsulated(encapsulated->rawContent());
        }
        QByteArray out = preamble;
        for (const Part &p : parts) {
            out += p.delimiter;
            out += p.content->rawContent();
        }
        out += closeDelimiter;
        out += epilogue;
        return out;
    }

    QByteArray separatorFor(const QByteArray &head, const QByteArray &body) const
    {
        // A blank line is only needed when a body follows.
        if (sepLength > 0 || body.isEmpty()) {
            // An existing blank line is kept even when the body is now empty.
            return sep();
        }
        return q->newline();
    }

    QByteArray stored() const
    {
        return whole;
    }

    // New stored bytes of a child must reach the parent's body on assembly.
    void storedBytesReplaced()
    {
        // A child whose content was replaced looks unmodified itself, hence the mark on the
        // parent. Ancestors further up need none, because they find it through isModified().
        if (parent) {
            parent->d->childStructureChanged = true;
        }
    }
};

Content::Content()
    : d(std::make_unique<Private>(this))
{
}

Content::~Content() = default;

void Content::setContent(const QByteArray &content)
{
    d->whole = content;
    // Nothing is parsed here; the split waits for the first access.
    d->split = false;
    d->headLength = 0;
    d->sepLength = 0;
    d->headersParsed = false;
    d->entries.clear();
    d->headStructureChanged = false;
    d->resetChildren();
    d->childStructureChanged = false;
    d->storedBytesReplaced();
}

QByteArray Content::head() const
{
    return d->buildHead(false);
}

void Content::setHead(const QByteArray &head)
{
    d->ensureSplit();
    QByteArray newHead = head;
    if (!newHead.isEmpty() && !newHead.endsWith('\n')) {
        newHead += newline();
    }
    QByteArray separator = d->sep();
    const QByteArray body = d->rawBody();
    // Stored once without a separator so that newline(), which looks at the head first, already
    // sees the new one and the blank line gets its kind of line end.
    d->setStored(newHead, QByteArray(), body);
    if (separator.isEmpty() && !body.isEmpty()) {
        separator = newline();
    }
    d->setStored(newHead, separator, body);
    d->headersParsed = false;
    d->entries.clear();
    d->headStructureChanged = false;
    // A new head can change the Content-Type and with it the way the body is cut. The stored body
    // is used here, so changes in children survive only if assemble() ran before.
    d->resetChildren();
    d->childStructureChanged = false;
    d->storedBytesReplaced();
}

QByteArray Content::body() const
{
    return d->buildBody();
}

QByteArrayView Content::bodyView() const
{
    d->ensureSplit();
    if (!d->childrenModified()) {
        return d->bodyView();
    }
    // Kept in a member because the returned view needs bytes that outlive this call. The view
    // holds until the content changes or a later call builds the body again.
    d->builtBody = d->buildBody();
    return d->builtBody;
}

void Content::setBody(const QByteArray &body)
{
    d->ensureSplit();
    QByteArray separator = d->sep();
    if (separator.isEmpty() && !body.isEmpty()) {
        separator = newline();
    }
    // The header objects stay, so header changes that are still pending are written later; the
    // children belong to the old body and go.
    d->setStored(d->rawHead(), separator, body);
    d->resetChildren();
    d->childStructureChanged = false;
    d->storedBytesReplaced();
}

void Content::parse()
{
    // Goes back to the stored bytes: changes not yet assembled are dropped, and pointers to
    // headers and children become invalid.
    d->ensureSplit();
    d->headersParsed = false;
    d->entries.clear();
    d->headStructureChanged = false;
    d->resetChildren();
    d->childStructureChanged = false;
}

void Content::assemble()
{
    if (d->frozen) {
        return;
    }
    d->ensureSplit();
    if (!isModified()) {
        return;
    }
    const bool bodyChanged = d->childrenModified();
    QByteArray newBody = bodyChanged ? QByteArray() : d->rawBody();
    if (bodyChanged) {
        // Children are assembled first, so that their stored bytes are up to date before they are
        // joined into this body. The objects themselves survive, and pointers to them stay valid.
        for (Part &p : d->parts) {
            p.content->assemble();
        }
        if (d->encapsulated) {
            d->encapsulated->assemble();
        }
        QByteArray body;
        if (d->kind == Private::Kind::Encapsulated) {
            body = d->encodeEncapsulated(d->encapsulated->rawContent());
        } else {
            body = d->preamble;
            for (const Part &p : d->parts) {
                body += p.delimiter;
                body += p.content->rawContent();
            }
            body += d->closeDelimiter;
            body += d->epilogue;
        }
        newBody = body;
        d->childStructureChanged = false;
    }
    QByteArray newHead = d->rawHead();
    if (d->headersModified()) {
        // The true makes rewritten headers take their new line as raw bytes, so a later assembly
        // need not write them again.
        newHead = d->buildHead(true);
        d->headStructureChanged = false;
    }
    d->setStored(newHead, d->separatorFor(newHead, newBody), newBody);
}

bool Content::isFrozen() const
{
    return d->frozen;
}

void Content::setFrozen(bool frozen)
{
    d->frozen = frozen;
}

QByteArray Content::encodedContent(bool useCrLf) const
{
    // Unlike rawContent(), this brings mixed line ends to one kind throughout.
    return Detail::withNewline(rawContent(), useCrLf ? crlf : lf);
}

QByteArray Content::rawContent() const
{
    if (d->frozen || !isModified()) {
        return d->stored();
    }
    const QByteArray head = d->buildHead(false);
    const QByteArray body = d->buildBody();
    return head + d->separatorFor(head, body) + body;
}

bool Content::isModified() const
{
    // Content that has not even been split holds no parsed objects, so there is nothing that could
    // have changed.
    if (!d->split) {
        return false;
    }
    return d->headersModified() || d->childrenModified();
}

QByteArray Content::decodedContent() const
{
    // body() includes pending changes of the children, so the decoded data does too.
    const QByteArray data = body();
    const Headers::ContentTransferEncoding *cte = contentTransferEncoding();
    if (!cte || !cte->isEncoded()) {
        return data;
    }
    return Detail::transferDecode(data, cte->encoding());
}

QString Content::decodedText(bool trimText, bool removeTrailingNewlines) const
{
    const Headers::ContentType *ct = contentType();
    QString text = Detail::decodeCharset(decodedContent(), ct ? ct->charset() : QByteArray());
    // Trimming takes line ends at both sides with it, so removeTrailingNewlines matters only when
    // trimText is false.
    if (trimText) {
        return text.trimmed();
    }
    if (removeTrailingNewlines) {
        qsizetype n = text.size();
        while (n > 0 && (text.at(n - 1) == QLatin1Char('\n') || text.at(n - 1) == QLatin1Char('\r'))) {
            --n;
        }
        text.truncate(n);
    }
    return text;
}

void Content::fromUnicodeString(const QString &text)
{
    Headers::ContentType *ct = contentType(true);
    if (ct->isEmpty()) {
        ct->setMimeType("text/plain");
    }
    QByteArray charset = ct->charset().toLower();
    QByteArray data;
    // The charset already named in the header is kept if it can express the whole text. With
    // "iso-8859-1" a euro sign makes the encoder report an error, the data is cleared, and the
    // text goes out as UTF-8.
    if (!charset.isEmpty() && charset != "utf-8") {
        QStringEncoder encoder(charset.constData());
        if (encoder.isValid()) {
            data = encoder.encode(text);
            // Asked after the assignment, because the conversion runs only when the result of
            // encode() is turned into bytes.
            if (encoder.hasError()) {
                data.clear();
            }
        }
    }
    if (data.isEmpty() && !text.isEmpty()) {
        data = text.toUtf8();
        charset = "utf-8";
    }
    if (charset.isEmpty()) {
        charset = "utf-8";
    }
    ct->setCharset(charset);
    data = Detail::withNewline(data, newline());
    bool plain = true;
    qsizetype lineLength = 0;
    for (char c : std::as_const(data)) {
        const auto u = static_cast<unsigned char>(c);
        lineLength = c == '\n' ? 0 : lineLength + 1;
        // 998 is the longest line RFC 5322 permits. A line of 998 ASCII bytes ending in "\n" can
        // stay 7bit; one byte more, a NUL or a byte from 128 up makes the body quoted-printable.
        if (u >= 128 || u == 0 || lineLength > 998) {
            plain = false;
            break;
        }
    }
    Headers::ContentTransferEncoding *cte = contentTransferEncoding(true);
    if (plain) {
        cte->setEncoding(Headers::CE7Bit);
        setBody(data);
    } else {
        cte->setEncoding(Headers::CEquPr);
        // Converted again after encoding, so that line breaks the encoder adds match the rest of
        // the content.
        setBody(Detail::withNewline(Detail::transferEncode(data, Headers::CEquPr), newline()));
    }
}

QList<Headers::Base *> Content::headers() const
{
    d->ensureHeaders();
    // The pointers remain owned by this content and end with their header, for instance when it is
    // replaced or the content is parsed again.
    QList<Headers::Base *> result;
    for (const HeaderEntry &e : d->entries) {
        if (e.header) {
            result.append(e.header.get());
        }
    }
    return result;
}

Headers::Base *Content::headerByType(const char *type) const
{
    d->ensureHeaders();
    for (const HeaderEntry &e : d->entries) {
        if (e.header && e.header->is(type)) {
            return e.header.get();
        }
    }
    return nullptr;
}

Headers::Base *Content::headerByType(const QByteArray &type) const
{
    return headerByType(type.constData());
}

QList<Headers::Base *> Content::headersByType(const char *type) const
{
    d->ensureHeaders();
    QList<Headers::Base *> result;
    for (const HeaderEntry &e : d->entries) {
        if (e.header && e.header->is(type)) {
            result.append(e.header.get());
        }
    }
    return result;
}

bool Content::hasHeader(const char *type) const
{
    return headerByType(type) != nullptr;
}

void Content::setHeader(Headers::Base::Ptr header)
{
    if (!header) {
        return;
    }
    header = typedHeader(std::move(header));
    d->ensureHeaders();
    // Copied because the header is moved away before the last comparison.
    const QByteArray type = header->type();
    auto &entries = d->entries;
    auto it = std::find_if(entries.begin(), entries.end(), [&type](const HeaderEntry &e) {
        return e.header && e.header->is(type.constData());
    });
    if (it == entries.end()) {
        entries.push_back(HeaderEntry{std::move(header), {}});
    } else {
        it->header = std::move(header);
        const auto first = it - entries.begin();
        // The new header takes the place of the first of its type and later ones are removed:
        // Subject, To, Subject becomes Subject, To.
        entries.erase(std::remove_if(entries.begin() + first + 1,
                                     entries.end(),
                                     [&type](const HeaderEntry &e) {
                                         return e.header && e.header->is(type.constData());
                                     }),
                      entries.end());
    }
    d->headStructureChanged = true;
    // The Content-Type decides whether and where the body is cut, so children found under the old
    // one are dropped.
    if (qstricmp(type.constData(), "Content-Type") == 0) {
        d->resetChildren();
    }
}

void Content::appendHeader(Headers::Base::Ptr header)
{
    if (!header) {
        return;
    }
    header = typedHeader(std::move(header));
    d->ensureHeaders();
    // Added at the end even if one of that type exists, as fits headers that may repeat.
    d->entries.push_back(HeaderEntry{std::move(header), {}});
    d->headStructureChanged = true;
}

void Content::prependHeader(Headers::Base::Ptr header)
{
    if (!header) {
        return;
    }
    header = typedHeader(std::move(header));
    d->ensureHeaders();
    auto pos = d->entries.begin();
    // An mbox envelope line stays first.
    if (pos != d->entries.end() && !pos->header) {
        ++pos;
    }
    d->entries.insert(pos, HeaderEntry{std::move(header), {}});
    d->headStructureChanged = true;
}

bool Content::removeHeader(const char *type)
{
    d->ensureHeaders();
    auto &entries = d->entries;
    auto it = std::find_if(entries.begin(), entries.end(), [type](const HeaderEntry &e) {
        return e.header && e.header->is(type);
    });
    if (it == entries.end()) {
        return false;
    }
    // Removes the first match only; for a repeated header, call this until it returns false.
    entries.erase(it);
    d->headStructureChanged = true;
    return true;
}

bool Content::removeHeader(const QByteArray &type)
{
    return removeHeader(type.constData());
}

Headers::ContentType *Content::contentType(bool create)
{
    return header<Headers::ContentType>(create);
}

const Headers::ContentType *Content::contentType(bool) const
{
    // The const form ignores its argument and returns null when the header is missing.
    return header<Headers::ContentType>();
}

Headers::ContentTransferEncoding *Content::contentTransferEncoding(bool create)
{
    return header<Headers::ContentTransferEncoding>(create);
}

const Headers::ContentTransferEncoding *Content::contentTransferEncoding(bool) const
{
    return header<Headers::ContentTransferEncoding>();
}

Headers::ContentDisposition *Content::contentDisposition(bool create)
{
    return header<Headers::ContentDisposition>(create);
}

const Headers::ContentDisposition *Content::contentDisposition(bool) const
{
    return header<Headers::ContentDisposition>();
}

Headers::ContentDescription *Content::contentDescription(bool create)
{
    return header<Headers::ContentDescription>(create);
}

Headers::ContentID *Content::contentID(bool create)
{
    return header<Headers::ContentID>(create);
}

Content *Content::parent() const
{
    return d->parent;
}

Content *Content::topLevel() const
{
    const Content *c = this;
    while (c->d->parent) {
        c = c->d->parent;
    }
    return const_cast<Content *>(c);
}

bool Content::isTopLevel() const
{
    return !d->parent;
}

QList<Content *> Content::contents() const
{
    // The first call parses the children. They stay owned by this content, and an encapsulated
    // message is listed as its one child.
    d->ensureChildren();
    QList<Content *> result;
    for (const Part &p : d->parts) {
        result.append(p.content.get());
    }
    if (d->encapsulated) {
        result.append(d->encapsulated.get());
    }
    return result;
}

void Content::appendContent(std::unique_ptr<Content> content)
{
    if (!content) {
        return;
    }
    d->ensureChildren();
    const QByteArray nl = newline();
    if (d->kind != Private::Kind::Multipart) {
        // Turn this content into multipart/mixed; what it held becomes the first part.
        std::unique_ptr<Content> first;
        const QByteArray oldBody = d->rawBody();
        std::vector<HeaderEntry> moved;
        for (auto it = d->entries.begin(); it != d->entries.end();) {
            // The MIME headers describe the old body and move with it into the first part;
            // MIME-Version applies to the message as a whole and stays.
            if (it->header && it->header->isMimeHeader() && !it->header->is("MIME-Version")) {
                moved.push_back(std::move(*it));
                it = d->entries.erase(it);
            } else {
                ++it;
            }
        }
        // Content that held neither a body nor such headers gets no empty first part.
        if (!moved.empty() || !oldBody.isEmpty()) {
            first = std::make_unique<Content>();
            for (HeaderEntry &e : moved) {
                first->appendHeader(std::move(e.header));
            }
            first->setBody(oldBody);
        }
        d->headStructureChanged = true;
        d->resetChildren();
        d->childrenParsed = true;
        d->kind = Private::Kind::Multipart;
        // The old body now lives in the first part, so the stored one is emptied to keep it from
        // being there twice.
        d->setStored(d->rawHead(), d->sep(), QByteArray());
        Headers::ContentType *ct = contentType(true);
        ct->setMimeType("multipart/mixed");
        ct->setBoundary(newBoundary());
        // setHeader() resets the children when given a Content-Type; marking them as parsed again
        // keeps ensureChildren() from reading the emptied body in place of the parts added below.
        d->resetChildren();
        d->childrenParsed = true;
        d->kind = Private::Kind::Multipart;
        if (first) {
            first->d->parent = this;
            d->parts.push_back(Part{"--" + ct->boundary() + nl, std::move(first)});
        }
    }
    const QByteArray boundary = contentType()->boundary();
    // Only a delimiter at the very start of the body has no line end before it. With the boundary
    // "b" and "\n", the first is "--b\n", the next "\n--b\n" and the closing one "\n--b--\n".
    const bool atStart = d->parts.empty() && d->preamble.isEmpty();
    content->d->parent = this;
    d->parts.push_back(Part{(atStart ? QByteArray() : nl) + "--" + boundary + nl, std::move(content)});
    // A close delimiter read from the message is kept as it was written.
    if (d->closeDelimiter.isEmpty()) {
        d->closeDelimiter = nl + "--" + boundary + "--" + nl;
    }
    d->childStructureChanged = true;
}

std::unique_ptr<Content> Content::takeContent(Content *content)
{
    // Looks only at the direct parts, not deeper and not at an encapsulated message; anything else
    // gives null. The caller becomes the owner, and the part's delimiter goes with it.
    d->ensureChildren();
    for (auto it = d->parts.begin(); it != d->parts.end(); ++it) {
        if (it->content.get() == content) {
            std::unique_ptr<Content> taken = std::move(it->content);
            d->parts.erase(it);
            taken->d->parent = nullptr;
            d->childStructureChanged = true;
            return taken;
        }
    }
    return nullptr;
}

bool Content::bodyIsMessage() const
{
    d->ensureChildren();
    return d->kind == Private::Kind::Encapsulated;
}

Message *Content::bodyAsMessage() const
{
    d->ensureChildren();
    return d->encapsulated.get();
}

QByteArray Content::newline() const
{
    // The first line of the stored head decides, then the blank line, then the parent, so a new
    // part follows the message it was put into. With none of these it is "\n".
    const QByteArrayView head = d->headView();
    if (!head.isEmpty()) {
        const qsizetype nl = head.indexOf('\n');
        return (nl > 0 && head.at(nl - 1) == '\r') ? crlf : lf;
    }
    if (d->sepLength > 0) {
        return d->sep() == crlf ? crlf : lf;
    }
    return d->parent ? d->parent->newline() : lf;
}
}
