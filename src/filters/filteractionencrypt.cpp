/*
 * Encrypts a message to one configured key and keeps that key, the re-encrypt flag and any
 * unresolved stored form in a private object. The settings arrive either from the stored string
 * through argsFromString() or from the parameter widget through applyParamWidgetValue(), and
 * argsAsString() writes them back. process() first decides whether an already encrypted message
 * must be opened, then encrypts its content part and puts the result on the item. The widget's key
 * combo fills itself later, so its state is tracked in properties on the combo.
 */
#include "filters/filteractionencrypt.h"
#include "kernel/widgetaccess_p.h"

#include "filters/cryptowarning_p.h"
#include "filters/itemcontext.h"
#include "kernel/cryptoutils.h"
#include "kernel/travik_debug.h"

#include "drafna/encryptjob.h"
#include "nabry/keycache.h"
#include "nabry/keyfilter.h"
#include "nabry/keyselectioncombo.h"
#include "ombrel/messageflags.h"
#include "qgpgme/qgpgmeprotocol.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"
#include "zvmime/util.h"

#include <QCheckBox>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
// Names of dynamic properties on the key combo. They carry its listing state from the signal
// handlers to applyParamWidgetValue(), which gets no more than the widget.
const char kListingFinished[] = "listingFinished";
const char kIgnoreKeyChange[] = "ignoreKeyChange";

QString fingerprintOf(const GpgME::Key &key)
{
    return QString::fromLatin1(key.primaryFingerprint());
}

// The encryptable part of a message: its content headers and body.
ZvMime::Content *contentOf(const ZvMime::Message &message)
{
    // Only content headers go into the encrypted part. The others stay with the message that
    // process() later passes to assembleMessage().
    QByteArray head;
    const QList<ZvMime::Headers::Base *> headers = message.headers();
    for (const ZvMime::Headers::Base *header : headers) {
        if (CryptoUtils::isContentHeader(header)) {
            head += header->as7BitString(true) + '\n';
        }
    }
    // Without a content header the part is declared plain text. The text then reads "Content-Type:
    // text/plain", an empty line and the body; the extra line break added below makes that empty
    // line.
    if (head.isEmpty()) {
        head = QByteArrayLiteral("Content-Type: text/plain\n");
    }
    auto *content = new ZvMime::Content;
    content->setContent(head + '\n' + message.body());
    content->parse();
    return content;
}
}

class TRAVIK_NO_EXPORT FilterActionEncrypt::Private
{
public:
    std::shared_ptr<const Nabry::KeyCache> keyCache = Nabry::KeyCache::instance();
    GpgME::Key key;
    bool reencrypt = false;
    // The stored form of a key that could not be found when read: written
    // back as it was, so that the filter does not lose it.
    QString unresolvedArgs;
};

FilterActionEncrypt::FilterActionEncrypt(QObject *parent)
    : FilterActionWithCrypto(QStringLiteral("encrypt"), zvTr("Encrypt"), parent)
    , d(std::make_unique<Private>())
{
}

FilterActionEncrypt::~FilterActionEncrypt() = default;

FilterAction *FilterActionEncrypt::newAction()
{
    return new FilterActionEncrypt;
}

GpgME::Key FilterActionEncrypt::key() const
{
    return d->key;
}

bool FilterActionEncrypt::isReencrypt() const
{
    return d->reencrypt;
}

bool FilterActionEncrypt::isEmpty() const
{
    // A stored key that was not found still counts as a setting, so such an action is not empty
    // although process() will refuse to run it.
    return d->key.isNull() && d->unresolvedArgs.isEmpty();
}

QString FilterActionEncrypt::informationAboutNotValidAction() const
{
    return zvTr("No encryption key has been selected");
}

SearchRule::RequiredPart FilterActionEncrypt::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QString FilterActionEncrypt::displayString() const
{
    return label();
}

QString FilterActionEncrypt::argsAsString() const
{
    // The kept text is used only while there is no key; a resolved key is always written afresh.
    if (d->key.isNull()) {
        return d->unresolvedArgs;
    }
    return QStringLiteral("%1:%2:%3")
        .arg(d->key.protocol() == GpgME::OpenPGP ? QStringLiteral("PGP") : QStringLiteral("SMIME"),
             QString::number(int(d->reencrypt)), fingerprintOf(d->key));
}

// Splits at the first colon and then by fixed offsets, as the flag is a single digit. For
// "SMIME:0:ABCD" the colon is at 5, the flag at 6 and the fingerprint starts at 8. Without a colon
// the whole text is taken as the protocol and the fingerprint stays empty, which ends in the
// warning at the bottom.
void FilterActionEncrypt::argsFromString(const QString &argsStr)
{
    const qsizetype pos = argsStr.indexOf(QLatin1Char(':'));
    const QString protoStr = argsStr.left(pos);
    QGpgME::Protocol *proto = nullptr;
    if (protoStr == QLatin1String("PGP")) {
        proto = QGpgME::openpgp();
    } else if (protoStr == QLatin1String("SMIME")) {
        proto = QGpgME::smime();
    } else {
        qCWarning(TRAVIK_LOG) << "Unknown protocol specified:" << protoStr;
        // A key the action already holds survives a failed read, here and in the failure branches
        // below; the text is remembered only when there is no key to write back.
        if (d->key.isNull()) {
            d->unresolvedArgs = argsStr;
        }
        return;
    }
    // Set before the key lookup, so the flag holds even when the key is not found.
    d->reencrypt = pos >= 0 && argsStr.mid(pos + 1, 1).toInt() != 0;
    const QString fingerprint = pos >= 0 ? argsStr.mid(pos + 3) : QString();

    // An empty pattern would list every key: only the stored fingerprint
    // itself may select one.
    std::vector<GpgME::Key> keys;
    if (!fingerprint.isEmpty()) {
        std::unique_ptr<QGpgME::KeyListJob> job(proto->keyListJob(false, true, true));
        if (!job) {
            qCWarning(TRAVIK_LOG) << "Failed to retrieve keys:"
                                  << "no crypto engine for" << protoStr;
            if (d->key.isNull()) {
                d->unresolvedArgs = argsStr;
            }
            return;
        } else {
            // Runs synchronously and asks for secret keys only, in line with the filter of the key
            // combo, which offers keys the user can also decrypt with.
            const GpgME::KeyListResult result = job->exec({fingerprint}, true, keys);
            if (result.error()) {
                qCWarning(TRAVIK_LOG) << "Failed to retrieve keys:" << QString::fromLocal8Bit(result.error().asString());
                if (d->key.isNull()) {
                    d->unresolvedArgs = argsStr;
                }
                return;
            }
        }
    }
    for (const GpgME::Key &key : keys) {
        // The listing matches by pattern, so the full primary fingerprint is compared again before
        // a key is accepted. Letter case does not matter.
        if (fingerprintOf(key).compare(fingerprint, Qt::CaseInsensitive) == 0) {
            d->key = key;
            d->unresolvedArgs.clear();
            return;
        }
    }
    qCWarning(TRAVIK_LOG) << "Could not obtain configured key: key expired or removed?";
    if (d->key.isNull()) {
        d->unresolvedArgs = argsStr;
    }
}

FilterAction::ReturnCode FilterActionEncrypt::process(ItemContext &context, bool) const
{
    // Also reached when a stored key could not be resolved, since the kept text alone cannot
    // encrypt.
    if (d->key.isNull()) {
        qCWarning(TRAVIK_LOG) << "FilterActionEncrypt::process called without filter having a key!";
        return FailedProceed;
    }
    Ombrel::Item &item = context.item();
    std::shared_ptr<ZvMime::Message> msg = message(item);
    if (!msg) {
        qCWarning(TRAVIK_LOG) << "Item" << item.id() << "does not contain ZvMime::Message payload!";
        return NeedFullMessage;
    }

    if (ZvMime::isEncrypted(msg.get())) {
        if (!d->reencrypt) {
            return Proceed;
        }
        const QStringList recipients = encryptionKeysOfMessage(msg, d->key.protocol());
        qCDebug(TRAVIK_LOG) << "Item" << item.id() << "encrypted by following keys: " << recipients;
        // With no known recipients it cannot be told whether the key is already among them, so the
        // message goes on to be decrypted and encrypted again.
        if (!recipients.isEmpty()) {
            bool alreadyEncrypted = false;
            if (d->key.protocol() == GpgME::OpenPGP) {
                std::vector<std::string> ids;
                for (const QString &recipient : recipients) {
                    ids.push_back(recipient.toStdString());
                }
                // Recipients are resolved to keys through the cache and compared by primary
                // fingerprint, so a key ID and a fingerprint of the same key both match.
                for (const GpgME::Key &found : d->keyCache->findByKeyIDOrFingerprint(ids)) {
                    alreadyEncrypted = alreadyEncrypted || qstrcmp(found.primaryFingerprint(), d->key.primaryFingerprint()) == 0;
                }
            } else {
                // The message's own recipients, compared with the serial
                // number of the configured certificate.
                const QString serial = QString::fromLatin1(d->key.issuerSerial());
                for (const QString &recipient : recipients) {
                    alreadyEncrypted = alreadyEncrypted || recipient.compare(serial, Qt::CaseInsensitive) == 0;
                }
            }
            if (alreadyEncrypted) {
                qCDebug(TRAVIK_LOG) << "Item" << item.id() << "already encrypted with" << d->key.primaryFingerprint()
                                    << ", not re-encrypting";
                return Proceed;
            }
        }
        bool wasEncrypted = false;
        std::shared_ptr<ZvMime::Message> decrypted = CryptoUtils::decryptMessage(msg, wasEncrypted);
        // A message that cannot be opened stays encrypted as it was, and the filter carries on.
        if (!decrypted) {
            return Proceed;
        }
        // From here on msg is the plain form, held in memory only. The item keeps its old payload
        // until encryption has succeeded, so an error below leaves it untouched.
        msg = decrypted;
    }

    Drafna::EncryptJob encrypt;
    encrypt.setContent(contentOf(*msg));
    encrypt.setCryptoMessageFormat(d->key.protocol() == GpgME::OpenPGP ? Drafna::OpenPGPMIMEFormat : Drafna::SMIMEFormat);
    encrypt.setEncryptionKeys({d->key});
    if (!encrypt.exec()) {
        qCWarning(TRAVIK_LOG) << "Encryption error:" << encrypt.errorString();
        return FailedProceed;
    }
    ZvMime::Content *result = encrypt.content();
    result->assemble();
    const std::shared_ptr<ZvMime::Message> encrypted = CryptoUtils::assembleMessage(msg, result);
    item.setMessagePayload(encrypted);
    item.setFlag(Ombrel::MessageFlags::Encrypted);
    context.setNeedsPayloadStore();
    context.setNeedsFlagStore();
    return Proceed;
}

QWidget *FilterActionEncrypt::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);

    auto *combo = new Nabry::KeySelectionCombo(widget);
    combo->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "key"));
    combo->setDefaultKey(fingerprintOf(d->key));
    auto filter = std::make_shared<Nabry::DefaultKeyFilter>();
    // Keys of both protocols are offered, as long as they can encrypt and have a secret part.
    filter->setIsOpenPGP(Nabry::DefaultKeyFilter::DoesNotMatter);
    filter->setCanEncrypt(Nabry::DefaultKeyFilter::Set);
    filter->setHasSecret(Nabry::DefaultKeyFilter::Set);
    combo->setKeyFilter(filter);
    combo->setProperty(kListingFinished, false);
    combo->setProperty(kIgnoreKeyChange, false);
    layout->addWidget(combo);

    auto *checkBox = new QCheckBox(zvTr("Re-encrypt encrypted emails with this key"), widget);
    checkBox->setChecked(d->reencrypt);
    layout->addWidget(checkBox);

    layout->addWidget(createCryptoWarningLabel(
        zvTr("<b>Warning:</b> Seckey necessary to read emails."),
        zvTr("<p>Once an email has been encrypted you will need a crypto setup with your secret key to access the contents "
             "again.</p><p>If you keep emails stored on an email server and use several clients, each of them must be "
             "configured to enable decryption.</p>"),
        widget));

    connect(combo, &Nabry::KeySelectionCombo::keyListingFinished, combo, [combo] {
        combo->setProperty(kListingFinished, true);
        // Armed once the listing ends; the next key change uses it up, and later ones are reported
        // as edits.
        combo->setProperty(kIgnoreKeyChange, true);
    });
    // Emitting the action's signal changes nothing of the action.
    auto *self = const_cast<FilterActionEncrypt *>(this);
    connect(combo, &Nabry::KeySelectionCombo::currentKeyChanged, this, [self, combo]() {
        // The one key change the combo makes by itself after its listing is
        // not an edit.
        if (combo->property(kIgnoreKeyChange).toBool()) {
            combo->setProperty(kIgnoreKeyChange, false);
        } else {
            Q_EMIT self->filterActionModified();
        }
    });
    connect(checkBox, &QCheckBox::toggled, this, &FilterAction::filterActionModified);
    return widget;
}

void FilterActionEncrypt::setParamWidgetValue(QWidget *paramWidget) const
{
    // The fields are found by type, so the widget should hold one key combo and one check box, as
    // createParamWidget() builds it. A missing one is skipped.
    if (auto *combo = paramWidget->findChild<Nabry::KeySelectionCombo *>()) {
        combo->setDefaultKey(fingerprintOf(d->key));
        combo->setCurrentKey(fingerprintOf(d->key));
    }
    if (auto *checkBox = paramWidget->findChild<QCheckBox *>()) {
        checkBox->setChecked(d->reencrypt);
    }
}

void FilterActionEncrypt::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *combo = paramWidget->findChild<Nabry::KeySelectionCombo *>()) {
        // Before its listing ended the combo can show no other key than the
        // one it was given, so the action keeps its key; nothing waits here.
        const GpgME::Key chosen = combo->property(kListingFinished).toBool() ? combo->currentKey() : GpgME::Key();
        // A null choice leaves both the old key and any unresolved text in place, so opening and
        // applying the widget does not lose them.
        if (!chosen.isNull()) {
            d->key = chosen;
            d->unresolvedArgs.clear();
        }
    }
    if (auto *checkBox = paramWidget->findChild<QCheckBox *>()) {
        // Taken over in any case, even while the keys are still being listed.
        d->reencrypt = checkBox->isChecked();
    }
}
