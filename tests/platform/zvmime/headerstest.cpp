/*
 * Checks how mail headers are read from raw bytes, shown as Unicode and written back. Most tests
 * put one header line into a Message and compare the decoded value; many then write that value
 * into a second Message and read it again, so that reader and writer are held to each other. Slots
 * ending in _data supply the rows for the slot of the same name without that ending. Two generated
 * tests build address lists from fixed seeds and print the list that fails. The two reading
 * helpers return pointers into a Message of the caller, which must outlive them.
 */
#include "support/testenvironment.h"
#include "zvmime/headers.h"
#include "zvmime/message.h"

#include <QObject>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace ZvMime;
using namespace Qt::StringLiterals;

namespace
{
// The header as read from one header line of a message.
const Headers::Base *readHeader(Message &holder, const QByteArray &line)
{
    // The line comes without its final break but may contain folds. The added empty line ends the
    // head, so this one header is all there is.
    holder.setContent(line + "\n\nbody\n");
    holder.parse();
    const QList<Headers::Base *> all = holder.headers();
    // Null means that no header was found, so callers check the result before using it. Otherwise
    // the pointer leads into `holder`.
    return all.isEmpty() ? nullptr : all.constFirst();
}

// The address list as read again after it was written into the field
// ("From", "To" or "Cc") of a new message; `reread` holds the header.
const Headers::AddressList *readAfterWriting(Message &reread, const QByteArray &field, const QList<Types::Address> &list)
{
    Message written;
    // The comparison is case-sensitive, and a name other than "From" or "To" ends up in Cc. The
    // casts give the three branches one common pointer type, which the conditional operator needs.
    Headers::AddressList *copy = field == "From" ? static_cast<Headers::AddressList *>(written.from())
        : field == "To"                          ? static_cast<Headers::AddressList *>(written.to())
                                                 : static_cast<Headers::AddressList *>(written.cc());
    copy->setAddressList(list);
    // The list was set on the header object; assemble() brings it into the bytes that
    // encodedContent() returns.
    written.assemble();
    reread.setContent(written.encodedContent());
    reread.parse();
    // The same choice as above, now on the message that was parsed from the written bytes.
    return field == "From" ? static_cast<const Headers::AddressList *>(reread.from())
        : field == "To"    ? static_cast<const Headers::AddressList *>(reread.to())
                           : static_cast<const Headers::AddressList *>(reread.cc());
}

// True when the list read back is the list written, but for entries without
// a domain that were left out: every other entry and group reads as it was,
// none with another entry merged into it.
bool sameButEntriesWithoutDomain(const QList<Types::Address> &written, const QList<Types::Address> &read)
{
    const auto withoutDomain = [](const Types::Mailbox &mailbox) {
        return !mailbox.address().contains('@');
    };
    // Walks both lists with one index into `after`. A match moves the index on; a miss is accepted
    // only for a mailbox without a domain. With {a@x, b, c@y} written and {a@x, c@y} read, the
    // index goes 1, 1, 2 and reaches the end, so the lists agree.
    const auto sameMailboxes = [&withoutDomain](const QList<Types::Mailbox> &before, const QList<Types::Mailbox> &after) {
        qsizetype j = 0;
        for (const Types::Mailbox &mailbox : before) {
            if (j < after.size() && after.at(j) == mailbox) {
                ++j;
            } else if (!withoutDomain(mailbox)) {
                return false;
            }
        }
        // Mailboxes left over in `after` have no counterpart among the written ones, as when two
        // entries were run together.
        return j == after.size();
    };
    qsizetype j = 0;
    for (const Types::Address &address : written) {
        // A single address has to match in full here. A group may have lost members without a
        // domain, so its mailboxes go through sameMailboxes() alone.
        if (j < read.size() && read.at(j).isGroup() == address.isGroup() && read.at(j).displayName() == address.displayName()
            && (address.isGroup() || read.at(j).mailboxes() == address.mailboxes()) && sameMailboxes(address.mailboxes(), read.at(j).mailboxes())) {
            ++j;
            continue;
        }
        const QList<Types::Mailbox> mailboxes = address.mailboxes();
        // A group may not disappear, even if its members could. A single address may, when none of
        // its mailboxes has a domain; all_of is also true for an address without mailboxes.
        if (address.isGroup() || !std::all_of(mailboxes.cbegin(), mailboxes.cend(), withoutDomain)) {
            return false;
        }
    }
    return j == read.size();
}
}

class HeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First in this process on purpose: an address list is written before
    // the layer has read or decoded anything.
    void addressWrittenFirst()
    {
        // Qt Test runs the slots in the order of their declaration, so a test placed above this
        // one would take away the condition it checks.
        Message msg;
        msg.to()->addAddress("to@x.org", QStringLiteral("To"));
        msg.assemble();
        QVERIFY(msg.encodedContent().contains("To: To <to@x.org>"));
    }

    void createHeader_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("addressList");
        // The second column is the spelling that type() must report: known names come back in
        // their usual form whatever case was asked for.
        QTest::newRow("from") << QByteArray("from") << QByteArray("From") << true;
        QTest::newRow("reply-to") << QByteArray("Reply-To") << QByteArray("Reply-To") << true;
        QTest::newRow("bcc") << QByteArray("BCC") << QByteArray("Bcc") << true;
        QTest::newRow("disposition-notification-to") << QByteArray("Disposition-Notification-To") << QByteArray("Disposition-Notification-To") << true;
        QTest::newRow("subject") << QByteArray("SUBJECT") << QByteArray("Subject") << false;
        QTest::newRow("content-type") << QByteArray("content-type") << QByteArray("Content-Type") << false;
        // A name without a class of its own keeps the spelling of the caller.
        QTest::newRow("generic keeps its name") << QByteArray("X-Quelby-Transport") << QByteArray("X-Quelby-Transport") << false;
        // Colon, blank, CR and LF are dropped from the name. If the line break stayed, the text
        // after it would stand as a header line of its own.
        QTest::newRow("generic drops bad characters") << QByteArray("X-Bad Name:\r\nBcc") << QByteArray("X-BadNameBcc") << false;
    }

    void createHeader()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, type);
        QFETCH(bool, addressList);
        Headers::Base::Ptr h = Headers::createHeader(name);
        QVERIFY(h);
        QCOMPARE(QByteArray(h->type()), type);
        // The name is passed in lower case while type() has capitals, so is() has to compare
        // without regard to case.
        QVERIFY(h->is(type.toLower().constData()));
        // Address headers share the base class AddressList, which the cast detects; for the others
        // it gives null.
        QCOMPARE(dynamic_cast<Headers::AddressList *>(h.get()) != nullptr, addressList);
        QVERIFY(h->isEmpty());
    }

    void unstructuredText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("Subject: hello world") << QStringLiteral("hello world");
        QTest::newRow("folded") << QByteArray("Subject: hello\n world") << QStringLiteral("hello world");
        QTest::newRow("utf-8 b") << QByteArray("Subject: =?UTF-8?B?R3LDvMOfZQ==?=") << QStringLiteral("Grüße");
        // The blank between two adjacent encoded words is not part of the text. The one in the
        // result comes from the leading "_" of the second word.
        QTest::newRow("latin-1 q, two words") << QByteArray("Subject: =?iso-8859-1?q?K=F6ln?= =?iso-8859-1?q?_und_Bonn?=")
                                              << QStringLiteral("Köln und Bonn");
        QTest::newRow("raw utf-8") << QByteArray("Subject: \xc3\xa4rger") << QStringLiteral("ärger");
        // \xe4 followed by "r" is not valid UTF-8, so the byte is read as Latin-1, while the row
        // above is valid and reads as UTF-8.
        QTest::newRow("raw latin-1") << QByteArray("Subject: \xe4rger") << QStringLiteral("ärger");
        QTest::newRow("generic") << QByteArray("X-Spam-Flag: YES") << QStringLiteral("YES");
        QTest::newRow("empty") << QByteArray("Subject:") << QString();
    }

    void unstructuredText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        Message holder;
        const Headers::Base *h = readHeader(holder, line);
        QVERIFY(h);
        QCOMPARE(h->asUnicodeString(), text);
        // Asking for the text must not mark the header as changed.
        QVERIFY(!h->isModified());
        // The expected value is what follows the first colon, without line breaks and outer
        // blanks: "Subject: hello\n world" gives "hello world". The rows with raw 8-bit text
        // expect their bytes back as they are, despite the name of the call.
        QCOMPARE(h->as7BitString(false), line.mid(line.indexOf(':') + 1).replace('\n', "").trimmed());
    }

    // A fold (line break and a blank or tab) reads as one blank, as a Sieve
    // server and a mail reader show it; the blanks after the first stay.
    void foldsReadAsOneBlank_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("tab") << QByteArray("Subject: alpha\n\tbeta") << QStringLiteral("alpha beta");
        QTest::newRow("crlf and tab") << QByteArray("Subject: alpha\r\n\tbeta") << QStringLiteral("alpha beta");
        QTest::newRow("three blanks") << QByteArray("Subject: one\n   two") << QStringLiteral("one   two");
        // Without a line break before it a tab is ordinary text and is not turned into a blank.
        QTest::newRow("tab inside a line stays") << QByteArray("Subject: one\ttwo") << QStringLiteral("one\ttwo");
        QTest::newRow("address list") << QByteArray("To: a@example.com,\n\tb@example.com") << QStringLiteral("a@example.com, b@example.com");
        QTest::newRow("generic") << QByteArray("X-List: x\n\ty") << QStringLiteral("x y");
    }

    void foldsReadAsOneBlank()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        Message holder;
        const Headers::Base *h = readHeader(holder, line);
        QVERIFY(h);
        QCOMPARE(h->asUnicodeString(), text);
        // The message's bytes stay as they were.
        QVERIFY(holder.rawContent().startsWith(QByteArray(line + "\n")));
    }

    // The display value of an address list is kept between reads and must
    // follow every change of the list.
    void addressDisplayFollowsChanges()
    {
        // The value is read after each step, so a kept text exists when the next change comes.
        // Adding, setting from Unicode, setting from 7-bit text and clearing are separate ways to
        // change the list; one that failed to drop the kept text would show the value of the step
        // before.
        Message holder;
        holder.setContent("To: a@example.com\n\nbody\n");
        holder.parse();
        QCOMPARE(holder.to()->asUnicodeString(), QStringLiteral("a@example.com"));
        holder.to()->addAddress("b@example.com", QStringLiteral("Bee"));
        QCOMPARE(holder.to()->asUnicodeString(), QStringLiteral("a@example.com, Bee <b@example.com>"));
        holder.to()->fromUnicodeString(QStringLiteral("c@example.com"));
        QCOMPARE(holder.to()->asUnicodeString(), QStringLiteral("c@example.com"));
        holder.to()->from7BitString("d@example.com");
        QCOMPARE(holder.to()->asUnicodeString(), QStringLiteral("d@example.com"));
        holder.to()->clear();
        QCOMPARE(holder.to()->asUnicodeString(), QString());
    }

    void copyThroughSevenBitForm_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("encoded subject") << QByteArray("Subject: =?UTF-8?B?R3LDvMOfZQ==?= und mehr");
        QTest::newRow("address list") << QByteArray("To: =?ISO-8859-1?Q?J=F6rg?= <j@example.de>, \"A, B\" <ab@example.de>");
        QTest::newRow("content type") << QByteArray("Content-Type: text/plain; charset=\"utf-8\"; format=flowed");
        QTest::newRow("date") << QByteArray("Date: Tue, 01 Dec 2026 10:11:12 +0530");
    }

    void copyThroughSevenBitForm()
    {
        QFETCH(QByteArray, line);
        Message holder;
        const Headers::Base *h = readHeader(holder, line);
        QVERIFY(h);
        // The type name and the 7-bit value are all that passes from the original to the copy, so
        // whatever the display text needs must be contained in these two.
        Headers::Base::Ptr copy = Headers::createHeader(h->type());
        copy->from7BitString(h->as7BitString(false));
        QCOMPARE(copy->asUnicodeString(), h->asUnicodeString());
        Message target;
        // Ownership goes to the message here, which is why the copy is compared before this line.
        target.appendHeader(std::move(copy));
        target.assemble();
        Message reread;
        reread.setContent(target.encodedContent());
        // No parse() call comes first, unlike in readHeader(), so headers() has to work on content
        // that was only set.
        QCOMPARE(reread.headers().value(0)->asUnicodeString(), h->asUnicodeString());
    }

    // Adjacent encoded words: each base64 word is read on its own, whatever
    // padding ends the one before it; a character split across two words of
    // one charset is still joined.
    void encodedWords_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        // Joining the base64 text of both words before decoding would leave the padding of the
        // first in the middle. Decoded one by one they give "a" and "b".
        QTest::newRow("subject, padded words") << QByteArray("Subject: =?utf-8?b?YQ==?= =?utf-8?b?Yg==?=") << QStringLiteral("ab");
        QTest::newRow("subject, one padding character") << QByteArray("Subject: =?utf-8?b?YWI=?= =?utf-8?b?ZGVm?=") << QStringLiteral("abdef");
        // The first word lacks its "=", and must still give "ab" without taking letters from the
        // next word.
        QTest::newRow("subject, unpadded short word") << QByteArray("Subject: =?utf-8?b?YWI?= =?utf-8?b?ZGVm?=") << QStringLiteral("abdef");
        QTest::newRow("subject, folded between words") << QByteArray("Subject: =?UTF-8?B?YQ==?=\n =?UTF-8?B?Yg==?= c") << QStringLiteral("ab c");
        // The words hold the bytes C3 A4, then C3, then A9. Neither of the last two is a character
        // alone, so the bytes are joined first and converted from UTF-8 afterwards.
        QTest::newRow("subject, character split across words") << QByteArray("Subject: =?utf-8?b?w6Q=?= =?utf-8?b?ww==?= =?utf-8?b?qQ==?=")
                                                            << QStringLiteral("äé");
        QTest::newRow("subject, b then q") << QByteArray("Subject: =?utf-8?b?YQ==?= =?utf-8?q?b?=") << QStringLiteral("ab");
        // Bytes may be joined only within one charset: E4 is Latin-1 and C3 A4 is UTF-8, and each
        // must be converted by itself to give the same letter.
        QTest::newRow("subject, two charsets") << QByteArray("Subject: =?iso-8859-1?b?5A==?= =?utf-8?b?w6Q=?=") << QStringLiteral("ää");
        // Blanks between plain text and an encoded word are kept, unlike those between two encoded
        // words.
        QTest::newRow("subject, word and text") << QByteArray("Subject: x =?utf-8?b?YQ==?= y") << QStringLiteral("x a y");
        // The closing "?=" is missing, so this is no encoded word and stays literal.
        QTest::newRow("subject, broken word stays") << QByteArray("Subject: =?utf-8?b?YQ==") << QStringLiteral("=?utf-8?b?YQ==");
        QTest::newRow("display name") << QByteArray("From: =?utf-8?b?YQ==?= =?utf-8?b?Yg==?= <ab@x.org>") << QStringLiteral("ab");
        // The blank in the result is encoded in the second word; the one between the words is
        // dropped. The words are decoded although they stand inside quotes.
        QTest::newRow("quoted display name") << QByteArray("From: \"=?utf-8?b?SGk=?= =?utf-8?b?IFlv?=\" <ab@x.org>") << QStringLiteral("Hi Yo");
        QTest::newRow("content type name") << QByteArray("Content-Type: application/pdf; name=\"=?utf-8?b?YQ==?= =?utf-8?b?Yg==?=.pdf\"")
                                           << QStringLiteral("ab.pdf");
        QTest::newRow("disposition file name") << QByteArray("Content-Disposition: attachment; filename=\"=?utf-8?b?YWI=?= =?utf-8?b?ZGVm?=.pdf\"")
                                               << QStringLiteral("abdef.pdf");
    }

    // Text shaped like encoded words in an address stays as written, in
    // the message and in a typed list, while names beside it are decoded.
    void encodedWordsInAddresses_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("bare address") << QByteArray("=?utf-8?B?YWI=?=@x.org") << QByteArray("=?utf-8?B?YWI=?=@x.org") << QString();
        // There is no "@" at all, and the whole text still counts as the address of one mailbox.
        QTest::newRow("address without domain") << QByteArray("=?U-8?B?Sorgs=?=TF") << QByteArray("=?U-8?B?Sorgs=?=TF") << QString();
        QTest::newRow("encoded name and address") << QByteArray("=?utf-8?b?YQ==?= =?utf-8?b?Yg==?= <=?x?b?YWI=?=@y.org>")
                                                  << QByteArray("=?x?b?YWI=?=@y.org") << QStringLiteral("ab");
    }

    void encodedWordsInAddresses()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, address);
        QFETCH(QString, name);
        Message holder;
        holder.setContent("To: " + list + "\n\nbody\n");
        QCOMPARE(holder.to()->mailboxes().size(), 1);
        QCOMPARE(holder.to()->mailboxes().constFirst().address(), address);
        QCOMPARE(holder.to()->mailboxes().constFirst().name(), name);
        // The same text goes through the reader for typed lists, which must leave the address
        // alone just as the message parser does.
        const QList<Types::Mailbox> typed = Types::Mailbox::listFromUnicodeString(QString::fromLatin1(list));
        QCOMPARE(typed.size(), 1);
        QCOMPARE(typed.constFirst().address(), address);
        // The list's text form reads back to the same address.
        const QList<Types::Mailbox> again = Types::Mailbox::listFromUnicodeString(typed.constFirst().prettyAddress());
        // value(0) gives an empty mailbox for an empty list, so a failed read shows up as a
        // mismatch and not as an access out of range.
        QCOMPARE(again.value(0).address(), address);
        QCOMPARE(again.value(0).name(), name);
    }

    void encodedWords()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        Message holder;
        holder.setContent(line + "\n\nbody\n");
        // The header name of the row decides what `text` stands for: a display name, the name
        // parameter, the file name or the whole header text.
        if (line.startsWith("From:")) {
            QCOMPARE(holder.from()->mailboxes().value(0).name(), text);
        } else if (line.startsWith("Content-Type:")) {
            QCOMPARE(holder.contentType()->name(), text);
        } else if (line.startsWith("Content-Disposition:")) {
            QCOMPARE(holder.contentDisposition()->filename(), text);
        } else {
            QCOMPARE(holder.subject()->asUnicodeString(), text);
        }
        // Reading never changes the stored bytes.
        QCOMPARE(holder.encodedContent(), line + "\n\nbody\n");
    }

    // A run of white space in a display name is one blank, however it was
    // written or folded.
    void displayNameWhitespace_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("folded with a tab") << QByteArray("From: Hans\n\tMaier <m@x.org>") << QStringList{QStringLiteral("Hans Maier")};
        QTest::newRow("folded with a blank") << QByteArray("From: Hans\r\n Maier <m@x.org>") << QStringList{QStringLiteral("Hans Maier")};
        QTest::newRow("four blanks") << QByteArray("From: Hans    Maier <m@x.org>") << QStringList{QStringLiteral("Hans Maier")};
        QTest::newRow("quoted with blanks and tab") << QByteArray("To: \"Doe, \t  Jane\" <j@x.org>, B  b <b@x.org>")
                                                    << QStringList{QStringLiteral("Doe, Jane"), QStringLiteral("B b")};
        // An address without a name in front takes the comment after it as its name, with the same
        // rule for white space.
        QTest::newRow("comment as name") << QByteArray("From: m@x.org (Hans \t Maier)") << QStringList{QStringLiteral("Hans Maier")};
    }

    void displayNameWhitespace()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, names);
        Message holder;
        holder.setContent(line + "\n\nbody\n");
        // value(0) is null when no header was read, and the cast of a null pointer is null as
        // well, so the check below covers both a missing header and one of the wrong class.
        const auto *list = dynamic_cast<const Headers::AddressList *>(holder.headers().value(0));
        QVERIFY(list);
        QStringList read;
        for (const Types::Mailbox &mb : list->mailboxes()) {
            read.append(mb.name());
        }
        QCOMPARE(read, names);
    }

    void groupNameWhitespace()
    {
        Message holder;
        // The fold lies inside the group name: a line break and two blanks have to become one
        // blank.
        holder.setContent("To: The\n  Team: a@x.org;\n\nbody\n");
        const QList<Types::Address> list = holder.to()->addressList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.constFirst().displayName(), QStringLiteral("The Team"));
    }

    // Names the writer encodes, quotes and folds read back as they were given.
    void writtenNamesReadBack_data()
    {
        QTest::addColumn<QString>("name");
        // In UTF-8 this name takes 102 bytes: 50 for the first run, 2 for the comma and blank, 50
        // for the second run. That is more than one encoded word can hold, so it is split, and no
        // split may damage a letter.
        QTest::newRow("long accented name with a comma") << QString(QString(25, QChar(0xe9)) + QStringLiteral(", ") + QString(25, QChar(0xf6)));
        // trimmed() removes the last blank, leaving 123 characters. They contain no special
        // character, so the name may be folded at its blanks without encoding.
        QTest::newRow("long name folded between words") << QStringLiteral("Hans Maier von und zu Irgendwo ").repeated(4).trimmed();
        QTest::newRow("long quoted name") << QStringLiteral("Maier, Hans (Abteilung: Einkauf) ").repeated(4).trimmed();
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("quotes") << QStringLiteral("Jo \"JJ\" Smith");
        // Written as it stands, this name would be decoded by a reader and come back as other
        // text, so the writer has to protect plain ASCII here too.
        QTest::newRow("literal encoded word") << QStringLiteral("=?utf-8?q?not_encoded?= Smith");
        QTest::newRow("end of an encoded word") << QStringLiteral("M\u00fcller ?= x");
        QTest::newRow("control character") << QStringLiteral("B \u0001b");
        QTest::newRow("equals sign beside non-ASCII") << QStringLiteral("J\u00fcrgen Vy1=");
        // The word before the blank has 52 + 70 + 8 = 130 characters and offers no place for a
        // fold. It is too long for one encoded word as well.
        QTest::newRow("equals sign ending an overlong word")
            << QString(QStringLiteral("s").repeated(52) + QStringLiteral("v").repeated(70) + QStringLiteral("TF-8TTT= Maier"));
    }

    // A subject written by the layer reads back as it was set, also when it
    // holds text a reader would take for encoded words.
    void writtenSubjectReadsBack_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::newRow("plain") << QStringLiteral("Hello world");
        // Qt counts a no-break space as white space, so trimming the text with QString::trimmed()
        // would leave nothing of this subject.
        QTest::newRow("no-break space only") << QStringLiteral("\u00a0");
        QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln");
        // The text opens like an encoded word but has no closing "?=", and the last character
        // requires encoding. What the writer adds must not complete the literal opening.
        QTest::newRow("literal encoded word") << QStringLiteral("Re: =?utf-8?q?_aus_K=C3=B6c 2\u00a1");
        QTest::newRow("end of an encoded word") << QStringLiteral("what?= \u00e9");
        QTest::newRow("equals sign beside non-ASCII") << QStringLiteral("a=b \u00e9 c=");
        // Eight words of 17 characters, blank included, are followed by 79 characters with
        // accents, so both the part that looks encoded and the part that must be encoded run over
        // more than one line.
        QTest::newRow("long literal encoded words")
            << QString(QStringLiteral("=?utf-8?b?YQ==?= ").repeated(8) + QStringLiteral("\u00e9\u00e9\u00e9 ").repeated(20)).trimmed();
    }

    void writtenSubjectReadsBack()
    {
        QFETCH(QString, subject);
        Message msg;
        msg.subject()->fromUnicodeString(subject);
        msg.assemble();
        Message reread;
        reread.setContent(msg.encodedContent());
        QCOMPARE(reread.subject()->asUnicodeString(), subject);
    }

    // A NUL byte in a header does not end its text.
    void nulInHeaderText()
    {
        Message holder;
        // The size is given because a byte array made from the pointer alone would end at the
        // first NUL. The 43 bytes are 15 for the subject line, 22 for the To line, 1 for the empty
        // line and 5 for the body; the number must follow any change of the text.
        holder.setContent(QByteArray("Subject: a\0b c\nTo: x@y.org\0, z@y.org\n\nbody\n", 43));
        QCOMPARE(holder.subject()->asUnicodeString(), QStringLiteral("a b c"));
        // The NUL after the first address neither becomes part of it nor hides the second one.
        QCOMPARE(holder.to()->addresses(), (QList<QByteArray>{"x@y.org", "z@y.org"}));
    }

    // A NUL in an encoded word reads as a blank, as one written in the text
    // does (and as mail filter servers read it); a zero byte of a wider
    // character set stays part of its character.
    void encodedNulReadsAsBlank_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Q word") << QByteArray("Subject: =?utf-8?q?Hello=00world?=") << QStringLiteral("Hello world");
        QTest::newRow("B word") << QByteArray("Subject: =?utf-8?b?SGVsbG8Ad29ybGQ=?=") << QStringLiteral("Hello world");
        // Blanks made from a NUL at the start or end of the text disappear like other outer
        // blanks.
        QTest::newRow("at the edges") << QByteArray("Subject: =?iso-8859-1?q?=00Hello_world=00?=") << QStringLiteral("Hello world");
        // The escape is "=00" and the two zeros after it are ordinary digits, so one blank and
        // "00" follow the equals sign.
        QTest::newRow("other escapes kept") << QByteArray("Subject: =?utf-8?q?J=C3=B6rg=3D=0000?=") << QStringLiteral("J\u00f6rg= 00");
        // The bytes are 00 48 00 69, two characters of two bytes. Replacing zero bytes before the
        // charset conversion would destroy both, so the replacement belongs after it.
        QTest::newRow("UTF-16") << QByteArray("Subject: =?utf-16be?b?AEgAaQ==?=") << QStringLiteral("Hi");
        QTest::newRow("UTF-16, Q word") << QByteArray("Subject: =?UTF-16BE?Q?=00H=00i?=") << QStringLiteral("Hi");
        QTest::newRow("in an address list's name") << QByteArray("To: =?utf-8?q?Jo=00Smith?= <j@example.org>") << QStringLiteral("Jo Smith <j@example.org>");
    }

    void encodedNulReadsAsBlank()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        Message holder;
        const Headers::Base *header = readHeader(holder, line);
        QVERIFY(header);
        QCOMPARE(header->asUnicodeString(), shown);
    }

    void writtenNamesReadBack()
    {
        QFETCH(QString, name);
        Message msg;
        msg.to()->addAddress("to@x.org", name);
        msg.assemble();
        Message reread;
        reread.setContent(msg.encodedContent());
        // A name whose comma was left unprotected would split the entry, so the number of
        // mailboxes is checked before the name.
        QCOMPARE(reread.to()->mailboxes().size(), 1);
        QCOMPARE(reread.to()->mailboxes().constFirst().name(), name);
        QCOMPARE(reread.to()->mailboxes().constFirst().address(), QByteArray("to@x.org"));
        // The same through the text form of the list.
        Headers::To text;
        // This way uses no message: the display text of the list is parsed directly, so the
        // quoting done for display must be reversible too.
        text.fromUnicodeString(msg.to()->asUnicodeString());
        QCOMPARE(text.mailboxes().value(0).name(), name);
    }

    void contentType_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("mimeType");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("boundary");
        QTest::newRow("text") << QByteArray("text/plain; charset=\"ISO-8859-1\"") << QByteArray("text/plain") << QByteArray("ISO-8859-1") << QString()
                              << QByteArray();
        // The media type and the parameter name are matched without regard to case, with the type
        // reported in lower case. The charset keeps its spelling, as "ISO-8859-1" in the row above
        // shows.
        QTest::newRow("case folded") << QByteArray("TEXT/HTML; CHARSET=utf-8") << QByteArray("text/html") << QByteArray("utf-8") << QString()
                                     << QByteArray();
        // The boundary contains an equals sign and a blank, which are kept because the value is
        // quoted, and the parameter stands on a folded line.
        QTest::newRow("multipart") << QByteArray("multipart/mixed;\n boundary=\"=_b 1\"") << QByteArray("multipart/mixed") << QByteArray()
                                   << QString() << QByteArray("=_b 1");
        // Section 0 ends in "*" and carries the charset and escapes; section 1 is plain text. They
        // are joined in the order of their numbers.
        QTest::newRow("rfc 2231 continuation") << QByteArray("application/pdf; name*0*=UTF-8''%C3%A4; name*1=bc.pdf")
                                               << QByteArray("application/pdf") << QByteArray() << QStringLiteral("äbc.pdf") << QByteArray();
        QTest::newRow("encoded word in quotes") << QByteArray("image/png; name=\"=?UTF-8?B?w6RiYy5wbmc=?=\"") << QByteArray("image/png")
                                                << QByteArray() << QStringLiteral("äbc.png") << QByteArray();
        // Only the type falls back to text/plain; the parameters after it are still read.
        QTest::newRow("no slash means text/plain") << QByteArray("garbage; charset=utf-8") << QByteArray("text/plain") << QByteArray("utf-8")
                                                   << QString() << QByteArray();
        // With no value the type is text/plain, but the charset stays empty and is not filled with
        // a default.
        QTest::newRow("empty") << QByteArray() << QByteArray("text/plain") << QByteArray() << QString() << QByteArray();
    }

    void contentType()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, mimeType);
        QFETCH(QByteArray, charset);
        QFETCH(QString, name);
        QFETCH(QByteArray, boundary);
        Message holder;
        holder.setContent("Content-Type: " + value + "\n\nx");
        // The cast to a const reference selects the const form of contentType(), and the result is
        // checked for null before use.
        const Headers::ContentType *ct = static_cast<const Message &>(holder).contentType();
        QVERIFY(ct);
        QCOMPARE(ct->mimeType(), mimeType);
        QCOMPARE(ct->charset(), charset);
        QCOMPARE(ct->name(), name);
        QCOMPARE(ct->boundary(), boundary);
        // The type is passed in upper case, so the comparison must ignore case.
        QVERIFY(ct->isMimeType(mimeType.toUpper().constData()));
        QCOMPARE(ct->isMultipart(), mimeType.startsWith("multipart/"));
    }

    void parametersAreEncodedAndFolded()
    {
        Message msg;
        Headers::ContentType *ct = msg.contentType();
        ct->setMimeType("application/octet-stream");
        // 6 times 21 characters plus ".pdf" make 130, more than the 78 allowed below, so both
        // parameters have to be spread over several lines even before their accents are escaped.
        const QString longName = QStringLiteral("Überweisung für März ").repeated(6) + QStringLiteral(".pdf");
        ct->setName(longName);
        Headers::ContentDisposition *cd = msg.contentDisposition();
        cd->setDisposition(Headers::CDattachment);
        cd->setFilename(longName);
        msg.setBody("AA==\n");
        msg.assemble();
        const QByteArray raw = msg.encodedContent();
        // The limit of 78 does not count the line break, which split() removes. The loop covers
        // the complete message, body included.
        for (const QByteArray &line : raw.split('\n')) {
            QVERIFY2(line.size() <= 78, line.constData());
            for (char c : line) {
                // Where char is signed, a byte from 0x80 up is negative and would pass the
                // comparison; the cast to unsigned char prevents that.
                QVERIFY(static_cast<unsigned char>(c) < 128);
            }
        }
        Message reread;
        reread.setContent(raw);
        QCOMPARE(reread.contentType()->name(), longName);
        QCOMPARE(reread.contentDisposition()->filename(), longName);
        QCOMPARE(reread.contentDisposition()->disposition(), Headers::CDattachment);

        // Setting a null string removes the parameter instead of leaving an empty one.
        cd->setParameter("filename", QString());
        QVERIFY(!cd->hasParameter("filename"));
    }

    void transferEncoding_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("encoding");
        QTest::newRow("base64") << QByteArray("Base64") << int(Headers::CEbase64);
        // Blanks around the value are ignored.
        QTest::newRow("qp") << QByteArray(" quoted-printable ") << int(Headers::CEquPr);
        QTest::newRow("8bit") << QByteArray("8bit") << int(Headers::CE8Bit);
        QTest::newRow("uuencode") << QByteArray("x-uuencode") << int(Headers::CEuuenc);
        // An unknown encoding is treated as 7bit, so its body is taken as it stands.
        QTest::newRow("unknown") << QByteArray("x-strange") << int(Headers::CE7Bit);
    }

    void transferEncoding()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, encoding);
        Message holder;
        holder.setContent("Content-Transfer-Encoding: " + value + "\n\nx");
        QCOMPARE(int(holder.contentTransferEncoding()->encoding()), encoding);
    }

    void messageId()
    {
        Message holder;
        holder.setContent("Message-ID: <abc.123@example.org> (a comment)\n\nx");
        // The identifier comes without angle brackets, and the comment after it is ignored.
        QCOMPARE(holder.messageID()->identifier(), QByteArray("abc.123@example.org"));
        holder.messageID()->generate("example.net");
        QVERIFY(holder.messageID()->identifier().endsWith("@example.net"));
        holder.assemble();
        // The new id replaces the old header in its place at the top, and the angle brackets are
        // put back when writing.
        QVERIFY(holder.encodedContent().startsWith("Message-ID: <"));
    }

    // A domain label in its ASCII ("xn--") form reads decoded only when that
    // decoding is a valid label; otherwise it is kept as written. Either way
    // the address reads the same after it was written again.
    void punycodeLabelsReadBack_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("address");
        // In these rows the expected address repeats the written one where the decoded label would
        // not be valid. Showing such a label decoded would give an address that reads differently
        // once it is written again.
        QTest::newRow("decodes to a blank") << QByteArray("From: a <jo@x.xn--oug>") << QByteArray("jo@x.xn--oug");
        QTest::newRow("blank label inside") << QByteArray("From: a <jo@xn--oug.example>") << QByteArray("jo@xn--oug.example");
        QTest::newRow("decodes to a control character") << QByteArray("From: a <jo@x.xn--a>") << QByteArray("jo@x.xn--a");
        QTest::newRow("decodes to a lone joiner") << QByteArray("From: a <jo@x.xn--0ug>") << QByteArray("jo@x.xn--0ug");
        QTest::newRow("decodes to a capital") << QByteArray("From: a <jo@x.xn--dca>") << QByteArray("jo@x.xn--dca");
        QTest::newRow("decodes with a capital kept") << QByteArray("From: a <jo@x.xn--Bcher-kva>") << QByteArray("jo@x.xn--Bcher-kva");
        // The decoding has no character outside ASCII, so the encoded form has no reason to exist
        // and is kept as it was.
        QTest::newRow("decodes to plain letters") << QByteArray("From: a <jo@x.xn--abc->") << QByteArray("jo@x.xn--abc-");
        QTest::newRow("decodes to a label ending in a hyphen") << QByteArray("From: a <jo@x.xn--xn--ls8h>") << QByteArray("jo@x.xn--xn--ls8h");
        QTest::newRow("does not decode") << QByteArray("From: a <jo@x.xn--ug>") << QByteArray("jo@x.xn--ug");
        QTest::newRow("in a group") << QByteArray("To: g: a <jo@x.xn--oug>;") << QByteArray("jo@x.xn--oug");
        // The expected literal is split because "c" is a hex digit and would otherwise extend the
        // escape \xbc.
        QTest::newRow("valid label") << QByteArray("From: a <jo@x.xn--bcher-kva>") << QByteArray("jo@x.b\xc3\xbc" "cher");
        QTest::newRow("upper-case prefix beside a lower-case one") << QByteArray("From: a <jo@xn--cA7j7piJ.xN--eA8e7nct.example>")
                                                                  << QByteArray("jo@xn--cA7j7piJ.xN--eA8e7nct.example");
        // The decision is taken label by label: the first is decoded, while the second stays
        // although it is part of the same domain.
        QTest::newRow("valid label beside a kept one") << QByteArray("From: a <jo@xn--9ca.xn--oug>") << QByteArray("jo@\xc3\xa9.xn--oug");
    }
    void punycodeLabelsReadBack()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, address);
        Message holder;
        const auto *header = dynamic_cast<const Headers::AddressList *>(readHeader(holder, line));
        QVERIFY(header);
        const QList<Types::Mailbox> read = header->mailboxes();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().address(), address);

        Message written;
        // The mailbox is written into From even when it was read from a group in To, so the group
        // does not take part in the second half.
        written.from()->addAddress(read.first());
        written.assemble();
        Message reread;
        reread.setContent(written.encodedContent());
        reread.parse();
        QCOMPARE(reread.from()->mailboxes().value(0).address(), address);
        // The rows all use the name "a", so the complete display text can be built from the
        // expected address.
        QCOMPARE(reread.from()->asUnicodeString(), QStringLiteral("a <%1>").arg(QString::fromUtf8(address)));
    }

    // Neighbouring forms of the cases above, generated: "xn--" labels of any
    // letters, in any case, in the local part as well as the domain, several
    // to a list, in groups, with a trailing dot. Whatever an address reads
    // as, written again it reads the same.
    void generatedPunycodeLabelsReadBack()
    {
        // The seed is fixed so that a failing list comes back on the next run.
        quint32 seed = 4711;
        // A linear congruential generator; the product wraps around at 32 bits, which is well
        // defined for unsigned values. The upper bits are used because the lowest repeat after few
        // steps. The first call turns 4711 into 1749903380; shifted by 16 that is 26701, so
        // next(2) gives 1 and the first list is a To line. `bound` must not be 0.
        auto next = [&seed](quint32 bound) {
            seed = seed * 1103515245u + 12345u;
            return ((seed >> 16) & 0x7fff) % bound;
        };
        auto label = [&next]() -> QByteArray {
            static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789-";
            QByteArray text = "xn--";
            // Up to eight characters follow the prefix. The count may be 0, so a bare "xn--"
            // occurs as well.
            for (quint32 n = next(9); n > 0; --n) {
                // sizeof counts the closing NUL of the array, hence the 1 taken off.
                text += letters[next(sizeof letters - 1)];
            }
            // About one character in four is put into upper case. The prefix takes part in this,
            // so forms such as "Xn--" are generated too.
            for (char &c : text) {
                if (next(4) == 0) {
                    c = QChar::toUpper(uchar(c));
                }
            }
            return text;
        };
        auto address = [&next, &label]() -> QByteArray {
            static const QList<QByteArray> plain = {"jo", "example", "org"};
            QByteArray local = next(3) == 0 ? label() : plain.at(0);
            if (next(4) == 0) {
                local += '.' + label();
            }
            QList<QByteArray> labels;
            for (quint32 n = next(3) + 1; n > 0; --n) {
                // The index is 1 or 2, so "jo" at index 0 does not appear as a domain label.
                labels += next(3) == 0 ? plain.at(next(2) + 1) : label();
            }
            // One address in five ends in a dot, which gives the domain an empty last label.
            return local + '@' + labels.join('.') + (next(5) == 0 ? "." : "");
        };
        auto mailbox = [&next, &address]() -> QByteArray {
            return next(2) ? QByteArray("a <" + address() + '>') : address();
        };
        for (int round = 0; round < 300; ++round) {
            const QByteArray field = next(2) ? "To" : "Cc";
            QList<QByteArray> items;
            for (quint32 n = next(3) + 1; n > 0; --n) {
                if (next(4) == 0) {
                    // A group holds one or two mailboxes and needs its closing semicolon; without
                    // it the following items would be read as members.
                    items += "g: " + mailbox() + (next(2) ? ", " + mailbox() : QByteArray()) + ';';
                } else {
                    items += mailbox();
                }
            }
            const QByteArray line = field + ": " + items.join(", ");
            Message holder;
            const auto *header = dynamic_cast<const Headers::AddressList *>(readHeader(holder, line));
            QVERIFY2(header, line.constData());

            Message reread;
            const Headers::AddressList *back = readAfterWriting(reread, field, header->addressList());
            // There is no table of expected readings for random labels. What the first reading
            // gave is the measure for the second, for the addresses as well as for the display
            // text.
            QVERIFY2(back->addresses() == header->addresses(), line.constData());
            QVERIFY2(back->asUnicodeString() == header->asUnicodeString(), line.constData());
        }
    }

    // Each mailbox of a list keeps its own domain: what stands around "@"
    // or between labels, or in another mailbox, never moves a label's
    // reading to another mailbox, and a label is decoded only where its
    // decoding is valid. Read, written and read again, the addresses stay.
    void punycodeDomainsPerMailbox_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArrayList>("addresses");
        QTest::newRow("a comment after @ before another mailbox")
            << QByteArray("To: a@(c)xn--oug.example, b@xn--oug.example") << QByteArrayList{"a@xn--oug.example", "b@xn--oug.example"};
        QTest::newRow("a blank after @") << QByteArray("To: a@ xn--oug.example, b@xn--oug.example")
                                         << QByteArrayList{"a@xn--oug.example", "b@xn--oug.example"};
        // Blanks around "@" are not part of the address, and the two domains differ in whether
        // they decode, so a mix-up between the mailboxes would be visible.
        QTest::newRow("blanks around @") << QByteArray("To: jo @ xn--oug.example, b@xn--9ca.example")
                                         << QByteArrayList{"jo@xn--oug.example", "b@\xc3\xa9.example"};
        QTest::newRow("a blank between labels") << QByteArray("To: a <jo@x. xn--oug>") << QByteArrayList{"jo@x.xn--oug"};
        QTest::newRow("a comment between labels") << QByteArray("To: a <jo@x.(c)xn--9ca>, b@x.xn--oug")
                                                  << QByteArrayList{"jo@x.\xc3\xa9", "b@x.xn--oug"};
        QTest::newRow("an underscore in another label") << QByteArray("To: a <jo@xn--oug.a_b>") << QByteArrayList{"jo@xn--oug.a_b"};
        QTest::newRow("a capital decoding beside an underscore") << QByteArray("To: a <jo@xn--dca.a_b>") << QByteArrayList{"jo@xn--dca.a_b"};
        // The odd character sits in another label than the "xn--" one and must not upset how that
        // one is read.
        QTest::newRow("a dollar in another label") << QByteArray("From: <jo@$x.xn--org>") << QByteArrayList{"jo@$x.xn--org"};
        QTest::newRow("a valid label beside odd characters") << QByteArray("From: <jo@%x.xn--9ca>, <b@~y.xn--oug>")
                                                             << QByteArrayList{"jo@%x.\xc3\xa9", "b@~y.xn--oug"};
        // Decoding one label leaves the others alone: "Example" keeps its capital.
        QTest::newRow("capitals in the other labels") << QByteArray("To: a <jo@xn--9ca.Example>") << QByteArrayList{"jo@\xc3\xa9.Example"};
        QTest::newRow("capitals in a UTF-8 domain") << QByteArray("To: a <jo@\xc3\xa9.Example.ORG>") << QByteArrayList{"jo@\xc3\xa9.Example.ORG"};
        // The same letters stand in the name, the local part and the domain; the name and the
        // local part are no place for domain labels and stay as they are.
        QTest::newRow("xn-- in the local part and the name") << QByteArray("To: xn--oug <xn--oug@xn--oug.example>")
                                                             << QByteArrayList{"xn--oug@xn--oug.example"};
        QTest::newRow("a group between") << QByteArray("To: a@(x) xn--oug.example, g: b@xn--9ca.example;, c@xn--oug.x")
                                         << QByteArrayList{"a@xn--oug.example", "b@\xc3\xa9.example", "c@xn--oug.x"};
        // Long enough that four-letter markers could all be taken.
        QByteArrayList many;
        QByteArrayList manyRead;
        for (int i = 0; i < 3000; ++i) {
            // The number in base 36 is padded with "a" to three places: 0 gives "Zaa0", 36 gives
            // "Za10" and 2999 gives "Z2bb". Three places are enough for all 3000 values, so the
            // local parts differ from one round to the next.
            const QByteArray local = "Z" + QByteArray::number(i, 36).rightJustified(3, 'a');
            // Two mailboxes a round make 6000 in all, alternating between a label that is kept and
            // one that is decoded. A shift by one entry would therefore show in the comparison.
            many << local + "@xn--oug.Zaaa" << local + "@xn--9ca.example";
            manyRead << local + "@xn--oug.Zaaa" << local + "@\xc3\xa9.example";
        }
        QTest::newRow("a list longer than the markers of four letters") << QByteArray("To: " + many.join(", ")) << manyRead;
        QTest::newRow("the marker's own letters in the text") << QByteArray("To: Zaaa Zaab <Zaaa@xn--oug.Zaaa>, b@xn--9ca.zaaa")
                                                              << QByteArrayList{"Zaaa@xn--oug.Zaaa", "b@\xc3\xa9.zaaa"};
    }
    void punycodeDomainsPerMailbox()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArrayList, addresses);
        Message holder;
        const auto *header = dynamic_cast<const Headers::AddressList *>(readHeader(holder, line));
        QVERIFY(header);
        QByteArrayList read;
        for (const Types::Mailbox &mailbox : header->mailboxes()) {
            read << mailbox.address();
        }
        QCOMPARE(read, addresses);

        Message reread;
        // The field name is cut from the row and passed on as it is; the rows use the spellings
        // "To" and "From" that readAfterWriting() compares with.
        const Headers::AddressList *back = readAfterWriting(reread, line.left(line.indexOf(':')), header->addressList());
        QCOMPARE(back->addresses(), header->addresses());
        QCOMPARE(back->asUnicodeString(), header->asUnicodeString());
    }

    // Generated neighbours of the cases above: mailboxes with blanks and
    // comments around "@" and between labels, odd characters and capitals
    // in the other labels, valid and invalid "xn--" labels and UTF-8 labels,
    // several to a list and in groups. Every mailbox reads with its own
    // local part and as many labels as written, each label as written or,
    // where written with a lower-case "xn--", decoded; and the list reads
    // the same after being written. Names, group names and comments decode
    // (encoded words, quoted pairs) to text that holds the markers with which
    // the reader hides "xn--" from the parser: they read as decoded. Entries
    // without a domain stand beside named mailboxes: written, such an entry
    // may be left out, but never merges with a neighbour.
    void generatedDomainsKeepTheirLabels()
    {
        // The generator is the one of the earlier generated test, started from another seed.
        quint32 seed = 2718;
        auto next = [&seed](quint32 bound) {
            seed = seed * 1103515245u + 12345u;
            return ((seed >> 16) & 0x7fff) % bound;
        };
        // Labels that decode, labels that do not, prefixes with capitals, odd characters, raw
        // UTF-8 and a marker's own letters are mixed on purpose. The last but one literal is split
        // because "c" would extend its hex escape.
        static const QList<QByteArray> labels = {"xn--oug", "xn--9ca", "xn--dca", "xn--bcher-kva", "xn--Bcher-kva", "xn--mnchen-3ya",
                                                 "xn--org", "xn--abc-", "xn--ug", "XN--9ca", "Xn--9ca", "example", "Example", "ORG",
                                                 "a_b", "$x", "%y", "~z", "}w", "=q", "\xc3\xa9", "b\xc3\xa4" "ckerei", "Zaaa"};
        // The empty string is listed three times to give it more weight: three of seven draws
        // leave no gap.
        static const QList<QByteArray> gaps = {"", "", "", " ", "(c)", " (c) ", "\t"};
        // Names as written and as read: the markers "Zaaa", "Zaab", ...
        // only in decoded text, beside "xn--" and beside markers written as
        // they are.
        struct Name {
            QByteArray written;
            QString read;
        };
        // In "=5Aaaa" the escape stands for "Z", and in "Z\aaa" the backslash is removed on
        // reading. Both give "Zaaa", which a search of the raw line for that text would not have
        // found.
        static const QList<Name> names = {
            {"a", u"a"_s},
            {"=?utf-8?b?WmFhYQ==?=", u"Zaaa"_s},
            {"=?utf-8?q?=5Aaaa?=", u"Zaaa"_s},
            {"\"Z\\aaa\"", u"Zaaa"_s},
            {"=?utf-8?b?WmFhYWI=?=", u"Zaaab"_s},
            {"=?utf-8?q?=5Aaab?=", u"Zaab"_s},
            {"\"Z\\aab Z\\aac\"", u"Zaab Zaac"_s},
            {"=?utf-8?q?Z=61ac=5Aaad?=", u"ZaacZaad"_s},
            {"=?utf-8?q?xn--_=5Aaaa?=", u"xn-- Zaaa"_s},
            {"\"xn-- Z\\aab\"", u"xn-- Zaab"_s},
            {"xn--oug Zaaa", u"xn--oug Zaaa"_s},
        };
        // Comments that stand for the name of a bare address.
        static const QList<Name> comments = {
            {"(Z\\aaa)", u"Zaaa"_s},
            {"(Z\\aab xn--)", u"Zaab xn--"_s},
            {"(Zed)", u"Zed"_s},
        };
        // Entries without a domain.
        static const QList<QByteArray> domainless = {"a", "\"a\"", "b c"};
        // A record of what was generated, kept in the order of writing, so that the mailbox read
        // at an index can be compared with the record at the same index.
        struct Written {
            QByteArray local;
            QList<QByteArray> labels;
            QString name; // null: not checked
        };
        for (int round = 0; round < 400; ++round) {
            QList<Written> mailboxes;
            QStringList groupNames;
            // After an entry without a domain: a mailbox without a name
            // before its address, which the reader keeps apart from it.
            bool bareNext = false;
            const auto mailbox = [&]() -> QByteArray {
                // The local parts are numbered jo0, jo1 and so on by position, which exposes
                // mailboxes that changed places. One in four is "xn--oug" instead, which has to
                // stay undecoded in front of the "@".
                Written w{next(4) == 0 ? QByteArray("xn--oug") : QByteArray("jo") + QByteArray::number(mailboxes.size()), {}, {}};
                QByteArray text = w.local + gaps.at(next(gaps.size())) + '@' + gaps.at(next(gaps.size()));
                for (quint32 n = next(3) + 1; n > 0; --n) {
                    const QByteArray &label = labels.at(next(labels.size()));
                    // The first label follows the "@" directly or after its gap; the later ones
                    // get a dot and possibly a gap after it.
                    if (!w.labels.isEmpty()) {
                        text += '.' + gaps.at(next(gaps.size()));
                    }
                    text += label;
                    w.labels.append(label);
                }
                // After an entry without a domain the value is 1 or 2, which skips the case that
                // puts a name in front.
                switch (bareNext ? next(2) + 1 : next(3)) {
                case 0: {
                    const Name &name = names.at(next(names.size()));
                    w.name = name.read;
                    text = name.written + " <" + text + '>';
                    break;
                }
                case 1:
                    // A gap may already have put "(c)" into the address. Then it is not settled
                    // here which comment becomes the name, so no other is added and the name stays
                    // null and unchecked.
                    if (!text.contains('(')) {
                        const Name &comment = comments.at(next(comments.size()));
                        w.name = comment.read;
                        text += ' ' + comment.written;
                    }
                    break;
                default:
                    break;
                }
                mailboxes.append(w);
                return text;
            };
            QList<QByteArray> items;
            int withoutDomain = 0;
            for (quint32 n = next(4) + 1; n > 0; --n) {
                if (next(5) == 0) {
                    // Alone, or right after an address in angle brackets.
                    if (!items.isEmpty() && items.constLast().endsWith('>') && next(2)) {
                        // No comma is put in between: "a <jo0@x>" becomes "a <jo0@x>a", and the
                        // reader has to see two entries there.
                        items.last() += domainless.at(0);
                    } else {
                        items += domainless.at(next(domainless.size()));
                    }
                    // The number decides below whether the exact comparison applies.
                    ++withoutDomain;
                    bareNext = true;
                    continue;
                }
                // One call a statement: the mailboxes are listed in the order written.
                QByteArray item = mailbox();
                // mailbox() has just used the flag, and exchange() reads and clears it in one
                // step. When it was set no group is made, because the group's name would stand
                // right behind the entry without a domain.
                if (!std::exchange(bareNext, false) && next(4) == 0) {
                    const Name &name = names.at(next(names.size()));
                    groupNames.append(name.read);
                    item = name.written + ": " + item;
                    if (next(2)) {
                        // Runs as a statement after the first mailbox was built, so the records
                        // stay in the order of the text.
                        item += ", " + mailbox();
                    }
                    item += ';';
                }
                items += item;
            }
            const QByteArray line = "To: " + items.join(", ");
            Message holder;
            const auto *header = dynamic_cast<const Headers::AddressList *>(readHeader(holder, line));
            QVERIFY2(header, line.constData());
            QList<Types::Mailbox> read;
            QStringList readGroupNames;
            for (const Types::Address &address : header->addressList()) {
                if (address.isGroup()) {
                    readGroupNames.append(address.displayName());
                }
                for (const Types::Mailbox &mailbox : address.mailboxes()) {
                    // Entries without a domain have no record in `mailboxes`, so they are left out
                    // here to keep both lists in step.
                    if (mailbox.address().contains('@')) {
                        read.append(mailbox);
                    }
                }
            }
            QVERIFY2(readGroupNames == groupNames, line.constData());
            // QVERIFY2 leaves the test function on failure, so the loop below can use one index
            // for both lists.
            QVERIFY2(read.size() == mailboxes.size(), line.constData());
            for (qsizetype i = 0; i < read.size(); ++i) {
                const QByteArray address = read.at(i).address();
                // What stands behind the last "@" is the domain, and the rest is compared with the
                // recorded local part.
                const qsizetype at = address.lastIndexOf('@');
                QVERIFY2(address.left(at) == mailboxes.at(i).local, QByteArray(line + " read " + address).constData());
                const QList<QByteArray> readLabels = address.mid(at + 1).split('.');
                QVERIFY2(readLabels.size() == mailboxes.at(i).labels.size(), line.constData());
                for (qsizetype j = 0; j < readLabels.size(); ++j) {
                    const QByteArray &written = mailboxes.at(i).labels.at(j);
                    // A label reads as written or, if it began with a lower-case "xn--", as
                    // something without that prefix. So "xn--9ca" may come back decoded, while
                    // "Xn--9ca" has to stay as it is.
                    QVERIFY2(readLabels.at(j) == written || (written.startsWith("xn--") && !readLabels.at(j).startsWith("xn--")),
                             QByteArray(line + " label " + readLabels.at(j)).constData());
                }
                // A null name marks a mailbox for which the generator made no promise about the
                // name.
                QVERIFY2(mailboxes.at(i).name.isNull() || read.at(i).name() == mailboxes.at(i).name,
                         QByteArray(line + " name " + read.at(i).name().toUtf8()).constData());
            }
            Message reread;
            const Headers::AddressList *back = readAfterWriting(reread, "To", header->addressList());
            const QByteArray written = back->as7BitString();
            // Writing may drop entries without a domain, so equal address lists are demanded only
            // when there were none. The check after this one holds for every list and allows just
            // that loss.
            QVERIFY2(withoutDomain > 0 || back->addresses() == header->addresses(), QByteArray(line + " written as " + written).constData());
            QVERIFY2(sameButEntriesWithoutDomain(header->addressList(), back->addressList()), QByteArray(line + " written as " + written).constData());
            if (withoutDomain == 0) {
                QVERIFY2(back->asUnicodeString() == header->asUnicodeString(), line.constData());
            }
        }
    }

    void mailboxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("pretty");
        QTest::newRow("name and address") << QStringLiteral("Jane Doe <jane@example.com>") << QStringLiteral("Jane Doe")
                                          << QByteArray("jane@example.com") << QStringLiteral("Jane Doe <jane@example.com>");
        QTest::newRow("comma needs quotes") << QStringLiteral("\"Doe, Jane\" <jane@example.com>") << QStringLiteral("Doe, Jane")
                                            << QByteArray("jane@example.com") << QStringLiteral("\"Doe, Jane\" <jane@example.com>");
        QTest::newRow("bare") << QStringLiteral("jane@example.com") << QString() << QByteArray("jane@example.com")
                              << QStringLiteral("jane@example.com");
        // The name is read from the comment but written in front of the address, so the text form
        // changes once and is stable from then on.
        QTest::newRow("comment as name") << QStringLiteral("jane@example.com (Jane)") << QStringLiteral("Jane") << QByteArray("jane@example.com")
                                         << QStringLiteral("Jane <jane@example.com>");
        QTest::newRow("unicode name") << QStringLiteral("Zoë <zoe@example.com>") << QStringLiteral("Zoë") << QByteArray("zoe@example.com")
                                      << QStringLiteral("Zoë <zoe@example.com>");
        // Without the C++ escapes the text is "a\\b" in quotes: the doubled backslash stands for
        // one, and writing must double it again.
        QTest::newRow("backslash needs quotes") << QStringLiteral("\"a\\\\b\" <ab@x.org>") << QStringLiteral("a\\b") << QByteArray("ab@x.org")
                                                << QStringLiteral("\"a\\\\b\" <ab@x.org>");
        QTest::newRow("quote needs quotes") << QStringLiteral("\"Jo \\\"JJ\\\" Smith\" <jo@x.org>") << QStringLiteral("Jo \"JJ\" Smith")
                                            << QByteArray("jo@x.org") << QStringLiteral("\"Jo \\\"JJ\\\" Smith\" <jo@x.org>");
    }

    void mailboxes()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QByteArray, address);
        QFETCH(QString, pretty);
        Types::Mailbox mb;
        mb.fromUnicodeString(text);
        QCOMPARE(mb.name(), name);
        QCOMPARE(mb.address(), address);
        QCOMPARE(mb.prettyAddress(), pretty);
        Types::Mailbox back;
        // The 7-bit form goes back in through the reader for Unicode text. The accented name is
        // encoded in that form, so fromUnicodeString() has to decode encoded words as well.
        back.fromUnicodeString(QString::fromLatin1(mb.as7BitString()));
        // The mailbox is compared as a whole, so both the name and the address must survive the
        // way through 7-bit text.
        QCOMPARE(back, mb);
    }
};

TRAVIK_TEST_GUILESS_MAIN(HeadersTest)

#include "headerstest.moc"
