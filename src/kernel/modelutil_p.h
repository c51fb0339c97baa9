#pragma once

#include "ombrel/collection.h"
#include "ombrel/entitytreemodel.h"

#include <QAbstractItemModel>
#include <QList>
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

// Connects to every signal by which model tells of a change of its rows,
// columns or layout, or of its data: before with those of a change to come,
// after with those of a change made, changed with a change of data. What is
// kept about the model's indexes is dropped through them.
template<typename Before, typename After, typename Changed>
QList<QMetaObject::Connection> connectToChanges(const QAbstractItemModel *model, const QObject *context, const Before &before, const After &after,
                                                const Changed &changed)
{
    using Model = QAbstractItemModel;
    return {
        QObject::connect(model, &Model::rowsAboutToBeInserted, context, before),
        QObject::connect(model, &Model::rowsInserted, context, after),
        QObject::connect(model, &Model::rowsAboutToBeRemoved, context, before),
        QObject::connect(model, &Model::rowsRemoved, context, after),
        QObject::connect(model, &Model::rowsAboutToBeMoved, context, before),
        QObject::connect(model, &Model::rowsMoved, context, after),
        QObject::connect(model, &Model::columnsAboutToBeInserted, context, before),
        QObject::connect(model, &Model::columnsInserted, context, after),
        QObject::connect(model, &Model::columnsAboutToBeRemoved, context, before),
        QObject::connect(model, &Model::columnsRemoved, context, after),
        QObject::connect(model, &Model::columnsAboutToBeMoved, context, before),
        QObject::connect(model, &Model::columnsMoved, context, after),
        QObject::connect(model, &Model::layoutAboutToBeChanged, context, before),
        QObject::connect(model, &Model::layoutChanged, context, after),
        QObject::connect(model, &Model::modelAboutToBeReset, context, before),
        QObject::connect(model, &Model::modelReset, context, after),
        QObject::connect(model, &Model::dataChanged, context, changed),
    };
}
}
