#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace TravikTest
{
// The widgets at which Tab stops in the widget's window, in the order Tab
// visits them from the window on. Hidden and disabled ones are listed too,
// so that the order of a page or a button can be checked before it is shown
// or enabled; a widget that a focus proxy stands for is reached through the
// proxy, as Tab does.
inline QList<QWidget *> tabStops(const QWidget *widget)
{
    QList<QWidget *> stops;
    QSet<QWidget *> seen;
    QWidget *window = widget->window();
    for (QWidget *next = window->nextInFocusChain(); next && next != window && !seen.contains(next); next = next->nextInFocusChain()) {
        seen.insert(next);
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !next->focusProxy()) {
            stops.append(next);
        }
    }
    return stops;
}

// The tab stops named by region (regionOf gives an empty name for a stop to
// leave out), neighbours of one region folded into one: "list rule0 rule1".
inline QString tabRegions(const QWidget *widget, const std::function<QString(QWidget *)> &regionOf)
{
    QStringList regions;
    for (QWidget *stop : tabStops(widget)) {
        const QString region = regionOf(stop);
        if (!region.isEmpty() && (regions.isEmpty() || regions.constLast() != region)) {
            regions.append(region);
        }
    }
    return regions.join(QLatin1Char(' '));
}
}
