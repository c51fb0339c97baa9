// A host that ends with the process: kept in a function-local static, it
// unregisters from the kernel while the statics are destroyed, in whatever
// order they end. Each case runs this program again as a child that only
// sets the scene and returns from main; the child must end cleanly (in the
// sanitizer build, with no report of memory used after it was freed).

#include "kernel/foldersettings.h"
#include "kernel/kernel.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "ombrel/store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <optional>

using Travik::FolderSettings;

namespace
{
const char kChildOption[] = "--teardown-child";

TravikTest::TestHost &staticHost()
{
    static TravikTest::TestHost host;
    return host;
}

FolderSettings::Ptr &staticHeldSettings()
{
    static FolderSettings::Ptr held;
    return held;
}

// Unregisters the host from its own destructor, as a host object whose
// owner is a static does.
struct StaticUnregisterer {
    ~StaticUnregisterer()
    {
        if (Travik::Kernel *kernel = Travik::Kernel::existingSelf()) {
            kernel->registerKernelIf(nullptr);
        }
    }
};

// Asks for a folder's settings from its destructor, changes one and
// flushes the cache, as a widget ended by a static does.
struct StaticAsker {
    Ombrel::Collection folder;
    ~StaticAsker()
    {
        const FolderSettings::Ptr settings = FolderSettings::forCollection(folder, true);
        settings->setPutRepliesInSameFolder(true);
        FolderSettings::resetHtmlFormat();
        FolderSettings::clearCache();
    }
};

// What the child does before it returns from main. The words of the scene:
// "application" (a QCoreApplication on main's stack, which ends before the
// statics; without it the kernel lives until the statics end), "settings
// first" (the folder-settings cache is made before the host, so it ends
// after it), "held" (a folder's settings kept in a static made after the
// host), "unregisterer" (another static unregisters the host's IKernel, made
// before the host so that it ends after it), "asker" (another static, made
// before the host, asks for the folder's settings as it ends).
int runChild(const QString &scene, int argc, char **argv)
{
    TravikTest::initTestEnvironment();
    std::optional<QCoreApplication> application;
    if (scene.contains(QLatin1String("application"))) {
        application.emplace(argc, argv);
    }
    Ombrel::Store *store = Ombrel::Store::instance();
    const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Mail"));
    const Ombrel::Collection folder = store->addCollection(top, QStringLiteral("Lists"));
    if (scene.contains(QLatin1String("unregisterer"))) {
        static StaticUnregisterer unregisterer;
    }
    if (scene.contains(QLatin1String("asker"))) {
        static StaticAsker asker{folder};
    }
    if (scene.contains(QLatin1String("settings first"))) {
        FolderSettings::forCollection(folder, false);
    }
    staticHost();
    const FolderSettings::Ptr settings = FolderSettings::forCollection(folder, true);
    settings->setHideInSelectionDialog(true);
    if (scene.contains(QLatin1String("held"))) {
        staticHeldSettings() = settings;
        FolderSettings::clearCache();
        settings->setPutRepliesInSameFolder(true);
    }
    return 0;
}
}

class FolderSettingsTeardownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostInAStatic_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::newRow("application, host first") << "application";
        QTest::newRow("application, settings first") << "application, settings first";
        QTest::newRow("application, settings held in a static") << "application, held";
        QTest::newRow("no application, host first") << "none";
        QTest::newRow("no application, settings first") << "settings first";
        QTest::newRow("no application, settings held in a static") << "held";
        QTest::newRow("application, another static unregisters") << "application, unregisterer";
        QTest::newRow("no application, another static unregisters") << "unregisterer";
        QTest::newRow("no application, another static unregisters, held") << "unregisterer, held";
        QTest::newRow("application, another static asks for settings") << "application, asker";
        QTest::newRow("no application, another static asks for settings") << "asker";
        QTest::newRow("no application, another static asks, then one unregisters") << "unregisterer, asker, held";
    }
    void hostInAStatic()
    {
        QFETCH(QString, scene);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildOption), scene});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, errors.constData());
        QVERIFY2(!errors.contains("AddressSanitizer") && !errors.contains("runtime error"), errors.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kChildOption) == 0) {
        return runChild(QString::fromLocal8Bit(argv[2]), 1, argv);
    }
    TravikTest::initTestEnvironment();
    QCoreApplication app(argc, argv);
    FolderSettingsTeardownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "foldersettingsteardowntest.moc"
