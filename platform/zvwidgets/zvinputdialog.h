#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// Asks the user for one line of text.
//
// Like ZvMessageBox, every call goes through one process-wide handler. The
// default shows a modal input dialog (without a QApplication it answers
// "cancelled"). Tests install a handler that records the request and answers.
namespace ZvInputDialog
{
struct ZVWIDGETS_EXPORT Request {
    QWidget *parent = nullptr;
    QString title;
    QString label;
    QLineEdit::EchoMode echoMode = QLineEdit::Normal;
    QString text;
};
// An empty optional means the user cancelled.
using Handler = std::function<std::optional<QString>(const Request &)>;
// Installs a handler for every later question and returns the previous one.
// An empty handler restores the interactive default. Use from the GUI thread
// only.
ZVWIDGETS_EXPORT Handler setHandler(Handler handler);

// The text the user confirmed; ok (when given) tells whether they confirmed.
ZVWIDGETS_EXPORT QString getText(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode echoMode = QLineEdit::Normal,
                const QString &text = QString(), bool *ok = nullptr);
}

// Runs modal dialogs. Code that would call QDialog::exec() calls
// ZvDialogRunner::exec() instead, so that tests can answer the dialog
// (inspect it, change it, return Accepted or Rejected) without a nested
// event loop.
namespace ZvDialogRunner
{
using Function = std::function<int(QDialog *)>;
// Installs a function for every later dialog and returns the previous one.
// An empty function restores QDialog::exec(). Use from the GUI thread only.
ZVWIDGETS_EXPORT Function setHandler(Function function);
ZVWIDGETS_EXPORT int exec(QDialog *dialog);
}
