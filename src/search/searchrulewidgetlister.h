#pragma once

#include "search/searchpatternedit.h"
#include "travik_export.h"

#include "zvpim/zvwidgetlister.h"

#include <memory>

namespace Travik
{
class SearchPattern;
class SearchRuleWidget;

/**
 * One to eight rule rows bound to a search pattern: shows the pattern's rules
 * and rebuilds them from the rows. Rules of a pattern beyond the eighth get no
 * row and are kept, behind the rows' rules, at every rebuild.
 */
class TRAVIK_EXPORT SearchRuleWidgetLister : public ZvPIM::ZvWidgetLister
{
    Q_OBJECT
public:
    SearchRuleWidgetLister(QWidget *parent = nullptr,
                           SearchPatternEdit::SearchPatternEditOptions options = {},
                           SearchPatternEdit::SearchModeType mode = SearchPatternEdit::FilterEditMode);
    ~SearchRuleWidgetLister() override;

    void setRuleList(SearchPattern *pattern);
    void setPatternEditOptions(SearchPatternEdit::SearchPatternEditOptions options);
    void syncPatternFromWidgets();
    void refreshAddRemoveButtons();
    void connectRuleWidget(SearchRuleWidget *row);

public Q_SLOTS:
    void reset();
    void slotAddWidget(QWidget *row);
    void slotRemoveWidget(QWidget *row);

protected:
    void clearWidget(QWidget *widget) override;
    QWidget *createWidget(QWidget *parent) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
