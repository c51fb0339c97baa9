/*
 * Routes text questions and modal dialogs through two replaceable process-wide functions.
 * getText() packs its arguments into a Request and turns the optional answer into a string plus
 * the ok flag, while exec() passes the dialog straight on. An empty function in either slot
 * selects the interactive default.
 */
#include "zvwidgets/zvinputdialog.h"

#include <QGlobalStatic>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>

namespace
{
Q_GLOBAL_STATIC(ZvInputDialog::Handler, s_inputHandler)

Q_GLOBAL_STATIC(ZvDialogRunner::Function, s_runner)

std::optional<QString> askInteractively(const ZvInputDialog::Request &request)
{
    // With a plain QCoreApplication, or no application object, the cast gives null.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        return std::nullopt;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(request.parent, request.title, request.label, request.echoMode, request.text, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}
}

ZvInputDialog::Handler ZvInputDialog::setHandler(Handler handler)
{
    Handler previous = *s_inputHandler;
    *s_inputHandler = std::move(handler);
    return previous;
}

QString ZvInputDialog::getText(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode echoMode,
                               const QString &text, bool *ok)
{
    Request request;
    request.parent = parent;
    request.title = title;
    request.label = label;
    request.echoMode = echoMode;
    request.text = text;
    // A copy, so that a handler that calls setHandler() while it runs does not destroy itself.
    const Handler handler = *s_inputHandler;
    const std::optional<QString> answer = handler ? handler(request) : askInteractively(request);
    if (ok) {
        *ok = answer.has_value();
    }
    // Cancelling and confirming an empty text both return an empty string; ok tells them apart.
    return answer.value_or(QString());
}

ZvDialogRunner::Function ZvDialogRunner::setHandler(Function function)
{
    Function previous = *s_runner;
    *s_runner = std::move(function);
    return previous;
}

int ZvDialogRunner::exec(QDialog *dialog)
{
    const Function function = *s_runner;
    if (function) {
        return function(dialog);
    }
    return dialog->exec();
}
