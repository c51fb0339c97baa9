/*
 * Checks the registry of filter actions that FilterManager hands out: the order of its
 * descriptors, lookup by name and by label, the objects its factories build, and its agreement
 * with the table in the README. Two helpers turn the registry and the README into plain lists, so
 * that the tests can compare them entry by entry. The registry is state shared by the whole
 * process, so it is reset after each test. None of the tests may create the Kernel, because one of
 * them checks that the registry works without it.
 */
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "kernel/kernel.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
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

// Copies the names in list() order. The result holds no descriptors, so it stays usable after the
// registry is reset.
QStringList registeredNames()
{
    QStringList names;
    for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
        names.append(desc->name);
    }
    return names;
}

// The rows of the README's table of actions: internal name, label, argument.
QList<QStringList> readmeActionRows()
{
    // A README that can't be read, or has no such section, gives an empty list. The comparison of
    // sizes in readmeTableMatchesRegistry() then fails instead of passing with nothing compared.
    QFile file(QStringLiteral(TRAVIK_README));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides tie the match to a whole heading line, so the same words
    // inside a paragraph or a longer heading don't count.
    const qsizetype start = text.indexOf(QStringLiteral("\n## Filter actions in code\n"));
    if (start < 0) {
        return {};
    }
    // The search starts one character further on, since the text at start itself begins with the
    // same pattern.
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    // The first cell must be in double quotes, which leaves out the table's heading and separator
    // rows. A row | "x" | Y | z | gives x, Y and z; the last group is greedy, so that cell may
    // itself hold a bar.
    static const QRegularExpression row(QStringLiteral("^\\| \"([^\"]+)\" \\| ([^|]+) \\| (.+) \\|$"),
                                        QRegularExpression::MultilineOption);
    QList<QStringList> rows;
    // Without a following heading the length is -1, which makes mid() take everything up to the
    // end of the text.
    auto it = row.globalMatch(text.mid(start, end < 0 ? -1 : end - start));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        rows.append({match.captured(1), match.captured(2), match.captured(3)});
    }
    return rows;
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
            // An unknown name gives -1, which is never above previous. The comparison is strict,
            // so a repeated name fails as well: after "copy" at 1, another "copy" gives 1 > 1.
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
        // Each descriptor is entered twice, under its name and under its label, so 18 descriptors
        // would make 36 entries. An extra key that belongs to no descriptor shows up only here.
        QCOMPARE(dict->size(), 2 * dict->list().size());
    }

    void factoriesMakeIndependentActions()
    {
        for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
            // create() returns a plain pointer that the caller must delete. The action must
            // therefore have no QObject parent, which would delete it a second time; this is
            // checked below.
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
        // An empty expectedName stands for a lookup that must give a null pointer.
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

    // Hosts build filters in code from the README's table: it names every
    // registered action, in order, with its label, and the status letters
    // it lists are the ones the status actions store.
    void readmeTableMatchesRegistry()
    {
        const QList<QStringList> rows = readmeActionRows();
        const QList<FilterActionDesc *> &list = FilterManager::filterActionDict()->list();
        // Comparing the sizes first also keeps list.at(i) within range in the loop.
        QCOMPARE(rows.size(), list.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).at(0), list.at(i)->name);
            QCOMPARE(rows.at(i).at(1), list.at(i)->label);
        }
        const auto statusRow = std::find_if(rows.cbegin(), rows.cend(), [](const QStringList &r) {
            return r.at(0) == QLatin1String("set status");
        });
        QVERIFY(statusRow != rows.cend());
        static const QRegularExpression letter(QStringLiteral("\"([A-Z])\" "));
        const std::unique_ptr<FilterAction> action(FilterManager::filterActionDict()->value(QStringLiteral("set status"))->create());
        int letters = 0;
        for (auto it = letter.globalMatch(statusRow->at(2)); it.hasNext(); ++letters) {
            const QString code = it.next().captured(1);
            // The same action takes one letter after the other, so each call must replace the
            // status set by the call before.
            action->argsFromString(code);
            QVERIFY2(!action->isEmpty(), qPrintable(code));
            QCOMPARE(action->argsAsString(), code);
        }
        // Without this count the test would also pass if the expression matched nothing and the
        // loop never ran.
        QCOMPARE(letters, 10);
    }

    void registryIsProcessWide()
    {
        FilterActionDict *dict = FilterManager::filterActionDict();
        QCOMPARE(FilterManager::filterActionDict(), dict);
        const QStringList before = registeredNames();
        // The pointer in dict is not used from here on; the registry is fetched again by
        // registeredNames().
        FilterManager::resetFilterActionDict();
        QCOMPARE(registeredNames(), before);
    }
};

TRAVIK_TEST_GUILESS_MAIN(FilterActionDictTest)
#include "filteractiondicttest.moc"
