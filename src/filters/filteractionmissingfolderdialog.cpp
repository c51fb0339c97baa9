#include "filters/filteractionmissingfolderdialog.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/util.h"

#include "ombrel/entitytreemodel.h"

#include <QAbstractItemModel>

namespace
{
void collectByName(const QAbstractItemModel *model, const QModelIndex &parent, const QString &name, Ombrel::Collection::List &found)
{
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString() == name) {
            const auto collection = index.data(Ombrel::EntityTreeModel::CollectionRole).value<Ombrel::Collection>();
            if (collection.isValid()) {
                found.append(collection);
            }
        }
        collectByName(model, index, name, found);
    }
}
}

Ombrel::Collection::List FilterActionMissingFolderDialog::candidateFolders(const QString &path, bool &exactMatch)
{
    const QString realPath = Travik::Util::realFolderPath(path);
    if (realPath.isEmpty()) {
        return {};
    }
    const Travik::IKernel *kernelIf = Travik::Kernel::self()->kernelIf();
    const QAbstractItemModel *model = kernelIf ? kernelIf->collectionModel() : nullptr;
    if (!model) {
        return {};
    }

    const qsizetype lastSlash = realPath.lastIndexOf(QLatin1Char('/'));
    const QString lastComponent = lastSlash == -1 ? realPath : realPath.mid(lastSlash + 1);

    Ombrel::Collection::List candidates;
    collectByName(model, QModelIndex(), lastComponent, candidates);

    for (const Ombrel::Collection &candidate : std::as_const(candidates)) {
        if (Travik::Util::fullCollectionPath(candidate, true) == realPath) {
            exactMatch = true;
            return {candidate};
        }
    }
    return candidates;
}
