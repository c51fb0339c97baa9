/*
 * Checks how a list of rows grows, shrinks and clears between its limits, using rows that are
 * labels numbered in the order they are made. Each test sets up its own lister, changes the rows
 * by calls or button clicks, and compares texts, row counts, signals or the hook journal with what
 * should be there. A number shows when a row was made and not where it stands, so the texts reveal
 * which rows were kept, dropped or put between others.
 */
#include "support/testenvironment.h"

#include "zvpim/zvwidgetlister.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace
{
// Rows are numbered labels; the journal records the hooks' calls.
class NumberLister : public ZvPIM::ZvWidgetLister
{
public:
    NumberLister(bool buttons, int minimum, int maximum)
        : ZvPIM::ZvWidgetLister(buttons, minimum, maximum)
    {
    }
    QStringList texts() const
    {
        QStringList result;
        for (QWidget *row : widgets()) {
            // The cast is unchecked, so a widget that a test hands to the lister must be a QLabel
            // too.
            result << static_cast<QLabel *>(row)->text();
        }
        return result;
    }
    QString journal;

protected:
    QWidget *createWidget(QWidget *parent) override
    {
        journal += QLatin1Char('c');
        // Counted up before use, so the first row reads 1; a number does not come back after its
        // row is removed.
        return new QLabel(QString::number(++m_made), parent);
    }
    void clearWidget(QWidget *widget) override
    {
        journal += QLatin1Char('x');
        static_cast<QLabel *>(widget)->setText(QStringLiteral("blank"));
    }

private:
    int m_made = 0;
};

QPushButton *button(ZvPIM::ZvWidgetLister &lister, const QString &text)
{
    for (QPushButton *b : lister.findChildren<QPushButton *>()) {
        // The whole text must match; a miss ends in null, which a caller has to rule out before it
        // clicks.
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}
}

class ZvWidgetListerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noRowsUntilAsked()
    {
        NumberLister lister(false, 1, 8);
        QVERIFY(lister.widgets().isEmpty());
        QVERIFY(lister.findChildren<QPushButton *>().isEmpty());
        // With no rows yet, clearing first makes up the minimum of one and then blanks it, hence c
        // before x.
        lister.slotClear();
        QCOMPARE(lister.texts(), QStringList{QStringLiteral("blank")});
        QCOMPARE(lister.journal, QStringLiteral("cx"));
    }

    void numberOfRows_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("shown");
        QTest::newRow("below the minimum") << 0 << 2;
        QTest::newRow("within") << 5 << 5;
        QTest::newRow("above the maximum") << 12 << 6;
    }
    void numberOfRows()
    {
        QFETCH(int, wanted);
        QFETCH(int, shown);
        NumberLister lister(false, 2, 6);
        QSignalSpy added(&lister, &ZvPIM::ZvWidgetLister::widgetAdded);
        lister.setNumberOfShownWidgetsTo(wanted);
        QCOMPARE(lister.widgets().count(), shown);
        // The lister starts empty, so each row shown must have been announced once: 5 wanted gives
        // 5 signals, 12 wanted gives 6.
        QCOMPARE(added.count(), shown);
        lister.setNumberOfShownWidgetsTo(2);
        QCOMPARE(lister.texts(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

    void addAfterAndRemove()
    {
        NumberLister lister(false, 1, 4);
        lister.setNumberOfShownWidgetsTo(2);
        QWidget *first = lister.widgets().at(0);
        // The row made third lands behind the first, which gives 1, 3, 2.
        lister.addWidgetAfterThisWidget(first);
        QCOMPARE(lister.texts(), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
        auto *given = new QLabel(QStringLiteral("given"));
        // Without a row to follow, the widget goes to the end; this fills the lister to its
        // maximum of 4.
        lister.addWidgetAfterThisWidget(nullptr, given);
        QCOMPARE(lister.texts().constLast(), QStringLiteral("given"));
        // At the maximum a given widget is not taken, and deleted.
        QPointer<QLabel> extra = new QLabel(QStringLiteral("extra"));
        lister.addWidgetAfterThisWidget(first, extra);
        QVERIFY(extra.isNull());
        QCOMPARE(lister.widgets().count(), 4);

        QSignalSpy removed(&lister, &ZvPIM::ZvWidgetLister::widgetRemoved);
        QPointer<QWidget> gone = lister.widgets().at(1);
        lister.removeWidget(gone);
        QCOMPARE(removed.count(), 1);
        QVERIFY(gone->isHidden());
        // The row is hidden at once but deleted later, so this check has to let the event loop
        // run.
        QTRY_VERIFY(gone.isNull());
        lister.setNumberOfShownWidgetsTo(1);
        lister.removeWidget(lister.widgets().at(0)); // the minimum stays
        QCOMPARE(lister.widgets().count(), 1);
    }

    void clearKeepsAndBlanksTheFirstRows()
    {
        NumberLister lister(false, 2, 8);
        lister.setNumberOfShownWidgetsTo(5);
        const QList<QWidget *> before = lister.widgets();
        // Drops the five c entries of the set-up, so that the journal shows just what the clearing
        // does.
        lister.journal.clear();
        QSignalSpy cleared(&lister, &ZvPIM::ZvWidgetLister::clearWidgets);
        lister.slotClear();
        QCOMPARE(lister.widgets(), before.mid(0, 2));
        QCOMPARE(lister.texts(), (QStringList{QStringLiteral("blank"), QStringLiteral("blank")}));
        QCOMPARE(lister.journal, QStringLiteral("xx"));
        QCOMPARE(cleared.count(), 1);
    }

    void moreFewerClearButtons()
    {
        NumberLister lister(true, 1, 3);
        lister.slotClear();
        QPushButton *more = button(lister, QStringLiteral("More"));
        QPushButton *fewer = button(lister, QStringLiteral("Fewer"));
        QVERIFY(more && fewer && button(lister, QStringLiteral("Clear")));
        QVERIFY(!fewer->isEnabled());
        more->click();
        more->click();
        // From one row, two clicks reach the maximum of 3, where More goes disabled.
        QCOMPARE(lister.widgets().count(), 3);
        QVERIFY(!more->isEnabled());
        QVERIFY(fewer->isEnabled());
        fewer->click();
        QCOMPARE(lister.widgets().count(), 2);
        button(lister, QStringLiteral("Clear"))->click();
        QCOMPARE(lister.widgets().count(), 1);
    }
};

TRAVIK_TEST_MAIN(ZvWidgetListerTest)
#include "zvwidgetlistertest.moc"
