/*
 * Shows the agent instances as checkable rows and reports the identifiers of the checked ones.
 * Both public reloads go through reloadAccounts() and differ only in the predicate that decides
 * each row's initial check. Check states live only in the rows, so a reload drops what the user
 * changed; read checkedAccountIds() before it.
 */
#include "filters/qyfilteraccountlist.h"

#include "filters/mailfilter.h"
#include "kernel/util.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QHeaderView>

using namespace Travik;

QyFilterAccountList::QyFilterAccountList(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({zvTr("Account Name"), zvTr("Type")});
    setAllColumnsShowFocus(true);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    header()->setSectionsMovable(false);
    setAccessibleName(zvTrc("@info accessible name of a list of accounts", "Accounts"));
}

QyFilterAccountList::~QyFilterAccountList() = default;

void QyFilterAccountList::reloadAndSelectAccountsFrom(const MailFilter *filter)
{
    reloadAccounts([filter](const QString &id) {
        return filter && filter->applyOnAccount(id);
    });
}

void QyFilterAccountList::reloadAndSelectAccounts(const QStringList &accountIds)
{
    // Capturing by reference is enough because reloadAccounts() uses the predicate only before it
    // returns.
    reloadAccounts([&accountIds](const QString &id) {
        return accountIds.contains(id);
    });
}

QStringList QyFilterAccountList::checkedAccountIds() const
{
    QStringList ids;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            // The identifier comes from the text reloadAccounts() put in column 2; names need not
            // be unique.
            ids.append(item->text(2));
        }
    }
    return ids;
}

void QyFilterAccountList::reloadAccounts(const std::function<bool(const QString &)> &checked)
{
    clear();
    // Filling a row changes its texts and check state; blocking keeps itemChanged from reaching
    // listeners as if the user had edited it.
    blockSignals(true);
    QTreeWidgetItem *previous = nullptr;
    for (const Ombrel::AgentInstance &instance : Util::agentInstances(true)) {
        auto *item = new QTreeWidgetItem(this, previous);
        item->setText(0, instance.name());
        item->setText(1, instance.type().name());
        item->setText(2, instance.identifier());
        item->setCheckState(0, checked(instance.identifier()) ? Qt::Checked : Qt::Unchecked);
        previous = item;
    }
    blockSignals(false);
    hideColumn(2);
    resizeColumnToContents(0);
    resizeColumnToContents(1);
    if (topLevelItemCount() > 0) {
        // Signals are on again here, so listeners learn of the new current row.
        setCurrentItem(topLevelItem(0));
    }
}
