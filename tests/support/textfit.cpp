/*
 * Finds texts in a shown widget tree that do not fit their widgets. unreadableTexts() checks
 * platform and style, shows a hidden window if needed, and passes root and its visible descendants
 * in the same window to problemOf(). That chooses a check by widget type and yields the text
 * together with a problem, where an empty problem means the widget passes. Labels and tool buttons
 * are compared with the size they ask for; the other checks fill a style option as for painting,
 * ask the style for the room inside, and compare it with text plus icon. describe() turns a
 * problem into one entry.
 */
#include "support/textfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

namespace
{
// The text as drawn: a single '&' marks a mnemonic and is not shown.
QString withoutMnemonic(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character as it is: "&Open" gives "Open" and "A &&
        // B" gives "A & B". An '&' at the very end has nothing to mark and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown.append(text.at(i));
    }
    return shown;
}

// Lines are measured one by one, since a text with line breaks needs the width of its widest line,
// not of their sum.
int textWidth(const QWidget *widget, const QString &text)
{
    int widest = 0;
    const QStringList lines = withoutMnemonic(text).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        widest = qMax(widest, widget->fontMetrics().horizontalAdvance(line));
    }
    return widest;
}

// An icon 16 pixels wide counts as 20, a null icon as 0.
int iconWidth(const QIcon &icon, const QSize &iconSize)
{
    // The styles leave four pixels between an icon and its text.
    return icon.isNull() ? 0 : iconSize.width() + 4;
}

// Builds an entry such as: QPushButton#ok in QDialog "Save": needs 60 pixels, has 40 (50x24). The
// last pair is the widget's current size; the object name and the parent are left out when there
// are none.
QString describe(const QWidget *widget, const QString &text, const QString &problem)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('#') + widget->objectName();
    }
    if (const QWidget *parent = widget->parentWidget()) {
        name += QLatin1String(" in ") + QString::fromLatin1(parent->metaObject()->className());
    }
    return QStringLiteral("%1 \"%2\": %3 (%4x%5)").arg(name, text, problem).arg(widget->width()).arg(widget->height());
}

// The width the label needs beside the height it needs at its width.
QString labelProblem(const QLabel *label)
{
    if (label->text().isEmpty()) {
        return {};
    }
    // A wrapping label adapts its lines to the width it has, so lack of room shows up as missing
    // height. Without wrapping, both dimensions of the size hint must fit.
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        return needed > label->height() ? QStringLiteral("needs %1 pixels of height").arg(needed) : QString();
    }
    const QSize needed = label->sizeHint();
    if (needed.width() > label->width() || needed.height() > label->height()) {
        return QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height());
    }
    return {};
}

QString pushButtonProblem(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // The features are set before the style is asked for the contents rectangle, because a style
    // may reserve room according to them.
    if (button->isDefault() || button->autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    if (button->menu()) {
        option.features |= QStyleOptionButton::HasMenu;
    }
    if (button->isFlat()) {
        option.features |= QStyleOptionButton::Flat;
    }
    const QStyle *style = button->style();
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int needed = textWidth(button, option.text) + iconWidth(option.icon, option.iconSize);
    // The menu arrow shares the contents rectangle with the text, so its width is added to what is
    // needed. A text of 50, an icon of 16 plus its gap of 4 and an indicator of 12 need 82 pixels.
    if (button->menu()) {
        needed += style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    }
    return needed > contents.width() ? QStringLiteral("needs %1 pixels, has %2").arg(needed).arg(contents.width()) : QString();
}

// Serves check boxes and radio buttons alike; contentsElement names the area beside the indicator,
// where text and icon go.
QString checkableProblem(const QAbstractButton *button, QStyle::SubElement contentsElement)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(contentsElement, &option, button);
    const int needed = textWidth(button, option.text) + iconWidth(option.icon, option.iconSize);
    // A check box's contents rectangle may end beyond the widget.
    const int available = qMin(contents.right(), button->width() - 1) - contents.left() + 1;
    // QRect::right() is the last pixel inside, hence the -1 and +1 in the calculation. Contents
    // from 20 to 119 in a button 100 pixels wide leave min(119, 99) - 20 + 1 = 80.
    return needed > available ? QStringLiteral("needs %1 pixels, has %2").arg(needed).arg(available) : QString();
}

QString toolButtonProblem(const QToolButton *button)
{
    // An icon-only button without an icon falls back to showing its text, so it is measured too. A
    // button with an arrow passes unmeasured.
    const bool textShown = button->toolButtonStyle() != Qt::ToolButtonIconOnly || button->icon().isNull();
    if (!textShown || button->arrowType() != Qt::NoArrow) {
        return {};
    }
    const int needed = button->sizeHint().width();
    return needed > button->width() ? QStringLiteral("needs %1 pixels").arg(needed) : QString();
}

QString comboProblem(const QComboBox *combo)
{
    // An editable combo box is a line edit with a list: a long text in it
    // scrolls, as in any line edit.
    if (combo->isEditable()) {
        return {};
    }
    // Only the current entry is measured; longer entries in the list are not looked at.
    const QString text = combo->currentText();
    if (text.isEmpty()) {
        return {};
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = text;
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    option.subControls = QStyle::SC_All;
    // The edit field is the area left for the text beside the drop-down arrow. A field 90 pixels
    // wide offers 88, too few for a text of 70 with a 16 pixel icon, which needs 90.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // The label is drawn one pixel in from each side of the edit field.
    const int available = field.width() - 2;
    const int needed = textWidth(combo, text) + iconWidth(option.currentIcon, option.iconSize);
    return needed > available ? QStringLiteral("needs %1 pixels, has %2").arg(needed).arg(available) : QString();
}

// An arrow on a tool button counts as content. A check box without text or icon is blank, even
// though its indicator is drawn.
bool blank(const QAbstractButton *button)
{
    if (!button->text().isEmpty() || !button->icon().isNull()) {
        return false;
    }
    const auto *toolButton = qobject_cast<const QToolButton *>(button);
    return !toolButton || toolButton->arrowType() == Qt::NoArrow;
}

// Buttons that Qt paints itself, without text or icon: the tab bar's close
// buttons.
bool paintsItself(const QAbstractButton *button)
{
    // Compares the class name, since the tab bar's button class is internal to Qt and cannot be
    // named in a cast.
    return qstrcmp(button->metaObject()->className(), "CloseButton") == 0;
}

// Fills text before checking, so that the caller can quote it. Widgets of other types yield no
// problem and leave text untouched.
QString problemOf(const QWidget *widget, QString &text)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        text = label->text();
        return labelProblem(label);
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        text = combo->currentText();
        return comboProblem(combo);
    }
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button || paintsItself(button)) {
        return {};
    }
    text = button->text();
    // Must come before the test for an empty text, which would otherwise let a blank button pass.
    // After it, an empty text means that an icon or arrow is shown.
    if (blank(button)) {
        return QStringLiteral("shows neither text nor icon");
    }
    if (text.isEmpty()) {
        return {};
    }
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        return pushButtonProblem(push);
    }
    if (const auto *check = qobject_cast<const QCheckBox *>(button)) {
        return checkableProblem(check, QStyle::SE_CheckBoxContents);
    }
    if (const auto *radio = qobject_cast<const QRadioButton *>(button)) {
        return checkableProblem(radio, QStyle::SE_RadioButtonContents);
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
        return toolButtonProblem(tool);
    }
    return {};
}
}

QStringList TravikTest::unreadableTexts(QWidget *root)
{
    QStringList problems;
    // A wrong platform or style is returned as a problem, so the calling test fails instead of
    // passing without a measurement.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")
        || QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        problems.append(QStringLiteral("the text check runs only offscreen with the Fusion style, not on %1 with %2")
                            .arg(QGuiApplication::platformName(), QApplication::style()->name()));
        return problems;
    }
    if (!root) {
        problems.append(QStringLiteral("the text check needs a widget"));
        return problems;
    }
    // A window that was only grabbed is shown at its size for the check.
    const bool shownHere = !root->isVisible() && root->isWindow();
    // The window must be exposed before measuring, since showing it is what applies its layout and
    // gives the children their sizes.
    if (shownHere) {
        root->show();
        if (!QTest::qWaitForWindowExposed(root)) {
            problems.append(QStringLiteral("the widget could not be shown"));
            return problems;
        }
    }
    // Reached by a hidden root that is not a window: it cannot be shown by itself here.
    if (!root->isVisible()) {
        problems.append(QStringLiteral("the text check needs a shown widget"));
        return problems;
    }
    // findChildren() returns descendants without root, so root is put in first.
    QList<const QWidget *> widgets{root};
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (const QWidget *child : children) {
        widgets.append(child);
    }
    for (const QWidget *widget : std::as_const(widgets)) {
        // isVisible() is also false below a hidden ancestor, such as a page of a stacked widget
        // that is not current. Dialogs and menus owned by root are windows of their own and are
        // left out.
        if (!widget->isVisible() || (widget != root && widget->window() != root->window())) {
            continue;
        }
        QString text;
        const QString problem = problemOf(widget, text);
        if (!problem.isEmpty()) {
            problems.append(describe(widget, text, problem));
        }
    }
    // Undoes only a show made by this call; a window that was already visible stays so.
    if (shownHere) {
        root->hide();
    }
    return problems;
}
