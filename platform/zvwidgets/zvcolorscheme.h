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

    explicit ZvColorScheme(QPalette::ColorGroup group = QPalette::Normal, ColorSet set = View);

    QBrush foreground(ForegroundRole role = NormalText) const;

private:
    QPalette::ColorGroup m_group;
    ColorSet m_set;
};
