#pragma once

#include "filters/filteraction.h"

#include <gpgme++/global.h>

#include <memory>

namespace Travik
{
/**
 * Base of the actions that encrypt or decrypt the stored message. It finds
 * the gpgsm and gpg programs on the search path (remembering a successful
 * search) and asks them to which keys an encrypted message was encrypted,
 * without decrypting it.
 */
class TRAVIK_EXPORT FilterActionWithCrypto : public FilterAction
{
    Q_OBJECT
public:
    FilterActionWithCrypto(const QString &name, const QString &label, QObject *parent = nullptr);
    ~FilterActionWithCrypto() override;

protected:
    // The recipients of an encrypted message: S/MIME certificate serial
    // numbers (protocol CMS) or OpenPGP key ids. Blocks while the program
    // runs (at most 30 s to start and 30 s to finish). Empty for another
    // protocol, when no program is found, or when the message names none.
    QStringList encryptionKeysOfMessage(const std::shared_ptr<ZvMime::Message> &message, GpgME::Protocol protocol) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
