#pragma once

#include "travik_export.h"

#include <memory>

namespace ZvMime
{
class Content;
class Message;
namespace Headers
{
class Base;
}
}

namespace Travik
{
/**
 * Helpers that recognise encrypted messages and turn an encrypted message
 * into a plain one. Decryption runs synchronously through GpgME (OpenPGP or
 * S/MIME) and blocks the caller until it is done.
 */
namespace CryptoUtils
{
// The part's raw body, after leading white space, starts with an OpenPGP armour
// ("-----BEGIN PGP MESSAGE-----"). Only the part itself is looked at.
TRAVIK_EXPORT bool isInlinePGP(const ZvMime::Content *part);
// The part's Content-Type is */pgp-encrypted or */encrypted, or, with
// allowOctetStream, application/octet-stream.
TRAVIK_EXPORT bool isPGP(const ZvMime::Content *part, bool allowOctetStream = false);
// The part's Content-Type is application/(x-)pkcs7-mime holding encrypted data:
// an opaque signature (smime-type "signed-data"), a bare certificate list
// ("certs-only") or compressed data is not encrypted.
TRAVIK_EXPORT bool isSMIME(const ZvMime::Content *part);
// The message is encrypted with a MIME structure (PGP/MIME, S/MIME enveloped)
// or its body is inline OpenPGP.
TRAVIK_EXPORT bool isEncrypted(const ZvMime::Message *message);

// Decrypts the message. Returns a new message keeping the envelope headers of
// the original and taking its MIME structure from the decrypted data, or null.
// wasEncrypted tells an unencrypted message (false) from a failed decryption
// (true); failures are logged as warnings.
TRAVIK_EXPORT std::shared_ptr<ZvMime::Message> decryptMessage(const std::shared_ptr<ZvMime::Message> &message, bool &wasEncrypted);
// A new message with the non-content headers of source, in order, followed by
// the content headers and the body of part.
TRAVIK_EXPORT std::shared_ptr<ZvMime::Message> assembleMessage(const std::shared_ptr<ZvMime::Message> &source, const ZvMime::Content *part);
// Appends a copy of the header (made by name from its encoded value) to the message.
TRAVIK_EXPORT void copyHeader(const ZvMime::Headers::Base *header, std::shared_ptr<ZvMime::Message> message);
// Content-Type, Content-Transfer-Encoding or Content-Disposition.
TRAVIK_EXPORT bool isContentHeader(const ZvMime::Headers::Base *header);
}
}
