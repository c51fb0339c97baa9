#pragma once

#include "ombrel/collection.h"
#include "ombrel/entitytreemodel.h"

#include <QModelIndex>

#include <optional>

namespace Travik::ModelUtil
{
// The folder a row of a folder model stands for; an invalid folder for any
// other row.
inline Ombrel::Collection collectionAt(const QModelIndex &index)
{
    std::optional<Ombrel::Collection> copy;
    return Ombrel::EntityTreeModel::collectionAt(index, copy);
}
}
