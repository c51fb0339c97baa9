#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

namespace Travik
{
class FolderRequester;
}

// Asks the user for the folder a filter should use when its stored folder
// path no longer names one: shows the old path, the folders of the same name
// to pick from, and a folder requester for any other choice. OK becomes
// available once the requester holds a valid folder.
class TRAVIK_EXPORT FilterActionMissingFolderDialog : public QDialog
{
    Q_OBJECT
public:
    // An empty filterName asks for a folder without naming a filter.
    FilterActionMissingFolderDialog(const Ombrel::Collection::List &list,
                                    const QString &filtername,
                                    const QString &argStr,
                                    QWidget *parent = nullptr);
    // Stores the window size.
    ~FilterActionMissingFolderDialog() override;

    // The folder in the requester; invalid when none was chosen.
    Ombrel::Collection chosenFolder() const;

    // The folders a stored folder path may mean (Util::candidateFolders).
    [[nodiscard]] static Ombrel::Collection::List candidateFolders(const QString &path, bool &exactMatch);

private:
    Travik::FolderRequester *const mFolderRequester;
    QListWidget *mListwidget = nullptr;
    QPushButton *mOkButton = nullptr;
};
