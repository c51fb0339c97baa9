/*
 * Puts a search pattern on screen and writes the user's changes back into it. setSearchPattern()
 * hands the pattern to the row lister and keeps a pointer for the operator buttons, so the rules
 * and the operator reach the pattern by separate paths. A button click sets the operator directly,
 * while a row change makes the lister copy its rows into the pattern. Either path ends in
 * patternChanged(). The widgets are built once in the constructor, and later calls only rebind,
 * reset or set options on them.
 */
#include "search/searchpatternedit.h"

#include "kernel/travik_debug.h"
#include "search/searchpattern.h"
#include "search/searchrulewidget.h"
#include "search/searchrulewidgetlister.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QRadioButton>

using namespace Travik;

class TRAVIK_NO_EXPORT SearchPatternEdit::Private
{
public:
    explicit Private(SearchPatternEdit *qq)
        : q(qq)
    {
    }

    void buildLayout(SearchPatternEditOptions options, SearchModeType mode);
    void connectRow(SearchRuleWidget *row);
    void onOperatorRadioClicked(QAbstractButton *button);
    void onRuleChanged();
    void onRuleWidgetAdded(QWidget *widget);

    SearchPatternEdit *const q;
    // Not owned, and null until the first setSearchPattern() call.
    SearchPattern *pattern = nullptr;
    QRadioButton *allRBtn = nullptr;
    QRadioButton *anyRBtn = nullptr;
    // Stays null unless the editor was built with ShowMatchAllMessages, so it has to be tested
    // before use.
    QRadioButton *allMessageRBtn = nullptr;
    SearchRuleWidgetLister *ruleLister = nullptr;
};

void SearchPatternEdit::Private::buildLayout(SearchPatternEditOptions options, SearchModeType mode)
{
    auto *layout = new QFormLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);

    allRBtn = new QRadioButton(zvTrc("@option:radio", "Match a&ll of the following"), q);
    allRBtn->setObjectName(QStringLiteral("mAllRBtn"));
    allRBtn->setChecked(true);
    anyRBtn = new QRadioButton(zvTrc("@option:radio", "Match an&y of the following"), q);
    anyRBtn->setObjectName(QStringLiteral("mAnyRBtn"));
    if (options.testFlag(ShowMatchAllMessages)) {
        allMessageRBtn = new QRadioButton(zvTrc("@option:radio", "Match all messages"), q);
        allMessageRBtn->setObjectName(QStringLiteral("mAllMessageRBtn"));
    }

    layout->addRow(zvTr("Filter criteria:"), allRBtn);
    layout->addRow(QString(), anyRBtn);
    if (allMessageRBtn) {
        layout->addRow(QString(), allMessageRBtn);
    }

    // The group joins the buttons into one buttonClicked signal that tells which of them was
    // pressed.
    auto *group = new QButtonGroup(q);
    group->addButton(allRBtn);
    group->addButton(anyRBtn);
    if (allMessageRBtn) {
        group->addButton(allMessageRBtn);
    }
    connect(group, &QButtonGroup::buttonClicked, q, [this](QAbstractButton *button) {
        onOperatorRadioClicked(button);
    });

    // The rows made by slotClear() exist before widgetAdded is connected, so the loop below has to
    // wire them by hand. Rows added later are wired in onRuleWidgetAdded().
    ruleLister = new SearchRuleWidgetLister(q, options, mode);
    ruleLister->slotClear();
    const QList<QWidget *> rows = ruleLister->widgets();
    if (rows.isEmpty()) {
        qCDebug(TRAVIK_LOG) << "No first SearchRuleWidget, though slotClear() has been called!";
    }
    for (QWidget *widget : rows) {
        if (auto *row = qobject_cast<SearchRuleWidget *>(widget)) {
            connectRow(row);
        }
    }
    connect(ruleLister, &ZvPIM::ZvWidgetLister::widgetAdded, q, [this](QWidget *widget) {
        onRuleWidgetAdded(widget);
    });
    connect(ruleLister, &ZvPIM::ZvWidgetLister::widgetRemoved, q, &SearchPatternEdit::patternChanged);
    connect(ruleLister, &ZvPIM::ZvWidgetLister::clearWidgets, q, &SearchPatternEdit::patternChanged);
    layout->addRow(ruleLister);
}

void SearchPatternEdit::Private::connectRow(SearchRuleWidget *row)
{
    // Field and contents changes take the same route because the lister syncs from the row
    // widgets, not from the signal's arguments.
    connect(row, &SearchRuleWidget::fieldChanged, q, [this]() {
        onRuleChanged();
    });
    connect(row, &SearchRuleWidget::contentsChanged, q, [this]() {
        onRuleChanged();
    });
    connect(row, &SearchRuleWidget::returnPressed, q, &SearchPatternEdit::returnPressed);
}

void SearchPatternEdit::Private::onOperatorRadioClicked(QAbstractButton *button)
{
    // Clicks before any pattern is bound change nothing and emit nothing.
    if (!pattern) {
        return;
    }
    // The third branch tests button for null as well, because a null button would otherwise equal
    // an allMessageRBtn that was not built.
    if (button == allRBtn) {
        pattern->setMatchOperator(SearchPattern::MatchAllOf);
        ruleLister->setEnabled(true);
    } else if (button == anyRBtn) {
        pattern->setMatchOperator(SearchPattern::MatchAnyOf);
        ruleLister->setEnabled(true);
    } else if (button && button == allMessageRBtn) {
        // The rules stay in the pattern; matching ignores them.
        pattern->setMatchOperator(SearchPattern::MatchAllMessages);
        ruleLister->setEnabled(false);
    }
    // Emitted for a click on the button that is already checked too, so listeners cannot take it
    // as proof that the operator differs.
    Q_EMIT q->patternChanged();
}

void SearchPatternEdit::Private::onRuleChanged()
{
    // The sync has to come first, so that slots of the two signals below find the new rule in the
    // pattern.
    ruleLister->syncPatternFromWidgets();
    Q_EMIT q->maybeNameChanged();
    Q_EMIT q->patternChanged();
}

void SearchPatternEdit::Private::onRuleWidgetAdded(QWidget *widget)
{
    if (auto *row = qobject_cast<SearchRuleWidget *>(widget)) {
        connectRow(row);
    }
    Q_EMIT q->patternChanged();
}

SearchPatternEdit::SearchPatternEdit(QWidget *parent, SearchPatternEditOptions options, SearchModeType mode)
    : QWidget(parent)
    , d(std::make_unique<Private>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("SearchPatternEdit"));
    d->buildLayout(options, mode);
}

SearchPatternEdit::~SearchPatternEdit() = default;

void SearchPatternEdit::setSearchPattern(SearchPattern *pattern)
{
    // The pattern must not be null: it is dereferenced below, and the assertion disappears in
    // release builds.
    Q_ASSERT(pattern);
    d->ruleLister->setRuleList(pattern);
    d->pattern = pattern;
    {
        const QSignalBlocker blocker(this);
        // setChecked() does not raise buttonClicked, so showing the operator does not write it
        // back through onOperatorRadioClicked().
        switch (pattern->matchOperator()) {
        case SearchPattern::MatchAnyOf:
            d->anyRBtn->setChecked(true);
            break;
        case SearchPattern::MatchAllOf:
            d->allRBtn->setChecked(true);
            break;
        case SearchPattern::MatchAllMessages:
            if (d->allMessageRBtn) {
                d->allMessageRBtn->setChecked(true);
            }
            break;
        }
        // The lister has its own enabled state, which survives enabling the whole editor below. A
        // MatchAllMessages pattern therefore keeps its rows greyed out.
        d->ruleLister->setEnabled(pattern->matchOperator() != SearchPattern::MatchAllMessages);
    }
    // Undoes the disabling done by reset().
    setEnabled(true);
    Q_EMIT patternChanged();
}

void SearchPatternEdit::updateSearchPattern()
{
    d->ruleLister->syncPatternFromWidgets();
}

void SearchPatternEdit::setPatternEditOptions(SearchPatternEditOptions options)
{
    d->ruleLister->setPatternEditOptions(options);
}

void SearchPatternEdit::reset()
{
    d->ruleLister->reset();
    {
        const QSignalBlocker blocker(this);
        // Only the display returns to the default. As no click is raised, the operator stored in
        // the pattern stays as it was.
        d->allRBtn->setChecked(true);
    }
    setEnabled(false);
    Q_EMIT patternChanged();
}
