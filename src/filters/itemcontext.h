#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"
#include "ombrel/item.h"

namespace Travik
{
/**
 * The message being filtered, together with what the filter's actions leave
 * for the caller to do once the filter has run: store the changed content or
 * flags, move the message, or delete it.
 *
 * The caller builds one context per message; actions change the item in place
 * and record their instructions here. Nothing clears an instruction once set.
 */
class TRAVIK_EXPORT ItemContext
{
public:
    ItemContext(const Ombrel::Item &item, bool needsFullPayload);

    // The item under filtering; actions change its flags and payload in place.
    Ombrel::Item &item();

    // Where the item is to be moved; invalid while no action asked for a move.
    // When several actions set a target, the last one wins.
    void setMoveTargetCollection(const Ombrel::Collection &collection);
    Ombrel::Collection moveTargetCollection() const;

    // The message content changed: the caller stores the payload.
    void setNeedsPayloadStore();
    bool needsPayloadStore() const;

    // The flags or tags changed: the caller stores them.
    void setNeedsFlagStore();
    bool needsFlagStore() const;

    // The caller deletes the item.
    void setDeleteItem();
    bool deleteItem() const;

    // The caller fetched the complete message (fixed at construction).
    bool needsFullPayload() const;

private:
    enum Flag : quint8 {
        PayloadStore = 0x1,
        FlagStore = 0x2,
        DeleteItem = 0x4,
        FullPayload = 0x8,
    };

    Ombrel::Item mItem;
    Ombrel::Collection mMoveTargetCollection;
    quint8 mFlags = 0;
};
}
