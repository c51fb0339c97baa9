/*
 * Builds reply and resend messages by joining header lines and body parts as bytes, then parsing
 * the result into a new message. The create functions first check the original, the recipients
 * and, for notifications and receipts, the answering identity, and return null if one is lacking.
 * Identities come from Private::identity(), so the identity manager and the folder identity must
 * be set before a create call to have an effect on it. Since the text is put together by hand,
 * each header line must end in a newline and a blank line must divide headers from body.
 */
#include "drafna/messagefactoryng.h"

#include "drafna/drafnautil.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvidentity/identitymanager.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUuid>

#include <optional>

using namespace Qt::StringLiterals;

namespace
{
// A header value copied from the original message must stay one line.
QByteArray oneLine(QByteArray value)
{
    // A line break left in the value would end the field early and turn the rest into a field of
    // its own. Each character is replaced singly, so a folded "a\r\n b" becomes "a", three spaces
    // and "b".
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value.trimmed();
}

bool isAscii(const QByteArray &value)
{
    for (const char c : value) {
        // Plain char may be signed, in which case a byte such as 0xC3 would be negative and never
        // reach 0x80; the cast makes the comparison work on either kind of platform.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// An address field of the notification: "rfc822; address", or the "utf-8"
// type of RFC 6533 for an internationalised address.
QByteArray addressField(const QByteArray &name, const QByteArray &address)
{
    return name + ": " + (isAscii(address) ? "rfc822; " : "utf-8; ") + oneLine(address) + '\n';
}

QString humanReadableText(ZvMime::MDN::DispositionType disposition, const QString &date, const QString &to, const QString &subject)
{
    switch (disposition) {
    case ZvMime::MDN::Displayed:
        return zvTr("The message sent on %1 to %2 with the subject \"%3\" was displayed by the recipient. "
                    "This does not guarantee that it was read or understood.",
                    date, to, subject);
    case ZvMime::MDN::Deleted:
        return zvTr("The message sent on %1 to %2 with the subject \"%3\" was deleted by the recipient without "
                    "being displayed.",
                    date, to, subject);
    case ZvMime::MDN::Dispatched:
        return zvTr("The message sent on %1 to %2 with the subject \"%3\" was passed on by the recipient without "
                    "being displayed.",
                    date, to, subject);
    case ZvMime::MDN::Processed:
        return zvTr("The message sent on %1 to %2 with the subject \"%3\" was processed automatically without "
                    "being displayed.",
                    date, to, subject);
    case ZvMime::MDN::Denied:
        return zvTr("The recipient does not wish to tell what happened to the message sent on %1 to %2 with the "
                    "subject \"%3\".",
                    date, to, subject);
    case ZvMime::MDN::Failed:
        return zvTr("A notification about the message sent on %1 to %2 with the subject \"%3\" could not be "
                    "generated.",
                    date, to, subject);
    }
    return {};
}

QByteArray newBoundary()
{
    // Id128 writes the UUID as 32 hex digits without braces or dashes, so the boundary has 39
    // characters, within the 70 that MIME allows, and needs no quoting. Being random, it is not
    // expected to occur inside a returned message.
    return "report-" + QUuid::createUuid().toByteArray(QUuid::Id128);
}
}

namespace Drafna
{
// State shared by the create functions. identity() dereferences the original message once it has a
// manager and no chosen or folder identity matches, so callers check the original for null first.
class MessageFactoryNG::Private
{
public:
    ZvMime::Message::Ptr original;
    Ombrel::Item::Id id = -1;
    Ombrel::Collection collection;
    // Not owned: nothing here deletes it, so the manager has to stay alive as long as create
    // functions are called.
    ZvIdentityManagementCore::IdentityManager *identityManager = nullptr;
    uint folderIdentity = 0;

    // The given identity, else the folder's identity when it has one, else
    // the identity the message was sent to, else the default one.
    ZvIdentityManagementCore::Identity identity(uint preferred = 0) const
    {
        // The null identity makes answeringIdentity() give nothing, so without a manager neither a
        // notification nor a receipt is created.
        if (!identityManager) {
            return ZvIdentityManagementCore::Identity();
        }
        // The order is the priority. An id that is 0 or that the manager no longer knows is passed
        // over, so a stale folder identity falls through to the recipients instead of ending the
        // search.
        for (const uint uoid : {preferred, folderIdentity}) {
            if (uoid == 0) {
                continue;
            }
            const ZvIdentityManagementCore::Identity &chosen = identityManager->identityForUoid(uoid);
            if (!chosen.isNull()) {
                return chosen;
            }
        }
        QStringList recipients;
        if (const ZvMime::Headers::To *to = std::as_const(*original).to()) {
            for (const QByteArray &address : to->addresses()) {
                recipients << QString::fromUtf8(address);
            }
        }
        if (const ZvMime::Headers::Cc *cc = std::as_const(*original).cc()) {
            for (const QByteArray &address : cc->addresses()) {
                recipients << QString::fromUtf8(address);
            }
        }
        const ZvIdentityManagementCore::Identity &addressed = identityManager->identityForAddress(recipients.join(u','));
        if (!addressed.isNull()) {
            return addressed;
        }
        return identityManager->defaultIdentity();
    }

    // The identity that answers, when it has an address to answer from.
    std::optional<ZvIdentityManagementCore::Identity> answeringIdentity() const
    {
        const ZvIdentityManagementCore::Identity chosen = identity();
        // A null identity and one without an address are treated alike, because the address is
        // needed for the Final-Recipient field and for the domain of the Message-ID.
        if (chosen.isNull() || chosen.primaryEmailAddress().isEmpty()) {
            return std::nullopt;
        }
        return chosen;
    }
};

MessageFactoryNG::MessageFactoryNG(const ZvMime::Message::Ptr &origMsg, Ombrel::Item::Id id, const Ombrel::Collection &col,
                                   QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->original = origMsg;
    d->id = id;
    d->collection = col;
}

MessageFactoryNG::~MessageFactoryNG() = default;

void MessageFactoryNG::setIdentityManager(ZvIdentityManagementCore::IdentityManager *manager)
{
    d->identityManager = manager;
}

void MessageFactoryNG::setFolderIdentity(uint uoid)
{
    d->folderIdentity = uoid;
}

// createMDN() puts this keyword after the "; " of the Disposition field. A value outside the
// enumerators falls through to the last return, so the field is never left without a type.
QByteArray MessageFactoryNG::dispositionTypeName(ZvMime::MDN::DispositionType disposition)
{
    switch (disposition) {
    case ZvMime::MDN::Displayed:
        return "displayed";
    case ZvMime::MDN::Deleted:
        return "deleted";
    case ZvMime::MDN::Dispatched:
        return "dispatched";
    case ZvMime::MDN::Processed:
        return "processed";
    case ZvMime::MDN::Denied:
        return "denied";
    case ZvMime::MDN::Failed:
        return "failed";
    }
    return "displayed";
}

QByteArray MessageFactoryNG::dispositionModifierName(ZvMime::MDN::DispositionModifier modifier)
{
    switch (modifier) {
    case ZvMime::MDN::Error:
        return "error";
    case ZvMime::MDN::Warning:
        return "warning";
    case ZvMime::MDN::Superseded:
        return "superseded";
    case ZvMime::MDN::Expired:
        return "expired";
    case ZvMime::MDN::MailboxTerminated:
        return "mailbox-terminated";
    }
    return "error";
}

namespace
{
ZvMime::Message::Ptr parsedMessage(const QByteArray &bytes)
{
    auto message = std::make_shared<ZvMime::Message>();
    // setContent() only hands over the bytes; parse() must follow so that callers receive a
    // message whose headers and parts can be queried.
    message->setContent(bytes);
    message->parse();
    return message;
}

QByteArray messageIdDomain(const QByteArray &address)
{
    return address.mid(address.lastIndexOf('@') + 1);
}

QString subjectOf(const ZvMime::Message &message)
{
    const ZvMime::Headers::Subject *subject = message.subject();
    return subject ? subject->asUnicodeString() : QString();
}

// A text/plain part in UTF-8, as bytes with its content headers.
QByteArray textPart(const QString &text)
{
    ZvMime::Content part;
    part.contentType()->setMimeType("text/plain");
    part.contentType()->setCharset("utf-8");
    // The charset is set before the text, since the text has to be encoded with it, and assemble()
    // comes before encodedContent() so that the bytes include the headers set above.
    part.fromUnicodeString(text + u'\n');
    part.assemble();
    return part.encodedContent();
}

// From, the given To line, Subject, Date and a fresh Message-ID.
QByteArray newHead(const ZvIdentityManagementCore::Identity &identity, const QByteArray &toLine, const QString &subject)
{
    ZvMime::Headers::From from;
    from.fromUnicodeString(identity.fullEmailAddr());
    ZvMime::Headers::Subject subjectHeader;
    subjectHeader.fromUnicodeString(subject);
    ZvMime::Headers::Date now;
    now.setDateTime(QDateTime::currentDateTime());
    ZvMime::Headers::MessageID messageId;
    messageId.generate(messageIdDomain(identity.primaryEmailAddress().toUtf8()));
    // The lines are joined with nothing between them, so toLine must already carry its own line
    // end, as a result of assembledLine() does. No blank line is added: callers still append
    // headers of their own.
    return from.assembledLine() + toLine + subjectHeader.assembledLine() + now.assembledLine() + messageId.assembledLine();
}

// An address header of any name (the Resent-* family has no classes of its own).
class NamedAddressHeader : public ZvMime::Headers::AddressList
{
public:
    explicit NamedAddressHeader(const char *type)
        : m_type(type)
    {
    }
    const char *type() const override
    {
        return m_type;
    }

private:
    // Only the pointer is kept, so the name must outlive the header; the callers of addressLine()
    // pass string literals.
    const char *m_type;
};

// The header line of an address header holding the addresses of a list as
// typed; empty when the list holds none.
QByteArray addressLine(const char *type, const QString &addresses)
{
    NamedAddressHeader header(type);
    for (const ZvMime::Types::Mailbox &mailbox : ZvMime::Types::Mailbox::listFromUnicodeString(addresses)) {
        // An entry with just a display name is dropped, so text without a usable address leaves
        // the header empty.
        if (mailbox.hasAddress()) {
            header.addAddress(mailbox);
        }
    }
    // The empty result serves two ends: callers test it to refuse a message without recipients,
    // and optional lines such as Resent-Cc can be appended without a check.
    return header.isEmpty() ? QByteArray() : header.assembledLine();
}
}

ZvMime::Message::Ptr MessageFactoryNG::createRedirect(const QString &toStr, const QString &ccStr, const QString &bccStr, int transportId,
                                                      const QString &fcc, int identity)
{
    if (!d->original) {
        return {};
    }
    // Resent-To is worked out first because it is the one required recipient field; addresses in
    // ccStr or bccStr alone do not make a redirect.
    const QByteArray to = addressLine("Resent-To", toStr);
    if (to.isEmpty()) {
        return {};
    }
    // Both the default -1 and 0 become 0, which identity() skips as "no preference". The test
    // before the cast matters: -1 as uint would be a huge id.
    const ZvIdentityManagementCore::Identity sender = d->identity(identity > 0 ? uint(identity) : 0);
    QByteArray resent;
    const QByteArray ownAddress = sender.primaryEmailAddress().toUtf8();
    if (!sender.isNull() && !ownAddress.isEmpty()) {
        resent += addressLine("Resent-From", sender.fullEmailAddr());
    }
    resent += to + addressLine("Resent-Cc", ccStr) + addressLine("Resent-Bcc", bccStr);
    ZvMime::Headers::Generic date("Resent-Date");
    ZvMime::Headers::Date now;
    now.setDateTime(QDateTime::currentDateTime());
    // Resent-Date is filled through a generic header, so a Date header formats the current time
    // first and its text is copied over. Resent-Message-ID below is made the same way from a
    // MessageID header.
    date.from7BitString(now.as7BitString(false));
    ZvMime::Headers::MessageID id;
    id.generate(messageIdDomain(ownAddress));
    ZvMime::Headers::Generic resentId("Resent-Message-ID");
    resentId.from7BitString(id.as7BitString(false));
    resent += date.assembledLine() + resentId.assembledLine();
    // 0 counts as a real transport id and is written; only negative values, such as the default
    // -1, leave the header out.
    if (transportId >= 0) {
        resent += "X-Drafna-Transport: " + QByteArray::number(transportId) + '\n';
    }
    if (!fcc.isEmpty()) {
        ZvMime::Headers::Generic fccHeader("X-Drafna-Fcc");
        fccHeader.fromUnicodeString(fcc);
        resent += fccHeader.assembledLine();
    }
    if (identity >= 0) {
        resent += "X-Drafna-Identity: " + QByteArray::number(identity) + '\n';
    }
    // The original bytes stay as they are, below the new block.
    return parsedMessage(resent + d->original->encodedContent());
}

ZvMime::Message::Ptr MessageFactoryNG::createDeliveryReceipt()
{
    if (!d->original) {
        return {};
    }
    const ZvMime::Message &original = *d->original;
    if (const ZvMime::Headers::Base *auto_ = original.headerByType("Auto-Submitted")) {
        const QByteArray value = auto_->as7BitString(false).trimmed().toLower();
        // Answering an automatic message could set two programs replying to each other without
        // end. The value is lower-cased and only its start is compared, so "No" and "no (comment)"
        // both let the receipt through, as does an empty value.
        if (!value.isEmpty() && !value.startsWith("no")) {
            return {};
        }
    }
    QString recipients;
    if (const ZvMime::Headers::Base *path = original.headerByType("Return-Path")) {
        QByteArray value = path->as7BitString(false).trimmed();
        if (value.startsWith('<') && value.endsWith('>')) {
            value = value.mid(1, value.size() - 2).trimmed();
        }
        if (value.isEmpty()) {
            return {}; // the null path: nothing may be sent back
        }
        recipients = QString::fromUtf8(value);
    } else if (const ZvMime::Headers::From *from = original.from()) {
        // Reached only when the Return-Path header is absent, not when it is empty. All From
        // mailboxes are taken, so a message with two authors is answered to both.
        recipients = from->asUnicodeString();
    }
    const QByteArray toLine = addressLine("To", recipients);
    // Covers a message with neither header as well as a Return-Path or From text in which no
    // address was found.
    if (toLine.isEmpty()) {
        return {};
    }
    const std::optional<ZvIdentityManagementCore::Identity> identity = d->answeringIdentity();
    if (!identity) {
        return {};
    }
    const QString subject = subjectOf(original);
    const QByteArray body = textPart(
        zvTr("Your message with the subject \"%1\" was delivered to %2.", subject, identity->primaryEmailAddress()));
    QByteArray head = newHead(*identity, toLine, zvTr("Receipt: %1", subject));
    if (const ZvMime::Headers::MessageID *origId = original.messageID(); origId && !origId->isEmpty()) {
        // The id is placed into hand-written lines, so a folded value has to be made one line
        // first. The same id goes into both headers, which lets mail programs show the receipt
        // beneath the original message.
        const QByteArray id = oneLine(origId->as7BitString(false));
        head += "In-Reply-To: " + id + "\nReferences: " + id + '\n';
    }
    // No blank line is added here on purpose: the part from textPart() begins with its own content
    // headers, which join this header block, and the blank line after them ends it.
    head += "Auto-Submitted: auto-replied\nMIME-Version: 1.0\n";
    return parsedMessage(head + body);
}

ZvMime::Message::Ptr MessageFactoryNG::createMDN(ZvMime::MDN::ActionMode actionMode, ZvMime::MDN::DispositionType disposition,
                                                 ZvMime::MDN::SendingMode sendingMode, int returnContent,
                                                 const QList<ZvMime::MDN::DispositionModifier> &modifiers)
{
    if (!d->original) {
        return {};
    }
    const ZvMime::Message &original = *d->original;
    const auto *request = original.header<ZvMime::Headers::DispositionNotificationTo>();
    // A header that is present but names no mailbox is treated as no request, since the
    // notification would have no recipient.
    if (!request || request->mailboxes().isEmpty()) {
        return {};
    }
    const std::optional<ZvIdentityManagementCore::Identity> identity = d->answeringIdentity();
    if (!identity) {
        return {};
    }
    const QByteArray ownAddress = identity->primaryEmailAddress().toUtf8();

    // The human-readable part.
    const QString subject = subjectOf(original);
    const ZvMime::Headers::Date *origDate = original.date();
    const QString date = origDate && !origDate->isEmpty() ? origDate->asUnicodeString() : zvTr("an unknown date");
    const ZvMime::Headers::To *origTo = original.to();
    // Without a usable To header, for instance when the message came by Bcc, the text names the
    // address of the answering identity.
    const QString to = origTo && !origTo->isEmpty() ? origTo->asUnicodeString() : QString::fromUtf8(ownAddress);
    const QByteArray readablePart = textPart(humanReadableText(disposition, date, to, subject));

    // The machine-readable part.
    QByteArray fields = "Reporting-UA: " + oneLine(QSysInfo::machineHostName().toUtf8()) + "; Drafna\n";
    if (const ZvMime::Headers::Base *origRecipient = original.headerByType("Original-Recipient")) {
        // Already "type; address" as the delivering server wrote it.
        fields += "Original-Recipient: " + oneLine(origRecipient->as7BitString(false)) + '\n';
    }
    fields += addressField("Final-Recipient", ownAddress);
    if (const ZvMime::Headers::MessageID *messageId = original.messageID(); messageId && !messageId->isEmpty()) {
        fields += "Original-Message-ID: " + oneLine(messageId->as7BitString(false)) + '\n';
    }
    QByteArray dispositionValue = actionMode == ZvMime::MDN::AutomaticAction ? "automatic-action" : "manual-action";
    dispositionValue += sendingMode == ZvMime::MDN::SentAutomatically ? "/MDN-sent-automatically" : "/MDN-sent-manually";
    // An automatic action sent automatically for a displayed message gives
    // "automatic-action/MDN-sent-automatically; displayed". With the modifiers Error and Warning,
    // "/error,warning" is added at the end.
    dispositionValue += "; " + dispositionTypeName(disposition);
    if (!modifiers.isEmpty()) {
        QList<QByteArray> names;
        for (const ZvMime::MDN::DispositionModifier modifier : modifiers) {
            names << dispositionModifierName(modifier);
        }
        dispositionValue += '/' + names.join(',');
    }
    fields += "Disposition: " + dispositionValue + '\n';
    // The encoding is chosen after all fields are collected, because a single non-ASCII byte, such
    // as one in an internationalised address, makes the whole part "8bit". The two newlines end
    // the part's headers before the fields start.
    const QByteArray reportPart = "Content-Type: message/disposition-notification\n"
                                  "Content-Transfer-Encoding: " + QByteArray(isAscii(fields) ? "7bit" : "8bit") + "\n\n" + fields;

    // What is returned of the original.
    QByteArray returnedPart;
    if (returnContent == ReturnMessage) {
        // The original goes in as its encoded bytes instead of being built anew, and a part
        // without returned content is left out altogether, giving two parts instead of three.
        returnedPart = "Content-Type: message/rfc822\n\n" + original.encodedContent();
    } else if (returnContent == ReturnHeaders) {
        returnedPart = "Content-Type: text/rfc822-headers\n\n" + original.head();
    }

    const QByteArray boundary = newBoundary();
    // The first delimiter starts the body directly. Later ones begin with a newline that belongs
    // to the delimiter and not to the part before it, so each part keeps its own last newline. The
    // closing delimiter has "--" at its end as well.
    QByteArray body = "--" + boundary + '\n' + readablePart;
    body += "\n--" + boundary + '\n' + reportPart;
    if (!returnedPart.isEmpty()) {
        body += "\n--" + boundary + '\n' + returnedPart;
    }
    body += "\n--" + boundary + "--\n";

    ZvMime::Headers::To recipients;
    // Mailboxes are copied instead of bare addresses, so display names given in the request are
    // kept in the To line.
    for (const ZvMime::Types::Mailbox &mailbox : request->mailboxes()) {
        recipients.addAddress(mailbox);
    }
    ZvMime::Headers::ContentType contentType;
    contentType.setMimeType("multipart/report");
    contentType.setParameter("report-type", u"disposition-notification"_s);
    // This must be the same boundary as in the body above; otherwise the parser finds no parts.
    contentType.setBoundary(boundary);

    const QByteArray head = newHead(*identity, recipients.assembledLine(), zvTr("Disposition notification: %1", subject))
        + "MIME-Version: 1.0\n" + contentType.assembledLine();

    // The extra newline is the blank line that ends the header block; unlike in the receipt, the
    // body here starts with a delimiter and brings no headers for the top level.
    return parsedMessage(head + '\n' + body);
}
}
