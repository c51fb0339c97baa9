#pragma once

#include "ombrel/entitydisplayattribute.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/monitor.h"
#include "ombrel/store.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QStringList>
#include <QTreeView>

#include <functional>

namespace TravikTest
{
// Empties the store and seeds two accounts with folders of the same names:
//
//   Work                  ombrel_imap_resource_0
//     Inbox               shown as "Posteingang"
//       Sub
//     Sub
//   Home                  ombrel_pop3_resource_0
//     Inbox
//       Sub
//
// Returns the folders by their stored path ("Work/Inbox/Sub"). Seed before
// creating the TestHost, whose folder model is filled when it is created.
inline QHash<QString, Ombrel::Collection> seedFolderTree()
{
    auto store = Ombrel::Store::instance();
    store->reset();
    QHash<QString, Ombrel::Collection> folders;

    const Ombrel::Collection work = store->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Work"));
    Ombrel::Collection workInbox;
    workInbox.setParentCollection(work);
    workInbox.setName(QStringLiteral("Inbox"));
    workInbox.setResource(work.resource());
    workInbox.setContentMimeTypes(Ombrel::Store::defaultMailMimeTypes());
    workInbox.setRights(Ombrel::Collection::AllRights);
    workInbox.attribute<Ombrel::EntityDisplayAttribute>(Ombrel::Collection::AddIfMissing)->setDisplayName(QStringLiteral("Posteingang"));
    workInbox = store->addCollection(workInbox);
    folders.insert(QStringLiteral("Work"), work);
    folders.insert(QStringLiteral("Work/Inbox"), workInbox);
    folders.insert(QStringLiteral("Work/Inbox/Sub"), store->addCollection(workInbox, QStringLiteral("Sub")));
    folders.insert(QStringLiteral("Work/Sub"), store->addCollection(work, QStringLiteral("Sub")));

    const Ombrel::Collection home = store->addResource(QStringLiteral("ombrel_pop3_resource_0"), QStringLiteral("Home"));
    const Ombrel::Collection homeInbox = store->addCollection(home, QStringLiteral("Inbox"));
    folders.insert(QStringLiteral("Home"), home);
    folders.insert(QStringLiteral("Home/Inbox"), homeInbox);
    folders.insert(QStringLiteral("Home/Inbox/Sub"), store->addCollection(homeInbox, QStringLiteral("Sub")));
    return folders;
}

// Every row of a folder model below parent as its path of stored names
// ("Work/Inbox/Sub"), depth first in the model's order; with wanted, only
// the rows it accepts (their children are visited all the same).
inline QStringList folderPaths(const QAbstractItemModel *model, const QModelIndex &parent = {}, const QString &prefix = {},
                               const std::function<bool(const QModelIndex &)> &wanted = {})
{
    QStringList paths;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString path = prefix + index.data(Ombrel::EntityTreeModel::OriginalCollectionNameRole).toString();
        if (!wanted || wanted(index)) {
            paths.append(path);
        }
        paths.append(folderPaths(model, index, path + QLatin1Char('/'), wanted));
    }
    return paths;
}

// The paths of every folder the store holds now, sorted: what a folder
// model follows the store to, on a later turn of the event loop.
inline QStringList storedFolderPaths()
{
    Ombrel::Monitor monitor;
    monitor.setAllMonitored(true);
    const Ombrel::EntityTreeModel model(&monitor);
    QStringList paths = folderPaths(&model);
    paths.sort();
    return paths;
}

// The paths of the expanded rows of a folder view, depth first.
inline QStringList expandedFolderPaths(const QTreeView *view)
{
    return folderPaths(view->model(), {}, {}, [view](const QModelIndex &index) {
        return view->isExpanded(index);
    });
}

// A folder model passed on unchanged that counts the rows asked for their
// collection id: what a search through the rows reads.
class IdReadCounter : public QIdentityProxyModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Ombrel::EntityTreeModel::CollectionIdRole) {
            ++idReads;
        }
        return QIdentityProxyModel::data(index, role);
    }
    mutable int idReads = 0;
};
}
