#pragma once

#include "ombrel/collection.h"
#include "ombrel/entitytreemodel.h"

#include <QModelIndex>

namespace Travik::ModelUtil
{
// The folder a row of a folder model stands for; an invalid folder for any
// other row.
inline Ombrel::Collection collectionAt(const QModelIndex &index)
{
    return index.data(Ombrel::EntityTreeModel::CollectionRole).value<Ombrel::Collection>();
}
}
