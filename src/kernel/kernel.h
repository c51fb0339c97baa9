#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"
#include "ombrel/specialmailcollections.h"

#include <QMap>
#include <QObject>

#include <functional>

class ZvJob;

namespace Halvex
{
class ImapResourceCapabilitiesManager;
}

namespace Travik
{
class IKernel;
class ISettings;
class IFilter;

// The process-wide registry through which the host hands the library its
// services. The host registers its IKernel, ISettings and IFilter before it
// calls anything else; the kernel keeps the pointers without owning them.
// The kernel also answers which folders are special and makes sure the
// default folders exist and are writable at start-up. Use from the GUI
// thread only.
class TRAVIK_EXPORT Kernel : public QObject
{
    Q_OBJECT
public:
    explicit Kernel(QObject *parent = nullptr);
    ~Kernel() override;

    // The process-wide kernel, created on first use and deleted with the
    // application object (at process exit without one); null after the
    // application ended. Ending while an IKernel is registered first writes
    // the folder settings through it, as unregistering does.
    static Kernel *self();
    // The process-wide kernel if it exists, without creating one. Null after
    // resetSelf() and once the application ended.
    static Kernel *existingSelf();
    // Deletes the process-wide kernel (tests); the next self() makes a new one.
    static void resetSelf();

    // Unregistering (null) or replacing the process-wide kernel's IKernel
    // first writes the folder settings through it: those still cached
    // (FolderSettings::clearCache()) and those held elsewhere that are
    // marked for writing. Those still held write nothing into a later host,
    // nor do those read while no IKernel was registered.
    void registerKernelIf(IKernel *kernelIf);
    void registerSettingsIf(ISettings *settingsIf);
    void registerFilterIf(IFilter *filterIf);
    IKernel *kernelIf() const;
    ISettings *settingsIf() const;
    IFilter *filterIf() const;
    bool kernelIsRegistered() const;

    Halvex::ImapResourceCapabilitiesManager *imapResourceManager() const;

    // The folder as the host's folder model currently knows it; an invalid
    // folder when the model lacks it, or when no host or model is registered.
    Ombrel::Collection collectionFromId(Ombrel::Collection::Id id) const;

    Ombrel::Collection inboxCollectionFolder() const;
    Ombrel::Collection outboxCollectionFolder() const;
    Ombrel::Collection sentCollectionFolder() const;
    Ombrel::Collection trashCollectionFolder() const;
    Ombrel::Collection draftsCollectionFolder() const;
    Ombrel::Collection templatesCollectionFolder() const;
    Ombrel::Collection spamsCollectionFolder() const;

    bool isSystemFolderCollection(const Ombrel::Collection &col) const;
    bool isMainFolderCollection(const Ombrel::Collection &col) const;
    bool folderIsDraftOrOutbox(const Ombrel::Collection &col) const;
    // The folder is the default folder of its kind or the matching folder of
    // one of the user's identities.
    bool folderIsDrafts(const Ombrel::Collection &col) const;
    bool folderIsTemplates(const Ombrel::Collection &col) const;
    bool folderIsSentMailFolder(const Ombrel::Collection &col) const;
    bool folderIsSpams(const Ombrel::Collection &col) const;
    // The default trash or the trash folder of any of the user's mail accounts.
    bool folderIsTrash(const Ombrel::Collection &col) const;
    Ombrel::Collection trashCollectionFromResource(const Ombrel::Collection &col) const;

    static bool folderIsInbox(const Ombrel::Collection &col);
    // Target folder id of every working POP3 account, by agent identifier
    // (-1 where the account names none).
    static QMap<QString, Ombrel::Collection::Id> pop3ResourceTargetCollection();

    // Checks the default folders at start-up, requests missing ones from the
    // storage service and starts a discovery of the special folders.
    void initFolders();
    void findCreateDefaultCollection(Ombrel::SpecialMailCollections::Type type);

    // Ends the process after a fatal condition: logs the message, shows it in
    // an error box when there is an application, then exits with status 1.
    // A call while another one is under way only logs its message.
    static void emergencyExit(const QString &reason);

    // Test seam: replaces the process exit of emergencyExit. The function gets
    // the exit status and the message; when it returns, emergencyExit returns
    // and later calls only log (as if the process had ended) until the seam
    // is set again. An empty function restores the real exit.
    using ExitFunction = std::function<void(int status, const QString &message)>;
    static void setExitFunction(const ExitFunction &function);

Q_SIGNALS:
    // Declared for the host; the library itself never emits them.
    void requestConfigSync();
    void requestSystemTrayUpdate();

private Q_SLOTS:
    void createDefaultCollectionDone(ZvJob *job);
    void slotDefaultCollectionsChanged();

private:
    bool folderIsIdentityFolder(const Ombrel::Collection &col, Ombrel::SpecialMailCollections::Type type) const;

    IKernel *mKernelIf = nullptr;
    IFilter *mFilterIf = nullptr;
    ISettings *mSettingsIf = nullptr;
    Halvex::ImapResourceCapabilitiesManager *mImapResourceManager = nullptr;
};
}
