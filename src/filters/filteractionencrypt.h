#pragma once

#include "filters/filteractionwithcrypto.h"

#include <gpgme++/key.h>

namespace Travik
{
/**
 * Encrypts the stored message to one of the user's own keys (OpenPGP or
 * S/MIME); with the re-encrypt flag also messages already encrypted to other
 * keys (decrypted first), while messages already encrypted to that key are
 * left alone.
 *
 * Stored form "PGP:1:<fingerprint>" / "SMIME:0:<fingerprint>" (protocol,
 * re-encrypt flag, primary fingerprint). A stored key that cannot be found
 * when the filter is read keeps its stored form, so that it is written back
 * unchanged; running the action then fails.
 */
class TRAVIK_EXPORT FilterActionEncrypt : public FilterActionWithCrypto
{
    Q_OBJECT
public:
    explicit FilterActionEncrypt(QObject *parent = nullptr);
    ~FilterActionEncrypt() override;
    static FilterAction *newAction();

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;

    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

    GpgME::Key key() const;
    bool isReencrypt() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
