#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace TravikTest
{
// What a screen reader announces as the name of the widget: its accessible
// name, the text of a label whose buddy it is, a button's text.
inline QString spokenName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// What a screen reader is told the control is for, apart from what it
// holds. On Linux Qt gives a combo box its current text as its name (its
// accessible name only while that text is empty), so what the combo box is
// for reaches a reader only through a label that names it: the text of the
// label relations, as the accessibility bridge hands them on. Its accessible
// name does not count there: no reader on Linux is told it.
inline QString controlName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible) {
        return {};
    }
    const auto labels = accessible->relations(QAccessible::Label);
    const QString labelled = labels.isEmpty() ? QString() : labels.constFirst().first->text(QAccessible::Name);
    if (accessible->role() == QAccessible::ComboBox) {
        return labelled;
    }
    const QString name = accessible->text(QAccessible::Name);
    if (name.isEmpty() || name != accessible->text(QAccessible::Value)) {
        return name;
    }
    return widget->accessibleName().isEmpty() ? labelled : widget->accessibleName();
}

// A name says what the control holds only with a word in it: "?" or "…"
// alone does not.
inline bool nameHasAWord(const QString &name)
{
    for (const QChar c : name) {
        if (c.isLetterOrNumber()) {
            return true;
        }
    }
    return false;
}

// The controls of the widget's window that take the focus (by Tab or by a
// click; one that a focus proxy stands for is reached through the proxy)
// and whose name does not tell a screen reader what they hold: none, one
// without a word, or one that another control shown beside it has too (the
// buttons of a list's rows that do not say which row they are in). Hidden
// and disabled controls count too, so that every page of a tab widget or a
// stack is checked at once; widgets of other windows (popups) do not.
inline QStringList unnamedControls(const QWidget *widget)
{
    QStringList problems;
    QWidget *window = widget->window();
    QHash<QString, QList<QWidget *>> shownByName;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // A label's name is the text it shows; a control hidden for good
        // (not a page of a stack that is not shown) is never reached.
        const bool hiddenItself = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->testAttribute(Qt::WA_WState_Hidden)
            && !qobject_cast<QStackedWidget *>(child->parentWidget());
        if (child->focusPolicy() == Qt::NoFocus || child->focusProxy() || child->window() != window || hiddenItself
            || qobject_cast<QLabel *>(child)) {
            continue;
        }
        const QString name = controlName(child);
        QString described = QString::fromLatin1(child->metaObject()->className());
        if (!child->objectName().isEmpty()) {
            described += QLatin1Char('#') + child->objectName();
        }
        for (QWidget *holder = child->parentWidget(); holder && holder != window; holder = holder->parentWidget()) {
            if (!holder->objectName().isEmpty()) {
                described += QLatin1String(" in ") + holder->objectName();
                break;
            }
        }
        if (name.trimmed().isEmpty()) {
            problems.append(QStringLiteral("%1 has no name").arg(described));
        } else if (!nameHasAWord(name)) {
            problems.append(QStringLiteral("%1 is named only \"%2\"").arg(described, name));
        } else if (name.trimmed().endsWith(QLatin1Char(':'))) {
            // A label's colon read aloud says nothing about the control.
            problems.append(QStringLiteral("%1 is named \"%2\", with the colon of a label").arg(described, name));
        } else if (child->isVisibleTo(window)) {
            shownByName[name].append(child);
        }
    }
    for (auto it = shownByName.cbegin(); it != shownByName.cend(); ++it) {
        if (it.value().size() > 1) {
            problems.append(QStringLiteral("%1 controls are named \"%2\"").arg(it.value().size()).arg(it.key()));
        }
    }
    problems.sort();
    return problems;
}
}

// Fails the current test slot unless every control of the widget's window
// that takes the focus has a name of its own for a screen reader.
#define TRAVIK_VERIFY_CONTROLS_NAMED(widget)                                                                           \
    do {                                                                                                               \
        const QStringList travikUnnamed = TravikTest::unnamedControls(widget);                                         \
        QVERIFY2(travikUnnamed.isEmpty(), qPrintable(travikUnnamed.join(QLatin1Char('\n'))));                          \
    } while (false)
