#pragma once

// Building blocks of message disposition notifications (RFC 8098).

namespace ZvMime::MDN
{
// What happened to the message; the numbers are stored in filter settings.
enum DispositionType {
    Displayed = 0,
    Deleted = 1,
    Dispatched = 2,
    Processed = 3,
    Denied = 4,
    Failed = 5,
};

enum DispositionModifier {
    Error,
    Warning,
    Superseded,
    Expired,
    MailboxTerminated,
};

// Whether the disposition was caused by the user or automatically.
enum ActionMode {
    ManualAction = 0,
    AutomaticAction = 1,
};

// Whether the notification is sent by the user or automatically.
enum SendingMode {
    SentManually = 0,
    SentAutomatically = 1,
};
}
