#pragma once

#include "travik_export.h"

#include "ombrel/agentinstance.h"
#include "ombrel/collection.h"

#include <QString>
#include <QStringList>

class ZvJob;
class OrgZarvoOmbrelPOP3SettingsInterface;

namespace Ombrel
{
class Item;
}

namespace Travik
{
class JobScheduler;

// Folder and agent helpers shared by the folder widgets, the jobs, the kernel
// and the filter actions. They keep no state and reach the host through
// Kernel::self().
namespace Util
{
// The folder's shown name and those of its ancestors in the host's folder
// model, outermost first, joined by "/". The top-level item (the account) is
// left out unless addAccountName is set. Empty when there is no host model
// or the folder is not in it.
[[nodiscard]] TRAVIK_EXPORT QString fullCollectionPath(const Ombrel::Collection &collection, bool addAccountName = true);
// The same, with the ancestors' names read from the model's undecorated name
// role instead of the display role.
[[nodiscard]] TRAVIK_EXPORT QString fullCollectionRemoveIdPath(const Ombrel::Collection &collection, bool addAccountName = true);

[[nodiscard]] TRAVIK_EXPORT bool isVirtualCollection(const Ombrel::Collection &collection);
[[nodiscard]] TRAVIK_EXPORT bool isVirtualCollection(const QString &resource);
[[nodiscard]] TRAVIK_EXPORT bool isLocalCollection(const QString &resource);
[[nodiscard]] TRAVIK_EXPORT bool isUnifiedMailboxesAgent(const Ombrel::Collection &collection);

// A resource holding the user's mail (not virtual, not a mail transport, not
// started automatically); unless excludeDispatcher is set, the mail
// dispatcher agent counts as well.
[[nodiscard]] TRAVIK_EXPORT bool isMailAgent(const Ombrel::AgentInstance &instance, bool excludeDispatcher = true);
// The storage service's agents for which isMailAgent() holds, in its order.
[[nodiscard]] TRAVIK_EXPORT Ombrel::AgentInstance::List agentInstances(bool excludeDispatcher = true);

// Returns whether the job failed. A failed job's UI delegate shows the error;
// without a delegate the error goes to the log only.
TRAVIK_EXPORT bool showJobErrorMessage(ZvJob *job);

// The identity the settings of the message's folder name; 0 for an item
// without a valid folder.
[[nodiscard]] TRAVIK_EXPORT uint folderIdentity(const Ombrel::Item &item);

// Queues an expiry run for the folder on the host's job scheduler.
TRAVIK_EXPORT void expireOldMessages(const Ombrel::Collection &collection, bool immediate);

// A stored folder path with the markers of on-disk folder trees removed:
// ".directory" goes, "/." becomes "/" and one leading "." is dropped.
[[nodiscard]] TRAVIK_EXPORT QString realFolderPath(const QString &path);
// The folders of the host's folder model that a stored folder path may mean.
// The path is first read as the folders' shown names joined by "/" (with the
// account name), names taken as they are; when that names no folder, as
// realFolderPath() of it, adding the folders whose shown name is its last
// component, each folder's matching descendants before the folder itself,
// siblings in row order. When exactly one folder has that full path and
// none of the names on the way holds a "/" itself, only that one is returned
// and exactMatch is set; otherwise exactMatch is left alone. Nothing is
// shown.
[[nodiscard]] TRAVIK_EXPORT Ombrel::Collection::List candidateFolders(const QString &path, bool &exactMatch);
// The id of the folder a stored folder path names. When the path does not
// name exactly one folder the user is asked (through the registered folder
// chooser, MissingResourceRepair); -1 when the user cancels or chooses
// nothing.
[[nodiscard]] TRAVIK_EXPORT qint64 convertFolderPathToCollectionId(const QString &path);
// The same id in decimal; an empty string when there is none.
[[nodiscard]] TRAVIK_EXPORT QString convertFolderPathToCollectionStr(const QString &path);

// A new proxy of the POP3 resource's settings on the session bus; the caller
// owns it.
[[nodiscard]] TRAVIK_EXPORT OrgZarvoOmbrelPOP3SettingsInterface *createPop3SettingsInterface(const QString &identifier);

// The other mail programs whose settings are present on this machine.
[[nodiscard]] TRAVIK_EXPORT QStringList foundMailer();
TRAVIK_EXPORT void foundMailer(QStringList &lst, const QString &name);
}
}
