// Address lists as typed or copied into a field: split into their addresses.
//
// Properties: each entry of the split list reads back as the one mailbox it
// came from (address and name), and splits again into itself; the list put
// into a To header, written and parsed again, gives the same mailboxes.

#include "fuzzcheck.h"
#include "mailboxcheck.h"
#include "zvemailaddress/zvemailaddress.h"
#include "zvmime/message.h"
#include "zvmime/types.h"

#include <QStringList>

using namespace ZvMime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzCheck::bytes(data, size));
    const QStringList entries = ZvEmailAddress::splitAddressList(text);

    QList<Types::Mailbox> mailboxes;
    for (const Types::Mailbox &mb : Types::Mailbox::listFromUnicodeString(text)) {
        if (!mb.isEmpty()) {
            mailboxes.append(mb);
        }
    }
    FUZZ_CHECK(entries.size() == mailboxes.size(), "one entry per mailbox");

    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const Types::Mailbox &mb = mailboxes.at(i);
        FUZZ_CHECK_EQUAL(ZvEmailAddress::extractEmailAddress(entry), QString::fromUtf8(mb.address()), "an entry gives its address back");
        FUZZ_CHECK_EQUAL(ZvEmailAddress::extractDisplayName(entry), mb.name(), "an entry gives its name back");
        FUZZ_CHECK_EQUAL(ZvEmailAddress::splitAddressList(entry), QStringList{entry}, "an entry splits into itself");
    }

    // The list through a header: written (encoded, folded) and parsed again.
    QList<Types::Mailbox> headerMailboxes;
    for (const Types::Mailbox &mb : std::as_const(mailboxes)) {
        if (MailboxCheck::isWritable(mb)) {
            headerMailboxes.append(mb);
        }
    }
    Message message;
    for (const Types::Mailbox &mb : std::as_const(headerMailboxes)) {
        message.to()->addAddress(mb);
    }
    message.assemble();
    Message reread;
    reread.setContent(message.encodedContent());
    const Headers::To *to = std::as_const(reread).to();
    const QList<Types::Mailbox> back = to ? to->mailboxes() : QList<Types::Mailbox>();
    if (!MailboxCheck::same(back, headerMailboxes)) {
        std::fprintf(stderr, "written: %s\n", message.encodedContent().constData());
        FUZZ_CHECK_EQUAL(back, headerMailboxes, "a list written into a header reads back");
    }
    return 0;
}
