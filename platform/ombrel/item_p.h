/*
 * Holds the shared data behind an item: its current values next to a record of what was changed on
 * them, which clearChanges() wipes while leaving the values alone.
 */
#pragma once

#include "ombrel/item.h"

namespace Ombrel
{

class ItemPrivate : public QSharedData
{
public:
    Item::Id id = -1;
    QString remoteId;
    QString mimeType;
    int revision = -1;
    qint64 size = 0;
    QDateTime modificationTime;
    Collection parent;
    Item::Flags flags;
    Tag::List tags;
    bool tagsKnown = false;
    MessagePtr payload;
    QByteArray payloadPart;
    AttributeStorage attributes;

    // What changed since the store handed the item out; ItemModifyJob writes
    // only these parts.
    bool flagsOverwritten = false;
    Item::Flags addedFlags;
    Item::Flags removedFlags;
    bool tagsOverwritten = false;
    Tag::List addedTags;
    Tag::List removedTags;
    bool remoteIdChanged = false;

    void clearChanges()
    {
        flagsOverwritten = false;
        addedFlags.clear();
        removedFlags.clear();
        tagsOverwritten = false;
        addedTags.clear();
        removedTags.clear();
        remoteIdChanged = false;
        // The attributes keep their own record of removals, so it is reset here together with
        // those of flags and tags.
        attributes.clearRemoved();
    }
};

} // namespace Ombrel
