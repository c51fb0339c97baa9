#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QAbstractItemView>
#include <QDialog>

#include <memory>

class ZvJob;

namespace Ombrel
{
class AccountActivitiesAbstract;
}

namespace Travik
{
// A dialog in which the user picks a mail folder from a folder tree, with an
// optional button that creates a subfolder of the selected folder. It keeps
// its size, the expanded folders and (unless told not to) the chosen folder
// in the host configuration each time it is hidden.
class TRAVIK_EXPORT FolderSelectionDialog : public QDialog
{
    Q_OBJECT
public:
    enum SelectionFolderOption {
        None = 0,
        SelectRightsCheck = 1,
        SelectWithUnreadCount = 2,
        SelectExcludeVirtual = 4,
        SelectNoNewFolder = 8,
        SelectExcludeOutbox = 16,
        SelectIgnoreLastFolder = 64,
    };
    Q_DECLARE_FLAGS(SelectionFolderOptions, SelectionFolderOption)
    Q_FLAG(SelectionFolderOptions)

    explicit FolderSelectionDialog(QWidget *parent, SelectionFolderOptions options);
    ~FolderSelectionDialog() override;

    [[nodiscard]] Ombrel::Collection selectedCollection() const;
    [[nodiscard]] Ombrel::Collection::List selectedCollections() const;
    void setSelectedCollection(const Ombrel::Collection &collection);
    void setSelectionMode(QAbstractItemView::SelectionMode mode);
    [[nodiscard]] QAbstractItemView::SelectionMode selectionMode() const;
    void setAccountActivities(Ombrel::AccountActivitiesAbstract *activities);
    // Whether a subfolder may be created below the selected folder, which
    // parent receives.
    [[nodiscard]] bool canCreateCollection(Ombrel::Collection &parent);
    void readConfig();
    void writeConfig();
    void focusTreeView();

    // The reason a name typed for a new folder cannot be used; empty when
    // the name is fine. The name is taken trimmed.
    [[nodiscard]] static QString invalidFolderNameReason(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private Q_SLOTS:
    void slotSelectionChanged();
    void slotAddChildFolder();
    void collectionCreationResult(ZvJob *job);
    void rowsInserted(const QModelIndex &parent, int first, int last);
    void expandArrived();
    void slotDoubleClick(const QModelIndex &);
    void slotFolderTreeWidgetContextMenuRequested(const QPoint &);

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Travik::FolderSelectionDialog::SelectionFolderOptions)
