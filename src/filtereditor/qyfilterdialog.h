#pragma once

#include "travik_export.h"

#include "filters/filterimporterexporter.h"
#include "filters/mailfilter.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>

#include <functional>
#include <memory>

class QAction;
class ZvActionCollection;
class ZvJob;

namespace Ombrel
{
class Collection;
}

namespace Travik
{

/**
 * The window in which the user edits the mail filters: the list of working
 * copies on the left, the current copy's pattern, actions and options on the
 * right, a row that runs the selected filters on a folder, and import,
 * export and Sieve conversion. Nothing reaches the filter manager before
 * Apply or OK; the Apply button records whether there are unsaved changes.
 * The dialog is modeless and deletes itself when it closes.
 */
class TRAVIK_EXPORT QyFilterDialog : public QDialog
{
    Q_OBJECT
public:
    // With createDummyFilter, an empty list gets a first new filter.
    QyFilterDialog(const QList<ZvActionCollection *> &actionCollections, QWidget *parent = nullptr, bool createDummyFilter = true);
    ~QyFilterDialog() override;

    // Adds a filter looking for value in the header field, with a move action.
    void createFilter(const QByteArray &field, const QString &value);

public Q_SLOTS:
    void slotFilterSelected(Travik::MailFilter *aFilter);
    void accept() override;

protected Q_SLOTS:
    void slotApplicabilityChanged();
    void slotApplicableAccountsChanged();
    void slotStopProcessingButtonToggled(bool aChecked);
    void slotShortcutChanged(const QKeySequence &newSeq);
    void slotConfigureToolbarButtonToggled(bool aChecked);
    void slotFilterActionIconChanged(const QString &icon);
    void slotReset();
    void slotUpdateFilter();
    void slotSaveSize();
    void slotFinished();
    void slotUpdateAccountList();
    void slotImportFilter(QAction *act);
    void slotExportFilters();
    void slotDisableAccept();
    void slotDialogUpdated();
    void slotApply();
    void slotRunFilters();
    void slotFetchItemsForFolderDone(ZvJob *job);
    void slotFolderChanged(const Ombrel::Collection &collection);

protected:
    bool event(QEvent *e) override;

private:
    void showHelp();
    void slotConfigureShortcutButtonToggled(bool aChecked);
    void convertToSieveScript();
    void importFiltersOfType(FilterImporterExporter::FilterType type);
    void loadFilters(bool createDummyFilter);
    // Applies an edit to the current filter and marks the change.
    void changeFilter(const std::function<void(MailFilter &)> &change);

    class Private;
    std::unique_ptr<Private> const d;
};
}
