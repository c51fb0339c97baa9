#pragma once

#include "ombrel/item.h"
#include "zvmime/message.h"

#include <QByteArray>

#include <memory>

namespace SearchTest
{
// An item whose payload is the message parsed from raw bytes (LF line ends).
inline Ombrel::Item itemFromRaw(const QByteArray &raw, qint64 size = -1)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent(raw);
    message->parse();
    Ombrel::Item item(1);
    item.setPayload<Ombrel::MessagePtr>(message);
    item.setSize(size < 0 ? raw.size() : size);
    return item;
}
}
