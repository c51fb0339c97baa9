/*
 * Keeps a path or command line as plain text and edits it in a requester with a help button beside
 * it. createParamWidget() returns a container holding both, so the other editor methods find the
 * requester inside it by its object name. Changes in the requester report a modification, while
 * mParameter waits for applyParamWidgetValue(). A click on the button leads to slotHelp(), which
 * shows the text from helpText().
 */
#include "filters/filteractionwithurl.h"
#include "kernel/widgetaccess_p.h"
#include "filters/paramwidget_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zviowidgets/zvurlrequester.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QWhatsThis>

using namespace Travik;

namespace
{
const QString kRequesterName = QStringLiteral("requester");
}

FilterActionWithUrlHelpButton::FilterActionWithUrlHelpButton(QWidget *parent)
    : QToolButton(parent)
{
    setToolTip(zvTrc("@info:tooltip", "Help"));
    setIcon(QIcon::fromTheme(QStringLiteral("help-hint")));
    setText(QStringLiteral("?")); // shown where the icon theme lacks the icon
}

FilterActionWithUrlHelpButton::~FilterActionWithUrlHelpButton() = default;

FilterActionWithUrl::FilterActionWithUrl(const QString &name, const QString &label, QObject *parent)
    : FilterAction(name, label, parent)
{
}

FilterActionWithUrl::~FilterActionWithUrl() = default;

bool FilterActionWithUrl::isEmpty() const
{
    // A text of blanks counts as unset here, though it is stored and returned with its blanks.
    return mParameter.trimmed().isEmpty();
}

QWidget *FilterActionWithUrl::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *requester = new ZvUrlRequester(parent);
    requester->setUrl(QUrl::fromLocalFile(mParameter));
    requester->setObjectName(kRequesterName);
    requester->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "file"));
    // The layout makes the requester a child of widget although it was created under parent, and
    // does the same with the button below. Deleting the returned widget thus deletes both.
    layout->addWidget(requester);

    // This method is const, so remembering the button needs a mutable member.
    mHelpButton = new FilterActionWithUrlHelpButton(parent);
    mHelpButton->setObjectName(QStringLiteral("helpbutton"));
    layout->addWidget(mHelpButton);

    connect(mHelpButton.data(), &QAbstractButton::clicked, this, &FilterActionWithUrl::slotHelp);
    connect(requester, &ZvUrlRequester::textChanged, this, &FilterAction::filterActionModified);
    return widget;
}

// Virtual, so that an action with other placeholders can replace the text without touching the
// button or slotHelp().
QString FilterActionWithUrl::helpText() const
{
    return zvTr("You can get specific header when you use %{headername}.");
}

void FilterActionWithUrl::slotHelp() const
{
    // showText() expects global coordinates, which is what QCursor::pos() gives.
    QWhatsThis::showText(QCursor::pos(), helpText(), mHelpButton.data());
}

void FilterActionWithUrl::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *requester = findParamEditor<ZvUrlRequester>(paramWidget, kRequesterName)) {
        // Read as text and not as a URL, since the parameter may be a command line with arguments.
        mParameter = requester->text();
    }
}

void FilterActionWithUrl::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<ZvUrlRequester>(paramWidget, kRequesterName)) {
        requester->setText(mParameter);
    }
}

void FilterActionWithUrl::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<ZvUrlRequester>(paramWidget, kRequesterName)) {
        requester->clear();
    }
}

void FilterActionWithUrl::argsFromString(const QString &argsStr)
{
    mParameter = argsStr;
}

QString FilterActionWithUrl::argsAsString() const
{
    return mParameter;
}

QString FilterActionWithUrl::displayString() const
{
    return labelWithQuotedArgs();
}
