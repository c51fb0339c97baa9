#pragma once

// Flag byte strings that the storage service keeps on mail items. System
// flags start with a backslash, the others with "$".
namespace Ombrel
{
namespace MessageFlags
{
inline constexpr char Seen[] = "\\SEEN";
inline constexpr char Deleted[] = "\\DELETED";
inline constexpr char Answered[] = "\\ANSWERED";
inline constexpr char Flagged[] = "\\FLAGGED";
inline constexpr char HasAttachment[] = "$ATTACHMENT";
inline constexpr char HasInvitation[] = "$INVITATION";
inline constexpr char Sent[] = "$SENT";
inline constexpr char Queued[] = "$QUEUED";
inline constexpr char Forwarded[] = "$FORWARDED";
inline constexpr char ToAct[] = "$TODO";
inline constexpr char Watched[] = "$WATCHED";
inline constexpr char Ignored[] = "$IGNORED";
inline constexpr char Signed[] = "$SIGNED";
inline constexpr char Encrypted[] = "$ENCRYPTED";
inline constexpr char Spam[] = "$JUNK";
inline constexpr char Ham[] = "$NOTJUNK";
inline constexpr char HasError[] = "$ERROR";
} // namespace MessageFlags

// Parts of a message payload that a fetch scope can ask for.
namespace MessagePart
{
inline constexpr char Envelope[] = "ENVELOPE";
inline constexpr char Header[] = "HEAD";
inline constexpr char Body[] = "RFC822";
} // namespace MessagePart
} // namespace Ombrel
