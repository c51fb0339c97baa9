/*
 * Provides a stand-alone host that the library under test reaches through the kernel. The
 * constructor builds the monitor, the model over it and an emptied configuration, and then
 * registers the host for its three interfaces; the destructor takes these registrations back. In
 * between, the interface methods answer from members that a test sets or inspects directly, so a
 * change made by the test is seen at the next call.
 */
#include "support/testhost.h"

#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "zvidentity/identitymanager.h"

namespace TravikTest
{
bool RecordingMessageSender::send(const ZvMime::Message::Ptr &message, int method)
{
    sent.append({message, method});
    return result;
}

TestHost::TestHost()
    : m_monitor(std::make_unique<Ombrel::Monitor>())
    , m_identityManager(std::make_unique<ZvIdentityManagementCore::IdentityManager>())
{
    m_monitor->setAllMonitored(true);
    // The model works on m_monitor, which is declared before it in the class and so is destroyed
    // after it.
    m_entityTreeModel = std::make_unique<Ombrel::EntityTreeModel>(m_monitor.get());
    m_collectionModel = m_entityTreeModel.get();
    // Every host starts from an empty configuration, whatever an earlier test
    // or run left in the file.
    reloadConfig();
    for (const QString &group : m_config->groupList()) {
        m_config->deleteGroup(group);
    }
    // Writes the deletions out, so that the old groups do not come back from the file.
    m_config->sync();

    Travik::Kernel *kernel = Travik::Kernel::self();
    // Registration comes last, when the members that the interfaces hand out exist.
    kernel->registerKernelIf(this);
    kernel->registerSettingsIf(this);
    kernel->registerFilterIf(this);
}

TestHost::~TestHost()
{
    // Settings still cached are written now, while this host can take them.
    Travik::FolderSettings::clearCache();
    // existingSelf() can return null, in which case there is nothing to unregister from.
    if (Travik::Kernel *kernel = Travik::Kernel::existingSelf()) {
        // Each interface is cleared only if it is still this host's. If host B registered after
        // host A, destroying A leaves B in place.
        if (kernel->kernelIf() == this) {
            kernel->registerKernelIf(nullptr);
        }
        if (kernel->settingsIf() == this) {
            kernel->registerSettingsIf(nullptr);
        }
        if (kernel->filterIf() == this) {
            kernel->registerFilterIf(nullptr);
        }
    }
}

QAbstractItemModel *TestHost::collectionModel() const
{
    return m_collectionModel;
}

ZvIdentityManagementCore::IdentityManager *TestHost::identityManager() const
{
    return m_identityManager.get();
}

ZvSharedConfig::Ptr TestHost::config()
{
    return m_config;
}

void TestHost::syncConfig()
{
    // Counts calls through the interface only; the syncs in the constructor and in reloadConfig()
    // go to m_config directly and do not add to it.
    ++m_syncConfigCalls;
    m_config->sync();
}

Travik::JobScheduler *TestHost::jobScheduler() const
{
    return m_jobScheduler;
}

void TestHost::updateSystemTray()
{
}

void TestHost::expunge(qint64, bool)
{
}

Travik::HostMessageSender *TestHost::messageSender() const
{
    // m_sender is mutable so that this const method can hand out a pointer through which messages
    // are recorded.
    return &m_sender;
}

bool TestHost::dropMenuEnabled() const
{
    return dropMenu;
}

bool TestHost::keepFlaggedMailFromExpiry() const
{
    return keepFlaggedMail;
}

double TestHost::quotaWarningThreshold() const
{
    return quotaThreshold;
}

qint64 TestHost::lastSelectedFolderId() const
{
    return lastSelectedFolder;
}

void TestHost::setLastSelectedFolderId(qint64 id)
{
    lastSelectedFolder = id;
}

QStringList TestHost::customTemplateNames() const
{
    return templateNames;
}

Ombrel::EntityTreeModel *TestHost::entityTreeModel() const
{
    return m_entityTreeModel.get();
}

void TestHost::setCollectionModel(QAbstractItemModel *model)
{
    // The host keeps a plain pointer and does not delete the model. entityTreeModel() goes on
    // returning the host's own one.
    m_collectionModel = model;
}

ZvIdentityManagementCore::IdentityManager *TestHost::identities() const
{
    return m_identityManager.get();
}

void TestHost::setJobScheduler(Travik::JobScheduler *scheduler)
{
    m_jobScheduler = scheduler;
}

RecordingMessageSender &TestHost::sender()
{
    return m_sender;
}

int TestHost::syncConfigCalls() const
{
    return m_syncConfigCalls;
}

QString TestHost::configFilePath() const
{
    return m_config->filePath();
}

void TestHost::reloadConfig()
{
    // m_config is still null on the first call, which comes from the constructor.
    if (m_config) {
        m_config->sync();
    }
    m_config = ZvSharedConfig::openConfig(QStringLiteral("traviktesthostrc"), ZvConfig::SimpleConfig);
}
}
