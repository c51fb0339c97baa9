#pragma once

#include "travik_export.h"

#include "folders/collectionexpirysettings.h"

#include "ombrel/collection.h"

#include <QWidget>

#include <memory>

namespace Travik
{
/**
 * Edits a folder's expiry: the ages after which read and unread messages
 * expire, whether they are moved to another folder or deleted, and whether
 * messages with an invalid date expire. save() writes the folder's
 * ExpireCollectionAttribute and can have the folder expired at once.
 *
 * A move without a usable destination is never saved as a deletion: the
 * folder keeps the destination it had, or its expiry is switched off, and
 * the user is told which.
 */
class TRAVIK_EXPORT CollectionExpiryWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionExpiryWidget(QWidget *parent = nullptr);
    ~CollectionExpiryWidget() override;

    // Whether the folder's messages may expire: a real folder whose messages
    // may be deleted.
    [[nodiscard]] static bool canHandle(const Ombrel::Collection &collection);
    void hideExpireNowButton();

    void load(const CollectionExpirySettings &settings);
    [[nodiscard]] CollectionExpirySettings settings() const;
    // Writes the attribute into the folder object. With saveSettings the
    // folder is then stored in the storage service (and expired afterwards
    // when expireNow is set); otherwise expireNow expires it at once.
    void save(const CollectionExpirySettings &settings, Ombrel::Collection &collection, bool saveSettings, bool expireNow);
    void save(Ombrel::Collection &collection, bool saveSettings, bool expireNow);

Q_SIGNALS:
    void saveAndExpireRequested();
    void configChanged(bool changed = true);

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}
