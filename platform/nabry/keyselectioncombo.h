#pragma once

#include "nabry/nabry_export.h"

#include "nabry/keyfilter.h"

#include <gpgme++/key.h>

#include <QComboBox>

#include <memory>

namespace Nabry
{
// A combo box of the key cache's keys that pass its filter. The keys are put
// in on the next turn of the event loop after construction (as a listing in
// the background would), then keyListingFinished() is emitted and the default
// (or requested current) key is selected, which emits currentKeyChanged().
class NABRY_EXPORT KeySelectionCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit KeySelectionCombo(QWidget *parent = nullptr);
    ~KeySelectionCombo() override;

    void setKeyFilter(const std::shared_ptr<const KeyFilter> &filter);
    std::shared_ptr<const KeyFilter> keyFilter() const;

    // The key (by fingerprint) selected when the listing ends.
    void setDefaultKey(const QString &fingerprint);
    QString defaultKey() const;
    // Selects the key now when it is listed, else once the listing ends.
    void setCurrentKey(const QString &fingerprint);
    void setCurrentKey(const GpgME::Key &key);
    // The selected key, or a null key (nothing selected, listing not done).
    GpgME::Key currentKey() const;

    bool isListingFinished() const;
    // Lists the keys again at once (keyListingFinished() follows).
    void refreshKeys();

Q_SIGNALS:
    void keyListingFinished();
    void currentKeyChanged(const GpgME::Key &key);

private:
    void selectFingerprint(const QString &fingerprint);

    std::shared_ptr<const KeyFilter> m_filter;
    std::vector<GpgME::Key> m_keys; // in the order of the entries
    QString m_defaultKey;
    QString m_wantedKey;
    bool m_listingFinished = false;
};
}
