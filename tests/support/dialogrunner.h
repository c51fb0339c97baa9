#pragma once

#include "zvwidgets/zvinputdialog.h"

// Runs every modal dialog (ZvDialogRunner::exec) through a function instead
// of a nested event loop while it lives; the function answers the dialog and
// returns its result. The previous function comes back when it is destroyed.
//
//   DialogRunner runner([](QDialog *dialog) { dialog->accept(); return dialog->result(); });
class DialogRunner
{
public:
    explicit DialogRunner(ZvDialogRunner::Function function)
        : m_previous(ZvDialogRunner::setHandler(std::move(function)))
    {
    }
    ~DialogRunner() { ZvDialogRunner::setHandler(m_previous); }
    DialogRunner(const DialogRunner &) = delete;
    DialogRunner &operator=(const DialogRunner &) = delete;

private:
    ZvDialogRunner::Function m_previous;
};
