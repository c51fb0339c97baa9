#include "folders/foldertreewidgetproxymodel.h"

#include "kernel/foldersettings_p.h"
#include "kernel/kernel.h"
#include "kernel/modelutil_p.h"
#include "kernel/util.h"

#include "ombrel/agentmanager.h"
#include "ombrel/collectionquotaattribute.h"
#include "ombrel/entitytreemodel.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvcolorscheme.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>

#include <optional>
#include <utility>

using namespace Travik;

class TRAVIK_NO_EXPORT FolderTreeWidgetProxyModel::Private
{
public:
    QPointer<Ombrel::AccountActivitiesAbstract> activities;
    QSet<QString> includedMimeTypes;
    Ombrel::MimeTypeChecker checker;
    mutable QColor brokenAccountColor;
    double threshold = -1.0;
    bool enableCheck = false;
    bool hideVirtualFolder = false;
    bool hideSpecificFolder = false;
    bool hideOutboxFolder = false;
    QMetaObject::Connection activitiesConnection;
    // Whether an account reached the threshold, with the percentage, by the
    // account's id. An account row's text and icon are read at every paint
    // and the answer costs a look at each of its folders, so it is kept
    // until a row or a row's data change.
    struct Quota {
        bool exceeded;
        double percent;
    };
    mutable QHash<Ombrel::Collection::Id, Quota> quotas;
    // The parent index() is asking about, while it maps it to the source.
    mutable const QModelIndex *parentOfIndex = nullptr;
    // The parent last mapped for index(), and where it is in the source,
    // until this model or its source announces any change: the source's
    // too, since rows this model does not show move the parent's place in
    // the source without a signal of this model. Sorting a level above
    // asks for the index of each of two rows at every comparison, and each
    // maps the same parent down through the models below.
    mutable QModelIndex mappedParent;
    mutable QModelIndex mappedSourceParent;
    QList<QMetaObject::Connection> sourceConnections;

    void forgetMappedParent()
    {
        mappedParent = QModelIndex();
        mappedSourceParent = QModelIndex();
    }
};

namespace
{
QColor negativeTextColor()
{
    return ZvColorScheme(QPalette::Active, ZvColorScheme::View).foreground(ZvColorScheme::NegativeText).color();
}
}

FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModel(QObject *parent, FolderTreeWidgetProxyModelOptions options)
    : Ombrel::EntityRightsFilterModel(parent)
    , d(new Private)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    d->hideVirtualFolder = options.testFlag(ExcludeVirtualFolders);
    d->hideSpecificFolder = options.testFlag(ExcludeDialogHiddenFolders);
    d->hideOutboxFolder = options.testFlag(ExcludeOutbox);
    // Connected before anything else can connect: the mapped parent is gone
    // before anyone reacts to a change by asking for rows.
    const auto forget = [this] {
        d->quotas.clear();
        d->forgetMappedParent();
    };
    ModelUtil::connectToChanges(this, this, forget, forget, forget);
    invalidate();
}

FolderTreeWidgetProxyModel::~FolderTreeWidgetProxyModel() = default;

void FolderTreeWidgetProxyModel::setEnabledCheck(bool enable)
{
    if (d->enableCheck == enable) {
        return;
    }
    d->enableCheck = enable;
    if (enable) {
        setAccessRights(Ombrel::Collection::CanCreateItem | Ombrel::Collection::CanCreateCollection);
    }
}

bool FolderTreeWidgetProxyModel::enabledCheck() const
{
    return d->enableCheck;
}

void FolderTreeWidgetProxyModel::setHideVirtualFolder(bool exclude)
{
    if (d->hideVirtualFolder != exclude) {
        d->hideVirtualFolder = exclude;
        invalidate();
    }
}

bool FolderTreeWidgetProxyModel::hideVirtualFolder() const
{
    return d->hideVirtualFolder;
}

void FolderTreeWidgetProxyModel::setHideSpecificFolder(bool hide)
{
    if (d->hideSpecificFolder != hide) {
        d->hideSpecificFolder = hide;
        invalidate();
    }
}

bool FolderTreeWidgetProxyModel::hideSpecificFolder() const
{
    return d->hideSpecificFolder;
}

void FolderTreeWidgetProxyModel::setHideOutboxFolder(bool hide)
{
    if (d->hideOutboxFolder != hide) {
        d->hideOutboxFolder = hide;
        invalidate();
    }
}

bool FolderTreeWidgetProxyModel::hideOutboxFolder() const
{
    return d->hideOutboxFolder;
}

void FolderTreeWidgetProxyModel::setWarningThreshold(double percent)
{
    d->threshold = percent;
    d->quotas.clear();
}

double FolderTreeWidgetProxyModel::warningThreshold() const
{
    return d->threshold;
}

void FolderTreeWidgetProxyModel::readConfig()
{
    invalidate();
}

void FolderTreeWidgetProxyModel::updatePalette()
{
    if (d->brokenAccountColor.isValid()) {
        d->brokenAccountColor = negativeTextColor();
        invalidate();
    }
}

void FolderTreeWidgetProxyModel::addContentMimeTypeInclusionFilter(const QString &mimeType)
{
    d->includedMimeTypes.insert(mimeType);
    d->checker.setWantedMimeTypes(QStringList(d->includedMimeTypes.cbegin(), d->includedMimeTypes.cend()));
    invalidateRowsFilter();
}

void FolderTreeWidgetProxyModel::setAccountActivities(Ombrel::AccountActivitiesAbstract *activities)
{
    disconnect(d->activitiesConnection);
    d->activities = activities;
    if (activities) {
        d->activitiesConnection =
            connect(activities, &Ombrel::AccountActivitiesAbstract::activitiesChanged, this, &FolderTreeWidgetProxyModel::invalidateRowsFilter);
    }
    invalidateRowsFilter();
}

bool FolderTreeWidgetProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    std::optional<Ombrel::Collection> copy;
    const Ombrel::Collection &collection = Ombrel::EntityTreeModel::collectionAt(sourceIndex, copy);
    if (d->activities) {
        const Ombrel::AgentInstance instance = Ombrel::AgentManager::self()->instance(collection.resource());
        if (instance.activitiesEnabled() && !d->activities->filterAcceptsData(instance.activities())) {
            return false;
        }
    }
    if (!d->checker.isWantedCollection(collection)) {
        return false;
    }
    if (d->hideVirtualFolder && Util::isVirtualCollection(collection)) {
        return false;
    }
    if (d->hideSpecificFolder && isHiddenInSelectionDialog(collection)) {
        return false;
    }
    if (d->hideOutboxFolder && collection == Kernel::self()->outboxCollectionFolder()) {
        return false;
    }
    return filterAcceptsIndex(sourceIndex);
}

QModelIndex FolderTreeWidgetProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // The base class maps the parent through mapToSource() first.
    const QModelIndex *outer = std::exchange(d->parentOfIndex, &parent);
    const QModelIndex index = QSortFilterProxyModel::index(row, column, parent);
    d->parentOfIndex = outer;
    return index;
}

QModelIndex FolderTreeWidgetProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (&proxyIndex != d->parentOfIndex || !proxyIndex.isValid()) {
        return QSortFilterProxyModel::mapToSource(proxyIndex);
    }
    if (d->mappedParent.isValid() && d->mappedParent == proxyIndex) {
        return d->mappedSourceParent;
    }
    const QModelIndex source = QSortFilterProxyModel::mapToSource(proxyIndex);
    d->mappedParent = source.isValid() ? proxyIndex : QModelIndex();
    d->mappedSourceParent = source;
    return source;
}

void FolderTreeWidgetProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    for (const QMetaObject::Connection &connection : std::as_const(d->sourceConnections)) {
        disconnect(connection);
    }
    d->forgetMappedParent();
    // Connected before the base class connects its own, which may ask for
    // rows while it follows a change.
    d->sourceConnections.clear();
    if (sourceModel) {
        const auto forget = [this] {
            d->forgetMappedParent();
        };
        d->sourceConnections = ModelUtil::connectToChanges(sourceModel, this, forget, forget, forget);
        d->sourceConnections.append(connect(sourceModel, &QObject::destroyed, this, forget));
    }
    Ombrel::EntityRightsFilterModel::setSourceModel(sourceModel);
}

Qt::ItemFlags FolderTreeWidgetProxyModel::flags(const QModelIndex &index) const
{
    if (!d->enableCheck) {
        return QSortFilterProxyModel::flags(index);
    }
    const QModelIndex sourceIndex = mapToSource(index);
    std::optional<Ombrel::Collection> copy;
    const Ombrel::Collection &collection = Ombrel::EntityTreeModel::collectionAt(sourceIndex.sibling(sourceIndex.row(), 0), copy);
    if (!Util::isVirtualCollection(collection)) {
        const Ombrel::AgentInstance instance = Ombrel::AgentManager::self()->instance(collection.resource());
        if (instance.status() == Ombrel::AgentInstance::Broken) {
            return QSortFilterProxyModel::flags(index) & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
    }
    return Ombrel::EntityRightsFilterModel::flags(index);
}

bool FolderTreeWidgetProxyModel::quotaExceeded(const QModelIndex &index, double &percent) const
{
    if (!(d->threshold >= 0.0)) {
        return false;
    }
    if (!index.model() || !index.model()->hasChildren(index)) {
        return false;
    }
    // A row that stands for no folder has no id to keep the answer by.
    const QVariant idValue = index.data(Ombrel::EntityTreeModel::CollectionIdRole);
    const Ombrel::Collection::Id id = idValue.toLongLong();
    const auto known = idValue.isValid() ? d->quotas.constFind(id) : d->quotas.cend();
    if (known != d->quotas.cend()) {
        if (known->percent >= 0.0) {
            percent = known->percent;
        }
        return known->exceeded;
    }
    Private::Quota quota{false, -1.0};
    const int count = rowCount(index);
    for (int row = 0; row < count && !quota.exceeded; ++row) {
        const QModelIndex child = this->index(row, 0, index);
        const Ombrel::Collection collection = ModelUtil::collectionAt(mapToSource(child));
        if (!collection.isValid()) {
            continue;
        }
        const auto *attribute = collection.attribute<Ombrel::CollectionQuotaAttribute>();
        if (attribute && attribute->currentValue() >= 0 && attribute->maximumValue() > 0) {
            quota.percent = double(attribute->currentValue()) * 100.0 / double(attribute->maximumValue());
            quota.exceeded = quota.percent >= d->threshold;
        }
    }
    if (idValue.isValid()) {
        d->quotas.insert(id, quota);
    }
    if (quota.percent >= 0.0) {
        percent = quota.percent;
    }
    return quota.exceeded;
}

QVariant FolderTreeWidgetProxyModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ForegroundRole) {
        return QSortFilterProxyModel::data(index, role);
    }
    // Only account rows get a text or an icon of their own, and a folder of
    // the top level always sits at the top of the model: the sorting reads
    // the text of every folder many times, which must not cost a copy of the
    // folder and a look-up of its account each time.
    if (role != Qt::ForegroundRole && index.parent().isValid()) {
        return QSortFilterProxyModel::data(index, role);
    }
    const QModelIndex sourceIndex = mapToSource(index);
    const Ombrel::Collection collection = ModelUtil::collectionAt(sourceIndex.sibling(sourceIndex.row(), 0));
    if (!collection.isValid() || Util::isVirtualCollection(collection)) {
        return QSortFilterProxyModel::data(index, role);
    }
    const bool topLevel = collection.parentCollection() == Ombrel::Collection::root();
    const Ombrel::AgentInstance instance = Ombrel::AgentManager::self()->instance(collection.resource());
    if (role == Qt::DisplayRole && topLevel) {
        const QString name = QSortFilterProxyModel::data(index, Qt::DisplayRole).toString();
        if (!instance.isOnline()) {
            return zvTr("%1 (Offline)", name);
        }
        double percent = 0.0;
        if (quotaExceeded(index, percent)) {
            return zvTrc("%1 is the name of a mailbox, %2 is a percentage. Keep this string short!", "%1 (Reached %2% quota)", name,
                         QString::number(qint64(percent)));
        }
    } else if (role == Qt::DecorationRole && topLevel) {
        double percent = 0.0;
        if (quotaExceeded(index, percent)) {
            return QIcon::fromTheme(QStringLiteral("emblem-warning"));
        }
    } else if (role == Qt::ForegroundRole && instance.status() == Ombrel::AgentInstance::Broken) {
        if (!d->brokenAccountColor.isValid()) {
            d->brokenAccountColor = negativeTextColor();
        }
        return d->brokenAccountColor;
    }
    return QSortFilterProxyModel::data(index, role);
}
