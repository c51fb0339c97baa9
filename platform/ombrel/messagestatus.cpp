/*
 * Keeps the state of a message as bits in one number and converts it to and from storage flags, a
 * string of letters and a plain integer. The table kStates ties each bit to its letter and flag;
 * the flag and letter conversions, set() and toggle() walk it in order. Changes to single states
 * go through setBit(), which first removes a contradicting state, while fromQInt32() takes the
 * bits as given. The static factories supply one-bit values to pass to set(), toggle() and
 * operator&.
 */
#include "ombrel/messagestatus.h"
#include "ombrel/messageflags.h"

namespace Ombrel
{

namespace
{
// toQInt32() exposes these positions, so renumbering them changes the meaning of integers that
// callers have kept. Read and Unread are separate bits, which allows a status where neither is
// known.
enum StatusBit : quint32 {
    Read = 1u << 0,
    Unread = 1u << 1,
    Deleted = 1u << 2,
    Replied = 1u << 3,
    Forwarded = 1u << 4,
    Queued = 1u << 5,
    Sent = 1u << 6,
    Important = 1u << 7,
    Watched = 1u << 8,
    Ignored = 1u << 9,
    ToAct = 1u << 10,
    Spam = 1u << 11,
    Ham = 1u << 12,
    Attachment = 1u << 13,
    Invitation = 1u << 14,
    Encrypted = 1u << 15,
    Signed = 1u << 16,
    Error = 1u << 17,
};

struct StateInfo {
    quint32 bit;
    // Has to be unique within the table, because setStatusFromStr() sets the bit of each row that
    // matches a letter.
    char code;
    const char *flag; // null: the state has no flag of its own
};

// One row per state, in the order of statusStr().
constexpr StateInfo kStates[] = {
    {Read, 'R', MessageFlags::Seen},
    {Unread, 'U', nullptr},
    {Deleted, 'D', MessageFlags::Deleted},
    {Replied, 'A', MessageFlags::Answered},
    {Forwarded, 'F', MessageFlags::Forwarded},
    {Queued, 'Q', MessageFlags::Queued},
    {Sent, 'S', MessageFlags::Sent},
    {Important, 'G', MessageFlags::Flagged},
    {Watched, 'W', MessageFlags::Watched},
    {Ignored, 'I', MessageFlags::Ignored},
    {ToAct, 'K', MessageFlags::ToAct},
    {Spam, 'P', MessageFlags::Spam},
    {Ham, 'H', MessageFlags::Ham},
    {Attachment, 'T', MessageFlags::HasAttachment},
    {Invitation, 'V', MessageFlags::HasInvitation},
    {Encrypted, 'E', MessageFlags::Encrypted},
    {Signed, 'N', MessageFlags::Signed},
    {Error, 'X', MessageFlags::HasError},
};

// States that cannot be held together with the given one.
quint32 exclusiveWith(quint32 bit)
{
    // Each pair is listed in both directions, so whichever state is set later displaces the other.
    // For a state without a counterpart the result 0 makes setBit() clear nothing.
    switch (bit) {
    case Read:
        return Unread;
    case Unread:
        return Read;
    case Spam:
        return Ham;
    case Ham:
        return Spam;
    case Watched:
        return Ignored;
    case Ignored:
        return Watched;
    default:
        return 0;
    }
}

MessageStatus fromBit(quint32 bit)
{
    MessageStatus status;
    // Bypasses setBit(), which is fine for a single bit since there is nothing to displace.
    status.fromQInt32(qint32(bit));
    return status;
}
} // namespace

void MessageStatus::clear()
{
    m_status = 0;
}

// Switching a state on removes its counterpart, but switching it off does not bring the
// counterpart back. Setting Ham on a status of Spam (0x800) gives 0x1000; switching Ham off then
// gives 0.
void MessageStatus::setBit(quint32 bit, bool on)
{
    if (on) {
        m_status &= ~exclusiveWith(bit);
        m_status |= bit;
    } else {
        m_status &= ~bit;
    }
}

// Adds the states of the other status and keeps the present ones, except for displaced
// counterparts. If the other status holds both states of a pair, the later table row wins: Read
// with Unread ends as Unread.
void MessageStatus::set(const MessageStatus &other)
{
    for (const auto &state : kStates) {
        if (other.m_status & state.bit) {
            setBit(state.bit, true);
        }
    }
}

void MessageStatus::toggle(const MessageStatus &other)
{
    for (const auto &state : kStates) {
        if (!(other.m_status & state.bit)) {
            continue;
        }
        // Merely clearing Read would leave neither bit set, so the pair is switched as a whole. A
        // status with neither bit becomes read.
        if (state.bit == Read || state.bit == Unread) {
            // Toggling the read state flips between read and unread.
            setRead(!isRead());
        } else {
            // Switching a state on this way also displaces its counterpart: toggling Spam on a Ham
            // message leaves only Spam of the two.
            setBit(state.bit, !(m_status & state.bit));
        }
    }
}

// True only when no bit is set at all; an unread message does not count as unknown, since Unread
// has its own bit.
bool MessageStatus::isOfUnknownStatus() const
{
    return m_status == 0;
}

// With neither bit set, isRead() and isUnread() are both false, so !isRead() cannot replace
// isUnread().
bool MessageStatus::isRead() const
{
    return m_status & Read;
}
bool MessageStatus::isUnread() const
{
    return m_status & Unread;
}
bool MessageStatus::isDeleted() const
{
    return m_status & Deleted;
}
bool MessageStatus::isReplied() const
{
    return m_status & Replied;
}
bool MessageStatus::isForwarded() const
{
    return m_status & Forwarded;
}
bool MessageStatus::isQueued() const
{
    return m_status & Queued;
}
bool MessageStatus::isSent() const
{
    return m_status & Sent;
}
bool MessageStatus::isImportant() const
{
    return m_status & Important;
}
bool MessageStatus::isWatched() const
{
    return m_status & Watched;
}
bool MessageStatus::isIgnored() const
{
    return m_status & Ignored;
}
bool MessageStatus::isToAct() const
{
    return m_status & ToAct;
}
bool MessageStatus::isSpam() const
{
    return m_status & Spam;
}
bool MessageStatus::isHam() const
{
    return m_status & Ham;
}
bool MessageStatus::hasAttachment() const
{
    return m_status & Attachment;
}
bool MessageStatus::hasInvitation() const
{
    return m_status & Invitation;
}
bool MessageStatus::isEncrypted() const
{
    return m_status & Encrypted;
}
bool MessageStatus::isSigned() const
{
    return m_status & Signed;
}
bool MessageStatus::hasError() const
{
    return m_status & Error;
}

// Passing false sets Unread instead of just clearing Read, so exactly one of the two bits is set
// afterwards.
void MessageStatus::setRead(bool read)
{
    setBit(read ? Read : Unread, true);
}
void MessageStatus::setDeleted(bool on)
{
    setBit(Deleted, on);
}
void MessageStatus::setReplied(bool on)
{
    setBit(Replied, on);
}
void MessageStatus::setForwarded(bool on)
{
    setBit(Forwarded, on);
}
void MessageStatus::setQueued(bool on)
{
    setBit(Queued, on);
}
void MessageStatus::setSent(bool on)
{
    setBit(Sent, on);
}
void MessageStatus::setImportant(bool on)
{
    setBit(Important, on);
}
// Passing true clears Ignored, just as setIgnored(true) clears Watched; passing false to either
// leaves the other as it is.
void MessageStatus::setWatched(bool on)
{
    setBit(Watched, on);
}
void MessageStatus::setIgnored(bool on)
{
    setBit(Ignored, on);
}
void MessageStatus::setToAct(bool on)
{
    setBit(ToAct, on);
}
// Passing false does not mark the message as Ham; it may end up with neither state.
void MessageStatus::setSpam(bool on)
{
    setBit(Spam, on);
}
void MessageStatus::setHam(bool on)
{
    setBit(Ham, on);
}
void MessageStatus::setHasAttachment(bool on)
{
    setBit(Attachment, on);
}
void MessageStatus::setHasInvitation(bool on)
{
    setBit(Invitation, on);
}
void MessageStatus::setEncrypted(bool on)
{
    setBit(Encrypted, on);
}
void MessageStatus::setSigned(bool on)
{
    setBit(Signed, on);
}
void MessageStatus::setHasError(bool on)
{
    setBit(Error, on);
}

QSet<QByteArray> MessageStatus::statusFlags() const
{
    QSet<QByteArray> flags;
    for (const auto &state : kStates) {
        // Unread has no flag and is left out, so a message that is only unread gives an empty set.
        // setStatusFromFlags() recovers it from the missing Seen flag.
        if ((m_status & state.bit) && state.flag) {
            flags.insert(QByteArray(state.flag));
        }
    }
    return flags;
}

void MessageStatus::setStatusFromFlags(const QSet<QByteArray> &flags)
{
    // The flags replace the whole status; states held before are not merged in.
    m_status = 0;
    QSet<QByteArray> upper;
    for (const QByteArray &flag : flags) {
        upper.insert(flag.toUpper());
    }
    for (const auto &state : kStates) {
        // Both sides are compared in upper case, so "$Junk" matches "$JUNK". Flags without a table
        // row are ignored.
        if (state.flag && upper.contains(QByteArray(state.flag).toUpper())) {
            setBit(state.bit, true);
        }
    }
    if (!(m_status & Read)) {
        setBit(Unread, true);
    }
}

// The letters follow the table, not the order in which states were set: a read, replied and
// important message gives "RAG".
QString MessageStatus::statusStr() const
{
    QString text;
    for (const auto &state : kStates) {
        if (m_status & state.bit) {
            text.append(QLatin1Char(state.code));
        }
    }
    return text;
}

void MessageStatus::setStatusFromStr(const QString &text)
{
    m_status = 0;
    for (const QChar c : text) {
        // Letters take effect in text order, so the last of a contradicting pair wins: "RU" ends
        // as unread, "UR" as read. Unknown letters, including lower-case ones, are skipped, and no
        // read state is added if the text names none.
        for (const auto &state : kStates) {
            if (c == QLatin1Char(state.code)) {
                setBit(state.bit, true);
            }
        }
    }
}

MessageStatus MessageStatus::fromString(const QString &text)
{
    MessageStatus status;
    status.setStatusFromStr(text);
    return status;
}

qint32 MessageStatus::toQInt32() const
{
    return qint32(m_status);
}

void MessageStatus::fromQInt32(qint32 bits)
{
    // Neither displaces counterparts nor masks unknown bits. Bits without a table row count in
    // comparisons but do not show up in statusStr() or statusFlags().
    m_status = quint32(bits);
}

bool MessageStatus::operator==(const MessageStatus &other) const
{
    return m_status == other.m_status;
}

bool MessageStatus::operator!=(const MessageStatus &other) const
{
    return m_status != other.m_status;
}

// One shared state is enough: a status with Read and Sent matches one with Sent and Deleted. Two
// unknown statuses share nothing and give false.
bool MessageStatus::operator&(const MessageStatus &other) const
{
    return (m_status & other.m_status) != 0;
}

// To address several states at once, start from one factory value and add others with set().
MessageStatus MessageStatus::statusRead()
{
    return fromBit(Read);
}
MessageStatus MessageStatus::statusUnread()
{
    return fromBit(Unread);
}
MessageStatus MessageStatus::statusDeleted()
{
    return fromBit(Deleted);
}
MessageStatus MessageStatus::statusReplied()
{
    return fromBit(Replied);
}
MessageStatus MessageStatus::statusForwarded()
{
    return fromBit(Forwarded);
}
MessageStatus MessageStatus::statusQueued()
{
    return fromBit(Queued);
}
MessageStatus MessageStatus::statusSent()
{
    return fromBit(Sent);
}
MessageStatus MessageStatus::statusImportant()
{
    return fromBit(Important);
}
MessageStatus MessageStatus::statusWatched()
{
    return fromBit(Watched);
}
MessageStatus MessageStatus::statusIgnored()
{
    return fromBit(Ignored);
}
MessageStatus MessageStatus::statusToAct()
{
    return fromBit(ToAct);
}
MessageStatus MessageStatus::statusSpam()
{
    return fromBit(Spam);
}
MessageStatus MessageStatus::statusHam()
{
    return fromBit(Ham);
}
MessageStatus MessageStatus::statusHasAttachment()
{
    return fromBit(Attachment);
}
MessageStatus MessageStatus::statusHasInvitation()
{
    return fromBit(Invitation);
}
MessageStatus MessageStatus::statusEncrypted()
{
    return fromBit(Encrypted);
}
MessageStatus MessageStatus::statusSigned()
{
    return fromBit(Signed);
}
MessageStatus MessageStatus::statusHasError()
{
    return fromBit(Error);
}

QDebug operator<<(QDebug debug, const MessageStatus &status)
{
    // Restores the caller's stream settings on return, so that nospace() does not affect what is
    // printed next.
    QDebugStateSaver saver(debug);
    debug.nospace() << "MessageStatus(" << status.statusStr() << ')';
    return debug;
}

} // namespace Ombrel
