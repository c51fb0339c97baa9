#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QObject>

namespace Travik
{
// Stores a folder whose expiry settings changed in the storage service and,
// when asked to, queues an immediate expiry of the stored folder. Deletes
// itself when done. A folder that cannot be stored is reported to the user,
// and then nothing is expired.
class TRAVIK_EXPORT CollectionExpiryJob : public QObject
{
    Q_OBJECT
public:
    CollectionExpiryJob(bool expireNow, const Ombrel::Collection &collection);
    ~CollectionExpiryJob() override;

    void start();

private:
    const bool mExpireNow;
    const Ombrel::Collection mCollection;
};
}
