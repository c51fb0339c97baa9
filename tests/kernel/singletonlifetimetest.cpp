// The process-wide objects that end with the application: made once per
// application, deleted with it, and not made again by a question asked after
// it ended. Each case runs its own application object, so this test has no
// application of its own.

#include "kernel/filterlog.h"
#include "kernel/kernel.h"
#include "support/testenvironment.h"

#include "halvex/broadcaststatus.h"
#include "nucra/nucrasettings.h"
#include "ombrel/agentmanager.h"
#include "ombrel/servermanager.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"
#include "sendro/transportmanager.h"
#include "zvidentity/identitymanager.h"
#include "zvpim/progressmanager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <functional>

using namespace Travik;

namespace
{
using Instance = std::function<QObject *()>;

// Pairs the label of a test row with the accessor to be tested.
struct Singleton {
    const char *name;
    // A function rather than a pointer, so the object is first made when a test calls it with an
    // application running.
    Instance instance;
};

const QList<Singleton> &singletons()
{
    // Building the list creates none of the objects, as the entries merely wrap the calls. That
    // matters because the data slot reads it with no application alive.
    static const QList<Singleton> list = {
        {"kernel", [] { return Kernel::self(); }},
        {"filter log", [] { return FilterLog::instance(); }},
        {"store", [] { return Ombrel::Store::instance(); }},
        {"agent manager", [] { return Ombrel::AgentManager::self(); }},
        {"server manager", [] { return Ombrel::ServerManager::self(); }},
        {"special mail collections", [] { return Ombrel::SpecialMailCollections::self(); }},
        {"identity manager", [] { return ZvIdentityManagementCore::IdentityManager::self(); }},
        {"progress manager", [] { return ZvPIM::ProgressManager::instance(); }},
        {"status carrier", [] { return Halvex::BroadcastStatus::instance(); }},
        {"transport manager", [] { return Sendro::TransportManager::self(); }},
        {"message-core settings", [] { return Nucra::NucraSettings::self(); }},
    };
    return list;
}

// An application object for the length of one case.
struct Application {
    // QCoreApplication keeps referring to argc and argv, so they are members declared before app:
    // made first, destroyed last.
    int argc = 1;
    // 21 characters and the terminating null.
    char name[22] = "singletonlifetimetest";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};
}

class SingletonLifetimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWithTheApplication_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < singletons().size(); ++i) {
            QTest::newRow(singletons().at(i).name) << i;
        }
    }

    void endsWithTheApplication()
    {
        QFETCH(int, index);
        const Instance &instance = singletons().at(index).instance;
        // QPointer turns null when its object is destroyed, which makes the deletion visible
        // without touching freed memory.
        QPointer<QObject> first;
        {
            Application application;
            first = instance();
            QVERIFY(first);
            // A second call must hand out the same object, not a new one.
            QCOMPARE(instance(), first.data());
        }
        QVERIFY(first.isNull());

        // A later application gets an object of its own.
        Application application;
        QVERIFY(instance());
    }

    void noKernelOnceTheApplicationEnded()
    {
        {
            Application application;
            QVERIFY(Kernel::self());
        }
        // Asked before and after self(), to show that self() neither returns a kernel here nor
        // leaves one behind.
        QVERIFY(!Kernel::existingSelf());
        QVERIFY(!Kernel::self());
        QVERIFY(!Kernel::existingSelf());
    }

    // Here the application keeps running: the reset deletes the kernel at once, and the next
    // self() may make another.
    void resetKernelIsMadeAgain()
    {
        Application application;
        QPointer<Kernel> first = Kernel::self();
        Kernel::resetSelf();
        QVERIFY(first.isNull());
        QVERIFY(!Kernel::existingSelf());
        QVERIFY(Kernel::self());
    }
};

// Written out because the usual Qt Test main macros create an application for the whole run, and
// Qt allows only one at a time.
int main(int argc, char **argv)
{
    TravikTest::initTestEnvironment();
    SingletonLifetimeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "singletonlifetimetest.moc"
