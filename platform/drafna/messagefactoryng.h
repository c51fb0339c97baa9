#pragma once

#include "drafna/drafna_export.h"

#include "ombrel/collection.h"
#include "ombrel/item.h"
#include "zvmime/mdn.h"
#include "zvmime/message.h"

#include <QList>
#include <QObject>

#include <memory>

namespace ZvIdentityManagementCore
{
class IdentityManager;
}

namespace Drafna
{
// Builds the messages that answer a received message: disposition
// notifications, redirects and delivery receipts (see README.md).
class DRAFNA_EXPORT MessageFactoryNG : public QObject
{
    Q_OBJECT
public:
    // What a disposition notification carries of the message it answers, as
    // its third part: nothing, the whole message (message/rfc822) or its
    // header block (text/rfc822-headers). Other values count as nothing.
    enum ReturnContent {
        ReturnNothing = 0,
        ReturnMessage = 1,
        ReturnHeaders = 2,
    };

    MessageFactoryNG(const ZvMime::Message::Ptr &origMsg, Ombrel::Item::Id id, const Ombrel::Collection &col = {},
                     QObject *parent = nullptr);
    ~MessageFactoryNG() override;

    void setIdentityManager(ZvIdentityManagementCore::IdentityManager *manager);
    // The identity of the folder the message lies in; 0 for none.
    void setFolderIdentity(uint uoid);

    // A disposition notification (multipart/report;
    // report-type=disposition-notification) for the original message: a
    // human-readable part, the message/disposition-notification part with
    // Reporting-UA, Original-Recipient (when the message had one),
    // Final-Recipient, Original-Message-ID (when the message had one) and
    // Disposition, and the part chosen by returnContent. It goes from the
    // answering identity to the addresses of Disposition-Notification-To.
    //
    // Null when there is no original message, when it asks for no
    // notification (no address in Disposition-Notification-To), or when no
    // identity with an address can answer it.
    ZvMime::Message::Ptr createMDN(ZvMime::MDN::ActionMode actionMode, ZvMime::MDN::DispositionType disposition,
                                   ZvMime::MDN::SendingMode sendingMode, int returnContent,
                                   const QList<ZvMime::MDN::DispositionModifier> &modifiers);

    // The message resent unchanged to new recipients: Resent-From (the
    // identity given, else the answering identity as for createMDN),
    // Resent-To, Resent-Cc, Resent-Bcc (only when given; the sender must not
    // pass it on), Resent-Date and Resent-Message-ID put in front of the
    // original header block. The transport id, the sent-mail folder and the
    // identity go into the internal headers X-Drafna-Transport, X-Drafna-Fcc
    // and X-Drafna-Identity (only when given), for the host's sender to read
    // and remove. Null without an original or without any address in toStr.
    ZvMime::Message::Ptr createRedirect(const QString &toStr, const QString &ccStr = QString(), const QString &bccStr = QString(),
                                        int transportId = -1, const QString &fcc = QString(), int identity = -1);

    // A short text message telling the sender that the message was
    // delivered, sent as an automatic response (Auto-Submitted:
    // auto-replied) to the Return-Path address, or to the From addresses
    // when there is no Return-Path. Null without an original, when the
    // original is itself an automatic message (Auto-Submitted other than
    // "no") or has the null return path, when there is nobody to answer, or
    // when no identity with an address can answer it.
    ZvMime::Message::Ptr createDeliveryReceipt();

    // The keyword of a disposition type or modifier in the Disposition field.
    static QByteArray dispositionTypeName(ZvMime::MDN::DispositionType disposition);
    static QByteArray dispositionModifierName(ZvMime::MDN::DispositionModifier modifier);

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
