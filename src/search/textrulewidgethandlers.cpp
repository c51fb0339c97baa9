#include "search/rulewidgethandlers_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvlineedit.h"

#include <QLabel>

using namespace Travik;

namespace
{
const FunctionEntry kTextFunctions[] = {
    {SearchRule::FuncContains, zvTrNoop("contains")},
    {SearchRule::FuncContainsNot, zvTrNoop("does not contain")},
    {SearchRule::FuncEquals, zvTrNoop("equals")},
    {SearchRule::FuncNotEqual, zvTrNoop("does not equal")},
    {SearchRule::FuncStartWith, zvTrNoop("starts with")},
    {SearchRule::FuncNotStartWith, zvTrNoop("does not start with")},
    {SearchRule::FuncEndWith, zvTrNoop("ends with")},
    {SearchRule::FuncNotEndWith, zvTrNoop("does not end with")},
    {SearchRule::FuncRegExp, zvTrNoop("matches regular expr.")},
    {SearchRule::FuncNotRegExp, zvTrNoop("does not match reg. expr.")},
};

// The text functions, then the two that need no value; those two are left
// out of a storage-service search.
const FunctionEntry kHeaderFunctions[] = {
    {SearchRule::FuncContains, zvTrNoop("contains")},
    {SearchRule::FuncContainsNot, zvTrNoop("does not contain")},
    {SearchRule::FuncEquals, zvTrNoop("equals")},
    {SearchRule::FuncNotEqual, zvTrNoop("does not equal")},
    {SearchRule::FuncStartWith, zvTrNoop("starts with")},
    {SearchRule::FuncNotStartWith, zvTrNoop("does not start with")},
    {SearchRule::FuncEndWith, zvTrNoop("ends with")},
    {SearchRule::FuncNotEndWith, zvTrNoop("does not end with")},
    {SearchRule::FuncRegExp, zvTrNoop("matches regular expr.")},
    {SearchRule::FuncNotRegExp, zvTrNoop("does not match reg. expr.")},
    {SearchRule::FuncIsInAddressbook, zvTrNoop("is in address book")},
    {SearchRule::FuncIsNotInAddressbook, zvTrNoop("is not in address book")},
};

const FunctionEntry kMessageFunctions[] = {
    {SearchRule::FuncContains, zvTrNoop("contains")},
    {SearchRule::FuncContainsNot, zvTrNoop("does not contain")},
    {SearchRule::FuncRegExp, zvTrNoop("matches regular expr.")},
    {SearchRule::FuncNotRegExp, zvTrNoop("does not match reg. expr.")},
    {SearchRule::FuncHasAttachment, zvTrNoop("has an attachment")},
    {SearchRule::FuncHasNoAttachment, zvTrNoop("has no attachment")},
};

constexpr qsizetype kFixedFunctionCount = 2;

ZvLineEdit *valueLineEdit(const QStackedWidget *valueStack)
{
    return findRuleWidget<ZvLineEdit>(valueStack, "regExpLineEdit");
}

QString lineEditText(const QStackedWidget *valueStack)
{
    const ZvLineEdit *edit = valueLineEdit(valueStack);
    return edit ? edit->text() : QString();
}

void resetTextWidgets(const QStackedWidget *valueStack)
{
    ZvLineEdit *edit = valueLineEdit(valueStack);
    loadRuleLineEdit(edit, QString());
    raiseRuleWidget(valueStack, edit);
}
}

// --- text handler -------------------------------------------------------------

QWidget *TextRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    if (number == 0) {
        return makeRuleLineEdit(valueStack, "regExpLineEdit", receiver);
    }
    if (number == 1) {
        return makeValueHider(valueStack, "textRuleValueHider");
    }
    return nullptr;
}

SearchRule::Function TextRuleWidgetHandler::currentFunction(const QByteArray &field, const QStackedWidget *functionStack) const
{
    Q_UNUSED(field)
    return chosenFunction(functionStack);
}

QString TextRuleWidgetHandler::currentValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(field)
    Q_UNUSED(functionStack)
    return lineEditText(valueStack);
}

QString TextRuleWidgetHandler::displayValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    return currentValue(field, functionStack, valueStack);
}

bool TextRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    Q_UNUSED(field)
    return true;
}

void TextRuleWidgetHandler::resetWidgets(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    setFunctionRow(functionStack, 0);
    resetTextWidgets(valueStack);
}

bool TextRuleWidgetHandler::loadRule(const QStackedWidget *functionStack, const QStackedWidget *valueStack, SearchRule::Ptr rule, bool serviceSearch) const
{
    Q_UNUSED(serviceSearch)
    if (!rule) {
        resetWidgets(functionStack, valueStack);
        return false;
    }
    setFunctionRow(functionStack, rowOfFunction(rule->function()));
    raiseFunctionCombo(functionStack);
    ZvLineEdit *edit = valueLineEdit(valueStack);
    loadRuleLineEdit(edit, rule->contents());
    raiseRuleWidget(valueStack, edit);
    return true;
}

bool TextRuleWidgetHandler::adaptToField(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(field)
    raiseFunctionCombo(functionStack);
    raiseRuleWidget(valueStack, valueLineEdit(valueStack));
    return true;
}

const char *TextRuleWidgetHandler::functionComboName() const
{
    return "textRuleFuncCombo";
}

std::span<const FunctionEntry> TextRuleWidgetHandler::functions() const
{
    return kTextFunctions;
}

// --- message and headers handlers ---------------------------------------------

QWidget *TextWithFixedFunctionsHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    if (number == 0) {
        return makeRuleLineEdit(valueStack, "regExpLineEdit", receiver);
    }
    if (number == 1) {
        return makeValueHider(valueStack, hiderName());
    }
    return nullptr;
}

QString TextWithFixedFunctionsHandler::currentValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (!acceptsField(field)) {
        return QString();
    }
    if (const char *fixed = fixedValue(chosenFunction(functionStack))) {
        return QString::fromLatin1(fixed);
    }
    return lineEditText(valueStack);
}

QString TextWithFixedFunctionsHandler::displayValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (!acceptsField(field)) {
        return QString();
    }
    if (const char *fixed = fixedValue(chosenFunction(functionStack))) {
        return translatedRuleText(fixed);
    }
    return lineEditText(valueStack);
}

void TextWithFixedFunctionsHandler::resetWidgets(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    setFunctionRow(functionStack, 0);
    resetTextWidgets(valueStack);
}

bool TextWithFixedFunctionsHandler::loadRule(const QStackedWidget *functionStack, const QStackedWidget *valueStack, SearchRule::Ptr rule, bool serviceSearch) const
{
    if (!rule || !acceptsField(rule->field()) || (serviceSearch && fixedValue(rule->function()))) {
        resetWidgets(functionStack, valueStack);
        return false;
    }
    setFunctionRow(functionStack, rowOfFunction(rule->function()));
    raiseFunctionCombo(functionStack);
    if (fixedValue(rule->function())) {
        raiseRuleWidget(valueStack, findRuleWidget<QLabel>(valueStack, hiderName()));
    } else {
        ZvLineEdit *edit = valueLineEdit(valueStack);
        loadRuleLineEdit(edit, rule->contents());
        raiseRuleWidget(valueStack, edit);
    }
    return true;
}

bool TextWithFixedFunctionsHandler::adaptToField(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (!acceptsField(field)) {
        return false;
    }
    raiseFunctionCombo(functionStack);
    raiseValueWidget(functionStack, valueStack);
    return true;
}

qsizetype TextWithFixedFunctionsHandler::serviceSearchRows() const
{
    return qsizetype(functions().size()) - kFixedFunctionCount;
}

void TextWithFixedFunctionsHandler::raiseValueWidget(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (fixedValue(chosenFunction(functionStack))) {
        raiseRuleWidget(valueStack, findRuleWidget<QLabel>(valueStack, hiderName()));
    } else {
        raiseRuleWidget(valueStack, valueLineEdit(valueStack));
    }
}

// The engine compares this pseudo-field without case; so does the handler.
bool MessageRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    return field.compare("<message>", Qt::CaseInsensitive) == 0;
}

const char *MessageRuleWidgetHandler::functionComboName() const
{
    return "messageRuleFuncCombo";
}

std::span<const FunctionEntry> MessageRuleWidgetHandler::functions() const
{
    return kMessageFunctions;
}

const char *MessageRuleWidgetHandler::fixedValue(SearchRule::Function function) const
{
    switch (function) {
    case SearchRule::FuncHasAttachment:
        return zvTrNoop("has an attachment");
    case SearchRule::FuncHasNoAttachment:
        return zvTrNoop("has no attachment");
    default:
        return nullptr;
    }
}

const char *MessageRuleWidgetHandler::hiderName() const
{
    return "textRuleValueHider";
}

// Header names are not case-sensitive: "Cc" and "to" are address headers too.
bool HeadersRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    for (const char *name : {"<recipients>", "From", "To", "CC"}) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

const char *HeadersRuleWidgetHandler::functionComboName() const
{
    return "headerRuleFuncCombo";
}

std::span<const FunctionEntry> HeadersRuleWidgetHandler::functions() const
{
    return kHeaderFunctions;
}

const char *HeadersRuleWidgetHandler::fixedValue(SearchRule::Function function) const
{
    switch (function) {
    case SearchRule::FuncIsInAddressbook:
        return zvTrNoop("is in address book");
    case SearchRule::FuncIsNotInAddressbook:
        return zvTrNoop("is not in address book");
    default:
        return nullptr;
    }
}

const char *HeadersRuleWidgetHandler::hiderName() const
{
    return "headerRuleValueHider";
}
