// What a user with many filters waits for in the filter dialog, at 100, 400,
// 1,600 and 6,400 filters (four rules and three actions each, a heavy
// user's set):
// - the filter manager reading the filter file (the shortest of three runs);
// - the first opening of the dialog in a process (constructed, filled and
//   shown), each size in a process of its own that has shown a window of
//   common widgets before, as a host has: nothing of the dialog's runs
//   before (its classes' first use, shaped names) helps it;
// - opening it again (the shortest of three runs);
// - a key typed into its search line, moving the first filter to the
//   bottom (each the shortest of three runs);
// - OK after editing one rule, until the dialog is gone, in each of five
//   rounds of opening, editing and OK (every round is shown, not only the
//   shortest).
// Run it on a session bus of its own (the filter manager tells the filter
// agent over D-Bus that the filters changed):
//
//   dbus-run-session -- build-rel/bench/filterdialog/filterdialogbench [--sizes=100,400] [--max=1600]

#include "filtereditor/qyfilterdialog.h"
#include "filtereditor/qyfilterlistbox.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"
#include "filters/mailfilter.h"
#include "search/searchpatternedit.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvwidgets/zvlistwidgetsearchline.h"

#include "support/heavyfilters.h"
#include "support/scalingtable.h"
#include "support/testhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace Travik;
using TravikBench::milliseconds;
using TravikBench::settle;

namespace
{
// The filter agent's file with count heavy filters, written as the
// library writes it.
void writeFilterFile(int count, qint64 folder)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + FilterImporterExporter::filterAgentConfigName();
    QFile::remove(path);
    const QList<MailFilter *> filters = TravikBench::heavyFilters(count, folder);
    FilterImporterExporter::writeFiltersToConfig(filters, ZvSharedConfig::openConfig(path), false);
    qDeleteAll(filters);
}

QPushButton *buttonWithToolTip(QWidget *parent, const QString &toolTip)
{
    const auto buttons = parent->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->toolTip() == toolTip) {
            return button;
        }
    }
    qFatal("no button %s", qPrintable(toolTip));
}

// The store with one account and its inbox, which the filters move mail to.
qint64 setUpStore()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Mail"));
    return store->addCollection(top, QStringLiteral("inbox")).id();
}

FilterManager *loadedManager()
{
    FilterManager *manager = FilterManager::instance();
    while (!manager->initialized()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return manager;
}

// Opens the dialog as the host does and waits until it is shown.
QPointer<QyFilterDialog> openDialog()
{
    QPointer<QyFilterDialog> dialog = new QyFilterDialog({}, nullptr, false);
    dialog->show();
    settle();
    return dialog;
}

// Presses OK and waits until the dialog is gone.
void pressOk(QPointer<QyFilterDialog> &dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete dialog.data();
}

// What a host shows before the user opens the filter dialog: a window of
// common widgets, so that the first opening pays for the dialog and not for
// the first window of the process (fonts, the style, the platform).
void showHostWindow()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new QListWidget(&window);
    for (int i = 0; i < 50; ++i) {
        list->addItem(QStringLiteral("Message number %1 of the host's window").arg(i));
    }
    layout->addWidget(list);
    layout->addWidget(new QLineEdit(QStringLiteral("search"), &window));
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    layout->addWidget(combo);
    layout->addWidget(new QCheckBox(QStringLiteral("check"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("button"), &window));
    window.show();
    TravikBench::settleAndLayOut();
}

// The first opening of the dialog in this process, at the given size: the
// figure alone is printed, for the run that started this process.
int firstOpening(int filters)
{
    const qint64 inbox = setUpStore();
    auto host = std::make_unique<TravikTest::TestHost>();
    writeFilterFile(filters, inbox);
    loadedManager();
    showHostWindow();
    QPointer<QyFilterDialog> dialog;
    const double ms = milliseconds([&] {
        dialog = openDialog();
    });
    std::printf("%.3f\n", ms);
    delete dialog.data();
    resetFilterManagerForTests();
    return 0;
}

// firstOpening() in a new process of this program.
double firstOpeningInANewProcess(int filters)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-opening=%1").arg(filters)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        qFatal("the first opening at %d filters failed: %s", filters, child.readAllStandardError().constData());
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

void run(TravikBench::ScalingTable &table, int sizeIndex, int filters)
{
    const qint64 inbox = setUpStore();
    auto host = std::make_unique<TravikTest::TestHost>();
    writeFilterFile(filters, inbox);
    FilterManager *manager = nullptr;
    table.record(QStringLiteral("manager reads the file"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     resetFilterManagerForTests();
                     return milliseconds([&] {
                         manager = loadedManager();
                     });
                 }));

    table.record(QStringLiteral("first opening in a process"), sizeIndex, firstOpeningInANewProcess(filters));
    QPointer<QyFilterDialog> dialog;
    table.record(QStringLiteral("open again"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     delete dialog.data();
                     return milliseconds([&] {
                         dialog = openDialog();
                     });
                 }));
    auto *listBox = dialog->findChild<QyFilterListBox *>();
    QListWidget *list = listBox->listWidget();
    if (list->count() != filters) {
        qFatal("the dialog lists %d filters, not %d", int(list->count()), filters);
    }

    auto *search = dialog->findChild<ZvListWidgetSearchLine *>();
    search->setFocus();
    table.record(QStringLiteral("search key"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     search->clear();
                     settle();
                     return milliseconds([&] {
                         QTest::keyClick(search, Qt::Key_7);
                         settle();
                     });
                 }));
    search->clear();
    settle();

    QPushButton *bottom = buttonWithToolTip(listBox, QStringLiteral("Bottom"));
    table.record(QStringLiteral("move to bottom"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     list->setCurrentRow(0);
                     settle();
                     return milliseconds([&] {
                         bottom->click();
                         settle();
                     });
                 }));

    table.record(QStringLiteral("OK after moving"), sizeIndex, milliseconds([&] {
                     pressOk(dialog);
                 }));

    // Rounds of what a user does again and again: open, change the first
    // rule of the first filter, OK.
    for (int round = 1; round <= 5; ++round) {
        dialog = openDialog();
        auto *rule = dialog->findChild<SearchPatternEdit *>()->findChild<QLineEdit *>(QStringLiteral("regExpLineEdit"));
        if (!rule || !rule->isVisible()) {
            qFatal("no rule to edit");
        }
        rule->setFocus();
        QTest::keyClick(rule, Qt::Key_X);
        settle();
        table.record(QStringLiteral("OK after editing a rule, round %1").arg(round), sizeIndex, milliseconds([&] {
                         pressOk(dialog);
                     }));
    }
    resetFilterManagerForTests();
    host.reset();
}
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--first-opening=")) {
            const auto home = TravikBench::privateHome();
            QApplication app(argc, argv);
            return firstOpening(argument.mid(16).toInt());
        }
    }
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Filter dialog"), QStringLiteral("filters"), {100, 400, 1600, 6400}, run);
}
