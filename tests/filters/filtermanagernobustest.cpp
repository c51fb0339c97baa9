// The filter manager in a process without a session bus, as a host started
// outside a desktop session runs it.

#include "filters/filtermanager.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include "ombrel/item.h"

#include <QApplication>
#include <QTest>

#include <functional>

using namespace Travik;
using namespace Qt::StringLiterals;

using Request = std::function<void(FilterManager &)>;
Q_DECLARE_METATYPE(Request)

class FilterManagerNoBusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestsWarn_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("call");
        const Ombrel::Item item(7);
        QTest::newRow("one filter on an item") << Request([item](FilterManager &m) { m.filter(item, u"id7"_s, u"res"_s); }) << u"filter"_s;
        QTest::newRow("a set on items") << Request([item](FilterManager &m) { m.filter(QList<Ombrel::Item>{item}, FilterManager::Explicit); })
                                       << u"filterItems"_s;
        QTest::newRow("a set on a folder") << Request([](FilterManager &m) { m.filter(Ombrel::Collection(9)); }) << u"filterCollections"_s;
        QTest::newRow("reload after a change") << Request([](FilterManager &m) { m.endUpdate(); }) << u"reload"_s;
    }
    void requestsWarn()
    {
        QFETCH(Request, request);
        QFETCH(QString, call);
        LogCapture log;
        request(*FilterManager::instance());
        QTRY_COMPARE(log.countContaining(QtWarningMsg, u"D-Bus call \"%1\" failed"_s.arg(call)), 1);
    }
};

int main(int argc, char **argv)
{
    // No session bus, and none to fall back on.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("DISPLAY");
    TravikTest::initTestEnvironment();
    QApplication app(argc, argv);
    FilterManagerNoBusTest tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "filtermanagernobustest.moc"
