/*
 * Connects a folder's expiry attribute to the editing widget inside the properties dialog. load()
 * creates the widget on its first call and fills it; the widget's configChanged signal then drives
 * the flag that save() tests. Until load() has run there is no widget, and save() returns early
 * because the flag is still false.
 */
#include "folders/collectionexpirypage.h"

#include "folders/collectionexpirysettings.h"
#include "folders/collectionexpirywidget.h"
#include "folders/expirecollectionattribute.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QVBoxLayout>

using namespace Travik;
using namespace Qt::Literals::StringLiterals;

class TRAVIK_NO_EXPORT CollectionExpiryPage::Private
{
public:
    CollectionExpiryWidget *widget = nullptr;
    // Copy taken by load(), because the expire-now button works outside save() and has no folder
    // handed to it.
    Ombrel::Collection collection;
    bool changed = false;
};

CollectionExpiryPage::CollectionExpiryPage(QWidget *parent)
    : Ombrel::CollectionPropertiesPage(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(u"Travik::CollectionExpiryPage"_s);
    setPageTitle(zvTrc("@title:tab Expiry settings for a folder.", "Expiry"));
}

CollectionExpiryPage::~CollectionExpiryPage() = default;

bool CollectionExpiryPage::canHandle(const Ombrel::Collection &collection) const
{
    return CollectionExpiryWidget::canHandle(collection);
}

void CollectionExpiryPage::load(const Ombrel::Collection &collection)
{
    d->collection = collection;
    // A later load() reuses the widget, so its signals are not connected twice.
    if (!d->widget) {
        auto *layout = new QVBoxLayout(this);
        d->widget = new CollectionExpiryWidget(this);
        connect(d->widget, &CollectionExpiryWidget::saveAndExpireRequested, this, [this] {
            d->widget->save(d->widget->settings(), d->collection, true, true);
            d->changed = false;
        });
        connect(d->widget, &CollectionExpiryWidget::configChanged, this, [this](bool changed) {
            d->changed = changed;
        });
        layout->addWidget(d->widget);
        layout->addStretch(100);
    }
    CollectionExpirySettings settings;
    if (const auto *attribute = collection.attribute<ExpireCollectionAttribute>()) {
        settings.convertFromExpireCollectionAttribute(attribute);
    }
    d->widget->load(settings);
    // Filling the widget emits configChanged(true), so the flag is cleared afterwards and not
    // before.
    d->changed = false;
}

void CollectionExpiryPage::save(Ombrel::Collection &collection)
{
    if (!d->changed) {
        return;
    }
    d->widget->save(d->widget->settings(), collection, false, true);
    d->changed = false;
}
