/*
 * Checks that a search line hides the rows of a list that do not match its text, also when rows
 * come after the text was typed. Each test fills a list, links it to a search line and compares
 * the visible rows in list order.
 */
#include "support/testenvironment.h"
#include "zvwidgets/zvlistwidgetsearchline.h"

#include <QListWidget>

using namespace Qt::Literals::StringLiterals;

namespace
{
QStringList shownRows(const QListWidget &list)
{
    QStringList rows;
    for (int row = 0; row < list.count(); ++row) {
        if (!list.item(row)->isHidden()) {
            rows.append(list.item(row)->text());
        }
    }
    return rows;
}
}

class ZvListWidgetSearchLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows that arrive while a search is typed are filtered too, however
    // many arrive at once and wherever they go.
    void rowsAddedLater_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<bool>("atTheTop");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("one row") << u"an"_s << QStringList{u"Banana"_s} << false << QStringList{u"Anna"_s, u"Banana"_s};
        // Mango matches in the middle and ANT despite its case, while Fig and Kiwi are hidden.
        QTest::newRow("many rows at once") << u"an"_s << QStringList{u"Fig"_s, u"Mango"_s, u"Kiwi"_s, u"ANT"_s} << false
                                           << QStringList{u"Anna"_s, u"Mango"_s, u"ANT"_s};
        // Each row goes in at 0, so Mango, added last, ends up above Fig and Anna.
        QTest::newRow("rows at the top") << u"an"_s << QStringList{u"Fig"_s, u"Mango"_s} << true << QStringList{u"Mango"_s, u"Anna"_s};
        QTest::newRow("no search") << QString() << QStringList{u"Fig"_s} << false << QStringList{u"Anna"_s, u"Bert"_s, u"Fig"_s};
    }
    void rowsAddedLater()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, added);
        QFETCH(bool, atTheTop);
        QFETCH(QStringList, shown);

        QListWidget list;
        list.addItems({u"Anna"_s, u"Bert"_s});
        ZvListWidgetSearchLine line(nullptr, &list);
        line.setText(search);
        for (const QString &text : added) {
            if (atTheTop) {
                list.insertItem(0, text);
            } else {
                // Constructing an item with the list as its parent appends it.
                new QListWidgetItem(text, &list);
            }
        }
        // Retries while the event loop runs, so the filtering may follow a moment after the rows
        // are added.
        QTRY_COMPARE(shownRows(list), shown);
    }

    void listSetLaterIsFilteredAtOnce()
    {
        QListWidget list;
        list.addItems({u"Anna"_s, u"Bert"_s});
        ZvListWidgetSearchLine line;
        line.setText(u"er"_s);
        line.setListWidget(&list);
        QCOMPARE(shownRows(list), QStringList{u"Bert"_s});
        // A list that is no longer searched keeps its rows as they are.
        line.setListWidget(nullptr);
        list.addItem(u"Carl"_s);
        // Gives any filtering still pending a chance to run; without it the next check could pass
        // too early.
        QCoreApplication::processEvents();
        // Carl does not contain "er" and still shows, and Anna stays hidden.
        QCOMPARE(shownRows(list), (QStringList{u"Bert"_s, u"Carl"_s}));
    }
};

TRAVIK_TEST_MAIN(ZvListWidgetSearchLineTest)
#include "zvlistwidgetsearchlinetest.moc"
