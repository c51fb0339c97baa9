#pragma once

// A host application for tests of the library (link the test with
// travik_test_host).
//
// TestHost implements the three host interfaces (IKernel, ISettings, IFilter)
// on top of the in-process storage service and registers itself with
// Travik::Kernel::self() while it lives:
//
//   - collectionModel(): an Ombrel::EntityTreeModel over the whole store. It
//     is filled when the host is created and follows later changes of the
//     store on later turns of the event loop, so seed the store first (or
//     wait with QTRY_* after seeding). setCollectionModel() puts another model
//     (or none) in its place.
//   - identityManager(): an identity manager of its own (not the process-wide
//     one) holding one default identity; add more with
//     identities()->addIdentity(...) or newFromScratch(...) and commit().
//   - config(): the configuration file "traviktesthostrc" in the test's own
//     configuration location (below the test's HOME), emptied when the host
//     is created. reloadConfig() syncs it and opens it afresh from disk, e.g.
//     to check what really reached the file.
//   - syncConfig(): syncs that file and counts the calls (syncConfigCalls()).
//   - jobScheduler(): whatever setJobScheduler() put there (null at first);
//     the host does not own it.
//   - messageSender(): a RecordingMessageSender that keeps every message it is
//     given and answers with its `result` field.
//   - ISettings: plain public fields a test may change.
//
// The destructor flushes the per-folder settings cache (so settings marked
// for writing are written while the host still lives) and unregisters the
// host's interfaces from the kernel.
//
//   Ombrel::Store::instance()->reset();
//   auto top = Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
//   TravikTest::TestHost host;
//   ... code under test, reaching the host through Travik::Kernel::self() ...

#include "kernel/hostmessagesender.h"
#include "kernel/ifilter.h"
#include "kernel/ikernel.h"
#include "kernel/isettings.h"

#include <QList>

#include <memory>

namespace Ombrel
{
class EntityTreeModel;
class Monitor;
}

namespace TravikTest
{
class RecordingMessageSender : public Travik::HostMessageSender
{
public:
    struct Sent {
        ZvMime::Message::Ptr message;
        int method;
    };

    bool send(const ZvMime::Message::Ptr &message, int method) override;

    // What send() answers.
    bool result = true;
    // Every message given to send(), in order (also when result is false).
    QList<Sent> sent;
};

class TestHost : public Travik::IKernel, public Travik::ISettings, public Travik::IFilter
{
public:
    TestHost();
    ~TestHost() override;
    TestHost(const TestHost &) = delete;
    TestHost &operator=(const TestHost &) = delete;

    // IKernel
    QAbstractItemModel *collectionModel() const override;
    ZvIdentityManagementCore::IdentityManager *identityManager() const override;
    ZvSharedConfig::Ptr config() override;
    void syncConfig() override;
    Travik::JobScheduler *jobScheduler() const override;
    void updateSystemTray() override;
    void expunge(qint64 collectionId, bool sync) override;
    Travik::HostMessageSender *messageSender() const override;

    // ISettings
    bool dropMenuEnabled() const override;
    bool keepFlaggedMailFromExpiry() const override;
    double quotaWarningThreshold() const override;
    qint64 lastSelectedFolderId() const override;
    void setLastSelectedFolderId(qint64 id) override;
    QStringList customTemplateNames() const override;

    // Test controls.
    Ombrel::EntityTreeModel *entityTreeModel() const;
    void setCollectionModel(QAbstractItemModel *model);
    ZvIdentityManagementCore::IdentityManager *identities() const;
    void setJobScheduler(Travik::JobScheduler *scheduler);
    RecordingMessageSender &sender();
    int syncConfigCalls() const;
    QString configFilePath() const;
    void reloadConfig();

    bool dropMenu = true;
    bool keepFlaggedMail = true;
    double quotaThreshold = 80.0;
    qint64 lastSelectedFolder = -1;
    QStringList templateNames;

private:
    std::unique_ptr<Ombrel::Monitor> m_monitor;
    std::unique_ptr<Ombrel::EntityTreeModel> m_entityTreeModel;
    QAbstractItemModel *m_collectionModel = nullptr;
    std::unique_ptr<ZvIdentityManagementCore::IdentityManager> m_identityManager;
    ZvSharedConfig::Ptr m_config;
    Travik::JobScheduler *m_jobScheduler = nullptr;
    mutable RecordingMessageSender m_sender;
    int m_syncConfigCalls = 0;
};
}
