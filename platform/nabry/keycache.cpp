/*
 * Lists the user's keys through GpgME into two vectors and answers lookups from them. The query
 * methods first call ensureListed(), which fills both vectors in one go and does nothing after
 * that. reload() empties them and lowers the flag, so the next query lists again. instance() and
 * mutableInstance() hand out the same shared object, the first as const.
 */
#include "nabry/keycache.h"

#include <gpgme++/context.h>
#include <gpgme++/keylistresult.h>

#include <QGlobalStatic>
#include <QString>

namespace Nabry
{
namespace
{
// Appends to keys and reports no error: when the context cannot be made or the listing cannot
// start, the vector stays as it was.
void listKeys(GpgME::Protocol protocol, bool secretOnly, std::vector<GpgME::Key> &keys)
{
    std::unique_ptr<GpgME::Context> context(GpgME::Context::createForProtocol(protocol));
    if (!context) {
        return;
    }
    context->setKeyListMode(GpgME::Local | GpgME::Validate);
    if (context->startKeyListing(static_cast<const char *>(nullptr), secretOnly)) {
        return;
    }
    for (;;) {
        GpgME::Error error;
        GpgME::Key key = context->nextKey(error);
        // GpgME reports the end of the listing as an error too, so this is the normal way out;
        // keys read before a real error are kept.
        if (error || key.isNull()) {
            break;
        }
        keys.push_back(key);
    }
    context->endKeyListing();
}

bool sameId(const char *a, const std::string &b)
{
    return a && QString::fromLatin1(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}
}

namespace
{
Q_GLOBAL_STATIC(std::shared_ptr<KeyCache>, s_cache, std::make_shared<KeyCache>())
}

std::shared_ptr<KeyCache> KeyCache::mutableInstance()
{
    return *s_cache;
}

std::shared_ptr<const KeyCache> KeyCache::instance()
{
    return mutableInstance();
}

void KeyCache::reload()
{
    m_listed = false;
    m_keys.clear();
    m_secretKeys.clear();
}

void KeyCache::ensureListed() const
{
    if (m_listed) {
        return;
    }
    // Raised before the listing, so a protocol that fails is not tried again until reload().
    m_listed = true;
    GpgME::initializeLibrary();
    for (GpgME::Protocol protocol : {GpgME::OpenPGP, GpgME::CMS}) {
        listKeys(protocol, false, m_keys);
        listKeys(protocol, true, m_secretKeys);
    }
}

// The reference is to the cache's own vector, which a later reload() empties; copy it to keep the
// keys.
const std::vector<GpgME::Key> &KeyCache::keys() const
{
    ensureListed();
    return m_keys;
}

const std::vector<GpgME::Key> &KeyCache::secretKeys() const
{
    ensureListed();
    return m_secretKeys;
}

std::vector<GpgME::Key> KeyCache::findByKeyIDOrFingerprint(const std::vector<std::string> &ids) const
{
    ensureListed();
    std::vector<GpgME::Key> found;
    for (const GpgME::Key &key : m_keys) {
        bool matches = false;
        for (const GpgME::Subkey &subkey : key.subkeys()) {
            for (const std::string &id : ids) {
                // An eight-character id is compared with the key id from its ninth character on:
                // for 0123456789ABCDEF, the id 89abcdef matches.
                matches = matches || sameId(subkey.keyID(), id) || sameId(subkey.fingerprint(), id)
                    || (id.size() == 8 && sameId(subkey.keyID() ? subkey.keyID() + 8 : nullptr, id));
            }
        }
        if (matches) {
            found.push_back(key);
        }
    }
    return found;
}

// Looks at primary fingerprints only; a subkey's fingerprint is found by
// findByKeyIDOrFingerprint() instead.
GpgME::Key KeyCache::findByFingerprint(const std::string &fingerprint) const
{
    ensureListed();
    for (const GpgME::Key &key : m_keys) {
        if (sameId(key.primaryFingerprint(), fingerprint)) {
            return key;
        }
    }
    return GpgME::Key();
}
}
