/*
 * Shows mail filters as rows with check boxes and settles which of them outlive the dialog. The
 * caller hands the filters to setFilterList(), runs the dialog and, once it was accepted, calls
 * takeCheckedFilters() before destroying it. Entry n of originalFilters and row n of the list
 * widget stand for the same filter, and the check states live in the rows alone. Taking, rejecting
 * and destroying each empty originalFilters before a filter is deleted, so whichever comes later
 * finds nothing left.
 */
#include "filters/filterselectiondialog.h"

#include "filters/filteraction.h"
#include "filters/filteractionwithcommand.h"
#include "filters/mailfilter.h"
#include "kernel/dialogsize_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvlistwidgetsearchline.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
// The constructor restores the dialog size from this group and the destructor saves to it, so both
// must use the same name.
const QString &selectionDialogSizeGroup()
{
    static const QString group = QStringLiteral("FilterSelectionDialog");
    return group;
}

// The commands a filter would run, each on one line of at most a readable
// length: the text comes from whoever wrote the filter file.
QStringList commandsOf(const MailFilter &filter)
{
    QStringList commands;
    for (const FilterAction *action : *filter.actions()) {
        if (qobject_cast<const FilterActionWithCommand *>(action)) {
            // simplified() turns line breaks and runs of white space into single spaces, which
            // keeps a command on one line in the row and in the tool tip.
            QString command = action->argsAsString().simplified();
            // A command of 80 characters stays whole; one of 81 becomes its first 79 plus an
            // ellipsis, 80 again. The limit holds per command, not for the joined text of the row.
            if (command.size() > 80) {
                command = command.left(79) + QChar(0x2026);
            }
            commands.append(command);
        }
    }
    return commands;
}
}

// Owns the filters in originalFilters. The widget pointers are borrowed: the widgets are children
// of the dialog and Qt deletes them with it.
class TRAVIK_NO_EXPORT FilterSelectionDialog::Private
{
public:
    QListWidget *filtersListWidget = nullptr;
    QList<MailFilter *> originalFilters;
    QPushButton *selectAllButton = nullptr;
    QPushButton *unselectAllButton = nullptr;
    QPushButton *okButton = nullptr;

    void setAllChecked(Qt::CheckState state)
    {
        // Goes through the rows by index, so a row that is hidden at the moment changes as well.
        for (int row = 0; row < filtersListWidget->count(); ++row) {
            filtersListWidget->item(row)->setCheckState(state);
        }
    }

    void deleteFilters()
    {
        // Cleared first: whatever runs during a filter's destruction finds
        // nothing left to delete again.
        const QList<MailFilter *> filters = std::exchange(originalFilters, {});
        qDeleteAll(filters);
    }
};

FilterSelectionDialog::FilterSelectionDialog(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("filterselection"));
    setModal(true);
    setWindowTitle(zvTrc("@title:window", "Select Filters"));

    auto *layout = new QVBoxLayout(this);

    d->filtersListWidget = new QListWidget(this);
    d->filtersListWidget->setObjectName(QStringLiteral("filterslist"));
    auto *searchLine = new ZvListWidgetSearchLine(this, d->filtersListWidget);
    searchLine->setObjectName(QStringLiteral("searchline"));
    searchLine->setPlaceholderText(zvTrc("@info Displayed grayed-out inside the textbox, verb to search", "Search"));
    searchLine->setAccessibleName(zvTrc("@info accessible name of the line that searches the filters", "Search filters"));
    d->filtersListWidget->setAccessibleName(zvTrc("@info accessible name of a list of filters", "Filters"));
    layout->addWidget(searchLine);

    d->filtersListWidget->setAlternatingRowColors(true);
    // Rows must keep the order in which they were added, because takeCheckedFilters() finds the
    // filter of a row by its index.
    d->filtersListWidget->setSortingEnabled(false);
    d->filtersListWidget->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(d->filtersListWidget);

    auto *buttonLayout = new QHBoxLayout;
    d->selectAllButton = new QPushButton(zvTrc("@action:button", "Select All"), this);
    d->selectAllButton->setObjectName(QStringLiteral("selectall"));
    buttonLayout->addWidget(d->selectAllButton);
    d->unselectAllButton = new QPushButton(zvTrc("@action:button", "Unselect All"), this);
    d->unselectAllButton->setObjectName(QStringLiteral("unselectall"));
    buttonLayout->addWidget(d->unselectAllButton);
    layout->addLayout(buttonLayout);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    d->okButton = buttonBox->button(QDialogButtonBox::Ok);
    d->okButton->setDefault(true);
    d->okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    layout->addWidget(buttonBox);

    // The list was made before the search line above it; Tab goes down.
    QWidget::setTabOrder(searchLine, d->filtersListWidget);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &FilterSelectionDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &FilterSelectionDialog::reject);
    connect(d->selectAllButton, &QPushButton::clicked, this, &FilterSelectionDialog::slotSelectAllButton);
    connect(d->unselectAllButton, &QPushButton::clicked, this, &FilterSelectionDialog::slotUnselectAllButton);

    restoreDialogSize(this, selectionDialogSizeGroup(), QSize(300, 350));
}

// Defined here, where Private is a complete type, as the unique_ptr in the header needs for
// deleting it.
FilterSelectionDialog::~FilterSelectionDialog()
{
    saveDialogSize(this, selectionDialogSizeGroup());
    // Filters neither taken nor rejected (the dialog went away while it ran)
    // are still the dialog's.
    d->deleteFilters();
}

void FilterSelectionDialog::setFilterList(const QList<MailFilter *> &filters)
{
    if (filters.isEmpty()) {
        d->okButton->setEnabled(false);
        return;
    }
    // A second list replaces the first; filters of the first that are not
    // handed over again go now, the others are kept once.
    for (MailFilter *old : std::as_const(d->originalFilters)) {
        // Compares pointers, not contents: a filter present in both lists must survive, since the
        // loop below adds it again.
        if (!filters.contains(old)) {
            delete old;
        }
    }
    // Must be empty before the refill, or the duplicate test below would skip the filters that
    // were kept from the first list.
    d->originalFilters.clear();
    d->filtersListWidget->clear();
    for (MailFilter *filter : filters) {
        // Skipped before both the append and the new row, so that the two stay in step: for A,
        // null, A, B the list holds A and B in rows 0 and 1.
        if (!filter || d->originalFilters.contains(filter)) {
            continue;
        }
        d->originalFilters.append(filter);
        // Constructing the item with the list widget as parent also appends it as the last row.
        auto *item = new QListWidgetItem(d->filtersListWidget);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
        const QStringList commands = commandsOf(*filter);
        if (commands.isEmpty()) {
            item->setText(filter->name());
            continue;
        }
        // A filter from a file someone else wrote may want to run programs
        // here: say so where the user decides whether to take it.
        item->setText(zvTr("%1 \u2014 runs a program: %2", filter->name(), commands.join(QLatin1String("; "))));
        item->setIcon(QIcon::fromTheme(QStringLiteral("dialog-warning")));
        item->setToolTip(filter->isEnabled()
                             ? zvTr("This filter runs programs on your computer:\n%1", commands.join(QLatin1Char('\n')))
                             : zvTr("This filter runs programs on your computer:\n%1\nIt stays disabled until you enable it.",
                                    commands.join(QLatin1Char('\n'))));
    }
    // A list of nothing but null pointers gets past the test at the top and ends here with no rows
    // and OK disabled.
    d->okButton->setEnabled(!d->originalFilters.isEmpty());
}

// Walks the filters and looks up the row of each: with A, B, C and only row 1 unchecked it returns
// A and C and deletes B. A filter without a row counts as unchecked. The rows stay in the widget,
// but a second call returns an empty list.
QList<MailFilter *> FilterSelectionDialog::takeCheckedFilters()
{
    QList<MailFilter *> checked;
    const QList<MailFilter *> filters = std::exchange(d->originalFilters, {});
    for (int row = 0; row < filters.size(); ++row) {
        const QListWidgetItem *item = d->filtersListWidget->item(row);
        if (item && item->checkState() == Qt::Checked) {
            checked.append(filters.at(row));
        } else {
            delete filters.at(row);
        }
    }
    return checked;
}

void FilterSelectionDialog::slotSelectAllButton()
{
    d->setAllChecked(Qt::Checked);
}

void FilterSelectionDialog::slotUnselectAllButton()
{
    d->setAllChecked(Qt::Unchecked);
}

// Cancel arrives here through the button box, and Escape through QDialog. The filters are gone
// before the dialog finishes, so pointers the caller kept from setFilterList() are invalid once it
// returns.
void FilterSelectionDialog::reject()
{
    d->deleteFilters();
    QDialog::reject();
}
