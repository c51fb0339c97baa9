/*
 * Drives the pattern editor through its real child widgets and checks both sides of the binding:
 * what the buttons and rows show, and what reaches the SearchPattern handed over by
 * setSearchPattern(). The helpers find those widgets by type or object name, and a SignalJournal
 * turns the editor's signals into a string whose order can be compared. Where the journal is
 * created matters: before binding it also records the signals of loading, after binding just those
 * of the user's actions. The clock and the store are shared by the whole run and are prepared
 * once, ahead of the first test.
 */
#include "search/searchpattern.h"
#include "search/searchpatternedit.h"
#include "search/searchrulenumerical.h"
#include "search/searchrulewidget.h"
#include "search/searchrulewidgetlister.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include "ombrel/store.h"
#include "zvwidgets/zvlineedit.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace Travik;

namespace
{
using Options = SearchPatternEdit::SearchPatternEditOptions;

SearchRule::Ptr rule(const char *field, SearchRule::Function function, const QString &contents)
{
    return SearchRule::createInstance(QByteArray(field), function, contents);
}

// Flattens each rule to field|function number|contents, so a failed comparison names the rule that
// differs. The name and the match operator are not part of the result and have to be checked
// separately.
QStringList describe(const SearchPattern &pattern)
{
    QStringList rules;
    for (const SearchRule::Ptr &r : pattern) {
        rules << QString::fromLatin1(r->field()) + QLatin1Char('|') + QString::number(int(r->function())) + QLatin1Char('|') + r->contents();
    }
    return rules;
}

// The search covers the whole child tree and goes by type, so the lister is found however deep the
// layouts nest it.
SearchRuleWidgetLister *lister(SearchPatternEdit &edit)
{
    return edit.findChild<SearchRuleWidgetLister *>();
}

// Returns the rows in the lister's order, which the tests rely on when they pick a row by index.
// The list is a snapshot: after a row has been added or removed, call this again.
QList<SearchRuleWidget *> rows(SearchPatternEdit &edit)
{
    QList<SearchRuleWidget *> result;
    for (QWidget *widget : lister(edit)->widgets()) {
        result << qobject_cast<SearchRuleWidget *>(widget);
    }
    return result;
}

// Yields null when the editor has no button of that name; built() uses this to show that a button
// was not created.
QRadioButton *radio(SearchPatternEdit &edit, const char *name)
{
    return edit.findChild<QRadioButton *>(QLatin1String(name));
}

// Signals of the editor in the order they came, as letters: n maybeNameChanged,
// p patternChanged, r returnPressed.
class SignalJournal : public QObject
{
public:
    // With the journal as context object the connections end when it is destroyed, so no lambda
    // can write to a dead text. The journal misses whatever was emitted before it was constructed.
    explicit SignalJournal(SearchPatternEdit *edit)
    {
        connect(edit, &SearchPatternEdit::maybeNameChanged, this, [this] {
            text += QLatin1Char('n');
        });
        connect(edit, &SearchPatternEdit::patternChanged, this, [this] {
            text += QLatin1Char('p');
        });
        connect(edit, &SearchPatternEdit::returnPressed, this, [this] {
            text += QLatin1Char('r');
        });
    }
    QString text;
};

// Six rules on six different fields, with the match operator left at its default. Tests depend on
// the order: index 0 is the text rule they type into, index 1 the size rule that removingARow()
// deletes, index 2 the status rule that moves up.
SearchPattern mixedPattern()
{
    SearchPattern pattern;
    pattern.append(rule("Subject", SearchRule::FuncContains, QStringLiteral("invoice")));
    pattern.append(rule("<size>", SearchRule::FuncGreater, QStringLiteral("1000")));
    pattern.append(rule("<status>", SearchRule::FuncContainsNot, QStringLiteral("Read")));
    pattern.append(rule("<tag>", SearchRule::FuncContains, QStringLiteral("ombrel://?tag=1")));
    pattern.append(rule("<date>", SearchRule::FuncLess, QStringLiteral("2026-01-31")));
    pattern.append(rule("From", SearchRule::FuncIsInAddressbook, QString()));
    return pattern;
}
}

class SearchPatternEditTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Pins the time that numerical rules see to 14 March 2026, 10:00, so that results do not
        // depend on the day of the run.
        SearchRuleNumerical::setClock([] {
            return QDateTime(QDate(2026, 3, 14), QTime(10, 0));
        });
        Ombrel::Store::instance()->reset();
    }
    void cleanupTestCase()
    {
        // The setting is static and would outlast the test object, so an empty function replaces
        // the lambda.
        SearchRuleNumerical::setClock({});
    }

    // Covers the state before a pattern is bound: "all of" is preselected and one row already
    // exists.
    void built()
    {
        SearchPatternEdit edit(nullptr, Options(SearchPatternEdit::ShowMatchAllMessages));
        QCOMPARE(edit.objectName(), QStringLiteral("SearchPatternEdit"));
        QVERIFY(radio(edit, "mAllRBtn")->isChecked());
        QVERIFY(!radio(edit, "mAnyRBtn")->isChecked());
        QVERIFY(radio(edit, "mAllMessageRBtn"));
        QCOMPARE(rows(edit).count(), 1);
        SearchPatternEdit plain;
        QVERIFY(!radio(plain, "mAllMessageRBtn"));
        // The extra button depends on the options given to the constructor; setting the option
        // afterwards does not add it.
        plain.setPatternEditOptions(Options(SearchPatternEdit::ShowMatchAllMessages));
        QVERIFY(!radio(plain, "mAllMessageRBtn"));
    }

    void operatorShown_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("listerEnabled");
        QTest::newRow("any of") << 0 << int(SearchPattern::MatchAnyOf) << QStringLiteral("mAnyRBtn") << true;
        QTest::newRow("all of") << 0 << int(SearchPattern::MatchAllOf) << QStringLiteral("mAllRBtn") << true;
        // Without a third button the "all of" button stands in for the operator, and the disabled
        // lister is what tells the two cases apart.
        QTest::newRow("all messages without its button") << 0 << int(SearchPattern::MatchAllMessages) << QStringLiteral("mAllRBtn") << false;
        QTest::newRow("all messages") << int(SearchPatternEdit::ShowMatchAllMessages) << int(SearchPattern::MatchAllMessages)
                                      << QStringLiteral("mAllMessageRBtn") << false;
    }
    void operatorShown()
    {
        QFETCH(int, options);
        QFETCH(int, op);
        QFETCH(QString, checked);
        QFETCH(bool, listerEnabled);
        SearchPatternEdit edit(nullptr, Options(options));
        // Created before the pattern is bound, because the signals of loading are what this test
        // looks at.
        SignalJournal journal(&edit);
        SearchPattern pattern = mixedPattern();
        pattern.setMatchOperator(SearchPattern::Operator(op));
        edit.setSearchPattern(&pattern);
        QVERIFY(edit.findChild<QRadioButton *>(checked)->isChecked());
        QCOMPARE(lister(edit)->isEnabled(), listerEnabled);
        QVERIFY(edit.isEnabled());
        // Loading may emit patternChanged more than once, so just the last letter is fixed. A
        // maybeNameChanged here would mean that loading counts as an edit.
        QVERIFY(journal.text.endsWith(QLatin1Char('p')));
        QVERIFY(!journal.text.contains(QLatin1Char('n')));
        // Showing an operator must not rewrite it: in the third row "all of" is checked while the
        // pattern keeps MatchAllMessages.
        QCOMPARE(pattern.matchOperator(), SearchPattern::Operator(op));
    }

    void operatorClicks()
    {
        SearchPatternEdit edit(nullptr, Options(SearchPatternEdit::ShowMatchAllMessages));
        SignalJournal journal(&edit);
        // Before a pattern is set a click only switches the buttons.
        radio(edit, "mAnyRBtn")->click();
        QVERIFY(radio(edit, "mAnyRBtn")->isChecked());
        QCOMPARE(journal.text, QString());

        SearchPattern pattern = mixedPattern();
        edit.setSearchPattern(&pattern);
        // Drops the signals of loading, so that the final comparison counts the clicks alone.
        journal.text.clear();
        radio(edit, "mAllMessageRBtn")->click();
        QCOMPARE(pattern.matchOperator(), SearchPattern::MatchAllMessages);
        QVERIFY(!lister(edit)->isEnabled());
        // Switching to all messages disables the rows but keeps the six rules, so switching back
        // loses nothing.
        QCOMPARE(pattern.count(), 6);
        radio(edit, "mAllRBtn")->click();
        QCOMPARE(pattern.matchOperator(), SearchPattern::MatchAllOf);
        QVERIFY(lister(edit)->isEnabled());
        radio(edit, "mAnyRBtn")->click();
        QCOMPARE(pattern.matchOperator(), SearchPattern::MatchAnyOf);
        // A click checks one button and unchecks another, yet three clicks give exactly three
        // signals.
        QCOMPARE(journal.text, QStringLiteral("ppp"));
    }

    // Opening a pattern and closing the editor changes nothing.
    void openingChangesNothing()
    {
        SearchPattern pattern = mixedPattern();
        // Three further rules bring the pattern to nine, one above the eight that
        // SearchPattern::filterRulesMaximumSize() reports, so a loss of surplus rules would show
        // up here.
        pattern.append(rule("<message>", SearchRule::FuncEquals, QStringLiteral("odd")));
        pattern.append(rule("<encryption>", SearchRule::FuncContains, QStringLiteral("is encrypted")));
        pattern.append(rule("<age in days>", SearchRule::FuncGreater, QStringLiteral("400")));
        const QStringList before = describe(pattern);
        {
            // The inner scope destroys the editor before the last comparison, which therefore also
            // covers anything written during reset() or destruction.
            SearchPatternEdit edit(nullptr, Options(SearchPatternEdit::ShowMatchAllMessages));
            edit.setSearchPattern(&pattern);
            edit.updateSearchPattern();
            QCOMPARE(describe(pattern), before);
            edit.reset();
        }
        QCOMPARE(describe(pattern), before);
    }

    void typingInARow()
    {
        SearchPatternEdit edit;
        SearchPattern pattern = mixedPattern();
        edit.setSearchPattern(&pattern);
        SignalJournal journal(&edit);
        auto *line = rows(edit).at(0)->findChild<ZvLineEdit *>(QStringLiteral("regExpLineEdit"));
        QTest::keyClicks(line, QStringLiteral("ab"));
        // Each key emits maybeNameChanged and then patternChanged, so two keys give np twice.
        QCOMPARE(journal.text, QStringLiteral("npnp"));
        QCOMPARE(pattern.at(0)->contents(), QStringLiteral("invoiceab"));
        // Return adds a single r and no p, because the contents have not changed.
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(journal.text, QStringLiteral("npnpr"));
        // Non-ASCII text through key events.
        QTest::sendKeyEvent(QTest::Press, line, Qt::Key_unknown, QString::fromUtf8("\xc3\xa9"), Qt::NoModifier);
        QCOMPARE(pattern.at(0)->contents(), QString::fromUtf8("invoiceab\xc3\xa9"));
        // mid(1) leaves out the edited rule; the other five must equal those of a fresh pattern.
        QCOMPARE(describe(pattern).mid(1), describe(mixedPattern()).mid(1));
    }

    void removingARow()
    {
        SearchPatternEdit edit;
        SearchPattern pattern = mixedPattern();
        edit.setSearchPattern(&pattern);
        SignalJournal journal(&edit);
        const QList<SearchRuleWidget *> before = rows(edit);
        // The last push button of a row removes that row, the first one adds a row below it.
        before.at(1)->findChildren<QPushButton *>().constLast()->click();
        QCOMPARE(journal.text, QStringLiteral("p"));
        QCOMPARE(pattern.count(), 6); // until the next change
        // Copies the remaining rows into the pattern. The size rule is gone, so the status rule
        // moves from index 2 to index 1.
        edit.updateSearchPattern();
        QCOMPARE(pattern.count(), 5);
        QCOMPARE(pattern.at(1)->field(), QByteArray("<status>"));
    }

    void addingARowConnectsIt()
    {
        SearchPatternEdit edit;
        SearchPattern pattern = mixedPattern();
        edit.setSearchPattern(&pattern);
        SignalJournal journal(&edit);
        rows(edit).at(0)->findChildren<QPushButton *>().at(0)->click();
        QCOMPARE(journal.text, QStringLiteral("p"));
        // The new row is inserted directly after the clicked one, and the rows are fetched again
        // to include it.
        SearchRuleWidget *added = rows(edit).at(1);
        QTest::keyClicks(added->findChild<QComboBox *>(QStringLiteral("mRuleField"))->lineEdit(), QStringLiteral("X"));
        // The click gave the first p; the np after it comes from one key typed in the new row,
        // which proves that its signals are connected.
        QCOMPARE(journal.text, QStringLiteral("pnp"));
    }

    void reset()
    {
        SearchPatternEdit edit;
        SearchPattern pattern = mixedPattern();
        pattern.setMatchOperator(SearchPattern::MatchAnyOf);
        edit.setSearchPattern(&pattern);
        // Changed before the reset, so the text must have reached the pattern by the time the
        // editor lets go of it.
        rows(edit).at(0)->findChild<ZvLineEdit *>(QStringLiteral("regExpLineEdit"))->setText(QStringLiteral("last"));
        SignalJournal journal(&edit);
        edit.reset();
        QVERIFY(!edit.isEnabled());
        QVERIFY(radio(edit, "mAllRBtn")->isChecked());
        QCOMPARE(rows(edit).count(), 1);
        QVERIFY(journal.text.endsWith(QLatin1Char('p')));
        QCOMPARE(pattern.at(0)->contents(), QStringLiteral("last"));
        // The buttons fall back to "all of" while the pattern keeps MatchAnyOf, so reset() must
        // unbind before it restores the defaults.
        QCOMPARE(pattern.matchOperator(), SearchPattern::MatchAnyOf);
        // Unbound: further edits reach no pattern.
        rows(edit).at(0)->setRule(rule("Subject", SearchRule::FuncContains, QStringLiteral("later")));
        edit.updateSearchPattern();
        QCOMPARE(pattern.at(0)->contents(), QStringLiteral("last"));
    }

    // Pictures for a look by eye; nothing is compared.
    void pictures()
    {
        // The images go to the working directory, and a later run from the same place overwrites
        // them.
        const QString dir = QDir::currentPath();
        SearchPatternEdit edit(nullptr, Options(SearchPatternEdit::ShowMatchAllMessages));
        SearchPattern pattern = mixedPattern();
        edit.setSearchPattern(&pattern);
        edit.resize(760, edit.sizeHint().height());
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QVERIFY(edit.grab().save(dir + QStringLiteral("/searchpatternedit.png")));
        TRAVIK_VERIFY_TEXTS_READABLE(&edit);
        SearchRuleWidget *row = rows(edit).at(1);
        QVERIFY(row->grab().save(dir + QStringLiteral("/searchrulewidget.png")));
        TRAVIK_VERIFY_TEXTS_READABLE(row);
    }
};

// The test class is declared in a source file, so its moc output has to be included below; without
// it the meta-object would be missing.
TRAVIK_TEST_MAIN(SearchPatternEditTest)
#include "searchpatternedittest.moc"
