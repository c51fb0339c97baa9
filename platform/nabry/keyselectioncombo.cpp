/*
 * Fills a combo box with the cached keys that pass the filter and reports which one is selected.
 * The constructor queues refreshKeys(), which rebuilds the entries and m_keys side by side,
 * announces the end of the listing and then picks the wanted, default or first key. An entry's
 * index is also its index in m_keys, and the selection code and currentKey() rely on that.
 */
#include "nabry/keyselectioncombo.h"

#include "nabry/keycache.h"

#include <QTimer>

namespace Nabry
{
KeySelectionCombo::KeySelectionCombo(QWidget *parent)
    : QComboBox(parent)
{
    // The zero timer waits for the event loop, so the creator can still set the filter and the
    // default key before the first listing.
    QTimer::singleShot(0, this, &KeySelectionCombo::refreshKeys);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_listingFinished) {
            Q_EMIT currentKeyChanged(index >= 0 && std::size_t(index) < m_keys.size() ? m_keys.at(index) : GpgME::Key());
        }
    });
}

KeySelectionCombo::~KeySelectionCombo() = default;

// Only stores the filter; entries already listed change with the next refreshKeys().
void KeySelectionCombo::setKeyFilter(const std::shared_ptr<const KeyFilter> &filter)
{
    m_filter = filter;
}

std::shared_ptr<const KeyFilter> KeySelectionCombo::keyFilter() const
{
    return m_filter;
}

void KeySelectionCombo::setDefaultKey(const QString &fingerprint)
{
    m_defaultKey = fingerprint;
}

QString KeySelectionCombo::defaultKey() const
{
    return m_defaultKey;
}

void KeySelectionCombo::setCurrentKey(const QString &fingerprint)
{
    // Kept even when the key can be selected now, because each later refreshKeys() prefers it to
    // the default key.
    m_wantedKey = fingerprint;
    if (m_listingFinished) {
        selectFingerprint(fingerprint);
    }
}

void KeySelectionCombo::setCurrentKey(const GpgME::Key &key)
{
    setCurrentKey(QString::fromLatin1(key.primaryFingerprint()));
}

GpgME::Key KeySelectionCombo::currentKey() const
{
    const int index = currentIndex();
    return index >= 0 && std::size_t(index) < m_keys.size() ? m_keys.at(index) : GpgME::Key();
}

bool KeySelectionCombo::isListingFinished() const
{
    return m_listingFinished;
}

void KeySelectionCombo::refreshKeys()
{
    const std::shared_ptr<const KeyCache> cache = KeyCache::instance();
    // Secret keys come first; the loop then adds the public keys whose primary fingerprint is not
    // among them, so a key found in both lists appears once.
    std::vector<GpgME::Key> candidates = cache->secretKeys();
    for (const GpgME::Key &key : cache->keys()) {
        bool listed = false;
        for (const GpgME::Key &secret : cache->secretKeys()) {
            listed = listed || qstrcmp(secret.primaryFingerprint(), key.primaryFingerprint()) == 0;
        }
        if (!listed) {
            candidates.push_back(key);
        }
    }

    m_listingFinished = false;
    m_keys.clear();
    {
        // Clearing and adding entries moves the current index; the blocker keeps those changes
        // from reaching listeners. Its scope ends before keyListingFinished(), which would
        // otherwise be blocked too.
        const QSignalBlocker blocker(this);
        clear();
        for (const GpgME::Key &key : candidates) {
            if (m_filter && !m_filter->matches(key)) {
                continue;
            }
            const char *uid = key.userID(0).id();
            const QString protocol = key.protocol() == GpgME::OpenPGP ? QStringLiteral("OpenPGP") : QStringLiteral("S/MIME");
            addItem(QString::fromUtf8(uid ? uid : "") + QLatin1String(" (") + protocol + QLatin1String(", ")
                    + QString::fromLatin1(key.shortKeyID()) + QLatin1Char(')'));
            m_keys.push_back(key);
        }
        // Adding to an empty combo box selects the first entry by itself. Going back to -1 makes
        // the later choice a real change, even for index 0, so that currentKeyChanged() is
        // emitted.
        setCurrentIndex(-1);
    }
    // Must be raised before the selection below, since the index handler emits nothing while it is
    // false.
    m_listingFinished = true;
    Q_EMIT keyListingFinished();
    // Read after the signal, so a key that a listener requests through setCurrentKey() still
    // counts.
    const QString wanted = m_wantedKey.isEmpty() ? m_defaultKey : m_wantedKey;
    selectFingerprint(wanted);
    if (currentIndex() < 0 && count() > 0) {
        setCurrentIndex(0);
    }
}

// Leaves the selection alone when the fingerprint is empty or not listed; refreshKeys() then sees
// -1 and takes the first entry.
void KeySelectionCombo::selectFingerprint(const QString &fingerprint)
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (!fingerprint.isEmpty()
            && QString::fromLatin1(m_keys.at(i).primaryFingerprint()).compare(fingerprint, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(int(i));
            return;
        }
    }
}
}
