#include "ombrelwidgets/etmviewstatesaver.h"

#include "ombrel/collection.h"
#include "ombrel/entitytreemodel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTreeView>

Ombrel::ETMViewStateSaver::ETMViewStateSaver(QObject *parent)
    : QObject(parent)
{
}

Ombrel::ETMViewStateSaver::~ETMViewStateSaver() = default;

void Ombrel::ETMViewStateSaver::setView(QAbstractItemView *view)
{
    m_view = view;
    if (view) {
        connect(view, &QObject::destroyed, this, &QObject::deleteLater);
    }
}

QAbstractItemView *Ombrel::ETMViewStateSaver::view() const
{
    return m_view;
}

QTreeView *Ombrel::ETMViewStateSaver::treeView() const
{
    return qobject_cast<QTreeView *>(m_view.data());
}

QString Ombrel::ETMViewStateSaver::keyForIndex(const QModelIndex &index)
{
    // The id alone: a key is taken for every expanded row, and the whole
    // collection would be copied out through every proxy for each.
    bool ok = false;
    const Collection::Id id = index.data(EntityTreeModel::CollectionIdRole).toLongLong(&ok);
    if (!ok || id < 0) {
        return QString();
    }
    return QLatin1Char('c') + QString::number(id);
}

namespace
{
// The collection id of a key; -1 (never a collection) for another key.
Ombrel::Collection::Id idOfKey(const QString &key)
{
    bool ok = false;
    const qint64 id = key.startsWith(QLatin1Char('c')) ? QStringView(key).mid(1).toLongLong(&ok) : -1;
    return ok ? id : -1;
}

// Applies each key whose row was found (found holds the keys' rows in
// their order) and keeps the others.
template<typename Apply>
void applyFound(QStringList &keys, const QModelIndexList &found, Apply apply)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (found.at(i).isValid()) {
            apply(found.at(i));
        } else {
            keys[kept++] = keys.at(i);
        }
    }
    keys.resize(kept);
}
}

QModelIndex Ombrel::ETMViewStateSaver::indexForKey(const QString &key) const
{
    if (!m_view || !m_view->model()) {
        return QModelIndex();
    }
    return EntityTreeModel::modelIndexForCollection(m_view->model(), Collection(idOfKey(key)));
}

QModelIndexList Ombrel::ETMViewStateSaver::indexesForKeys(const QStringList &keys) const
{
    QList<Collection::Id> ids;
    ids.reserve(keys.size());
    for (const QString &key : keys) {
        ids.append(idOfKey(key));
    }
    return EntityTreeModel::modelIndexesForCollections(m_view->model(), ids);
}

namespace
{
void collectExpanded(const QTreeView *view, const QModelIndex &parent, QStringList &keys)
{
    const QAbstractItemModel *model = view->model();
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (view->isExpanded(child)) {
            const QString key = Ombrel::ETMViewStateSaver::keyForIndex(child);
            if (!key.isEmpty()) {
                keys.append(key);
            }
            // A folder without subfolders is expanded too after expanding
            // everything; asking a sorting proxy for its rows would map it,
            // and every later filter would walk that mapping.
            if (model->hasChildren(child)) {
                collectExpanded(view, child, keys);
            }
        }
    }
}
}

QStringList Ombrel::ETMViewStateSaver::expansionKeys() const
{
    QStringList keys;
    if (const QTreeView *view = treeView(); view && view->model()) {
        collectExpanded(view, QModelIndex(), keys);
    }
    return keys;
}

QStringList Ombrel::ETMViewStateSaver::selectionKeys() const
{
    QStringList keys;
    if (!m_view || !m_view->selectionModel()) {
        return keys;
    }
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows) {
        const QString key = keyForIndex(index);
        if (!key.isEmpty()) {
            keys.append(key);
        }
    }
    return keys;
}

QString Ombrel::ETMViewStateSaver::currentIndexKey() const
{
    if (!m_view) {
        return QString();
    }
    return keyForIndex(m_view->currentIndex());
}

void Ombrel::ETMViewStateSaver::restoreExpanded(const QStringList &keys)
{
    m_pendingExpanded.append(keys);
    processPending();
}

void Ombrel::ETMViewStateSaver::restoreSelection(const QStringList &keys)
{
    m_pendingSelection.append(keys);
    processPending();
}

void Ombrel::ETMViewStateSaver::restoreCurrentItem(const QString &key)
{
    m_pendingCurrent = key;
    processPending();
}

void Ombrel::ETMViewStateSaver::processPending()
{
    m_scheduled = false;
    if (!m_view || !m_view->model()) {
        checkDone();
        return;
    }
    // Each key is looked up once per pass, with what the keys' folders
    // share looked up once, and the lists are compacted in one sweep: a
    // pass costs the number of keys, whatever is left pending.
    QTreeView *tree = treeView();
    applyFound(m_pendingExpanded, indexesForKeys(m_pendingExpanded), [tree](const QModelIndex &index) {
        if (tree) {
            tree->expand(index);
        }
    });
    QItemSelectionModel *selection = m_view->selectionModel();
    applyFound(m_pendingSelection, indexesForKeys(m_pendingSelection), [selection](const QModelIndex &index) {
        if (selection) {
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    });
    if (!m_pendingCurrent.isEmpty()) {
        const QModelIndex index = indexForKey(m_pendingCurrent);
        if (index.isValid()) {
            m_view->setCurrentIndex(index);
            m_view->scrollTo(index);
            m_pendingCurrent.clear();
        }
    }
    checkDone();
}

void Ombrel::ETMViewStateSaver::schedulePending()
{
    // Rows arrive one signal at a time (a filter that is cleared brings
    // back each parent's rows apart, a long listing arrives folder by
    // folder): what is left is looked for once, when the turn's changes
    // are done.
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ETMViewStateSaver::processPending, Qt::QueuedConnection);
}

void Ombrel::ETMViewStateSaver::checkDone()
{
    const bool pending = m_view && m_view->model()
        && (!m_pendingExpanded.isEmpty() || !m_pendingSelection.isEmpty() || !m_pendingCurrent.isEmpty());
    if (!pending) {
        deleteLater();
        return;
    }
    if (!m_watching) {
        m_watching = true;
        connect(m_view->model(), &QAbstractItemModel::rowsInserted, this, &ETMViewStateSaver::schedulePending);
        connect(m_view->model(), &QAbstractItemModel::layoutChanged, this, &ETMViewStateSaver::schedulePending);
        connect(m_view->model(), &QAbstractItemModel::modelReset, this, &ETMViewStateSaver::schedulePending);
    }
}
