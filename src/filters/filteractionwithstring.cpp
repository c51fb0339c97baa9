/*
 * Keeps one text as the parameter of an action and moves it between its stored form and a line
 * edit. createParamWidget() fills the editor from mParameter; typing then reports a modification
 * but leaves mParameter alone until applyParamWidgetValue() reads the editor back.
 */
#include "filters/filteractionwithstring.h"
#include "filters/paramwidget_p.h"
#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvlineedit.h"

using namespace Travik;

namespace
{
const QString kLineEditName = QStringLiteral("lineedit");
}

FilterActionWithString::FilterActionWithString(const QString &name, const QString &label, QObject *parent)
    : FilterAction(name, label, parent)
{
}

bool FilterActionWithString::isEmpty() const
{
    // Blanks are trimmed for this test alone: a parameter of two blanks counts as empty, yet
    // argsAsString() still returns both.
    return mParameter.trimmed().isEmpty();
}

QWidget *FilterActionWithString::createParamWidget(QWidget *parent) const
{
    auto *lineEdit = new ZvLineEdit(parent);
    lineEdit->setClearButtonEnabled(true);
    lineEdit->setTrapReturnKey(true);
    lineEdit->setObjectName(kLineEditName);
    lineEdit->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "text"));
    // The object name must be set by now, since setParamWidgetValue() looks the editor up by it.
    // Connecting afterwards keeps this first fill from counting as a modification.
    setParamWidgetValue(lineEdit);
    connect(lineEdit, &ZvLineEdit::textChanged, this, &FilterAction::filterActionModified);
    return lineEdit;
}

void FilterActionWithString::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *lineEdit = findParamEditor<ZvLineEdit>(paramWidget, kLineEditName)) {
        mParameter = lineEdit->text();
    }
}

void FilterActionWithString::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *lineEdit = findParamEditor<ZvLineEdit>(paramWidget, kLineEditName)) {
        lineEdit->setText(mParameter);
    }
}

void FilterActionWithString::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *lineEdit = findParamEditor<ZvLineEdit>(paramWidget, kLineEditName)) {
        lineEdit->clear();
    }
}

void FilterActionWithString::argsFromString(const QString &argsStr)
{
    mParameter = argsStr;
}

QString FilterActionWithString::argsAsString() const
{
    return mParameter;
}

QString FilterActionWithString::displayString() const
{
    return labelWithQuotedArgs();
}
