#include "snippets/snippetdialogs_p.h"

#include <QFileDialog>

namespace Travik::SnippetDialogs
{
namespace
{
FileChooser &currentChooser()
{
    static FileChooser chooser;
    return chooser;
}
}

QStringList chooseFiles(QWidget *parent, const QString &caption)
{
    const FileChooser &chooser = currentChooser();
    return chooser ? chooser(parent, caption) : QFileDialog::getOpenFileNames(parent, caption);
}

FileChooser setFileChooser(FileChooser chooser)
{
    return std::exchange(currentChooser(), std::move(chooser));
}
}
