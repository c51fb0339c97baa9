#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QFormLayout;
class QLabel;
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
// part, else "value"; a button gets "<row>: <tooltip>", such as "Rule 2:
// Remove this rule". Screen readers then tell which row a control is in.
// A combo box, which Linux announces by its current text, is named through
// a hidden label whose buddy it is, unless a label of its own names it.
void nameRowFields(QWidget *part, const QString &row);

// Names for a screen reader what a field holds: the field, where it takes
// the focus itself, and every control inside it that does get the name; a
// button inside it gets "<name>: <tooltip>" (its text without a tooltip),
// so that the "…" beside a line says which line it serves. A label names
// only the very widget that is its buddy, not the line edit inside a field
// made of several widgets. A combo box is named as nameRowFields names it.
void nameField(QWidget *field, const QString &name);

// A label's or a check box's text as a name: without its mnemonic ("&&"
// stays one "&") and without the colon that ends a form's label.
QString plainLabelText(const QString &text);

// Makes the field the buddy of the label beside it and names the field
// after the label's text, without its mnemonic and colon (see nameField).
void labelField(QLabel *label, QWidget *field);

// labelField for every row of the form that has a label and a field; a
// check box or radio button as the field keeps its own text as its name.
void labelFormFields(QFormLayout *form);
}
