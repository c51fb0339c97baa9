#pragma once

#include "search/searchrule.h"
#include "travik_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QObject;
class QStackedWidget;

namespace Travik
{
class RuleWidgetHandler;

/**
 * The rule-widget handlers in their fixed order, asked in turn by the rows of
 * the pattern editor. The text handler comes last and takes every field the
 * others leave. Process-wide. Use from the GUI thread only.
 *
 * The search mode is passed with each call that depends on it, so that rows of
 * a filter editor and of a storage-service search can live side by side.
 */
class TRAVIK_EXPORT RuleWidgetHandlerRegistry
{
public:
    static RuleWidgetHandlerRegistry *instance();

    ~RuleWidgetHandlerRegistry();
    RuleWidgetHandlerRegistry(const RuleWidgetHandlerRegistry &) = delete;
    RuleWidgetHandlerRegistry &operator=(const RuleWidgetHandlerRegistry &) = delete;

    // Moves or appends the handler to the end; the registry owns it from then
    // on. Null is ignored.
    void registerHandler(RuleWidgetHandler *handler);
    // Takes every occurrence out; ownership goes back to the caller.
    void unregisterHandler(const RuleWidgetHandler *handler);

    // Fills a row's stacks with every handler's widgets; widgets of one name
    // exist once per stack (the first one made stays).
    void createWidgets(QStackedWidget *functionStack, QStackedWidget *valueStack, const QObject *receiver, bool serviceSearch = false) const;

    // The rule a row shows is read from the handler whose widgets it shows
    // when that handler takes the field, else from the first handler taking it.
    SearchRule::Function currentFunction(const QByteArray &field, const QStackedWidget *functionStack) const;
    QString currentValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const;
    QString displayValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const;

    // Every handler's widgets emptied; the text widgets raised.
    void resetWidgets(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const;
    // The first handler taking the field raises its widgets (the field changed).
    bool adaptToField(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const;
    // The function changed: the handler shown adapts when it takes the field,
    // else as adaptToField().
    bool adaptToFunction(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const;
    // Resets, then shows the rule in the first handler that accepts it.
    void loadRule(const QStackedWidget *functionStack, const QStackedWidget *valueStack, SearchRule::Ptr rule, bool serviceSearch = false) const;

private:
    RuleWidgetHandlerRegistry();
    const RuleWidgetHandler *answeringHandler(const QByteArray &field, const QStackedWidget *functionStack) const;

    QList<RuleWidgetHandler *> mHandlers;
};
}
