/*
 * Converts message tags between the editable form and the storage service's tag. fromOmbrel()
 * keeps the stored tag in mTag and unpacks its attribute into the public fields; saveToOmbrel()
 * packs those fields into a tag that starts from mTag, so an existing id and gid carry over.
 * Sorting and equality read the public fields, while id(), name() and tag() answer from mTag and
 * do not follow edits.
 */
#include "kernel/tag.h"

#include "ombrel/tagattribute.h"

#include <QFont>
#include <QGuiApplication>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace
{
const QString defaultIconName = u"mail-tagged"_s;
}

namespace Travik
{
Tag::Tag()
    : iconName(defaultIconName)
{
}

Tag::Ptr Tag::createDefaultTag(const QString &name)
{
    Ptr tag(new Tag);
    tag->tagName = name;
    return tag;
}

Tag::Ptr Tag::fromOmbrel(const Ombrel::Tag &ombrelTag)
{
    Ptr tag(new Tag);
    tag->tagName = ombrelTag.name();
    tag->mTag = ombrelTag;
    tag->isImmutable = ombrelTag.isImmutable();

    const auto *attr = ombrelTag.attribute<Ombrel::TagAttribute>();
    // Without the attribute the constructor's defaults stand: the "mail-tagged" icon, no colours,
    // priority -1.
    if (!attr) {
        return tag;
    }
    if (!attr->iconName().isEmpty()) {
        tag->iconName = attr->iconName();
    }
    tag->inToolbar = attr->inToolbar();
    // Read in the same text form saveToOmbrel() writes: the portable one, so
    // that a shortcut survives a change of language or platform.
    tag->shortcut = QKeySequence(attr->shortcut(), QKeySequence::PortableText);
    tag->textColor = attr->textColor();
    tag->backgroundColor = attr->backgroundColor();
    if (!attr->font().isEmpty()) {
        QFont font;
        font.fromString(attr->font());
        // Only weights above Medium (500) count as bold: DemiBold (600) does, Medium does not.
        // Saving with the Font flag then writes Bold (700).
        tag->isBold = font.weight() > QFont::Medium;
        tag->isItalic = font.style() != QFont::StyleNormal;
    }
    tag->priority = attr->priority();
    return tag;
}

Ombrel::Tag Tag::saveToOmbrel(SaveFlags saveFlags) const
{
    Ombrel::Tag result = mTag;
    if (result.gid().isEmpty()) {
        result.setGid(QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    }
    result.setType(isImmutable ? QByteArray(Ombrel::Tag::PLAIN) : QByteArray(Ombrel::Tag::GENERIC));

    auto *attr = result.attribute<Ombrel::TagAttribute>(Ombrel::Tag::AddIfMissing);
    attr->setDisplayName(tagName);
    attr->setIconName(iconName);
    attr->setInToolbar(inToolbar);
    attr->setShortcut(shortcut.toString(QKeySequence::PortableText));
    attr->setPriority(priority);
    // An invalid QColor stands for "no colour", so a cleared flag and an unset colour end the same
    // way.
    attr->setTextColor(saveFlags.testFlag(TextColor) && textColor.isValid() ? textColor : QColor());
    attr->setBackgroundColor(saveFlags.testFlag(BackgroundColor) && backgroundColor.isValid() ? backgroundColor : QColor());
    if (saveFlags.testFlag(Font)) {
        // Family and size come from the application font; fromOmbrel() reads back only weight and
        // style.
        QFont font = QGuiApplication::font();
        font.setWeight(isBold ? QFont::Bold : QFont::Normal);
        font.setStyle(isItalic ? QFont::StyleItalic : QFont::StyleNormal);
        attr->setFont(font.toString());
    }
    return result;
}

bool Tag::compare(const Ptr &tag1, const Ptr &tag2)
{
    // The lower number comes first, so a tag left at the default -1 sorts before one with priority
    // 0.
    if (tag1->priority != tag2->priority) {
        return tag1->priority < tag2->priority;
    }
    return compareName(tag1, tag2);
}

bool Tag::compareName(const Ptr &tag1, const Ptr &tag2)
{
    // Compares by character code: "Zebra" comes before "apple".
    return QString::compare(tag1->tagName, tag2->tagName, Qt::CaseSensitive) < 0;
}

bool Tag::operator==(const Tag &other) const
{
    return tagName == other.tagName && textColor == other.textColor && backgroundColor == other.backgroundColor
        && isBold == other.isBold && isItalic == other.isItalic && iconName == other.iconName && inToolbar == other.inToolbar
        && shortcut.toString(QKeySequence::PortableText) == other.shortcut.toString(QKeySequence::PortableText)
        && priority == other.priority;
}

bool Tag::operator!=(const Tag &other) const
{
    return !(*this == other);
}

qint64 Tag::id() const
{
    return mTag.id();
}

QString Tag::name() const
{
    return mTag.name();
}

Ombrel::Tag Tag::tag() const
{
    return mTag;
}
}
