#pragma once

#include "support/accessiblenames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>

namespace TravikTest
{
// Tab stops at the widget itself: a widget that a focus proxy stands for
// is reached through the proxy.
inline bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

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
        if (isTabStop(next)) {
            stops.append(next);
        }
    }
    return stops;
}

// The widgets named by region (regionOf gives an empty name for a widget
// to leave out), neighbours of one region folded into one: "list rule0
// rule1". Given the widgets Tab visits from the window's focus widget round
// to it, the regions pressing Tab goes through.
inline QString visitedRegions(const QList<QWidget *> &visited, const std::function<QString(QWidget *)> &regionOf)
{
    QStringList regions;
    for (QWidget *widget : visited) {
        const QString region = regionOf(widget);
        if (!region.isEmpty() && (regions.isEmpty() || regions.constLast() != region)) {
            regions.append(region);
        }
    }
    return regions.join(QLatin1Char(' '));
}

// The tab stops of the declared order named by region (see visitedRegions).
inline QString tabRegions(const QWidget *widget, const std::function<QString(QWidget *)> &regionOf)
{
    return visitedRegions(tabStops(widget), regionOf);
}

// What pressing Tab and Shift+Tab does in a shown, active window.
struct TabWalk {
    // The widgets that got the focus press after press, from the focus
    // widget the window had until the focus came back to it.
    QList<QWidget *> forward;
    QList<QWidget *> backward;
    // Where the walks went wrong: a control reached twice, a press that
    // kept the focus where it was, a control never reached, a backward
    // walk that is not the forward one reversed, a control without a name
    // of its own.
    QStringList problems;
};

inline QString tabName(const QWidget *widget)
{
    if (!widget) {
        return QStringLiteral("nothing");
    }
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('#') + widget->objectName();
    }
    if (!widget->accessibleName().isEmpty()) {
        name += QLatin1String(" \"") + widget->accessibleName() + QLatin1Char('"');
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty()) {
        name += QLatin1String(" \"") + button->text() + QLatin1Char('"');
    }
    return name;
}

// Tab (forward) or Shift+Tab pressed again and again; Ctrl is held in the
// widgets that keep Tab for themselves.
inline QList<QWidget *> pressTabs(QWidget *window, bool forward, const QList<QWidget *> &keepingTab, QStringList &problems)
{
    QList<QWidget *> visited;
    QWidget *start = QApplication::focusWidget();
    if (!start || start->window() != window) {
        problems.append(QStringLiteral("the window has no focus widget"));
        return visited;
    }
    QWidget *current = start;
    // More presses than the window has widgets cannot be one round.
    const qsizetype limit = window->findChildren<QWidget *>().size() + 1;
    for (qsizetype press = 0; press < limit; ++press) {
        const Qt::KeyboardModifiers ctrl = keepingTab.contains(current) ? Qt::ControlModifier : Qt::NoModifier;
        if (forward) {
            QTest::keyClick(current, Qt::Key_Tab, ctrl);
        } else {
            QTest::keyClick(current, Qt::Key_Backtab, ctrl | Qt::ShiftModifier);
        }
        QWidget *next = QApplication::focusWidget();
        if (next == current) {
            problems.append(QStringLiteral("%1 keeps the focus on %2").arg(forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"), tabName(next)));
            return visited;
        }
        visited.append(next);
        if (!next || next == start) {
            return visited;
        }
        if (visited.count(next) > 1) {
            problems.append(QStringLiteral("%1 reaches %2 twice").arg(forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"), tabName(next)));
            return visited;
        }
        current = next;
    }
    problems.append(QStringLiteral("Tab never comes back to %1").arg(tabName(start)));
    return visited;
}

// Presses Tab round the window from its focus widget, then Shift+Tab, with
// Ctrl held in the widgets that keep Tab for themselves. Every visible,
// enabled widget that takes the focus by Tab must be reached once, and
// every control that takes the focus must have a name of its own (see
// unnamedControls).
inline TabWalk walkTabs(QWidget *window, const QList<QWidget *> &keepingTab = {})
{
    TabWalk walk;
    if (!window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) {
            walk.problems.append(QStringLiteral("the window could not be made active"));
            return walk;
        }
    }
    walk.forward = pressTabs(window, true, keepingTab, walk.problems);
    walk.backward = pressTabs(window, false, keepingTab, walk.problems);
    // What Tab reaches, a screen reader names: every window whose Tab is
    // walked has its controls' names checked too.
    const QStringList unnamed = unnamedControls(window);
    if (!walk.problems.isEmpty()) {
        walk.problems += unnamed;
        return walk;
    }
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *widget : children) {
        if (isTabStop(widget) && widget->isVisible() && widget->isEnabled() && widget->window() == window && !walk.forward.contains(widget)) {
            walk.problems.append(QStringLiteral("Tab never reaches %1").arg(tabName(widget)));
        }
    }
    QList<QWidget *> reversed(walk.forward.crbegin(), walk.forward.crend());
    // Both walks end where they began; the rest is one order read both ways.
    reversed.removeFirst();
    reversed.append(walk.forward.constLast());
    if (reversed != walk.backward) {
        QStringList forwardNames;
        QStringList backwardNames;
        for (QWidget *widget : std::as_const(walk.forward)) {
            forwardNames.append(tabName(widget));
        }
        for (QWidget *widget : std::as_const(walk.backward)) {
            backwardNames.append(tabName(widget));
        }
        walk.problems.append(QStringLiteral("Shift+Tab does not go back the way Tab came:\nTab: %1\nShift+Tab: %2")
                                 .arg(forwardNames.join(QLatin1String(", ")), backwardNames.join(QLatin1String(", "))));
    }
    walk.problems += unnamed;
    return walk;
}

// Tab steps that go back up, or to the left within a row, on the screen: a
// window whose Tab follows the screen has one, from its last control to its
// first.
inline QStringList stepsAgainstTheScreen(const QList<QWidget *> &cycle)
{
    QStringList steps;
    const auto rectOf = [](const QWidget *widget) {
        return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    };
    for (qsizetype i = 0; i < cycle.size(); ++i) {
        const QWidget *from = cycle.at(i);
        const QWidget *to = cycle.at((i + 1) % cycle.size());
        const QRect a = rectOf(from);
        const QRect b = rectOf(to);
        // Controls side by side or one inside the other are read from the
        // left; others from the top.
        const bool sameRow = b.top() <= a.bottom() && a.top() <= b.bottom();
        const bool before = sameRow ? b.left() < a.left() : b.top() < a.top();
        if (before) {
            steps.append(tabName(from) + QLatin1String(" -> ") + tabName(to));
        }
    }
    return steps;
}

// What is wrong with Tab in a shown window whose Tab order is its screen
// order: the walk's problems and the steps against the screen beyond the
// one from the last control to the first.
inline QStringList tabRoundProblems(QWidget *window, const QList<QWidget *> &keepingTab = {})
{
    const TabWalk walk = walkTabs(window, keepingTab);
    QStringList problems = walk.problems;
    const QStringList against = stepsAgainstTheScreen(walk.forward);
    if (problems.isEmpty() && against.size() > 1) {
        problems.append(QStringLiteral("Tab goes against the screen more than once: ") + against.join(QLatin1String("; ")));
    }
    return problems;
}
}

// Fails the current test slot unless Tab and Shift+Tab go round the shown
// window in screen order.
#define TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(window, ...)                                                               \
    do {                                                                                                               \
        const QStringList travikTabProblems = TravikTest::tabRoundProblems(window, ##__VA_ARGS__);                    \
        QVERIFY2(travikTabProblems.isEmpty(), qPrintable(travikTabProblems.join(QLatin1Char('\n'))));                 \
    } while (false)
