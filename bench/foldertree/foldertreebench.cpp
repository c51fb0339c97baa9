// What a user with a large IMAP account waits for in the folder tree, at
// 500, 2,000, 8,000 and 32,000 folders (four accounts; half of each
// account's folders flat below it, half in chains six deep; 45-character
// names):
// - showing the main folder tree, all expanded (the shortest of three runs,
//   as for the dialog);
// - the slowest key while typing a path into it (type-ahead);
// - going to the next folder with unread mail (the only one is the last);
// - the search line of the folder tree, over its own tree: one IMAP account
//   of that many folders, half top-level ("list<n>"), half in chains six
//   deep ("lvl<depth>c<chain>"), 45-character names, and six local folders,
//   everything expanded; every key of typing a path ("lvl0c1", the fourth
//   key hiding every folder below the chains' first), widening it key by
//   key and clearing it, the first and the fifth time;
//   for reference, the first key and the clear with a plain Qt tree view
//   over one recursively filtering Qt proxy on the same tree, all expanded,
//   saving and restoring its expansion with the same state saver: the
//   search line's steps with nothing of this library between them;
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
#include "kernel/ikernel.h"
#include "kernel/kernel.h"

#include "ombrel/store.h"
#include "ombrelwidgets/etmviewstatesaver.h"
#include "zvconfig/zvconfiggroup.h"

#include "support/scalingtable.h"
#include "support/shownfoldertree.h"
#include "support/testhost.h"

#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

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

// The search line's tree: the account, with the chains' folders after the
// flat ones, and the local folders.
void seedSearchTree(int folders)
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    const auto padded = [](const QString &name) {
        return name.leftJustified(45, QLatin1Char('.'), true);
    };
    const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Account on a large server"));
    int number = 0;
    for (; number < folders / 2; ++number) {
        store->addCollection(top, padded(QStringLiteral("list%1").arg(number)));
    }
    for (int chain = 0; number < folders; ++chain) {
        Ombrel::Collection parent = top;
        for (int depth = 0; depth < 6 && number < folders; ++depth, ++number) {
            parent = store->addCollection(parent, padded(QStringLiteral("lvl%1c%2").arg(depth).arg(chain)));
        }
    }
    const Ombrel::Collection local = store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Local Folders"));
    for (const char *name : {"inbox", "outbox", "sent-mail", "trash", "drafts"}) {
        store->addCollection(local, QString::fromLatin1(name));
    }
}

// The keys of one search, with what each leaves in the search line: a path
// typed, widened key by key, then cleared as the line's clear button does.
struct SearchKey {
    int key; // 0: the clear button
    const char *text;
};
const QList<SearchKey> SearchKeys{
    {Qt::Key_L, "l"},         {Qt::Key_V, "lv"},        {Qt::Key_L, "lvl"},       {Qt::Key_0, "lvl0"},
    {Qt::Key_C, "lvl0c"},     {Qt::Key_1, "lvl0c1"},    {Qt::Key_Backspace, "lvl0c"}, {Qt::Key_Backspace, "lvl0"},
    {Qt::Key_Backspace, "lvl"}, {Qt::Key_Backspace, "lv"}, {Qt::Key_Backspace, "l"}, {0, ""},
};

// The first key and the clear of the search, five times, with a plain Qt
// tree view over one Qt proxy that filters recursively and sorts, on the
// search line's tree as the host lists it: the expansion saved before the
// first key and restored after the clear, the filter set in between.
void searchLineReference(TravikBench::ScalingTable &table, int sizeIndex)
{
    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(Kernel::self()->kernelIf()->collectionModel());
    proxy.sort(0);
    QTreeView view;
    view.setModel(&proxy);
    view.expandAll();
    view.resize(400, 800);
    view.show();
    settle();
    for (int round = 1; round <= 5; ++round) {
        QStringList expanded;
        const double first = milliseconds([&] {
            Ombrel::ETMViewStateSaver saver;
            saver.setView(&view);
            expanded = saver.expansionKeys();
            proxy.setFilterWildcard(QStringLiteral("l"));
            settle();
        });
        const double clear = milliseconds([&] {
            proxy.setFilterWildcard(QString());
            // It goes away by itself once everything is restored.
            QPointer<Ombrel::ETMViewStateSaver> saver = new Ombrel::ETMViewStateSaver;
            saver->setView(&view);
            saver->restoreExpanded(expanded);
            settle();
            delete saver.data();
        });
        Ombrel::ETMViewStateSaver after;
        after.setView(&view);
        if (after.expansionKeys().size() != expanded.size()) {
            std::fprintf(stderr, "plain Qt view: the clear restored %lld of %lld expanded folders\n", qint64(after.expansionKeys().size()),
                         qint64(expanded.size()));
        }
        if (round == 1 || round == 5) {
            const QString time = round == 1 ? QStringLiteral("first") : QStringLiteral("fifth");
            table.record(QStringLiteral("plain Qt view: search line \"\" to \"l\", %1 time").arg(time), sizeIndex, first);
            table.record(QStringLiteral("plain Qt view: search line \"l\" to \"\", %1 time").arg(time), sizeIndex, clear);
        }
    }
}

// The search typed into the folder tree's search line five times, every
// key timed with the repaint it causes; the first and the fifth time are
// recorded. The first key of each search saves the tree's expansion, the
// clear restores it; every key between expands the tree and filters it.
void searchLine(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    seedSearchTree(folders);
    auto host = std::make_unique<TravikTest::TestHost>();
    {
        FolderTreeWidget tree(nullptr, nullptr, FolderTreeWidget::WithFilterLineEdit);
        tree.readConfig();
        tree.expandAll();
        tree.resize(400, 800);
        tree.show();
        settle();
        QLineEdit *line = tree.filterFolderLineEdit();
        line->setFocus();
        for (int round = 1; round <= 5; ++round) {
            QString before = QStringLiteral("\"\"");
            for (const SearchKey &key : SearchKeys) {
                const double ms = milliseconds([&] {
                    if (key.key) {
                        QTest::keyClick(line, Qt::Key(key.key));
                    } else {
                        line->clear();
                    }
                    settle();
                });
                const QString after = QStringLiteral("\"%1\"").arg(QLatin1String(key.text));
                if (line->text() != QLatin1String(key.text)) {
                    std::fprintf(stderr, "search line: %s instead of %s\n", qPrintable(line->text()), qPrintable(after));
                }
                if (round == 1 || round == 5) {
                    table.record(QStringLiteral("search line %1 to %2, %3 time").arg(before, after, round == 1 ? QStringLiteral("first") : QStringLiteral("fifth")),
                                 sizeIndex, ms);
                }
                before = after;
            }
        }
    }
    searchLineReference(table, sizeIndex);
    host.reset();
    FolderSettings::clearCache();
}

void run(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    searchLine(table, sizeIndex, folders);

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
