#include "kernel/kernel.h"

#include "kernel/foldersettings_p.h"
#include "kernel/ikernel.h"
#include "kernel/resourcereadconfigfile.h"
#include "kernel/travik_debug.h"
#include "kernel/util.h"

#include "halvex/imapresourcecapabilitiesmanager.h"
#include "ombrel/agentmanager.h"
#include "ombrel/entitytreemodel.h"

#include "ombrel/specialmailcollections.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvidentity/identitymanager.h"
#include "zvwidgets/zvmessagebox.h"

#include <QApplication>
#include <QGlobalStatic>
#include <QtCore/qapplicationstatic.h>

#include <cstdlib>
#include <memory>

using namespace Travik;

namespace
{
// The default folders checked at start-up, in the order they are checked.
// Spam is never created.
constexpr Ombrel::SpecialMailCollections::Type defaultFolderTypes[] = {
    Ombrel::SpecialMailCollections::Inbox,
    Ombrel::SpecialMailCollections::Outbox,
    Ombrel::SpecialMailCollections::SentMail,
    Ombrel::SpecialMailCollections::Drafts,
    Ombrel::SpecialMailCollections::Trash,
    Ombrel::SpecialMailCollections::Templates,
};

// A folder without any of the rights to change, create or delete messages or
// folders cannot serve as a default folder.
bool hasWriteRights(const Ombrel::Collection &col)
{
    return (static_cast<int>(col.rights()) & 0x3f) != 0;
}

QString permissionText()
{
    return zvTr("You do not have read/write permission to your inbox folder.");
}

Ombrel::Collection defaultCollection(Ombrel::SpecialMailCollections::Type type)
{
    return Ombrel::SpecialMailCollections::self()->defaultCollection(type);
}

// The process-wide kernel, as existingSelf() answers it: a plain pointer,
// since the holder below already counts as gone while it ends at process
// exit, when the kernel still writes the folder settings through the host.
Kernel *s_self = nullptr;

// Ends the process-wide kernel. A host still registered first gets the
// folder settings changed for it: it may outlive the kernel (kept by a
// static, or leaving after the application ended) and would get nothing
// later.
void endKernel(std::unique_ptr<Kernel> &kernel)
{
    if (!kernel) {
        return;
    }
    folderSettingsHostChanging(HostChange::KernelEnded);
    // Taken out first: code run by the kernel's destructor sees no kernel.
    s_self = nullptr;
    const std::unique_ptr<Kernel> ending = std::move(kernel);
}

// The process-wide kernel; it ends with the application, or at process exit
// without one. resetSelf() deletes it and the next self() makes a new one.
struct KernelHolder {
    std::unique_ptr<Kernel> kernel;
    ~KernelHolder()
    {
        endKernel(kernel);
    }
};
Q_APPLICATION_STATIC(KernelHolder, s_kernel)

bool exitUnderWay = false;
Q_GLOBAL_STATIC(Kernel::ExitFunction, s_exitFunction)
}

Kernel::Kernel(QObject *parent)
    : QObject(parent)
    , mImapResourceManager(new Halvex::ImapResourceCapabilitiesManager(this))
{
}

Kernel::~Kernel()
{
    qCDebug(TRAVIK_LOG);
}

Kernel *Kernel::self()
{
    // Objects released after the application ended still ask; they get no
    // kernel rather than a new one nobody would delete.
    if (s_self) {
        return s_self;
    }
    if ((!s_kernel.exists() && QCoreApplication::closingDown()) || s_kernel.isDestroyed()) {
        return nullptr;
    }
    std::unique_ptr<Kernel> &kernel = s_kernel->kernel;
    if (!kernel) {
        kernel = std::make_unique<Kernel>();
        s_self = kernel.get();
    }
    return kernel.get();
}

Kernel *Kernel::existingSelf()
{
    return s_self;
}

void Kernel::resetSelf()
{
    if (s_kernel.exists()) {
        endKernel(s_kernel->kernel);
    }
}

void Kernel::registerKernelIf(IKernel *kernelIf)
{
    // Folder settings are written through the process-wide kernel's host:
    // write them while the leaving host can still take them, so that a host
    // that unregisters (or is replaced) loses nothing, whoever still holds
    // them.
    if (this == s_self && kernelIf != mKernelIf) {
        HostChange change = HostChange::Registered;
        if (mKernelIf) {
            change = kernelIf ? HostChange::Replaced : HostChange::Unregistered;
        }
        folderSettingsHostChanging(change);
    }
    mKernelIf = kernelIf;
}

void Kernel::registerSettingsIf(ISettings *settingsIf)
{
    mSettingsIf = settingsIf;
}

void Kernel::registerFilterIf(IFilter *filterIf)
{
    mFilterIf = filterIf;
}

IKernel *Kernel::kernelIf() const
{
    return mKernelIf;
}

ISettings *Kernel::settingsIf() const
{
    return mSettingsIf;
}

IFilter *Kernel::filterIf() const
{
    return mFilterIf;
}

bool Kernel::kernelIsRegistered() const
{
    return mKernelIf != nullptr;
}

Halvex::ImapResourceCapabilitiesManager *Kernel::imapResourceManager() const
{
    return mImapResourceManager;
}

Ombrel::Collection Kernel::collectionFromId(Ombrel::Collection::Id id) const
{
    const QAbstractItemModel *model = mKernelIf ? mKernelIf->collectionModel() : nullptr;
    if (!model) {
        return {};
    }
    return Ombrel::EntityTreeModel::updatedCollection(model, id);
}

Ombrel::Collection Kernel::inboxCollectionFolder() const
{
    return defaultCollection(Ombrel::SpecialMailCollections::Inbox);
}

Ombrel::Collection Kernel::outboxCollectionFolder() const
{
    return defaultCollection(Ombrel::SpecialMailCollections::Outbox);
}

Ombrel::Collection Kernel::sentCollectionFolder() const
{
    return defaultCollection(Ombrel::SpecialMailCollections::SentMail);
}

Ombrel::Collection Kernel::trashCollectionFolder() const
{
    return defaultCollection(Ombrel::SpecialMailCollections::Trash);
}

Ombrel::Collection Kernel::draftsCollectionFolder() const
{
    return defaultCollection(Ombrel::SpecialMailCollections::Drafts);
}

Ombrel::Collection Kernel::templatesCollectionFolder() const
{
    return defaultCollection(Ombrel::SpecialMailCollections::Templates);
}

Ombrel::Collection Kernel::spamsCollectionFolder() const
{
    return defaultCollection(Ombrel::SpecialMailCollections::Spam);
}

bool Kernel::isSystemFolderCollection(const Ombrel::Collection &col) const
{
    for (auto type : {Ombrel::SpecialMailCollections::Inbox,
                      Ombrel::SpecialMailCollections::Outbox,
                      Ombrel::SpecialMailCollections::SentMail,
                      Ombrel::SpecialMailCollections::Trash,
                      Ombrel::SpecialMailCollections::Drafts,
                      Ombrel::SpecialMailCollections::Templates,
                      Ombrel::SpecialMailCollections::Spam}) {
        if (col == defaultCollection(type)) {
            return true;
        }
    }
    return false;
}

bool Kernel::isMainFolderCollection(const Ombrel::Collection &col) const
{
    return col == inboxCollectionFolder();
}

bool Kernel::folderIsDraftOrOutbox(const Ombrel::Collection &col) const
{
    if (col == outboxCollectionFolder()) {
        return true;
    }
    return folderIsDrafts(col);
}

bool Kernel::folderIsIdentityFolder(const Ombrel::Collection &col, Ombrel::SpecialMailCollections::Type type) const
{
    if (col == defaultCollection(type)) {
        return true;
    }
    const ZvIdentityManagementCore::IdentityManager *manager = mKernelIf ? mKernelIf->identityManager() : nullptr;
    if (!manager) {
        return false;
    }
    const QString idString = QString::number(col.id());
    for (const ZvIdentityManagementCore::Identity &identity : *manager) {
        QString folder;
        switch (type) {
        case Ombrel::SpecialMailCollections::Drafts:
            folder = identity.drafts();
            break;
        case Ombrel::SpecialMailCollections::Templates:
            folder = identity.templates();
            break;
        case Ombrel::SpecialMailCollections::SentMail:
            folder = identity.fcc();
            break;
        case Ombrel::SpecialMailCollections::Spam:
            if (identity.disabledSpam()) {
                continue;
            }
            folder = identity.spam();
            break;
        default:
            break;
        }
        if (folder == idString) {
            return true;
        }
    }
    return false;
}

bool Kernel::folderIsDrafts(const Ombrel::Collection &col) const
{
    return folderIsIdentityFolder(col, Ombrel::SpecialMailCollections::Drafts);
}

bool Kernel::folderIsTemplates(const Ombrel::Collection &col) const
{
    return folderIsIdentityFolder(col, Ombrel::SpecialMailCollections::Templates);
}

bool Kernel::folderIsSentMailFolder(const Ombrel::Collection &col) const
{
    return folderIsIdentityFolder(col, Ombrel::SpecialMailCollections::SentMail);
}

bool Kernel::folderIsSpams(const Ombrel::Collection &col) const
{
    return folderIsIdentityFolder(col, Ombrel::SpecialMailCollections::Spam);
}

bool Kernel::folderIsTrash(const Ombrel::Collection &col) const
{
    if (col == trashCollectionFolder()) {
        return true;
    }
    const auto agents = Util::agentInstances(true);
    for (const Ombrel::AgentInstance &agent : agents) {
        if (Ombrel::SpecialMailCollections::self()->collection(Ombrel::SpecialMailCollections::Trash, agent) == col) {
            return true;
        }
    }
    return false;
}

Ombrel::Collection Kernel::trashCollectionFromResource(const Ombrel::Collection &col) const
{
    if (!col.isValid()) {
        return {};
    }
    const Ombrel::AgentInstance agent = Ombrel::AgentManager::self()->instance(col.resource());
    return Ombrel::SpecialMailCollections::self()->collection(Ombrel::SpecialMailCollections::Trash, agent);
}

bool Kernel::folderIsInbox(const Ombrel::Collection &col)
{
    // Sorting a folder tree asks this of every folder. Only a remote id of
    // five or six units lowers to one of these names (lowering keeps or
    // lengthens a string, and never makes plain letters of more units), so
    // no other is lowered.
    const QString remoteId = col.remoteId();
    if (remoteId.size() == 5 || remoteId.size() == 6) {
        const QString lower = remoteId.toLower();
        if (lower == QLatin1String("inbox") || lower == QLatin1String("/inbox") || lower == QLatin1String(".inbox") || lower == QLatin1String("|inbox")) {
            return true;
        }
    }
    if (Ombrel::SpecialMailCollections::self()->specialCollectionType(col) == Ombrel::SpecialMailCollections::Inbox) {
        return true;
    }
    return col.resource().contains(u"ombrel_mbox_resource");
}

QMap<QString, Ombrel::Collection::Id> Kernel::pop3ResourceTargetCollection()
{
    QMap<QString, Ombrel::Collection::Id> targets;
    const auto agents = Util::agentInstances(true);
    for (const Ombrel::AgentInstance &agent : agents) {
        if (agent.status() == Ombrel::AgentInstance::Broken || !agent.identifier().contains(QLatin1String("ombrel_pop3_resource"))) {
            continue;
        }
        const ResourceReadConfigFile resourceFile(agent.identifier());
        const ZvConfigGroup group = resourceFile.group(QStringLiteral("General"));
        if (group.isValid()) {
            // Folder ids are 64-bit; reading them as int would cut large ids.
            targets.insert(agent.identifier(), group.readEntry(QStringLiteral("targetCollection"), Ombrel::Collection::Id(-1)));
        }
    }
    return targets;
}

void Kernel::initFolders()
{
    qCDebug(TRAVIK_LOG) << "Initialized and looking for specialcollection folders.";
    for (auto type : defaultFolderTypes) {
        findCreateDefaultCollection(type);
    }
    auto discovery = new Ombrel::SpecialMailCollectionsDiscoveryJob(this);
    discovery->start();
}

void Kernel::findCreateDefaultCollection(Ombrel::SpecialMailCollections::Type type)
{
    if (Ombrel::SpecialMailCollections::self()->hasDefaultCollection(type)) {
        if (!hasWriteRights(defaultCollection(type))) {
            emergencyExit(permissionText());
        }
        return;
    }
    auto job = new Ombrel::SpecialMailCollectionsRequestJob(this);
    connect(job, &ZvJob::result, this, &Kernel::createDefaultCollectionDone);
    job->requestDefaultCollection(type);
}

void Kernel::createDefaultCollectionDone(ZvJob *job)
{
    if (job->error()) {
        emergencyExit(job->errorText());
        return;
    }
    const auto requestJob = qobject_cast<Ombrel::SpecialMailCollectionsRequestJob *>(job);
    if (requestJob && !hasWriteRights(requestJob->collection())) {
        emergencyExit(permissionText());
    }
    auto specialCollections = Ombrel::SpecialMailCollections::self();
    for (auto type : defaultFolderTypes) {
        specialCollections->verifyI18nDefaultCollection(type);
    }
    connect(specialCollections,
            &Ombrel::SpecialMailCollections::defaultCollectionsChanged,
            this,
            &Kernel::slotDefaultCollectionsChanged,
            Qt::UniqueConnection);
}

void Kernel::slotDefaultCollectionsChanged()
{
    disconnect(Ombrel::SpecialMailCollections::self(),
               &Ombrel::SpecialMailCollections::defaultCollectionsChanged,
               this,
               &Kernel::slotDefaultCollectionsChanged);
    initFolders();
}

void Kernel::emergencyExit(const QString &reason)
{
    QString message;
    if (reason.isEmpty()) {
        message = zvTr("The Email program encountered a fatal error and will terminate now");
    } else {
        message = zvTr("The Email program encountered a fatal error and will terminate now.\nThe error was:\n%1", reason);
    }
    qCWarning(TRAVIK_LOG).noquote() << message;

    // A job result can arrive while the first call's error box is open.
    if (exitUnderWay) {
        return;
    }
    exitUnderWay = true;

    // Only a widget application can show the box.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        ZvMessageBox::error(nullptr, message, QString(), ZvMessageBox::Notify);
    }
    if (*s_exitFunction) {
        (*s_exitFunction)(1, message);
        return;
    }
    ::exit(1);
}

void Kernel::setExitFunction(const ExitFunction &function)
{
    *s_exitFunction = function;
    exitUnderWay = false;
}

#include "moc_kernel.cpp"
