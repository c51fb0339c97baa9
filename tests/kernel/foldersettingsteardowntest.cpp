// A host that ends with the process: kept in a function-local static, it
// unregisters from the kernel while the statics are destroyed, in whatever
// order they end. Each case runs this program again as a child that only
// sets the scene and returns from main; the child must end cleanly (in the
// sanitizer build, with no report of memory used after it was freed), and
// what was changed while the host was registered must reach its file.

#include "kernel/foldersettings.h"
#include "kernel/kernel.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "ombrel/store.h"

#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using Travik::FolderSettings;

namespace
{
const char kChildOption[] = "--teardown-child";
const char kOrderChildOption[] = "--order-child";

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

// Changes a folder's settings as it ends, as a widget kept by a static does
// when it saves.
struct StaticSaver {
    Ombrel::Collection folder;
    ~StaticSaver()
    {
        FolderSettings::forCollection(folder, true)->setPutRepliesInSameFolder(true);
    }
};

// The folders of the order scenes: one whose settings only the cache holds,
// one whose settings a static holds, one a static saves as it ends.
struct OrderFolders {
    Ombrel::Collection cached;
    Ombrel::Collection held;
    Ombrel::Collection saved;
};

OrderFolders addOrderFolders()
{
    Ombrel::Store *store = Ombrel::Store::instance();
    const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Mail"));
    return {store->addCollection(top, QStringLiteral("Cached")), store->addCollection(top, QStringLiteral("Held")),
            store->addCollection(top, QStringLiteral("Saved"))};
}

// An order scene: the application object on main's stack or not, then the
// statics made in the order of the words: "kernel" (the library's kernel;
// otherwise the host makes it), "cache" (the folder-settings cache),
// "host", "saver" (a StaticSaver), "held" (the static that holds a folder's
// settings). Statics end in the reverse order, after the application.
// Once all are made, while everything lives, a cached folder's settings and
// held ones are changed. The host's file path goes to the standard output.
int runOrderChild(bool withApplication, const QStringList &order, int argc, char **argv)
{
    TravikTest::initTestEnvironment();
    std::optional<QCoreApplication> application;
    if (withApplication) {
        application.emplace(argc, argv);
    }
    const OrderFolders folders = addOrderFolders();
    for (const QString &word : order) {
        if (word == QLatin1String("kernel")) {
            Travik::Kernel::self();
        } else if (word == QLatin1String("cache")) {
            FolderSettings::clearCache();
        } else if (word == QLatin1String("host")) {
            std::printf("%s\n", qPrintable(staticHost().configFilePath()));
            std::fflush(stdout);
        } else if (word == QLatin1String("saver")) {
            static StaticSaver saver{folders.saved};
        } else if (word == QLatin1String("held")) {
            staticHeldSettings();
        }
    }
    staticHeldSettings() = FolderSettings::forCollection(folders.held, true);
    // Held only: the cache lets it go.
    FolderSettings::clearCache();
    staticHeldSettings()->setFolderHtmlLoadExtPreference(true);
    FolderSettings::forCollection(folders.cached, true)->setHideInSelectionDialog(true);
    return 0;
}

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

// An order scene run as a child, and what reached the host's file.
struct OrderRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray errors;
    bool cachedWritten = false;
    bool heldWritten = false;
    bool savedWritten = false;
};

// Every order of the statics, with the application object and without.
QStringList orderScenes()
{
    QStringList words{QStringLiteral("cache"), QStringLiteral("held"), QStringLiteral("host"), QStringLiteral("saver")};
    QStringList scenes;
    do {
        const QString order = words.join(QLatin1Char(' '));
        scenes.append(QStringLiteral("application: ") + order);
        scenes.append(QStringLiteral("no application: ") + order);
        // Without the application the kernel ends at exit too: made first,
        // it ends last rather than right after the host.
        if (words.indexOf(QLatin1String("cache")) < words.indexOf(QLatin1String("host"))) {
            scenes.append(QStringLiteral("no application: kernel ") + order);
        }
    } while (std::next_permutation(words.begin(), words.end()));
    return scenes;
}

// Runs the scenes as children, a few at a time, each with a home of its own.
QHash<QString, OrderRun> runOrderScenes(const QStringList &scenes)
{
    QHash<QString, OrderRun> runs;
    const qsizetype atATime = 4;
    for (qsizetype first = 0; first < scenes.size(); first += atATime) {
        struct Child {
            QString scene;
            std::unique_ptr<QTemporaryDir> home;
            std::unique_ptr<QProcess> process;
        };
        std::vector<Child> children;
        for (qsizetype i = first; i < std::min(first + atATime, scenes.size()); ++i) {
            Child child{scenes.at(i), std::make_unique<QTemporaryDir>(), std::make_unique<QProcess>()};
            const QString home = child.home->path();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("HOME"), home);
            environment.insert(QStringLiteral("TRAVIK_TEST_HOME"), home);
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
            environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
            environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
            child.process->setProcessEnvironment(environment);
            const QString application = child.scene.section(QLatin1String(": "), 0, 0);
            const QString order = child.scene.section(QLatin1String(": "), 1);
            child.process->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kOrderChildOption), application, order});
            children.push_back(std::move(child));
        }
        for (Child &child : children) {
            OrderRun run;
            run.finished = child.process->waitForFinished(60000) && child.process->exitStatus() == QProcess::NormalExit;
            run.exitCode = child.process->exitCode();
            run.errors = child.process->readAllStandardError();
            const QString configPath = QString::fromLocal8Bit(child.process->readAllStandardOutput()).trimmed();
            if (!configPath.isEmpty()) {
                const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(configPath, ZvConfig::SimpleConfig);
                const OrderFolders folders = addOrderFolders();
                const auto stored = [&config](const Ombrel::Collection &folder, const QString &key) {
                    return ZvConfigGroup(config, FolderSettings::configGroupName(folder)).readEntry(key, false);
                };
                run.cachedWritten = stored(folders.cached, QStringLiteral("HideInSelectionDialog"));
                run.heldWritten = stored(folders.held, QStringLiteral("htmlLoadExternalOverride"));
                run.savedWritten = stored(folders.saved, QStringLiteral("PutRepliesInSameFolder"));
                Ombrel::Store::instance()->reset();
            }
            runs.insert(child.scene, run);
        }
    }
    return runs;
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
    // A change made while the host is registered reaches its file, in
    // every order in which the host, the library's statics and the
    // application end: a cached one and a held one made while everything
    // lives always do. A widget's change as it ends does only while the
    // host is still registered: without the application, when it ends
    // before the host; with it, the kernel ended with the application and
    // the host's registration with it, before any static. What is lost is
    // said, with the real cause.
    void changesReachTheFile_data()
    {
        QTest::addColumn<QString>("scene");
        const QStringList scenes = orderScenes();
        for (const QString &scene : scenes) {
            QTest::newRow(qPrintable(scene)) << scene;
        }
    }
    void changesReachTheFile()
    {
        QFETCH(QString, scene);
        static const QHash<QString, OrderRun> runs = runOrderScenes(orderScenes());
        const OrderRun run = runs.value(scene);
        QVERIFY2(run.finished && run.exitCode == 0, run.errors.constData());
        QVERIFY2(!run.errors.contains("AddressSanitizer") && !run.errors.contains("runtime error"), run.errors.constData());
        QVERIFY2(run.cachedWritten, run.errors.constData());
        QVERIFY2(run.heldWritten, run.errors.constData());

        const QStringList order = scene.section(QLatin1String(": "), 1).split(QLatin1Char(' '));
        const bool withApplication = !scene.startsWith(QLatin1String("no "));
        const bool saverEndsFirst = order.indexOf(QLatin1String("saver")) > order.indexOf(QLatin1String("host"));
        const bool saved = !withApplication && saverEndsFirst;
        QCOMPARE(run.savedWritten, saved);
        const QList<QByteArray> lost = run.errors.split('\n');
        const auto notWritten = std::count_if(lost.cbegin(), lost.cend(), [](const QByteArray &line) {
            return line.contains("not written");
        });
        QVERIFY2(notWritten == (saved ? 0 : 1), run.errors.constData());
        if (!saved) {
            // The kernel made by the host ends right after it, before a
            // widget made earlier.
            const bool kernelEndedFirst = withApplication || !order.contains(QLatin1String("kernel"));
            const QByteArray cause = kernelEndedFirst ? "not written: the library's kernel has ended" : "not written: no host interface is registered";
            QVERIFY2(run.errors.contains(cause), run.errors.constData());
        }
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
    if (argc == 4 && qstrcmp(argv[1], kOrderChildOption) == 0) {
        return runOrderChild(qstrcmp(argv[2], "application") == 0, QString::fromLocal8Bit(argv[3]).split(QLatin1Char(' ')), 1, argv);
    }
    TravikTest::initTestEnvironment();
    QCoreApplication app(argc, argv);
    FolderSettingsTeardownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "foldersettingsteardowntest.moc"
