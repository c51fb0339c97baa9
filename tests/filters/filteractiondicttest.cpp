#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "kernel/kernel.h"
#include "support/testenvironment.h"

#include <QSet>

#include <memory>

using namespace Travik;

namespace
{
// Every action the registry may hold, in the order of the action choosers.
const QStringList kOrder = {
    QStringLiteral("transfer"),      QStringLiteral("copy"),         QStringLiteral("set identity"),
    QStringLiteral("set status"),    QStringLiteral("add tag"),      QStringLiteral("fake mdn"),
    QStringLiteral("set transport"), QStringLiteral("set Reply-To"), QStringLiteral("redirect"),
    QStringLiteral("confirm delivery"), QStringLiteral("execute"),   QStringLiteral("filter app"),
    QStringLiteral("remove header"), QStringLiteral("add header"),   QStringLiteral("rewrite header"),
    QStringLiteral("play sound"),    QStringLiteral("add to address book"), QStringLiteral("delete"),
    QStringLiteral("unset status"),  QStringLiteral("encrypt"),      QStringLiteral("decrypt"),
};

QStringList registeredNames()
{
    QStringList names;
    for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
        names.append(desc->name);
    }
    return names;
}
}

class FilterActionDictTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        FilterManager::resetFilterActionDict();
    }

    // The registered actions keep the fixed order; the registry grows to all
    // of kOrder as the action classes are written.
    void keepsTheFixedOrder()
    {
        const QStringList names = registeredNames();
        QVERIFY(names.contains(QStringLiteral("set status")));
        QVERIFY(names.contains(QStringLiteral("unset status")));
        qsizetype previous = -1;
        for (const QString &name : names) {
            const qsizetype position = kOrder.indexOf(name);
            QVERIFY2(position > previous, qPrintable(name + QStringLiteral(" is out of order or unknown")));
            previous = position;
        }
    }

    void oneDescriptorPerAction()
    {
        const FilterActionDict *dict = FilterManager::filterActionDict();
        QSet<QString> names;
        QSet<QString> labels;
        for (const FilterActionDesc *desc : dict->list()) {
            QVERIFY(!desc->name.isEmpty());
            QVERIFY(!desc->label.isEmpty());
            QVERIFY(desc->create);
            names.insert(desc->name);
            labels.insert(desc->label);
            // Found under both keys, and only once under each.
            QCOMPARE(dict->values(desc->name), QList<FilterActionDesc *>{const_cast<FilterActionDesc *>(desc)});
            QCOMPARE(dict->values(desc->label), QList<FilterActionDesc *>{const_cast<FilterActionDesc *>(desc)});
        }
        QCOMPARE(names.size(), dict->list().size());
        QCOMPARE(labels.size(), dict->list().size());
        QCOMPARE(dict->size(), 2 * dict->list().size());
    }

    void factoriesMakeIndependentActions()
    {
        for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
            const std::unique_ptr<FilterAction> first(desc->create());
            const std::unique_ptr<FilterAction> second(desc->create());
            QVERIFY(first && second);
            QVERIFY(first.get() != second.get());
            QCOMPARE(first->name(), desc->name);
            QCOMPARE(first->label(), desc->label);
            QCOMPARE(first->parent(), nullptr);
        }
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("name") << QStringLiteral("set status") << QStringLiteral("set status");
        QTest::newRow("label") << QStringLiteral("Mark As") << QStringLiteral("set status");
        QTest::newRow("other name") << QStringLiteral("unset status") << QStringLiteral("unset status");
        QTest::newRow("other label") << QStringLiteral("Unset Status") << QStringLiteral("unset status");
        QTest::newRow("forward is not registered") << QStringLiteral("forward") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unknown") << QStringLiteral("no such action") << QString();
        QTest::newRow("case differs") << QStringLiteral("Set Status") << QString();
    }
    void lookup()
    {
        QFETCH(QString, key);
        QFETCH(QString, expectedName);
        const FilterActionDesc *desc = FilterManager::filterActionDict()->value(key);
        if (expectedName.isEmpty()) {
            QCOMPARE(desc, nullptr);
        } else {
            QVERIFY(desc);
            QCOMPARE(desc->name, expectedName);
        }
    }

    // Actions only set their name, label and defaults when they are built:
    // the registry is usable before any host registered its services.
    void needsNoHost()
    {
        QVERIFY(!FilterManager::filterActionDict()->list().isEmpty());
        QCOMPARE(Kernel::existingSelf(), nullptr);
    }

    void registryIsProcessWide()
    {
        FilterActionDict *dict = FilterManager::filterActionDict();
        QCOMPARE(FilterManager::filterActionDict(), dict);
        const QStringList before = registeredNames();
        FilterManager::resetFilterActionDict();
        QCOMPARE(registeredNames(), before);
    }
};

TRAVIK_TEST_GUILESS_MAIN(FilterActionDictTest)
#include "filteractiondicttest.moc"
