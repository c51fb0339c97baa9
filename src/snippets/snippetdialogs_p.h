#pragma once

#include "travik_tests_export_p.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace Travik::SnippetDialogs
{
// The file chooser of the snippet attachments runs through here, so that
// tests can answer it without a modal loop (the snippet dialogs run through
// ZvDialogRunner for the same reason).

// Asks for files to open; an empty list when the user cancelled. The chooser
// is process-wide. Use from the GUI thread only.
using FileChooser = std::function<QStringList(QWidget *parent, const QString &caption)>;
TRAVIK_TESTS_EXPORT QStringList chooseFiles(QWidget *parent, const QString &caption);
TRAVIK_TESTS_EXPORT FileChooser setFileChooser(FileChooser chooser);
}
