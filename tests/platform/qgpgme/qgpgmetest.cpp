/*
 * Runs the crypto jobs for OpenPGP and S/MIME against real keys in a temporary home: decrypting,
 * opaque verification, key listing and encryption. The slots share that home, which is made once
 * before the first test and dropped after the last, and most take their ciphertext or fingerprints
 * from it. Each job is started with exec(), which blocks and fills an output argument, and is
 * owned by the test. Slots run in declaration order, which matters because the last one destroys
 * the secret keys.
 */
#include "qgpgme/qgpgmeprotocol.h"

#include "support/gpghome.h"
#include "support/testenvironment.h"

#include <gpg-error.h>

#include <memory>

using namespace Qt::StringLiterals;

class QGpgMETest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        mHome = std::make_unique<TravikTest::GpgHome>();
        // A failure here makes Qt Test skip the other slots, so they may use mHome without
        // checking it.
        QVERIFY2(mHome->createKeys(), qPrintable(mHome->errorString()));
    }

    void cleanupTestCase()
    {
        mHome.reset();
    }

    void protocols()
    {
        QCOMPARE(QGpgME::openpgp()->protocol(), GpgME::OpenPGP);
        QCOMPARE(QGpgME::smime()->protocol(), GpgME::CMS);
        // Repeated calls must return the same object; decryptWithoutSecretKeyFails() tells the
        // protocols apart by comparing these pointers.
        QCOMPARE(QGpgME::openpgp(), QGpgME::openpgp());
        QCOMPARE(QGpgME::openpgp()->name(), u"openpgp"_s);
        QCOMPARE(QGpgME::smime()->name(), u"smime"_s);
    }

    void decrypt_data()
    {
        QTest::addColumn<bool>("smime");
        QTest::addRow("openpgp") << false;
        QTest::addRow("smime") << true;
    }

    void decrypt()
    {
        QFETCH(bool, smime);
        const QByteArray plain = u"Grüße\n"_s.toUtf8();
        const QByteArray cipher = smime ? mHome->encryptSMime(plain) : mHome->encryptOpenPgp(plain);
        // The helper reports failure by returning nothing, so an empty ciphertext must stop the
        // test before the job sees it.
        QVERIFY2(!cipher.isEmpty(), qPrintable(mHome->errorString()));

        std::unique_ptr<QGpgME::DecryptJob> job((smime ? QGpgME::smime() : QGpgME::openpgp())->decryptJob());
        QVERIFY(job);
        QVERIFY(job->context());
        // Old content must be replaced, not appended to: appending would give "stale" followed by
        // the text.
        QByteArray output = "stale";
        const GpgME::DecryptionResult result = job->exec(cipher, output);
        QVERIFY2(!result.error(), result.error().asString());
        QCOMPARE(output, plain);
    }

    void decryptGarbageFails()
    {
        std::unique_ptr<QGpgME::DecryptJob> job(QGpgME::openpgp()->decryptJob());
        QByteArray output;
        // The armor lines are in order and only the body is nonsense, so the error has to come
        // from reading the message itself.
        const GpgME::DecryptionResult result = job->exec("-----BEGIN PGP MESSAGE-----\n\nnonsense\n-----END PGP MESSAGE-----\n", output);
        QVERIFY(result.error());
        QVERIFY(output.isEmpty());
    }

    void unwrapThenVerifyOpaque()
    {
        // Decrypting with DecryptUnwrap leaves the signed OpenPGP data, which an
        // opaque verification in text mode turns into the plain text.
        const QByteArray plain = u"Grüße\n"_s.toUtf8();
        // The second argument has the text signed as well as encrypted; the verification below
        // finds that one signature.
        const QByteArray cipher = mHome->encryptOpenPgp(plain, true);
        std::unique_ptr<QGpgME::DecryptJob> decrypt(QGpgME::openpgp()->decryptJob());
        // The flag belongs to the job's context and must be set before exec() to take effect.
        decrypt->context()->setDecryptionFlags(GpgME::Context::DecryptUnwrap);
        QByteArray unwrapped;
        const GpgME::DecryptionResult decrypted = decrypt->exec(cipher, unwrapped);
        QVERIFY2(!decrypted.error(), decrypted.error().asString());
        // "Gr" is the plain ASCII start of the text. Its absence shows that the output is still
        // packed OpenPGP data and not the text already unpacked.
        QVERIFY(!unwrapped.contains("Gr"));

        std::unique_ptr<QGpgME::VerifyOpaqueJob> verify(QGpgME::openpgp()->verifyOpaqueJob(true));
        QVERIFY(verify->context()->textMode());
        QByteArray output;
        const GpgME::VerificationResult verified = verify->exec(unwrapped, output);
        QVERIFY2(!verified.error(), verified.error().asString());
        QCOMPARE(verified.numSignatures(), 1u);
        // Checking the fingerprint ties the signature to the home's own key, not just to some
        // valid signer.
        QCOMPARE(QByteArray(verified.signature(0).fingerprint()), mHome->openPgpFingerprint());
        QCOMPARE(output, plain);
    }

    void verifySMimeOpaque()
    {
        const QByteArray plain = "Content-Type: text/plain\n\nsigned\n";
        std::unique_ptr<QGpgME::VerifyOpaqueJob> verify(QGpgME::smime()->verifyOpaqueJob());
        QByteArray output;
        // An opaque signature carries its content inside, so the job gets a single input and hands
        // the content back.
        const GpgME::VerificationResult verified = verify->exec(mHome->signSMimeOpaque(plain), output);
        QVERIFY2(!verified.error(), verified.error().asString());
        QCOMPARE(verified.numSignatures(), 1u);
        QCOMPARE(output, plain);
    }

    void keyListing_data()
    {
        QTest::addColumn<bool>("smime");
        QTest::addRow("openpgp") << false;
        QTest::addRow("smime") << true;
    }

    void keyListing()
    {
        QFETCH(bool, smime);
        const QByteArray fingerprint = smime ? mHome->smimeFingerprint() : mHome->openPgpFingerprint();
        QGpgME::Protocol *protocol = smime ? QGpgME::smime() : QGpgME::openpgp();
        // Local keys only, with their signatures and validated.
        std::unique_ptr<QGpgME::KeyListJob> job(protocol->keyListJob(false, true, true));
        std::vector<GpgME::Key> keys;
        // The flag true restricts the listing to keys with a secret part. A fingerprint names one
        // key, hence the exact count below.
        const GpgME::KeyListResult result = job->exec({QString::fromLatin1(fingerprint)}, true, keys);
        QVERIFY2(!result.error(), result.error().asString());
        QCOMPARE(keys.size(), size_t(1));
        QCOMPARE(QByteArray(keys.front().primaryFingerprint()), fingerprint);
        QVERIFY(keys.front().hasSecret());
        QVERIFY(keys.front().canEncrypt());

        std::unique_ptr<QGpgME::KeyListJob> none(protocol->keyListJob());
        // Finding nothing is a success with an empty list. The vector still holds the key from the
        // first listing, so this also shows that exec() clears it.
        const GpgME::KeyListResult noResult = none->exec({u"nobody-here@example.net"_s}, false, keys);
        QVERIFY(!noResult.error());
        QVERIFY(keys.empty());
    }

    void encryptRoundTrip_data()
    {
        // Shares the rows of keyListing(), so both tests cover the same protocols under the same
        // column name.
        keyListing_data();
    }

    void encryptRoundTrip()
    {
        QFETCH(bool, smime);
        QGpgME::Protocol *protocol = smime ? QGpgME::smime() : QGpgME::openpgp();
        std::unique_ptr<QGpgME::KeyListJob> list(protocol->keyListJob());
        std::vector<GpgME::Key> keys;
        // Lists public keys this time, as encrypting needs no secret. The result is not looked at,
        // since a failed listing would miss the count of one below.
        list->exec({QString::fromLatin1(smime ? mHome->smimeFingerprint() : mHome->openPgpFingerprint())}, false, keys);
        QCOMPARE(keys.size(), size_t(1));

        const QByteArray plain = "Content-Type: text/plain\n\nround trip\n";
        // OpenPGP output is asked for as ASCII armor, which the header check below relies on;
        // S/MIME output is not.
        std::unique_ptr<QGpgME::EncryptJob> encrypt(protocol->encryptJob(!smime));
        QByteArray cipher;
        // The third argument accepts the recipient key without a trust check; it is on for OpenPGP
        // and off for S/MIME.
        const GpgME::EncryptionResult encrypted = encrypt->exec(keys, plain, smime ? false : true, cipher);
        QVERIFY2(!encrypted.error(), encrypted.error().asString());
        if (!smime) {
            QVERIFY(cipher.startsWith("-----BEGIN PGP MESSAGE-----"));
        }
        std::unique_ptr<QGpgME::DecryptJob> decrypt(protocol->decryptJob());
        QByteArray output;
        QVERIFY(!decrypt->exec(cipher, output).error());
        QCOMPARE(output, plain);
    }

    // Must stay last: it removes the secret keys.
    void decryptWithoutSecretKeyFails()
    {
        // Both messages are made while the home is still complete, so the failures below can only
        // come from the missing secret keys.
        const QByteArray pgp = mHome->encryptOpenPgp("secret\n");
        const QByteArray cms = mHome->encryptSMime("secret\n");
        QVERIFY(mHome->removeSecretKeys());
        for (QGpgME::Protocol *protocol : {QGpgME::openpgp(), QGpgME::smime()}) {
            std::unique_ptr<QGpgME::DecryptJob> job(protocol->decryptJob());
            QByteArray output;
            // A protocol must get the message of its own kind; with the two swapped, decrypting
            // would fail for the wrong reason and the test would still pass.
            const GpgME::DecryptionResult result = job->exec(protocol == QGpgME::openpgp() ? pgp : cms, output);
            QVERIFY(result.error());
            QVERIFY(output.isEmpty());
        }
    }

private:
    // Null until initTestCase() has run; owns the home with the keys of both protocols.
    std::unique_ptr<TravikTest::GpgHome> mHome;
};

TRAVIK_TEST_GUILESS_MAIN(QGpgMETest)

#include "qgpgmetest.moc"
