/*
 * Supplies what a filter action does where its concrete class overrides nothing: no Sieve
 * extensions, never empty, a blank editor, no folder to replace. Interactive loading, the export
 * form and the log text all go through the subclass's own argsFromString() and argsAsString().
 */
#include "filters/filteraction.h"

#include "kernel/travik_debug.h"

#include "ombrel/collection.h"
#include "ombrel/item.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"

#include <QWidget>

using namespace Travik;

FilterAction::FilterAction(const QString &name, const QString &label, QObject *parent)
    : QObject(parent)
    , mName(name)
    , mLabel(label)
{
}

FilterAction::~FilterAction() = default;

QString FilterAction::label() const
{
    return mLabel;
}

QString FilterAction::name() const
{
    return mName;
}

QStringList FilterAction::sieveRequires() const
{
    return {};
}

QString FilterAction::sieveCode() const
{
    // The leading # makes the line a Sieve comment, so an action named foo yields a remark, not a
    // command.
    return zvTr("### \"action '%1' not supported\"", mName);
}

bool FilterAction::isEmpty() const
{
    // An action whose parameter can be unset must override this, or it counts as complete.
    return false;
}

QString FilterAction::informationAboutNotValidAction() const
{
    return {};
}

QWidget *FilterAction::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("empty_widget"));
    return widget;
}

void FilterAction::applyParamWidgetValue(QWidget *)
{
}

void FilterAction::setParamWidgetValue(QWidget *) const
{
}

void FilterAction::clearParamWidget(QWidget *) const
{
}

bool FilterAction::argsFromStringInteractive(const QString &argsStr, const QString &filterName)
{
    Q_UNUSED(filterName)
    argsFromString(argsStr);
    return false;
}

QString FilterAction::argsAsStringReal() const
{
    return argsAsString();
}

bool FilterAction::folderRemoved(const Ombrel::Collection &, const Ombrel::Collection &)
{
    return false;
}

FilterAction *FilterAction::newAction()
{
    // Being static, this is hidden by a subclass's version, not overridden.
    return nullptr;
}

std::shared_ptr<ZvMime::Message> FilterAction::message(const Ombrel::Item &item)
{
    return item.messagePayload();
}

QString FilterAction::labelWithQuotedArgs() const
{
    // Only the parameter is escaped: a<"b" becomes a&lt;&quot;b&quot;, while the label enters the
    // HTML unchanged.
    return mLabel + QLatin1String(" \"") + argsAsString().toHtmlEscaped() + QLatin1Char('"');
}

