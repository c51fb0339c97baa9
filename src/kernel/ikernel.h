#pragma once

#include "travik_export.h"

#include "zvconfig/zvconfig.h"

#include <QtGlobal>

class QAbstractItemModel;

namespace ZvIdentityManagementCore
{
class IdentityManager;
}

namespace Travik
{
class JobScheduler;
class HostMessageSender;

// The services the host application lends the library: its folder model, its
// identities, its configuration, its maintenance scheduler and its message
// sender. The host implements it and registers it with Kernel::self(); the
// library only calls it and never owns it.
class TRAVIK_EXPORT IKernel
{
public:
    virtual ~IKernel();

    // The host's model of all folders of the storage service (the source of
    // the folder views). Null when the host has none.
    virtual QAbstractItemModel *collectionModel() const = 0;
    virtual ZvIdentityManagementCore::IdentityManager *identityManager() const = 0;
    // The host's configuration file ("Folder-%1" groups, folder view groups).
    virtual ZvSharedConfig::Ptr config() = 0;
    // Asks the host to write its configuration to disk.
    virtual void syncConfig() = 0;
    // The one scheduler of folder maintenance tasks.
    virtual JobScheduler *jobScheduler() const = 0;
    // Host operations the library itself never calls.
    virtual void updateSystemTray() = 0;
    virtual void expunge(qint64 collectionId, bool sync) = 0;
    virtual HostMessageSender *messageSender() const = 0;
};
}
