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
        return palette.brush(QPalette::Disabled, m_set == View ? QPalette::Text : QPalette::WindowText);
    case ActiveText:
        return palette.brush(m_group, QPalette::Highlight);
    case NormalText:
        break;
    }
    return palette.brush(m_group, m_set == View ? QPalette::Text : QPalette::WindowText);
}
