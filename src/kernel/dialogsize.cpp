#include "kernel/dialogsize_p.h"

#include "zvconfig/zvconfiggroup.h"
#include "zvconfig/zvwindowconfig.h"

#include <QDialog>
#include <QWindow>

void Travik::restoreDialogSize(QDialog *dialog, const QString &groupName, const QSize &builtInSize)
{
    dialog->winId(); // creates the native window
    QWindow *window = dialog->windowHandle();
    window->resize(builtInSize);
    const ZvConfigGroup group(ZvSharedConfig::openStateConfig(), groupName);
    ZvWindowConfig::restoreWindowSize(window, group);
    dialog->resize(window->size());
}

void Travik::saveDialogSize(QDialog *dialog, const QString &groupName)
{
    ZvConfigGroup group(ZvSharedConfig::openStateConfig(), groupName);
    // The widget's own size: a dialog resized while hidden has not told its
    // native window yet.
    ZvWindowConfig::saveWindowSize(dialog, group);
    group.sync();
}
