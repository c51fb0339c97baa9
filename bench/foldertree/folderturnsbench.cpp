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
// - a sync delivering that many folders, parents first (as listed, or
//   level by level with --levels), one batch per 10 ms timer tick
//   (batches of 1,000, 200 and 50), with the selection dialog open and
//   with the reference view over two proxies: the longest stall of the
//   event loop, the longest stretch between two firings of a 1 ms probe
//   timer in the thread's processor time, the store's own calls left out;
// - deleting one folder that holds that many subfolders: the call of the
//   store, and the turn after it with the folder tree open (with the
//   store's call and without) and, for reference, with the plain Qt view
//   over two proxies;
// - deleting 200 flat folders beside that many, one per turn with the
//   folder tree open (per folder).
// Processor time, each step once per size.
//
//   build-rel/bench/foldertree/folderturnsbench [--sizes=500,2000] [--max=8000] [--only=stall|turns] [--levels]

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

#include <QEventLoop>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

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

// A folder of a listing: its parent is an earlier folder of the listing
// (an index into it), or the folder that holds the listing for -1.
struct Listed {
    int parent;
    QString name;
};

// count folders, each parent before its subfolders: half flat, half in
// chains six deep.
std::vector<Listed> listing(int count)
{
    std::vector<Listed> folders;
    folders.reserve(size_t(count));
    int number = 0;
    for (; number < count / 2; ++number) {
        folders.push_back({-1, folderName(number)});
    }
    while (number < count) {
        int chain = -1;
        for (int depth = 0; depth < 6 && number < count; ++depth, ++number) {
            folders.push_back({chain, folderName(number)});
            chain = int(folders.size()) - 1;
        }
    }
    return folders;
}

// The same folders level by level: every folder of a level before any of
// the next, each level in the listing's order.
std::vector<Listed> levelByLevel(const std::vector<Listed> &folders)
{
    std::vector<int> depth(folders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        depth[i] = folders[i].parent < 0 ? 0 : depth[size_t(folders[i].parent)] + 1;
    }
    std::vector<int> order(folders.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&depth](int left, int right) {
        return depth[size_t(left)] < depth[size_t(right)];
    });
    std::vector<int> position(folders.size());
    for (size_t i = 0; i < order.size(); ++i) {
        position[size_t(order[i])] = int(i);
    }
    std::vector<Listed> levels;
    levels.reserve(folders.size());
    for (const int i : order) {
        const Listed &folder = folders[size_t(i)];
        levels.push_back({folder.parent < 0 ? -1 : position[size_t(folder.parent)], folder.name});
    }
    return levels;
}

// Adds the listing's folders from made.size() on, up to count of them,
// below parent; made holds those added so far.
void addListed(const Ombrel::Collection &parent, const std::vector<Listed> &folders, std::vector<Ombrel::Collection> &made, size_t count)
{
    auto *store = Ombrel::Store::instance();
    for (const size_t end = std::min(folders.size(), made.size() + count); made.size() < end;) {
        const Listed &folder = folders[made.size()];
        made.push_back(store->addCollection(folder.parent < 0 ? parent : made[size_t(folder.parent)], folder.name));
    }
}

// count folders below parent, as listing() gives them.
void addFolders(const Ombrel::Collection &parent, int count)
{
    const std::vector<Listed> folders = listing(count);
    std::vector<Ombrel::Collection> made;
    made.reserve(folders.size());
    addListed(parent, folders, made, folders.size());
}

// Processor milliseconds of this thread, where the views, the timers and
// the store all run.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest stall of the event loop while a sync delivers a new folder
// "Listing" of the account with count folders below it in batches, parents
// first (in the listing's order, or level by level), one batch per 10 ms
// timer tick: the longest stretch of the thread's processor time between
// two firings of a 1 ms probe timer, without the time of the store's calls
// (which a real sync spends in another process).
double longestStall(const Ombrel::Collection &top, int count, int batch, bool byLevel)
{
    const std::vector<Listed> folders = byLevel ? levelByLevel(listing(count)) : listing(count);
    std::vector<Ombrel::Collection> made;
    made.reserve(folders.size());
    Ombrel::Collection listingFolder;
    double storeTime = 0;
    double lastProbe = 0;
    double longest = 0;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = threadMilliseconds() - storeTime;
        longest = std::max(longest, now - lastProbe);
        lastProbe = now;
    });
    QTimer sync;
    sync.setTimerType(Qt::PreciseTimer);
    sync.setInterval(10);
    QObject::connect(&sync, &QTimer::timeout, [&] {
        const double start = threadMilliseconds();
        if (!listingFolder.isValid()) {
            listingFolder = Ombrel::Store::instance()->addCollection(top, QStringLiteral("Listing"));
            addListed(listingFolder, folders, made, size_t(batch - 1));
        } else {
            addListed(listingFolder, folders, made, size_t(batch));
        }
        storeTime += threadMilliseconds() - start;
        if (made.size() == folders.size()) {
            sync.stop();
            // The last batch's turn and the layout it leaves for later.
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
        }
    });
    settleAndLayOut();
    lastProbe = threadMilliseconds() - storeTime;
    probe.start();
    sync.start();
    loop.exec();
    return longest;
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

// Which steps to run: "--only=stall" the sync's stalls alone, "--only=turns"
// the others alone.
QString onlySteps()
{
    const QStringList arguments = QCoreApplication::arguments();
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--only="))) {
            return argument.mid(7);
        }
    }
    return QString();
}

// "--levels": the sync delivers the folders level by level.
bool deliveredByLevel()
{
    return QCoreApplication::arguments().contains(QLatin1String("--levels"));
}

// The longest stalls of a sync with the selection dialog open and, beside
// it, with the reference view over two proxies, at each batch size.
void runStalls(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    const bool byLevel = deliveredByLevel();
    double dialogLongest = 0;
    double referenceLongest = 0;
    for (const int batch : {1000, 200, 50}) {
        {
            const Ombrel::Collection top = seedAccount();
            auto host = std::make_unique<TravikTest::TestHost>();
            ZvConfigGroup(host->config(), QStringLiteral("FolderSelectionDialog")).deleteGroup();
            auto dialog = std::make_unique<FolderSelectionDialog>(nullptr, FolderSelectionDialog::None);
            dialog->show();
            settle();
            const double stall = longestStall(top, folders, batch, byLevel);
            dialogLongest = std::max(dialogLongest, stall);
            table.record(QStringLiteral("sync stall, batches of %1, selection dialog open").arg(batch), sizeIndex, stall);
        }
        FolderSettings::clearCache();
        {
            const Ombrel::Collection top = seedAccount();
            auto host = std::make_unique<TravikTest::TestHost>();
            const ReferenceView reference(2);
            settle();
            const double stall = longestStall(top, folders, batch, byLevel);
            referenceLongest = std::max(referenceLongest, stall);
            table.record(QStringLiteral("sync stall, batches of %1, reference: Qt view, two proxies").arg(batch), sizeIndex, stall);
        }
        FolderSettings::clearCache();
    }
    table.record(QStringLiteral("sync stall, longest of the batch sizes, selection dialog / reference"), sizeIndex, dialogLongest / referenceLongest,
                 QStringLiteral("ratio"));
}

void runTurns(TravikBench::ScalingTable &table, int sizeIndex, int folders)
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

    // The account with a folder of count subfolders to remove and 200 flat
    // folders beside it; returns the account and that folder.
    const auto seedRemoval = [&] {
        const Ombrel::Collection account = seedAccount();
        const Ombrel::Collection listing = store->addCollection(account, QStringLiteral("Old listing"));
        addFolders(listing, folders);
        for (int i = 0; i < 200; ++i) {
            store->addCollection(account, QStringLiteral("Flat %1").arg(i));
        }
        return std::pair{account, listing};
    };
    // The same turn with the reference view over two proxies: what Qt's
    // own view and proxies cost to follow the removal, with the same store
    // and folder model below them.
    Ombrel::Collection removed;
    std::tie(top, removed) = seedRemoval();
    host = std::make_unique<TravikTest::TestHost>();
    {
        const ReferenceView reference(2);
        settle();
        table.record(QStringLiteral("subtree removal turn, reference: Qt view, two proxies"), sizeIndex, milliseconds([&] {
                         store->deleteCollection(removed);
                         settleAndLayOut();
                     }));
    }

    std::tie(top, removed) = seedRemoval();
    host = std::make_unique<TravikTest::TestHost>();
    {
        const auto tree = TravikBench::shownFolderTree();
        double storeCall = 0;
        const double turn = milliseconds([&] {
            storeCall = milliseconds([&] {
                store->deleteCollection(removed);
            });
            settleAndLayOut();
        });
        table.record(QStringLiteral("subtree removal turn, folder tree open"), sizeIndex, turn);
        table.record(QStringLiteral("subtree removal turn, folder tree open, store call left out"), sizeIndex, turn - storeCall);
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

void run(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    const QString only = onlySteps();
    if (only != QLatin1String("stall")) {
        runTurns(table, sizeIndex, folders);
    }
    if (only != QLatin1String("turns")) {
        runStalls(table, sizeIndex, folders);
    }
}
}

int main(int argc, char **argv)
{
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Folder changes"), QStringLiteral("folders"), {500, 2000, 8000, 32000}, run);
}
