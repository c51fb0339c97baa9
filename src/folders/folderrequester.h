#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QWidget>

#include <memory>

class QKeyEvent;
class ZvJob;

namespace Ombrel
{
class AccountActivitiesAbstract;
}

namespace Travik
{
// A compact folder picker for forms: a read-only line showing the chosen
// folder's path and a button (or the Space key) that opens the folder
// selection dialog.
class TRAVIK_EXPORT FolderRequester : public QWidget
{
    Q_OBJECT
public:
    explicit FolderRequester(QWidget *parent = nullptr);
    ~FolderRequester() override;

    [[nodiscard]] Ombrel::Collection collection() const;
    [[nodiscard]] bool hasCollection() const;
    // Stores the folder and emits folderChanged() at once. With fetch set the
    // folder is looked up in the storage service first: a folder it no
    // longer knows is dropped (invalidFolder() is emitted).
    void setCollection(const Ombrel::Collection &collection, bool fetchCollection = true);
    void setCollectionFullPath(const Ombrel::Collection &col);
    // Only changes what an invalid folder shows (nothing instead of "Local Folders").
    void setMustBeReadWrite(bool readwrite);
    void setShowOutbox(bool show);
    void setNotAllowToCreateNewFolder(bool notCreateNewFolder);
    void setSelectFolderTitleDialog(const QString &title);
    void setAccountActivities(Ombrel::AccountActivitiesAbstract *accountActivities);

Q_SIGNALS:
    void folderChanged(const Ombrel::Collection &collection);
    void invalidFolder();

protected Q_SLOTS:
    void slotOpenDialog();
    void slotCollectionsReceived(ZvJob *job);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}
