#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QBrush>
#include <QPalette>

// Colours with a meaning (negative, positive, neutral text), derived from the
// application palette: this layer has no colour-scheme files.
class ZVWIDGETS_EXPORT ZvColorScheme
{
public:
    enum ColorSet {
        View,
        Window,
        Button,
        Selection,
        Tooltip,
    };
    enum ForegroundRole {
        NormalText,
        InactiveText,
        ActiveText,
        LinkText,
        VisitedText,
        NegativeText,
        NeutralText,
        PositiveText,
    };

    enum BackgroundRole {
        NormalBackground,
        AlternateBackground,
        ActiveBackground,
        LinkBackground,
        VisitedBackground,
        NegativeBackground,
        NeutralBackground,
        PositiveBackground,
    };

    explicit ZvColorScheme(QPalette::ColorGroup group = QPalette::Normal, ColorSet set = View);

    QBrush foreground(ForegroundRole role = NormalText) const;
    QBrush background(BackgroundRole role = NormalBackground) const;

private:
    QPalette::ColorGroup m_group;
    ColorSet m_set;
};

// A colour-scheme brush for every state of a widget: brush(palette) gives the
// brush of the palette's current colour group.
class ZVWIDGETS_EXPORT ZvStatefulBrush
{
public:
    ZvStatefulBrush(ZvColorScheme::ColorSet set, ZvColorScheme::BackgroundRole role);
    ZvStatefulBrush(ZvColorScheme::ColorSet set, ZvColorScheme::ForegroundRole role);

    QBrush brush(const QPalette &palette) const;

private:
    ZvColorScheme::ColorSet m_set;
    int m_role;
    bool m_background;
};
