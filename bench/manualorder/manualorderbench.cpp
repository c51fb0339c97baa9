// What a user who keeps the folder tree in the order made by drag and drop
// waits for, at 500, 2,000, 8,000 and 32,000 folders (four accounts, each
// with its folders in one flat level, the widest a stored order gets), with
// an order stored for every level by an earlier session (a shuffle of the
// folders), the tree all expanded:
// - switching the tree from automatic to manual order (the header menu), and
//   again after switching back (the shortest of three);
// - a later re-sort in manual order: the settings applied again, as after
//   any change in the configuration dialog (the shortest of three);
// - showing a new folder tree while manual order is the stored choice;
// - for reference, the re-sort of a plain Qt tree view over one plain Qt
//   sorting proxy on the folder model that sorts by the same stored order,
//   all expanded: what Qt's own view and proxy cost to re-sort the tree.
//
//   build-rel/bench/manualorder/manualorderbench [--sizes=500,2000] [--max=8000]

#include "folders/foldertreeview.h"
#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "folders/foldertreewidget.h"
#include "kernel/foldersettings.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfiggroup.h"

#include "support/scalingtable.h"
#include "support/shownfoldertree.h"
#include "support/testhost.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "ombrel/entitytreemodel.h"

#include <algorithm>
#include <memory>

using namespace Travik;
using TravikBench::milliseconds;
using TravikBench::settle;

namespace
{
// Seeds the accounts and returns each level's stored order, a shuffle of
// its folders, by the key of the level.
QHash<QString, QStringList> seed(int folders)
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    QRandomGenerator random{quint32(folders)};
    QHash<QString, QStringList> order;
    QStringList accounts;
    for (int account = 0; account < 4; ++account) {
        const Ombrel::Collection top =
            store->addResource(QStringLiteral("ombrel_imap_resource_%1").arg(account), QStringLiteral("Account %1").arg(account));
        accounts.append(QStringLiteral("c%1").arg(top.id()));
        QStringList children;
        for (int number = 0; number < folders / 4; ++number) {
            const QString name = QStringLiteral("folder %1 of account %2").arg(number, 6, 10, QLatin1Char('0')).arg(account);
            children.append(QStringLiteral("c%1").arg(store->addCollection(top, name).id()));
        }
        std::shuffle(children.begin(), children.end(), random);
        order.insert(QString::number(top.id()), children);
    }
    std::shuffle(accounts.begin(), accounts.end(), random);
    order.insert(QStringLiteral("0"), accounts);
    return order;
}

// Sorts each level by the stored order, read by the rows' folder ids.
class ByStoredOrder : public QSortFilterProxyModel
{
public:
    explicit ByStoredOrder(const QHash<QString, QStringList> &order)
    {
        for (const QStringList &level : order) {
            for (qsizetype position = 0; position < level.size(); ++position) {
                m_positions.insert(QStringView(level.at(position)).mid(1).toLongLong(), int(position));
            }
        }
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        return positionOf(left) < positionOf(right);
    }

private:
    int positionOf(const QModelIndex &index) const
    {
        return m_positions.value(index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong(), -1);
    }

    QHash<qint64, int> m_positions;
};

void setPolicy(FolderTreeWidget &tree, FolderTreeWidget::SortingPolicy policy)
{
    // What the header menu's entry does.
    tree.folderTreeView()->setSortingPolicy(policy, true);
    settle();
}

void run(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    const QHash<QString, QStringList> order = seed(folders);
    auto host = std::make_unique<TravikTest::TestHost>();
    ZvConfigGroup group(host->config(), QStringLiteral("CollectionTreeOrder"));
    for (auto level = order.cbegin(); level != order.cend(); ++level) {
        group.writeEntry(level.key(), level.value());
    }
    host->config()->sync();

    {
        const std::unique_ptr<FolderTreeWidget> tree = TravikBench::shownFolderTree();
        table.record(QStringLiteral("switch to manual order"), sizeIndex, TravikBench::shortestOf(3, [&] {
                         setPolicy(*tree, FolderTreeWidget::SortAutomatically);
                         return milliseconds([&] {
                             setPolicy(*tree, FolderTreeWidget::SortManually);
                         });
                     }));
        table.record(QStringLiteral("re-sort in manual order"), sizeIndex, TravikBench::shortestOf(3, [&] {
                         return milliseconds([&] {
                             tree->readConfig();
                             settle();
                         });
                     }));
    }

    {
        ByStoredOrder proxy(order);
        proxy.setSourceModel(Kernel::self()->kernelIf()->collectionModel());
        proxy.sort(0);
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&proxy);
        view.expandAll();
        view.resize(400, 800);
        view.show();
        settle();
        table.record(QStringLiteral("re-sort, reference: Qt view over a Qt proxy"), sizeIndex, TravikBench::shortestOf(3, [&] {
                         return milliseconds([&] {
                             proxy.invalidate();
                             settle();
                         });
                     }));
    }

    std::unique_ptr<FolderTreeWidget> tree;
    table.record(QStringLiteral("folder tree show, manual order"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     tree.reset();
                     return milliseconds([&] {
                         tree = TravikBench::shownFolderTree();
                     });
                 }));
    tree.reset();
    host.reset();
    FolderSettings::clearCache();
}
}

int main(int argc, char **argv)
{
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Manual folder order"), QStringLiteral("folders"), {500, 2000, 8000, 32000}, run);
}
