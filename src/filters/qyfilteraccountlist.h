#pragma once

#include "travik_export.h"

#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace Travik
{
class MailFilter;

/**
 * The check list of the user's receiving accounts (the storage service's
 * mail resources), sorted by name, with their type; a checked row means the
 * filter applies to that account. Rows only appear with a reload.
 */
class TRAVIK_EXPORT QyFilterAccountList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QyFilterAccountList(QWidget *parent = nullptr);
    ~QyFilterAccountList() override;

    // Lists the accounts and checks those the filter applies to (none for a
    // null filter).
    void reloadAndSelectAccountsFrom(const MailFilter *filter);
    // Lists the accounts and checks those whose identifier is in the list.
    void reloadAndSelectAccounts(const QStringList &accountIds);
    // The identifiers of the checked rows, in the order shown.
    QStringList checkedAccountIds() const;

private:
    void reloadAccounts(const std::function<bool(const QString &)> &checked);
};
}
