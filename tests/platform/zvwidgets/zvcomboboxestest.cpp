/*
 * Checks two combo boxes: one whose line edit completes from a list of its own, and one that holds
 * a date. The completion test reads the matches straight from the completer without opening a
 * popup, and the date test follows a single combo through valid, repeated and impossible dates and
 * then a keyword.
 */
#include "support/testenvironment.h"

#include "zvwidgets/zvcombobox.h"
#include "zvwidgets/zvdatecombobox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>

// The combo with its own completion list and the date combo.
class ZvComboBoxesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void completionIgnoresCase_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("ignoring case") << true << QStringList{QStringLiteral("Subject"), QStringLiteral("sub-total")};
        QTest::newRow("with case") << false << QStringList{QStringLiteral("sub-total")};
    }
    void completionIgnoresCase()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, matches);
        ZvComboBox combo(true);
        combo.addItems({QStringLiteral("entry")});
        combo.completionObject()->setItems({QStringLiteral("Subject"), QStringLiteral("sub-total"), QStringLiteral("From")});
        combo.completionObject()->setIgnoreCase(ignoreCase);
        combo.setCompletionMode(ZvCompletion::PopupAutoCompletion);
        QCompleter *completer = combo.lineEdit()->completer();
        QVERIFY(completer);
        QCOMPARE(completer->completionMode(), QCompleter::PopupCompletion);
        completer->setCompletionPrefix(QStringLiteral("sub"));
        QStringList found;
        // setCurrentRow returns false past the last match, which ends the loop and also covers an
        // empty result.
        for (int i = 0; completer->setCurrentRow(i); ++i) {
            found << completer->currentCompletion();
        }
        QCOMPARE(found, matches);
        combo.setCompletionMode(ZvCompletion::NoCompletion);
        QVERIFY(!combo.lineEdit()->completer());
    }

    void dateCombo()
    {
        ZvDateComboBox combo;
        QSignalSpy changed(&combo, &ZvDateComboBox::dateChanged);
        combo.setOptions(ZvDateComboBox::SelectDate | ZvDateComboBox::DatePicker | ZvDateComboBox::DateKeywords);
        QVERIFY(!combo.isEditable());
        combo.setDate(QDate(2024, 2, 29));
        QCOMPARE(combo.date(), QDate(2024, 2, 29));
        QCOMPARE(changed.count(), 1);
        // Setting the date it already has must not signal again, so the count stays at 1.
        combo.setDate(QDate(2024, 2, 29));
        QCOMPARE(changed.count(), 1);
        combo.setDate(QDate(2024, 2, 30)); // no such day
        QVERIFY(!combo.date().isValid());
        QVERIFY(combo.currentText().isEmpty());
        // The first keyword is today.
        const int today = combo.findText(QStringLiteral("Today"));
        // Row 0 stands for the date itself, so the keywords begin at 1.
        QCOMPARE(today, 1);
        // Emitted by hand, as activated stands for a choice by the user and is not sent when code
        // sets the index.
        Q_EMIT combo.activated(today);
        QCOMPARE(combo.date(), QDate::currentDate());
        // The choice jumps back to the date's own row instead of staying on the keyword.
        QCOMPARE(combo.currentIndex(), 0);
        QVERIFY(combo.findText(QStringLiteral("Choose a Date…")) > 0);
    }
};

TRAVIK_TEST_MAIN(ZvComboBoxesTest)
#include "zvcomboboxestest.moc"
