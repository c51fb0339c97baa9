/*
 * Offers a fixed choice of one language definition and two themes, a light and a dark one. Lookups
 * compare names exactly and answer an unknown name with a default constructed value, whose empty
 * name makes isValid() false. Callers have to check that, as a failed lookup is reported in no
 * other way.
 */
#include "zvsyntaxhighlighting/repository.h"

using namespace ZvSyntaxHighlighting;

namespace
{
// A function-local static is built on first use, so the name is ready even for code that runs
// during static initialisation.
const QString &sieveName()
{
    static const QString name = QStringLiteral("Sieve");
    return name;
}
const QString &lightName()
{
    static const QString name = QStringLiteral("Default");
    return name;
}
const QString &darkName()
{
    static const QString name = QStringLiteral("Breeze Dark");
    return name;
}
}

Definition::Definition(const QString &name)
    : m_name(name)
{
}

bool Definition::isValid() const
{
    return !m_name.isEmpty();
}

QString Definition::name() const
{
    return m_name;
}

Theme::Theme(const QString &name, bool dark)
    : m_name(name)
    , m_dark(dark)
{
}

bool Theme::isValid() const
{
    return !m_name.isEmpty();
}

QString Theme::name() const
{
    return m_name;
}

bool Theme::isDark() const
{
    return m_dark;
}

QColor Theme::textColor(TextStyle style) const
{
    // The returned colour is itself invalid, which QColor::isValid() reveals.
    if (!isValid()) {
        return {};
    }
    // Light colours on a dark background, dark ones on a light background,
    // each pair with the same hue so that a script reads alike in both.
    switch (style) {
    case Normal:
        return m_dark ? QColor(0xcf, 0xcf, 0xc2) : QColor(0x1f, 0x1c, 0x1b);
    case Keyword:
        return m_dark ? QColor(0x7f, 0xb7, 0xff) : QColor(0x1b, 0x4f, 0xa8);
    case Attribute:
        return m_dark ? QColor(0x27, 0xc9, 0xb0) : QColor(0x0a, 0x76, 0x68);
    case String:
        return m_dark ? QColor(0xf4, 0x4f, 0x4f) : QColor(0xbf, 0x03, 0x03);
    case DecVal:
        return m_dark ? QColor(0xf6, 0x74, 0x00) : QColor(0xb0, 0x80, 0x00);
    case Comment:
        return m_dark ? QColor(0x7a, 0x7c, 0x7d) : QColor(0x89, 0x88, 0x87);
    }
    // Reached only by a value outside the enum. Without a default label the compiler can warn when
    // a new style has no colours here.
    return {};
}

QColor Theme::backgroundColor() const
{
    if (!isValid()) {
        return {};
    }
    return m_dark ? QColor(0x23, 0x26, 0x29) : QColor(0xff, 0xff, 0xff);
}

Definition Repository::definitionForName(const QString &name) const
{
    // The match is case-sensitive: "Sieve" is found, "sieve" gives an invalid definition.
    if (name == sieveName()) {
        return Definition(sieveName());
    }
    return {};
}

Theme Repository::defaultTheme(DefaultTheme type) const
{
    return type == DarkTheme ? Theme(darkName(), true) : Theme(lightName(), false);
}

// Going through defaultTheme() keeps each name tied to its dark flag. The name() of either
// built-in theme, passed back in here, yields the same theme again.
Theme Repository::theme(const QString &name) const
{
    if (name == lightName()) {
        return defaultTheme(LightTheme);
    }
    if (name == darkName()) {
        return defaultTheme(DarkTheme);
    }
    return {};
}
