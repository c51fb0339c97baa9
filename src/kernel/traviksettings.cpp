/*
 * Describes each setting to the configuration skeleton. For every value the constructor creates an
 * item from a group, a key, the member that holds the value and a default, labels it and registers
 * it by name. The values are to be read after the host has called load().
 */
#include "kernel/traviksettings.h"

#include "zvi18n/zvlocalizedstring.h"

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
TravikSettings::TravikSettings()
    : ZvConfigSkeleton(QString())
{
    // currentGroup() is passed to each item below, so the group must be set before the items are
    // created.
    setCurrentGroup(u"FavoriteCollectionWidget"_s);
    mIconSizeItem = new ItemInt(currentGroup(), u"IconSize"_s, mIconSize, 22);
    mIconSizeItem->setLabel(zvTr("IconSize"));
    // The registered name must match the one the header passes to isImmutable().
    addItem(mIconSizeItem, u"IconSize"_s);

    setCurrentGroup(u"FavoriteCollectionView"_s);
    mFavoriteCollectionViewHeightItem = new ItemInt(currentGroup(), u"FavoriteCollectionViewHeight"_s, mFavoriteCollectionViewHeight, 100);
    mFavoriteCollectionViewHeightItem->setLabel(zvTr("FavoriteCollectionViewHeight"));
    addItem(mFavoriteCollectionViewHeightItem, u"FavoriteCollectionViewHeight"_s);

    // The order must follow the enum in the header, whose values are positions here: IconMode is
    // 1, the second entry.
    const QList<ItemEnum::Choice> viewModes = {
        {u"HiddenMode"_s, zvTr("Do not show the favorite folders view."), {}, {}},
        {u"IconMode"_s, zvTr("Show favorite folders in icon mode."), {}, {}},
        {u"ListMode"_s, zvTr("Show favorite folders in list mode."), {}, {}},
    };
    mFavoriteCollectionViewModeItem = new ItemEnum(currentGroup(), u"FavoriteCollectionViewMode"_s, mFavoriteCollectionViewMode,
                                                   viewModes, EnumFavoriteCollectionViewMode::IconMode);
    mFavoriteCollectionViewModeItem->setLabel(zvTr("Display Mode of the Favorite Collections View"));
    addItem(mFavoriteCollectionViewModeItem, u"FavoriteCollectionViewMode"_s);

    setCurrentGroup(u"AccountOrder"_s);
    mOrderItem = new ItemStringList(currentGroup(), u"order"_s, mOrder, QStringList());
    mOrderItem->setLabel(zvTr("order"));
    addItem(mOrderItem, u"order"_s);

    mEnableAccountOrderItem = new ItemBool(currentGroup(), u"EnableAccountOrder"_s, mEnableAccountOrder, true);
    mEnableAccountOrderItem->setLabel(zvTr("EnableAccountOrder"));
    addItem(mEnableAccountOrderItem, u"EnableAccountOrder"_s);
}

TravikSettings::~TravikSettings() = default;
}
