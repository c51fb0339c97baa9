// What a screen reader on Linux is told of the filter dialog: the dialog runs
// in a child process on a virtual X server with Qt's accessibility bridge on,
// and the test reads its accessible tree over the accessibility bus, as a
// reader does. Every combo box must be labelled by a name that says its row
// and its purpose: the bridge announces a combo box by its current text.

#include "filtereditor/qyfilterdialog.h"
#include "support/testenvironment.h"
#include "support/testhost.h"
#include "filtereditortestutil.h"

#include "ombrel/store.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace
{
constexpr auto kChildArgument = "--show-filter-dialog";
const QString kAccessible = u"org.a11y.atspi.Accessible"_s;
const QString kRootPath = u"/org/a11y/atspi/accessible/root"_s;
// The relation a label's target carries: "labelled by".
constexpr uint kLabelledBy = 2;

// An object on the accessibility bus: the bus name of its process and its
// path there.
struct Node {
    QString service;
    QString path;
};

QList<Node> readNodes(const QDBusArgument &argument)
{
    QList<Node> nodes;
    argument.beginArray();
    while (!argument.atEnd()) {
        Node node;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> node.service >> path;
        argument.endStructure();
        node.path = path.path();
        nodes.append(node);
    }
    argument.endArray();
    return nodes;
}

// The child: the filter dialog over two filters with a rule and an action
// each, shown until the test ends the process.
int showFilterDialog(int argc, char **argv)
{
    TravikTest::initTestEnvironment();
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    const Ombrel::Collection top = Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
    Ombrel::Store::instance()->addCollection(top, u"inbox"_s);
    TravikTest::TestHost host;
    FilterEditorTest::writeAgentFile(FilterEditorTest::filterFile(2));
    FilterEditorTest::loadedManager();
    auto *dialog = new Travik::QyFilterDialog({}, nullptr, false);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog)) {
        return 2;
    }
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
}

class FilterDialogAtSpiTest : public QObject
{
    Q_OBJECT

    QProcess mServer;
    QProcess mDialog;
    std::unique_ptr<QDBusConnection> mBus;

    QDBusMessage call(const Node &node, const QString &interface, const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        return mBus->call(message, QDBus::Block, 5000);
    }

    QString property(const Node &node, const QString &name)
    {
        const QDBusMessage reply = call(node, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {kAccessible, name});
        return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    QList<Node> children(const Node &node)
    {
        const QDBusMessage reply = call(node, kAccessible, u"GetChildren"_s);
        return reply.arguments().isEmpty() ? QList<Node>() : readNodes(reply.arguments().constFirst().value<QDBusArgument>());
    }

    QString roleName(const Node &node)
    {
        const QDBusMessage reply = call(node, kAccessible, u"GetRoleName"_s);
        return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    }

    // The names of what labels the node, as a reader is told.
    QStringList labelledBy(const Node &node)
    {
        QStringList names;
        const QDBusMessage reply = call(node, kAccessible, u"GetRelationSet"_s);
        if (reply.arguments().isEmpty()) {
            return names;
        }
        const QDBusArgument relations = reply.arguments().constFirst().value<QDBusArgument>();
        relations.beginArray();
        while (!relations.atEnd()) {
            uint type = 0;
            relations.beginStructure();
            relations >> type;
            const QList<Node> targets = readNodes(relations);
            relations.endStructure();
            if (type == kLabelledBy) {
                for (const Node &target : targets) {
                    names.append(property(target, u"Name"_s));
                }
            }
        }
        relations.endArray();
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The virtual X server tells the display it took on its standard
        // output.
        const QString server = QStandardPaths::findExecutable(u"Xvfb"_s);
        QVERIFY2(!server.isEmpty(), "Xvfb is not installed (scripts/setup installs it)");
        mServer.start(server, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"1600x1200x24"_s});
        QVERIFY(mServer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(mServer.canReadLine(), 10000);
        const QByteArray display = mServer.readLine().trimmed();
        QVERIFY(!display.isEmpty());

        // The accessibility bus, started by the session bus on demand.
        // A plain call: an interface object would introspect the launcher
        // and keep the description it builds for the life of the process.
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
        QVERIFY2(address.isValid(), qPrintable(address.error().message()));
        mBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address.value(), u"a11y"_s));
        QVERIFY(mBus->isConnected());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, u":"_s + QString::fromLatin1(display));
        mDialog.setProcessEnvironment(environment);
        mDialog.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mDialog.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument)});
        QVERIFY(mDialog.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(mDialog.canReadLine() || mDialog.state() == QProcess::NotRunning, 20000);
        QCOMPARE(mDialog.readLine().trimmed(), QByteArray("shown"));
    }

    void cleanupTestCase()
    {
        // A named connection lives until it is disconnected by name.
        mBus.reset();
        QDBusConnection::disconnectFromBus(u"a11y"_s);
        mDialog.kill();
        mDialog.waitForFinished();
        mServer.kill();
        mServer.waitForFinished();
    }

    // Every combo box of the dialog is labelled, and the rule and action
    // rows' combo boxes say their row and what they choose.
    void comboBoxesAreLabelled()
    {
        // The dialog's process among the applications the registry knows.
        const Node registry{u"org.a11y.atspi.Registry"_s, kRootPath};
        Node application;
        const QDeadlineTimer deadline(20000);
        while (application.service.isEmpty() && !deadline.hasExpired()) {
            const QList<Node> applications = children(registry);
            for (const Node &candidate : applications) {
                const QList<Node> windows = children(candidate);
                for (const Node &window : windows) {
                    if (property(window, u"Name"_s).contains(u"Filter"_s)) {
                        application = candidate;
                    }
                }
            }
            if (application.service.isEmpty()) {
                QTest::qWait(100);
            }
        }
        QVERIFY2(!application.service.isEmpty(), "the filter dialog never reached the accessibility bus");

        QStringList labels;
        QStringList unlabelled;
        QList<Node> pending{application};
        int visited = 0;
        while (!pending.isEmpty() && visited < 5000) {
            const Node node = pending.takeFirst();
            ++visited;
            if (roleName(node) == QLatin1String("combo box")) {
                const QStringList names = labelledBy(node);
                if (names.isEmpty()) {
                    unlabelled.append(property(node, u"Name"_s));
                }
                labels += names;
                continue;
            }
            pending += children(node);
        }
        QVERIFY2(visited < 5000, "the dialog's tree did not end");
        QVERIFY2(unlabelled.isEmpty(), qPrintable(u"combo boxes announced only by their value: "_s + unlabelled.join(u", "_s)));
        for (const QString &expected : {u"Rule 1 field"_s, u"Rule 1 condition"_s, u"Action 1 action"_s}) {
            QVERIFY2(labels.contains(expected), qPrintable(expected + u" not among: "_s + labels.join(u", "_s)));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[argc - 1], kChildArgument) == 0) {
        return showFilterDialog(argc, argv);
    }
    TravikTest::initTestEnvironment();
    QCoreApplication app(argc, argv);
    FilterDialogAtSpiTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "filterdialogatspitest.moc"
