/*
 * Supplies the function lists and value fields with which a search rule on text, on the whole
 * message or on an address header is edited. A handler first tells by acceptsField() whether a
 * rule's field suits it; its value widgets are then found again in the stack by object name. What
 * drives the rest is fixedValue(): a function that has a fixed text shows the hider label and
 * stores that text, while for the others the line edit is raised and read. The message and headers
 * handlers supply their own answers to such questions, and the loading, raising and reading code
 * serves them too.
 */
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

// The two functions without a value must stay the last rows, because serviceSearchRows() cuts them
// off by count.
const FunctionEntry kMessageFunctions[] = {
    {SearchRule::FuncContains, zvTrNoop("contains")},
    {SearchRule::FuncContainsNot, zvTrNoop("does not contain")},
    {SearchRule::FuncRegExp, zvTrNoop("matches regular expr.")},
    {SearchRule::FuncNotRegExp, zvTrNoop("does not match reg. expr.")},
    {SearchRule::FuncHasAttachment, zvTrNoop("has an attachment")},
    {SearchRule::FuncHasNoAttachment, zvTrNoop("has no attachment")},
};

// The number of rows at the end of both kHeaderFunctions and kMessageFunctions that need no value.
// A further function of that kind in just one of the tables would need a count of its own.
constexpr qsizetype kFixedFunctionCount = 2;

// The name must be the one makeValueWidget() gives the line edit. storedValue() allows for a null
// result.
ZvLineEdit *valueLineEdit(const QStackedWidget *valueStack)
{
    return findRuleWidget<ZvLineEdit>(valueStack, "regExpLineEdit");
}
}

// --- text handler; the message and headers handlers add functions ---------------

QWidget *TextRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    // Number 0 is the line edit and number 1 the label shown for functions without a value; any
    // other number yields null.
    if (number == 0) {
        return makeRuleLineEdit(valueStack, "regExpLineEdit", receiver);
    }
    if (number == 1) {
        return makeValueHider(valueStack, hiderName());
    }
    return nullptr;
}

// Takes any field, also those the message and headers handlers accept, so where several handlers
// are asked, the answer depends on asking this one after them.
bool TextRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    Q_UNUSED(field)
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

void TextRuleWidgetHandler::resetValue(const QStackedWidget *valueStack) const
{
    // Only the line edit is emptied and raised; the chosen function is not looked at.
    ZvLineEdit *edit = valueLineEdit(valueStack);
    loadRuleLineEdit(edit, QString());
    raiseRuleWidget(valueStack, edit);
}

// Goes by the function stored in the rule, not by the one chosen in the function stack, which is
// why that stack is unused here. A rule with FuncHasAttachment raises the label in the message
// handler, and its contents are not loaded into the line edit.
void TextRuleWidgetHandler::loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const
{
    Q_UNUSED(functionStack)
    if (fixedValue(rule.function())) {
        // The line edit keeps its text for when a text function is chosen again.
        raiseRuleWidget(valueStack, findRuleWidget<QLabel>(valueStack, hiderName()));
        return;
    }
    ZvLineEdit *edit = valueLineEdit(valueStack);
    loadRuleLineEdit(edit, rule.contents());
    raiseRuleWidget(valueStack, edit);
}

// Follows the function now chosen in the stack and only switches the visible widget; the text in
// the line edit is left as it is.
void TextRuleWidgetHandler::raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (fixedValue(chosenFunction(functionStack))) {
        raiseRuleWidget(valueStack, findRuleWidget<QLabel>(valueStack, hiderName()));
    } else {
        raiseRuleWidget(valueStack, valueLineEdit(valueStack));
    }
}

// For a function with a fixed value the untranslated text is stored, such as "has an attachment",
// so the rule does not depend on the user's language. Text still standing in the hidden line edit
// is ignored. Without a line edit the value is empty.
QString TextRuleWidgetHandler::storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (const char *fixed = fixedValue(chosenFunction(functionStack))) {
        return QString::fromLatin1(fixed);
    }
    const ZvLineEdit *edit = valueLineEdit(valueStack);
    return edit ? edit->text() : QString();
}

// Differs from storedValue() only for fixed values, which are translated here for display; the
// result must therefore not be written into a rule.
QString TextRuleWidgetHandler::shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (const char *fixed = fixedValue(chosenFunction(functionStack))) {
        return translatedRuleText(fixed);
    }
    return storedValue(functionStack, valueStack);
}

// Null means that the function takes its value from the line edit. That holds for all the plain
// text functions, so this handler by itself does not raise the label.
const char *TextRuleWidgetHandler::fixedValue(SearchRule::Function function) const
{
    Q_UNUSED(function)
    return nullptr;
}

const char *TextRuleWidgetHandler::hiderName() const
{
    return "textRuleValueHider";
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

// Of the 6 message functions, the first 6 - 2 = 4 are left: the contains and regular expression
// pairs.
qsizetype MessageRuleWidgetHandler::serviceSearchRows() const
{
    return qsizetype(std::size(kMessageFunctions)) - kFixedFunctionCount;
}

const char *MessageRuleWidgetHandler::fixedValue(SearchRule::Function function) const
{
    // The returned text serves both as the stored value and as the key for its translation, so
    // changing it also changes what new rules store.
    switch (function) {
    case SearchRule::FuncHasAttachment:
        return zvTrNoop("has an attachment");
    case SearchRule::FuncHasNoAttachment:
        return zvTrNoop("has no attachment");
    default:
        return nullptr;
    }
}

// Header names are not case-sensitive: "Cc" and "to" are address headers too.
bool HeadersRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    // The whole name has to match: "cc" fits "CC", but "Reply-To" fits none of the four.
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

// Of the 12 header functions, the first 12 - 2 = 10 are left, which ends the list before the
// address book pair.
qsizetype HeadersRuleWidgetHandler::serviceSearchRows() const
{
    return qsizetype(std::size(kHeaderFunctions)) - kFixedFunctionCount;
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

// makeValueWidget() names the label with this and the later lookups search for it, so both have to
// go through hiderName().
const char *HeadersRuleWidgetHandler::hiderName() const
{
    return "headerRuleValueHider";
}
