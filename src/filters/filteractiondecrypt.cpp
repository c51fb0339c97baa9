/*
 * Turns an encrypted message into its plain form and hands the result back through the item of the
 * filter context. The action has no settings, so its stored form is empty and its parameter widget
 * holds nothing but a warning. The label builder defined first is shared: the encrypting action
 * shows its own warning with it. Nothing on the item changes until decryption has delivered a
 * message.
 */
#include "filters/filteractiondecrypt.h"

#include "filters/cryptowarning_p.h"
#include "filters/itemcontext.h"
#include "kernel/cryptoutils.h"
#include "kernel/travik_debug.h"

#include "ombrel/messageflags.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/util.h"
#include "zvwidgets/zvcolorscheme.h"

#include <QVBoxLayout>

using namespace Travik;

QLabel *Travik::createCryptoWarningLabel(const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setToolTip(toolTip);
    QPalette palette = label->palette();
    const ZvColorScheme scheme(QPalette::Active, ZvColorScheme::View);
    // Set for all colour groups, so the text keeps the warning colour in an inactive window too.
    palette.setBrush(QPalette::All, label->foregroundRole(), scheme.foreground(ZvColorScheme::NegativeText));
    label->setPalette(palette);
    return label;
}

FilterActionDecrypt::FilterActionDecrypt(QObject *parent)
    : FilterActionWithCrypto(QStringLiteral("decrypt"), zvTr("Decrypt"), parent)
{
}

FilterActionDecrypt::~FilterActionDecrypt() = default;

FilterAction *FilterActionDecrypt::newAction()
{
    return new FilterActionDecrypt;
}

FilterAction::ReturnCode FilterActionDecrypt::process(ItemContext &context, bool) const
{
    Ombrel::Item &item = context.item();
    const std::shared_ptr<ZvMime::Message> msg = message(item);
    if (!msg) {
        return NeedFullMessage;
    }
    // A plain message leaves here, before any crypto work and without a request to store anything.
    if (!ZvMime::isEncrypted(msg.get())) {
        qCDebug(TRAVIK_LOG) << "Message not encrypted";
        return Proceed;
    }
    bool wasEncrypted = false;
    const std::shared_ptr<ZvMime::Message> decrypted = CryptoUtils::decryptMessage(msg, wasEncrypted);
    if (!decrypted) {
        // No result counts as a failure only if the message really was encrypted; otherwise the
        // filter goes on as if nothing had to be done.
        return wasEncrypted ? FailedProceed : Proceed;
    }
    item.setMessagePayload(decrypted);
    item.clearFlag(Ombrel::MessageFlags::Encrypted);
    // Payload and flag were both changed above, so both need their own store mark.
    context.setNeedsPayloadStore();
    context.setNeedsFlagStore();
    return Proceed;
}

SearchRule::RequiredPart FilterActionDecrypt::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QWidget *FilterActionDecrypt::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(createCryptoWarningLabel(
        zvTr("<b>Warning:</b> Decrypted emails may be uploaded to a server!"),
        zvTr("<p>If the email folder that you are filtering into is connected to a remote account (like an IMAP-Server) the decrypted "
             "content will go there.</p>"),
        widget));
    return widget;
}

// There is nothing to read: argsAsString() writes an empty string.
void FilterActionDecrypt::argsFromString(const QString &)
{
}

QString FilterActionDecrypt::argsAsString() const
{
    return {};
}

QString FilterActionDecrypt::displayString() const
{
    return zvTr("Decrypt");
}
