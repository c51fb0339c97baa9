/*
 * Holds what the rule handlers share: helpers that make, fill and raise widgets, and
 * FunctionComboHandler, which runs the function combo from a handler's table. Loading a rule
 * checks the field and function, selects the function's row, raises the combo and then leaves the
 * value to the handler's loadValue(). Reading goes the other way, from the combo row to the table
 * entry. Rows and table entries must keep the same order throughout.
 */
#include "search/rulewidgethandler.h"
#include "search/rulewidgethandlers_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvlineedit.h"

#include <QLabel>

using namespace Travik;

RuleWidgetHandler::~RuleWidgetHandler() = default;

// Does nothing when either pointer is null, so callers can pass on a failed lookup unchecked. The
// handlers receive their stacks as pointers to const, hence the cast for changing the page.
void Travik::raiseRuleWidget(const QStackedWidget *stack, QWidget *widget)
{
    if (stack && widget) {
        const_cast<QStackedWidget *>(stack)->setCurrentWidget(widget);
    }
}

// For texts marked with zvTrNoop, which have no context. Texts marked with one need a lookup that
// names it.
QString Travik::translatedRuleText(const char *text)
{
    return ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, nullptr, text, nullptr, -1);
}

// textChanged also fires when code sets the text, which is why rules are loaded through
// loadRuleLineEdit() with signals blocked.
ZvLineEdit *Travik::makeRuleLineEdit(QStackedWidget *valueStack, const char *name, const QObject *receiver)
{
    auto *edit = new ZvLineEdit(valueStack);
    edit->setClearButtonEnabled(true);
    edit->setTrapReturnKey(true);
    edit->setObjectName(QLatin1String(name));
    QObject::connect(edit, SIGNAL(textChanged(QString)), receiver, SLOT(slotValueChanged()));
    QObject::connect(edit, SIGNAL(returnPressed()), receiver, SLOT(slotReturnPressed()));
    return edit;
}

void Travik::loadRuleLineEdit(ZvLineEdit *edit, const QString &text)
{
    if (!edit) {
        return;
    }
    const QSignalBlocker blocker(edit);
    edit->setText(text);
    // Switching the clear button off and on again lets it follow the new text.
    edit->setClearButtonEnabled(false);
    edit->setClearButtonEnabled(true);
}

// The label is left without text. The value stack is its parent, and the name is what finds it
// again.
QLabel *Travik::makeValueHider(QStackedWidget *valueStack, const char *name)
{
    auto *label = new QLabel(valueStack);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(valueStack);
    return label;
}

QWidget *FunctionComboHandler::makeFunctionWidget(int number, QStackedWidget *functionStack, const QObject *receiver, bool serviceSearch) const
{
    if (number != 0) {
        return nullptr;
    }
    auto *combo = new QComboBox(functionStack);
    combo->setMinimumWidth(50);
    combo->setObjectName(QLatin1String(functionComboName()));
    const std::span<const FunctionEntry> table = functions();
    // A service search gets the leading rows only: for tags min(2, 6) = 2. As the short combo is a
    // prefix of the table, a row number means the same function in both.
    const qsizetype rows = serviceSearch ? std::min(serviceSearchRows(), qsizetype(table.size())) : qsizetype(table.size());
    for (qsizetype row = 0; row < rows; ++row) {
        combo->addItem(translatedRuleText(table[size_t(row)].text));
    }
    combo->adjustSize();
    QObject::connect(combo, SIGNAL(activated(int)), receiver, SLOT(slotFunctionChanged()));
    return combo;
}

SearchRule::Function FunctionComboHandler::currentFunction(const QByteArray &field, const QStackedWidget *functionStack) const
{
    return acceptsField(field) ? chosenFunction(functionStack) : SearchRule::FuncNone;
}

QString FunctionComboHandler::currentValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    return acceptsField(field) ? storedValue(functionStack, valueStack) : QString();
}

QString FunctionComboHandler::displayValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    return acceptsField(field) ? shownValue(functionStack, valueStack) : QString();
}

void FunctionComboHandler::resetWidgets(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    setFunctionRow(functionStack, 0);
    resetValue(valueStack);
}

// On refusal the widgets are reset, so nothing of an earlier rule stays behind. The refusal
// matters for a tag rule with "equals" in a service search: its row 2 is not in the two-row combo,
// and setFunctionRow() would turn it into "contains".
bool FunctionComboHandler::loadRule(const QStackedWidget *functionStack, const QStackedWidget *valueStack, SearchRule::Ptr rule, bool serviceSearch) const
{
    if (!rule || !acceptsField(rule->field()) || (serviceSearch && refusedInServiceSearch(rule->function()))) {
        resetWidgets(functionStack, valueStack);
        return false;
    }
    setFunctionRow(functionStack, rowOfFunction(rule->function()));
    raiseFunctionCombo(functionStack);
    loadValue(functionStack, valueStack, *rule);
    return true;
}

// Brings this handler's widgets to the front without loading anything, so the values they hold
// stay.
bool FunctionComboHandler::adaptToField(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (!acceptsField(field)) {
        return false;
    }
    raiseFunctionCombo(functionStack);
    raiseValue(functionStack, valueStack);
    return true;
}

bool FunctionComboHandler::isShownIn(const QStackedWidget *functionStack) const
{
    const QWidget *shown = functionStack ? functionStack->currentWidget() : nullptr;
    // Both type and name are checked, as the combos of different handlers are told apart by name
    // alone.
    return shown && qobject_cast<const QComboBox *>(shown) && shown->objectName() == QLatin1String(functionComboName());
}

qsizetype FunctionComboHandler::serviceSearchRows() const
{
    return qsizetype(functions().size());
}

// Refuses the functions whose rows a service search leaves out. With the default
// serviceSearchRows() that is none. A function missing from the table is not refused here and ends
// up on row 0.
bool FunctionComboHandler::refusedInServiceSearch(SearchRule::Function function) const
{
    const std::span<const FunctionEntry> table = functions();
    for (size_t row = size_t(serviceSearchRows()); row < table.size(); ++row) {
        if (table[row].function == function) {
            return true;
        }
    }
    return false;
}

QString FunctionComboHandler::shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    return storedValue(functionStack, valueStack);
}

QComboBox *FunctionComboHandler::functionCombo(const QStackedWidget *functionStack) const
{
    return findRuleWidget<QComboBox>(functionStack, functionComboName());
}

// The combo row is used directly as table index. A missing combo or no selection gives FuncNone.
SearchRule::Function FunctionComboHandler::chosenFunction(const QStackedWidget *functionStack) const
{
    const QComboBox *combo = functionCombo(functionStack);
    const std::span<const FunctionEntry> table = functions();
    if (!combo || combo->currentIndex() < 0 || size_t(combo->currentIndex()) >= table.size()) {
        return SearchRule::FuncNone;
    }
    return table[size_t(combo->currentIndex())].function;
}

// A function that is not in the table maps to row 0, the same row a reset selects.
int FunctionComboHandler::rowOfFunction(SearchRule::Function function) const
{
    const std::span<const FunctionEntry> table = functions();
    for (size_t row = 0; row < table.size(); ++row) {
        if (table[row].function == function) {
            return int(row);
        }
    }
    return 0;
}

void FunctionComboHandler::setFunctionRow(const QStackedWidget *functionStack, int row) const
{
    if (QComboBox *combo = functionCombo(functionStack)) {
        const QSignalBlocker blocker(combo);
        // A row beyond a shortened combo (service search) leaves row 0.
        combo->setCurrentIndex(row < combo->count() ? row : 0);
    }
}

void FunctionComboHandler::raiseFunctionCombo(const QStackedWidget *functionStack) const
{
    raiseRuleWidget(functionStack, functionCombo(functionStack));
}
