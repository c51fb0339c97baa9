#include "zvwidgets/zvinputdialog.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>

namespace
{
ZvInputDialog::Handler &inputHandler()
{
    static ZvInputDialog::Handler handler;
    return handler;
}

ZvDialogRunner::Function &runner()
{
    static ZvDialogRunner::Function function;
    return function;
}

std::optional<QString> askInteractively(const ZvInputDialog::Request &request)
{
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
    Handler previous = inputHandler();
    inputHandler() = std::move(handler);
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
    const Handler handler = inputHandler();
    const std::optional<QString> answer = handler ? handler(request) : askInteractively(request);
    if (ok) {
        *ok = answer.has_value();
    }
    return answer.value_or(QString());
}

ZvDialogRunner::Function ZvDialogRunner::setHandler(Function function)
{
    Function previous = runner();
    runner() = std::move(function);
    return previous;
}

int ZvDialogRunner::exec(QDialog *dialog)
{
    const Function function = runner();
    if (function) {
        return function(dialog);
    }
    return dialog->exec();
}
