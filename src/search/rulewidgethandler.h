#pragma once

#include "search/searchrule.h"
#include "travik_export.h"

#include <QByteArray>
#include <QString>

class QObject;
class QStackedWidget;
class QWidget;

namespace Travik
{
/**
 * Builds, shows and reads the function and value widgets of one kind of rule
 * field inside a rule row's two stacks. Handlers keep no state: every call
 * finds the row's widgets again by object name, so one instance serves every
 * row of every editor.
 */
class TRAVIK_EXPORT RuleWidgetHandler
{
public:
    RuleWidgetHandler() = default;
    virtual ~RuleWidgetHandler();
    RuleWidgetHandler(const RuleWidgetHandler &) = delete;
    RuleWidgetHandler &operator=(const RuleWidgetHandler &) = delete;

    // Function widget number `number` (from 0, without gaps) as a child of the
    // stack, connected to the receiver; null past the last one. With
    // serviceSearch the widget offers only what a storage-service search runs.
    virtual QWidget *makeFunctionWidget(int number, QStackedWidget *functionStack, const QObject *receiver, bool serviceSearch) const = 0;
    virtual QWidget *makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const = 0;
    // FuncNone when the field is not this handler's or nothing is chosen.
    virtual SearchRule::Function currentFunction(const QByteArray &field, const QStackedWidget *functionStack) const = 0;
    // The contents in their stored form; empty for other fields.
    virtual QString currentValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const = 0;
    // The contents as the user reads them; empty for other fields.
    virtual QString displayValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const = 0;
    virtual bool acceptsField(const QByteArray &field) const = 0;
    virtual void resetWidgets(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const = 0;
    // Shows the rule and returns true; resets and returns false for a null
    // rule, a rule of another field or (with serviceSearch) a function that
    // such a search does not offer.
    virtual bool loadRule(const QStackedWidget *functionStack, const QStackedWidget *valueStack, SearchRule::Ptr rule, bool serviceSearch) const = 0;
    // For an accepted field: raises the function widget and the value widget
    // that fits the chosen function, and returns true.
    virtual bool adaptToField(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const = 0;
    // Whether the function widget the stack shows is this handler's: the
    // widgets a row shows are the ones its rule is read from.
    virtual bool isShownIn(const QStackedWidget *functionStack) const = 0;
};
}
