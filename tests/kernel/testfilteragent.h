#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <atomic>

// One method call as a test peer received it.
struct RecordedDBusCall {
    QString interface;
    QString member;
    QString signature;
    QVariantList arguments;
};

// How the stand-in filter agent answers.
enum class TestAgentMode {
    Answer, // every call succeeds; createUniqueName proposes "<template> (2)"
    Fail, // every call gets an error reply
    Silent, // no reply at all, so callers run into their timeout
};

// The bus-facing part of the stand-in agent. The generated adaptor forwards
// every method of the interface description to the functions below, which
// record what arrived and answer according to the mode.
class TestFilterAgentObject : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    explicit TestFilterAgentObject(QObject *parent = nullptr);

    void applySpecificFilters(const QList<qint64> &items, int FilterRequires, const QStringList &listFilters);
    void applySpecificFiltersOnCollections(const QList<qint64> &collections, const QStringList &listFilters, int filterSet);
    QString createUniqueName(const QString &nameTemplate);
    void expunge(qlonglong collectionId);
    void filter(qlonglong item, const QString &filterIdentifier, const QString &resourceId);
    void filterCollections(const QList<qint64> &collections, int filterSet);
    void filterItem(qlonglong item, int filterSet, const QString &resourceId);
    void filterItems(const QList<qint64> &items, int filterSet);
    QString printCollectionMonitored();
    void reload();
    void showFilterLogDialog(qlonglong windowId);

    QList<RecordedDBusCall> calls() const;
    void clearCalls();
    void setMode(TestAgentMode mode);

Q_SIGNALS:
    // Relayed to the bus by the adaptor.
    void filtersChanged();

private:
    // Records the call being handled and sends the error reply or withholds
    // the reply as the mode asks; returns true when the caller should answer.
    bool record(const QVariantList &arguments);

    mutable QMutex m_mutex;
    QList<RecordedDBusCall> m_calls;
    std::atomic<TestAgentMode> m_mode = TestAgentMode::Answer;
};

// A stand-in filter agent on the session bus, for tests of everything that
// talks to the agent. It owns its own bus connection and thread, so the test
// thread may block on replies (as the library does for createUniqueName).
// The library gets the agent's service name from its caller; tests use
// defaultServiceName(), the name the storage service gives the filter agent.
class TestFilterAgent
{
public:
    static QString defaultServiceName();
    static QString objectPath();

    explicit TestFilterAgent(const QString &serviceName = defaultServiceName());
    ~TestFilterAgent();
    TestFilterAgent(const TestFilterAgent &) = delete;
    TestFilterAgent &operator=(const TestFilterAgent &) = delete;

    // False when the service name could not be taken on the bus.
    bool isRegistered() const;
    QString serviceName() const;

    void setMode(TestAgentMode mode);
    QList<RecordedDBusCall> calls() const;
    void clearCalls();
    // Waits until at least count calls arrived; false on timeout.
    bool waitForCalls(int count, int timeoutMs = 5000) const;
    // Returns once every call that the application's session bus connection
    // sent to the agent before has been recorded, and forgets all calls:
    // calls of a test that arrive late would otherwise be seen by the next
    // test. False when the agent did not answer (it must be in Answer mode).
    bool drainCalls();
    // Emits the agent's filtersChanged signal on the bus.
    void emitFiltersChanged();

private:
    QString m_serviceName;
    QString m_connectionName;
    QThread m_thread;
    TestFilterAgentObject *m_object = nullptr;
    bool m_registered = false;
};
