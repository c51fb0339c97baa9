/*
 * Edits the action's address in a requester widget. createParamWidget() builds and fills it; the
 * other methods find it again by its object name, to copy text between it and mParameter or to
 * empty it. When the lookup finds nothing, they change nothing.
 */
#include "filters/filteractionwithaddress.h"
#include "filters/paramwidget_p.h"
#include "kernel/widgetaccess_p.h"

#include "ombrelwidgets/emailaddressrequester.h"
#include "zvi18n/zvlocalizedstring.h"

using namespace Travik;

namespace
{
const QString kRequesterName = QStringLiteral("emailaddressrequester");
}

FilterActionWithAddress::FilterActionWithAddress(const QString &name, const QString &label, QObject *parent)
    : FilterActionWithString(name, label, parent)
{
}

QWidget *FilterActionWithAddress::createParamWidget(QWidget *parent) const
{
    auto *requester = new Ombrel::EmailAddressRequester(parent);
    requester->setObjectName(kRequesterName);
    requester->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "address"));
    // The object name must be set by now, since setParamWidgetValue() looks the requester up by
    // it. Filling comes before the connection, so the initial text is not reported as a
    // modification.
    setParamWidgetValue(requester);
    connect(requester, &Ombrel::EmailAddressRequester::textChanged, this, &FilterAction::filterActionModified);
    return requester;
}

void FilterActionWithAddress::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *requester = findParamEditor<Ombrel::EmailAddressRequester>(paramWidget, kRequesterName)) {
        mParameter = requester->text();
    }
}

void FilterActionWithAddress::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<Ombrel::EmailAddressRequester>(paramWidget, kRequesterName)) {
        requester->setText(mParameter);
    }
}

void FilterActionWithAddress::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<Ombrel::EmailAddressRequester>(paramWidget, kRequesterName)) {
        // This empties the editor alone; mParameter keeps its address until
        // applyParamWidgetValue() copies the text back.
        requester->clear();
    }
}
