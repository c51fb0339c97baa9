/*
 * Reports a job's error through ZvMessageBox; the window is held by a QPointer, so one destroyed
 * meanwhile reads as null.
 */
#include "zvwidgets/zvdialogjobuidelegate.h"

#include "zvwidgets/zvmessagebox.h"

ZvDialogJobUiDelegate::ZvDialogJobUiDelegate(QWidget *window)
    : m_window(window)
{
}

QWidget *ZvDialogJobUiDelegate::window() const
{
    return m_window;
}

void ZvDialogJobUiDelegate::setWindow(QWidget *window)
{
    m_window = window;
}

void ZvDialogJobUiDelegate::showErrorMessage()
{
    const ZvJob *owner = job();
    // Without a job or an error nothing is shown.
    if (owner && owner->error() != ZvJob::NoError) {
        ZvMessageBox::error(m_window, owner->errorString());
    }
}
