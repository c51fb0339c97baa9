/*
 * Restores and saves a dialog's size under a named group of the state configuration.
 */
#include "filters/missingdialogsize_p.h"

#include "zvconfig/zvconfiggroup.h"
#include "zvconfig/zvwindowconfig.h"

#include <QDialog>
#include <QWindow>

void Travik::restoreDialogSize(QDialog *dialog, const QString &groupName)
{
    // Without a native window, windowHandle() on the next line would give null.
    dialog->winId(); // creates the native window
    QWindow *window = dialog->windowHandle();
    // The fallback comes first, so that a stored size can replace it.
    window->resize(QSize(500, 300));
    const ZvConfigGroup group(ZvSharedConfig::openStateConfig(), groupName);
    ZvWindowConfig::restoreWindowSize(window, group);
    dialog->resize(window->size());
}

void Travik::saveDialogSize(QDialog *dialog, const QString &groupName)
{
    ZvConfigGroup group(ZvSharedConfig::openStateConfig(), groupName);
    ZvWindowConfig::saveWindowSize(dialog, group);
    group.sync();
}
