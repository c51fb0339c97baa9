// A host of the installed library: it lends the library its services the
// way the README's "Hosting the library" describes, builds a search pattern,
// matches messages with it and keeps a folder setting. Exits 0 when every
// answer is the expected one.

#include <folders/jobscheduler.h>
#include <kernel/foldersettings.h>
#include <kernel/hostmessagesender.h>
#include <kernel/ifilter.h>
#include <kernel/ikernel.h>
#include <kernel/isettings.h>
#include <kernel/kernel.h>
#include <search/searchpattern.h>
#include <search/searchrule.h>

#include <ombrel/entitytreemodel.h>
#include <ombrel/item.h>
#include <ombrel/monitor.h>
#include <ombrel/store.h>
#include <zvconfig/zvconfig.h>
#include <zvidentity/identitymanager.h>
#include <zvmime/message.h>

#include <QApplication>
#include <QTextStream>

#include <memory>

namespace
{
class Sender : public Travik::HostMessageSender
{
public:
    bool send(const ZvMime::Message::Ptr &, int) override
    {
        return false;
    }
};

class Host : public Travik::IKernel, public Travik::ISettings, public Travik::IFilter
{
public:
    Host()
        : m_model(&m_monitor)
        , m_config(ZvSharedConfig::openConfig(QStringLiteral("installedhostrc"), ZvConfig::SimpleConfig))
    {
        m_monitor.setAllMonitored(true);
        Travik::Kernel *kernel = Travik::Kernel::self();
        kernel->registerKernelIf(this);
        kernel->registerSettingsIf(this);
        kernel->registerFilterIf(this);
    }
    // Unregisters while everything it lends still lives; unregistering the
    // IKernel writes the folder settings the library still caches.
    ~Host() override
    {
        Travik::Kernel *kernel = Travik::Kernel::self();
        kernel->registerKernelIf(nullptr);
        kernel->registerSettingsIf(nullptr);
        kernel->registerFilterIf(nullptr);
    }

    QAbstractItemModel *collectionModel() const override
    {
        return const_cast<Ombrel::EntityTreeModel *>(&m_model);
    }
    ZvIdentityManagementCore::IdentityManager *identityManager() const override
    {
        return const_cast<ZvIdentityManagementCore::IdentityManager *>(&m_identities);
    }
    ZvSharedConfig::Ptr config() override
    {
        return m_config;
    }
    void syncConfig() override
    {
        m_config->sync();
    }
    Travik::JobScheduler *jobScheduler() const override
    {
        return const_cast<Travik::JobScheduler *>(&m_scheduler);
    }
    void updateSystemTray() override
    {
    }
    void expunge(qint64, bool) override
    {
    }
    Travik::HostMessageSender *messageSender() const override
    {
        return const_cast<Sender *>(&m_sender);
    }

    bool dropMenuEnabled() const override
    {
        return true;
    }
    bool keepFlaggedMailFromExpiry() const override
    {
        return true;
    }
    double quotaWarningThreshold() const override
    {
        return 80.0;
    }
    qint64 lastSelectedFolderId() const override
    {
        return -1;
    }
    void setLastSelectedFolderId(qint64) override
    {
    }
    QStringList customTemplateNames() const override
    {
        return {};
    }

private:
    Ombrel::Monitor m_monitor;
    Ombrel::EntityTreeModel m_model;
    ZvIdentityManagementCore::IdentityManager m_identities;
    ZvSharedConfig::Ptr m_config;
    Travik::JobScheduler m_scheduler;
    Sender m_sender;
};

Ombrel::Item messageItem(const QByteArray &raw)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent(raw);
    message->parse();
    Ombrel::Item item(1);
    item.setPayload<Ombrel::MessagePtr>(message);
    item.setSize(raw.size());
    return item;
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    int failures = 0;
    const auto check = [&](bool ok, const char *what) {
        if (!ok) {
            err << "installed host: " << what << Qt::endl;
            ++failures;
        }
    };

    auto host = std::make_unique<Host>();
    Travik::Kernel *kernel = Travik::Kernel::self();
    check(kernel->kernelIf() == host.get() && kernel->settingsIf() == host.get() && kernel->filterIf() == host.get(),
          "the kernel does not hand back the registered host");
    check(kernel->kernelIsRegistered(), "the kernel reports no host");

    Travik::SearchPattern pattern;
    pattern.setName(QStringLiteral("Reports"));
    pattern.append(Travik::SearchRule::createInstance("Subject", Travik::SearchRule::FuncContains, QStringLiteral("report")));

    check(pattern.matches(messageItem("From: alice@example.com\nSubject: Weekly Report\n\nFigures.\n")),
          "a message with the subject sought is not matched");
    check(!pattern.matches(messageItem("From: alice@example.com\nSubject: Lunch\n\nSoup.\n")),
          "a message without the subject sought is matched");

    // A folder setting is kept in the host's configuration once the host
    // unregisters, without the host flushing anything itself.
    const Ombrel::Collection folder =
        Ombrel::Store::instance()->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Mail"));
    Travik::FolderSettings::forCollection(folder)->setHideInSelectionDialog(true);
    const ZvSharedConfig::Ptr config = host->config();
    host.reset();
    check(ZvConfigGroup(config, Travik::FolderSettings::configGroupName(folder)).readEntry(QStringLiteral("HideInSelectionDialog"), false),
          "a folder setting is lost when the host unregisters");

    return failures == 0 ? 0 : 1;
}
