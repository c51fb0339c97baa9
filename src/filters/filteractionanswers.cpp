// The actions that answer a message with mail of their own: disposition
// notifications, delivery receipts, redirects (and the forward action kept
// for older filter files).

#include "filters/filteractionforward.h"
#include "filters/filteractionredirect.h"
#include "filters/filteractionsendfakedisposition.h"
#include "filters/filteractionsendreceipt.h"
#include "filters/itemcontext.h"
#include "filters/missingresourcerepair.h"
#include "filters/paramwidget_p.h"
#include "filters/sieveremark_p.h"

#include "kernel/hostmessagesender.h"
#include "kernel/ikernel.h"
#include "kernel/isettings.h"
#include "kernel/kernel.h"
#include "kernel/travik_debug.h"
#include "kernel/util.h"
#include "kernel/widgetaccess_p.h"
#include "search/sievetext.h"

#include "drafna/drafnautil.h"
#include "drafna/mdnadvicehelper.h"
#include "drafna/messagefactoryng.h"
#include "nucra/stringutil.h"
#include "ombrelwidgets/emailaddressrequester.h"
#include "ombrel/item.h"
#include "ombrel/mdnstateattribute.h"
#include "treglo/ctemplates.h"
#include "zvemailaddress/zvemailaddress.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"
#include "vistel/vistelsettings.h"
#include "zvwidgets/zvcombobox.h"
#include "zvwidgets/zvlineediteventhandler.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QLineEdit>

using namespace Travik;

namespace
{
// Divides the address from the template name in the stored form of the forward action.
const QString kForwardSeparator = QStringLiteral("@$$@");

// The result can be null when no host interface is set, so callers check it before use.
IKernel *host()
{
    return Kernel::self()->kernelIf();
}

// The composer's factory for answers to the item's message, answering as
// the identity of the item's folder; itemId is the id the factory is built
// with (a notification is built for no item).
std::unique_ptr<Drafna::MessageFactoryNG> answerFactory(const Ombrel::Item &item, Ombrel::Item::Id itemId, const ZvMime::Message::Ptr &message)
{
    // The folder identity is set in any case, but the identity manager only when a host is there
    // to supply one.
    auto factory = std::make_unique<Drafna::MessageFactoryNG>(message, itemId, Ombrel::Collection());
    factory->setFolderIdentity(Util::folderIdentity(item));
    if (IKernel *kernel = host()) {
        factory->setIdentityManager(kernel->identityManager());
    }
    return factory;
}

// Hands a message to the host's sender; false when there is no sender or it
// refused.
bool sendThroughHost(const ZvMime::Message::Ptr &message)
{
    // A missing host, a missing sender and a refused message all give the same false, so callers
    // cannot tell them apart.
    IKernel *kernel = host();
    HostMessageSender *sender = kernel ? kernel->messageSender() : nullptr;
    return sender && sender->send(message, 0);
}

// The host's forwarding templates: "Default Template" first, then the custom
// templates of type universal or forward.
QStringList forwardTemplates()
{
    // The default entry must stay at index 0. The forward editor takes that position, not the
    // translated text, to mean that no custom template is chosen.
    QStringList names = {zvTr("Default Template")};
    // Without host settings the list holds the default entry alone, which also makes the forward
    // editor disable its template combo.
    if (const ISettings *settings = Kernel::self()->settingsIf()) {
        const QStringList custom = settings->customTemplateNames();
        for (const QString &name : custom) {
            // The type is read from each template's own configuration, so templates meant for
            // other uses, such as replies, are left out.
            const int type = Treglo::CTemplates(name).type();
            if (type == Treglo::CTemplates::TUniversal || type == Treglo::CTemplates::TForward) {
                names.append(name);
            }
        }
    }
    return names;
}
}

// --- sending a notification --------------------------------------------------

void FilterAction::sendMDN(const Ombrel::Item &item, ZvMime::MDN::DispositionType type, const QList<ZvMime::MDN::DispositionModifier> &modifiers)
{
    // Nothing is reported back to the caller: each condition that rules out a notification ends
    // the method quietly, and a failed send is only logged. Callers therefore cannot make their
    // own result depend on it.
    const ZvMime::Message::Ptr msg = Drafna::Util::message(item);
    if (!msg) {
        return;
    }
    // A filter answers without asking anybody: only where an automatic
    // answer is allowed.
    const Drafna::MDNAdviceHelper::Decision decision = Drafna::MDNAdviceHelper::instance()->checkAndSetMDNInfo(item, type, true);
    if (!decision.send) {
        return;
    }
    const int returnContent = Vistel::VistelSettings::self()->notificationReturnContent();
    const ZvMime::Headers::Base *notificationTo = msg->headerByType("Disposition-Notification-To");
    // The notification goes to the address in this header, so a message with the header absent or
    // empty gets none.
    if (!notificationTo || notificationTo->asUnicodeString().isEmpty()) {
        return;
    }
    const std::unique_ptr<Drafna::MessageFactoryNG> factory = answerFactory(item, Ombrel::Item().id(), msg);
    const ZvMime::Message::Ptr notification = factory->createMDN(ZvMime::MDN::AutomaticAction, type, decision.sendingMode, returnContent, modifiers);
    if (!notification) {
        return;
    }
    if (!sendThroughHost(notification)) {
        qCDebug(TRAVIK_LOG) << "Sending failed.";
    }
}

// --- fake disposition --------------------------------------------------------

FilterActionSendFakeDisposition::FilterActionSendFakeDisposition(QObject *parent)
    : FilterActionWithStringList(QStringLiteral("fake mdn"), zvTr("Send Fake MDN"), parent)
{
    // The order is part of the logic. Index 0 means undefined, index 1 means ignore, and from
    // index 2 on the disposition type is the index minus 2. "Dispatched" stands at 4 and so gives
    // type 2. Inserting or moving an entry would change both what is sent and what stored filters
    // mean.
    mParameterList = {QString(),
                      zvTrc("MDN type", "Ignore"),
                      zvTrc("MDN type", "Displayed"),
                      zvTrc("MDN type", "Deleted"),
                      zvTrc("MDN type", "Dispatched"),
                      zvTrc("MDN type", "Processed"),
                      zvTrc("MDN type", "Denied"),
                      zvTrc("MDN type", "Failed")};
    mParameter = mParameterList.at(0);
}

FilterAction *FilterActionSendFakeDisposition::newAction()
{
    return new FilterActionSendFakeDisposition;
}

qsizetype FilterActionSendFakeDisposition::position() const
{
    // The current choice is kept as its translated label and found again by text, so the labels
    // must differ from each other. Text outside the list gives -1, which callers treat like the
    // undefined entry by testing for less than 1.
    return mParameterList.indexOf(mParameter);
}

bool FilterActionSendFakeDisposition::isEmpty() const
{
    return position() < 1;
}

QString FilterActionSendFakeDisposition::informationAboutNotValidAction() const
{
    return zvTr("Fake type undefined.");
}

FilterAction::ReturnCode FilterActionSendFakeDisposition::process(ItemContext &context, bool) const
{
    const qsizetype index = position();
    if (index < 1) {
        return FailedProceed;
    }
    if (index == 1) {
        Ombrel::Item &item = context.item();
        // Ignoring sends no mail. It only changes a notification state the item already carries;
        // an item without the attribute is left alone, and the action still counts as done.
        if (item.hasAttribute<Ombrel::MDNStateAttribute>()) {
            item.attribute<Ombrel::MDNStateAttribute>()->setMDNState(Ombrel::MDNStateAttribute::MDNIgnore);
            context.setNeedsFlagStore();
        }
        return Proceed;
    }
    // "Displayed" at index 2 becomes type 0 and "Failed" at index 7 becomes type 5. Proceed is
    // returned even if sendMDN() decides against sending, since it gives no result to check.
    sendMDN(context.item(), static_cast<ZvMime::MDN::DispositionType>(index - 2));
    return Proceed;
}

SearchRule::RequiredPart FilterActionSendFakeDisposition::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

void FilterActionSendFakeDisposition::argsFromString(const QString &argsStr)
{
    // The reset comes first, so text that cannot be read leaves the action undefined instead of
    // keeping an earlier choice.
    mParameter = mParameterList.at(0);
    if (argsStr.size() != 1) {
        return;
    }
    // The stored code is the character's numeric value, not a printed digit. A character of value
    // 3 selects index 5, "Processed", while the digit "3" has value 51 and selects nothing.
    const char16_t code = argsStr.at(0).unicode();
    if (code <= 5) {
        mParameter = mParameterList.at(code + 2);
    } else if (code == u'I') {
        mParameter = mParameterList.at(1);
    }
}

QString FilterActionSendFakeDisposition::argsAsString() const
{
    // This is the inverse of argsFromString(). An undefined choice gives empty text, which reads
    // back as undefined because its size is not 1.
    const qsizetype index = position();
    if (index < 1) {
        return QString();
    }
    if (index == 1) {
        return QStringLiteral("I");
    }
    // For "Displayed" this is a single character of value 0. The string still has size 1, so it
    // stays distinct from the empty text of an undefined action.
    return QString(QChar(char16_t(index - 2)));
}

QString FilterActionSendFakeDisposition::displayString() const
{
    return label() + QLatin1String(" \"") + mParameter + QLatin1Char('"');
}

// --- delivery receipt --------------------------------------------------------

FilterActionSendReceipt::FilterActionSendReceipt(QObject *parent)
    : FilterActionWithNone(QStringLiteral("confirm delivery"), zvTr("Confirm Delivery"), parent)
{
}

FilterAction *FilterActionSendReceipt::newAction()
{
    return new FilterActionSendReceipt;
}

FilterAction::ReturnCode FilterActionSendReceipt::process(ItemContext &context, bool) const
{
    const ZvMime::Message::Ptr msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    // The factory is a temporary that is destroyed at the end of this statement; only the finished
    // receipt is kept.
    const ZvMime::Message::Ptr receipt = answerFactory(context.item(), context.item().id(), msg)->createDeliveryReceipt();
    if (!receipt) {
        return FailedProceed;
    }
    // A receipt that did not go out is a failure of this action.
    if (!sendThroughHost(receipt)) {
        qCDebug(TRAVIK_LOG) << "FilterAction: could not send the delivery receipt (sending failed)";
        return FailedProceed;
    }
    return Proceed;
}

SearchRule::RequiredPart FilterActionSendReceipt::requiredPart() const
{
    // The receipt is built from the message itself, and process() answers NeedFullMessage when it
    // cannot get one.
    return SearchRule::CompleteMessagePart;
}

// --- redirect ----------------------------------------------------------------

FilterActionRedirect::FilterActionRedirect(QObject *parent)
    : FilterActionWithAddress(QStringLiteral("redirect"), zvTr("Redirect To"), parent)
{
}

FilterAction *FilterActionRedirect::newAction()
{
    return new FilterActionRedirect;
}

QString FilterActionRedirect::sieveCode() const
{
    // Sieve takes a bare address per redirect; anything else would not
    // compile (or, not escaped, could add commands). The message goes to every
    // address of the list, one redirect each; one address that cannot be
    // written makes the whole action a remark, as a part of it would send
    // the message to fewer people than the filter does.
    static const QRegularExpression plainAddress(QStringLiteral("^[^\\s\"\\\\()<>,;:@\\[\\]]+@[^\\s\"\\\\()<>,;:@\\[\\]]+$"));
    // The list is split before checking, because the pattern accepts one address only: exactly one
    // "@", with text on both sides and no spaces, quotes, commas or brackets.
    const QStringList addresses = ZvEmailAddress::splitAddressList(mParameter.trimmed());
    if (addresses.isEmpty()) {
        return invalidFilterSieveRemark();
    }
    QStringList commands;
    for (const QString &entry : addresses) {
        // The display name is removed first, so an entry with a name and an address in angle
        // brackets can still pass the pattern and is written as the bare address.
        const QString address = ZvEmailAddress::extractEmailAddress(entry);
        // Returning from inside the loop drops the commands gathered so far, which is what keeps a
        // partly valid list from being written.
        if (!plainAddress.match(address).hasMatch()) {
            return invalidFilterSieveRemark();
        }
        commands.append(QLatin1String("redirect ") + SieveText::quoted(address) + QLatin1Char(';'));
    }
    // Two addresses give two complete commands on one line, each ending in its own semicolon.
    return commands.join(QLatin1Char(' '));
}

FilterAction::ReturnCode FilterActionRedirect::process(ItemContext &context, bool) const
{
    // An empty address list is turned away before the message is fetched, so it never causes a
    // request for the full message.
    if (isEmpty()) {
        return FailedProceed;
    }
    const ZvMime::Message::Ptr msg = Drafna::Util::message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    const ZvMime::Message::Ptr redirect = answerFactory(context.item(), context.item().id(), msg)->createRedirect(mParameter, QString(), QString(), -1, QString(), -1);
    if (!redirect) {
        return FailedProceed;
    }
    // A failed send must return before the notification below, or the sender would be told of a
    // redirect that did not happen.
    if (!sendThroughHost(redirect)) {
        qCDebug(TRAVIK_LOG) << "FilterAction: could not redirect message (sending failed)";
        return FailedProceed;
    }
    // Only a redirect that went out was dispatched.
    sendMDN(context.item(), ZvMime::MDN::Dispatched);
    return Proceed;
}

SearchRule::RequiredPart FilterActionRedirect::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QString FilterActionRedirect::informationAboutNotValidAction() const
{
    return zvTr("Email address was missing.");
}

// --- forward -----------------------------------------------------------------

FilterActionForward::FilterActionForward(QObject *parent)
    : FilterActionWithAddress(QStringLiteral("forward"), zvTrc("Forward directly not with a command", "Forward To"), parent)
{
}

FilterAction *FilterActionForward::newAction()
{
    return new FilterActionForward;
}

FilterAction::ReturnCode FilterActionForward::process(ItemContext &context, bool) const
{
    if (mParameter.isEmpty()) {
        return FailedProceed;
    }
    const ZvMime::Message::Ptr msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    const QString to = msg->to()->asUnicodeString();
    if (Nucra::StringUtil::addressIsInAddressList(mParameter, QStringList{to})) {
        qCWarning(TRAVIK_LOG) << "Attempt to forward to recipient of original message, ignoring.";
        return FailedProceed;
    }
    return Proceed;
}

SearchRule::RequiredPart FilterActionForward::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QString FilterActionForward::informationAboutNotValidAction() const
{
    return zvTr("Email address was not defined.");
}

QWidget *FilterActionForward::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);

    // The family's requester (it shows the address and reports edits),
    // renamed for this editor.
    auto *requester = qobject_cast<Ombrel::EmailAddressRequester *>(FilterActionWithAddress::createParamWidget(widget));
    // The load, apply and clear methods of this class look the requester up by this name, so it
    // has to be set here and match theirs.
    requester->setObjectName(QStringLiteral("addressEdit"));
    QLineEdit *edit = requester->lineEdit();
    edit->setClearButtonEnabled(true);
    ZvLineEditEventHandler::catchReturnKey(edit);
    edit->setToolTip(zvTrc("@info:tooltip", "The addressee to whom the message will be forwarded."));
    edit->setWhatsThis(zvTr("The filter will forward the message to the addressee entered here."));
    layout->addWidget(requester, 0);

    auto *templateCombo = new ZvComboBox(widget);
    templateCombo->setObjectName(QStringLiteral("templateCombo"));
    templateCombo->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "template"));
    templateCombo->setMinimumWidth(50);
    templateCombo->addItems(forwardTemplates());
    // With only the default entry there is nothing to choose, so the combo is shown but disabled.
    templateCombo->setEnabled(templateCombo->count() > 1);
    templateCombo->setToolTip(zvTrc("@info:tooltip", "The template used when forwarding"));
    templateCombo->setWhatsThis(zvTr("Set the forwarding template that will be used with this filter."));
    layout->addWidget(templateCombo, 0);

    // The connection is made after the entries are added. Adding the first entry changes the
    // current index and would otherwise be reported as an edit by the user.
    connect(templateCombo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    return widget;
}

void FilterActionForward::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<Ombrel::EmailAddressRequester>(paramWidget, QStringLiteral("addressEdit"))) {
        requester->setText(mParameter);
    }
    auto *combo = paramWidget->findChild<ZvComboBox *>(QStringLiteral("templateCombo"));
    if (!combo) {
        return;
    }
    // An empty template name stands for the default template, which is always the first entry.
    if (mTemplate.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    // MatchFixedString alone ignores case. The added flag keeps two templates whose names differ
    // only in case apart.
    const int index = combo->findText(mTemplate, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else {
        mTemplate.clear();
    }
}

void FilterActionForward::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *requester = findParamEditor<Ombrel::EmailAddressRequester>(paramWidget, QStringLiteral("addressEdit"))) {
        mParameter = requester->text();
    }
    if (auto *combo = paramWidget->findChild<ZvComboBox *>(QStringLiteral("templateCombo"))) {
        // The default entry is stored as an empty name, since its label is translated and would
        // not be recognised under another language.
        mTemplate = combo->currentIndex() == 0 ? QString() : combo->currentText();
    }
}

void FilterActionForward::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<Ombrel::EmailAddressRequester>(paramWidget, QStringLiteral("addressEdit"))) {
        requester->clear();
    }
    if (auto *combo = paramWidget->findChild<ZvComboBox *>(QStringLiteral("templateCombo"))) {
        // Index 0 is the default template, so a cleared editor applies as an empty template name.
        combo->setCurrentIndex(0);
    }
}

void FilterActionForward::argsFromString(const QString &argsStr)
{
    // Text without the separator is taken whole as the address. The search is for the full
    // four-character mark, so the "@" inside an ordinary address does not split it. The first mark
    // found counts, and everything after it is the template name, which may be empty.
    const qsizetype at = argsStr.indexOf(kForwardSeparator);
    if (at < 0) {
        mParameter = argsStr;
        return;
    }
    mParameter = argsStr.left(at);
    mTemplate = argsStr.mid(at + kForwardSeparator.size());
}

bool FilterActionForward::argsFromStringInteractive(const QString &argsStr, const QString &filterName)
{
    argsFromString(argsStr);
    // An empty name means the default template, which is always available, so there is nothing to
    // ask about.
    if (mTemplate.isEmpty()) {
        return false;
    }
    const QStringList candidates = forwardTemplates();
    if (candidates.contains(mTemplate)) {
        return false;
    }
    // True is returned only when a replacement was chosen and stored. If none is chosen, the name
    // that was read stays in place and the result is false.
    if (const std::optional<QString> chosen = MissingResourceRepair::chooseTemplate(candidates, filterName)) {
        mTemplate = *chosen;
        return true;
    }
    return false;
}

QString FilterActionForward::argsAsString() const
{
    // The separator is written even when the template is empty. Reading the text back then takes
    // the branch that sets both parts, so the template is reset to empty.
    return mParameter + kForwardSeparator + mTemplate;
}

QString FilterActionForward::displayString() const
{
    if (mTemplate.isEmpty()) {
        return zvTr("Forward to %1 with default template", mParameter);
    }
    return zvTr("Forward to %1 with template %2", mParameter, mTemplate);
}
