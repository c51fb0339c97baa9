/*
 * Tests the editor row for one search rule and the lister that stacks such rows for a whole
 * pattern. A rule goes into a row through the constructor or setRule() and comes out through
 * rule(): untouched rows hand back what was loaded, edited ones build the rule from their combo
 * boxes and value widgets. The lister is bound to a pattern by pointer with setRuleList(), and
 * syncPatternFromWidgets() or binding another pattern carries the edits back. The tests act on
 * child widgets found by object name, compare rules as short strings, and cover modes, hidden
 * fields and tab order.
 */
#include "search/rulewidgethandlerregistry.h"
#include "search/searchpattern.h"
#include "search/searchrulenumerical.h"
#include "search/searchrulewidget.h"
#include "search/searchrulewidgetlister.h"
#include "support/logcapture.h"
#include "support/tabchain.h"
#include "support/textfit.h"
#include "support/testenvironment.h"

#include "zvwidgets/zvcombobox.h"
#include "zvwidgets/zvlineedit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

using namespace Travik;

namespace
{
using Options = SearchPatternEdit::SearchPatternEditOptions;

SearchRule::Ptr rule(const QByteArray &field, SearchRule::Function function, const QString &contents)
{
    return SearchRule::createInstance(field, function, contents);
}

// Turns a rule into field, function number and contents, such as "Subject|0|x", so that one
// QCOMPARE covers all three and a failure prints them. Latin-1 maps each field byte to one
// character, which keeps odd header bytes distinguishable, and a null rule becomes "null" instead
// of crashing the test.
QString describe(const SearchRule::Ptr &r)
{
    return r ? QString::fromLatin1(r->field()) + QLatin1Char('|') + QString::number(int(r->function())) + QLatin1Char('|') + r->contents()
             : QStringLiteral("null");
}

// Gives one string per rule in pattern order, so comparing two lists also catches lost, added and
// reordered rules.
QStringList describe(const SearchPattern &pattern)
{
    QStringList rules;
    for (const SearchRule::Ptr &r : pattern) {
        rules << describe(r);
    }
    return rules;
}

// Object names tie the tests to the widgets: after a child is renamed, findChild returns null.
ZvComboBox *ruleFieldCombo(QWidget *row)
{
    return row->findChild<ZvComboBox *>(QStringLiteral("mRuleField"));
}

// Lists the rows in the lister's order. A pointer in it goes stale once its row is removed, so the
// tests fetch the list anew instead of keeping it.
QList<SearchRuleWidget *> rows(const SearchRuleWidgetLister &lister)
{
    QList<SearchRuleWidget *> result;
    for (QWidget *widget : lister.widgets()) {
        result << qobject_cast<SearchRuleWidget *>(widget);
    }
    return result;
}

// The row's add and remove buttons, in this order.
QPushButton *button(QWidget *row, const char *which)
{
    // Finds the buttons by their order among the direct children, which leaves out buttons nested
    // in other widgets of the row. A new push button placed directly in the row ahead of these two
    // would shift the result.
    const QList<QPushButton *> buttons = row->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    // A name other than "list-add" means the remove button. value() gives null instead of
    // asserting when the row has fewer buttons.
    return buttons.value(qstrcmp(which, "list-add") == 0 ? 0 : 1);
}

// The contents number the rules from 0, so "rule 9" is the tenth rule and a test can tell which
// rules survived.
SearchPattern patternOf(int count)
{
    SearchPattern pattern;
    for (int i = 0; i < count; ++i) {
        pattern.append(rule("Subject", SearchRule::FuncContains, QStringLiteral("rule %1").arg(i)));
    }
    return pattern;
}
}

// QtTest calls a function ending in _data first and then runs the matching test once for every row
// it added. Apart from the fixed clock and the two round-trip rows, the tests share nothing and
// build their own widgets and patterns.
class SearchRuleWidgetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Replaces the clock of the numerical rules before the first test, so results that depend on
    // the current time do not vary with the day of the run.
    void initTestCase()
    {
        SearchRuleNumerical::setClock([] {
            return QDateTime(QDate(2026, 3, 14), QTime(10, 0));
        });
    }
    // An empty function takes the fixed clock out again. The cached rows are deleted here, while
    // the application object still exists, as widgets must not outlive it.
    void cleanupTestCase()
    {
        SearchRuleNumerical::setClock({});
        m_roundTripRows[0].reset();
        m_roundTripRows[1].reset();
    }

    // Every rule the engine can hold comes back from a row unchanged: every
    // field kind with every function and awkward contents, in both modes,
    // also after a row of the other mode was built.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<int>("mode");
        // Contents that each kind of field finds awkward, besides the empty one.
        const QString umlauts = QString::fromUtf8("gr\xc3\xbc\xc3\x9f");
        // Besides plain values the lists hold ones that a specialised editor may be unable to
        // express: for "<size>" a number beyond 32 bits, a negative one and a word, for "<date>" a
        // day that does not exist. "<SIZE>" and "to" try another case, and the last field contains
        // a raw Latin-1 byte.
        const QList<std::pair<QByteArray, QStringList>> fields = {
            {"<message>", {QStringLiteral("has an attachment"), umlauts}},
            {"<body>", {umlauts}},
            {"<any header>", {QStringLiteral("^a.*")}},
            {"<recipients>", {QStringLiteral("is in address book")}},
            {"<size>", {QStringLiteral("1000"), QStringLiteral("5000000000"), QStringLiteral("-5"), QStringLiteral("big")}},
            {"<age in days>", {QStringLiteral("365"), QStringLiteral("99999999999"), QStringLiteral("old")}},
            {"<status>", {QStringLiteral("Read"), QStringLiteral("read"), QStringLiteral("Has Attachment")}},
            {"<tag>", {QStringLiteral("ombrel://?tag=3"), QStringLiteral("^Imp")}},
            {"Subject", {umlauts}},
            {"From", {QStringLiteral("a@example.org")}},
            {"Cc", {QStringLiteral("a@example.org")}},
            {"to", {QStringLiteral("is not in address book")}},
            {"<date>", {QStringLiteral("2024-02-29"), QStringLiteral("2024-02-30"), QStringLiteral("yesterday")}},
            {"<encryption>", {QStringLiteral("is encrypted"), QStringLiteral("whatever")}},
            {"<attachment>", {QStringLiteral("has attachment")}},
            {"<invitation>", {QStringLiteral("has invitation")}},
            {"X-Spam-Status", {QStringLiteral("Yes")}},
            {"X-Custom", {QStringLiteral("x")}},
            {"<SIZE>", {QStringLiteral("1000")}},
            {"", {QStringLiteral("x")}},
            {"X-T\xe9st", {QStringLiteral("x")}},
        };
        // Builds the full product of mode, field, function and contents. With the empty text
        // added, "<size>" alone gives five rows per function and mode, including combinations such
        // as contains on a size, which the size functions do not offer.
        for (int mode : {0, 1}) {
            for (const auto &[field, awkward] : fields) {
                // Counts through the enum's numbers, so it relies on FuncNone coming first and
                // FuncHasNoInvitation last, without gaps.
                for (int function = SearchRule::FuncNone; function <= SearchRule::FuncHasNoInvitation; ++function) {
                    for (const QString &text : QStringList{QString()} + awkward) {
                        QTest::addRow("%s %s %s %s", mode ? "service" : "filter", field.constData(),
                                      SearchRule::functionConfigName(SearchRule::Function(function)) ? SearchRule::functionConfigName(SearchRule::Function(function)) : "none",
                                      text.toUtf8().constData())
                            << field << function << text << mode;
                    }
                }
            }
        }
    }
    void roundTrip()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, function);
        QFETCH(QString, contents);
        QFETCH(int, mode);
        // The data table holds modes as the plain numbers 0 and 1, so 1 - mode is the other one.
        const auto searchMode = SearchPatternEdit::SearchModeType(mode);
        const auto otherMode = SearchPatternEdit::SearchModeType(1 - mode);
        auto &row = m_roundTripRows;
        // Built on first use and then kept: each later data row loads its rule over the one
        // before, which also shows that no leftover of an earlier rule gets into the next.
        if (!row[mode]) {
            row[mode] = std::make_unique<SearchRuleWidget>(nullptr, SearchRule::Ptr(), Options(), searchMode);
            // A row of the other mode built afterwards must not change this one.
            SearchRuleWidget other(nullptr, SearchRule::Ptr(), Options(), otherMode);
        }
        const SearchRule::Ptr loaded = rule(field, SearchRule::Function(function), contents);
        row[mode]->setRule(loaded);
        // Nothing was edited, so the row must return the loaded values even where its widgets
        // cannot display them. Merely showing a rule must not alter it.
        QCOMPARE(describe(row[mode]->rule()), describe(loaded));
        QVERIFY(row[mode]->holdsUneditedRule());
    }

    // Once edited, the row reads its widgets.
    void editedRowReadsItsWidgets()
    {
        // The size editor has no entry for contains. Before an edit the rule is still reported
        // with function 0 and 1000.
        SearchRuleWidget row(nullptr, rule("<size>", SearchRule::FuncContains, QStringLiteral("1000")));
        QCOMPARE(describe(row.rule()), QStringLiteral("<size>|0|1000"));
        QSignalSpy contents(&row, &SearchRuleWidget::contentsChanged);
        auto *spinBox = row.findChild<QDoubleSpinBox *>(QStringLiteral("QDoubleSpinBox"));
        // The spin box counts in units of 1024 here: 2.0 becomes 2048, and that is the number the
        // signal and the rule carry.
        spinBox->setValue(2.0);
        QCOMPARE(contents.count(), 1);
        QCOMPARE(contents.at(0).at(0).toString(), QStringLiteral("2048"));
        // The function the table lacks shows as its first row.
        QCOMPARE(describe(row.rule()), QStringLiteral("<size>|2|2048"));
        // The first edit ends the unedited state for the whole row, which is why the function
        // changed from 0 to 2 although only the value was touched.
        QVERIFY(!row.holdsUneditedRule());
    }

    void functionChangeEmitsTheDisplayValue()
    {
        SearchRuleWidget row(nullptr, rule("From", SearchRule::FuncContains, QStringLiteral("a@b.c")));
        QSignalSpy contents(&row, &SearchRuleWidget::contentsChanged);
        auto *combo = row.findChild<QComboBox *>(QStringLiteral("headerRuleFuncCombo"));
        combo->setCurrentIndex(10);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so the test emits it by hand. Exactly one contentsChanged must follow from the two
        // steps.
        Q_EMIT combo->activated(10);
        QCOMPARE(contents.count(), 1);
        QCOMPARE(contents.at(0).at(0).toString(), QStringLiteral("is in address book"));
        QCOMPARE(describe(row.rule()), QStringLiteral("From|10|is in address book"));
    }

    // Index 0 serves fields without an entry of their own and shows them as they are: "X-Custom",
    // or "<size>" where the options hide that field. "Cc" lands there too, as the lookup is
    // sensitive to case. X-Spam-Status at 24 is the last of 25 entries.
    void fieldCombo_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("size hidden keeps its field") << QByteArray("<size>") << int(SearchPatternEdit::HideSizeField) << 0 << QStringLiteral("<size>");
        QTest::newRow("size shown") << QByteArray("<size>") << 0 << 5 << QStringLiteral("Size in Bytes");
        QTest::newRow("X-Spam-Status has its entry") << QByteArray("X-Spam-Status") << 0 << 24 << QStringLiteral("X-Spam-Status");
        QTest::newRow("X-Custom is typed") << QByteArray("X-Custom") << 0 << 0 << QStringLiteral("X-Custom");
        QTest::newRow("Reply-To") << QByteArray("Reply-To") << 0 << 13 << QStringLiteral("Reply To");
        QTest::newRow("Cc is not CC") << QByteArray("Cc") << 0 << 0 << QStringLiteral("Cc");
    }
    void fieldCombo()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, options);
        QFETCH(int, index);
        QFETCH(QString, text);
        SearchRuleWidget row(nullptr, rule(field, SearchRule::FuncContains, QStringLiteral("x")), Options(options));
        ZvComboBox *combo = ruleFieldCombo(&row);
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(combo->currentText(), text);
        // Whatever the combo shows, the internal name must come back, so "Size in Bytes" still
        // gives "<size>".
        QCOMPARE(row.rule()->field(), field);
    }

    void fieldList()
    {
        SearchRuleWidget row;
        ZvComboBox *combo = ruleFieldCombo(&row);
        QCOMPARE(combo->count(), 25);
        // With maxCount equal to the count, QComboBox takes no further entries, so typed headers
        // cannot pile up in the list.
        QCOMPARE(combo->maxCount(), 25);
        QCOMPARE(combo->completionObject()->items().count(), 25);
        QVERIFY(combo->completionObject()->ignoreCase());
        SearchRuleWidget hidden(nullptr, SearchRule::Ptr(), Options(SearchPatternEdit::HideBodyFields | SearchPatternEdit::HideAgeField
                                                                     | SearchPatternEdit::HideSizeField | SearchPatternEdit::HideDateField
                                                                     | SearchPatternEdit::HideTagField));
        // Five options take away six entries, 25 down to 19, so at least one option covers more
        // than one field.
        QCOMPARE(ruleFieldCombo(&hidden)->count(), 19);
    }

    // Text that equals an entry's display text becomes that entry's internal name; other text is
    // taken as a header name. This comparison is exact although the completion ignores case, so
    // "complete message" stays a header.
    void typedField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("display text") << QStringLiteral("Complete Message") << QByteArray("<message>");
        QTest::newRow("lower case is a header") << QStringLiteral("complete message") << QByteArray("complete message");
        QTest::newRow("header") << QStringLiteral("X-Foo") << QByteArray("X-Foo");
        QTest::newRow("Reply To") << QStringLiteral("Reply To") << QByteArray("Reply-To");
    }
    void typedField()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, field);
        SearchRuleWidget row;
        QSignalSpy fieldChanged(&row, &SearchRuleWidget::fieldChanged);
        QLineEdit *edit = ruleFieldCombo(&row)->lineEdit();
        // The keys arrive one at a time and each changes the field, so "X-Foo" must report five
        // changes, not one at the end.
        QTest::keyClicks(edit, typed);
        QCOMPARE(fieldChanged.count(), typed.size());
        QCOMPARE(row.rule()->field(), field);
    }

    // Changing the options of an existing row clears a field that the new options hide. This
    // differs from loading such a field into a row whose options already hide it, where
    // fieldCombo() expects the field to stay.
    void changedOptions_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("options");
        QTest::addColumn<QByteArray>("keptField");
        QTest::newRow("tag hidden") << QByteArray("<tag>") << int(SearchPatternEdit::HideTagField) << QByteArray();
        QTest::newRow("subject stays") << QByteArray("Subject") << int(SearchPatternEdit::HideTagField) << QByteArray("Subject");
        QTest::newRow("size without options") << QByteArray("<size>") << 0 << QByteArray("<size>");
        QTest::newRow("typed header without options") << QByteArray("X-Typed") << 0 << QByteArray("X-Typed");
        QTest::newRow("body hidden") << QByteArray("<body>") << int(SearchPatternEdit::HideBodyFields) << QByteArray();
    }
    void changedOptions()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, options);
        QFETCH(QByteArray, keptField);
        const SearchRule::Ptr loaded = rule(field, SearchRule::FuncContains, QStringLiteral("12"));
        SearchRuleWidget row(nullptr, loaded);
        row.setPatternEditOptions(Options(options));
        QCOMPARE(row.rule()->field(), keptField);
        // For a field that stays, the whole rule has to survive, including the function contains
        // that a size does not offer.
        if (!keptField.isEmpty()) {
            QCOMPARE(describe(row.rule()), describe(loaded));
        }
    }

    // The lister shows at least one row and at most eight. Remove is disabled at one row and add
    // at eight, and a pattern of ten rules shows no more rows than one of eight.
    void listerBinding_data()
    {
        QTest::addColumn<int>("rules");
        QTest::addColumn<int>("shownRows");
        QTest::addColumn<bool>("addEnabled");
        QTest::addColumn<bool>("removeEnabled");
        QTest::newRow("no rules") << 0 << 1 << true << false;
        QTest::newRow("three rules") << 3 << 3 << true << true;
        QTest::newRow("eight rules") << 8 << 8 << false << true;
        QTest::newRow("ten rules") << 10 << 8 << false << true;
    }
    // A pattern longer than the rows keeps its further rules.
    void listerBinding()
    {
        QFETCH(int, rules);
        QFETCH(int, shownRows);
        QFETCH(bool, addEnabled);
        QFETCH(bool, removeEnabled);
        SearchRuleWidgetLister lister;
        // The lister tests call slotClear() before they bind a pattern or add rows; it leaves one
        // row to start from.
        lister.slotClear();
        SearchPattern pattern = patternOf(rules);
        const QStringList before = describe(pattern);
        lister.setRuleList(&pattern);
        QCOMPARE(lister.widgets().count(), shownRows);
        QCOMPARE(describe(pattern), before);
        for (SearchRuleWidget *row : rows(lister)) {
            QCOMPARE(button(row, "list-add")->isEnabled(), addEnabled);
            QCOMPARE(button(row, "list-remove")->isEnabled(), removeEnabled);
        }
        // An immediate sync must change nothing: the blank row shown for an empty pattern adds no
        // rule, and rules 8 and 9 of the ten stay although no row shows them.
        lister.syncPatternFromWidgets();
        QCOMPARE(describe(pattern), before);
        // Going back to a single row must not be taken for the removal of rules, so the pattern
        // keeps its contents.
        lister.reset();
        QCOMPARE(describe(pattern), before);
        QCOMPARE(lister.widgets().count(), 1);
    }

    void longPatternKeepsItsTailWhenARowIsEdited()
    {
        SearchRuleWidgetLister lister;
        lister.slotClear();
        SearchPattern pattern = patternOf(10);
        lister.setRuleList(&pattern);
        // Unlike setRule(), a change in the child widget makes the row an edited one, so the sync
        // has to combine a rebuilt rule with the rules beyond the last row.
        rows(lister).at(0)->findChild<ZvLineEdit *>(QStringLiteral("regExpLineEdit"))->setText(QStringLiteral("edited"));
        lister.syncPatternFromWidgets();
        QCOMPARE(pattern.count(), 10);
        QCOMPARE(pattern.at(0)->contents(), QStringLiteral("edited"));
        QCOMPARE(pattern.at(9)->contents(), QStringLiteral("rule 9"));
    }

    void addAndRemoveRows()
    {
        SearchRuleWidgetLister lister;
        lister.slotClear();
        SearchPattern pattern = patternOf(1);
        lister.setRuleList(&pattern);
        // This pointer stays usable over the clicks below: new rows go in beneath the row whose
        // button was pressed, so the first row remains the same object at position 0.
        SearchRuleWidget *first = rows(lister).at(0);
        QVERIFY(!button(first, "list-remove")->isEnabled());
        for (int i = 1; i < 8; ++i) {
            button(first, "list-add")->click();
        }
        QCOMPARE(lister.widgets().count(), 8);
        QCOMPARE(rows(lister).at(0), first);
        for (SearchRuleWidget *row : rows(lister)) {
            QVERIFY(!button(row, "list-add")->isEnabled());
            QVERIFY(button(row, "list-remove")->isEnabled());
        }
        QPointer<SearchRuleWidget> last = rows(lister).constLast();
        button(last, "list-remove")->click();
        QCOMPARE(lister.widgets().count(), 7);
        // The lister drops the row from its list at once, but the deletion may wait for the event
        // loop. QTRY_VERIFY keeps that loop running until the QPointer clears or the time runs
        // out.
        QTRY_VERIFY(last.isNull());
        QVERIFY(button(first, "list-add")->isEnabled());
    }

    // The first row is left blank and the second filled. Only the filled one reaches the pattern,
    // at index 0, so positions of rules need not match positions of rows.
    void syncDropsEmptyEditedRows()
    {
        SearchRuleWidgetLister lister;
        lister.slotClear();
        SearchPattern pattern;
        lister.setRuleList(&pattern);
        button(rows(lister).at(0), "list-add")->click();
        SearchRuleWidget *second = rows(lister).at(1);
        second->setRule(rule("Subject", SearchRule::FuncContains, QStringLiteral("x")));
        lister.syncPatternFromWidgets();
        QCOMPARE(describe(pattern), QStringList{QStringLiteral("Subject|0|x")});
    }

    // Rebinding writes the rows back into the pattern bound before.
    void rebindingWritesBack()
    {
        SearchRuleWidgetLister lister;
        lister.slotClear();
        SearchPattern first = patternOf(2);
        lister.setRuleList(&first);
        rows(lister).at(1)->findChild<ZvLineEdit *>(QStringLiteral("regExpLineEdit"))->setText(QStringLiteral("changed"));
        SearchPattern second = patternOf(1);
        // Binding the second pattern does the sync here, without an explicit call, so an edit is
        // not lost when the lister moves on. The first pattern must still exist at this point,
        // because the lister writes to it through its pointer.
        lister.setRuleList(&second);
        QCOMPARE(first.at(1)->contents(), QStringLiteral("changed"));
        QCOMPARE(lister.widgets().count(), 1);
    }

    // Loading a pattern is not an edit. If it emitted these signals, a listener could not tell it
    // from a change made by the user.
    void loadingRowsReportsNothing()
    {
        SearchRuleWidgetLister lister;
        lister.slotClear();
        // The first row already exists after slotClear() and is watched from before the binding,
        // so signals it sends during the binding are counted.
        QSignalSpy fieldChanged(rows(lister).at(0), &SearchRuleWidget::fieldChanged);
        QSignalSpy contentsChanged(rows(lister).at(0), &SearchRuleWidget::contentsChanged);
        SearchPattern pattern = patternOf(3);
        pattern.append(rule("<size>", SearchRule::FuncGreater, QStringLiteral("5")));
        lister.setRuleList(&pattern);
        QCOMPARE(fieldChanged.count(), 0);
        QCOMPARE(contentsChanged.count(), 0);
    }

    // A row's mode is its own: building a storage-search row does not change
    // how an earlier filter row loads rules.
    void modeBelongsToTheRow()
    {
        // Both rows exist before either loads a rule. If the mode were kept in shared state, the
        // later row would have set it for both, and the filter row would show the wrong functions.
        SearchRuleWidget filterRow(nullptr, SearchRule::Ptr(), Options(), SearchPatternEdit::FilterEditMode);
        SearchRuleWidget serviceRow(nullptr, SearchRule::Ptr(), Options(), SearchPatternEdit::ServiceSearchMode);
        filterRow.setRule(rule("<message>", SearchRule::FuncHasAttachment, QString()));
        auto *functions = filterRow.findChildren<QStackedWidget *>().at(0);
        QCOMPARE(functions->currentWidget()->objectName(), QStringLiteral("messageRuleFuncCombo"));
        serviceRow.setRule(rule("<message>", SearchRule::FuncHasAttachment, QString()));
        auto *serviceFunctions = serviceRow.findChildren<QStackedWidget *>().at(0);
        // In service mode the same rule falls to the text functions. The message combo has four
        // entries there, against six in filter mode.
        QCOMPARE(serviceFunctions->currentWidget()->objectName(), QStringLiteral("textRuleFuncCombo"));
        QCOMPARE(filterRow.findChild<QComboBox *>(QStringLiteral("messageRuleFuncCombo"))->count(), 6);
        QCOMPARE(serviceRow.findChild<QComboBox *>(QStringLiteral("messageRuleFuncCombo"))->count(), 4);
    }

    // Tab goes through a row as it is laid out, whatever field it shows.
    void tabOrderFollowsTheRow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("new row") << QString();
        QTest::newRow("header") << QStringLiteral("Subject");
        QTest::newRow("size") << QStringLiteral("Size in Bytes");
        QTest::newRow("status") << QStringLiteral("Message Status");
        QTest::newRow("date") << QStringLiteral("Date");
    }
    void tabOrderFollowsTheRow()
    {
        QFETCH(QString, field);
        SearchRuleWidget row;
        if (!field.isEmpty()) {
            ruleFieldCombo(&row)->setEditText(field);
        }
        // Looks at direct children only, so stacks nested deeper are not counted. The first holds
        // the functions, the second the values.
        const QList<QStackedWidget *> stacks = row.findChildren<QStackedWidget *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(stacks.size(), 2);
        QWidget *const fieldCombo = ruleFieldCombo(&row);
        const QString order = TravikTest::tabRegions(&row, [&](QWidget *stop) {
            // An editable combo box has a line edit inside that can take the focus, so stops
            // within it count as the field too.
            if (stop == fieldCombo || fieldCombo->isAncestorOf(stop)) {
                return QStringLiteral("field");
            }
            if (stacks.at(0)->isAncestorOf(stop)) {
                return QStringLiteral("function");
            }
            if (stacks.at(1)->isAncestorOf(stop)) {
                return QStringLiteral("value");
            }
            if (stop == button(&row, "list-add")) {
                return QStringLiteral("add");
            }
            if (stop == button(&row, "list-remove")) {
                return QStringLiteral("remove");
            }
            // A focus stop outside the known regions shows up under this name and fails the
            // comparison.
            return QStringLiteral("other");
        });
        QCOMPARE(order, QStringLiteral("field function value add remove"));
    }

    // Without an icon theme (as offscreen) the buttons show a text instead.
    void buttonsAreNeverBlank_data()
    {
        QTest::addColumn<QByteArray>("which");
        QTest::newRow("add") << QByteArray("list-add");
        QTest::newRow("remove") << QByteArray("list-remove");
    }
    void buttonsAreNeverBlank()
    {
        QFETCH(QByteArray, which);
        SearchRuleWidget row;
        const QPushButton *shown = button(&row, which.constData());
        // Either a text or an icon is enough. The tool tip is required in both cases, since an
        // icon alone does not name the action.
        QVERIFY(!shown->text().isEmpty() || !shown->icon().isNull());
        QVERIFY(!shown->toolTip().isEmpty());
    }

    // A row squeezed to its smallest width still shows its field and
    // function whole.
    void narrowRowShowsItsTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("function");
        QTest::newRow("untranslated header") << QStringLiteral("List-Id") << int(SearchRule::FuncContains);
        QTest::newRow("longest pseudo-field") << QStringLiteral("Anywhere in Headers") << int(SearchRule::FuncNotRegExp);
        QTest::newRow("long typed header") << QStringLiteral("X-Mailing-List") << int(SearchRule::FuncNotRegExp);
    }
    void narrowRowShowsItsTexts()
    {
        QFETCH(QString, field);
        QFETCH(int, function);
        // The data table gives display texts, while a rule stores internal names, so the text is
        // translated before the rule is built.
        SearchRuleWidget row(nullptr, rule(SearchRuleWidget::internalFieldName(field), SearchRule::Function(function), QStringLiteral("x")));
        // The minimum size hint is the tightest size the layout asks for. The row is then shown
        // before its texts are checked, as a hidden widget need not have its final geometry.
        row.resize(row.minimumSizeHint());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(ruleFieldCombo(&row)->currentText(), field);
        TRAVIK_VERIFY_TEXTS_READABLE(&row);
    }

    // Rows added below others come in their place in the tab chain.
    void addedRowsJoinTheTabChainInPlace_data()
    {
        // Each number is the row whose add button is pressed. With 0, 1, 1 the last new row goes
        // between the second and the third, so order of creation and order on screen differ, and
        // the tab chain has to follow the screen.
        QTest::addColumn<QList<int>>("addAfter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one added at the end") << QList<int>{0} << QStringLiteral("row0 row1");
        QTest::newRow("two added below the first") << QList<int>{0, 0} << QStringLiteral("row0 row1 row2");
        QTest::newRow("added in the middle") << QList<int>{0, 1, 1} << QStringLiteral("row0 row1 row2 row3");
    }
    void addedRowsJoinTheTabChainInPlace()
    {
        QFETCH(QList<int>, addAfter);
        QFETCH(QString, expected);
        SearchRuleWidgetLister lister;
        lister.slotClear();
        for (const int row : addAfter) {
            // The rows are fetched again for each click, because an added row shifts the positions
            // after it.
            button(rows(lister).at(row), "list-add")->click();
        }
        const QString order = TravikTest::tabRegions(&lister, [&](QWidget *stop) {
            for (int i = 0; i < lister.widgets().size(); ++i) {
                // Names the stop by the row's present position, not by when the row was made, so
                // the expected text counts straight up from row0.
                if (lister.widgets().at(i)->isAncestorOf(stop)) {
                    return QStringLiteral("row%1").arg(i);
                }
            }
            return QStringLiteral("other");
        });
        QCOMPARE(order, expected);
    }

    void setRuleLogsTheRule()
    {
        // The capture has to be in place before the rule is loaded, or the message would be
        // missed. The rule appears in the log in the form that asString() gives.
        LogCapture log;
        SearchRuleWidget row;
        row.setRule(rule("Subject", SearchRule::FuncContains, QStringLiteral("x")));
        QCOMPARE(log.countContaining(QtDebugMsg, QStringLiteral("(\"Subject\" <contains> \"x\")")), 1);
    }

private:
    // One row per mode serves every round trip, as a row of an editor serves
    // rule after rule.
    std::unique_ptr<SearchRuleWidget> m_roundTripRows[2];
};

// A Q_OBJECT class declared in a .cpp file needs moc's output included below it, once the class is
// complete.
TRAVIK_TEST_MAIN(SearchRuleWidgetTest)
#include "searchrulewidgettest.moc"
