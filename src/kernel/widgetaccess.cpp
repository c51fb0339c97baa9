#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace
{
// Turns the Ctrl+Tab and Ctrl+Shift+Tab presses of one widget into the
// plain ones, given to its parent, which moves the focus on from it.
class CtrlTabLeaver : public QObject
{
public:
    explicit CtrlTabLeaver(QWidget *editor)
        : QObject(editor)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        auto *editor = qobject_cast<QWidget *>(watched);
        if (!key || !editor || !editor->parentWidget()) {
            return QObject::eventFilter(watched, event);
        }
        auto *press = static_cast<QKeyEvent *>(event);
        const bool tab = press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab;
        if (!tab || !press->modifiers().testFlag(Qt::ControlModifier)) {
            return QObject::eventFilter(watched, event);
        }
        // Accepting the override keeps the press from window shortcuts.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            const bool backwards = press->key() == Qt::Key_Backtab || press->modifiers().testFlag(Qt::ShiftModifier);
            QKeyEvent plain(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::sendEvent(editor->parentWidget(), &plain);
        }
        return true;
    }
};

// The widgets Tab stops at: those a focus proxy stands for are reached
// through the proxy.
bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

// The hidden label that carries the name of a combo box no label of the
// window names.
constexpr auto kReaderLabelName = "travikReaderLabel";

// On Linux Qt announces a combo box by its current text, and its accessible
// name only while that text is empty; what the combo box is for reaches a
// screen reader through a label whose buddy it is. A combo box that no label
// of its own names gets a hidden one with the name; a later name replaces
// its text (rows are numbered again when one is removed).
void labelComboBox(QWidget *control, const QString &name)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    QWidget *parent = combo ? combo->parentWidget() : nullptr;
    if (!parent) {
        return;
    }
    QLabel *own = nullptr;
    for (QObject *child : parent->children()) {
        auto *label = qobject_cast<QLabel *>(child);
        if (!label || label->buddy() != combo) {
            continue;
        }
        if (label->objectName() != QLatin1String(kReaderLabelName)) {
            return;
        }
        own = label;
    }
    if (!own) {
        own = new QLabel(parent);
        own->setObjectName(QLatin1String(kReaderLabelName));
        own->setTextFormat(Qt::PlainText);
        own->hide();
        own->setBuddy(combo);
    }
    // A single '&' would make the next letter a shortcut to the combo box.
    own->setText(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")));
}

// A button's name beside what it serves: "<owner>: <tooltip>", the
// tooltip saying what the button does where its text ("…", "+") or icon
// alone does not.
QString buttonName(const QAbstractButton *button, const QString &owner)
{
    QString what = button->toolTip();
    if (Qt::mightBeRichText(what)) {
        what = QTextDocumentFragment::fromHtml(what).toPlainText();
    }
    if (what.isEmpty()) {
        what = Travik::plainLabelText(button->text());
    }
    if (what.isEmpty()) {
        return owner;
    }
    return zvTrc("@info accessible name of a button: what it belongs to, then what it does", "%1: %2").arg(owner, what);
}
}

void Travik::chainTabOrder(const QList<QWidget *> &segments)
{
    QWidget *window = nullptr;
    for (QWidget *segment : segments) {
        if (segment) {
            window = segment->window();
            break;
        }
    }
    if (!window) {
        return;
    }
    QList<QWidget *> chain;
    QSet<QWidget *> seen;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window && !seen.contains(widget);
         widget = widget->nextInFocusChain()) {
        seen.insert(widget);
        chain.append(widget);
    }
    QList<QWidget *> stops;
    QSet<QWidget *> taken;
    for (QWidget *segment : segments) {
        if (!segment) {
            continue;
        }
        for (QWidget *widget : std::as_const(chain)) {
            if ((widget == segment || segment->isAncestorOf(widget)) && isTabStop(widget) && !taken.contains(widget)) {
                taken.insert(widget);
                stops.append(widget);
            }
        }
    }
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
    }
    // Tab also stops at a widget that has a focus proxy, wherever that
    // widget is in the chain, and goes on from its proxy: it must come right
    // before its proxy, where Tab passes it on as if it were not there. Qt
    // puts a widget that is given a focus proxy inside it right before its
    // first child; the widgets between it and its proxy are put in place
    // first the same way, each for a moment. Outer widgets of nested proxies
    // go last, so that they end up before the inner ones.
    QList<QPair<int, QWidget *>> proxied;
    for (QWidget *widget : std::as_const(chain)) {
        int depth = 0;
        QWidget *proxy = widget;
        while (proxy->focusProxy()) {
            proxy = proxy->focusProxy();
            ++depth;
        }
        if (depth > 0 && taken.contains(proxy) && widget->isAncestorOf(widget->focusProxy())) {
            proxied.append({depth, widget});
        }
    }
    std::stable_sort(proxied.begin(), proxied.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    for (const auto &entry : std::as_const(proxied)) {
        QWidget *widget = entry.second;
        QWidget *proxy = widget->focusProxy();
        for (QWidget *between = proxy->parentWidget(); between && between != widget; between = between->parentWidget()) {
            if (!between->focusProxy()) {
                between->setFocusProxy(proxy);
                between->setFocusProxy(nullptr);
            }
        }
        widget->setFocusProxy(proxy);
    }
}

void Travik::letCtrlTabLeave(QWidget *editor)
{
    new CtrlTabLeaver(editor);
}

void Travik::setThemeIcon(QAbstractButton *button, const QString &iconName, const QString &fallbackText, const QString &toolTip)
{
    const QIcon icon = QIcon::fromTheme(iconName);
    button->setIcon(icon);
    button->setText(icon.isNull() ? fallbackText : QString());
    button->setToolTip(toolTip);
}

void Travik::keepFallbackButtonSquare(QPushButton *button)
{
    if (!button->icon().isNull()) {
        return;
    }
    // The text must fit where the style draws a square button's contents:
    // the margin of a text button is room it would like, not room the text
    // needs ("…" is wider than "+").
    const int height = button->sizeHint().height();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = QRect(0, 0, height, height);
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    if (button->fontMetrics().horizontalAdvance(button->text()) <= contents.width()) {
        button->setFixedWidth(height);
    }
}

void Travik::nameRowFields(QWidget *part, const QString &row)
{
    const QList<QWidget *> widgets = part->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!isTabStop(widget)) {
            continue;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            widget->setAccessibleName(buttonName(button, row));
            continue;
        }
        QString role;
        for (QWidget *holder = widget; holder && role.isEmpty(); holder = holder == part ? nullptr : holder->parentWidget()) {
            role = holder->property(fieldRoleProperty).toString();
        }
        if (role.isEmpty()) {
            role = zvTrc("@info what a field of a rule or action row holds", "value");
        }
        const QString name = zvTrc("@info accessible name of a field: the row, then what the field holds", "%1 %2").arg(row, role);
        widget->setAccessibleName(name);
        labelComboBox(widget, name);
    }
}

QString Travik::plainLabelText(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        plain += text.at(i);
    }
    plain = plain.trimmed();
    while (plain.endsWith(QLatin1Char(':'))) {
        plain.chop(1);
    }
    return plain.trimmed();
}

void Travik::nameField(QWidget *field, const QString &name)
{
    QList<QWidget *> controls = field->findChildren<QWidget *>();
    controls.prepend(field);
    for (QWidget *control : std::as_const(controls)) {
        if (control->focusPolicy() == Qt::NoFocus || control->focusProxy() || control->window() != field->window()) {
            continue;
        }
        auto *button = qobject_cast<QAbstractButton *>(control);
        control->setAccessibleName(button && control != field ? buttonName(button, name) : name);
        labelComboBox(control, name);
    }
}

void Travik::labelField(QLabel *label, QWidget *field)
{
    label->setBuddy(field);
    // A combo box is announced through the label itself: its name too
    // leaves out the mnemonic and the colon.
    label->setAccessibleName(plainLabelText(label->text()));
    nameField(field, label->accessibleName());
}

void Travik::labelFormFields(QFormLayout *form)
{
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
        auto *label = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
        QWidget *field = fieldItem ? fieldItem->widget() : nullptr;
        // A check box or radio button in the field says itself what it is.
        if (label && field && !qobject_cast<QCheckBox *>(field) && !qobject_cast<QRadioButton *>(field)) {
            labelField(label, field);
        }
    }
}
