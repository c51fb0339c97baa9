#include "filters/missingresourcedialogs_p.h"

#include "filters/filteractionmissingfolderdialog.h"
#include "kernel/travik_debug.h"

#include <QPointer>

namespace Travik::MissingResourceRepair
{
namespace
{
// Runs a dialog created for one answer; reads the answer only when the user
// accepted and the dialog still exists, and deletes it afterwards.
template<typename Dialog, typename Read>
Answer run(Dialog *created, Read read)
{
    QPointer<Dialog> dialog = created;
    Answer answer;
    if (dialog->exec() == QDialog::Accepted && dialog) {
        answer.accepted = true;
        read(*dialog, answer);
    }
    delete dialog;
    return answer;
}
}

Answer askWithDialog(const Request &request)
{
    switch (request.kind) {
    case Folder:
        return run(new FilterActionMissingFolderDialog(request.candidateFolders, request.filterName, request.oldArgument),
                   [](const FilterActionMissingFolderDialog &dialog, Answer &answer) {
                       answer.folder = dialog.chosenFolder();
                   });
    case Identity:
    case Transport:
    case Template:
    case Tag:
    case SoundFile:
    case Accounts:
        break;
    }
    qCWarning(TRAVIK_LOG) << "No dialog to replace a missing resource of kind" << int(request.kind) << "for filter"
                          << request.filterName;
    return {};
}
}
