#pragma once

#include "travik_export.h"

#include <QDialog>
#include <QList>

#include <memory>

namespace Travik
{
class MailFilter;

/**
 * The modal check list in which the user picks filters: those read by an
 * import, those to export and those to convert into a Sieve script.
 *
 * The dialog owns the filters it is given. Rejecting it deletes them all;
 * after acceptance the caller takes the checked ones with takeCheckedFilters()
 * and the dialog deletes the rest. Whatever it still holds when destroyed is
 * deleted then; no filter is ever deleted twice. Filters whose actions run
 * programs are marked in their row.
 */
class TRAVIK_EXPORT FilterSelectionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FilterSelectionDialog(QWidget *parent = nullptr);
    ~FilterSelectionDialog() override;

    // Takes the filters over and shows one checked row per filter. An empty
    // list disables OK and changes nothing else.
    void setFilterList(const QList<MailFilter *> &filters);
    // The filters of the checked rows, in row order, now the caller's; the
    // others are deleted. The dialog holds nothing afterwards.
    QList<MailFilter *> takeCheckedFilters();

public Q_SLOTS:
    void slotSelectAllButton();
    void slotUnselectAllButton();
    // Deletes every filter the dialog holds, then closes it as rejected.
    void reject() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
