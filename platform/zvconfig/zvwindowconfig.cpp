/*
 * Stores a window's size and maximized state in a configuration group and applies them again
 * later. The QWindow and QWidget overloads differ only in how they query and change the window;
 * both go through save() and storedSize(), so either can restore what the other stored. A null
 * window or widget is ignored.
 */
#include "zvconfig/zvwindowconfig.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace
{
const QString SizeKey = u"Size"_s;
const QString MaximizedKey = u"Maximized"_s;

void save(const QSize &normalSize, bool maximized, ZvConfigGroup &config, ZvConfig::WriteConfigFlags options)
{
    // Callers may pass any size while maximized, as it is not stored. The other branch must delete
    // the flag, or the next restore would maximize again.
    if (maximized) {
        config.writeEntry(MaximizedKey, true, options);
    } else {
        config.deleteEntry(MaximizedKey, options);
        config.writeEntry(SizeKey, normalSize, options);
    }
}

// The stored size fitted to the screen, or an invalid size when none is stored.
QSize storedSize(const ZvConfigGroup &config, const QScreen *screen, const QSize &minimum)
{
    QSize size = config.readEntry(SizeKey, QSize());
    if (!size.isValid()) {
        return QSize();
    }
    if (screen) {
        size = size.boundedTo(screen->availableSize());
    }
    // The minimum is applied last and so wins over the screen: a stored 1000x500 on an 800x600
    // screen with minimum 900x400 becomes 800x500, then 900x500.
    return size.expandedTo(minimum);
}
}

void ZvWindowConfig::saveWindowSize(const QWindow *window, ZvConfigGroup &config, ZvConfig::WriteConfigFlags options)
{
    if (window) {
        save(window->size(), window->windowStates() & Qt::WindowMaximized, config, options);
    }
}

void ZvWindowConfig::restoreWindowSize(QWindow *window, const ZvConfigGroup &config)
{
    if (!window) {
        return;
    }
    const QSize size = storedSize(config, window->screen(), window->minimumSize());
    if (size.isValid()) {
        window->resize(size);
    }
    // Checked separately from the size, so a group holding only this flag still maximizes the
    // window.
    if (config.readEntry(MaximizedKey, false)) {
        window->setWindowStates(window->windowStates() | Qt::WindowMaximized);
    }
}

void ZvWindowConfig::saveWindowSize(const QWidget *widget, ZvConfigGroup &config, ZvConfig::WriteConfigFlags options)
{
    if (widget) {
        const bool maximized = widget->isMaximized();
        save(maximized ? widget->normalGeometry().size() : widget->size(), maximized, config, options);
    }
}

void ZvWindowConfig::restoreWindowSize(QWidget *widget, const ZvConfigGroup &config)
{
    if (!widget) {
        return;
    }
    const QSize size = storedSize(config, widget->screen(), widget->minimumSize());
    if (size.isValid()) {
        widget->resize(size);
    }
    if (config.readEntry(MaximizedKey, false)) {
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    }
}
