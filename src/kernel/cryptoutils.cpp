/*
 * Recognises encrypted mail and builds a decrypted message from it. decryptMessage() picks OpenPGP
 * or S/MIME from the content type, or else looks for inline armour, runs the crypto job and waits
 * for it, and wraps the result in a content part. assembleMessage() then joins that part's body
 * and content headers with the remaining headers of the source. A null result has two meanings,
 * which wasEncrypted tells apart: false when nothing to decrypt was found, true when decryption
 * was tried and failed.
 */
#include "kernel/cryptoutils.h"

#include "kernel/travik_debug.h"

#include "qgpgme/qgpgmeprotocol.h"
#include "zvmime/message.h"
#include "zvmime/util.h"

#include <QStringDecoder>

using namespace Travik;

namespace
{
const QByteArray kArmourMarker = QByteArrayLiteral("-----BEGIN PGP MESSAGE-----");

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArray smimeType(const ZvMime::Headers::ContentType *contentType)
{
    return contentType->parameter("smime-type").toLatin1().trimmed().toLower();
}

// The value of an armour header ("Charset: ISO-8859-1") of the first armoured
// block in data; empty when there is none.
QByteArray armourHeader(const QByteArray &data, const QByteArray &name)
{
    const qsizetype start = data.indexOf(kArmourMarker);
    if (start < 0) {
        return QByteArray();
    }
    const QList<QByteArray> lines = data.mid(start).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty()) {
            break; // the armour headers end at the first blank line
        }
        // For "Charset: ISO-8859-1" the colon is at 7: the first seven characters are the name,
        // and the text from 8 on, trimmed, is the value. A line that starts with a colon has no
        // name and is passed over.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return QByteArray();
}

bool isAscii(const QByteArray &text)
{
    for (const char c : text) {
        // Where char is signed, the byte 0xE4 is negative and would never reach 0x80 without the
        // cast.
        if (uchar(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isValidUtf8(const QByteArray &text)
{
    // Stateless makes a sequence cut off at the end of the text an error, instead of keeping it
    // for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object; turning it into a QString is what runs the conversion, so
    // hasError() has no answer before this line.
    const QString decoded = decoder.decode(text);
    return !decoder.hasError();
}

// The charset to declare for inline-decrypted text: the one the armour names,
// else what the bytes show (ASCII, UTF-8), else the charset the original part
// declared, else Latin-1.
QByteArray charsetOfDecryptedText(const QByteArray &plainText, const QByteArray &armouredInput, const ZvMime::Content *source)
{
    const QByteArray armourCharset = armourHeader(armouredInput, "Charset");
    if (!armourCharset.isEmpty()) {
        return armourCharset.toLower();
    }
    if (isAscii(plainText)) {
        return QByteArrayLiteral("us-ascii");
    }
    if (isValidUtf8(plainText)) {
        return QByteArrayLiteral("utf-8");
    }
    const ZvMime::Headers::ContentType *contentType = source->contentType(false);
    const QByteArray declared = contentType ? contentType->charset().toLower() : QByteArray();
    // The tests above have already ruled out ASCII and UTF-8 for these bytes, so a source that
    // declares either is not believed. A lone 0xE4 from a part declared us-ascii ends up as
    // iso-8859-1, which has a character for that byte.
    if (!declared.isEmpty() && declared != "us-ascii" && declared != "utf-8") {
        return declared;
    }
    return QByteArrayLiteral("iso-8859-1");
}
}

// Only white space may come before the marker: a body that opens with a greeting and has the
// armour further down is not recognised. An empty or blank body gives false.
bool CryptoUtils::isInlinePGP(const ZvMime::Content *part)
{
    const QByteArray body = part->body();
    qsizetype i = 0;
    while (i < body.size() && isWhiteSpace(body.at(i))) {
        ++i;
    }
    return i < body.size() && QByteArrayView(body).sliced(i).startsWith(kArmourMarker);
}

bool CryptoUtils::isPGP(const ZvMime::Content *part, bool allowOctetStream)
{
    const ZvMime::Headers::ContentType *contentType = part->contentType(false);
    if (!contentType) {
        return false;
    }
    // The subtype "encrypted" also covers multipart/encrypted, which is why decryptMessage() tests
    // for the multipart before it calls this on the message itself.
    if (contentType->isSubtype("pgp-encrypted") || contentType->isSubtype("encrypted")) {
        return true;
    }
    // An octet-stream can be any attachment, so it counts only when the caller knows that it sits
    // inside a multipart/encrypted.
    return allowOctetStream && contentType->isMimeType("application/octet-stream");
}

bool CryptoUtils::isSMIME(const ZvMime::Content *part)
{
    const ZvMime::Headers::ContentType *contentType = part->contentType(false);
    if (!contentType || !(contentType->isSubtype("pkcs7-mime") || contentType->isSubtype("x-pkcs7-mime"))) {
        return false;
    }
    // Opaque signatures, bare certificate lists and compressed data hold
    // readable content: they are not encrypted and cannot be decrypted.
    const QByteArray type = smimeType(contentType);
    // Everything but these three counts as encrypted, including an empty or unknown smime-type.
    return type != "signed-data" && type != "certs-only" && type != "compressed-data";
}

bool CryptoUtils::isEncrypted(const ZvMime::Message *message)
{
    if (!message) {
        return false;
    }
    return ZvMime::isEncrypted(message) || isInlinePGP(message);
}

std::shared_ptr<ZvMime::Message> CryptoUtils::decryptMessage(const std::shared_ptr<ZvMime::Message> &message, bool &wasEncrypted)
{
    // Reset before the first return, so that no earlier value of the caller's variable survives.
    wasEncrypted = false;
    if (!message) {
        return nullptr;
    }

    QGpgME::Protocol *protocol = nullptr;
    QByteArray input;
    bool inlinePGP = false;
    const ZvMime::Message *constMessage = message.get();
    const ZvMime::Headers::ContentType *contentType = constMessage->contentType(false);
    if (contentType && contentType->isMimeType("multipart/encrypted")) {
        const QList<ZvMime::Content *> children = message->contents();
        for (const ZvMime::Content *child : children) {
            // The first child that matches decides, and an octet-stream counts as OpenPGP. If no
            // child matches, protocol stays null and the message is reported as not encrypted.
            if (isPGP(child, true)) {
                protocol = QGpgME::openpgp();
                break;
            }
            if (isSMIME(child)) {
                protocol = QGpgME::smime();
                break;
            }
        }
        // The children only choose the protocol; the engine is given the whole encoded multipart.
        input = message->encodedContent();
    } else if (isPGP(constMessage, false)) {
        protocol = QGpgME::openpgp();
        input = message->decodedContent();
    } else if (isSMIME(constMessage)) {
        protocol = QGpgME::smime();
        input = message->decodedContent();
    } else if (isInlinePGP(constMessage)) {
        protocol = QGpgME::openpgp();
        input = message->decodedContent();
        inlinePGP = true;
    }
    if (!protocol) {
        return nullptr;
    }
    wasEncrypted = true;

    std::unique_ptr<QGpgME::DecryptJob> job(protocol->decryptJob());
    if (!job) {
        qCWarning(TRAVIK_LOG) << "Failed to decrypt:" << "no crypto engine for" << protocol->name();
        return nullptr;
    }
    if (inlinePGP) {
        // Unwrap to the signed data so that the verification below yields the text.
        job->context()->setDecryptionFlags(GpgME::Context::DecryptUnwrap);
    }
    QByteArray output;
    const GpgME::DecryptionResult result = job->exec(input, output);
    if (result.error()) {
        qCWarning(TRAVIK_LOG) << "Failed to decrypt:" << result.error().asString();
        return nullptr;
    }

    if (inlinePGP) {
        std::unique_ptr<QGpgME::VerifyOpaqueJob> verifyJob(QGpgME::openpgp()->verifyOpaqueJob(true));
        if (!verifyJob) {
            qCWarning(TRAVIK_LOG) << "Failed to verify:" << "no crypto engine for" << QGpgME::openpgp()->name();
            return nullptr;
        }
        QByteArray plainText;
        const GpgME::VerificationResult verification = verifyJob->exec(output, plainText);
        if (verification.error()) {
            qCWarning(TRAVIK_LOG) << "Failed to verify:" << verification.error().asString();
            return nullptr;
        }
        output = plainText;
    }
    // The header lines added below end in a bare LF, so the decrypted text is brought to the same
    // line ends first.
    output.replace("\r\n", "\n");

    auto part = std::make_unique<ZvMime::Content>();
    if (inlinePGP) {
        // The armour held bare text; say what it is, so that a non-ASCII text
        // is not read as ASCII once the message is stored.
        const QByteArray charset = charsetOfDecryptedText(output, input, constMessage);
        // This follows the bytes and not the charset: plain ASCII text whose armour names utf-8 is
        // declared as utf-8 with 7bit.
        const QByteArray encoding = isAscii(output) ? QByteArrayLiteral("7bit") : QByteArrayLiteral("8bit");
        part->setContent("Content-Type: text/plain; charset=\"" + charset + "\"\nContent-Transfer-Encoding: " + encoding + "\n\n"
                         + output);
    } else {
        // Outside the inline case the decrypted data brings its own MIME headers, so it is taken
        // as it is.
        part->setContent(output);
    }
    part->parse();
    part->assemble();
    return assembleMessage(message, part.get());
}

// Builds a new message in a fixed order: the part's body, the source's headers other than content
// headers, then the part's content headers. The part is only read, so the caller may destroy it
// afterwards.
std::shared_ptr<ZvMime::Message> CryptoUtils::assembleMessage(const std::shared_ptr<ZvMime::Message> &source, const ZvMime::Content *part)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setBody(part->body());
    message->parse();

    const QList<ZvMime::Headers::Base *> ownHeaders = message->headers();
    for (const ZvMime::Headers::Base *header : ownHeaders) {
        // Content headers the new message already has would otherwise stand beside those appended
        // from the part. The loop runs over its own list, so removing headers does not disturb it.
        if (isContentHeader(header)) {
            message->removeHeader(header->type());
        }
    }
    const QList<ZvMime::Headers::Base *> sourceHeaders = source->headers();
    for (const ZvMime::Headers::Base *header : sourceHeaders) {
        // The source's content headers describe the encrypted form and would mislabel the
        // decrypted body.
        if (!isContentHeader(header)) {
            copyHeader(header, message);
        }
    }
    const QList<ZvMime::Headers::Base *> partHeaders = part->headers();
    for (const ZvMime::Headers::Base *header : partHeaders) {
        if (isContentHeader(header)) {
            copyHeader(header, message);
        }
    }
    message->assemble();
    // The first parse() ran before the part's Content-Type was copied; only now can the body be
    // read according to it.
    message->parse();
    return message;
}

void CryptoUtils::copyHeader(const ZvMime::Headers::Base *header, std::shared_ptr<ZvMime::Message> message)
{
    // The copy is rebuilt from the header's type and encoded text and then moved into the message,
    // so the two messages share no header object.
    ZvMime::Headers::Base::Ptr copy = ZvMime::Headers::createHeader(QByteArray(header->type()));
    copy->from7BitString(header->as7BitString(false));
    message->appendHeader(std::move(copy));
}

bool CryptoUtils::isContentHeader(const ZvMime::Headers::Base *header)
{
    // Other headers such as Content-Description are not in this list, so they are taken from the
    // source and not from the decrypted part.
    return header->is("Content-Type") || header->is("Content-Transfer-Encoding") || header->is("Content-Disposition");
}
