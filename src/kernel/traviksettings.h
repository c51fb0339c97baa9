/*
 * Gives typed access to five settings, each built the same way: a value member, a setter that
 * respects locked keys, a getter, a query for the lock and an accessor for the configuration item.
 * Setters change only the value in memory; it reaches the file when save() is called. A new
 * setting needs all of these pieces here and its item in the constructor.
 */
#pragma once

#include "travik_export.h"

#include "zvconfig/zvconfigskeleton.h"

namespace Travik
{
/**
 * Settings of the favourite-folder view and of the account order, kept in
 * the application's default configuration file. The host creates one object,
 * calls load(), and hands it to the widgets that need it; they set values and
 * call save(). A setter leaves a value alone while its key is locked in the
 * configuration.
 */
class TRAVIK_EXPORT TravikSettings : public ZvConfigSkeleton
{
    Q_OBJECT
public:
    /* The wrapping class keeps the plain enum's names out of TravikSettings, so they are written
       EnumFavoriteCollectionViewMode::IconMode. */
    class EnumFavoriteCollectionViewMode
    {
    public:
        /* The values run from 0 to 2 and match the choice list in the constructor; COUNT (3) is
           their number, not a mode. A new mode goes before COUNT and at the same place in that
           list. */
        enum type { HiddenMode, IconMode, ListMode, COUNT };
    };

    TravikSettings();
    ~TravikSettings() override;

    void setIconSize(int v)
    {
        /* A locked key drops the new value silently, so a caller that must know asks
           isIconSizeImmutable() first. */
        if (!isIconSizeImmutable()) {
            mIconSize = v;
        }
    }
    int iconSize() const { return mIconSize; }
    bool isIconSizeImmutable() const { return isImmutable(QStringLiteral("IconSize")); }
    ItemInt *iconSizeItem() { return mIconSizeItem; }

    void setFavoriteCollectionViewHeight(int v)
    {
        if (!isFavoriteCollectionViewHeightImmutable()) {
            mFavoriteCollectionViewHeight = v;
        }
    }
    int favoriteCollectionViewHeight() const { return mFavoriteCollectionViewHeight; }
    bool isFavoriteCollectionViewHeightImmutable() const { return isImmutable(QStringLiteral("FavoriteCollectionViewHeight")); }
    ItemInt *favoriteCollectionViewHeightItem() { return mFavoriteCollectionViewHeightItem; }

    /* Takes the mode as an int, from HiddenMode (0) to ListMode (2). */
    void setFavoriteCollectionViewMode(int v)
    {
        if (!isFavoriteCollectionViewModeImmutable()) {
            mFavoriteCollectionViewMode = v;
        }
    }
    int favoriteCollectionViewMode() const { return mFavoriteCollectionViewMode; }
    bool isFavoriteCollectionViewModeImmutable() const { return isImmutable(QStringLiteral("FavoriteCollectionViewMode")); }
    ItemEnum *favoriteCollectionViewModeItem() { return mFavoriteCollectionViewModeItem; }

    /* Replaces the whole list; nothing is merged with the earlier order. */
    void setOrder(const QStringList &v)
    {
        if (!isOrderImmutable()) {
            mOrder = v;
        }
    }
    QStringList order() const { return mOrder; }
    bool isOrderImmutable() const { return isImmutable(QStringLiteral("order")); }
    ItemStringList *orderItem() { return mOrderItem; }

    /* Switching the order off leaves the list in mOrder as it is, so it is still there when
       switched on again. */
    void setEnableAccountOrder(bool v)
    {
        if (!isEnableAccountOrderImmutable()) {
            mEnableAccountOrder = v;
        }
    }
    bool enableAccountOrder() const { return mEnableAccountOrder; }
    bool isEnableAccountOrderImmutable() const { return isImmutable(QStringLiteral("EnableAccountOrder")); }
    ItemBool *enableAccountOrderItem() { return mEnableAccountOrderItem; }

protected:
    /* The constructor hands each of these members to its item together with the default value. */
    int mIconSize;
    int mFavoriteCollectionViewHeight;
    int mFavoriteCollectionViewMode;
    QStringList mOrder;
    bool mEnableAccountOrder;

private:
    ItemInt *mIconSizeItem;
    ItemInt *mFavoriteCollectionViewHeightItem;
    ItemEnum *mFavoriteCollectionViewModeItem;
    ItemStringList *mOrderItem;
    ItemBool *mEnableAccountOrderItem;
};
}
