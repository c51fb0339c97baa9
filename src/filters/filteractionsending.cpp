// The actions that record sending details in the message: identity,
// transport and Reply-To.

#include "filters/filteractionreplyto.h"
#include "kernel/widgetaccess_p.h"
#include "filters/filteractionsetidentity.h"
#include "filters/filteractionsettransport.h"
#include "filters/itemcontext.h"
#include "filters/missingresourcerepair.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/travik_debug.h"

#include "ombrel/item.h"
#include "sendro/transportcombobox.h"
#include "sendro/transportmanager.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvidentity/identity.h"
#include "zvidentity/identitymanager.h"
#include "zvidentitywidgets/identitycombo.h"
#include "zvmime/headers.h"
#include "zvmime/message.h"

using namespace Travik;

namespace
{
// The host's identities; none before a host registered (the registry builds
// one of each action without creating the kernel).
ZvIdentityManagementCore::IdentityManager *identityManager()
{
    // Looks for an existing kernel rather than calling self(), which could create one. A missing
    // kernel or host gives null, which callers have to expect.
    const Kernel *kernel = Kernel::existingSelf();
    const IKernel *host = kernel ? kernel->kernelIf() : nullptr;
    return host ? host->identityManager() : nullptr;
}

void setGenericHeader(ZvMime::Message &message, const char *name, const QString &value)
{
    // The message takes ownership of the header. Only the header object is set here; the caller
    // must still assemble the message and request the store.
    auto header = std::make_unique<ZvMime::Headers::Generic>(name);
    header->fromUnicodeString(value);
    message.setHeader(std::move(header));
}
}

// --- set identity ------------------------------------------------------------

FilterActionSetIdentity::FilterActionSetIdentity(QObject *parent)
    : FilterActionWithUOID(QStringLiteral("set identity"), zvTr("Set Identity To"), parent)
{
    // The registry builds one of each action without a host: then there is
    // no default identity to start from.
    if (ZvIdentityManagementCore::IdentityManager *manager = identityManager()) {
        mParameter = manager->defaultIdentity().uoid();
    }
}

FilterAction *FilterActionSetIdentity::newAction()
{
    return new FilterActionSetIdentity;
}

FilterAction::ReturnCode FilterActionSetIdentity::process(ItemContext &context, bool applyOnOutbound) const
{
    // The manager and the identity are checked before the message, so an action that names no
    // identity fails at once instead of asking for the full message.
    ZvIdentityManagementCore::IdentityManager *manager = identityManager();
    if (!manager) {
        return FailedProceed;
    }
    const ZvIdentityManagementCore::Identity &identity = manager->identityForUoid(mParameter);
    if (identity.isNull()) {
        return FailedProceed;
    }
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    const ZvMime::Headers::Base *current = msg->headerByType("X-Quelby-Identity");
    // A missing header, or one whose text is not a number, counts as 0; a value of " 42 " is read
    // as 42.
    const uint currentId = current ? current->asUnicodeString().trimmed().toUInt() : 0;
    // A message that already carries this identity is left alone, without a new store. This also
    // keeps a second run from adding the identity's Bcc addresses again.
    if (currentId == mParameter) {
        return Proceed;
    }
    // Only outbound messages take on the identity's sender and Bcc. On other messages the From
    // field names whoever wrote them and must stay.
    if (applyOnOutbound) {
        msg->from()->fromUnicodeString(identity.fullEmailAddr());
        if (!identity.bcc().isEmpty()) {
            // The identity's Bcc is a single string that may list several addresses, so it is
            // split into mailboxes. Each is added to the Bcc field, beside the recipients already
            // there.
            const QList<ZvMime::Types::Mailbox> mailboxes = ZvMime::Types::Mailbox::listFromUnicodeString(identity.bcc());
            for (const ZvMime::Types::Mailbox &mailbox : mailboxes) {
                msg->bcc()->addAddress(mailbox);
            }
        }
    }
    setGenericHeader(*msg, "X-Quelby-Identity", QString::number(mParameter));
    // Assembling comes after the last header change, so that the encoded message includes all of
    // them, and before the context is told that the payload needs storing.
    msg->assemble();
    context.setNeedsPayloadStore();
    return Proceed;
}

SearchRule::RequiredPart FilterActionSetIdentity::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QWidget *FilterActionSetIdentity::createParamWidget(QWidget *parent) const
{
    auto *combo = new ZvIdentityManagementWidgets::IdentityCombo(identityManager(), parent);
    combo->setObjectName(QStringLiteral("identitycombobox"));
    combo->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "identity"));
    combo->setCurrentIdentity(mParameter);
    // Connected after the initial selection is made, so that filling in the stored identity does
    // not count as a change by the user.
    connect(combo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    return combo;
}

void FilterActionSetIdentity::applyParamWidgetValue(QWidget *paramWidget)
{
    // A widget of another type is logged and ignored, and the parameter keeps its value.
    auto *combo = qobject_cast<ZvIdentityManagementWidgets::IdentityCombo *>(paramWidget);
    if (!combo) {
        qCWarning(TRAVIK_LOG) << "FilterActionSetIdentity: identity combo box not found in param widget";
        return;
    }
    mParameter = combo->currentIdentity();
}

void FilterActionSetIdentity::setParamWidgetValue(QWidget *paramWidget) const
{
    auto *combo = qobject_cast<ZvIdentityManagementWidgets::IdentityCombo *>(paramWidget);
    if (!combo) {
        qCWarning(TRAVIK_LOG) << "FilterActionSetIdentity: identity combo box not found in param widget";
        return;
    }
    combo->setCurrentIdentity(mParameter);
}

void FilterActionSetIdentity::clearParamWidget(QWidget *paramWidget) const
{
    auto *combo = qobject_cast<ZvIdentityManagementWidgets::IdentityCombo *>(paramWidget);
    if (!combo) {
        qCWarning(TRAVIK_LOG) << "FilterActionSetIdentity: identity combo box not found in param widget";
        return;
    }
    // Selects the first entry of the combo box; the action's own parameter is not touched until
    // the widget's value is applied.
    combo->setCurrentIndex(0);
}

// Returns true only when the user's choice replaced the stored identity. The question is asked
// when the id names no identity, and also when there is no identity manager to look it up in.
bool FilterActionSetIdentity::argsFromStringInteractive(const QString &argsStr, const QString &filterName)
{
    argsFromString(argsStr);
    ZvIdentityManagementCore::IdentityManager *manager = identityManager();
    if (manager && !manager->identityForUoid(mParameter).isNull()) {
        return false;
    }
    if (const std::optional<uint> chosen = MissingResourceRepair::chooseIdentity(filterName)) {
        mParameter = *chosen;
        return true;
    }
    // Names no identity: the action stays in the filter and fails when run.
    mParameter = 4294967295U;
    // False although the parameter was just overwritten, since the user chose nothing.
    return false;
}

// --- set transport -----------------------------------------------------------

FilterActionSetTransport::FilterActionSetTransport(QObject *parent)
    : FilterAction(QStringLiteral("set transport"), zvTr("Set Transport To"), parent)
{
}

FilterAction *FilterActionSetTransport::newAction()
{
    return new FilterActionSetTransport;
}

bool FilterActionSetTransport::isEmpty() const
{
    // The value -1 stands for no transport. Text that is not a number and a declined question both
    // lead to it.
    return mParameter == -1;
}

QString FilterActionSetTransport::informationAboutNotValidAction() const
{
    return zvTr("Mail transport not defined.");
}

FilterAction::ReturnCode FilterActionSetTransport::process(ItemContext &context, bool) const
{
    if (isEmpty()) {
        return FailedProceed;
    }
    // Like the empty check above, this comes before the message is fetched: an action without a
    // usable transport fails rather than requesting the full message.
    if (!Sendro::TransportManager::self()->transportById(mParameter, true).isValid()) {
        return FailedProceed;
    }
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    // The header holds the transport id as decimal text, the same form in which the action is
    // stored.
    setGenericHeader(*msg, "X-Quelby-Transport", argsAsString());
    msg->assemble();
    context.setNeedsPayloadStore();
    return Proceed;
}

SearchRule::RequiredPart FilterActionSetTransport::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QWidget *FilterActionSetTransport::createParamWidget(QWidget *parent) const
{
    auto *combo = new Sendro::TransportComboBox(parent);
    combo->setObjectName(QStringLiteral("transportcombobox"));
    combo->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "transport"));
    // Selects the stored transport before the signal is connected, so that building the widget
    // does not report a modification.
    setParamWidgetValue(combo);
    connect(combo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    return combo;
}

void FilterActionSetTransport::applyParamWidgetValue(QWidget *paramWidget)
{
    auto *combo = qobject_cast<Sendro::TransportComboBox *>(paramWidget);
    if (!combo) {
        qCWarning(TRAVIK_LOG) << "FilterActionSetTransport: transport combo box not found in param widget";
        return;
    }
    mParameter = combo->currentTransportId();
    // The cached name belongs to the previous id; if it stayed, displayString() would go on
    // showing the old transport.
    mTransportName.clear();
}

void FilterActionSetTransport::setParamWidgetValue(QWidget *paramWidget) const
{
    auto *combo = qobject_cast<Sendro::TransportComboBox *>(paramWidget);
    if (!combo) {
        qCWarning(TRAVIK_LOG) << "FilterActionSetTransport: transport combo box not found in param widget";
        return;
    }
    // The selection is made by transport id, not by position in the combo box.
    combo->setCurrentTransport(mParameter);
}

void FilterActionSetTransport::clearParamWidget(QWidget *paramWidget) const
{
    auto *combo = qobject_cast<Sendro::TransportComboBox *>(paramWidget);
    if (!combo) {
        qCWarning(TRAVIK_LOG) << "FilterActionSetTransport: transport combo box not found in param widget";
        return;
    }
    // Goes to the first entry and leaves the stored id as it is.
    combo->setCurrentIndex(0);
}

void FilterActionSetTransport::argsFromString(const QString &argsStr)
{
    bool ok = false;
    // Blanks around the number are allowed: " 7 " gives 7. Empty text, a word or a number too
    // large for an int clears ok and becomes -1.
    const int id = argsStr.trimmed().toInt(&ok);
    mParameter = ok ? id : -1;
}

// Returns true only when the user picked another transport. A stored id that still names a valid
// one is kept without asking.
bool FilterActionSetTransport::argsFromStringInteractive(const QString &argsStr, const QString &filterName)
{
    argsFromString(argsStr);
    if (Sendro::TransportManager::self()->transportById(mParameter, false).isValid()) {
        return false;
    }
    if (const std::optional<int> chosen = MissingResourceRepair::chooseTransport(filterName)) {
        mParameter = *chosen;
        return true;
    }
    // With the old id dropped, isEmpty() holds and process() fails before any lookup. The result
    // is false because no replacement was chosen.
    mParameter = -1;
    return false;
}

QString FilterActionSetTransport::argsAsString() const
{
    // An unset transport is written as "-1", which argsFromString() reads back as unset.
    return QString::number(mParameter);
}

QString FilterActionSetTransport::displayString() const
{
    // The manager is asked only while no name is cached. An id it does not know leaves the cache
    // empty, so the next call tries again and may find a transport added since.
    if (mTransportName.isEmpty()) {
        const Sendro::TransportManager *manager = Sendro::TransportManager::self();
        // The position in the id list is used as the index into the name list, so both must have
        // the same order. With ids 3 and 7 and names Home and Work, a parameter of 7 is found at 1
        // and gives Work.
        const qsizetype index = manager->transportIds().indexOf(mParameter);
        if (index >= 0) {
            mTransportName = manager->transportNames().at(index);
        }
    }
    // Without a name the bare id is shown, so an unknown transport 7 ends the text with "7" in
    // quotes.
    const QString shown = mTransportName.isEmpty() ? argsAsString().toHtmlEscaped() : mTransportName;
    return label() + QLatin1String(" \"") + shown + QLatin1Char('"');
}

// --- set Reply-To ------------------------------------------------------------

FilterActionReplyTo::FilterActionReplyTo(QObject *parent)
    : FilterActionWithAddress(QStringLiteral("set Reply-To"), zvTr("Set Reply-To To"), parent)
{
}

FilterAction *FilterActionReplyTo::newAction()
{
    return new FilterActionReplyTo;
}

FilterAction::ReturnCode FilterActionReplyTo::process(ItemContext &context, bool) const
{
    // Tested before the message is fetched, so an action without an address fails at once instead
    // of asking for the full message.
    if (mParameter.isEmpty()) {
        return FailedProceed;
    }
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    // The header is created by its name and not as a generic one, unlike the identity and
    // transport headers above.
    ZvMime::Headers::Base::Ptr header = ZvMime::Headers::createHeader("Reply-To");
    header->fromUnicodeString(mParameter);
    // Ownership passes to the message, so the header must be filled before this call and not used
    // after it.
    msg->setHeader(std::move(header));
    // Puts the new header into the encoded message before the context is told to store the
    // payload.
    msg->assemble();
    context.setNeedsPayloadStore();
    return Proceed;
}

SearchRule::RequiredPart FilterActionReplyTo::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QString FilterActionReplyTo::informationAboutNotValidAction() const
{
    return zvTr("Email address was not defined.");
}
