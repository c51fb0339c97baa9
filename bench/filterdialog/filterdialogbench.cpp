// What a user with many filters waits for in the filter dialog, at 100, 400,
// 1,600 and 6,400 filters (four rules and three actions each, a heavy
// user's set):
// - the filter manager reading the filter file;
// - opening the dialog (constructed, filled and shown);
// - a key typed into its search line;
// - moving the first filter to the bottom;
// (each the shortest of three runs)
// - OK, which stores the filters (once).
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

#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvwidgets/zvlistwidgetsearchline.h"

#include "support/heavyfilters.h"
#include "support/scalingtable.h"
#include "support/testhost.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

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

void run(TravikBench::ScalingTable &table, int sizeIndex, int filters)
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("Mail"));
    const Ombrel::Collection inbox = store->addCollection(top, QStringLiteral("inbox"));
    auto host = std::make_unique<TravikTest::TestHost>();
    writeFilterFile(filters, inbox.id());
    FilterManager *manager = nullptr;
    table.record(QStringLiteral("manager reads the file"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     resetFilterManagerForTests();
                     return milliseconds([&] {
                         manager = FilterManager::instance();
                         while (!manager->initialized()) {
                             QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                         }
                     });
                 }));

    QPointer<QyFilterDialog> dialog;
    table.record(QStringLiteral("open"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     delete dialog.data();
                     return milliseconds([&] {
                         dialog = new QyFilterDialog({}, nullptr, false);
                         dialog->show();
                         settle();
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

    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    table.record(QStringLiteral("OK"), sizeIndex, milliseconds([&] {
                     ok->click();
                     settle();
                 }));
    delete dialog.data();
    resetFilterManagerForTests();
    host.reset();
}
}

int main(int argc, char **argv)
{
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Filter dialog"), QStringLiteral("filters"), {100, 400, 1600, 6400}, run);
}
