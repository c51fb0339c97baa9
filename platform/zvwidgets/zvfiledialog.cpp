/*
 * Packs each question into a Request and passes it to the installed handler, or to Qt's dialogs
 * when there is none. The answer travels back as a QUrl, empty for cancelled, which
 * getOpenFileName turns into a string. The handler is shared by the whole process and has no lock.
 */
#include "zvwidgets/zvfiledialog.h"

#include <QGlobalStatic>
#include <QApplication>

namespace
{
Q_GLOBAL_STATIC(ZvFileDialog::Handler, s_fileHandler)

QUrl askInteractively(const ZvFileDialog::Request &request)
{
    // The cast fails both when there is no application object and when it is not a widget
    // application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        return {};
    }
    if (request.mode == ZvFileDialog::OpenFile) {
        const QString path = QFileDialog::getOpenFileName(request.parent, request.caption, request.directory.toLocalFile(), request.filter,
                                                          nullptr, request.options);
        return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    }
    return QFileDialog::getSaveFileUrl(request.parent, request.caption, request.directory, request.filter, nullptr, request.options);
}

QUrl ask(const ZvFileDialog::Request &request)
{
    // Works on a copy, so a handler that calls setHandler does not destroy itself while running.
    const ZvFileDialog::Handler handler = *s_fileHandler;
    return handler ? handler(request) : askInteractively(request);
}
}

ZvFileDialog::Handler ZvFileDialog::setHandler(Handler handler)
{
    // Copied out before it is overwritten, so that the caller can restore it later.
    Handler previous = *s_fileHandler;
    *s_fileHandler = std::move(handler);
    return previous;
}

QString ZvFileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    Request request;
    request.mode = OpenFile;
    request.parent = parent;
    request.caption = caption;
    request.directory = directory.isEmpty() ? QUrl() : QUrl::fromLocalFile(directory);
    request.filter = filter;
    const QUrl answer = ask(request);
    // An empty URL is not a local file and gives an empty string; a remote one comes back as its
    // full text.
    return answer.isLocalFile() ? answer.toLocalFile() : answer.toString();
}

QUrl ZvFileDialog::getSaveFileUrl(QWidget *parent, const QString &caption, const QUrl &directory, const QString &filter,
                                  QFileDialog::Options options)
{
    Request request;
    request.mode = SaveFile;
    request.parent = parent;
    request.caption = caption;
    request.directory = directory;
    request.filter = filter;
    request.options = options;
    return ask(request);
}
