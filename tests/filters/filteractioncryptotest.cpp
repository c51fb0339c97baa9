/*
 * Runs the encrypt and decrypt filter actions against OpenPGP and S/MIME keys that live in a key
 * home made for this run. Fingerprints and sample messages are prepared once; the tests wrap the
 * messages in items, pass them to an action through an ItemContext, and check the result code, the
 * store requests, the flags and the payload. Other tests cover how action arguments are parsed,
 * written back and edited in a widget. Key home and key cache are shared by the whole run, so the
 * cache has to be reloaded after keys change, and the test that removes the secret keys must stay
 * last.
 */
#include "filters/filteractiondecrypt.h"
#include "filters/filteractionencrypt.h"
#include "filters/itemcontext.h"
#include "filters/mailfilter.h"
#include "kernel/cryptoutils.h"
#include "support/gpghome.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include "nabry/keycache.h"
#include "nabry/keyselectioncombo.h"
#include "ombrel/item.h"
#include "ombrel/messageflags.h"
#include "zvmime/message.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvmime/util.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace Travik;
using TravikTest::GpgHome;

namespace
{
// Non-ASCII on purpose: the text has to come through its charset as well as through encryption to
// compare equal.
const QString kText = QStringLiteral("Grüße aus dem Filter");

// Builds the item a filter would see. A null byte array yields an item without any payload, which
// failures() uses to provoke NeedFullMessage; an empty but non-null array would still get a
// message. The fixed id 5 reappears in the warning text expected there.
Ombrel::Item makeItem(const QByteArray &bytes, const Ombrel::Item::Flags &flags = {})
{
    Ombrel::Item item(ZvMime::Message::mimeType());
    item.setId(5);
    item.setFlags(flags);
    if (!bytes.isNull()) {
        auto message = std::make_shared<ZvMime::Message>();
        message->setContent(bytes);
        // setContent() only stores the raw bytes; without parse() the headers and body would not
        // be available to the actions.
        message->parse();
        item.setMessagePayload(message);
    }
    return item;
}

// Decrypts once and returns the body text. On failure it returns a marker instead of dereferencing
// null, so the comparison in the caller fails with a readable value.
QString decryptedText(const std::shared_ptr<ZvMime::Message> &message)
{
    bool wasEncrypted = false;
    const auto plain = CryptoUtils::decryptMessage(message, wasEncrypted);
    if (!plain) {
        return QStringLiteral("<not decrypted>");
    }
    return plain->decodedText();
}
}

// Qt Test runs initTestCase() first, the private slots in the order they are declared, and
// cleanupTestCase() at the end. A slot named with the suffix _data supplies the rows for the slot
// of the same name.
class FilterActionCryptoTest : public QObject
{
    Q_OBJECT
private:
    // Owns the keys all tests rely on, so it is held from initTestCase() until cleanupTestCase().
    std::unique_ptr<GpgHome> mHome;
    QByteArray mPgpFingerprint;
    QByteArray mSMimeFingerprint;
    // Kept only to prove that the configured key is a different one.
    QByteArray mOtherFingerprint;
    QByteArray mToOther; // PGP/MIME, encrypted to the other key only
    QByteArray mToMe; // PGP/MIME, encrypted to the configured key
    QByteArray mSMimeToMe;
    // Unencrypted reference: expected subjects and texts are read from this message after parsing,
    // not from kText directly.
    QByteArray mPlain;
    // OpenPGP text placed in the message body, without the PGP/MIME structure.
    QByteArray mInline;

    // Configures the action through its stored string form, the way a saved filter would. A key
    // that cannot be found does not make this return null: the action exists but its key() is
    // null.
    std::unique_ptr<FilterActionEncrypt> encryptAction(const QString &args)
    {
        auto action = std::make_unique<FilterActionEncrypt>();
        action->argsFromString(args);
        return action;
    }
    // Gives protocol, flag and fingerprint separated by colons; int() turns the flag into 0 or 1,
    // so pgpArgs(true) starts with "PGP:1:".
    QString pgpArgs(bool reencrypt) const
    {
        return QStringLiteral("PGP:%1:").arg(int(reencrypt)) + QString::fromLatin1(mPgpFingerprint);
    }
    QString smimeArgs(bool reencrypt) const
    {
        return QStringLiteral("SMIME:%1:").arg(int(reencrypt)) + QString::fromLatin1(mSMimeFingerprint);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mHome = std::make_unique<GpgHome>();
        QVERIFY(mHome->isValid());
        // The foreign key comes first: its fingerprint and mToOther must be taken before
        // createKeys(), because afterwards openPgpFingerprint() reports the key the tests
        // configure.
        QVERIFY2(mHome->createOpenPgpKey(QStringLiteral("Other <other@example.org>")), qPrintable(mHome->errorString()));
        mOtherFingerprint = mHome->openPgpFingerprint();
        mToOther = mHome->pgpMimeMessage(GpgHome::textEntity(kText));
        QVERIFY2(mHome->createKeys(), qPrintable(mHome->errorString()));
        mPgpFingerprint = mHome->openPgpFingerprint();
        mSMimeFingerprint = mHome->smimeFingerprint();
        // If both fingerprints were equal, mToOther would be readable with the configured key and
        // the re-encryption rows would prove nothing.
        QVERIFY(mPgpFingerprint != mOtherFingerprint);
        mToMe = mHome->pgpMimeMessage(GpgHome::textEntity(kText));
        mSMimeToMe = mHome->smimeEnvelopedMessage(GpgHome::textEntity(kText));
        mPlain = GpgHome::plainMessage(GpgHome::textEntity(kText));
        mInline = mHome->inlinePgpMessage(kText.toUtf8());
        QVERIFY(!mToOther.isEmpty() && !mToMe.isEmpty() && !mSMimeToMe.isEmpty() && !mInline.isEmpty());
        // The actions look keys up in the cache, so it has to learn about the keys just created
        // before the first test runs.
        Nabry::KeyCache::mutableInstance()->reload();
    }

    void cleanupTestCase()
    {
        Nabry::KeyCache::mutableInstance()->reload();
        mHome.reset();
    }

    // Each row gives a stored string and what must come of it. Further placeholders are %p, the
    // OpenPGP fingerprint in lower case, and %8, its last eight characters. In the warning column,
    // empty means no warning and "*" means one warning that mentions a key.
    void storedForms_data()
    {
        QTest::addColumn<QString>("stored"); // %P: OpenPGP fingerprint, %S: S/MIME fingerprint
        QTest::addColumn<QString>("expectedArgs");
        QTest::addColumn<bool>("expectedKey");
        QTest::addColumn<bool>("expectedReencrypt");
        QTest::addColumn<QString>("expectedWarning");

        const QString noKey = QStringLiteral("Could not obtain configured key: key expired or removed?");
        QTest::newRow("OpenPGP, re-encrypt") << "PGP:1:%P" << "PGP:1:%P" << true << true << "";
        QTest::newRow("S/MIME, no re-encrypt") << "SMIME:0:%S" << "SMIME:0:%S" << true << false << "";
        // The lookup ignores case, but the fingerprint is written back in upper case, so this
        // row's output differs from its input.
        QTest::newRow("fingerprint in lower case") << "PGP:0:%p" << "PGP:0:%P" << true << false << "";
        // The fingerprint belongs to an existing key, yet it must not be accepted under the other
        // protocol.
        QTest::newRow("protocol and key disagree") << "SMIME:0:%P" << "SMIME:0:%P" << false << false << noKey;
        QTest::newRow("unknown key is kept as stored") << "PGP:1:0123456789ABCDEF0123456789ABCDEF01234567"
                                                      << "PGP:1:0123456789ABCDEF0123456789ABCDEF01234567" << false << true << noKey;
        QTest::newRow("empty fingerprint selects nothing") << "PGP:1:" << "PGP:1:" << false << true << noKey;
        QTest::newRow("short fingerprint selects nothing") << "PGP:0:%8" << "PGP:0:%8" << false << false << noKey;
        // The flag still counts as set, but no key is found, and the odd string must come back
        // unchanged.
        QTest::newRow("two-character flag") << "PGP:10:%P" << "PGP:10:%P" << false << true << "*";
        // With an unknown protocol nothing after it is used: the flag stays false although the
        // string says 1.
        QTest::newRow("protocol in lower case") << "pgp:1:%P" << "pgp:1:%P" << false << false
                                                << "Unknown protocol specified: \"pgp\"";
    }
    void storedForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expectedArgs);
        QFETCH(QString, expectedWarning);
        const QString pgp = QString::fromLatin1(mPgpFingerprint);
        // Takes the text by value because replace() changes it in place. Matching is
        // case-sensitive, which keeps %P and %p apart, and the inserted hex digits contain no
        // percent sign that a later replacement could hit.
        auto fill = [&](QString text) {
            return text.replace(QLatin1String("%P"), pgp)
                .replace(QLatin1String("%p"), pgp.toLower())
                .replace(QLatin1String("%8"), pgp.right(8))
                .replace(QLatin1String("%S"), QString::fromLatin1(mSMimeFingerprint));
        };
        // Created before the arguments are parsed, since the warnings under test are logged during
        // parsing.
        LogCapture log;
        FilterActionEncrypt action;
        action.argsFromString(fill(stored));
        // QTEST compares with the named column of the current row, which is why the two bool
        // columns are not fetched above.
        QTEST(!action.key().isNull(), "expectedKey");
        QTEST(action.isReencrypt(), "expectedReencrypt");
        // A key that is not found is written back as stored, never dropped.
        QCOMPARE(action.argsAsString(), fill(expectedArgs));
        QCOMPARE(action.argsAsStringReal(), fill(expectedArgs));
        // An action with a missing key is still not empty; only one that was never configured is,
        // as freshActions() shows.
        QVERIFY(!action.isEmpty());
        if (expectedWarning.isEmpty()) {
            QCOMPARE(log.countContaining(QtWarningMsg, QString()), 0);
        } else if (expectedWarning == QLatin1String("*")) {
            // A pattern gpg refuses or one that finds nothing: either way one warning.
            QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("key")), 1);
        } else {
            QCOMPARE(log.count(QtWarningMsg, expectedWarning), 1);
        }
        QCOMPARE(action.displayString(), QStringLiteral("Encrypt"));
    }

    // A filter whose key is gone keeps the action when read and writes the
    // stored key back: the next save must not drop it.
    void missingKeySurvivesAFilterRoundTrip()
    {
        QTemporaryDir dir;
        const QString stored = QStringLiteral("PGP:1:0123456789ABCDEF0123456789ABCDEF01234567");
        const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(dir.filePath(QStringLiteral("filters")), ZvConfig::SimpleConfig);
        ZvConfigGroup group = config->group(QStringLiteral("Filter #0"));
        group.writeEntry(QStringLiteral("name"), QStringLiteral("Lock away"));
        group.writeEntry(QStringLiteral("actions"), 1);
        group.writeEntry(QStringLiteral("action-name-0"), QStringLiteral("encrypt"));
        group.writeEntry(QStringLiteral("action-args-0"), stored);

        MailFilter filter;
        filter.readConfig(group, false);
        QCOMPARE(filter.actions()->size(), 1);
        // Written to a second group, so the values read below cannot be leftovers of the entries
        // set up above.
        ZvConfigGroup written = config->group(QStringLiteral("Filter #1"));
        filter.writeConfig(written, false);
        QCOMPARE(written.readEntry(QStringLiteral("action-name-0"), QString()), QStringLiteral("encrypt"));
        QCOMPARE(written.readEntry(QStringLiteral("action-args-0"), QString()), stored);
    }

    void freshActions()
    {
        FilterActionEncrypt encrypt;
        QVERIFY(encrypt.isEmpty());
        QCOMPARE(encrypt.argsAsString(), QString());
        QCOMPARE(encrypt.informationAboutNotValidAction(), QStringLiteral("No encryption key has been selected"));
        QCOMPARE(encrypt.requiredPart(), SearchRule::CompleteMessagePart);
        QCOMPARE(encrypt.name(), QStringLiteral("encrypt"));

        FilterActionDecrypt decrypt;
        // Decrypt has no settings: it ignores any stored arguments, writes none back, and is
        // complete without them, unlike encrypt.
        decrypt.argsFromString(QStringLiteral("PGP:1:ABC"));
        QCOMPARE(decrypt.argsAsString(), QString());
        QVERIFY(!decrypt.isEmpty());
        QCOMPARE(decrypt.displayString(), QStringLiteral("Decrypt"));
        QCOMPARE(decrypt.name(), QStringLiteral("decrypt"));
        QCOMPARE(decrypt.requiredPart(), SearchRule::CompleteMessagePart);
    }

    void encryptThenDecrypt_data()
    {
        QTest::addColumn<bool>("smime");
        QTest::newRow("OpenPGP") << false;
        QTest::newRow("S/MIME") << true;
    }
    // Full circle for one protocol: the item produced by encrypting is fed into a new context for
    // decrypting, and the text must come out as it went in.
    void encryptThenDecrypt()
    {
        QFETCH(bool, smime);
        const auto encrypt = encryptAction(smime ? smimeArgs(false) : pgpArgs(false));
        QVERIFY(!encrypt->key().isNull());
        // The extra flag shows that marking the item as encrypted adds to the existing flags
        // instead of replacing them.
        ItemContext context(makeItem(mPlain, {QByteArrayLiteral("\\Seen")}), true);
        QCOMPARE(encrypt->process(context, false), FilterAction::Proceed);
        QVERIFY(context.needsPayloadStore());
        QVERIFY(context.needsFlagStore());
        QVERIFY(context.item().flags().contains(Ombrel::MessageFlags::Encrypted));
        QVERIFY(context.item().flags().contains("\\Seen"));
        const auto encrypted = context.item().messagePayload();
        QVERIFY(ZvMime::isEncrypted(encrypted.get()));
        QCOMPARE(encrypted->contentType()->mimeType(),
                 smime ? QByteArrayLiteral("application/pkcs7-mime") : QByteArrayLiteral("multipart/encrypted"));
        QVERIFY(!encrypted->encodedContent().contains(kText.toUtf8()));
        // The envelope stays readable.
        QCOMPARE(encrypted->subject()->asUnicodeString(), makeItem(mPlain).messagePayload()->subject()->asUnicodeString());

        FilterActionDecrypt decrypt;
        ItemContext again(context.item(), true);
        QCOMPARE(decrypt.process(again, false), FilterAction::Proceed);
        QVERIFY(again.needsPayloadStore());
        QVERIFY(again.needsFlagStore());
        QVERIFY(!again.item().flags().contains(Ombrel::MessageFlags::Encrypted));
        const auto plain = again.item().messagePayload();
        QVERIFY(!ZvMime::isEncrypted(plain.get()));
        // Compares decoded text rather than raw bytes, so a different transfer encoding would not
        // count as a difference.
        QCOMPARE(plain->decodedText(), makeItem(mPlain).messagePayload()->decodedText());
    }

    // The payload may change only when the flag is set and the message is not yet encrypted to the
    // configured key. In the last row the message is readable by the same user, but through the
    // OpenPGP key, so configuring the S/MIME key still replaces it.
    void reencryption_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reencrypt");
        QTest::addColumn<bool>("smime");
        QTest::addColumn<bool>("expectedChange");

        QTest::newRow("encrypted, no re-encrypt flag") << "toOther" << false << false << false;
        QTest::newRow("OpenPGP, already to my key") << "toMe" << true << false << false;
        QTest::newRow("OpenPGP, to another key only") << "toOther" << true << false << true;
        QTest::newRow("S/MIME, already to my certificate") << "smimeToMe" << true << true << false;
        QTest::newRow("S/MIME key, OpenPGP message to me") << "toMe" << true << true << true;
    }
    void reencryption()
    {
        QFETCH(QString, message);
        QFETCH(bool, reencrypt);
        QFETCH(bool, smime);
        QFETCH(bool, expectedChange);
        // Any name other than "toMe" and "toOther" selects the S/MIME message, so a mistyped row
        // would silently use that one.
        const QByteArray bytes = message == QLatin1String("toMe") ? mToMe : message == QLatin1String("toOther") ? mToOther : mSMimeToMe;
        const auto encrypt = encryptAction(smime ? smimeArgs(reencrypt) : pgpArgs(reencrypt));
        ItemContext context(makeItem(bytes), true);
        // Saved before process() runs, because the action may replace the payload.
        const QByteArray before = context.item().messagePayload()->encodedContent();
        LogCapture log;
        QCOMPARE(encrypt->process(context, false), FilterAction::Proceed);
        QCOMPARE(context.needsPayloadStore(), expectedChange);
        const auto after = context.item().messagePayload();
        if (!expectedChange) {
            QCOMPARE(after->encodedContent(), before);
            // The message about skipping is expected only when re-encryption was requested;
            // without the flag no such line is demanded.
            if (reencrypt) {
                QCOMPARE(log.countContaining(QtDebugMsg, QStringLiteral("not re-encrypting")), 1);
            }
            return;
        }
        QVERIFY(context.item().flags().contains(Ombrel::MessageFlags::Encrypted));
        QVERIFY(ZvMime::isEncrypted(after.get()));
        // Looking encrypted is not enough: the new message must also decrypt to the original text.
        QCOMPARE(decryptedText(after), makeItem(mPlain).messagePayload()->decodedText());
        // Now encrypted to the configured key: a second run leaves it alone.
        ItemContext second(context.item(), true);
        QCOMPARE(encrypt->process(second, false), FilterAction::Proceed);
        QVERIFY(!second.needsPayloadStore());
    }

    // Encrypted text inside an ordinary body does not count as an encrypted message. Decrypt
    // therefore leaves it alone, while encrypt treats it like plain mail and wraps it in PGP/MIME.
    void inlineOpenPgpIsNotMimeEncrypted()
    {
        FilterActionDecrypt decrypt;
        ItemContext context(makeItem(mInline), true);
        LogCapture log;
        QCOMPARE(decrypt.process(context, false), FilterAction::Proceed);
        QVERIFY(!context.needsPayloadStore());
        QCOMPARE(log.count(QtDebugMsg, QStringLiteral("Message not encrypted")), 1);

        const auto encrypt = encryptAction(pgpArgs(true));
        ItemContext other(makeItem(mInline), true);
        QCOMPARE(encrypt->process(other, false), FilterAction::Proceed);
        QVERIFY(other.needsPayloadStore());
        QCOMPARE(other.item().messagePayload()->contentType()->mimeType(), QByteArrayLiteral("multipart/encrypted"));
    }

    // Separates the outcomes: no usable key gives FailedProceed, a missing payload gives
    // NeedFullMessage, and decrypting a message that is not encrypted is no failure at all.
    void failures()
    {
        LogCapture log;
        FilterActionEncrypt unset;
        ItemContext context(makeItem(mPlain), true);
        QCOMPARE(unset.process(context, false), FilterAction::FailedProceed);
        // Counted before the next action runs, since that one fails for lack of a key too and
        // might add to the count.
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("FilterActionEncrypt::process called without filter having a key!")), 1);

        // A key that was not found when read fails at run time as well.
        const auto unresolved = encryptAction(QStringLiteral("PGP:0:0123456789ABCDEF0123456789ABCDEF01234567"));
        QCOMPARE(unresolved->process(context, false), FilterAction::FailedProceed);
        // Covers both failed runs, as they share this context.
        QVERIFY(!context.needsPayloadStore());

        // Has a valid key, so the result below can only come from the missing payload.
        const auto encrypt = encryptAction(pgpArgs(false));
        ItemContext empty(makeItem(QByteArray()), false);
        QCOMPARE(encrypt->process(empty, false), FilterAction::NeedFullMessage);
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("Item 5 does not contain ZvMime::Message payload!")), 1);
        FilterActionDecrypt decrypt;
        QCOMPARE(decrypt.process(empty, false), FilterAction::NeedFullMessage);

        ItemContext plain(makeItem(mPlain), true);
        QCOMPARE(decrypt.process(plain, false), FilterAction::Proceed);
        QVERIFY(!plain.needsPayloadStore());
        QVERIFY(!plain.needsFlagStore());
    }

    void editor()
    {
        const auto action = encryptAction(smimeArgs(true));
        QWidget parent;
        QWidget *editor = action->createParamWidget(&parent);
        auto *combo = editor->findChild<Nabry::KeySelectionCombo *>();
        auto *checkBox = editor->findChild<QCheckBox *>();
        QVERIFY(combo && checkBox);
        QVERIFY(checkBox->isChecked());
        QCOMPARE(checkBox->text(), QStringLiteral("Re-encrypt encrypted emails with this key"));
        QCOMPARE(editor->findChild<QLabel *>()->text(), QStringLiteral("<b>Warning:</b> Seckey necessary to read emails."));
        // The key list loads asynchronously; this holds only as long as the event loop has not run
        // since the widget was created.
        QCOMPARE(combo->property("listingFinished").toBool(), false);

        // Applied before the listing ended, the action keeps its key at once.
        FilterActionEncrypt early;
        early.applyParamWidgetValue(editor);
        // While the list is still loading no key can be taken from the combo, but the state of the
        // check box is already applied.
        QVERIFY(early.key().isNull());
        QVERIFY(early.isReencrypt());

        // Attached before waiting, so a signal caused by the combo selecting its initial key would
        // be counted. QTRY_VERIFY then runs the event loop until the listing ends or its timeout
        // expires.
        QSignalSpy modified(action.get(), &FilterAction::filterActionModified);
        QTRY_VERIFY(combo->property("listingFinished").toBool());
        // The combo's own choice after listing is no edit.
        QCOMPARE(modified.count(), 0);
        QCOMPARE(combo->count(), 3); // two OpenPGP keys and the certificate
        QCOMPARE(QString::fromLatin1(combo->currentKey().primaryFingerprint()), QString::fromLatin1(mSMimeFingerprint));
        // The picture goes to the current working directory, which must be writable for this check
        // to pass.
        editor->resize(500, 110);
        QVERIFY(editor->grab().save(QStringLiteral("encrypteditor.png")));

        // From here on changes count as edits, even when made from code. The spy adds up: one for
        // the key, a second for the check box.
        combo->setCurrentKey(QString::fromLatin1(mPgpFingerprint));
        QCOMPARE(modified.count(), 1);
        checkBox->setChecked(false);
        QCOMPARE(modified.count(), 2);
        FilterActionEncrypt other;
        other.applyParamWidgetValue(editor);
        QCOMPARE(other.argsAsString(), pgpArgs(false));

        // The edits were applied to another action, so this one still holds its S/MIME key and set
        // flag, and loading it must bring both back into the widget.
        action->setParamWidgetValue(editor);
        QCOMPARE(QString::fromLatin1(combo->currentKey().primaryFingerprint()), QString::fromLatin1(mSMimeFingerprint));
        QVERIFY(checkBox->isChecked());

        FilterActionDecrypt decrypt;
        QWidget *warning = decrypt.createParamWidget(&parent);
        QCOMPARE(warning->findChild<QLabel *>()->text(), QStringLiteral("<b>Warning:</b> Decrypted emails may be uploaded to a server!"));
    }

    // Last: takes the secret keys away.
    void decryptWithoutSecretKey()
    {
        // Affects the shared key home for good; any test placed after this one could no longer
        // decrypt.
        QVERIFY(mHome->removeSecretKeys());
        FilterActionDecrypt decrypt;
        for (const QByteArray &bytes : {mToMe, mSMimeToMe}) {
            ItemContext context(makeItem(bytes, {Ombrel::MessageFlags::Encrypted}), true);
            // Unlike a message that was never encrypted, one that cannot be decrypted is reported
            // as failed, and both its payload and its Encrypted flag stay as they were.
            QCOMPARE(decrypt.process(context, false), FilterAction::FailedProceed);
            QVERIFY(!context.needsPayloadStore());
            QVERIFY(context.item().flags().contains(Ombrel::MessageFlags::Encrypted));
        }
        // Without its secret key the configured key is not the user's any more.
        LogCapture log;
        // Makes the cache notice the removal; the fingerprint used below is the same one that
        // resolved in earlier tests.
        Nabry::KeyCache::mutableInstance()->reload();
        FilterActionEncrypt encrypt;
        encrypt.argsFromString(pgpArgs(true));
        QVERIFY(encrypt.key().isNull());
        // The flag is read independently of the key, so it survives a failed lookup.
        QVERIFY(encrypt.isReencrypt());
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("Could not obtain configured key: key expired or removed?")), 1);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc file has to be included after
// it.
TRAVIK_TEST_MAIN(FilterActionCryptoTest)

#include "filteractioncryptotest.moc"
