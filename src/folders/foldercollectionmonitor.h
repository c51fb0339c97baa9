#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QObject>

#include <memory>

class QAbstractItemModel;
class QModelIndex;

namespace Ombrel
{
class ChangeRecorder;
class Session;
}

namespace Travik
{
// The host's change recorder for mail folders (every folder with its
// statistics, every message with its envelope, tags and annotations, and the
// search resource), plus two folder-wide maintenance operations: queueing the
// expiry of every folder that asks for it, and deleting a folder's messages.
class TRAVIK_EXPORT FolderCollectionMonitor : public QObject
{
    Q_OBJECT
public:
    explicit FolderCollectionMonitor(Ombrel::Session *session, QObject *parent = nullptr);
    ~FolderCollectionMonitor() override;

    [[nodiscard]] Ombrel::ChangeRecorder *monitor() const;
    // Queues an expiry task for every non-virtual folder of the model whose
    // expiry settings are switched on.
    void expireAllFolders(bool immediate, QAbstractItemModel *collectionModel);
    void expireAllCollection(const QAbstractItemModel *model, bool immediate, const QModelIndex &parentIndex);
    // Deletes all messages of the folder; with sync set, waits until done.
    void expunge(const Ombrel::Collection &collection, bool sync);

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}
