#include "kernel/calendarinterface.h"
#include "kernel/dbuscalls.h"
#include "kernel/mailfilteragentinterface.h"
#include "kernel/pop3settingsinterface.h"
#include "support/testenvironment.h"
#include "testfilteragent.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>
#include <limits>

using AgentCall = std::function<QDBusPendingCall(OrgFreedesktopOmbrelMailFilterAgentInterface &)>;
using Pop3Call = std::function<QDBusPendingCall(OrgZarvoOmbrelPOP3SettingsInterface &)>;
using CalendarCall = std::function<QDBusPendingCall(OrgZarvoPendroCalendarInterface &)>;
// Lets the function objects be stored in test data columns and fetched again with QFETCH.
Q_DECLARE_METATYPE(AgentCall)
Q_DECLARE_METATYPE(Pop3Call)
Q_DECLARE_METATYPE(CalendarCall)

namespace
{
// The two ends of the 64-bit range. An id that passed through a 32-bit type anywhere on the way
// would not arrive unchanged.
constexpr qint64 MinId = std::numeric_limits<qint64>::min();
constexpr qint64 MaxId = std::numeric_limits<qint64>::max();
// Far below the bus's own 25 s, far above what a local bus needs.
constexpr qint64 PromptlyMs = 2000;
// A POP3 resource's settings object as the storage service names it.
const QString Pop3Service = QStringLiteral("org.freedesktop.Ombrel.Resource.ombrel_pop3_resource_0");
const QString Pop3Path = QStringLiteral("/Settings");

// Collects the library's warnings while it lives and passes everything else on.
class WarningCapture
{
public:
    // The list and the saved handler are static, so only one capture may live at a time. A second
    // one would empty the list and save handle() as its own predecessor, and passing a message on
    // would then call itself without end.
    WarningCapture()
    {
        s_warnings.clear();
        s_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        // Puts back the handler found at construction, so that later messages no longer end up in
        // the static list.
        qInstallMessageHandler(s_previous);
    }
    QStringList warnings() const
    {
        return s_warnings;
    }

private:
    // Static because Qt takes a plain function pointer as message handler. Both type and category
    // have to match; qstrcmp() also copes with a null category. A captured warning stops here and
    // does not reach the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "org.zarvo.pim.travik") == 0) {
            s_warnings.append(text);
            return;
        }
        s_previous(type, context, text);
    }
    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};

// A peer that answers any method on one object path: it records each call and
// replies with the value set for its member, or with an empty reply.
class RecordingPeer : public QDBusVirtualObject
{
public:
    RecordingPeer(const QString &connectionName, const QString &service, const QString &path)
        : m_connectionName(connectionName)
        , m_service(service)
        , m_path(path)
    {
        // A named connection of its own keeps the peer apart from the shared session connection
        // used by the proxies, so the calls really cross the bus.
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
        // The object is registered before the service name, so whoever sees the name also finds
        // the object. If the first step fails, the name is not requested and isRegistered() gives
        // false.
        m_registered = connection.registerVirtualObject(m_path, this) && connection.registerService(m_service);
    }
    ~RecordingPeer() override
    {
        {
            // The inner block destroys this connection object before disconnectFromBus() runs, so
            // that no handle of this function still refers to the connection when its name is
            // given up.
            QDBusConnection connection(m_connectionName);
            connection.unregisterService(m_service);
            connection.unregisterObject(m_path);
        }
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    bool isRegistered() const
    {
        return m_registered;
    }
    void setReply(const QString &member, const QVariant &value)
    {
        // The C++ type inside the variant decides the D-Bus type of the reply: a uint goes out as
        // u, an int as i. Setting a member again replaces its earlier value.
        m_replies.insert(member, value);
    }
    QList<RecordedDBusCall> calls;

    QString introspect(const QString &) const override
    {
        return {};
    }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Recorded before the reply is sent, so a caller that has its reply can rely on the call
        // being in the list.
        calls.append({message.interface(), message.member(), message.signature(), message.arguments()});
        QDBusMessage reply = message.createReply();
        // Members without a set value get an empty reply, which is enough for setters and lets the
        // call finish without error.
        if (m_replies.contains(message.member())) {
            reply << m_replies.value(message.member());
        }
        connection.send(reply);
        // Tells Qt that the message has been dealt with, so that it does not answer with an error
        // of its own.
        return true;
    }

private:
    QString m_connectionName;
    QString m_service;
    QString m_path;
    QHash<QString, QVariant> m_replies;
    bool m_registered = false;
};

// Waits for the reply of a call and gives its error text, empty on success.
QString replyError(QDBusPendingCall pending)
{
    // Waits with a running event loop, because a RecordingPeer lives in the same thread and can
    // answer only from there. A blocking wait would keep it from replying. The copy of the pending
    // call shares its state with the caller's.
    if (!QTest::qWaitFor([&pending] {
            return pending.isFinished();
        })) {
        return QStringLiteral("no reply");
    }
    return pending.isError() ? pending.error().message() : QString();
}

// "interface.member(signature)" for each recorded call.
QStringList describe(const QList<RecordedDBusCall> &calls)
{
    QStringList lines;
    for (const RecordedDBusCall &call : calls) {
        // Gives for example org.zarvo.Ombrel.POP3.Settings.setPort(u). The three values are filled
        // in by one call of arg(), so a percent sign in one of them is not taken for a place
        // marker.
        lines.append(QStringLiteral("%1.%2(%3)").arg(call.interface, call.member, call.signature));
    }
    return lines;
}

// Turns a braced list such as {3, 2, 1} into a variant that holds a QList<qint64>. A list of plain
// int would be another type than the one compared with the recorded argument.
QVariant ids(const QList<qint64> &list)
{
    return QVariant::fromValue(list);
}

// Every method of the filter agent's proxy with what must arrive at the agent.
void addAgentCallRows()
{
    // Two data functions share these rows. The test without an agent uses only the call and the
    // member, since nothing arrives that could be compared.
    QTest::addColumn<AgentCall>("call");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QVariantList>("arguments");

    using Agent = OrgFreedesktopOmbrelMailFilterAgentInterface;
    const auto row = [](const char *name, AgentCall call, const char *member, const char *signature, const QVariantList &arguments) {
        QTest::newRow(name) << call << QString::fromLatin1(member) << QString::fromLatin1(signature) << arguments;
    };
    // The function objects run after this function has returned, so the lambdas have to capture
    // the list by value.
    const QStringList twoFilters{QStringLiteral("f-1"), QStringLiteral("f-2")};

    // clang-format off
    row("applySpecificFilters",
        [=](Agent &a) { return a.applySpecificFilters({5, -1, MaxId, MinId, 0}, 2, twoFilters); },
        "applySpecificFilters", "axias", {ids({5, -1, MaxId, MinId, 0}), 2, twoFilters});
    // Empty lists still have to travel with their element types. The signature stays axias: an
    // array of 64-bit integers, an int and an array of strings.
    row("applySpecificFilters, nothing chosen",
        [](Agent &a) { return a.applySpecificFilters({}, 0, {}); },
        "applySpecificFilters", "axias", {ids({}), 0, QStringList()});
    row("applySpecificFiltersOnCollections",
        [=](Agent &a) { return a.applySpecificFiltersOnCollections({MinId, 42}, twoFilters, 4); },
        "applySpecificFiltersOnCollections", "axasi", {ids({MinId, 42}), twoFilters, 4});
    row("createUniqueName",
        [](Agent &a) { return a.createUniqueName(QStringLiteral("Spam <ä>")); },
        "createUniqueName", "s", {QStringLiteral("Spam <ä>")});
    row("expunge",
        [](Agent &a) { return a.expunge(MaxId); },
        "expunge", "x", {MaxId});
    // The cast matters because the id is sent as x. A bare -7 would put an int into the expected
    // arguments instead of a 64-bit value.
    row("filter",
        [](Agent &a) { return a.filter(-7, QStringLiteral("f-4"), QStringLiteral("ombrel_imap_resource_0")); },
        "filter", "xss", {qint64(-7), QStringLiteral("f-4"), QStringLiteral("ombrel_imap_resource_0")});
    row("filterCollections",
        [](Agent &a) { return a.filterCollections({3, 2, 1}, 1); },
        "filterCollections", "axi", {ids({3, 2, 1}), 1});
    row("filterCollections, no folders",
        [](Agent &a) { return a.filterCollections({}, 0); },
        "filterCollections", "axi", {ids({}), 0});
    row("filterItem",
        [](Agent &a) { return a.filterItem(MinId, 2, QStringLiteral("ombrel_pop3_resource_1")); },
        "filterItem", "xis", {MinId, 2, QStringLiteral("ombrel_pop3_resource_1")});
    row("filterItem, without resource",
        [](Agent &a) { return a.filterItem(12, 1, QString()); },
        "filterItem", "xis", {qint64(12), 1, QString()});
    row("filterItems",
        [](Agent &a) { return a.filterItems({MaxId, -2, 9}, 3); },
        "filterItems", "axi", {ids({MaxId, -2, 9}), 3});
    row("filterItems, no messages",
        [](Agent &a) { return a.filterItems({}, 0); },
        "filterItems", "axi", {ids({}), 0});
    row("printCollectionMonitored",
        [](Agent &a) { return a.printCollectionMonitored(); },
        "printCollectionMonitored", "", {});
    row("reload",
        [](Agent &a) { return a.reload(); },
        "reload", "", {});
    // The id needs more than 32 bits. It is 78187493520 in decimal, and cut to its lower 32 bits
    // it would arrive as 878082192.
    row("showFilterLogDialog",
        [](Agent &a) { return a.showFilterLogDialog(0x1234567890LL); },
        "showFilterLogDialog", "x", {qint64(0x1234567890LL)});
    // clang-format on
}
}

// Each test creates its own service and proxy as local objects, so recorded calls do not mix
// between rows. Tests for a missing agent rely on the service name having no owner at that moment.
class DBusProxiesTest : public QObject
{
    Q_OBJECT

private:
    // Uses the service name and object path that TestFilterAgent publishes. Tests with an agent
    // start it before calling this, so the name already has an owner when the proxy is built.
    std::unique_ptr<OrgFreedesktopOmbrelMailFilterAgentInterface> agentProxy()
    {
        return std::make_unique<OrgFreedesktopOmbrelMailFilterAgentInterface>(TestFilterAgent::defaultServiceName(),
                                                                              TestFilterAgent::objectPath(),
                                                                              QDBusConnection::sessionBus());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Every test below except the type registration check needs the bus, so a missing one ends
        // the run here with one clear failure.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        Travik::registerFilterAgentDBusTypes();
    }

    void idListsAreRegisteredAsArraysOfInt64()
    {
        Travik::registerFilterAgentDBusTypes(); // a second call must be harmless
        // In D-Bus notation ax is an array of signed 64-bit integers, the form in which the agent
        // expects its id lists.
        QCOMPARE(QDBusMetaType::typeToSignature(QMetaType::fromType<QList<qint64>>()), "ax");
        // The type also has to be found by its name, and the name has to lead to the same type.
        QCOMPARE(QMetaType::fromName("QList<qint64>"), QMetaType::fromType<QList<qint64>>());
    }

    void agentReceivesCall_data()
    {
        addAgentCallRows();
    }
    void agentReceivesCall()
    {
        QFETCH(AgentCall, call);
        QFETCH(QString, member);
        QFETCH(QString, signature);
        QFETCH(QVariantList, arguments);

        TestFilterAgent agent;
        QVERIFY(agent.isRegistered());
        auto proxy = agentProxy();
        QVERIFY(proxy->isValid());

        // The proxy call returns before the agent has answered. Waiting for the reply here makes
        // sure that the call has been recorded before the list is read.
        QCOMPARE(replyError(call(*proxy)), QString());

        const QList<RecordedDBusCall> calls = agent.calls();
        // Comparing with a list of one entry also catches a call that was sent twice or not at
        // all, and makes at(0) on the next line valid.
        QCOMPARE(describe(calls), QStringList{QStringLiteral("%1.%2(%3)").arg(QLatin1String(OrgFreedesktopOmbrelMailFilterAgentInterface::staticInterfaceName()), member, signature)});
        QCOMPARE(calls.at(0).arguments, arguments);
    }

    void agentSignalIsForwarded()
    {
        TestFilterAgent agent;
        QVERIFY(agent.isRegistered());
        auto proxy = agentProxy();
        // The spy has to be connected before the signal is sent, or the signal could pass unseen.
        QSignalSpy spy(proxy.get(), &OrgFreedesktopOmbrelMailFilterAgentInterface::filtersChanged);
        agent.emitFiltersChanged();
        QVERIFY(spy.wait());
        QCOMPARE(spy.count(), 1);
    }

    void withoutAgentCallsReturnAtOnceAndWarn_data()
    {
        addAgentCallRows();
    }
    void withoutAgentCallsReturnAtOnceAndWarn()
    {
        QFETCH(AgentCall, call);
        QFETCH(QString, member);

        auto proxy = agentProxy();
        // Confirms that no agent owns the name; otherwise the rest would test the wrong situation.
        QVERIFY(!proxy->isValid());
        WarningCapture capture;

        QElapsedTimer timer;
        timer.start();
        Travik::warnOnDBusCallFailure(call(*proxy), member);
        // Only sending the call and attaching the warning are timed. Waiting for a reply inside
        // would show up here, whereas the outcome itself may come later.
        QVERIFY(timer.elapsed() < PromptlyMs);

        // The warning is written once the error reply has been processed, which takes a running
        // event loop. That is why the size is polled instead of compared once.
        QTRY_COMPARE(capture.warnings().size(), 1);
        QVERIFY2(capture.warnings().at(0).contains(member), qPrintable(capture.warnings().at(0)));
        // The bus itself sends this error when nobody owns the service name. Finding it in the
        // text shows that the warning names the cause as well as the member.
        QVERIFY2(capture.warnings().at(0).contains(QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")),
                 qPrintable(capture.warnings().at(0)));
    }

    void warnsOnlyAboutFailedCalls_data()
    {
        QTest::addColumn<TestAgentMode>("mode");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("agent answers") << TestAgentMode::Answer << QString();
        QTest::newRow("agent refuses") << TestAgentMode::Fail << QStringLiteral("refused by the test agent");
    }
    void warnsOnlyAboutFailedCalls()
    {
        QFETCH(TestAgentMode, mode);
        QFETCH(QString, expectedError);

        TestFilterAgent agent;
        QVERIFY(agent.isRegistered());
        agent.setMode(mode);
        auto proxy = agentProxy();
        WarningCapture capture;

        // Passed as parent of the reply watcher, which makes the watcher visible through
        // findChildren() below.
        QObject owner;
        Travik::warnOnDBusCallFailure(proxy->reload(), QStringLiteral("reload"), &owner);
        QVERIFY(agent.waitForCalls(1));
        // The watcher removes itself once the reply has been handled.
        QTRY_VERIFY(owner.findChildren<QDBusPendingCallWatcher *>().isEmpty());

        // By now the reply has been handled, so an empty list really means that no warning was
        // given. Checked any earlier, it could just mean that the reply was still on its way.
        if (expectedError.isEmpty()) {
            QCOMPARE(capture.warnings(), QStringList());
        } else {
            QCOMPARE(capture.warnings().size(), 1);
            QVERIFY2(capture.warnings().at(0).contains(expectedError), qPrintable(capture.warnings().at(0)));
        }
    }

    void createUniqueNameRoundTrip()
    {
        TestFilterAgent agent;
        QVERIFY(agent.isRegistered());
        auto proxy = agentProxy();
        // Remembered because the helper waits for a limited time of its own, and the proxy has to
        // come back with its timeout unchanged.
        const int proxyTimeout = proxy->timeout();

        // The test agent answers with a changed name, so the result cannot be the argument simply
        // handed back.
        QCOMPARE(Travik::createUniqueFilterName(*proxy, QStringLiteral("Mailing lists")), QStringLiteral("Mailing lists (2)"));
        QCOMPARE(agent.calls().size(), 1);
        QCOMPARE(agent.calls().at(0).arguments, QVariantList{QStringLiteral("Mailing lists")});
        // The short wait applies to this call only; the proxy keeps its own.
        QCOMPARE(proxy->timeout(), proxyTimeout);
    }

    // The rows cover three causes of failure: no agent, an agent that answers with an error and
    // one that never answers. The silent agent appears twice, once with an explicit wait of 300 ms
    // and once with the default.
    void createUniqueNameFailsFast_data()
    {
        QTest::addColumn<bool>("agentRunning");
        QTest::addColumn<TestAgentMode>("mode");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("no agent") << false << TestAgentMode::Answer << Travik::FilterAgentReplyTimeoutMs;
        QTest::newRow("agent refuses") << true << TestAgentMode::Fail << Travik::FilterAgentReplyTimeoutMs;
        QTest::newRow("agent silent, short wait") << true << TestAgentMode::Silent << 300;
        QTest::newRow("agent silent, default wait") << true << TestAgentMode::Silent << Travik::FilterAgentReplyTimeoutMs;
    }
    void createUniqueNameFailsFast()
    {
        QFETCH(bool, agentRunning);
        QFETCH(TestAgentMode, mode);
        QFETCH(int, timeoutMs);

        // Declared outside the block so that the agent lives until the test ends. In the row
        // without an agent the pointer stays null.
        std::unique_ptr<TestFilterAgent> agent;
        if (agentRunning) {
            agent = std::make_unique<TestFilterAgent>();
            QVERIFY(agent->isRegistered());
            agent->setMode(mode);
        }
        auto proxy = agentProxy();
        const int proxyTimeout = proxy->timeout();
        WarningCapture capture;

        QElapsedTimer timer;
        timer.start();
        // When the row asks for the default wait, the argument is left out, so the default of the
        // function itself is tested and not just the constant.
        const QString name = timeoutMs == Travik::FilterAgentReplyTimeoutMs
            ? Travik::createUniqueFilterName(*proxy, QStringLiteral("Spam"))
            : Travik::createUniqueFilterName(*proxy, QStringLiteral("Spam"), timeoutMs);
        const qint64 elapsed = timer.elapsed();

        QVERIFY(name.isEmpty());
        // The limit is the allowed wait plus some slack: for the 300 ms row the call has to return
        // in less than 2300 ms.
        QVERIFY2(elapsed < timeoutMs + PromptlyMs, qPrintable(QString::number(elapsed)));
        // Compared directly, without polling: the helper returns a finished result, so its warning
        // has to be there already.
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().at(0).contains(QLatin1String("createUniqueName")));
        QCOMPARE(proxy->timeout(), proxyTimeout);
    }

    void pop3Setters_data()
    {
        QTest::addColumn<Pop3Call>("call");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("signature");
        using Pop3 = OrgZarvoOmbrelPOP3SettingsInterface;
        // The row name is also the expected member, so it has to be spelled exactly like the D-Bus
        // method.
        const auto row = [](const char *name, Pop3Call call, const char *signature) {
            QTest::newRow(name) << call << QString::fromLatin1(name) << QString::fromLatin1(signature);
        };
        // clang-format off
        row("setSeenUidTimeList", [](Pop3 &p) { return p.setSeenUidTimeList({1700000000, -1, 3}); }, "ai");
        row("setPort", [](Pop3 &p) { return p.setPort(995); }, "u");
        // Larger than the greatest int, 2147483647, but within the range of uint. Sent as a signed
        // 32-bit number it would become -294967296.
        row("setFilterCheckSize", [](Pop3 &p) { return p.setFilterCheckSize(4000000000u); }, "u");
        row("setTargetCollection", [](Pop3 &p) { return p.setTargetCollection(MaxId); }, "x");
        row("setSeenUidList", [](Pop3 &p) { return p.setSeenUidList({QStringLiteral("uid-1")}); }, "as");
        row("save", [](Pop3 &p) { return p.save(); }, "");
        // clang-format on
    }
    void pop3Setters()
    {
        QFETCH(Pop3Call, call);
        QFETCH(QString, member);
        QFETCH(QString, signature);

        RecordingPeer peer(QStringLiteral("pop3-peer"), Pop3Service, Pop3Path);
        QVERIFY(peer.isRegistered());
        // Created after the peer, on the shared session connection and with the same service and
        // path, so its calls reach the recording object.
        OrgZarvoOmbrelPOP3SettingsInterface proxy(Pop3Service, Pop3Path, QDBusConnection::sessionBus());
        QCOMPARE(replyError(call(proxy)), QString());

        QCOMPARE(describe(peer.calls), QStringList{QStringLiteral("org.zarvo.Ombrel.POP3.Settings.%1(%2)").arg(member, signature)});
        if (member == QLatin1String("setSeenUidTimeList")) {
            // Qt hands over an array of int undecoded, as a QDBusArgument, so it has to be
            // converted before it can be compared. The -1 checks that the sign survives.
            QCOMPARE(qdbus_cast<QList<int>>(peer.calls.at(0).arguments.at(0)), (QList<int>{1700000000, -1, 3}));
        }
    }

    void pop3GettersReplyWithTheirTypes()
    {
        RecordingPeer peer(QStringLiteral("pop3-peer"), Pop3Service, Pop3Path);
        QVERIFY(peer.isRegistered());
        // The values have to be wrapped in the exact type that the getter declares, because that
        // type fixes the signature of the reply.
        peer.setReply(QStringLiteral("port"), QVariant::fromValue(uint(995)));
        peer.setReply(QStringLiteral("filterCheckSize"), QVariant::fromValue(uint(4000000000u)));
        peer.setReply(QStringLiteral("targetCollection"), QVariant::fromValue(qlonglong(MaxId)));
        peer.setReply(QStringLiteral("seenUidTimeList"), QVariant::fromValue(QList<int>{5, -5}));
        peer.setReply(QStringLiteral("host"), QStringLiteral("pop.example.org"));
        OrgZarvoOmbrelPOP3SettingsInterface proxy(Pop3Service, Pop3Path, QDBusConnection::sessionBus());

        QDBusPendingReply<uint> port = proxy.port();
        QDBusPendingReply<uint> checkSize = proxy.filterCheckSize();
        QDBusPendingReply<qlonglong> target = proxy.targetCollection();
        QDBusPendingReply<QList<int>> seenTimes = proxy.seenUidTimeList();
        QDBusPendingReply<QString> host = proxy.host();
        // All five calls are under way before the first wait. Running the event loop until every
        // reply is in matters here, because value() on an unfinished reply would block the thread
        // in which the peer has to answer.
        QTRY_VERIFY(port.isFinished() && checkSize.isFinished() && target.isFinished() && seenTimes.isFinished() && host.isFinished());

        QCOMPARE(port.value(), 995u);
        QCOMPARE(checkSize.value(), 4000000000u);
        QCOMPARE(target.value(), MaxId);
        QCOMPARE(seenTimes.value(), (QList<int>{5, -5}));
        QCOMPARE(host.value(), QStringLiteral("pop.example.org"));
        for (const RecordedDBusCall &recorded : std::as_const(peer.calls)) {
            // Getters take no arguments, so the signature of each recorded call has to be empty.
            QCOMPARE(recorded.signature, QString());
        }

        // A reply of another type than declared is an error, not a wrong value.
        peer.setReply(QStringLiteral("port"), QVariant::fromValue(int(995)));
        // The new value goes out as i while port() expects u. The number 995 would fit both, so
        // only the type can cause the error.
        QVERIFY(!replyError(proxy.port()).isEmpty());
    }

    void calendarOverloads_data()
    {
        QTest::addColumn<CalendarCall>("call");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("signature");
        using Calendar = OrgZarvoPendroCalendarInterface;
        const auto row = [](const char *name, CalendarCall call, const char *member, const char *signature) {
            QTest::newRow(name) << call << QString::fromLatin1(member) << QString::fromLatin1(signature);
        };
        const QDate date(2026, 12, 16);
        // clang-format off
        row("goDate(QString)", [](Calendar &c) { return c.goDate(QStringLiteral("2026-12-16")); }, "goDate", "s");
        row("goDate(QDate)", [=](Calendar &c) { return c.goDate(date); }, "goDate", "(iii)");
        row("openJournalEditor(QString, QDate)",
            [=](Calendar &c) { return c.openJournalEditor(QStringLiteral("note"), date); }, "openJournalEditor", "s(iii)");
        // The signature splits into s, s, as, as, as and b. The three empty lists still count as
        // arrays of strings.
        row("openTodoEditor, six arguments",
            [](Calendar &c) { return c.openTodoEditor(QStringLiteral("s"), QStringLiteral("d"), {}, {}, {}, true); },
            "openTodoEditor", "ssasasasb");
        row("showTodoView", [](Calendar &c) { return c.showTodoView(); }, "showTodoView", "");
        // clang-format on
    }
    void calendarOverloads()
    {
        QFETCH(CalendarCall, call);
        QFETCH(QString, member);
        QFETCH(QString, signature);

        const QString service = QStringLiteral("org.zarvo.pendro.test");
        RecordingPeer peer(QStringLiteral("calendar-peer"), service, QStringLiteral("/Calendar"));
        QVERIFY(peer.isRegistered());
        OrgZarvoPendroCalendarInterface proxy(service, QStringLiteral("/Calendar"), QDBusConnection::sessionBus());
        QCOMPARE(replyError(call(proxy)), QString());

        QCOMPARE(describe(peer.calls), QStringList{QStringLiteral("org.zarvo.Pendro.Calendar.%1(%2)").arg(member, signature)});
        // Matches the goDate(QDate) row only. The journal row has the signature s(iii), with the
        // date in second place, so its arguments are not compared here.
        if (signature == QLatin1String("(iii)")) {
            QCOMPARE(qdbus_cast<QDate>(peer.calls.at(0).arguments.at(0)), QDate(2026, 12, 16));
        }
    }
};

TRAVIK_TEST_GUILESS_MAIN(DBusProxiesTest)

#include "dbusproxiestest.moc"
