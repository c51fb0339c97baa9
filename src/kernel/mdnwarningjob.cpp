/*
 * Carries a user's answer to a notification request from the setters through to storage and the
 * outgoing reply. The caller fills in the item, the response and the sending mode, then calls
 * start(), which runs its checks, has modifyItem() record the answer, and builds and sends a
 * notification only when that step returns a disposition. Recording comes before sending, so a
 * failed send leaves the recorded state as it is.
 */
#include "kernel/mdnwarningjob.h"

#include "kernel/hostmessagesender.h"
#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/travik_debug.h"
#include "kernel/util.h"

#include "drafna/drafnautil.h"
#include "drafna/mdnadvicehelper.h"
#include "drafna/messagefactoryng.h"
#include "ombrel/itemjobs.h"
#include "ombrel/mdnstateattribute.h"
#include "vistel/vistelsettings.h"

#include <optional>

namespace Travik
{
// Holds the inputs until start() reads them. The default response, ResponseUnknown, keeps a job
// without an answer from starting.
class TRAVIK_NO_EXPORT MDNWarningJob::Private
{
public:
    Ombrel::Item item;
    ResponseMDN response = ResponseUnknown;
    ZvMime::MDN::SendingMode sendingMode = ZvMime::MDN::SentAutomatically;
    IKernel *kernel = nullptr;

    // Records the answer on the stored message; returns the disposition
    // to answer with, none when no notification is to be sent.
    std::optional<ZvMime::MDN::DispositionType> modifyItem(const ZvMime::Message::Ptr &message) const;
};

// The first test wins over the user's response: for a message that is itself a disposition
// notification, even ResponseSend records MDNIgnore and returns no disposition. Otherwise
// ResponseSend gives Displayed and ResponseDenied gives Denied, and the stored state is derived
// from that same value, so record and reply agree.
std::optional<ZvMime::MDN::DispositionType> MDNWarningJob::Private::modifyItem(const ZvMime::Message::Ptr &message) const
{
    auto *attribute = new Ombrel::MDNStateAttribute(Ombrel::MDNStateAttribute::MDNStateUnknown);
    std::optional<ZvMime::MDN::DispositionType> disposition;
    if (Drafna::Util::findTypeInMessage(message.get(), "message", "disposition-notification")) {
        // A notification is never answered.
        attribute->setMDNState(Ombrel::MDNStateAttribute::MDNIgnore);
    } else if (response == ResponseIgnore) {
        attribute->setMDNState(Ombrel::MDNStateAttribute::MDNIgnore);
    } else if (response == ResponseSend) {
        disposition = ZvMime::MDN::Displayed;
    } else if (response == ResponseDenied) {
        // A refusal is answered as such: telling the sender "displayed" would
        // disclose what the user chose not to disclose.
        disposition = ZvMime::MDN::Denied;
    }
    if (disposition) {
        attribute->setMDNState(Drafna::MDNAdviceHelper::dispositionToSentState(*disposition));
    }

    // A fresh item that carries only the attribute: the modify job then
    // writes the attribute alone and leaves flags, tags and payload as stored.
    Ombrel::Item fresh(item.id());
    fresh.setRevision(item.revision());
    fresh.setMimeType(item.mimeType());
    fresh.addAttribute(attribute);
    // Nothing here waits for the modify job or looks at its result; start() goes on to the sending
    // step at once. With the revision check disabled, a change made to the stored item in the
    // meantime does not block the write.
    auto *job = new Ombrel::ItemModifyJob(fresh);
    job->setIgnorePayload(true);
    job->disableRevisionCheck();
    return disposition;
}

MDNWarningJob::MDNWarningJob(IKernel *kernel, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->kernel = kernel;
}

MDNWarningJob::~MDNWarningJob() = default;

const Ombrel::Item &MDNWarningJob::item() const
{
    return d->item;
}

void MDNWarningJob::setItem(const Ombrel::Item &item)
{
    d->item = item;
}

MDNWarningJob::ResponseMDN MDNWarningJob::response() const
{
    return d->response;
}

void MDNWarningJob::setResponse(ResponseMDN response)
{
    d->response = response;
}

ZvMime::MDN::SendingMode MDNWarningJob::sendingMode() const
{
    return d->sendingMode;
}

void MDNWarningJob::setSendingMode(ZvMime::MDN::SendingMode mode)
{
    d->sendingMode = mode;
}

// Both conditions are needed: the item id tells modifyItem() which stored message to update, and
// the response selects what to record.
bool MDNWarningJob::canStart() const
{
    return d->item.isValid() && d->response != ResponseUnknown;
}

// Each failed check logs a warning and schedules the deletion without emitting finished(), so a
// listener hears that signal only from a job that got past them all.
void MDNWarningJob::start()
{
    if (!canStart()) {
        qCWarning(TRAVIK_LOG) << " Impossible to start MDNWarningJob";
        deleteLater();
        return;
    }
    const Ombrel::Collection folder = d->item.parentCollection();
    // An item without a valid parent folder skips the folder test and is processed.
    if (folder.isValid()) {
        const Kernel *kernel = Kernel::self();
        if (kernel->folderIsSentMailFolder(folder) || kernel->folderIsTrash(folder) || kernel->folderIsDraftOrOutbox(folder)
            || kernel->folderIsTemplates(folder)) {
            qCWarning(TRAVIK_LOG) << " It's not a valid collection";
            deleteLater();
            return;
        }
    }
    const ZvMime::Message::Ptr message = Drafna::Util::message(d->item);
    if (!message) {
        qCWarning(TRAVIK_LOG) << " It's not a valid message";
        deleteLater();
        return;
    }

    const std::optional<ZvMime::MDN::DispositionType> disposition = d->modifyItem(message);
    qCDebug(TRAVIK_LOG) << " Send " << disposition.has_value() << " mdnSend.sendmode " << static_cast<int>(d->sendingMode);
    if (disposition) {
        Vistel::VistelSettings::self();
        const int returnContent = Vistel::VistelSettingsBase::self()->notificationReturnContent();
        Drafna::MessageFactoryNG factory(message, Ombrel::Item().id(), Ombrel::Collection());
        factory.setIdentityManager(d->kernel ? d->kernel->identityManager() : nullptr);
        factory.setFolderIdentity(Util::folderIdentity(d->item));
        const ZvMime::Message::Ptr notification =
            factory.createMDN(ZvMime::MDN::ManualAction, *disposition, d->sendingMode, returnContent, {});
        HostMessageSender *sender = d->kernel ? d->kernel->messageSender() : nullptr;
        // A notification that could not be built is skipped silently, while a missing sender or a
        // refused send is logged. Neither case stops finished() below.
        if (notification && (!sender || !sender->send(notification, -1))) {
            qCDebug(TRAVIK_LOG) << "Sending failed.";
        }
    }
    Q_EMIT finished();
    deleteLater();
}
}
