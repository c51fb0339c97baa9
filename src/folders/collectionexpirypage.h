#pragma once

#include "travik_export.h"

#include "ombrelwidgets/collectionpropertiespage.h"

#include <memory>

namespace Travik
{
// The "Expiry" tab of a folder's properties: a CollectionExpiryWidget on the
// folder's expiry settings. save() writes only after a change; the widget's
// "Save Settings and Expire Now" stores the folder and expires it at once.
class TRAVIK_EXPORT CollectionExpiryPage : public Ombrel::CollectionPropertiesPage
{
    Q_OBJECT
public:
    explicit CollectionExpiryPage(QWidget *parent = nullptr);
    ~CollectionExpiryPage() override;

    void load(const Ombrel::Collection &collection) override;
    void save(Ombrel::Collection &collection) override;
    [[nodiscard]] bool canHandle(const Ombrel::Collection &collection) const override;

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}
