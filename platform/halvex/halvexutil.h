#pragma once

#include "halvex/halvex_export.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace Halvex::Util
{
// True when the agent identifier names an IMAP resource instance
// ("ombrel_imap_resource", "ombrel_imap_resource_3", ...).
HALVEX_EXPORT bool isImapResource(const QString &identifier);

// Asks for a file (through ZvFileDialog, starting at url, with the name
// filter and caption; the dialog confirms overwriting) and writes the text
// into it as UTF-8. The file is replaced as a whole or not at all; a failure
// is told in an error box. Returns true when the text was written, false when
// the user cancelled or writing failed.
HALVEX_EXPORT bool saveTextAs(const QString &text, const QString &filter, QWidget *parent, const QUrl &url = QUrl(),
                              const QString &caption = QString());

// Opens a page of the mail client's handbook ("quelby2/filters.html") at an
// optional anchor. Every call goes through one handler; the default opens
// the "help:/" address with the desktop's URL handler.
using HelpHandler = std::function<void(const QString &docFile, const QString &anchor)>;
HALVEX_EXPORT void invokeHelp(const QString &docFile, const QString &anchor = QString());
// Installs a handler for later calls and returns the previous one; an empty
// handler restores the default. Use from the GUI thread only.
HALVEX_EXPORT HelpHandler setHelpHandler(HelpHandler handler);
}
