// What a user with a large account meets when the server changes many
// folders at once, at 500, 2,000, 8,000 and 32,000 folders (the size is the
// number of folders the step brings or takes; the account holds them
// besides a small tree of 40 folders; half of them flat below one folder,
// half in chains six deep):
// - the turn of the event loop after the host added that many folders in
//   one go (a whole folder listing), with the views' layout it leaves for
//   the next turn: with no view open, with the main
//   folder tree open (expanded), with the folder selection dialog open;
//   the host's own calls of the store are not counted; for reference, the
//   same turn with a plain Qt tree view on the folder model, and with that
//   view on two plain Qt sorting and filtering proxies that accept every
//   row and compare rows by their number, each view expanding all rows
//   once per turn as the dialog does: what the dialog's model chain costs
//   before any logic of this library;
// - deleting one folder that holds that many subfolders: the call of the
//   store, and the turn after it with the folder tree open;
// - deleting 200 flat folders beside that many, one per turn with the
//   folder tree open (per folder).
// Processor time, each step once per size.
//
//   build-rel/bench/foldertree/folderturnsbench [--sizes=500,2000] [--max=8000]

#include "folders/folderselectiondialog.h"
#include "folders/foldertreeview.h"
#include "folders/foldertreewidget.h"
#include "kernel/foldersettings.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfiggroup.h"

#include "support/scalingtable.h"
#include "support/shownfoldertree.h"
#include "support/testhost.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"

#include <QSortFilterProxyModel>
#include <QTreeView>

#include <memory>

using namespace Travik;
using TravikBench::milliseconds;
using TravikBench::settle;
using TravikBench::settleAndLayOut;

namespace
{
QString folderName(int number)
{
    return QStringLiteral("lists.project-%1.example.org archive").arg(number, 6, 10, QLatin1Char('0')).leftJustified(45, QLatin1Char('.'), true);
}

// The account with its small tree; returns the account.
Ombrel::Collection seedAccount()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Account on a large server"));
    for (int i = 0; i < 40; ++i) {
        store->addCollection(i % 4 ? top : store->addCollection(top, QStringLiteral("Group %1").arg(i)), QStringLiteral("Folder %1").arg(i));
    }
    return top;
}

// count folders below parent: half flat, half in chains six deep.
void addFolders(const Ombrel::Collection &parent, int count)
{
    auto *store = Ombrel::Store::instance();
    int number = 0;
    for (; number < count / 2; ++number) {
        store->addCollection(parent, folderName(number));
    }
    while (number < count) {
        Ombrel::Collection chain = parent;
        for (int depth = 0; depth < 6 && number < count; ++depth, ++number) {
            chain = store->addCollection(chain, folderName(number));
        }
    }
}

// The turn after count folders were added below a new folder of the
// account, the store's calls left out.
double arrivalTurn(const Ombrel::Collection &top, int count, const QString &name)
{
    auto *store = Ombrel::Store::instance();
    const Ombrel::Collection listing = store->addCollection(top, name);
    settle();
    addFolders(listing, count);
    return milliseconds([] {
        settleAndLayOut();
    });
}

// A plain Qt tree view on the folder model, through as many plain Qt
// sorting and filtering proxies as asked (the last one sorts), which
// expands every row once per turn after rows arrived.
class ReferenceView
{
public:
    explicit ReferenceView(int proxies)
    {
        QAbstractItemModel *model = Kernel::self()->kernelIf()->collectionModel();
        for (int k = 0; k < proxies; ++k) {
            auto proxy = k == proxies - 1 ? std::make_unique<ByRow>() : std::make_unique<QSortFilterProxyModel>();
            proxy->setSourceModel(model);
            if (k == proxies - 1) {
                proxy->sort(0);
            }
            model = proxy.get();
            m_proxies.push_back(std::move(proxy));
        }
        m_view.setUniformRowHeights(true);
        m_view.setModel(model);
        m_view.resize(500, 300);
        m_view.show();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_view, [this] {
            if (!m_expandPosted) {
                m_expandPosted = true;
                QMetaObject::invokeMethod(
                    &m_view,
                    [this] {
                        m_expandPosted = false;
                        m_view.expandAll();
                    },
                    Qt::QueuedConnection);
            }
        });
        m_view.expandAll();
    }

private:
    // Sorts at no cost of its own: the order is the folder model's.
    class ByRow : public QSortFilterProxyModel
    {
    protected:
        bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
        {
            return left.row() < right.row();
        }
    };

    std::vector<std::unique_ptr<QSortFilterProxyModel>> m_proxies;
    QTreeView m_view;
    bool m_expandPosted = false;
};

void run(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    auto *store = Ombrel::Store::instance();
    Ombrel::Collection top = seedAccount();
    auto host = std::make_unique<TravikTest::TestHost>();
    settle();
    table.record(QStringLiteral("arrival turn, no view"), sizeIndex, arrivalTurn(top, folders, QStringLiteral("Listing")));

    top = seedAccount();
    host = std::make_unique<TravikTest::TestHost>();
    {
        const auto tree = TravikBench::shownFolderTree();
        table.record(QStringLiteral("arrival turn, folder tree open"), sizeIndex, arrivalTurn(top, folders, QStringLiteral("Listing")));
    }

    top = seedAccount();
    host = std::make_unique<TravikTest::TestHost>();
    {
        ZvConfigGroup(host->config(), QStringLiteral("FolderSelectionDialog")).deleteGroup();
        auto dialog = std::make_unique<FolderSelectionDialog>(nullptr, FolderSelectionDialog::None);
        dialog->show();
        settle();
        table.record(QStringLiteral("arrival turn, selection dialog open"), sizeIndex, arrivalTurn(top, folders, QStringLiteral("Listing")));
    }

    for (const int proxies : {0, 2}) {
        top = seedAccount();
        host = std::make_unique<TravikTest::TestHost>();
        const ReferenceView reference(proxies);
        settle();
        table.record(proxies ? QStringLiteral("arrival turn, reference: Qt view, two proxies") : QStringLiteral("arrival turn, reference: Qt view"), sizeIndex,
                     arrivalTurn(top, folders, QStringLiteral("Listing")));
    }

    top = seedAccount();
    const Ombrel::Collection doomed = store->addCollection(top, QStringLiteral("Old listing"));
    addFolders(doomed, folders);
    table.record(QStringLiteral("subtree removal, store call"), sizeIndex, milliseconds([&] {
                     store->deleteCollection(doomed);
                 }));

    top = seedAccount();
    const Ombrel::Collection removed = store->addCollection(top, QStringLiteral("Old listing"));
    addFolders(removed, folders);
    for (int i = 0; i < 200; ++i) {
        store->addCollection(top, QStringLiteral("Flat %1").arg(i));
    }
    host = std::make_unique<TravikTest::TestHost>();
    {
        const auto tree = TravikBench::shownFolderTree();
        table.record(QStringLiteral("subtree removal turn, folder tree open"), sizeIndex, milliseconds([&] {
                         store->deleteCollection(removed);
                         settleAndLayOut();
                     }));
        addFolders(store->addCollection(top, QStringLiteral("New listing")), folders);
        settle();
        const Ombrel::Collection::List flat = store->childCollections(top.id());
        double total = 0;
        int deleted = 0;
        for (const Ombrel::Collection &folder : flat) {
            if (folder.name().startsWith(QLatin1String("Flat "))) {
                total += milliseconds([&] {
                    store->deleteCollection(folder);
                    settleAndLayOut();
                });
                ++deleted;
            }
        }
        table.record(QStringLiteral("flat folder deleted, per folder"), sizeIndex, total / std::max(1, deleted));
    }
    host.reset();
    FolderSettings::clearCache();
}
}

int main(int argc, char **argv)
{
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Folder changes"), QStringLiteral("folders"), {500, 2000, 8000, 32000}, run);
}
