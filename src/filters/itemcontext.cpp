/*
 * Carries one message through a filter run: actions change it through item() and set bits in
 * mFlags, which the caller reads afterwards.
 */
#include "filters/itemcontext.h"

using namespace Travik;

// Works on its own Item object. With needsFullPayload mFlags starts as 0x8, and
// setNeedsFlagStore() then makes it 0xa; no setter touches the 0x8 bit.
ItemContext::ItemContext(const Ombrel::Item &item, bool needsFullPayload)
    : mItem(item)
    , mFlags(needsFullPayload ? FullPayload : 0)
{
}

Ombrel::Item &ItemContext::item()
{
    return mItem;
}

void ItemContext::setMoveTargetCollection(const Ombrel::Collection &collection)
{
    mMoveTargetCollection = collection;
}

Ombrel::Collection ItemContext::moveTargetCollection() const
{
    return mMoveTargetCollection;
}

void ItemContext::setNeedsPayloadStore()
{
    mFlags |= PayloadStore;
}

bool ItemContext::needsPayloadStore() const
{
    return mFlags & PayloadStore;
}

void ItemContext::setNeedsFlagStore()
{
    mFlags |= FlagStore;
}

bool ItemContext::needsFlagStore() const
{
    return mFlags & FlagStore;
}

void ItemContext::setDeleteItem()
{
    mFlags |= DeleteItem;
}

bool ItemContext::deleteItem() const
{
    return mFlags & DeleteItem;
}

bool ItemContext::needsFullPayload() const
{
    return mFlags & FullPayload;
}
