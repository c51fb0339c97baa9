#pragma once

#include "travik_export.h"

#include "ombrel/tag.h"

#include <QColor>
#include <QFlags>
#include <QKeySequence>
#include <QSharedPointer>
#include <QString>

namespace Travik
{
// A message tag as the user sees it: name, colours, font flags, icon,
// shortcut, toolbar flag and sort priority. Read from a storage-service tag
// and turned back into one for creating or changing it there. A plain value,
// handed around as a shared pointer.
class TRAVIK_EXPORT Tag
{
public:
    using Ptr = QSharedPointer<Tag>;
    using List = QList<Ptr>;

    enum SaveFlag {
        TextColor = 1,
        BackgroundColor = 2,
        Font = 4,
    };
    using SaveFlags = QFlags<SaveFlag>;

    // A new tag with every property at its default, named as given.
    static Ptr createDefaultTag(const QString &name);
    static Ptr fromOmbrel(const Ombrel::Tag &ombrelTag);

    // The storage tag for this value: a tag without id to be created, or the
    // stored tag (same id and gid) to be modified. A missing gid is made up.
    // Colours whose flag is missing are cleared; a missing Font flag keeps the
    // stored font.
    Ombrel::Tag saveToOmbrel(SaveFlags saveFlags) const;

    // Display order: priority first, then name.
    static bool compare(const Ptr &tag1, const Ptr &tag2);
    static bool compareName(const Ptr &tag1, const Ptr &tag2);

    // Equality of the display properties (not of the stored tag).
    bool operator==(const Tag &other) const;
    bool operator!=(const Tag &other) const;

    // Id and name of the stored tag (invalid id and empty name when the tag
    // was never stored), and a copy of it.
    qint64 id() const;
    QString name() const;
    Ombrel::Tag tag() const;

    QString tagName;
    QColor textColor;
    QColor backgroundColor;
    QString iconName;
    QKeySequence shortcut;
    bool isBold = false;
    bool isItalic = false;
    bool inToolbar = false;
    bool isImmutable = false;
    int priority = -1;

private:
    Tag();
    Ombrel::Tag mTag;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Travik::Tag::SaveFlags)
