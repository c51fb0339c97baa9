/*
 * Checks how CryptoUtils classifies mail parts, decrypts messages and rebuilds a message around
 * the decrypted part. The inputs range from short literals to mail built with keys created at
 * set-up. The set-up step stores one raw message per case under a name, and the data functions
 * later fetch it by that name. Each test parses its own object from the raw bytes, so no parsed
 * state passes from one row to the next. The order of the tests matters: the last one deletes the
 * secret keys that decryption in the earlier ones depends on.
 */
#include "kernel/cryptoutils.h"

#include "support/gpghome.h"
#include "support/testenvironment.h"

#include "zvmime/message.h"

#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;
using namespace Travik;

namespace
{
// Returns a shared pointer because decryptMessage() and assembleMessage() are called with one.
// setContent() only hands over the raw bytes; parse() has to follow before headers and child parts
// can be queried.
std::shared_ptr<ZvMime::Message> parsed(const QByteArray &raw)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent(raw);
    message->parse();
    return message;
}

// Same two steps for a bare part. The caller owns the result and passes get() to the functions
// under test, so it has to keep the pointer alive during the call.
std::unique_ptr<ZvMime::Content> part(const QByteArray &raw)
{
    auto content = std::make_unique<ZvMime::Content>();
    content->setContent(raw);
    content->parse();
    return content;
}

// The umlauts and the sharp s have different bytes in UTF-8 and Latin-1, so text decoded with the
// wrong charset no longer equals this string. Plain ASCII text would hide such a mistake.
const QString kGreeting = u"Grüße aus Köln"_s;
}

// Qt Test runs the private slots in the order of their declaration on one object. The members
// therefore carry over from slot to slot, and moving a slot can change what it finds there.
class CryptoUtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        mHome = std::make_unique<TravikTest::GpgHome>();
        // The keys have to exist before the messages below are built, since those are made through
        // mHome. A failure here ends the run with the helper's own error text.
        QVERIFY2(mHome->createKeys(), qPrintable(mHome->errorString()));

        using Home = TravikTest::GpgHome;
        const QByteArray text = Home::textEntity(kGreeting);
        const QByteArray withAttachment = Home::textWithAttachmentEntity(kGreeting);
        const QByteArray pgpMime = mHome->pgpMimeMessage(text);
        // The keys of this map double as row names in realMessages_data() and
        // decryptWithoutKey_data(), so renaming an entry means renaming it there too.
        mMessages = {
            {"plain", Home::plainMessage(text)},
            {"plain with attachment", Home::plainMessage(withAttachment)},
            {"PGP/MIME", pgpMime},
            {"PGP/MIME with attachment", mHome->pgpMimeMessage(withAttachment)},
            {"inline PGP signed", mHome->inlinePgpMessage(kGreeting.toUtf8())},
            {"inline PGP unsigned", mHome->inlinePgpMessage(kGreeting.toUtf8(), "us-ascii", false)},
            {"inline PGP Latin-1", mHome->inlinePgpMessage(kGreeting.toLatin1(), "iso-8859-1")},
            // The armour names the charset of the text it holds.
            {"inline PGP armour charset",
             mHome->inlinePgpMessage(kGreeting.toLatin1(), "us-ascii")
                 .replace("-----BEGIN PGP MESSAGE-----\n", "-----BEGIN PGP MESSAGE-----\nCharset: ISO-8859-15\n")},
            {"S/MIME enveloped", mHome->smimeEnvelopedMessage(text)},
            {"S/MIME enveloped with attachment", mHome->smimeEnvelopedMessage(withAttachment)},
            {"S/MIME opaque-signed", mHome->smimeOpaqueSignedMessage(text)},
            // A stray S/MIME part after the OpenPGP ones: the first qualifying child decides.
            {"PGP/MIME then pkcs7-mime",
             QByteArray(pgpMime).replace("--=-pgp-boundary--\n",
                                         "--=-pgp-boundary\nContent-Type: application/pkcs7-mime; smime-type=enveloped-data\n"
                                         "Content-Transfer-Encoding: base64\n\nAAAA\n--=-pgp-boundary--\n")},
            {"multipart/encrypted of text parts",
             Home::defaultHeaders()
                 + "Content-Type: multipart/encrypted; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\none\n--b\n"
                   "Content-Type: text/plain\n\ntwo\n--b--\n"},
        };
        // An empty value means that a message could not be built. Catching it here names the
        // message; later it would only show up as a puzzling result. The entries derived with
        // replace() are covered as well, because replacing in an empty array leaves it empty.
        for (auto it = mMessages.cbegin(); it != mMessages.cend(); ++it) {
            QVERIFY2(!it.value().isEmpty(), it.key().constData());
        }
    }

    void cleanupTestCase()
    {
        mHome.reset();
    }

    // The rows fix the rule that only white space may precede the marker and that the marker has
    // to be complete. Any other leading text, even a hyphen and a blank, makes the answer false.
    void isInlinePGP_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expected");
        QTest::addRow("marker at start") << QByteArray("-----BEGIN PGP MESSAGE-----\n\nabc\n") << true;
        QTest::addRow("after line feed, blanks and tab") << QByteArray("\n  \t-----BEGIN PGP MESSAGE-----\n") << true;
        QTest::addRow("after carriage returns, form feed, vertical tab") << QByteArray("\r\n\f\v-----BEGIN PGP MESSAGE-----") << true;
        QTest::addRow("hyphen and blank before the marker") << QByteArray("- -----BEGIN PGP MESSAGE-----\n") << false;
        QTest::addRow("text before the marker") << QByteArray("Hello\n-----BEGIN PGP MESSAGE-----\n") << false;
        // Only four of the five closing hyphens are present, so a test for a shorter prefix would
        // wrongly accept this body.
        QTest::addRow("truncated marker") << QByteArray("  -----BEGIN PGP MESSAGE----") << false;
        QTest::addRow("signed text is no message") << QByteArray("-----BEGIN PGP SIGNED MESSAGE-----\n") << false;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("white space only") << QByteArray(" \n\t\r\n") << false;
    }

    void isInlinePGP()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, expected);
        // The blank line ends the header, so everything in body belongs to the part. A row that
        // starts with a line feed thus really has an empty first line in its body.
        const auto content = part("Content-Type: text/plain\n\n" + body);
        QCOMPARE(CryptoUtils::isInlinePGP(content.get()), expected);
    }

    void isInlinePGPLooksAtThePartOnly()
    {
        const auto message = parsed("Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
                                    "-----BEGIN PGP MESSAGE-----\n\nxx\n-----END PGP MESSAGE-----\n--b--\n");
        // The body of the outer message starts with the boundary line, and the marker starts the
        // body of its only child. The answer has to be false for the container and true for the
        // child, which shows that the function does not descend.
        QVERIFY(!CryptoUtils::isInlinePGP(message.get()));
        QVERIFY(CryptoUtils::isInlinePGP(message->contents().value(0)));
    }

    // The second and third columns hold the answers of isPGP() with its flag off and on. They
    // differ in the octet-stream row alone: that type counts as OpenPGP only when the caller asks
    // for it.
    void isPGPAndIsSMIME_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("pgp");
        QTest::addColumn<bool>("pgpWithOctetStream");
        QTest::addColumn<bool>("smime");
        QTest::addRow("no content type") << QByteArray("Subject: x\n") << false << false << false;
        QTest::addRow("pgp-encrypted") << QByteArray("Content-Type: application/pgp-encrypted\n") << true << true << false;
        QTest::addRow("multipart/encrypted") << QByteArray("Content-Type: multipart/encrypted; boundary=b\n") << true << true << false;
        QTest::addRow("octet-stream") << QByteArray("Content-Type: application/octet-stream\n") << false << true << false;
        QTest::addRow("text/plain") << QByteArray("Content-Type: text/plain\n") << false << false << false;
        QTest::addRow("pkcs7-mime enveloped")
            << QByteArray("Content-Type: application/pkcs7-mime; smime-type=enveloped-data\n") << false << false << true;
        // A missing smime-type still counts as S/MIME encryption, while signed-data,
        // compressed-data and certs-only rule it out.
        QTest::addRow("x-pkcs7-mime without smime-type") << QByteArray("Content-Type: application/x-pkcs7-mime\n") << false << false << true;
        QTest::addRow("pkcs7-mime signed-data")
            << QByteArray("Content-Type: application/pkcs7-mime; smime-type=signed-data\n") << false << false << false;
        // Parameter values may be quoted and in any case, so this has to give the same answer as
        // the plain signed-data row above.
        QTest::addRow("pkcs7-mime signed-data, quoted and upper case")
            << QByteArray("Content-Type: application/pkcs7-mime; smime-type=\"Signed-Data\"\n") << false << false << false;
        QTest::addRow("pkcs7-mime compressed-data")
            << QByteArray("Content-Type: application/pkcs7-mime; smime-type=compressed-data\n") << false << false << false;
        QTest::addRow("pkcs7-mime certs-only")
            << QByteArray("Content-Type: application/pkcs7-mime; smime-type=certs-only\n") << false << false << false;
    }

    void isPGPAndIsSMIME()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, pgp);
        QFETCH(bool, pgpWithOctetStream);
        QFETCH(bool, smime);
        // Each head already ends its last line, so the extra line feed forms the blank line
        // between header and body.
        const auto content = part(head + "\nbody\n");
        QCOMPARE(CryptoUtils::isPGP(content.get(), false), pgp);
        QCOMPARE(CryptoUtils::isPGP(content.get(), true), pgpWithOctetStream);
        QCOMPARE(CryptoUtils::isSMIME(content.get()), smime);
    }

    void realMessages_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QByteArray>("decryptedType");
        QTest::addColumn<QByteArray>("decryptedCharset");

        // The name serves as row tag and as map key. It has to match an entry of mMessages
        // exactly, because value() returns an empty array for an unknown key instead of failing.
        // Rows that are not encrypted leave type and charset empty, as the test returns before
        // using them.
        auto row = [this](const char *name, bool encrypted, const QByteArray &type = QByteArray(), const QByteArray &charset = QByteArray()) {
            QTest::newRow(name) << mMessages.value(name) << encrypted << type << charset;
        };
        row("plain", false);
        row("plain with attachment", false);
        row("PGP/MIME", true, "text/plain", "utf-8");
        // No charset is given for multipart results; for them the test checks the two children
        // instead.
        row("PGP/MIME with attachment", true, "multipart/mixed");
        row("inline PGP signed", true, "text/plain", "utf-8");
        row("inline PGP unsigned", true, "text/plain", "utf-8");
        row("inline PGP Latin-1", true, "text/plain", "iso-8859-1");
        // The part is built with us-ascii, but its armour carries the line Charset: ISO-8859-15.
        // Expecting iso-8859-15 means that the armour line wins over the charset of the part.
        row("inline PGP armour charset", true, "text/plain", "iso-8859-15");
        row("S/MIME enveloped", true, "text/plain", "utf-8");
        row("S/MIME enveloped with attachment", true, "multipart/mixed");
        row("S/MIME opaque-signed", false);
        row("PGP/MIME then pkcs7-mime", true, "text/plain", "utf-8");
        row("multipart/encrypted of text parts", false);
    }

    void realMessages()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, encrypted);
        QFETCH(QByteArray, decryptedType);
        QFETCH(QByteArray, decryptedCharset);

        const auto message = parsed(raw);
        if (QByteArray(QTest::currentDataTag()) != "multipart/encrypted of text parts") {
            // The MIME library calls any multipart/encrypted encrypted; decryption finds nothing to decrypt.
            QCOMPARE(CryptoUtils::isEncrypted(message.get()), encrypted);
        }

        // Starts as the opposite of the expected value, so the comparison passes only if
        // decryptMessage() really sets it. For an encrypted row it goes in as false and has to
        // come back true.
        bool wasEncrypted = !encrypted;
        const auto decrypted = CryptoUtils::decryptMessage(message, wasEncrypted);
        QCOMPARE(wasEncrypted, encrypted);
        if (!encrypted) {
            QVERIFY(!decrypted);
            return;
        }
        QVERIFY(decrypted);
        QVERIFY(!CryptoUtils::isEncrypted(decrypted.get()));
        // The envelope stays, the MIME structure comes from the decrypted data.
        QCOMPARE(decrypted->subject(false)->asUnicodeString(), u"Crypto test"_s);
        QCOMPARE(decrypted->from(false)->asUnicodeString(), u"Alice Sender <alice@example.org>"_s);
        QCOMPARE(decrypted->messageID(false)->identifier(), QByteArray("crypto-test@example.org"));
        // A second Content-Type would mean that the one of the encrypted wrapper was kept beside
        // the one of the decrypted data.
        QCOMPARE(decrypted->headersByType("Content-Type").size(), 1);
        QCOMPARE(decrypted->contentType(false)->mimeType(), decryptedType);
        // A single text part has to come out without Content-Disposition. For multipart results
        // the condition holds whatever the header says.
        QVERIFY(!decrypted->hasHeader("Content-Disposition") || decryptedType != "text/plain");

        // Stored and read back, the text is intact.
        const auto stored = parsed(decrypted->encodedContent());
        // Points into stored, which has to outlive it. For a single part the message itself holds
        // the text; for multipart/mixed the pointer moves to the first child.
        const ZvMime::Content *textPart = stored.get();
        if (decryptedType == "multipart/mixed") {
            QCOMPARE(stored->contents().size(), 2);
            textPart = stored->contents().at(0);
            QCOMPARE(stored->contents().at(1)->contentDisposition(false)->filename(), u"report.pdf"_s);
        } else {
            QCOMPARE(stored->contentType(false)->charset(), decryptedCharset);
        }
        QCOMPARE(textPart->decodedText(true, true), kGreeting);
    }

    void assembleMessageTakesStructureFromThePart()
    {
        const auto source = parsed("From: a@example.org\nSubject: Hello\nContent-Type: application/pkcs7-mime; smime-type=enveloped-data\n"
                                   "Content-Disposition: attachment; filename=smime.p7m\nContent-Transfer-Encoding: base64\n"
                                   "X-Extra: kept\n\nAAAA\n");
        const auto inner = part("Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n"
                                "X-Inner: dropped\n\n<p>Hi</p>\n");
        // Of the six source headers, the three that describe the content are dropped and From,
        // Subject and X-Extra stay. The part adds its Content-Type and transfer encoding but not
        // X-Inner, which gives the five names compared below.
        const auto result = CryptoUtils::assembleMessage(source, inner.get());
        QVERIFY(result);
        QCOMPARE(result->subject(false)->asUnicodeString(), u"Hello"_s);
        QCOMPARE(result->from(false)->asUnicodeString(), u"a@example.org"_s);
        QCOMPARE(result->contentType(false)->mimeType(), QByteArray("text/html"));
        QCOMPARE(result->contentTransferEncoding(false)->encoding(), ZvMime::Headers::CEquPr);
        QVERIFY(!result->hasHeader("Content-Disposition"));
        QVERIFY(result->hasHeader("X-Extra"));
        QVERIFY(!result->hasHeader("X-Inner"));
        QCOMPARE(result->body(), QByteArray("<p>Hi</p>\n"));
        // Source headers first, in their order, then the part's content headers.
        QList<QByteArray> names;
        for (const ZvMime::Headers::Base *header : result->headers()) {
            // Lower case keeps the comparison about presence and order, independent of how the
            // names are spelled.
            names << QByteArray(header->type()).toLower();
        }
        QCOMPARE(names, (QList<QByteArray>{"from", "subject", "x-extra", "content-type", "content-transfer-encoding"}));
        // The source is left alone.
        QVERIFY(source->hasHeader("Content-Disposition"));
    }

    void copyHeaderAndContentHeaders()
    {
        // The source spells the name Content-type, so the lookup below also relies on header names
        // being matched without regard to case.
        const auto source = parsed("Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\nContent-type: text/plain\nContent-Description: x\n\nbody\n");
        QVERIFY(CryptoUtils::isContentHeader(source->headerByType("Content-Type")));
        // The prefix Content- is not enough: this header does not count as a content header.
        QVERIFY(!CryptoUtils::isContentHeader(source->headerByType("Content-Description")));
        QVERIFY(!CryptoUtils::isContentHeader(source->headerByType("Subject")));

        auto target = std::make_shared<ZvMime::Message>();
        CryptoUtils::copyHeader(source->headerByType("Subject"), target);
        // The bytes C3 BC and C3 9F of the encoded word are the UTF-8 forms of ü and ß, so the
        // copied header has to decode to the same word.
        QCOMPARE(target->subject(false)->asUnicodeString(), u"Grüße"_s);
    }

    // Runs last: removes the secret keys, as on a machine without them.
    void decryptWithoutKey_data()
    {
        QTest::addColumn<QByteArray>("raw");
        for (const char *name : {"PGP/MIME", "PGP/MIME with attachment", "inline PGP signed", "inline PGP unsigned", "S/MIME enveloped",
                                 "S/MIME enveloped with attachment"}) {
            QTest::newRow(name) << mMessages.value(name);
        }
    }

    void decryptWithoutKey()
    {
        QFETCH(QByteArray, raw);
        // The function runs once per row, but the keys can be removed only once. The flag is set
        // after success, so a failed removal is tried again in the next row.
        if (!mKeysRemoved) {
            QVERIFY(mHome->removeSecretKeys());
            mKeysRemoved = true;
        }
        const auto message = parsed(raw);
        // The expected warning is consumed here once, and the row fails if it never comes. Qt Test
        // looks at ignored messages first, so the catch-all on the next line fails the row only
        // for additional warnings.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to decrypt: "_s));
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        bool wasEncrypted = false;
        QVERIFY(!CryptoUtils::decryptMessage(message, wasEncrypted));
        // The null result alone would look the same as for a plain message. This flag tells the
        // caller that the message was encrypted and could not be opened.
        QVERIFY(wasEncrypted);
        QVERIFY(CryptoUtils::isEncrypted(message.get()));
    }

private:
    std::unique_ptr<TravikTest::GpgHome> mHome;
    // Raw messages by row name, filled once in initTestCase() and only read afterwards.
    QMap<QByteArray, QByteArray> mMessages;
    bool mKeysRemoved = false;
};

TRAVIK_TEST_GUILESS_MAIN(CryptoUtilsTest)

#include "cryptoutilstest.moc"
