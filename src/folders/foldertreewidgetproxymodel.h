#pragma once

#include "travik_export.h"

#include "ombrel/entityproxymodels.h"

#include <QFlags>

#include <memory>

namespace Ombrel
{
class AccountActivitiesAbstract;
}

namespace Travik
{
// The folder tree's own filter: drops folders that hold no wanted content,
// folders of accounts the current activity hides and, on request, virtual
// folders, folders hidden in selection dialogs and the outbox; greys out
// folders of broken accounts and marks offline accounts and accounts near
// their quota.
class TRAVIK_EXPORT FolderTreeWidgetProxyModel : public Ombrel::EntityRightsFilterModel
{
    Q_OBJECT
public:
    enum FolderTreeWidgetProxyModelOption {
        None = 0,
        ExcludeVirtualFolders = 1,
        ExcludeDialogHiddenFolders = 2,
        ExcludeOutbox = 4,
    };
    Q_DECLARE_FLAGS(FolderTreeWidgetProxyModelOptions, FolderTreeWidgetProxyModelOption)
    Q_FLAG(FolderTreeWidgetProxyModelOptions)

    explicit FolderTreeWidgetProxyModel(QObject *parent = nullptr,
                                        FolderTreeWidgetProxyModelOptions options = FolderTreeWidgetProxyModelOptions());
    ~FolderTreeWidgetProxyModel() override;

    // Greys out folders of broken accounts; switching it on also restricts
    // the rows to folders where messages or subfolders may be created.
    void setEnabledCheck(bool enable);
    [[nodiscard]] bool enabledCheck() const;
    void setHideVirtualFolder(bool exclude);
    [[nodiscard]] bool hideVirtualFolder() const;
    void setHideSpecificFolder(bool hide);
    [[nodiscard]] bool hideSpecificFolder() const;
    void setHideOutboxFolder(bool hide);
    [[nodiscard]] bool hideOutboxFolder() const;
    // Quota use in percent from which account rows warn; negative: never.
    void setWarningThreshold(double percent);
    [[nodiscard]] double warningThreshold() const;
    void readConfig();
    void updatePalette();
    void addContentMimeTypeInclusionFilter(const QString &mimeType);
    void setAccountActivities(Ombrel::AccountActivitiesAbstract *activities);

    // Whether an account row's top folders reach the warning threshold;
    // percent gets the last percentage computed.
    [[nodiscard]] bool quotaExceeded(const QModelIndex &index, double &percent) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    void setSourceModel(QAbstractItemModel *sourceModel) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Travik::FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModelOptions)
