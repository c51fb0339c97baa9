/*
 * Turns a colour role into a brush. Negative, neutral and positive roles have fixed colours, while
 * the rest are looked up in the application palette on each call, so a changed palette shows at
 * the next call. ZvStatefulBrush stores just a set and a role and builds a scheme for the current
 * colour group when asked.
 */
#include "zvwidgets/zvcolorscheme.h"

#include <QGuiApplication>

ZvColorScheme::ZvColorScheme(QPalette::ColorGroup group, ColorSet set)
    : m_group(group)
    , m_set(set)
{
}

QBrush ZvColorScheme::foreground(ForegroundRole role) const
{
    const QPalette palette = QGuiApplication::palette();
    switch (role) {
    // The three fixed text colours depend on neither the group nor the set.
    case NegativeText:
        return QBrush(QColor(0xda, 0x44, 0x53));
    case NeutralText:
        return QBrush(QColor(0xf6, 0x74, 0x00));
    case PositiveText:
        return QBrush(QColor(0x27, 0xae, 0x60));
    case LinkText:
        return palette.brush(m_group, QPalette::Link);
    case VisitedText:
        return palette.brush(m_group, QPalette::LinkVisited);
    case InactiveText:
        // Takes the disabled group whatever group the scheme was made for.
        return palette.brush(QPalette::Disabled, m_set == View ? QPalette::Text : QPalette::WindowText);
    case ActiveText:
        return palette.brush(m_group, QPalette::Highlight);
    case NormalText:
        break;
    }
    // Also answers for a value outside the enum. View is the only set told apart; the others share
    // the window colours.
    return palette.brush(m_group, m_set == View ? QPalette::Text : QPalette::WindowText);
}

QBrush ZvColorScheme::background(BackgroundRole role) const
{
    const QPalette palette = QGuiApplication::palette();
    switch (role) {
    case NegativeBackground:
        return QBrush(QColor(0xf7, 0xd5, 0xd8));
    case NeutralBackground:
        return QBrush(QColor(0xfd, 0xe6, 0xcc));
    case PositiveBackground:
        return QBrush(QColor(0xd4, 0xef, 0xdf));
    case AlternateBackground:
        return palette.brush(m_group, QPalette::AlternateBase);
    case ActiveBackground:
    case LinkBackground:
    case VisitedBackground:
        return palette.brush(m_group, QPalette::Highlight);
    case NormalBackground:
        break;
    }
    return palette.brush(m_group, m_set == View ? QPalette::Base : QPalette::Window);
}

// The role is kept as an int, and m_background tells which enum to cast it back to: 1 is
// AlternateBackground in one and InactiveText in the other.
ZvStatefulBrush::ZvStatefulBrush(ZvColorScheme::ColorSet set, ZvColorScheme::BackgroundRole role)
    : m_set(set)
    , m_role(role)
    , m_background(true)
{
}

ZvStatefulBrush::ZvStatefulBrush(ZvColorScheme::ColorSet set, ZvColorScheme::ForegroundRole role)
    : m_set(set)
    , m_role(role)
    , m_background(false)
{
}

QBrush ZvStatefulBrush::brush(const QPalette &palette) const
{
    // Only the colour group comes from the palette passed in.
    const ZvColorScheme scheme(palette.currentColorGroup(), m_set);
    return m_background ? scheme.background(ZvColorScheme::BackgroundRole(m_role))
                        : scheme.foreground(ZvColorScheme::ForegroundRole(m_role));
}
