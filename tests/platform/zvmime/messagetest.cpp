/*
 * Checks a MIME message library through Qt Test: messages are parsed, read, changed, assembled and
 * parsed again, and the bytes or decoded values are compared. Input comes from a shared corpus and
 * from small builders that make extreme cases such as a 2 MiB line or 200 nested multiparts. Two
 * rules run through the tests: reading leaves the raw bytes as they were, and a change touches
 * just the part it concerns. Changes to headers or parts are normally followed by assemble()
 * before the new bytes are parsed again. The slots share no state, since each one builds its own
 * messages.
 */
#include "corpus.h"

#include "support/testenvironment.h"
#include "zvmime/message.h"
#include "zvmime/util.h"

#include <QObject>
#include <QTest>

using namespace ZvMime;

namespace
{
// Expects bare LF input. Text that already has CRLF would get a second CR, "a\r\n" turning into
// "a\r\r\n", which is why roundTrip() reduces its data to LF before calling this.
QByteArray toCrLf(const QByteArray &lf)
{
    QByteArray out = lf;
    return out.replace("\n", "\r\n");
}

// Setting the bytes and parsing them are two separate steps, and the tests read the result only
// after both. Callers keep the returned pointer in a local while they work with the raw Content
// pointers taken from its tree.
Message::Ptr parsed(const QByteArray &raw)
{
    auto msg = std::make_shared<Message>();
    msg->setContent(raw);
    msg->parse();
    return msg;
}

// Reads everything a caller could read, so that every lazy path runs.
void touchAll(const Content *c, int depth = 0)
{
    // headers() hands out base class pointers, so the address and date readers are reached by
    // dynamic_cast; other header kinds get just the two string conversions.
    for (const Headers::Base *h : c->headers()) {
        (void)h->asUnicodeString();
        (void)h->as7BitString(false);
        if (auto *a = dynamic_cast<const Headers::AddressList *>(h)) {
            (void)a->mailboxes();
        }
        if (auto *dt = dynamic_cast<const Headers::Date *>(h)) {
            (void)dt->dateTime();
        }
    }
    (void)c->decodedText();
    (void)c->head();
    (void)c->body();
    // Bounds the recursion of this helper itself: the root has depth 0 and the deepest content
    // visited has depth 100, whatever nesting the parser lets through.
    if (depth < 100) {
        for (const Content *child : c->contents()) {
            touchAll(child, depth + 1);
        }
    }
}

// A line that starts with a tab continues the header above it, so the 20,000 lines form one X-Huge
// header of roughly 630 KB. The Subject behind it is there so that the head does not end with the
// huge header.
QByteArray hugeHeaderMessage()
{
    QByteArray msg = "From: big@example.org\nX-Huge: start";
    for (int i = 0; i < 20000; ++i) {
        msg += "\n\tcontinuation line number " + QByteArray::number(i);
    }
    // The loop puts the line break in front of each piece, so the last continuation line is still
    // open and needs this leading newline.
    msg += "\nSubject: after the huge one\n\nbody\n";
    return msg;
}

// One body line of 2 MiB without any break, between a normal head and a short last line.
QByteArray hugeLineMessage()
{
    return "Subject: long line\nContent-Type: text/plain\n\n" + QByteArray(2 * 1024 * 1024, 'x') + "\nend\n";
}

// Each level is a multipart whose single part is the next level. For levels = 2 the delimiters
// come as --l0, --l1, the text part, --l1--, --l0--. From eleven levels on, some names begin with
// others, as "l10" does with "l1", so a delimiter has to be compared as a whole.
QByteArray deepNesting(int levels)
{
    QByteArray msg;
    for (int i = 0; i < levels; ++i) {
        msg += "Content-Type: multipart/mixed; boundary=\"l" + QByteArray::number(i) + "\"\n\n--l" + QByteArray::number(i) + "\n";
    }
    msg += "Content-Type: text/plain\n\ninnermost\n";
    // The closing delimiters run from the innermost level outwards; in the other order an outer
    // end would cut off the inner parts before they were closed.
    for (int i = levels - 1; i >= 0; --i) {
        msg += "--l" + QByteArray::number(i) + "--\n";
    }
    return msg;
}
}

// Qt Test runs the private slots as tests, and a slot named like another with "_data" added
// supplies its rows. QVERIFY and QCOMPARE return from the current function when they fail, so
// later lines may rely on what earlier checks established.
class MessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each corpus entry gives two rows, one as it stands and one with CRLF. The flag tells
    // roundTrip() which line ends to ask for when it calls encodedContent().
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("crlf");
        const QList<QPair<const char *, QByteArray>> corpus = {
            {"plain", Corpus::plain},
            {"mixed with attachment", Corpus::mixedWithAttachment},
            {"nested alternative", Corpus::nestedAlternative},
            {"forwarded message", Corpus::forwarded},
            {"encoded words", Corpus::encodedWords},
            {"rfc 2231 names", Corpus::rfc2231},
            {"no blank line", Corpus::noBlankLine},
            {"missing closing boundary", Corpus::missingClosingBoundary},
            {"8-bit header", Corpus::eightBitHeader},
            {"broken encodings", Corpus::brokenEncodings},
            {"no headers", Corpus::noHeaders},
            {"mbox envelope", Corpus::mboxEnvelope},
            {"head only without newline", Corpus::headOnlyNoNewline},
            {"empty parts", Corpus::emptyParts},
            {"digest", Corpus::digest},
            {"huge header", hugeHeaderMessage()},
            {"huge line", hugeLineMessage()},
            {"deep nesting", deepNesting(200)},
            {"empty", QByteArray()},
        };
        for (const auto &entry : corpus) {
            QTest::addRow("%s, LF", entry.first) << entry.second << false;
            QTest::addRow("%s, CRLF", entry.first) << toCrLf(entry.second) << true;
        }
        // Neither all LF nor all CRLF: "From: b@c" and "body" end in a bare LF, the other lines in
        // CRLF. Converting it to LF and back therefore gives different bytes, so roundTrip()
        // checks only the raw content for this row.
        QTest::newRow("mixed line ends") << QByteArray("Subject: a\r\nFrom: b@c\n\r\nbody\nmore\r\n") << true;
    }

    void roundTrip()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, crlf);
        Message::Ptr msg = parsed(raw);
        touchAll(msg.get());
        // Lazy parsing of headers and bodies must not count as a change; otherwise the assemble()
        // below could rewrite bytes that nobody edited.
        QVERIFY(!msg->isModified());
        msg->assemble();
        QCOMPARE(msg->rawContent(), raw);
        // replace() works in place, so it is applied to a copy and raw stays available for the
        // comparisons.
        const QByteArray lfForm = QByteArray(raw).replace("\r\n", "\n");
        // encodedContent() gives one kind of line end throughout, so it can equal raw only if raw
        // is uniform too. With crlf set, raw must survive the way to LF and back; without it, raw
        // may not hold any CR.
        const bool uniformLineEnds = crlf ? raw == toCrLf(lfForm) : !raw.contains('\r');
        if (uniformLineEnds) {
            QCOMPARE(msg->encodedContent(crlf), raw);
        }
        // Reading a header alone must give the same bytes too.
        Message::Ptr again = parsed(raw);
        (void)again->subject(false);
        // Only an empty input may give an empty result. The call also comes before the next check
        // on purpose: producing the encoded form must leave the raw content alone.
        QCOMPARE(again->encodedContent(crlf).size() > 0 || raw.isEmpty(), true);
        QCOMPARE(again->rawContent(), raw);
    }

    // Parses prefixes of each message in steps of five bytes, about half of them with one byte
    // overwritten, and checks that reading and assembling is lossless. It then changes the subject
    // of the same damaged message and checks that the new value can be read back.
    void anyBytesRoundTrip()
    {
        // Cut and damaged forms of the corpus: whatever the bytes, reading
        // everything and assembling gives them back unchanged.
        const QList<QByteArray> corpus = {Corpus::mixedWithAttachment, Corpus::nestedAlternative, Corpus::forwarded, Corpus::rfc2231,
                                          Corpus::digest, Corpus::encodedWords};
        // The fixed seed makes the run repeatable, so a failing cut fails again in the same way.
        quint32 seed = 12345;
        auto next = [&seed] {
            // A linear congruential generator; the unsigned 32-bit arithmetic wraps by definition.
            // The next line drops the weaker low bits and returns 0 to 32767. From seed 12345 the
            // first draw is 21468.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        for (const QByteArray &base : corpus) {
            // Starts with the empty message. The whole message is among the cuts only if its size
            // is a multiple of five.
            for (qsizetype cut = 0; cut <= base.size(); cut += 5) {
                QByteArray raw = base.left(cut);
                // The emptiness test has to come first: it keeps the modulo below from dividing by
                // zero. An odd draw damages the message, so the first draw, 21468, leaves its cut
                // as it is.
                if (!raw.isEmpty() && next() % 2) {
                    // The index stays below raw.size(), and the new value can be any byte,
                    // including NUL, CR, LF or one above 127.
                    raw[next() % raw.size()] = char(next() % 256);
                }
                Message::Ptr msg = parsed(raw);
                touchAll(msg.get());
                msg->assemble();
                QCOMPARE(msg->rawContent(), raw);
                // A change on a damaged message never crashes either.
                msg->subject()->fromUnicodeString(QStringLiteral("changed"));
                msg->assemble();
                // Holds for each prefix, even the empty one, where subject() has to create the
                // header first. The result is parsed afresh so that the check is on the written
                // bytes and not on the object in memory.
                QCOMPARE(parsed(msg->rawContent())->subject()->asUnicodeString(), QStringLiteral("changed"));
            }
        }
    }

    // Checks the tree that parsing builds: number and order of parts, links to the parent,
    // forwarded messages, and how far a part reaches when its boundary is incomplete.
    void structure()
    {
        Message::Ptr msg = parsed(Corpus::mixedWithAttachment);
        QCOMPARE(msg->contentType()->mimeType(), QByteArray("multipart/mixed"));
        const QList<Content *> parts = msg->contents();
        QCOMPARE(parts.size(), 2);
        // No newline at the end of the text, because in MIME the line break before a delimiter
        // belongs to the delimiter and not to the part.
        QCOMPARE(parts[0]->decodedText(), QStringLiteral("Here is the report, Grüße."));
        QCOMPARE(parts[1]->contentDisposition()->filename(), QStringLiteral("report.pdf"));
        QVERIFY(parts[1]->decodedContent().startsWith("%PDF-1.4\n"));
        // For a direct child, parent() and topLevel() are the same object. The pointers are
        // compared, so a copy of the message would not pass.
        QCOMPARE(parts[1]->parent(), msg.get());
        QCOMPARE(parts[1]->topLevel(), msg.get());

        Message::Ptr nested = parsed(Corpus::nestedAlternative);
        const QList<Content *> outer = nested->contents();
        QCOMPARE(outer.size(), 2);
        QVERIFY(outer[0]->contentType()->isMultipart());
        const QList<Content *> alternatives = outer[0]->contents();
        QCOMPARE(alternatives.size(), 2);
        QCOMPARE(alternatives[0]->decodedText(), QStringLiteral("Köln"));
        QCOMPARE(alternatives[1]->decodedText(), QStringLiteral("<p>Köln</p>"));
        QCOMPARE(outer[1]->contentType()->mimeType(), QByteArray("image/png"));

        Message::Ptr fwd = parsed(Corpus::forwarded);
        const QList<Content *> fwdParts = fwd->contents();
        QCOMPARE(fwdParts.size(), 2);
        QVERIFY(fwdParts[1]->bodyIsMessage());
        Message *inner = fwdParts[1]->bodyAsMessage();
        QVERIFY(inner);
        // A part that holds a message lists that message as its single child. Code that walks
        // contents(), as touchAll() does, thus gets into forwarded mail without a special case.
        QCOMPARE(fwdParts[1]->contents(), QList<Content *>{inner});
        QCOMPARE(inner->subject()->asUnicodeString(), QStringLiteral("Minutes"));
        QCOMPARE(inner->decodedText(), QStringLiteral("Item one."));

        Message::Ptr names = parsed(Corpus::rfc2231);
        const QList<Content *> files = names->contents();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0]->contentDisposition()->filename(), QStringLiteral("ärger €.txt"));
        QCOMPARE(files[1]->contentType()->name(), QStringLiteral("Köln.txt"));

        Message::Ptr open = parsed(Corpus::missingClosingBoundary);
        const QList<Content *> openParts = open->contents();
        QCOMPARE(openParts.size(), 2);
        // Without a closing delimiter the last part runs to the end of the input, and its text is
        // kept.
        QCOMPARE(openParts[1]->decodedText(), QStringLiteral("second, and the message just ends"));

        Message::Ptr noSep = parsed(Corpus::noBlankLine);
        QCOMPARE(noSep->subject()->asUnicodeString(), QStringLiteral("no separator"));
        // The first line that cannot be a header ends the head even without a blank line, and it
        // has to stay in the body instead of being swallowed.
        QVERIFY(noSep->body().startsWith("This line starts the body"));

        Message::Ptr mbox = parsed(Corpus::mboxEnvelope);
        QCOMPARE(mbox->from()->addresses(), QList<QByteArray>{"leo@example.org"});
        // The envelope line must not show up as a third header, nor be mistaken for the From
        // header checked above.
        QCOMPARE(mbox->headers().size(), 2);

        Message::Ptr dg = parsed(Corpus::digest);
        QCOMPARE(dg->contents().size(), 1);
        // By the MIME standard a digest part without a Content-Type of its own counts as
        // message/rfc822, not as plain text.
        QVERIFY(dg->contents()[0]->bodyAsMessage());
        QCOMPARE(dg->contents()[0]->bodyAsMessage()->subject()->asUnicodeString(), QStringLiteral("inner one"));
    }

    void malformedInputIsReadable()
    {
        Message::Ptr eight = parsed(Corpus::eightBitHeader);
        QCOMPARE(eight->subject()->asUnicodeString(), QStringLiteral("Menü du jour"));
        QCOMPARE(eight->headerByType("X-Utf8")->asUnicodeString(), QStringLiteral("à midi"));
        // value(0) returns a default mailbox when the list is empty, so a failed parse ends in a
        // readable mismatch and not in an out-of-range access.
        QCOMPARE(eight->from()->mailboxes().value(0).name(), QStringLiteral("Café Owner"));

        Message::Ptr broken = parsed(Corpus::brokenEncodings);
        // A date that cannot be read gives an invalid QDateTime, not a made-up time. Callers have
        // to test isValid().
        QVERIFY(!broken->date()->dateTime().isValid());
        (void)broken->decodedText();
        (void)broken->from()->asUnicodeString();
        // An encoded word that cannot be decoded must still leave something to show.
        QVERIFY(!broken->subject()->asUnicodeString().isEmpty());

        Message::Ptr deep = parsed(deepNesting(200));
        int levels = 0;
        Content *c = deep.get();
        // Follows the first child downwards until a content has no children. If all 200 levels
        // were parsed, the count would be exactly 200.
        while (!c->contents().isEmpty()) {
            c = c->contents().constFirst();
            ++levels;
        }
        // Nesting beyond the limit stays one opaque part instead of recursing on.
        QVERIFY(levels > 10);
        QVERIFY(levels < 200);
        // The unparsed remainder must not be reported as an attachment.
        QVERIFY(!hasAttachment(deep));
    }

    // Texts for the Subject header and what must come back after writing and parsing. They are
    // equal except in the last row.
    void headerRewrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QStringLiteral("Plain subject") << QStringLiteral("Plain subject");
        // 299 characters with plenty of spaces. If the writer folds the header, unfolding has to
        // give back single spaces.
        const QString longAscii = QStringLiteral("word ").repeated(60).trimmed();
        QTest::newRow("long ascii") << longAscii << longAscii;
        QTest::newRow("latin") << QStringLiteral("Grüße aus Köln") << QStringLiteral("Grüße aus Köln");
        // 319 characters with umlauts. An encoded word may have at most 75 characters, so the text
        // needs several of them, and the spaces at the seams must not be lost or doubled.
        const QString longUnicode = QStringLiteral("Überlange Betreffzeile mit Umlauten äöü ").repeated(8).trimmed();
        QTest::newRow("long unicode") << longUnicode << longUnicode;
        QTest::newRow("cjk") << QStringLiteral("会议记录 第二部分") << QStringLiteral("会议记录 第二部分");
        // The emoji lies outside the basic plane: two UTF-16 units in the QString and four bytes
        // in UTF-8, which have to stay together.
        QTest::newRow("emoji") << QStringLiteral("Party 🎉 tonight") << QStringLiteral("Party 🎉 tonight");
        // 2000 characters without a space exceed the 998 allowed per line and offer no place to
        // fold. The writer has to split the word, and the reader has to join the pieces without a
        // gap.
        QTest::newRow("one huge word") << QStringLiteral("x").repeated(2000) << QStringLiteral("x").repeated(2000);
        // CR and LF each become one space, hence the two spaces in the expected text. What follows
        // stays part of the subject and does not start a header line of its own.
        QTest::newRow("line break injection") << QStringLiteral("Hi\r\nBcc: evil@example.com") << QStringLiteral("Hi  Bcc: evil@example.com");
    }

    void headerRewrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Runs with both kinds of line end, since lines that the writer adds have to match those
        // already in the message.
        for (bool crlf : {false, true}) {
            const QByteArray raw = crlf ? toCrLf(Corpus::plain) : Corpus::plain;
            Message::Ptr msg = parsed(raw);
            msg->subject()->fromUnicodeString(text);
            QVERIFY(msg->isModified());
            msg->assemble();
            // assemble() brings the bytes in line with the headers, and with that the modified
            // flag goes away.
            QVERIFY(!msg->isModified());
            const QByteArray out = msg->rawContent();

            Message::Ptr reread = parsed(out);
            QCOMPARE(reread->subject()->asUnicodeString(), expected);
            // Splitting at LF leaves the CR on each line of a CRLF message and can give an empty
            // last piece, which is why the line end check skips empty lines.
            const QList<QByteArray> lines = reread->head().split('\n');
            for (const QByteArray &line : lines) {
                // 998 is the mail standard's limit without the line end. In the CRLF run the size
                // includes the CR, so the check is stricter by one character there.
                QVERIFY(line.size() <= 998);
                QVERIFY(!line.startsWith("Bcc:"));
                if (!line.isEmpty()) {
                    QCOMPARE(line.endsWith('\r'), crlf);
                }
                for (char ch : line) {
                    // char may be signed. Without the cast a byte such as 0xC3 would be negative
                    // and would pass as smaller than 128.
                    QVERIFY(static_cast<unsigned char>(ch) < 128);
                }
            }
            // Every other header keeps its bytes, in place; the body is untouched.
            const QByteArray nl = crlf ? "\r\n" : "\n";
            // The outer QByteArray() makes the sum a plain byte array even where Qt's string
            // builder lets + return a proxy object.
            QVERIFY(out.startsWith(QByteArray("Return-Path: <alice@example.org>" + nl + "From: Alice Example <alice@example.org>" + nl)));
            QVERIFY(out.contains(QByteArray(nl + "Date: Tue, 01 Dec 2026 10:11:12 +0530" + nl + "Message-ID: <lunch.1@example.org>" + nl)));
            QVERIFY(out.endsWith(QByteArray(nl + nl + "Shall we meet at noon?" + nl + "-- " + nl + "Alice" + nl)));
        }
    }

    // Follows one message through replacing, adding and removing headers. The steps build on each
    // other, and the last comparison holds only if everything added after the first replacement is
    // gone again.
    void setAddRemoveHeaders()
    {
        const QByteArray raw =
            "Delivered-To: a@example.org\n"
            "Subject: s\n"
            "Delivered-To: b@example.org\n"
            "X-Keep: k\n"
            "\n"
            "body\n";
        Message::Ptr msg = parsed(raw);
        // Names are compared without regard to case, and a repeated header gives one entry per
        // occurrence.
        QCOMPARE(msg->headersByType("delivered-to").size(), 2);

        Headers::Base::Ptr h = Headers::createHeader("Delivered-To");
        h->fromUnicodeString(QStringLiteral("c@example.org"));
        msg->setHeader(std::move(h));
        msg->assemble();
        // setHeader() replaces all headers of the same name: the two Delivered-To lines become
        // one, which stands where the first was.
        QCOMPARE(msg->rawContent(), QByteArray("Delivered-To: c@example.org\nSubject: s\nX-Keep: k\n\nbody\n"));

        auto generic = std::make_unique<Headers::Generic>("X-Quelby-Identity");
        generic->fromUnicodeString(QStringLiteral("42"));
        msg->setHeader(std::move(generic));
        msg->assemble();
        // A name the message does not have yet goes to the end of the head, directly before the
        // blank line.
        QVERIFY(msg->rawContent().contains("X-Keep: k\nX-Quelby-Identity: 42\n\nbody\n"));

        // A generic header under a known name is found by typed access.
        auto replyTo = std::make_unique<Headers::Generic>("reply-to");
        replyTo->fromUnicodeString(QStringLiteral("Zoë <zoe@example.com>"));
        msg->setHeader(std::move(replyTo));
        QVERIFY(msg->replyTo(false));
        // The header was stored as Generic, yet the typed accessor must give parsed mailboxes,
        // with the name separated from the address.
        QCOMPARE(msg->replyTo(false)->mailboxes().value(0), Types::Mailbox(QStringLiteral("Zoë"), "zoe@example.com"));
        QVERIFY(msg->removeHeader("Reply-To"));

        int removed = 0;
        // Each call that finds a header removes it and returns true, so the loop ends when none is
        // left. A count of 1 shows that the header was stored once and that success is not
        // reported again afterwards.
        while (msg->removeHeader("x-quelby-identity")) {
            ++removed;
        }
        QCOMPARE(removed, 1);
        QVERIFY(!msg->removeHeader("X-Not-There"));
        msg->assemble();
        // Reply-To was set and removed without an assemble() in between, so no trace of it may
        // reach the bytes.
        QCOMPARE(msg->rawContent(), QByteArray("Delivered-To: c@example.org\nSubject: s\nX-Keep: k\n\nbody\n"));

        // A header created empty by an accessor is not written.
        Message::Ptr plain = parsed(Corpus::plain);
        QVERIFY(plain->cc()->isEmpty());
        plain->assemble();
        QCOMPARE(plain->rawContent(), Corpus::plain);
    }

    void headerInHeadOnlyMessageGetsItsOwnLine()
    {
        Message::Ptr msg = parsed(Corpus::headOnlyNoNewline);
        msg->to()->addAddress("x@example.org");
        msg->assemble();
        // The head had no final newline. The writer has to add one before the new header, or the
        // result would read "only a headerTo:".
        QCOMPARE(msg->rawContent(), QByteArray("Subject: only a header\nTo: x@example.org\n"));

        Message::Ptr noSep = parsed(Corpus::noBlankLine);
        noSep->subject()->fromUnicodeString(QStringLiteral("fixed"));
        noSep->assemble();
        Message::Ptr reread = parsed(noSep->rawContent());
        QCOMPARE(reread->subject()->asUnicodeString(), QStringLiteral("fixed"));
        // The rewritten head must still end where it did before, so that the first body line is
        // not read as a header or lost.
        QCOMPARE(reread->body(), QByteArray("This line starts the body without a blank line.\nSecond body line.\n"));
    }

    void addressHeaders()
    {
        Message::Ptr msg = parsed(Corpus::plain);
        QCOMPARE(msg->to()->addresses(), (QList<QByteArray>{"bob@example.com", "jane@example.com"}));
        QCOMPARE(msg->to()->displayNames(), (QStringList{QStringLiteral("Bob"), QStringLiteral("Doe, Jane")}));
        // displayNames() gives the name without quotes, while the full text puts them back: the
        // comma in "Doe, Jane" would otherwise split the address in two.
        QCOMPARE(msg->to()->asUnicodeString(), QStringLiteral("Bob <bob@example.com>, \"Doe, Jane\" <jane@example.com>"));

        msg->to()->addAddress("zoe@example.com", QStringLiteral("Zoë Neu"));
        // Must give two mailboxes and not three, as the comma inside the quotes does not separate
        // addresses.
        const QList<Types::Mailbox> extra = Types::Mailbox::listFromUnicodeString(QStringLiteral("a@example.net, \"B, b\" <b@example.net>"));
        for (const Types::Mailbox &mb : extra) {
            msg->bcc()->addAddress(mb);
        }
        msg->from()->fromUnicodeString(QStringLiteral("Jürgen Müller <juergen@example.de>"));
        msg->assemble();

        Message::Ptr reread = parsed(msg->rawContent());
        QCOMPARE(reread->to()->addresses(), (QList<QByteArray>{"bob@example.com", "jane@example.com", "zoe@example.com"}));
        // at(2) needs a third entry, which the comparison of the addresses just above has
        // established.
        QCOMPARE(reread->to()->mailboxes().at(2).name(), QStringLiteral("Zoë Neu"));
        QCOMPARE(reread->bcc()->mailboxes(), extra);
        QCOMPARE(reread->from()->mailboxes().value(0), Types::Mailbox(QStringLiteral("Jürgen Müller"), "juergen@example.de"));

        // Groups survive a change of the list.
        Message::Ptr group = parsed("To: team: a@example.org, b@example.org;, c@example.org\n\nx\n");
        // The two members of the group and the address outside it are counted alike; the group
        // name is not an address.
        QCOMPARE(group->to()->addresses().size(), 3);
        group->to()->addAddress("d@example.org");
        group->assemble();
        // The new address goes behind the last one, outside the group, whose name, colon and
        // semicolon stay in place.
        QVERIFY(group->rawContent().startsWith("To: team: a@example.org, b@example.org;, c@example.org, d@example.org\n"));

        Message::Ptr encoded = parsed(Corpus::encodedWords);
        QCOMPARE(encoded->from()->mailboxes().value(0).name(), QStringLiteral("Jürgen Müller"));
        QCOMPARE(encoded->to()->mailboxes().value(0).name(), QStringLiteral("Jörg Krämer"));
        QCOMPARE(encoded->subject()->asUnicodeString(), QStringLiteral("Grüße aus Köln"));
    }

    void dateHeader_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<int>("offset");
        // +0530 is 5 * 3600 + 30 * 60 = 19800 seconds east of UTC.
        QTest::newRow("positive offset") << QByteArray("Tue, 01 Dec 2026 10:11:12 +0530")
                                         << QDateTime(QDate(2026, 12, 1), QTime(10, 11, 12), Qt::OffsetFromUTC, 19800) << 19800;
        // The zone in parentheses is a comment and is ignored; the offset comes from the digits,
        // -8 * 3600 = -28800.
        QTest::newRow("negative offset with comment") << QByteArray("Mon, 14 Dec 2026 23:30:00 -0800 (PST)")
                                                      << QDateTime(QDate(2026, 12, 14), QTime(23, 30), Qt::OffsetFromUTC, -28800) << -28800;
        QTest::newRow("utc") << QByteArray("1 Jan 2027 00:00:00 +0000") << QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC) << 0;
        // EDT is four hours behind UTC, so the name has to be translated into -14400 seconds.
        QTest::newRow("named zone") << QByteArray("Fri, 3 Jul 2026 08:00:00 EDT")
                                    << QDateTime(QDate(2026, 7, 3), QTime(8, 0), Qt::OffsetFromUTC, -14400) << -14400;
        // For this row and the next the expected date is invalid; dateHeader() returns before it
        // looks at the offset.
        QTest::newRow("garbage") << QByteArray("not a date") << QDateTime() << 0;
        QTest::newRow("empty") << QByteArray() << QDateTime() << 0;
    }

    void dateHeader()
    {
        QFETCH(QByteArray, value);
        QFETCH(QDateTime, expected);
        QFETCH(int, offset);
        Message::Ptr msg = parsed("Date: " + value + "\n\nx\n");
        const QDateTime dt = msg->date()->dateTime();
        QCOMPARE(dt.isValid(), expected.isValid());
        if (!expected.isValid()) {
            return;
        }
        QCOMPARE(dt, expected);
        // QDateTime compares points in time, so 10:11:12 +0530 equals 04:41:12 UTC. Only this
        // separate check notices an offset that was lost.
        QCOMPARE(dt.offsetFromUtc(), offset);

        // Written anew, the header keeps the offset.
        msg->date()->setDateTime(dt);
        msg->assemble();
        Message::Ptr reread = parsed(msg->rawContent());
        QCOMPARE(reread->date()->dateTime(), expected);
        QCOMPARE(reread->date()->dateTime().offsetFromUtc(), offset);
    }

    // The view of the body is the body itself, also after a part changed.
    void bodyViewIsTheBody()
    {
        Message::Ptr msg = parsed(Corpus::mixedWithAttachment);
        QCOMPARE(msg->bodyView().toByteArray(), msg->body());
        // No assemble() follows, so the view must show the new part body at once. The contains()
        // check rules out that view and body agree merely because both are out of date.
        msg->contents().at(1)->setBody("QUJD\n");
        QVERIFY(msg->bodyView().toByteArray().contains("QUJD\n"));
        QCOMPARE(msg->bodyView().toByteArray(), msg->body());
    }

    void childChangeKeepsTheRest()
    {
        Message::Ptr msg = parsed(Corpus::mixedWithAttachment);
        Content *text = msg->contents().at(0);
        text->contentDescription()->fromUnicodeString(QStringLiteral("Beschreibung"));
        // A change to a part marks the message around it as modified too; the caller does not have
        // to tell the parent.
        QVERIFY(msg->isModified());
        // Taken before assemble() on purpose: rawContent() has to include the pending change
        // already, and assembling must not alter the result any further.
        const QByteArray before = msg->rawContent();
        msg->assemble();
        const QByteArray out = msg->rawContent();
        QCOMPARE(out, before);
        QByteArray expected = Corpus::mixedWithAttachment;
        // The expected bytes are the source with one line inserted at the end of the part's head,
        // so a difference anywhere else fails as well. The text is plain ASCII and needs no
        // encoding.
        expected.replace("Content-Transfer-Encoding: quoted-printable\n\nHere",
                         "Content-Transfer-Encoding: quoted-printable\nContent-Description: Beschreibung\n\nHere");
        QCOMPARE(out, expected);

        // New bytes of a part reach the outer bytes too.
        Message::Ptr replaced = parsed(Corpus::mixedWithAttachment);
        replaced->contents().at(1)->setBody("QUJD\n");
        QVERIFY(replaced->isModified());
        replaced->assemble();
        // setBody() takes the body in its encoded form: "QUJD" is base64 for "ABC".
        QCOMPARE(parsed(replaced->rawContent())->contents().at(1)->decodedContent(), QByteArray("ABC"));
        // Two line breaks follow the data: the first is part of the new body, the second belongs
        // to the closing delimiter. The epilogue behind it is kept.
        QVERIFY(replaced->rawContent().endsWith("QUJD\n\n--outer-b--\nepilogue text\n"));

        // A change inside a forwarded message reaches the outer bytes.
        Message::Ptr fwd = parsed(Corpus::forwarded);
        fwd->contents().at(1)->bodyAsMessage()->subject()->fromUnicodeString(QStringLiteral("Minutes (corrected)"));
        fwd->assemble();
        // The edit passes through two levels, from the inner message to its part and on to the
        // outer message, and the Subject keeps its place between its neighbours.
        QVERIFY(fwd->rawContent().contains("From: grace@example.com\nSubject: Minutes (corrected)\nContent-Type"));

        // An encapsulated message stored in base64 is read decoded and written
        // back in base64.
        const QByteArray inner = "Subject: inside\n\nhello\n";
        const QByteArray wrapped = "Content-Type: multipart/mixed; boundary=w\n\n--w\nContent-Type: message/rfc822\n"
                                   "Content-Transfer-Encoding: base64\n\n"
            + inner.toBase64() + "\n--w--\n";
        Message::Ptr b64 = parsed(wrapped);
        Message *encapsulated = b64->contents().at(0)->bodyAsMessage();
        QVERIFY(encapsulated);
        QCOMPARE(encapsulated->subject()->asUnicodeString(), QStringLiteral("inside"));
        encapsulated->subject()->fromUnicodeString(QStringLiteral("still inside"));
        b64->assemble();
        Message::Ptr rereadB64 = parsed(b64->rawContent());
        QCOMPARE(rereadB64->contents().at(0)->bodyAsMessage()->subject()->asUnicodeString(), QStringLiteral("still inside"));
        // Here the final newline belongs to the text, because it was inside the base64 data and
        // not in front of a delimiter.
        QCOMPARE(rereadB64->contents().at(0)->bodyAsMessage()->decodedText(), QStringLiteral("hello\n"));
    }

    void frozenContentKeepsItsBytes()
    {
        // The pipe-through flow: replace the content, freeze, parse, then put a
        // vanished header back.
        Message::Ptr msg = parsed(Corpus::plain);
        const QByteArray output = "Subject: rewritten\n\nnew body\n";
        msg->setContent(output);
        // Freezing comes after the new content is set and before parse(), so the header added
        // below meets content that is already frozen.
        msg->setFrozen(true);
        msg->parse();
        QVERIFY(!msg->headerByType("X-UID"));
        auto uid = std::make_unique<Headers::Generic>("X-UID");
        uid->fromUnicodeString(QStringLiteral("1234"));
        msg->setHeader(std::move(uid));
        msg->assemble();
        // While frozen, assemble() leaves the bytes alone, although a header has been set.
        QCOMPARE(msg->encodedContent(), output);
        msg->setFrozen(false);
        msg->assemble();
        // The header set during the freeze was not dropped, just held back: the first assemble()
        // after thawing writes it.
        QCOMPARE(msg->encodedContent(), QByteArray("Subject: rewritten\nX-UID: 1234\n\nnew body\n"));
    }

    void decodedText_data()
    {
        QTest::addColumn<QByteArray>("contentHeaders");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // "=FC", "=DF" and "=F6" are the Latin-1 bytes for ü, ß and ö. The "=" at the line end is
        // a soft break that vanishes, so the space starting the next line is the only gap between
        // the words.
        QTest::newRow("latin-1 qp") << QByteArray("Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n")
                                    << QByteArray("Gr=FC=DFe=\n aus K=F6ln") << QStringLiteral("Grüße aus Köln");
        QTest::newRow("utf-8 base64") << QByteArray("Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: base64\n")
                                      << QByteArray("R3LDvMOfZQ==\n") << QStringLiteral("Grüße");
        // Byte 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so the
        // two charsets must not be treated as one.
        QTest::newRow("windows-1252") << QByteArray("Content-Type: text/plain; charset=windows-1252\n") << QByteArray("\x80 5")
                                      << QStringLiteral("€ 5");
        // An unknown charset name does not make the text unreadable: bytes that are valid UTF-8
        // are read as such.
        QTest::newRow("unknown charset, utf-8 bytes") << QByteArray("Content-Type: text/plain; charset=x-nonsense\n")
                                                      << QByteArray("\xc3\xa4") << QStringLiteral("ä");
        // A lone 0xE4 is not valid UTF-8, so here the fallback is Latin-1.
        QTest::newRow("no charset, latin-1 bytes") << QByteArray() << QByteArray("\xe4") << QStringLiteral("ä");
        // The leading ")" encodes the line length, 41 - 32 = 9 bytes, which is "hello uu" and its
        // newline. The line with the backquote has length zero and ends the data.
        QTest::newRow("uuencode") << QByteArray("Content-Transfer-Encoding: x-uuencode\n")
                                  << QByteArray("begin 644 f.txt\n):&5L;&\\@=74*\n`\nend\n") << QStringLiteral("hello uu\n");
        QTest::newRow("uppercase encoding name") << QByteArray("Content-Transfer-Encoding: BASE64\n") << QByteArray("aGk=")
                                                 << QStringLiteral("hi");
    }

    void decodedText()
    {
        QFETCH(QByteArray, contentHeaders);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Each non-empty contentHeaders value ends in a newline, so the added one makes the blank
        // line before the body. With no content headers it directly follows the Subject line.
        Message::Ptr msg = parsed("Subject: t\n" + contentHeaders + "\n" + body);
        QCOMPARE(msg->decodedText(), expected);
    }

    // Bodies cut short by writers that leave out the final "=" padding keep
    // their last bytes.
    void base64Body_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("padded") << QByteArray("aGVsbG8gd29ybGQ=\n") << QByteArray("hello world");
        // The last three characters, "bGQ", carry 18 bits, enough for the two bytes "ld".
        QTest::newRow("one padding character missing") << QByteArray("aGVsbG8gd29ybGQ") << QByteArray("hello world");
        QTest::newRow("one missing, line end after it") << QByteArray("aGVsbG8gd29ybGQ\n") << QByteArray("hello world");
        // Here two characters remain, "bA". Their 12 bits hold one byte, "l", and the line ends
        // behind them do not count.
        QTest::newRow("two padding characters missing") << QByteArray("aGVsbG8gd29ybA\n\n") << QByteArray("hello worl");
        QTest::newRow("half the padding there") << QByteArray("aGVsbG8gd29ybA=\n") << QByteArray("hello worl");
        QTest::newRow("no padding needed") << QByteArray("aGVsbG8g\nd29y\n") << QByteArray("hello wor");
        QTest::newRow("unpadded over lines") << QByteArray("aGVsbG8g\r\nd29ybGQ\r\n") << QByteArray("hello world");
        // "bGQh" completes "ld!", and the "I" left over has just 6 bits, too few for a byte.
        QTest::newRow("lone last character carries no byte") << QByteArray("aGVsbG8gd29ybGQhI") << QByteArray("hello world!");
        // Padding ends the data: "YQ==" gives "a", and the "Yg" behind it, which would be "b", is
        // not decoded.
        QTest::newRow("text after the padding is ignored") << QByteArray("YQ==\nYg\n") << QByteArray("a");
    }

    void base64Body()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, decoded);
        Message::Ptr msg = parsed("Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n" + body);
        QCOMPARE(msg->decodedContent(), decoded);
    }

    void textBodyRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("hello\nworld\n");
        QTest::newRow("unicode") << QStringLiteral("Grüße 会议 🎉\nzweite Zeile\n");
        // 3000 characters in one line cannot be sent as they are; the body needs a transfer
        // encoding that breaks lines and restores the text on reading.
        QTest::newRow("long line") << QStringLiteral("y").repeated(3000);
    }

    void textBodyRoundTrip()
    {
        QFETCH(QString, text);
        // Built from nothing, without setContent() or parse(), to show that a message can also be
        // composed from an empty object.
        Message msg;
        msg.subject()->fromUnicodeString(QStringLiteral("t"));
        msg.fromUnicodeString(text);
        msg.assemble();
        Message::Ptr reread = parsed(msg.encodedContent());
        QCOMPARE(reread->decodedText(), text);
        for (const QByteArray &line : reread->encodedContent().split('\n')) {
            QVERIFY(line.size() <= 998);
        }
    }

    void appendContentMakesMultipart()
    {
        // The literal is split before "e" because e is a hex digit: in one piece, "\x9fe" would be
        // read as a single escape.
        Message::Ptr msg = parsed("Subject: s\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\nGr\xc3\xbc\xc3\x9f" "e\n");
        auto attachment = std::make_unique<Content>();
        attachment->contentType()->setMimeType("application/octet-stream");
        attachment->contentDisposition()->setDisposition(Headers::CDattachment);
        attachment->contentDisposition()->setFilename(QStringLiteral("daten ä.bin"));
        attachment->contentTransferEncoding()->setEncoding(Headers::CEbase64);
        // The encoding set above only declares the form of the body; the bytes handed over must
        // already be base64. "AAEC" stands for 00 01 02.
        attachment->setBody("AAEC\n");
        // The message takes ownership, and the local pointer is empty from here on.
        msg->appendContent(std::move(attachment));
        msg->assemble();

        Message::Ptr reread = parsed(msg->rawContent());
        QCOMPARE(reread->subject()->asUnicodeString(), QStringLiteral("s"));
        QVERIFY(reread->contentType()->isMimeType("multipart/mixed"));
        const QList<Content *> parts = reread->contents();
        QCOMPARE(parts.size(), 2);
        // The former body became the first part and still decodes correctly, so its charset and
        // transfer encoding moved along with it, while the Subject stayed on the outer message.
        QCOMPARE(parts[0]->decodedText(), QStringLiteral("Grüße\n"));
        QCOMPARE(parts[1]->contentDisposition()->filename(), QStringLiteral("daten ä.bin"));
        // The length is given explicitly because the data starts with a NUL byte, where a plain C
        // string would end.
        QCOMPARE(parts[1]->decodedContent(), QByteArray("\x00\x01\x02", 3));
        QVERIFY(hasAttachment(reread));

        // Ownership goes back to the caller and the part loses its parent. The pointer in parts[1]
        // now depends on the lifetime of "taken".
        std::unique_ptr<Content> taken = reread->takeContent(parts[1]);
        QVERIFY(taken);
        QVERIFY(!taken->parent());
        reread->assemble();
        // The message remains a multipart with one part; it is not folded back into a single body.
        QCOMPARE(parsed(reread->rawContent())->contents().size(), 1);
    }

    void rebuildFromHeadersOfTwoSources()
    {
        // The shape of turning a decrypted part back into a message: the body
        // and content headers of the part under the envelope of the original.
        Message::Ptr source = parsed(Corpus::plain);
        Content part;
        part.setContent("Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\nPGI+aGk8L2I+\n");
        part.parse();

        Message::Ptr result = std::make_shared<Message>();
        // body() is the still encoded base64 text, so it fits only together with the part's own
        // Content-Transfer-Encoding, which is copied below.
        result->setBody(part.body());
        result->parse();
        for (const Headers::Base *h : source->headers()) {
            // The content headers describe the body, and the body comes from the part. Copying
            // those of the source as well would give two Content-Type headers and might decode the
            // body the wrong way.
            if (h->is("Content-Type") || h->is("Content-Transfer-Encoding") || h->is("Content-Disposition")) {
                continue;
            }
            Headers::Base::Ptr copy = Headers::createHeader(h->type());
            // The copy is made from the encoded 7-bit form, so it does not depend on decoding and
            // encoding the value again.
            copy->from7BitString(h->as7BitString(false));
            result->appendHeader(std::move(copy));
        }
        for (const Headers::Base *h : part.headers()) {
            Headers::Base::Ptr copy = Headers::createHeader(h->type());
            copy->from7BitString(h->as7BitString(false));
            result->appendHeader(std::move(copy));
        }
        result->assemble();
        // Parsing after assemble() makes the checks below work on what was written and not on the
        // header objects just appended.
        result->parse();
        QCOMPARE(result->subject()->asUnicodeString(), QStringLiteral("Lunch on Friday?"));
        QCOMPARE(result->from()->asUnicodeString(), QStringLiteral("Alice Example <alice@example.org>"));
        QCOMPARE(result->contentType()->mimeType(), QByteArray("text/html"));
        QCOMPARE(result->decodedText(), QStringLiteral("<b>hi</b>"));
        QCOMPARE(result->headersByType("Content-Type").size(), 1);
    }

    void encryptionAndAttachments_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<bool>("attachment");
        QTest::newRow("plain") << Corpus::plain << false << false;
        QTest::newRow("mixed with pdf") << Corpus::mixedWithAttachment << false << true;
        QTest::newRow("inline image only") << Corpus::nestedAlternative << false << false;
        QTest::newRow("forwarded message") << Corpus::forwarded << false << true;
        QTest::newRow("rfc 2231 names") << Corpus::rfc2231 << false << true;
        // The second part has a file name, but it is the encrypted data itself and must not be
        // reported as an attachment.
        QTest::newRow("pgp/mime") << QByteArray(
            "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=x\n\n"
            "--x\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n"
            "--x\nContent-Type: application/octet-stream; name=\"encrypted.asc\"\n\n-----BEGIN PGP MESSAGE-----\n--x--\n")
                                  << true << false;
        QTest::newRow("s/mime enveloped") << QByteArray("Content-Type: application/pkcs7-mime; smime-type=enveloped-data; name=smime.p7m\n\nMIAG\n")
                                          << true << true;
        // Same MIME type as the row above; only the smime-type parameter tells signed from
        // encrypted data.
        QTest::newRow("s/mime opaque signed") << QByteArray("Content-Type: application/pkcs7-mime; smime-type=signed-data; name=smime.p7m\n\nMIAG\n")
                                              << false << true;
        // isEncrypted() is expected to go by the MIME structure, so armoured text in a plain body
        // does not count.
        QTest::newRow("inline pgp") << QByteArray("Content-Type: text/plain\n\n-----BEGIN PGP MESSAGE-----\nabc\n-----END PGP MESSAGE-----\n")
                                    << false << false;
        // The signature part has a name as well, yet it belongs to the signing and is not an
        // attachment.
        QTest::newRow("signed with signature part") << QByteArray(
            "Content-Type: multipart/signed; protocol=\"application/pgp-signature\"; boundary=s\n\n"
            "--s\nContent-Type: text/plain\n\nsigned text\n"
            "--s\nContent-Type: application/pgp-signature; name=\"signature.asc\"\n\nsig\n--s--\n")
                                                    << false << false;
        // The message itself is the attachment here, so the test for one must not look at child
        // parts alone.
        QTest::newRow("single part attachment") << QByteArray("Content-Type: application/zip\nContent-Disposition: attachment\n\nPK\n")
                                                << false << true;
    }

    void encryptionAndAttachments()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, encrypted);
        QFETCH(bool, attachment);
        Message::Ptr msg = parsed(raw);
        QCOMPARE(isEncrypted(msg), encrypted);
        QCOMPARE(hasAttachment(msg), attachment);
        // Both helpers accept a null message and answer false, so callers need no check of their
        // own.
        QVERIFY(!isEncrypted(Message::Ptr()));
        QVERIFY(!hasAttachment(Message::Ptr()));
    }

    void mimeTypeOfMessages()
    {
        // Called without an object: the type is a property of the class and not of a particular
        // message.
        QCOMPARE(Message::mimeType(), QStringLiteral("message/rfc822"));
    }
};

TRAVIK_TEST_GUILESS_MAIN(MessageTest)

#include "messagetest.moc"
