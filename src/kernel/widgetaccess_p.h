#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace Travik
{
// Makes Tab visit the stops below each segment one segment after the other,
// in the order given; within a segment the stops keep their order. The
// first stop stays where it is in the window's chain, the others follow it.
// Tab stops at a widget with a focus proxy too, where the widget is in the
// chain, and goes on from the proxy: a widget anywhere in the window whose
// focus proxy inside it is one of the stops is moved before the first
// widget inside it. Where that is not its proxy, the widget must not have
// one (a tab widget whose tab bar comes after its page).
// Widgets made later join a window's chain at its end, whatever their place
// on the screen: whoever adds them calls this again.
void chainTabOrder(const QList<QWidget *> &segments);

// Ctrl+Tab and Ctrl+Shift+Tab move the focus on from a text editor that
// keeps Tab for itself, as Tab and Shift+Tab do elsewhere.
void letCtrlTabLeave(QWidget *editor);

// An icon-only button: the theme's icon, or the fallback text where the
// theme (or a missing theme) has no such icon, and the tooltip either way,
// so that the button is never blank nor unexplained.
void setThemeIcon(QAbstractButton *button, const QString &iconName, const QString &fallbackText, const QString &toolTip);

// A push button that setThemeIcon gave a short fallback text is made no
// wider than it is tall, as it is with its icon: the style would give it
// the width of a text button.
void keepFallbackButtonSquare(QPushButton *button);

// The property that says what a field of a row holds ("header name"), for
// nameRowFields.
inline constexpr char fieldRoleProperty[] = "travikFieldRole";

// Gives every field below part (what Tab stops at, buttons aside) the
// accessible name "<row> <role>", such as "Rule 2 value": the role is the
// fieldRoleProperty of the field or of the nearest widget above it within
// part, else "value". Screen readers then tell which row a field is in.
void nameRowFields(QWidget *part, const QString &row);
}
