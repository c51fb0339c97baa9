#pragma once

#include "drafna/drafna_export.h"

#include "ombrel/item.h"
#include "zvmime/message.h"

#include <QByteArray>

namespace Drafna::Util
{
// The message an item carries, or null when the item has no message payload.
DRAFNA_EXPORT ZvMime::Message::Ptr message(const Ombrel::Item &item);

// The first content of the given MIME type ("message", "disposition-notification"),
// looking at the content itself and then at its parts depth-first, including
// the parts of encapsulated messages. Null when there is none. Types compare
// ignoring case; nesting deeper than 64 levels is not searched.
DRAFNA_EXPORT ZvMime::Content *findTypeInMessage(ZvMime::Content *content, const QByteArray &mediaType, const QByteArray &subType);
}
