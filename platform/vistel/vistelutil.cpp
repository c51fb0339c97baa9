/*
 * Decides whether a file may be written, asking the user only when a local file is already there.
 */
#include "vistel/vistelutil.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvguiitem.h"
#include "zvwidgets/zvmessagebox.h"

#include <QFileInfo>

bool Vistel::Util::checkOverwrite(const QUrl &url, QWidget *parent)
{
    // A URL that is not local is accepted without a look at its target.
    if (!url.isLocalFile() || !QFileInfo::exists(url.toLocalFile())) {
        return true;
    }
    const ZvMessageBox::ButtonCode answer = ZvMessageBox::warningContinueCancel(
        parent,
        zvTr("A file named \"%1\" already exists. Are you sure you want to overwrite it?", url.toDisplayString(QUrl::PreferLocalFile)),
        zvTrc("@title:window", "Overwrite File?"),
        ZvGuiItem(zvTrc("@action:button", "&Overwrite")));
    // The button reads Overwrite but still reports Continue; any other answer refuses the write.
    return answer == ZvMessageBox::Continue;
}
