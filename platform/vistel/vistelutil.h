#pragma once

#include "vistel/vistel_export.h"

#include <QUrl>

class QWidget;

namespace Vistel::Util
{
// Before a file is written: when the URL names an existing local file, asks
// (ZvMessageBox::warningContinueCancel) whether to overwrite it. Returns true
// when writing may go ahead: no such file, or the user chose to overwrite.
VISTEL_EXPORT bool checkOverwrite(const QUrl &url, QWidget *parent);
}
