#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QFileDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Asks for a file to open or to save.
//
// Like ZvMessageBox, every call goes through one process-wide handler. The
// default shows Qt's file dialog (without a QApplication it answers
// "cancelled"). Tests install a handler that records the request and answers
// with a file, or with an empty URL for "cancelled".
namespace ZvFileDialog
{
enum Mode {
    OpenFile,
    SaveFile,
};

struct ZVWIDGETS_EXPORT Request {
    Mode mode = OpenFile;
    QWidget *parent = nullptr;
    QString caption;
    QUrl directory;
    QString filter;
    QFileDialog::Options options;
};
using Handler = std::function<QUrl(const Request &)>;
// Installs a handler for every later question and returns the previous one.
// An empty handler restores the interactive default. Use from the GUI thread
// only.
ZVWIDGETS_EXPORT Handler setHandler(Handler handler);

// As QFileDialog::getOpenFileName: the local path chosen, empty when cancelled.
ZVWIDGETS_EXPORT QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory = QString(),
                                         const QString &filter = QString());
// As QFileDialog::getSaveFileUrl: the URL chosen, empty when cancelled.
ZVWIDGETS_EXPORT QUrl getSaveFileUrl(QWidget *parent, const QString &caption, const QUrl &directory = QUrl(), const QString &filter = QString(),
                                     QFileDialog::Options options = QFileDialog::Options());
}
