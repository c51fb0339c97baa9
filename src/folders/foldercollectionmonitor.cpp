/*
 * Sets up one change recorder for the whole folder tree and runs expiry and deletion on folders.
 * The constructor configures the recorder completely before monitor() can hand it out. Expiry
 * walks a folder model from the top down and leaves the work to Util, while deletion starts a
 * storage job of its own.
 */
#include "folders/foldercollectionmonitor.h"
#include "folders/expirecollectionattribute.h"

#include "kernel/modelutil_p.h"
#include "kernel/travik_debug.h"
#include "kernel/util.h"

#include "ombrel/annotationsattribute.h"
#include "ombrel/itemjobs.h"
#include "ombrel/messageflags.h"
#include "ombrel/monitor.h"
#include "zvmime/message.h"

#include <QAbstractItemModel>

using namespace Travik;

class TRAVIK_NO_EXPORT FolderCollectionMonitor::Private
{
public:
    // A child of the FolderCollectionMonitor, which deletes it; users of monitor() must not keep
    // the pointer longer than that object.
    Ombrel::ChangeRecorder *monitor = nullptr;
};

FolderCollectionMonitor::FolderCollectionMonitor(Ombrel::Session *session, QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    d->monitor = new Ombrel::ChangeRecorder(this);
    d->monitor->setSession(session);
    d->monitor->setCollectionMonitored(Ombrel::Collection::root());
    d->monitor->fetchCollectionStatistics(true);
    d->monitor->collectionFetchScope().setIncludeStatistics(true);
    d->monitor->fetchCollection(true);
    d->monitor->setAllMonitored(true);
    d->monitor->setMimeTypeMonitored(ZvMime::Message::mimeType());
    d->monitor->setResourceMonitored(QByteArrayLiteral("ombrel_search_resource"));
    // Held by reference so that the settings below reach the recorder's own scope; a copy would
    // leave it unchanged.
    Ombrel::ItemFetchScope &scope = d->monitor->itemFetchScope();
    scope.fetchPayloadPart(QByteArray(Ombrel::MessagePart::Envelope));
    scope.setFetchModificationTime(false);
    scope.setFetchRemoteIdentification(false);
    scope.setFetchTags(true);
    scope.fetchAttribute<Ombrel::EntityAnnotationsAttribute>();
}

FolderCollectionMonitor::~FolderCollectionMonitor() = default;

Ombrel::ChangeRecorder *FolderCollectionMonitor::monitor() const
{
    return d->monitor;
}

void FolderCollectionMonitor::expireAllFolders(bool immediate, QAbstractItemModel *collectionModel)
{
    if (collectionModel) {
        expireAllCollection(collectionModel, immediate, QModelIndex());
    }
}

// Handles a folder before its subfolders, one call per level. The model must not be null;
// expireAllFolders() checks that for its callers.
void FolderCollectionMonitor::expireAllCollection(const QAbstractItemModel *model, bool immediate, const QModelIndex &parentIndex)
{
    const int rowCount = model->rowCount(parentIndex);
    for (int row = 0; row < rowCount; ++row) {
        const QModelIndex index = model->index(row, 0, parentIndex);
        const auto collection = ModelUtil::collectionAt(index);
        // Skipping a row also skips everything beneath it, because the descent comes later in the
        // loop.
        if (!collection.isValid() || Util::isVirtualCollection(collection)) {
            continue;
        }
        const auto *attribute = collection.attribute<ExpireCollectionAttribute>();
        // A folder without the attribute is not expired, but its subfolders are still visited.
        if (attribute && attribute->isAutoExpire()) {
            Util::expireOldMessages(collection, immediate);
        }
        if (model->rowCount(index) > 0) {
            expireAllCollection(model, immediate, index);
        }
    }
}

void FolderCollectionMonitor::expunge(const Ombrel::Collection &collection, bool sync)
{
    if (!collection.isValid()) {
        qCDebug(TRAVIK_LOG) << " Try to expunge an invalid collection :" << collection;
        return;
    }
    auto *job = new Ombrel::ItemDeleteJob(collection, this);
    // Connected before exec(), so a synchronous run reports through it as well. The method itself
    // returns nothing about the outcome.
    connect(job, &ZvJob::result, this, [](ZvJob *finished) {
        Util::showJobErrorMessage(finished);
    });
    if (sync) {
        job->exec();
    }
}
