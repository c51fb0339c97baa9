#include "folders/collectionexpiryjob.h"

#include "kernel/kernel.h"
#include "kernel/travik_debug.h"
#include "kernel/util.h"

#include "ombrel/collectionjobs.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvmessagebox.h"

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
            // The old settings stay in force and a later run follows them:
            // the user has to know that what they chose was not kept.
            // A folder that carries only its expiry settings has no name.
            const QString name =
                mCollection.name().isEmpty() ? Kernel::self()->collectionFromId(mCollection.id()).name() : mCollection.name();
            QString text = zvTr("The expiry settings of folder %1 could not be saved: %2", name, done->errorString());
            if (mExpireNow) {
                text += u'\n' + zvTr("No messages were expired.");
            }
            ZvMessageBox::error(nullptr, text, zvTrc("@title:window", "Saving Expiry Settings Failed"));
        } else if (mExpireNow) {
            Util::expireOldMessages(static_cast<Ombrel::CollectionModifyJob *>(done)->collection(), true);
        }
        deleteLater();
    });
}
