#pragma once

// The built-in rule-widget handlers and what they share. Only the registry
// creates them.

#include "search/rulewidgethandler.h"

#include <QComboBox>
#include <QStackedWidget>

#include <span>

class QLabel;
class ZvLineEdit;

namespace Travik
{
// One row of a function combo: the function and its English display text.
struct FunctionEntry {
    SearchRule::Function function;
    const char *text;
};

// The widget of that class and object name among the stack's descendants.
template<typename T>
T *findRuleWidget(const QStackedWidget *stack, const char *name)
{
    return stack ? stack->findChild<T *>(QLatin1String(name)) : nullptr;
}

// Raises a page; the stacks reach the handlers as const because the handlers
// change only their pages, never the stack's own set-up.
void raiseRuleWidget(const QStackedWidget *stack, QWidget *widget);
QString translatedRuleText(const char *text);
// The shared value line edit ("regExpLineEdit", "tagRuleRegExpLineEdit").
ZvLineEdit *makeRuleLineEdit(QStackedWidget *valueStack, const char *name, const QObject *receiver);
// Sets the text with the edit's signals blocked.
void loadRuleLineEdit(ZvLineEdit *edit, const QString &text);
// An empty label that stands in for the line edit when a function takes no value.
QLabel *makeValueHider(QStackedWidget *valueStack, const char *name);

// The handlers' common frame: one function combo filled from a fixed table
// and value widgets that the subclass sets, reads and raises. Every operation
// first checks that the field is the handler's own.
class FunctionComboHandler : public RuleWidgetHandler
{
public:
    QWidget *makeFunctionWidget(int number, QStackedWidget *functionStack, const QObject *receiver, bool serviceSearch) const override;
    SearchRule::Function currentFunction(const QByteArray &field, const QStackedWidget *functionStack) const override;
    QString currentValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString displayValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    void resetWidgets(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    bool loadRule(const QStackedWidget *functionStack, const QStackedWidget *valueStack, SearchRule::Ptr rule, bool serviceSearch) const override;
    bool adaptToField(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    bool isShownIn(const QStackedWidget *functionStack) const override;

protected:
    virtual const char *functionComboName() const = 0;
    virtual std::span<const FunctionEntry> functions() const = 0;
    // The leading rows offered in a storage-service search; all by default.
    virtual qsizetype serviceSearchRows() const;
    // By default the functions of the rows left out of such a search.
    virtual bool refusedInServiceSearch(SearchRule::Function function) const;

    // The value widgets: emptied, set from a rule and raised, raised for the
    // chosen function, read in stored and in shown form.
    virtual void resetValue(const QStackedWidget *valueStack) const = 0;
    virtual void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const = 0;
    virtual void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const = 0;
    virtual QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const = 0;
    virtual QString shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const;

    QComboBox *functionCombo(const QStackedWidget *functionStack) const;
    // The function chosen in the combo, whatever the field.
    SearchRule::Function chosenFunction(const QStackedWidget *functionStack) const;
    // The table row of a function; 0 when the table lacks it.
    int rowOfFunction(SearchRule::Function function) const;
    void setFunctionRow(const QStackedWidget *functionStack, int row) const;
    void raiseFunctionCombo(const QStackedWidget *functionStack) const;
};

// Free text in the shared line edit: every field, the fallback of the
// registry. Subclasses add functions that take no value and hide the line
// edit behind an empty label.
class TextRuleWidgetHandler : public FunctionComboHandler
{
public:
    QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const override;
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    void resetValue(const QStackedWidget *valueStack) const override;
    void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const override;
    void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    // The stored text of a function without value; null for the others.
    virtual const char *fixedValue(SearchRule::Function function) const;
    virtual const char *hiderName() const;
};

class MessageRuleWidgetHandler : public TextRuleWidgetHandler
{
public:
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    qsizetype serviceSearchRows() const override;
    const char *fixedValue(SearchRule::Function function) const override;
};

class HeadersRuleWidgetHandler : public TextRuleWidgetHandler
{
public:
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    qsizetype serviceSearchRows() const override;
    const char *fixedValue(SearchRule::Function function) const override;
    const char *hiderName() const override;
};

// "<age in days>": a spin box of days.
class NumericRuleWidgetHandler : public FunctionComboHandler
{
public:
    QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const override;
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    void resetValue(const QStackedWidget *valueStack) const override;
    void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const override;
    void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
};

// "<size>": a spin box of kilobytes, stored as bytes.
class NumericDoubleRuleWidgetHandler : public FunctionComboHandler
{
public:
    QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const override;
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    void resetValue(const QStackedWidget *valueStack) const override;
    void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const override;
    void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
};

class DateRuleWidgetHandler : public FunctionComboHandler
{
public:
    QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const override;
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    void resetValue(const QStackedWidget *valueStack) const override;
    void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const override;
    void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
};

class StatusRuleWidgetHandler : public FunctionComboHandler
{
public:
    QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const override;
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    void resetValue(const QStackedWidget *valueStack) const override;
    void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const override;
    void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
};

class TagRuleWidgetHandler : public FunctionComboHandler
{
public:
    QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const override;
    bool acceptsField(const QByteArray &field) const override;

protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    void resetValue(const QStackedWidget *valueStack) const override;
    void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const override;
    void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    qsizetype serviceSearchRows() const override;
    bool refusedInServiceSearch(SearchRule::Function function) const override;
};

// A yes-or-no test whose value is a fixed text shown as a label: encryption,
// attachment and invitation.
class FixedValueRuleWidgetHandler : public FunctionComboHandler
{
public:
    QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const override;
    bool acceptsField(const QByteArray &field) const override;

protected:
    struct Values {
        const char *field;
        const char *labelName;
        const char *labelText; // context "@label:textbox"
        const char *storedValue;
    };
    virtual const Values &values() const = 0;

    void resetValue(const QStackedWidget *valueStack) const override;
    void loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const override;
    void raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
    QString shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const override;
};

class EncryptionWidgetHandler : public FixedValueRuleWidgetHandler
{
protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    const Values &values() const override;
};

class AttachmentWidgetHandler : public FixedValueRuleWidgetHandler
{
protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    const Values &values() const override;
};

class InvitationWidgetHandler : public FixedValueRuleWidgetHandler
{
protected:
    const char *functionComboName() const override;
    std::span<const FunctionEntry> functions() const override;
    const Values &values() const override;
};
}
