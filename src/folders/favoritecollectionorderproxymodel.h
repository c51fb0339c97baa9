#pragma once

#include "travik_export.h"

#include "ombrel/entityproxymodels.h"

#include <memory>

namespace Travik
{
// Keeps the favourite folders in the user's manual order (the host gives
// the order's configuration group to the base class) and hides favourites
// of accounts that the current activity does not show.
class TRAVIK_EXPORT FavoriteCollectionOrderProxyModel : public Ombrel::EntityOrderProxyModel
{
    Q_OBJECT
public:
    explicit FavoriteCollectionOrderProxyModel(QObject *parent = nullptr);
    ~FavoriteCollectionOrderProxyModel() override;

    // Not owned; null shows every favourite the base filter passes.
    void setAccountActivities(Ombrel::AccountActivitiesAbstract *activities);

public Q_SLOTS:
    void slotInvalidateFilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // Favourites come from many folders: the manual order is one list for
    // all of them, kept under no parent folder.
    Ombrel::Collection parentCollection(const QModelIndex &sourceParent) const override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
