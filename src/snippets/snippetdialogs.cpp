/*
 * Routes file selection through one replaceable function and falls back to Qt's own file dialog
 * while none is set.
 */
#include "snippets/snippetdialogs_p.h"

#include <QGlobalStatic>
#include <QFileDialog>

namespace Travik::SnippetDialogs
{
namespace
{
Q_GLOBAL_STATIC(FileChooser, s_chooser)
}

QStringList chooseFiles(QWidget *parent, const QString &caption)
{
    const FileChooser &chooser = *s_chooser;
    return chooser ? chooser(parent, caption) : QFileDialog::getOpenFileNames(parent, caption);
}

FileChooser setFileChooser(FileChooser chooser)
{
    // Handing back the previous chooser lets the caller restore it later.
    return std::exchange(*s_chooser, std::move(chooser));
}
}
