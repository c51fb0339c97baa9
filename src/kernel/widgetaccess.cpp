#include "kernel/widgetaccess_p.h"

#include <QAbstractButton>
#include <QIcon>
#include <QSet>
#include <QWidget>

namespace
{
// The widgets Tab stops at: those a focus proxy stands for are reached
// through the proxy.
bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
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
}

void Travik::setThemeIcon(QAbstractButton *button, const QString &iconName, const QString &fallbackText, const QString &toolTip)
{
    const QIcon icon = QIcon::fromTheme(iconName);
    button->setIcon(icon);
    button->setText(icon.isNull() ? fallbackText : QString());
    button->setToolTip(toolTip);
}
