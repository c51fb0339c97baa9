#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QWidget>

#include <memory>

class ZvJob;

namespace Travik
{
/**
 * A compact folder picker for forms: a read-only line showing the chosen
 * folder's full path and a button (or the Space key) that lets the user pick
 * another folder of the host's folder model.
 *
 * folderChanged() follows every setting of the folder, from the user or from
 * code. setCollection() with fetchCollection asks the storage service for the
 * folder's current data before the path is shown; when the folder is gone the
 * requester drops it, shows "Please select a folder" and emits
 * invalidFolder().
 */
class TRAVIK_EXPORT FolderRequester : public QWidget
{
    Q_OBJECT
public:
    explicit FolderRequester(QWidget *parent = nullptr);
    ~FolderRequester() override;

    // The chosen folder; invalid while none is chosen.
    Ombrel::Collection collection() const;
    bool hasCollection() const;
    void setCollection(const Ombrel::Collection &collection, bool fetchCollection = true);
    // Shows the folder's full path with its account.
    void setCollectionFullPath(const Ombrel::Collection &collection);

    // With it, an invalid folder leaves the shown text alone.
    void setMustBeReadWrite(bool readwrite);
    // Whether the outbox can be chosen.
    void setShowOutbox(bool show);
    // Whether the user may create a folder while choosing.
    void setNotAllowToCreateNewFolder(bool notAllowToCreateNewFolder);
    void setSelectFolderTitleDialog(const QString &title);

Q_SIGNALS:
    void folderChanged(const Ombrel::Collection &collection);
    void invalidFolder();

protected Q_SLOTS:
    // Lets the user choose a folder.
    void slotOpenDialog();
    void slotCollectionsReceived(ZvJob *job);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
