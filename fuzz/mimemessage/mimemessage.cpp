// Messages as they arrive: parsed, walked (headers decoded, parts found,
// bodies decoded), then assembled.
//
// Properties: a message assembled unchanged gives back its exact bytes; the
// subject and the address headers, written anew from what was read, read
// back as the same text and the same mailboxes.

#include "fuzzcheck.h"
#include "mailboxcheck.h"
#include "zvmime/message.h"
#include "zvmime/util.h"

#include <algorithm>

namespace
{
using namespace ZvMime;

// Nesting and part counts of hostile messages are bounded by the walk, not by
// the parser (which reads children only when asked).
constexpr int MaxDepth = 24;
constexpr int MaxParts = 400;

void walk(const Content *content, int depth, int &parts)
{
    if (depth > MaxDepth || ++parts > MaxParts) {
        return;
    }
    for (const Headers::Base *header : content->headers()) {
        (void)header->asUnicodeString();
        (void)header->as7BitString(true);
        (void)header->isEmpty();
        if (const auto *list = dynamic_cast<const Headers::AddressList *>(header)) {
            (void)list->displayNames();
            (void)list->addressList();
        } else if (const auto *parametrized = dynamic_cast<const Headers::Parametrized *>(header)) {
            (void)parametrized->parameterNames();
        } else if (const auto *date = dynamic_cast<const Headers::Date *>(header)) {
            (void)date->dateTime();
        }
    }
    if (const Headers::ContentType *type = content->contentType()) {
        (void)type->mimeType();
        (void)type->charset();
        (void)type->boundary();
    }
    (void)isAttachment(content);
    const QList<Content *> children = content->contents();
    if (children.isEmpty()) {
        (void)content->decodedContent();
        (void)content->decodedText(true, true);
        return;
    }
    for (const Content *child : children) {
        walk(child, depth + 1, parts);
    }
}

// What a header reads as, in the form compared after rewriting it.
QString subjectText(const Message &message)
{
    const Headers::Subject *subject = message.subject();
    return subject ? subject->asUnicodeString() : QString();
}

QList<Types::Mailbox> mailboxesOf(const Headers::AddressList *list)
{
    return list ? list->mailboxes() : QList<Types::Mailbox>();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzCheck::bytes(data, size);
    {
        Message message;
        message.setContent(input);
        int parts = 0;
        walk(&message, 0, parts);
        (void)hasAttachment(&message);
        (void)isEncrypted(&message);
        message.assemble();
        FUZZ_CHECK(message.rawContent() == input, "a message assembled unchanged keeps its bytes");
    }

    // Headers written anew from their own values.
    Message message;
    message.setContent(input);
    const Message &read = message;
    const QString subject = subjectText(read);
    const QList<Types::Mailbox> from = mailboxesOf(read.from());
    const QList<Types::Mailbox> to = mailboxesOf(read.to());
    // A subject of header white space only (NULs read as blanks) is written
    // as no Subject header at all, so a second Subject header of the input
    // would be read in its place: only a subject with text is written anew.
    const bool subjectWritable = std::any_of(subject.begin(), subject.end(), [](QChar c) {
        return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
    });
    if (subjectWritable) {
        message.subject(true)->fromUnicodeString(subject);
    }
    // Lists holding something that is no address are not written anew (see
    // mailboxcheck.h).
    const bool fromWritable = !from.isEmpty() && MailboxCheck::allWritable(from);
    const bool toWritable = !to.isEmpty() && MailboxCheck::allWritable(to);
    if (fromWritable) {
        message.from(true)->setAddressList(message.from()->addressList());
    }
    if (toWritable) {
        message.to(true)->clear();
        for (const Types::Mailbox &mb : to) {
            message.to()->addAddress(mb);
        }
    }
    message.assemble();
    Message reread;
    reread.setContent(message.encodedContent());
    // White space at the ends of a header value is not part of it, line
    // breaks (decoded from encoded words) are written as blanks, and a tab
    // where the writer folds the line reads back as the blank that an
    // unfolded line shows there.
    QString expected = subject;
    expected.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    QString actual = subjectText(std::as_const(reread));
    actual.replace(u'\t', u' ');
    FUZZ_CHECK_EQUAL(actual.trimmed(), expected.trimmed(), "a subject written anew reads back");
    if (fromWritable) {
        const QList<Types::Mailbox> back = mailboxesOf(std::as_const(reread).from());
        if (!MailboxCheck::same(back, from)) {
            FUZZ_CHECK_EQUAL(back, from, "a From list written anew reads back");
        }
    }
    if (toWritable) {
        const QList<Types::Mailbox> back = mailboxesOf(std::as_const(reread).to());
        if (!MailboxCheck::same(back, to)) {
            FUZZ_CHECK_EQUAL(back, to, "a To list written anew reads back");
        }
    }
    return 0;
}
