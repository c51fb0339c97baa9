/*
 * Turns a request for a replacement into a modal dialog and the user's choice into an Answer. The
 * request's kind selects the dialog class and a small reader; run() executes the dialog and lets
 * the reader fill the one answer field that belongs to the kind. Cancelling leaves the answer as
 * constructed, with accepted false.
 */
#include "filters/missingresourcedialogs_p.h"

#include "filters/filteractionmissingdialogs.h"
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
    // exec() runs a nested event loop in which the dialog can be destroyed; the QPointer then
    // turns null, so neither the reader nor the delete below touches a dead object.
    QPointer<Dialog> dialog = created;
    Answer answer;
    if (dialog->exec() == QDialog::Accepted && dialog) {
        answer.accepted = true;
        read(*dialog, answer);
    }
    // The reader has copied the choice into the answer by now. Deleting a null pointer does
    // nothing.
    delete dialog;
    return answer;
}
}

Answer askWithDialog(const Request &request)
{
    // There is no default case, so a compiler that checks switches over enums can report a new
    // Kind left unhandled here.
    switch (request.kind) {
    case Folder:
        return run(new FilterActionMissingFolderDialog(request.candidateFolders, request.filterName, request.oldArgument),
                   [](const FilterActionMissingFolderDialog &dialog, Answer &answer) {
                       answer.folder = dialog.chosenFolder();
                   });
    case Identity:
        return run(new FilterActionMissingIdentityDialog(request.filterName), [](const auto &dialog, Answer &answer) {
            answer.identity = dialog.chosenIdentity();
        });
    case Transport:
        return run(new FilterActionMissingTransportDialog(request.filterName), [](const auto &dialog, Answer &answer) {
            answer.transport = dialog.chosenTransport();
        });
    case Template:
        return run(new FilterActionMissingTemplateDialog(request.choices, request.filterName), [](const auto &dialog, Answer &answer) {
            answer.text = dialog.chosenTemplate();
        });
    case Tag:
        return run(new FilterActionMissingTagDialog(request.tags, request.filterName, request.oldArgument),
                   [](const auto &dialog, Answer &answer) {
                       answer.text = dialog.chosenTag();
                   });
    case SoundFile:
        return run(new FilterActionMissingSoundUrlDialog(request.filterName, request.oldArgument), [](const auto &dialog, Answer &answer) {
            answer.text = dialog.chosenSoundUrl();
        });
    case Accounts:
        return run(new FilterActionMissingAccountDialog(request.choices, request.filterName), [](const auto &dialog, Answer &answer) {
            answer.accounts = dialog.chosenAccounts();
        });
    }
    // Reached only with a value outside the cases above; the empty answer then counts as a
    // cancelled question.
    qCWarning(TRAVIK_LOG) << "No dialog to replace a missing resource of kind" << int(request.kind) << "for filter"
                          << request.filterName;
    return {};
}
}
