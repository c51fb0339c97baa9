#pragma once

#include "travik_export.h"

#include "filters/filteraction.h"

#include "ombrel/collection.h"

namespace Travik
{
namespace Util
{
class FolderPathIndex;
}

/**
 * The parameter family of actions whose parameter is a folder (move, copy).
 *
 * The filter configuration stores the folder's id; exported filter files
 * store its full path (argsAsStringReal), so another setup can find the
 * folder by name. Reading a path interactively looks the folder up and asks
 * the user when it is ambiguous or gone (FilterImporterPathCache remembers
 * the answers of one import).
 *
 * A stored folder text that names no folder now (a path that does not
 * resolve, or that the user did not replace) is kept as it was: the action is
 * not empty and writes that text back unchanged. Such a text is looked up
 * again when the action runs (targetFolder()) and when the editor or the
 * display string shows it, as a non-interactive import looks a path up: once
 * exactly one folder has exactly that path, the action holds that folder.
 * Until then, and always where the host registers no folder model,
 * targetFolder() is invalid and process() of the concrete action must fail.
 * Only an empty text leaves the action unset.
 */
class TRAVIK_EXPORT FilterActionWithFolder : public FilterAction
{
    Q_OBJECT
public:
    FilterActionWithFolder(const QString &name, const QString &label, QObject *parent = nullptr);

    // True when no folder is set and no folder text is kept.
    bool isEmpty() const override;
    // True when the parameter names a folder by id; false when it is unset
    // or a kept folder text that named no folder.
    bool isFolderResolved() const;

    // A FolderRequester named "folderrequester" that hides the outbox, with
    // a note below it ("foldernotfound") naming a stored folder that is not
    // found.
    QWidget *createParamWidget(QWidget *parent) const override;
    // The chosen folder; with none chosen, the folder as it was stored.
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    // Shows the Drafts folder.
    void clearParamWidget(QWidget *paramWidget) const override;

    // A decimal id sets the folder (unchecked); any other text is kept as an
    // unresolved folder text.
    void argsFromString(const QString &argsStr) override;
    // As argsFromString; a folder path is looked up and, when it does not
    // name exactly one folder, taken from this import's earlier answers or
    // asked for. True when the choice should be written back.
    bool argsFromStringInteractive(const QString &argsStr, const QString &filterName) override;
    // Sets the folder from a folder path, never from an id (a path of digits
    // is a folder name): a path naming exactly one folder is taken; otherwise,
    // with interactive, this import's earlier answer or the user's choice.
    // A path left unresolved is kept as the folder text unless it reads as a
    // number, which would name a folder by id once stored: the action is left
    // unset then. True when the choice should be written back. An import of
    // many filters gives its index of the folders to look the path up in.
    bool argsFromFolderPath(const QString &path, const QString &filterName, bool interactive, Util::FolderPathIndex *index = nullptr);
    // The folder's full path with its account when the host has a folder
    // model and the folder is in it; otherwise the stored form.
    QString argsAsStringReal() const override;
    // The folder's id, or the kept folder text.
    QString argsAsString() const override;
    QString displayString() const override;
    bool folderRemoved(const Ombrel::Collection &oldFolder, const Ombrel::Collection &newFolder) override;

protected:
    // The folder to act on: mFolder, after a kept folder text was looked up
    // again; invalid when unset or still unresolved.
    Ombrel::Collection targetFolder() const;

    // The target folder; invalid when unset or unresolved. Mutable, as is
    // the kept text, because showing or running the action may resolve it.
    mutable Ombrel::Collection mFolder;

private:
    // Looks a kept folder text up again (see the class comment).
    void lookUpKeptFolder() const;

    // The stored text that named no folder, kept to be written back.
    mutable QString mUnresolvedFolder;
};
}
