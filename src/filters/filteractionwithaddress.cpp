#include "filters/filteractionwithaddress.h"
#include "filters/paramwidget_p.h"

#include "ombrelwidgets/emailaddressrequester.h"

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
        requester->clear();
    }
}
