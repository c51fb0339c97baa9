// The filter manager against the in-process store and a stand-in filter
// agent on a private bus.

#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"
#include "filters/mailfilter.h"
#include "kernel/mailfilteragentinterface.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"
#include "support/testhost.h"
#include "testfilteragent.h"

#include "ombrel/item.h"
#include "ombrel/store.h"
#include "ombrel/tagjobs.h"
#include "zvconfig/zvconfiggroup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
QString agentFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + FilterImporterExporter::filterAgentConfigName();
}

QByteArray agentFile()
{
    QFile file(agentFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void writeAgentFile(const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(agentFilePath()).path());
    QFile file(agentFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file with filters of the given names (each with one status action).
QByteArray filterFile(const QStringList &names)
{
    QByteArray bytes = "[General]\nfilters=" + QByteArray::number(names.size()) + "\n";
    for (int i = 0; i < names.size(); ++i) {
        bytes += "[Filter #" + QByteArray::number(i) + "]\nname=" + names.at(i).toUtf8() + "\nidentifier=id" + QByteArray::number(i)
            + "\nactions=1\naction-name-0=set status\naction-args-0=R\n";
    }
    return bytes;
}

MailFilter *newFilter(const QString &name)
{
    auto *filter = new MailFilter;
    filter->pattern()->setName(name);
    FilterAction *action = FilterManager::filterActionDict()->value(u"set status"_s)->create();
    action->argsFromString(u"R"_s);
    filter->actions()->append(action);
    return filter;
}

QStringList names(const QList<MailFilter *> &filters)
{
    QStringList result;
    for (const MailFilter *filter : filters) {
        result.append(filter->name());
    }
    return result;
}

QStringList members(const QList<RecordedDBusCall> &calls)
{
    QStringList result;
    for (const RecordedDBusCall &call : calls) {
        result.append(call.member);
    }
    return result;
}

using Request = std::function<void(const FilterManager &)>;
}

Q_DECLARE_METATYPE(Request)

class FilterManagerTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestFilterAgent> mAgent;
    std::unique_ptr<TravikTest::TestHost> mHost;

    // A manager that has read the agent's file.
    FilterManager *loadedManager()
    {
        FilterManager *manager = FilterManager::instance();
        QSignalSpy done(manager, &FilterManager::loadingFiltersDone);
        if (!manager->initialized() && !done.wait()) {
            QTest::qFail("the filter manager did not read the agent's file", __FILE__, __LINE__);
        }
        return manager;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mAgent = std::make_unique<TestFilterAgent>();
        QVERIFY(mAgent->isRegistered());
    }

    void init()
    {
        Ombrel::Store::instance()->reset();
        mHost = std::make_unique<TravikTest::TestHost>();
        QFile::remove(agentFilePath());
        mAgent->setMode(TestAgentMode::Answer);
        mAgent->clearCalls();
    }

    void cleanup()
    {
        resetFilterManagerForTests();
        mHost.reset();
    }

    void startsWhileTheServerRuns()
    {
        writeAgentFile(filterFile({u"One"_s, u"Two"_s}));
        FilterManager *manager = FilterManager::instance();
        QCOMPARE(manager, FilterManager::instance());
        QVERIFY(manager->isValid());
        QVERIFY(manager->filters().isEmpty());
        QVERIFY(!manager->initialized());

        QStringList order;
        connect(manager, &FilterManager::filtersChanged, this, [&order] { order.append(u"changed"_s); });
        connect(manager, &FilterManager::loadingFiltersDone, this, [&order] { order.append(u"done"_s); });
        QTRY_VERIFY(manager->initialized());
        QCOMPARE(order, (QStringList{u"changed"_s, u"done"_s}));
        QCOMPARE(names(manager->filters()), (QStringList{u"One"_s, u"Two"_s}));
        // Reading asks nothing of the agent and writes nothing.
        QCOMPARE(agentFile(), filterFile({u"One"_s, u"Two"_s}));
        QCOMPARE(mAgent->calls().size(), 0);
    }

    // Whether or not the server was running at first, the manager ends the
    // same way: read once, initialized, "loading done" signalled.
    void startsBeforeTheServer()
    {
        writeAgentFile(filterFile({u"One"_s}));
        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Starting);
        QTRY_COMPARE(Ombrel::ServerManager::state(), Ombrel::ServerManager::Starting);
        FilterManager *manager = FilterManager::instance();
        QSignalSpy changed(manager, &FilterManager::filtersChanged);
        QSignalSpy done(manager, &FilterManager::loadingFiltersDone);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QVERIFY(!manager->initialized());

        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Running);
        QVERIFY(done.wait());
        QCOMPARE(changed.count(), 1);
        QVERIFY(manager->initialized());
        QCOMPARE(names(manager->filters()), QStringList{u"One"_s});

        // Later server cycles read nothing.
        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Starting);
        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Running);
        QTRY_COMPARE(Ombrel::ServerManager::state(), Ombrel::ServerManager::Running);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(done.count(), 1);
    }

    void missingFileReadsEmpty()
    {
        FilterManager *manager = loadedManager();
        QVERIFY(manager->filters().isEmpty());
    }

    void setFiltersWritesReloadsSignals()
    {
        writeAgentFile(filterFile({u"Old"_s}));
        FilterManager *manager = loadedManager();
        QSignalSpy changed(manager, &FilterManager::filtersChanged);
        MailFilter *kept = manager->filters().first();
        manager->setFilters({newFilter(u"New"_s), kept});
        QCOMPARE(names(manager->filters()), (QStringList{u"New"_s, u"Old"_s}));
        // The filter handed back is still alive and stored.
        QCOMPARE(kept->name(), u"Old"_s);
        QCOMPARE(changed.count(), 1);
        QVERIFY(mAgent->waitForCalls(1));
        QCOMPARE(members(mAgent->calls()), QStringList{u"reload"_s});
        const ZvSharedConfig::Ptr file = ZvSharedConfig::openConfig(agentFilePath(), ZvConfig::SimpleConfig);
        QCOMPARE(file->group(u"General"_s).readEntry(u"filters"_s, 0), 2);
        QCOMPARE(file->group(u"Filter #1"_s).readEntry(u"name"_s), u"Old"_s);

        manager->setFilters({});
        const ZvSharedConfig::Ptr emptied = ZvSharedConfig::openConfig(agentFilePath(), ZvConfig::SimpleConfig);
        QCOMPARE(emptied->group(u"General"_s).readEntry(u"filters"_s, -1), 0);
        QVERIFY(!emptied->hasGroup(u"Filter #0"_s));
        QVERIFY(mAgent->waitForCalls(2));
    }

    // Filters limited to accounts that the storage service does not list
    // (removed for a while, or not started yet) survive a read and a write,
    // ids and all.
    void unlistedAccountsAreKept_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("one of the two accounts listed") << QStringList{u"ombrel_imap_resource_1"_s};
        QTest::newRow("no account listed") << QStringList();
    }

    void unlistedAccountsAreKept()
    {
        QFETCH(QStringList, listed);
        for (const QString &id : listed) {
            Ombrel::Store::instance()->addResource(id, id);
        }
        QFile fixture(QFINDTESTDATA("data/unlistedaccounts.filters"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        writeAgentFile(bytes);
        FilterManager *manager = loadedManager();
        QCOMPARE(names(manager->filters()), (QStringList{u"From the old account"_s, u"From both accounts"_s}));
        manager->setFilters(manager->filters());
        QCOMPARE(agentFile(), bytes);
    }

    // Stored, read back by a new manager: nothing lost.
    void storeAndReadBack()
    {
        FilterManager *manager = loadedManager();
        MailFilter *filter = newFilter(u"Kept"_s);
        filter->setApplyOnOutbound(true);
        filter->setIcon(u"mail-mark-important"_s);
        filter->pattern()->append(SearchRule::createInstance("Subject", SearchRule::FuncContains, u"x"_s));
        const QString identifier = filter->identifier();
        manager->setFilters({filter});
        resetFilterManagerForTests();

        FilterManager *again = loadedManager();
        QCOMPARE(again->filters().size(), 1);
        const MailFilter *read = again->filters().first();
        QCOMPARE(read->identifier(), identifier);
        QVERIFY(read->applyOnOutbound());
        QCOMPARE(read->icon(), u"mail-mark-important"_s);
        QCOMPARE(read->pattern()->size(), 1);
        QCOMPARE(read->actions()->size(), 1);
    }

    void appendFilters_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same names replaced") << true << QStringList{u"Other"_s, u"Dup"_s};
        QTest::newRow("same names side by side") << false << QStringList{u"Dup"_s, u"Dup"_s, u"Other"_s, u"Dup"_s};
    }

    void appendFilters()
    {
        QFETCH(bool, replace);
        QFETCH(QStringList, expected);
        writeAgentFile(filterFile({u"Dup"_s, u"Dup"_s, u"Other"_s}));
        FilterManager *manager = loadedManager();
        QSignalSpy changed(manager, &FilterManager::filtersChanged);
        MailFilter *added = newFilter(u"Dup"_s);
        manager->appendFilters({added}, replace);
        QCOMPARE(names(manager->filters()), expected);
        QCOMPARE(manager->filters().last(), added);
        QCOMPARE(changed.count(), 1);
        QVERIFY(mAgent->waitForCalls(1));
        QCOMPARE(ZvSharedConfig::openConfig(agentFilePath(), ZvConfig::SimpleConfig)->group(u"General"_s).readEntry(u"filters"_s, 0),
                 expected.size());
    }

    // Replacing a filter by itself keeps it alive.
    void appendFilterAlreadyInTheList()
    {
        writeAgentFile(filterFile({u"Same"_s}));
        FilterManager *manager = loadedManager();
        MailFilter *same = manager->filters().first();
        manager->appendFilters({same}, true);
        QCOMPARE(manager->filters(), QList<MailFilter *>{same});
        QCOMPARE(same->name(), u"Same"_s);
        // The agent's reload arrives asynchronously: wait for it here so
        // that it cannot reach the next test's agent journal.
        QVERIFY(mAgent->waitForCalls(1));
    }

    void removeFilter()
    {
        writeAgentFile(filterFile({u"A"_s, u"B"_s}));
        FilterManager *manager = loadedManager();
        QSignalSpy changed(manager, &FilterManager::filtersChanged);
        std::unique_ptr<MailFilter> taken(manager->filters().first());
        manager->removeFilter(taken.get());
        QCOMPARE(names(manager->filters()), QStringList{u"B"_s});
        // A pointer that is not in the list still writes, reloads, signals.
        MailFilter stranger;
        manager->removeFilter(&stranger);
        QCOMPARE(changed.count(), 2);
        QVERIFY(mAgent->waitForCalls(2));
        // A reload of the previous test may still reach the journal late:
        // the two calls of this test are the last ones.
        QCOMPARE(members(mAgent->calls()).mid(mAgent->calls().size() - 2), (QStringList{u"reload"_s, u"reload"_s}));
    }

    void endUpdateAndCleanup()
    {
        writeAgentFile(filterFile({u"A"_s}));
        FilterManager *manager = loadedManager();
        QSignalSpy changed(manager, &FilterManager::filtersChanged);
        manager->beginUpdate();
        QCOMPARE(changed.count(), 0);
        manager->filters().first()->pattern()->setName(u"Renamed"_s);
        manager->endUpdate();
        QCOMPARE(changed.count(), 1);
        QVERIFY(agentFile().contains("name=Renamed\n"));

        const QByteArray before = agentFile();
        manager->cleanup();
        QVERIFY(manager->filters().isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(agentFile(), before);
        QVERIFY(mAgent->waitForCalls(1));
        QCOMPARE(mAgent->calls().size(), 1);
    }

    void requests_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariantList>("arguments");

        const Ombrel::Item item(5000000000);
        const QList<Ombrel::Item> items{Ombrel::Item(3), Ombrel::Item(1), Ombrel::Item(2)};
        const Ombrel::Collection::List folders{Ombrel::Collection(9), Ombrel::Collection(4)};
        const QStringList ids{u"b"_s, u"a"_s};
        const auto row = [](const char *name, Request request, const char *member, const QVariantList &arguments) {
            QTest::newRow(name) << request << QString::fromLatin1(member) << arguments;
        };
        row("one filter on an item", [item](const FilterManager &m) { m.filter(item, u"id7"_s, u"res"_s); }, "filter",
            {qlonglong(5000000000), u"id7"_s, u"res"_s});
        row("a set on an item of the account", [item](const FilterManager &m) { m.filter(item, FilterManager::Inbound, true, u"res"_s); },
            "filterItem", {qlonglong(5000000000), 1, u"res"_s});
        row("a set on an item of any account",
            [item](const FilterManager &m) { m.filter(item, FilterManager::Inbound, false, u"res"_s); }, "filterItem",
            {qlonglong(5000000000), 1, QString()});
        row("a set on one folder", [](const FilterManager &m) { m.filter(Ombrel::Collection(9), FilterManager::All); },
            "filterCollections", {QVariant::fromValue(QList<qint64>{9}), 31});
        row("a set on folders", [folders](const FilterManager &m) { m.filter(folders, FilterManager::FilterSet(6)); },
            "filterCollections", {QVariant::fromValue(QList<qint64>{9, 4}), 6});
        row("chosen filters on one folder", [ids](const FilterManager &m) { m.filter(Ombrel::Collection(9), ids); },
            "applySpecificFiltersOnCollections", {QVariant::fromValue(QList<qint64>{9}), ids, 4});
        row("chosen filters on folders", [folders, ids](const FilterManager &m) { m.filter(folders, ids, FilterManager::Outbound); },
            "applySpecificFiltersOnCollections", {QVariant::fromValue(QList<qint64>{9, 4}), ids, 2});
        row("a set on items", [items](const FilterManager &m) { m.filter(items, FilterManager::Explicit); }, "filterItems",
            {QVariant::fromValue(QList<qint64>{3, 1, 2}), 4});
        row("chosen filters on items", [items, ids](const FilterManager &m) { m.filter(items, SearchRule::CompleteMessagePart, ids); },
            "applySpecificFilters", {QVariant::fromValue(QList<qint64>{3, 1, 2}), 2, ids});
        row("no items", [](const FilterManager &m) { m.filter(QList<Ombrel::Item>(), SearchRule::HeaderPart, {}); },
            "applySpecificFilters", {QVariant::fromValue(QList<qint64>()), 1, QStringList()});
        row("filter log", [](const FilterManager &m) { const_cast<FilterManager &>(m).showFilterLogDialog(77); }, "showFilterLogDialog",
            {qlonglong(77)});
    }

    void requests()
    {
        QFETCH(Request, request);
        QFETCH(QString, member);
        QFETCH(QVariantList, arguments);

        FilterManager *manager = loadedManager();
        request(*manager);
        QVERIFY(mAgent->waitForCalls(1));
        const QList<RecordedDBusCall> calls = mAgent->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).interface, QLatin1String(OrgFreedesktopOmbrelMailFilterAgentInterface::staticInterfaceName()));
        QCOMPARE(calls.at(0).member, member);
        QCOMPARE(calls.at(0).arguments.size(), arguments.size());
        for (int i = 0; i < arguments.size(); ++i) {
            if (arguments.at(i).metaType() == QMetaType::fromType<QList<qint64>>()) {
                QCOMPARE(qdbus_cast<QList<qint64>>(calls.at(0).arguments.at(i)), arguments.at(i).value<QList<qint64>>());
            } else {
                QCOMPARE(calls.at(0).arguments.at(i), arguments.at(i));
            }
        }
    }

    void failedRequestsAreLogged()
    {
        FilterManager *manager = loadedManager();
        mAgent->setMode(TestAgentMode::Fail);
        LogCapture log;
        manager->filter(QList<Ombrel::Item>{Ombrel::Item(1)}, FilterManager::Explicit);
        QTRY_COMPARE(log.countContaining(QtWarningMsg, u"D-Bus call \"filterItems\" failed"_s), 1);
        manager->endUpdate();
        QTRY_COMPARE(log.countContaining(QtWarningMsg, u"D-Bus call \"reload\" failed"_s), 1);
    }

    void uniqueName()
    {
        FilterManager *manager = loadedManager();
        QCOMPARE(manager->createUniqueFilterName(u"Lists"_s), u"Lists (2)"_s);
        mAgent->setMode(TestAgentMode::Fail);
        QCOMPARE(manager->createUniqueFilterName(u"Lists"_s), QString());
    }

    void tags()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Tag first = store->addTag(u"First"_s);
        FilterManager *manager = FilterManager::instance();
        QSignalSpy listed(manager, &FilterManager::tagListingFinished);
        QVERIFY(listed.wait());
        QCOMPARE(manager->tagList(), (QMap<QUrl, QString>{{first.url(), u"First"_s}}));

        const Ombrel::Tag second = store->addTag(u"Second"_s);
        QTRY_COMPARE(manager->tagList().value(second.url()), u"Second"_s);

        Ombrel::Tag renamed = second;
        renamed.setName(u"Renamed"_s);
        auto *modify = new Ombrel::TagModifyJob(renamed);
        QVERIFY(modify->exec());
        QTRY_COMPARE(manager->tagList().value(second.url()), u"Renamed"_s);

        auto *remove = new Ombrel::TagDeleteJob(first);
        QVERIFY(remove->exec());
        QTRY_COMPARE(manager->tagList().size(), 1);

        // A change for a tag the map does not know adds nothing, but is told.
        const int before = listed.count();
        QMetaObject::invokeMethod(manager, "slotTagChanged", Q_ARG(Ombrel::Tag, first));
        QCOMPARE(listed.count(), before + 1);
        QCOMPARE(manager->tagList().size(), 1);
    }

    void failedTagListing()
    {
        Ombrel::Store::instance()->addTag(u"Kept"_s);
        Ombrel::Store::instance()->failNextJob("TagFetchJob", 103, u"no tags today"_s);
        LogCapture log;
        FilterManager *manager = FilterManager::instance();
        QSignalSpy listed(manager, &FilterManager::tagListingFinished);
        QVERIFY(listed.wait());
        QCOMPARE(log.countContaining(QtWarningMsg, u"failed to retrieve tags"_s), 1);
        QVERIFY(manager->tagList().isEmpty());
    }
};

TRAVIK_TEST_GUILESS_MAIN(FilterManagerTest)

#include "filtermanagertest.moc"
