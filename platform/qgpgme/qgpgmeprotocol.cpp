/*
 * Hands out crypto jobs, each built around a context made just for it. A factory method gets a
 * context of the instance's protocol from createContext(), sets the modes its job needs, then
 * moves the context into the new job, so settings made for one job do not reach another. openpgp()
 * and smime() return the shared instances, and building the first of them also initialises GpgME.
 */
#include "qgpgme/qgpgmeprotocol.h"

#include <mutex>

namespace QGpgME
{
Protocol::Protocol(GpgME::Protocol protocol)
    : mProtocol(protocol)
{
    // GpgME must be initialised once before the first context exists.
    static std::once_flag once;
    // The flag is shared by both instances, so building the second one skips the call, and a
    // thread that arrives during it waits for it to end.
    std::call_once(once, [] {
        GpgME::initializeLibrary();
    });
}

GpgME::Protocol Protocol::protocol() const
{
    return mProtocol;
}

QString Protocol::name() const
{
    return mProtocol == GpgME::OpenPGP ? QStringLiteral("openpgp") : QStringLiteral("smime");
}

std::unique_ptr<GpgME::Context> Protocol::createContext() const
{
    return GpgME::Context::create(mProtocol);
}

DecryptJob *Protocol::decryptJob() const
{
    auto context = createContext();
    return context ? new DecryptJob(std::move(context)) : nullptr;
}

VerifyOpaqueJob *Protocol::verifyOpaqueJob(bool textMode) const
{
    auto context = createContext();
    if (!context) {
        return nullptr;
    }
    context->setTextMode(textMode);
    return new VerifyOpaqueJob(std::move(context));
}

KeyListJob *Protocol::keyListJob(bool remote, bool includeSigs, bool validate) const
{
    auto context = createContext();
    if (!context) {
        return nullptr;
    }
    // The mode is a set of bits: keyListJob(false, true, true) yields Local | Signatures |
    // Validate.
    unsigned int mode = remote ? GpgME::Extern : GpgME::Local;
    if (includeSigs) {
        mode |= GpgME::Signatures;
    }
    if (validate) {
        mode |= GpgME::Validate;
    }
    context->setKeyListMode(mode);
    return new KeyListJob(std::move(context));
}

EncryptJob *Protocol::encryptJob(bool armor, bool textMode) const
{
    auto context = createContext();
    if (!context) {
        return nullptr;
    }
    context->setArmor(armor);
    context->setTextMode(textMode);
    return new EncryptJob(std::move(context));
}

Protocol *openpgp()
{
    static Protocol protocol(GpgME::OpenPGP);
    return &protocol;
}

Protocol *smime()
{
    static Protocol protocol(GpgME::CMS);
    return &protocol;
}
}
