#include "folders/collectionexpiryjob.h"

#include "kernel/travik_debug.h"
#include "kernel/util.h"

#include "ombrel/collectionjobs.h"

using namespace Travik;

CollectionExpiryJob::CollectionExpiryJob(bool expireNow, const Ombrel::Collection &collection)
    : mExpireNow(expireNow)
    , mCollection(collection)
{
}

CollectionExpiryJob::~CollectionExpiryJob() = default;

void CollectionExpiryJob::start()
{
    if (!mCollection.isValid()) {
        qCWarning(TRAVIK_LOG) << "Collection is not valid";
        deleteLater();
        return;
    }
    auto *job = new Ombrel::CollectionModifyJob(mCollection, this);
    connect(job, &ZvJob::result, this, [this](ZvJob *done) {
        if (done->error()) {
            qCWarning(TRAVIK_LOG) << " Error when we modified collection" << done->errorString();
        } else if (mExpireNow) {
            Util::expireOldMessages(static_cast<Ombrel::CollectionModifyJob *>(done)->collection(), true);
        }
        deleteLater();
    });
}
