/*
 * Keeps a column of rule rows in step with one search pattern. setRuleList() binds a pattern and
 * loads its rules into the rows; syncPatternFromWidgets() goes the other way and rebuilds the
 * pattern, and it also runs before another pattern is bound or reset() lets go of the current one.
 * Adding or removing a row here changes only the widgets, so the pattern follows at the next sync.
 * The add and remove buttons are refreshed after such steps to respect the limits on the number of
 * rows.
 */
#include "search/searchrulewidgetlister.h"

#include "kernel/travik_debug.h"
#include "kernel/widgetaccess_p.h"
#include "search/searchpattern.h"
#include "search/searchrulewidget.h"

#include "zvi18n/zvlocalizedstring.h"

using namespace Travik;

namespace
{
void nameRuleRows(const QList<QWidget *> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        nameRowFields(rows.at(i), zvTrc("@info a row of a filter's rules", "Rule %1").arg(i + 1));
    }
}
}

class TRAVIK_NO_EXPORT SearchRuleWidgetLister::Private
{
public:
    // Not owned. It must still exist when another pattern is set or reset() is called, because
    // both first write the rows back into it.
    SearchPattern *pattern = nullptr;
    // The bound pattern's rules beyond the rows: they get no row, and a
    // rebuild of the pattern puts them back behind the rows' rules, so that
    // opening a long pattern does not widen what it matches.
    QList<SearchRule::Ptr> extraRules;
    SearchPatternEdit::SearchPatternEditOptions options;
    SearchPatternEdit::SearchModeType mode = SearchPatternEdit::FilterEditMode;
};

SearchRuleWidgetLister::SearchRuleWidgetLister(QWidget *parent, SearchPatternEdit::SearchPatternEditOptions options,
                                               SearchPatternEdit::SearchModeType mode)
    : ZvPIM::ZvWidgetLister(false, 1, SearchPattern::filterRulesMaximumSize(), parent)
    , d(std::make_unique<Private>())
{
    d->options = options;
    d->mode = mode;
    // A row added below another one comes last in the window's tab chain.
    connect(this, &ZvPIM::ZvWidgetLister::widgetAdded, this, [this] {
        chainTabOrder(widgets());
    });
    // Fields are named after their row's number, which adding or removing
    // a row above changes.
    const auto nameRows = [this] {
        nameRuleRows(widgets());
    };
    connect(this, &ZvPIM::ZvWidgetLister::widgetAdded, this, nameRows);
    connect(this, &ZvPIM::ZvWidgetLister::widgetRemoved, this, nameRows);
    nameRows();
}

SearchRuleWidgetLister::~SearchRuleWidgetLister() = default;

// Setting the pattern that is already bound reloads its rules and drops row changes not yet
// synced.
void SearchRuleWidgetLister::setRuleList(SearchPattern *pattern)
{
    Q_ASSERT(pattern);
    if (d->pattern && d->pattern != pattern) {
        // Has to run while d->pattern and the extra rules still belong to the old pattern.
        syncPatternFromWidgets();
    }
    d->pattern = pattern;
    d->extraRules.clear();
    const QList<QWidget *> rows = widgets();
    QWidget *firstRow = rows.isEmpty() ? nullptr : rows.constFirst();
    // While the rows are loaded none of them may report a change: a change
    // makes the editor rebuild the pattern that is being read.
    const QSignalBlocker blocker(firstRow);
    if (pattern->isEmpty()) {
        slotClear();
        refreshAddRemoveButtons();
        return;
    }
    const int maximum = widgetsMaximum();
    if (pattern->count() > maximum) {
        qCDebug(TRAVIK_LOG) << "Showing the first" << maximum << "of" << pattern->count() << "rules; the others are kept";
        // With eight rows and ten rules, mid(8) sets the ninth and tenth aside.
        d->extraRules = pattern->mid(maximum);
    }
    const int shown = int(std::min<qsizetype>(pattern->count(), maximum));
    setNumberOfShownWidgetsTo(std::max(shown, widgetsMinimum()));
    // Fetched again, as the call above may have changed the number of rows.
    const QList<QWidget *> shownRows = widgets();
    for (int i = 0; i < shownRows.count(); ++i) {
        auto *row = qobject_cast<SearchRuleWidget *>(shownRows.at(i));
        if (!row) {
            continue;
        }
        if (i < shown) {
            row->setRule(pattern->at(i));
        } else {
            row->reset();
        }
    }
    refreshAddRemoveButtons();
}

void SearchRuleWidgetLister::setPatternEditOptions(SearchPatternEdit::SearchPatternEditOptions options)
{
    // Stored for rows that createWidget() makes later; the loop serves those already there.
    d->options = options;
    const QList<QWidget *> rows = widgets();
    for (QWidget *widget : rows) {
        if (auto *row = qobject_cast<SearchRuleWidget *>(widget)) {
            row->setPatternEditOptions(options);
        }
    }
}

// Does nothing while no pattern is bound. Eight rows, one of them edited to be empty, and two
// extra rules give a pattern of 7 + 2 = 9 rules. The extra rules stay set aside for the next sync.
void SearchRuleWidgetLister::syncPatternFromWidgets()
{
    if (!d->pattern) {
        return;
    }
    d->pattern->clear();
    const QList<QWidget *> rows = widgets();
    for (QWidget *widget : rows) {
        const auto *row = qobject_cast<SearchRuleWidget *>(widget);
        if (!row) {
            continue;
        }
        const SearchRule::Ptr rule = row->rule();
        // Empty rules the user left behind go; a loaded one stays as it came.
        if (!rule->isEmpty() || row->holdsUneditedRule()) {
            d->pattern->append(rule);
        }
    }
    for (const SearchRule::Ptr &rule : std::as_const(d->extraRules)) {
        d->pattern->append(rule);
    }
    refreshAddRemoveButtons();
}

// With limits of 1 and 8, a single row cannot be removed, eight rows allow no further one, and in
// between both buttons work.
void SearchRuleWidgetLister::refreshAddRemoveButtons()
{
    const QList<QWidget *> rows = widgets();
    const qsizetype count = rows.count();
    const bool addEnabled = count <= widgetsMinimum() || count < widgetsMaximum();
    const bool removeEnabled = count > widgetsMinimum();
    for (QWidget *widget : rows) {
        if (auto *row = qobject_cast<SearchRuleWidget *>(widget)) {
            row->setButtonsEnabled(addEnabled, removeEnabled);
        }
    }
}

// Called for a new row and again whenever it is cleared; without UniqueConnection one click would
// then run the slot several times.
void SearchRuleWidgetLister::connectRuleWidget(SearchRuleWidget *row)
{
    connect(row, &SearchRuleWidget::addWidget, this, &SearchRuleWidgetLister::slotAddWidget, Qt::UniqueConnection);
    connect(row, &SearchRuleWidget::removeWidget, this, &SearchRuleWidgetLister::slotRemoveWidget, Qt::UniqueConnection);
}

void SearchRuleWidgetLister::reset()
{
    if (d->pattern) {
        syncPatternFromWidgets();
    }
    // Unbound before the rows are cleared, so that a sync set off by slotClear() finds no pattern
    // to change.
    d->pattern = nullptr;
    d->extraRules.clear();
    slotClear();
    refreshAddRemoveButtons();
}

void SearchRuleWidgetLister::slotAddWidget(QWidget *row)
{
    addWidgetAfterThisWidget(row);
    refreshAddRemoveButtons();
}

void SearchRuleWidgetLister::slotRemoveWidget(QWidget *row)
{
    removeWidget(row);
    refreshAddRemoveButtons();
}

void SearchRuleWidgetLister::clearWidget(QWidget *widget)
{
    if (auto *row = qobject_cast<SearchRuleWidget *>(widget)) {
        row->reset();
        connectRuleWidget(row);
        refreshAddRemoveButtons();
    }
}

// The null rule makes the row start empty, and it takes the options last set.
QWidget *SearchRuleWidgetLister::createWidget(QWidget *parent)
{
    auto *row = new SearchRuleWidget(parent, SearchRule::Ptr(), d->options, d->mode);
    connectRuleWidget(row);
    return row;
}
