// What a user with a large IMAP account waits for in the folder tree, at
// 500, 2,000, 8,000 and 32,000 folders (four accounts; half of each
// account's folders flat below it, half in chains six deep; 45-character
// names):
// - showing the main folder tree, all expanded (the shortest of three runs,
//   as for the dialog);
// - the slowest key while typing a path into it (type-ahead);
// - going to the next folder with unread mail (the only one is the last);
// - the search line of the folder tree, the tree expanded: the first key
//   and the clear of a search, and the same for the later searches, which
//   find what the earlier ones left;
// - the folder selection dialog: constructing and showing it the first
//   time (nothing stored), its slowest type-ahead key, clearing the typed
//   path, and 200 folders arriving one at a time while it is open (and, for
//   comparison, while it is not);
// - opening it again, as every later folder choice does, with what its
//   closing stored (every expanded folder);
// - 200 folders arriving while it is open with 200 stored folders that are
//   gone (deleted on the server, or an account added again with new ids).
//
//   build-rel/bench/foldertree/foldertreebench [--sizes=500,2000] [--max=8000]

#include "folders/folderselectiondialog.h"
#include "folders/foldertreeview.h"
#include "folders/foldertreewidget.h"
#include "kernel/foldersettings.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfiggroup.h"

#include "support/scalingtable.h"
#include "support/shownfoldertree.h"
#include "support/testhost.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Travik;
using TravikBench::milliseconds;
using TravikBench::settle;

namespace
{
// The path typed into a tree, then taken back: the first key matches every
// folder, the slash makes every row test its parent too.
const QList<int> TypedKeys{Qt::Key_L, Qt::Key_I, Qt::Key_S, Qt::Key_Slash, Qt::Key_L, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Delete};

QString folderName(int account, int number)
{
    return QStringLiteral("lists.project-%1-%2.example.org archive")
        .arg(account)
        .arg(number, 6, 10, QLatin1Char('0'))
        .leftJustified(45, QLatin1Char('.'), true);
}

struct Seeded {
    Ombrel::Collection firstAccount;
    Ombrel::Collection last; // the one folder with unread mail
};

Seeded seed(int folders)
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    Seeded seeded;
    Ombrel::Collection &last = seeded.last;
    const int perAccount = folders / 4;
    for (int account = 0; account < 4; ++account) {
        const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_imap_resource_%1").arg(account),
                                                          QStringLiteral("Account %1 on a large server").arg(account));
        if (account == 0) {
            seeded.firstAccount = top;
        }
        int number = 0;
        for (; number < perAccount / 2; ++number) {
            last = store->addCollection(top, folderName(account, number));
        }
        while (number < perAccount) {
            Ombrel::Collection parent = top;
            for (int depth = 0; depth < 6 && number < perAccount; ++depth, ++number) {
                parent = store->addCollection(parent, folderName(account, number));
                last = parent;
            }
        }
    }
    store->addItem(last, QByteArray("Subject: unread\n\nbody\n"));
    return seeded;
}

// The slowest key of the typed path, each key with the repaint it causes;
// the path is typed twice and each key counts with its shorter time.
double worstKey(QWidget *view)
{
    QList<double> times(TypedKeys.size(), -1.0);
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < TypedKeys.size(); ++i) {
            const double ms = milliseconds([&] {
                QTest::keyClick(view, Qt::Key(TypedKeys.at(i)), Qt::NoModifier);
                settle();
            });
            times[i] = times.at(i) < 0 ? ms : std::min(times.at(i), ms);
        }
    }
    return *std::max_element(times.cbegin(), times.cend());
}

// 200 folders arriving one per turn: all of them, and the slowest one.
struct Arrivals {
    double total = 0;
    double slowest = 0;
};

Arrivals folderArrivals(const Ombrel::Collection &parent, int base)
{
    auto *store = Ombrel::Store::instance();
    Arrivals arrivals;
    for (int i = 0; i < 200; ++i) {
        const double ms = milliseconds([&] {
            store->addCollection(parent, folderName(9, base + i));
            settle();
        });
        arrivals.total += ms;
        arrivals.slowest = std::max(arrivals.slowest, ms);
    }
    return arrivals;
}

void recordArrivals(TravikBench::ScalingTable &table, int sizeIndex, const QString &step, const Arrivals &arrivals)
{
    table.record(QStringLiteral("200 folders arriving, ") + step, sizeIndex, arrivals.total);
    table.record(QStringLiteral("slowest folder arriving, ") + step, sizeIndex, arrivals.slowest);
}

// A search typed into the folder tree's search line and cleared, three
// times: the first key of each search saves the tree's expansion, each
// clear restores it.
void searchLine(TravikBench::ScalingTable &table, int sizeIndex)
{
    FolderTreeWidget tree(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
    tree.readConfig();
    tree.expandAll();
    tree.resize(400, 800);
    tree.show();
    settle();
    QLineEdit *line = tree.filterFolderLineEdit();
    for (int round = 0; round < 3; ++round) {
        table.record(round == 0 ? QStringLiteral("search line first key") : QStringLiteral("search line key after a clear"), sizeIndex,
                     milliseconds([&] {
                         QTest::keyClick(line, Qt::Key_P);
                         settle();
                     }));
        QTest::keyClicks(line, QStringLiteral("roject-1-"));
        settle();
        table.record(round == 0 ? QStringLiteral("search line first clear") : QStringLiteral("search line later clears"), sizeIndex,
                     milliseconds([&] {
                         line->clear();
                         settle();
                     }));
    }
}

void run(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    const Seeded seeded = seed(folders);
    auto host = std::make_unique<TravikTest::TestHost>();

    {
        std::unique_ptr<FolderTreeWidget> tree;
        table.record(QStringLiteral("folder tree show"), sizeIndex, TravikBench::shortestOf(3, [&] {
                         tree.reset();
                         return milliseconds([&] {
                             tree = TravikBench::shownFolderTree();
                         });
                     }));
        FolderTreeView *view = tree->folderTreeView();
        view->setFocus();
        table.record(QStringLiteral("type-ahead worst key"), sizeIndex, worstKey(view));
        view->setCurrentIndex(view->model()->index(0, 0));
        table.record(QStringLiteral("next unread folder"), sizeIndex, milliseconds([&] {
                         view->selectNextUnreadFolder();
                         settle();
                     }));
        if (tree->selectedCollection() != seeded.last) {
            std::fprintf(stderr, "next unread folder: not the folder with unread mail\n");
        }
    }

    searchLine(table, sizeIndex);

    recordArrivals(table, sizeIndex, QStringLiteral("no dialog"), folderArrivals(seeded.firstAccount, 0));

    std::unique_ptr<FolderSelectionDialog> dialog;
    table.record(QStringLiteral("selection dialog first opening"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     dialog.reset();
                     // What the closed dialog stored (its expanded folders)
                     // would be restored instead of expanding all.
                     ZvConfigGroup(host->config(), QStringLiteral("FolderSelectionDialog")).deleteGroup();
                     return milliseconds([&] {
                         dialog = std::make_unique<FolderSelectionDialog>(nullptr, FolderSelectionDialog::None);
                         dialog->show();
                         settle();
                     });
                 }));
    auto *view = dialog->findChild<FolderTreeView *>();
    view->setFocus();
    table.record(QStringLiteral("selection dialog type-ahead worst key"), sizeIndex, worstKey(view));
    // Only the folders of one account are left; clearing brings back the
    // other three.
    table.record(QStringLiteral("selection dialog type-ahead clear"), sizeIndex, TravikBench::shortestOf(2, [&] {
                     QTest::keyClicks(view, QStringLiteral("project-1-"));
                     settle();
                     return milliseconds([&] {
                         QTest::keyClick(view, Qt::Key_Delete);
                         settle();
                     });
                 }));
    recordArrivals(table, sizeIndex, QStringLiteral("dialog open"), folderArrivals(seeded.firstAccount, 1000));

    // Closing stores the expanded folders; each later opening restores them.
    table.record(QStringLiteral("selection dialog second opening"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     dialog->reject();
                     dialog.reset();
                     return milliseconds([&] {
                         dialog = std::make_unique<FolderSelectionDialog>(nullptr, FolderSelectionDialog::None);
                         dialog->show();
                         settle();
                     });
                 }));

    // Stored folders that are gone stay pending while the dialog is open.
    dialog->reject();
    dialog.reset();
    ZvConfigGroup group(host->config(), QStringLiteral("FolderSelectionDialog"));
    QStringList expansion = group.readEntry(QStringLiteral("Expansion"), QStringList());
    for (int i = 0; i < 200; ++i) {
        expansion.append(QStringLiteral("c%1").arg(1000000 + i));
    }
    group.writeEntry(QStringLiteral("Expansion"), expansion);
    dialog = std::make_unique<FolderSelectionDialog>(nullptr, FolderSelectionDialog::None);
    dialog->show();
    settle();
    recordArrivals(table, sizeIndex, QStringLiteral("dialog open, 200 gone stored"), folderArrivals(seeded.firstAccount, 2000));
    dialog.reset();
    host.reset();
    FolderSettings::clearCache();
}
}

int main(int argc, char **argv)
{
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Folder tree"), QStringLiteral("folders"), {500, 2000, 8000, 32000}, run);
}
