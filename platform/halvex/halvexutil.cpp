/*
 * Helpers for recognising IMAP agents, saving text to a local file and opening help pages.
 * invokeHelp() and setHelpHandler() share one process-wide handler, which starts out empty and
 * then leaves the page to the desktop.
 */
#include "halvex/halvexutil.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvfiledialog.h"
#include "zvwidgets/zvmessagebox.h"

#include <QGlobalStatic>
#include <QDesktopServices>
#include <QSaveFile>
#include <QUrl>

namespace Halvex::Util
{
namespace
{
Q_GLOBAL_STATIC(HelpHandler, s_helpHandler)
}

bool isImapResource(const QString &identifier)
{
    return identifier.startsWith(QLatin1String("ombrel_imap_resource"));
}

bool saveTextAs(const QString &text, const QString &filter, QWidget *parent, const QUrl &url, const QString &caption)
{
    const QUrl target = ZvFileDialog::getSaveFileUrl(parent, caption, url, filter);
    // An empty URL means the dialog was cancelled, so no error is shown.
    if (target.isEmpty()) {
        return false;
    }
    if (!target.isLocalFile()) {
        ZvMessageBox::error(parent, zvTr("Only local files can be written: %1", target.toDisplayString()));
        return false;
    }
    // Through a temporary file: a short write must not leave a truncated file
    // in place of the old one.
    QSaveFile file(target.toLocalFile());
    // The chain stops at the first failing step. Only commit() replaces the target; without it the
    // QSaveFile destructor discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        ZvMessageBox::error(parent, zvTr("Could not write the file %1:\n\"%2\" is the detailed error description.", target.toLocalFile(),
                                         file.errorString()));
        return false;
    }
    return true;
}

void invokeHelp(const QString &docFile, const QString &anchor)
{
    if (*s_helpHandler) {
        (*s_helpHandler)(docFile, anchor);
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("help"));
    // The slash makes the path absolute: "quelby2/filters.html" with anchor "top" becomes
    // "help:/quelby2/filters.html#top".
    url.setPath(QLatin1Char('/') + docFile);
    if (!anchor.isEmpty()) {
        url.setFragment(anchor);
    }
    QDesktopServices::openUrl(url);
}

HelpHandler setHelpHandler(HelpHandler handler)
{
    // Copied before the overwrite, so the caller can put it back later.
    HelpHandler previous = *s_helpHandler;
    *s_helpHandler = std::move(handler);
    return previous;
}
}
