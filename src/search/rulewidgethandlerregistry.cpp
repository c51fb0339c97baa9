/*
 * Keeps the ordered list of rule-widget handlers and passes each request of a pattern-editor row
 * on to the right one. A row's stacks are first filled by createWidgets(); after that, loading,
 * adapting and reading go through the list, where the first handler that accepts ends the search.
 * Reading prefers the handler whose function widget is on show, so a rule comes back from the
 * widgets it was loaded into. The registry is made on first use, shared by all rows and owns its
 * handlers.
 */
#include "search/rulewidgethandlerregistry.h"
#include "search/rulewidgethandlerregistry_p.h"
#include "search/rulewidgethandlers_p.h"

#include <QGlobalStatic>
#include <QStackedWidget>

using namespace Travik;

namespace
{
// The process-wide registry; resetRuleWidgetHandlerRegistryForTests() deletes it and the next
// instance() makes a new one.
struct RegistryHolder {
    std::unique_ptr<RuleWidgetHandlerRegistry> registry;
};
Q_GLOBAL_STATIC(RegistryHolder, s_registry)

// Adds the widgets a handler makes to a stack unless one of that name is
// there already, which then serves both handlers.
template<typename Make>
void addPages(QStackedWidget *stack, Make make)
{
    // The handler sets the number of pages: the loop has no bound of its own and ends at the first
    // null.
    for (int number = 0;; ++number) {
        QWidget *widget = make(number);
        if (!widget) {
            return;
        }
        // The new widget was made as a child of the stack, so the search finds it too. A count of
        // 1 is the widget itself; 2 means an earlier handler has already added a page of that
        // name.
        const QList<QWidget *> sameName = stack->findChildren<QWidget *>(widget->objectName(), Qt::FindDirectChildrenOnly);
        if (sameName.count() > 1) {
            delete widget;
        } else {
            stack->addWidget(widget);
        }
    }
}
}

RuleWidgetHandlerRegistry *RuleWidgetHandlerRegistry::instance()
{
    std::unique_ptr<RuleWidgetHandlerRegistry> &registry = s_registry->registry;
    if (!registry) {
        // A plain new, because the constructor is private and std::make_unique could not call it.
        registry.reset(new RuleWidgetHandlerRegistry);
    }
    return registry.get();
}

// Pointers from earlier instance() calls dangle afterwards, and handlers registered since then are
// deleted with the registry.
void Travik::resetRuleWidgetHandlerRegistryForTests()
{
    s_registry->registry.reset();
}

// The order decides who gets a field, since the lookups stop at the first handler that accepts it.
// The text handler takes every field and would hide any handler placed behind it here.
RuleWidgetHandlerRegistry::RuleWidgetHandlerRegistry()
{
    registerHandler(new TagRuleWidgetHandler);
    registerHandler(new DateRuleWidgetHandler);
    registerHandler(new NumericRuleWidgetHandler);
    registerHandler(new StatusRuleWidgetHandler);
    registerHandler(new MessageRuleWidgetHandler);
    registerHandler(new NumericDoubleRuleWidgetHandler);
    registerHandler(new HeadersRuleWidgetHandler);
    registerHandler(new EncryptionWidgetHandler);
    registerHandler(new AttachmentWidgetHandler);
    registerHandler(new InvitationWidgetHandler);
    registerHandler(new TextRuleWidgetHandler);
}

// Deletes only what is still listed; a handler taken out with unregisterHandler() before this
// stays with its caller.
RuleWidgetHandlerRegistry::~RuleWidgetHandlerRegistry()
{
    qDeleteAll(mHandlers);
}

void RuleWidgetHandlerRegistry::registerHandler(RuleWidgetHandler *handler)
{
    if (!handler) {
        return;
    }
    // Keeps each pointer in the list once, so that the destructor deletes it once.
    mHandlers.removeAll(handler);
    mHandlers.append(handler);
}

void RuleWidgetHandlerRegistry::unregisterHandler(const RuleWidgetHandler *handler)
{
    // The predicate compares const pointers, which lets callers pass a const handler without a
    // cast. A pointer that is not listed changes nothing.
    mHandlers.removeIf([handler](const RuleWidgetHandler *h) {
        return h == handler;
    });
}

// Runs in list order, so where two handlers use one widget name, the page of the earlier one
// stays. The search mode affects only the function widgets.
void RuleWidgetHandlerRegistry::createWidgets(QStackedWidget *functionStack, QStackedWidget *valueStack, const QObject *receiver, bool serviceSearch) const
{
    for (const RuleWidgetHandler *handler : mHandlers) {
        addPages(functionStack, [&](int number) {
            return handler->makeFunctionWidget(number, functionStack, receiver, serviceSearch);
        });
        addPages(valueStack, [&](int number) {
            return handler->makeValueWidget(number, valueStack, receiver);
        });
    }
}

// Two passes: first the handler on show, if it takes the field, then the first one in order that
// takes it. The second pass serves a row whose field has changed while its stack still shows the
// old handler's widget. Null means that no handler takes the field.
const RuleWidgetHandler *RuleWidgetHandlerRegistry::answeringHandler(const QByteArray &field, const QStackedWidget *functionStack) const
{
    // A rule that its field's handler refused is shown, and so must be read,
    // by the handler that took it.
    for (const RuleWidgetHandler *handler : mHandlers) {
        if (handler->isShownIn(functionStack) && handler->acceptsField(field)) {
            return handler;
        }
    }
    for (const RuleWidgetHandler *handler : mHandlers) {
        if (handler->acceptsField(field)) {
            return handler;
        }
    }
    return nullptr;
}

SearchRule::Function RuleWidgetHandlerRegistry::currentFunction(const QByteArray &field, const QStackedWidget *functionStack) const
{
    const RuleWidgetHandler *handler = answeringHandler(field, functionStack);
    return handler ? handler->currentFunction(field, functionStack) : SearchRule::FuncNone;
}

// Only the answering handler is asked: an empty answer of a date picker or a
// tag combo must not be replaced by text left in the shared line edit.
QString RuleWidgetHandlerRegistry::currentValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    const RuleWidgetHandler *handler = answeringHandler(field, functionStack);
    return handler ? handler->currentValue(field, functionStack, valueStack) : QString();
}

// Picks its handler the same way as currentValue(), so the shown and the stored text come from the
// same widgets.
QString RuleWidgetHandlerRegistry::displayValue(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    const RuleWidgetHandler *handler = answeringHandler(field, functionStack);
    return handler ? handler->displayValue(field, functionStack, valueStack) : QString();
}

void RuleWidgetHandlerRegistry::resetWidgets(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    for (const RuleWidgetHandler *handler : mHandlers) {
        handler->resetWidgets(functionStack, valueStack);
    }
    // The empty field name belongs to no special kind of rule, so the search runs on to the text
    // handler.
    adaptToField(QByteArray(), functionStack, valueStack);
}

bool RuleWidgetHandlerRegistry::adaptToField(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    for (const RuleWidgetHandler *handler : mHandlers) {
        if (handler->adaptToField(field, functionStack, valueStack)) {
            return true;
        }
    }
    return false;
}

// Asks the shown handler first because a rule may sit in the text widgets although a special
// handler comes earlier for its field. Going straight to adaptToField() would switch such a row to
// other widgets as soon as the user picks another function.
bool RuleWidgetHandlerRegistry::adaptToFunction(const QByteArray &field, const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    for (const RuleWidgetHandler *handler : mHandlers) {
        if (handler->isShownIn(functionStack) && handler->adaptToField(field, functionStack, valueStack)) {
            return true;
        }
    }
    return adaptToField(field, functionStack, valueStack);
}

void RuleWidgetHandlerRegistry::loadRule(const QStackedWidget *functionStack, const QStackedWidget *valueStack, SearchRule::Ptr rule, bool serviceSearch) const
{
    // The loop stops at the handler that accepts, so the ones behind it would keep values of the
    // previous rule without this reset. It also settles what the row shows when no handler
    // accepts, as for a null rule.
    resetWidgets(functionStack, valueStack);
    for (const RuleWidgetHandler *handler : mHandlers) {
        if (handler->loadRule(functionStack, valueStack, rule, serviceSearch)) {
            return;
        }
    }
}
