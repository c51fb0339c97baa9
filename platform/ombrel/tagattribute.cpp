/*
 * Stores the display properties of a tag and turns them into bytes and back. The setters take
 * values as given, without checks. serialized() and deserialize() rely on the same field order, so
 * the two lists must stay alike.
 */
#include "ombrel/tagattribute.h"

#include "ombrel/attributestream_p.h"

namespace Ombrel
{

TagAttribute::TagAttribute() = default;

QByteArray TagAttribute::type() const
{
    return QByteArrayLiteral("TAG");
}

// The copy constructor carries over every field, so a new member needs no change here.
TagAttribute *TagAttribute::clone() const
{
    return new TagAttribute(*this);
}

QByteArray TagAttribute::serialized() const
{
    // Add a new field at the same place here and in deserialize(). Swapping two neighbouring texts
    // in only one of them would exchange their values without any type mismatch.
    return StreamHelpers::streamOut(m_displayName, m_iconName, m_inToolbar, m_shortcut, m_textColor, m_backgroundColor,
                                    m_font, m_priority);
}

void TagAttribute::deserialize(const QByteArray &data)
{
    StreamHelpers::streamInto(data, m_displayName, m_iconName, m_inToolbar, m_shortcut, m_textColor, m_backgroundColor,
                              m_font, m_priority);
}

// May be empty, in which case Tag::name() falls back to the gid.
QString TagAttribute::displayName() const
{
    return m_displayName;
}
void TagAttribute::setDisplayName(const QString &name)
{
    m_displayName = name;
}
QString TagAttribute::iconName() const
{
    return m_iconName;
}
void TagAttribute::setIconName(const QString &iconName)
{
    m_iconName = iconName;
}
bool TagAttribute::inToolbar() const
{
    return m_inToolbar;
}
void TagAttribute::setInToolbar(bool inToolbar)
{
    m_inToolbar = inToolbar;
}
QString TagAttribute::shortcut() const
{
    return m_shortcut;
}
void TagAttribute::setShortcut(const QString &shortcut)
{
    m_shortcut = shortcut;
}
QColor TagAttribute::textColor() const
{
    return m_textColor;
}
// A default-constructed QColor is invalid, so passing one removes the colour.
void TagAttribute::setTextColor(const QColor &color)
{
    m_textColor = color;
}
QColor TagAttribute::backgroundColor() const
{
    return m_backgroundColor;
}
void TagAttribute::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
}
QString TagAttribute::font() const
{
    return m_font;
}
void TagAttribute::setFont(const QString &font)
{
    m_font = font;
}
int TagAttribute::priority() const
{
    return m_priority;
}
void TagAttribute::setPriority(int priority)
{
    m_priority = priority;
}

} // namespace Ombrel
