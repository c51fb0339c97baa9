#pragma once

#include "search/searchpatternedit.h"
#include "search/searchrule.h"
#include "travik_export.h"

#include <QWidget>

#include <memory>

namespace Travik
{
/**
 * One row of the pattern editor: a field combo (a pseudo-field or a header
 * name, chosen or typed), the function and value widgets of the rule-widget
 * handlers, and buttons to add a row after this one or remove it.
 *
 * A loaded rule is handed back unchanged until the user edits the row, so
 * that showing a rule the widgets cannot express (a function a table lacks,
 * an unknown status, a size the spin box rounds) never rewrites it.
 */
class TRAVIK_EXPORT SearchRuleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SearchRuleWidget(QWidget *parent = nullptr, SearchRule::Ptr rule = SearchRule::Ptr(),
                              SearchPatternEdit::SearchPatternEditOptions options = {},
                              SearchPatternEdit::SearchModeType mode = SearchPatternEdit::FilterEditMode);
    ~SearchRuleWidget() override;

    void setRule(SearchRule::Ptr rule);
    void reset();
    // A new rule built from the row (the loaded rule while nothing was edited).
    SearchRule::Ptr rule() const;
    // True while the row shows a loaded rule the user has not changed.
    bool holdsUneditedRule() const;
    void setPatternEditOptions(SearchPatternEdit::SearchPatternEditOptions options);
    void setButtonsEnabled(bool addButtonEnabled, bool removeButtonEnabled);

    // The rule field for a text of the field combo.
    static QByteArray internalFieldName(const QString &displayText);

Q_SIGNALS:
    void fieldChanged(const QString &text);
    void contentsChanged(const QString &displayValue);
    void returnPressed();
    void addWidget(QWidget *row);
    void removeWidget(QWidget *row);

public Q_SLOTS:
    // Reached by name from the handlers' widgets.
    void slotFunctionChanged();
    void slotValueChanged();
    void slotReturnPressed();

protected Q_SLOTS:
    void slotRuleFieldChanged(const QString &text);
    void slotAddWidget();
    void slotRemoveWidget();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
