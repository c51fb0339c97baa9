#pragma once

#include "ombrel/ombrel_export.h"

#include <QByteArray>
#include <QDebug>
#include <QSet>
#include <QString>

namespace Ombrel
{

// The status of a message as a set of states, convertible to and from the
// item's flags.
//
// Read and unread are two explicit states: a status built from an item's
// flags is always one of them (read when the item carries "\SEEN"), while a
// status that was never told either (an empty status, or a single predefined
// state such as statusImportant()) is neither read nor unread.
class OMBREL_EXPORT MessageStatus
{
public:
    MessageStatus() = default;

    void clear();
    // Adds every state of other (read and unread, spam and ham, watched and
    // ignored exclude each other: the state set last wins).
    void set(const MessageStatus &other);
    // Flips every state of other.
    void toggle(const MessageStatus &other);

    bool isOfUnknownStatus() const; // no state at all
    bool isRead() const;
    bool isUnread() const; // only when the status says so explicitly
    bool isDeleted() const;
    bool isReplied() const;
    bool isForwarded() const;
    bool isQueued() const;
    bool isSent() const;
    bool isImportant() const;
    bool isWatched() const;
    bool isIgnored() const;
    bool isToAct() const;
    bool isSpam() const;
    bool isHam() const;
    bool hasAttachment() const;
    bool hasInvitation() const;
    bool isEncrypted() const;
    bool isSigned() const;
    bool hasError() const;

    void setRead(bool read = true); // false makes the status explicitly unread
    void setDeleted(bool deleted = true);
    void setReplied(bool replied = true);
    void setForwarded(bool forwarded = true);
    void setQueued(bool queued = true);
    void setSent(bool sent = true);
    void setImportant(bool important = true);
    void setWatched(bool watched = true);
    void setIgnored(bool ignored = true);
    void setToAct(bool toAct = true);
    void setSpam(bool spam = true);
    void setHam(bool ham = true);
    void setHasAttachment(bool has = true);
    void setHasInvitation(bool has = true);
    void setEncrypted(bool encrypted = true);
    void setSigned(bool isSigned = true);
    void setHasError(bool error = true);

    // Flags of the states (unread has none: it is the absence of "\SEEN").
    QSet<QByteArray> statusFlags() const;
    // Replaces the status by the one the flags describe (compared without
    // regard to case); the result is read or unread.
    void setStatusFromFlags(const QSet<QByteArray> &flags);

    // One character per state, in a fixed order: R read, U unread, D deleted,
    // A replied, F forwarded, Q queued, S sent, G important, W watched,
    // I ignored, K to act, P spam, H ham, T attachment, V invitation,
    // E encrypted, N signed, X error.
    QString statusStr() const;
    // Replaces the status by the states of a statusStr() text; unknown
    // characters are ignored.
    void setStatusFromStr(const QString &text);
    static MessageStatus fromString(const QString &text);

    qint32 toQInt32() const;
    void fromQInt32(qint32 bits);

    bool operator==(const MessageStatus &other) const;
    bool operator!=(const MessageStatus &other) const;
    // True when the two statuses share at least one state.
    bool operator&(const MessageStatus &other) const;

    static MessageStatus statusRead();
    static MessageStatus statusUnread();
    static MessageStatus statusDeleted();
    static MessageStatus statusReplied();
    static MessageStatus statusForwarded();
    static MessageStatus statusQueued();
    static MessageStatus statusSent();
    static MessageStatus statusImportant();
    static MessageStatus statusWatched();
    static MessageStatus statusIgnored();
    static MessageStatus statusToAct();
    static MessageStatus statusSpam();
    static MessageStatus statusHam();
    static MessageStatus statusHasAttachment();
    static MessageStatus statusHasInvitation();
    static MessageStatus statusEncrypted();
    static MessageStatus statusSigned();
    static MessageStatus statusHasError();

private:
    void setBit(quint32 bit, bool on);
    quint32 m_status = 0;
};

OMBREL_EXPORT QDebug operator<<(QDebug debug, const MessageStatus &status);

} // namespace Ombrel
