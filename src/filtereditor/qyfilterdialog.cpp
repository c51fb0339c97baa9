/*
 * Builds the dialog in which mail filters are edited, saved, run on a folder, imported, exported
 * and converted to Sieve. Selecting a row of the filter list loads that filter into the widgets,
 * and their signals carry edits back to it: the Advanced page's options at once, the rules and
 * actions when the list asks for them. The Apply button's enabled state is also the record of
 * unsaved edits, which running, converting and closing consult. Filters are loaded only after the
 * manager has read its own, and filters requested earlier wait in a queue. OK saves first and then
 * closes, unless the list has asked to stay open.
 */
#include "filtereditor/qyfilterdialog.h"

#include "filtereditor/filteractionwidget.h"
#include "filtereditor/qyfilterlistbox.h"
#include "filters/filterconverttosieve.h"
#include "filters/filterimporterexporter.h"
#include "filters/filterimporterpathcache.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "filters/filterselectiondialog.h"
#include "filters/qyfilteraccountlist.h"
#include "folders/folderrequester.h"
#include "kernel/travik_debug.h"
#include "kernel/widgetaccess_p.h"
#include "search/searchpatternedit.h"
#include "search/searchrule.h"

#include "halvex/halvexutil.h"
#include "ombrel/collection.h"
#include "ombrel/itemjobs.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zviconbutton.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvkeysequencewidget.h"
#include "zvwidgets/zvlistwidgetsearchline.h"
#include "zvwidgets/zvmessagebox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Travik;

namespace
{
// Group and key of the dialog's size in the state config. The constructor reads the entry and
// slotSaveSize() writes it, so both must use the same names; with a changed name the stored size
// is not found and the dialog is fitted to its content instead.
const char geometryGroup[] = "Geometry";
const char sizeKey[] = "filterDialogSize";

// The loaded filter decides the width that its rows need. Unlike
// adjustSize(), which keeps a window to two thirds of the screen, the
// content may take all of it.
void fitToContent(QDialog *dialog)
{
    // The rows' sizes would reach the dialog through layout requests, one
    // level of widgets after the other: the layouts are brought up to date
    // here from the innermost outwards.
    QList<QPair<int, QLayout *>> layouts;
    // The search covers descendants at any level but not the dialog itself, which is why the
    // dialog's own layout is activated separately at the end.
    const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (QLayout *layout = widget->layout()) {
            int depth = 0;
            // Counts the steps from the widget up to the dialog. The page, a direct child of the
            // dialog, gets depth 1; a widget placed directly on the page gets 2.
            for (QWidget *parent = widget; parent && parent != dialog; parent = parent->parentWidget()) {
                ++depth;
            }
            layouts.append({depth, layout});
        }
    }
    // Deepest first: an outer layout computes its size hint from the hints of its children, so a
    // layout at depth 3 has to be current before the one at depth 2 that contains it. Layouts of
    // equal depth keep the order in which they were found.
    std::stable_sort(layouts.begin(), layouts.end(), [](const auto &a, const auto &b) {
        return a.first > b.first;
    });
    for (const auto &entry : std::as_const(layouts)) {
        entry.second->activate();
    }
    if (dialog->layout()) {
        dialog->layout()->activate();
    }
    // The window's frame must fit on the screen too.
    const QSize frame = dialog->frameGeometry().size() - dialog->size();
    // What is left for the client area once the window frame is taken off. With 1920x1040
    // available and a frame that adds 0x30, the limit is 1920x1010. Before the window is shown the
    // frame is not known yet and the difference is zero, one more reason why the fit is repeated
    // on first show.
    const QSize available = dialog->screen()->availableGeometry().size() - frame;
    // The bound comes last, so the screen wins over both hints: a hint of 1100x1200 with a limit
    // of 1920x1010 asks for 1100x1010.
    dialog->resize(dialog->sizeHint().expandedTo(dialog->minimumSizeHint()).boundedTo(available));
}
}

// State shared by the dialog's slots. The widgets are created with Qt parents and go away with the
// dialog, so these pointers are not deleted one by one.
class TRAVIK_NO_EXPORT QyFilterDialog::Private
{
public:
    QyFilterListBox *mFilterList = nullptr;
    SearchPatternEdit *mPatternEdit = nullptr;
    FilterActionWidgetLister *mActionLister = nullptr;
    QCheckBox *mApplyOnIn = nullptr;
    QCheckBox *mApplyOnOut = nullptr;
    QCheckBox *mApplyBeforeOut = nullptr;
    QCheckBox *mApplyOnCtrlJ = nullptr;
    QCheckBox *mApplyOnAllFolders = nullptr;
    QRadioButton *mApplyOnForAll = nullptr;
    QRadioButton *mApplyOnForTraditional = nullptr;
    QRadioButton *mApplyOnForChecked = nullptr;
    QyFilterAccountList *mAccountList = nullptr;
    QCheckBox *mStopProcessingHere = nullptr;
    QCheckBox *mConfigureShortcut = nullptr;
    QCheckBox *mConfigureToolbar = nullptr;
    ZvIconButton *mFilterActionIconButton = nullptr;
    ZvKeySequenceWidget *mKeySeqWidget = nullptr;
    QGroupBox *mAdvOptsGroup = nullptr;
    // The filter shown in the editor, or null when none is selected. The dialog only borrows it
    // and never deletes it through this pointer; slots that write to it must check for null first.
    MailFilter *mFilter = nullptr;
    FolderRequester *mFolderRequester = nullptr;
    QPushButton *mRunNow = nullptr;
    // Enabled means that there are unsaved edits. slotRunFilters(), slotSaveSize() and
    // convertToSieveScript() read the button's state as that flag, so enabling or disabling it for
    // any other reason changes what they do.
    QPushButton *mApplyButton = nullptr;
    // A request to stay open that holds for one attempt: slotDisableAccept() sets it, and the next
    // accept() clears it and returns without closing.
    bool mDoNotClose = false;
    // While true, slotDialogUpdated() leaves Apply alone, so that filling widgets from code does
    // not count as an edit. It starts out true to cover the construction of the dialog and is
    // cleared at the constructor's end.
    bool mIgnoreFilterUpdates = true;
    QWidget *mMenuOptions = nullptr;

    QWidget *mPage = nullptr;
    QPushButton *mImportButton = nullptr;
    QPushButton *mExportButton = nullptr;
    QPushButton *mConvertButton = nullptr;
    // Set once the working copies were made from the manager's list.
    bool mLoaded = false;
    // Without a stored size the dialog takes the size of its loaded content.
    bool mSizeStored = false;
    // The rows take their sizes only once the dialog is shown: the size the
    // content needs is known from then on.
    bool mShownOnce = false;
    // OK is saving: the dialog closes after the save unless it is stopped.
    bool mClosingSave = false;
    // Filters the host asked for before the list was loaded.
    QList<QPair<QByteArray, QString>> mPendingFilters;
};

// Builds the widgets, connects them, sets the tab order, restores the size and finally loads the
// filters, at once or when the manager is ready. Loading comes last because it selects filters,
// and the slots this triggers use nearly every widget made above.
QyFilterDialog::QyFilterDialog(const QList<ZvActionCollection *> &actionCollections, QWidget *parent, bool createDummyFilter)
    : QDialog(parent)
    , d(new Private)
{
    setWindowTitle(zvTrc("@title:window", "Filter Rules"));
    auto *mainLayout = new QVBoxLayout(this);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help | QDialogButtonBox::Apply, this);
    QPushButton *okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setDefault(true);
    okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    okButton->setFocus();
    d->mImportButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-import")), zvTr("Import…"), this);
    buttonBox->addButton(d->mImportButton, QDialogButtonBox::ActionRole);
    d->mExportButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-export")), zvTr("Export…"), this);
    buttonBox->addButton(d->mExportButton, QDialogButtonBox::ActionRole);
    d->mConvertButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save-as")), zvTr("Convert to…"), this);
    buttonBox->addButton(d->mConvertButton, QDialogButtonBox::ActionRole);
    // OK saves first and decides about closing afterwards; the button box's
    // own accepted signal would run before a handler connected to the
    // button, so the button drives both steps in that order.
    connect(okButton, &QPushButton::clicked, this, [this] {
        // The flag makes slotSaveSize() choose saveForClosing(). If the list emits abortClosing
        // during the save, slotDisableAccept() runs before accept() is reached, and accept() then
        // keeps the dialog open.
        d->mClosingSave = true;
        slotSaveSize();
        d->mClosingSave = false;
        accept();
    });
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox->button(QDialogButtonBox::Help), &QPushButton::clicked, this, &QyFilterDialog::showHelp);
    setModal(false);

    auto *importMenu = new QMenu(this);
    const QList<QPair<QString, FilterImporterExporter::FilterType>> sources = {
        {zvTrc("@action", "Quelby filters"), FilterImporterExporter::NativeFilters},
        {zvTrc("@action", "Thunderbird filters"), FilterImporterExporter::ThunderbirdFilters},
        {zvTrc("@action", "Evolution filters"), FilterImporterExporter::EvolutionFilters},
        {zvTrc("@action", "Sylpheed filters"), FilterImporterExporter::SylpheedFilters},
        {zvTrc("@action", "Procmail filters"), FilterImporterExporter::ProcmailFilters},
        {zvTrc("@action", "Balsa filters"), FilterImporterExporter::BalsaFilters},
        {zvTrc("@action", "Claws Mail filters"), FilterImporterExporter::ClawsMailFilters},
        {zvTrc("@action", "Icedove Mail filters"), FilterImporterExporter::IcedoveFilters},
        {zvTrc("@action", "Gmail filters"), FilterImporterExporter::GmailFilters},
    };
    for (const auto &source : sources) {
        QAction *act = importMenu->addAction(source.first);
        // The type travels in the action's data, so a single slot serves the whole menu;
        // slotImportFilter() reads it back. A new import source needs only another entry in the
        // table above.
        act->setData(QVariant::fromValue(source.second));
    }
    connect(importMenu, &QMenu::triggered, this, &QyFilterDialog::slotImportFilter);
    d->mImportButton->setMenu(importMenu);

    auto *convertMenu = new QMenu(this);
    QAction *sieveAction = convertMenu->addAction(zvTrc("@action", "Sieve script"));
    connect(sieveAction, &QAction::triggered, this, &QyFilterDialog::convertToSieveScript);
    d->mConvertButton->setMenu(convertMenu);
    connect(d->mExportButton, &QPushButton::clicked, this, &QyFilterDialog::slotExportFilters);

    d->mApplyButton = buttonBox->button(QDialogButtonBox::Apply);
    d->mApplyButton->setEnabled(false);

    d->mPage = new QWidget(this);
    mainLayout->addWidget(d->mPage);
    mainLayout->addWidget(buttonBox);
    auto *pageLayout = new QVBoxLayout(d->mPage);
    pageLayout->setContentsMargins({});
    auto *topLayout = new QHBoxLayout;
    topLayout->setContentsMargins({});
    pageLayout->addLayout(topLayout);
    auto *splitter = new QSplitter(d->mPage);
    splitter->setChildrenCollapsible(false);
    topLayout->addWidget(splitter);

    d->mFilterList = new QyFilterListBox(zvTr("Available Filters"), splitter);
    splitter->addWidget(d->mFilterList);
    auto *tabWidget = new QTabWidget(splitter);
    splitter->addWidget(tabWidget);
    // Tab reaches the tab bar after the General page's fields. A tab widget
    // stands for its tab bar; Tab would stop at it before the page.
    tabWidget->setFocusProxy(nullptr);
    tabWidget->setFocusPolicy(Qt::NoFocus);

    auto *page1 = new QWidget(tabWidget);
    tabWidget->addTab(page1, zvTrc("General mail filter settings.", "General"));
    auto *hbl = new QHBoxLayout(page1);
    auto *vbl = new QVBoxLayout;
    hbl->addLayout(vbl);
    hbl->setStretchFactor(vbl, 2);
    d->mPatternEdit = new SearchPatternEdit(page1, SearchPatternEdit::ShowMatchAllMessages, SearchPatternEdit::FilterEditMode);
    vbl->addWidget(d->mPatternEdit, 0, Qt::AlignTop);
    vbl->addWidget(new QLabel(zvTrc("@label:textbox", "Filter actions:"), page1));
    d->mActionLister = new FilterActionWidgetLister(page1);
    vbl->addWidget(d->mActionLister);

    auto *page2 = new QWidget(tabWidget);
    tabWidget->addTab(page2, zvTrc("Advanced mail filter settings.", "Advanced"));
    auto *advancedLayout = new QVBoxLayout(page2);
    d->mAdvOptsGroup = new QGroupBox(QString(), page2);
    d->mAdvOptsGroup->setFlat(true);
    d->mAdvOptsGroup->setContentsMargins({});
    auto *gl = new QGridLayout;
    d->mAdvOptsGroup->setLayout(gl);

    d->mApplyOnIn = new QCheckBox(zvTrc("@option:check", "Apply this filter to incoming messages:"), d->mAdvOptsGroup);
    d->mApplyOnIn->setAccessibleName(plainLabelText(d->mApplyOnIn->text()));
    gl->addWidget(d->mApplyOnIn, 0, 0);
    auto *radioGroup = new QWidget(d->mAdvOptsGroup);
    auto *radioLayout = new QVBoxLayout(radioGroup);
    radioLayout->setContentsMargins(20, 0, 0, 0);
    auto *bg = new QButtonGroup(radioGroup);
    d->mApplyOnForAll = new QRadioButton(zvTrc("@option:radio", "From all accounts"), radioGroup);
    d->mApplyOnForTraditional = new QRadioButton(zvTrc("@option:radio", "From all but online IMAP accounts"), radioGroup);
    d->mApplyOnForChecked = new QRadioButton(zvTrc("@option:radio", "From selected accounts only"), radioGroup);
    for (QRadioButton *radio : {d->mApplyOnForAll, d->mApplyOnForTraditional, d->mApplyOnForChecked}) {
        bg->addButton(radio);
        radioLayout->addWidget(radio);
    }
    radioLayout->addStretch(100);
    gl->addWidget(radioGroup, 1, 0);
    d->mAccountList = new QyFilterAccountList(d->mAdvOptsGroup);
    d->mAccountList->setAccessibleName(
        zvTrc("@info accessible name of the accounts a filter applies to", "Accounts to filter incoming messages from"));
    // Starts in row 0, column 1 and spans 4 rows and 3 columns: it stands beside the inbound
    // checkbox in row 0 and the radio buttons in row 1. The options below begin in row 5 and span
    // all 4 columns, so moving the list means checking those positions as well.
    gl->addWidget(d->mAccountList, 0, 1, 4, 3);

    d->mApplyOnOut = new QCheckBox(zvTrc("@option:check", "Apply this filter to &sent messages"), d->mAdvOptsGroup);
    d->mApplyOnOut->setToolTip(
        zvTr("<p>The filter will be triggered <b>after</b> the message is sent and it will only affect the local copy of the message.</p><p>If the "
             "recipient's copy also needs to be modified, please use \"Apply this filter <b>before</b> sending messages\".</p>"));
    gl->addWidget(d->mApplyOnOut, 5, 0, 1, 4);
    d->mApplyBeforeOut = new QCheckBox(zvTrc("@option:check", "Apply this filter &before sending messages"), d->mAdvOptsGroup);
    d->mApplyBeforeOut->setToolTip(
        zvTr("<p>The filter will be triggered <b>before</b> the message is sent and it will affect both the local copy and the sent copy of the "
             "message.</p><p>This is required if the recipient's copy also needs to be modified.</p>"));
    gl->addWidget(d->mApplyBeforeOut, 6, 0, 1, 4);
    d->mApplyOnCtrlJ = new QCheckBox(zvTrc("@option:check", "Apply this filter on manual &filtering"), d->mAdvOptsGroup);
    gl->addWidget(d->mApplyOnCtrlJ, 7, 0, 1, 4);
    d->mApplyOnAllFolders = new QCheckBox(zvTrc("@option:check", "Apply this filter on inbound emails in all folders"), d->mAdvOptsGroup);
    d->mApplyOnAllFolders->setToolTip(
        zvTr("<p>The filter will be applied on inbound emails from all folders belonging to all accounts selected above. This is useful when using "
             "local filters with IMAP accounts where new emails may have already been moved to different folders by server-side filters.</p>"));
    gl->addWidget(d->mApplyOnAllFolders, 8, 0, 1, 4);
    d->mStopProcessingHere = new QCheckBox(zvTrc("@option:check", "If this filter &matches, stop processing here"), d->mAdvOptsGroup);
    gl->addWidget(d->mStopProcessingHere, 9, 0, 1, 4);
    d->mConfigureShortcut = new QCheckBox(zvTrc("@option:check", "Add this filter to the Apply Filter menu"), d->mAdvOptsGroup);
    gl->addWidget(d->mConfigureShortcut, 10, 0, 1, 2);

    d->mMenuOptions = new QWidget(d->mAdvOptsGroup);
    auto *menuLayout = new QFormLayout(d->mMenuOptions);
    menuLayout->setContentsMargins(20, 0, 0, 0);
    // Matches the unchecked "Apply Filter menu" box at the start. From here on
    // slotConfigureShortcutButtonToggled() keeps the two in step, and it runs for changes made by
    // code too, since toggled is emitted for them.
    d->mMenuOptions->setEnabled(false);
    d->mConfigureToolbar = new QCheckBox(zvTrc("@option:check", "Additionally add this filter to the toolbar"), d->mMenuOptions);
    menuLayout->addRow(d->mConfigureToolbar);
    d->mKeySeqWidget = new ZvKeySequenceWidget(d->mMenuOptions);
    d->mKeySeqWidget->setObjectName(QStringLiteral("FilterShortcutSelector"));
    d->mKeySeqWidget->setCheckActionCollections(actionCollections);
    menuLayout->addRow(zvTr("Shortcut:"), d->mKeySeqWidget);
    d->mFilterActionIconButton = new ZvIconButton(d->mMenuOptions);
    d->mFilterActionIconButton->setIconType(ZvIconButton::NoGroup, ZvIconButton::Action, false);
    d->mFilterActionIconButton->setIconSize(16);
    d->mFilterActionIconButton->setIcon(QStringLiteral("system-run"));
    menuLayout->addRow(zvTr("Icon for this filter:"), d->mFilterActionIconButton);
    labelFormFields(menuLayout);
    gl->addWidget(d->mMenuOptions, 11, 0, 1, 4);
    connect(d->mConfigureShortcut, &QCheckBox::toggled, this, &QyFilterDialog::slotConfigureShortcutButtonToggled);

    advancedLayout->addWidget(d->mAdvOptsGroup, 0, Qt::AlignTop);

    auto *runLayout = new QHBoxLayout;
    pageLayout->addLayout(runLayout);
    runLayout->addWidget(new QLabel(zvTrc("@label:textbox", "Run selected filter(s) on: "), d->mPage));
    d->mFolderRequester = new FolderRequester(d->mPage);
    d->mFolderRequester->setNotAllowToCreateNewFolder(true);
    for (QLineEdit *edit : d->mFolderRequester->findChildren<QLineEdit *>()) {
        edit->setAccessibleName(zvTrc("@info accessible name", "Folder to run the selected filters on"));
    }
    runLayout->addWidget(d->mFolderRequester);
    d->mRunNow = new QPushButton(zvTrc("@action:button", "Run Now"), d->mPage);
    d->mRunNow->setEnabled(false);
    runLayout->addWidget(d->mRunNow);

    vbl->addStretch(1);

    connect(d->mFolderRequester, &FolderRequester::folderChanged, this, &QyFilterDialog::slotFolderChanged);
    connect(d->mRunNow, &QPushButton::clicked, this, &QyFilterDialog::slotRunFilters);
    connect(d->mFilterList, &QyFilterListBox::filterSelected, this, &QyFilterDialog::slotFilterSelected);
    // These buttons are connected through clicked, which setChecked() does not emit. Loading a
    // filter into them therefore does not run slotApplicabilityChanged(), which would copy
    // half-filled controls into the filter. The toggled connections below do fire on loading, and
    // slotFilterSelected() is arranged with that in mind.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{d->mApplyOnIn, d->mApplyOnForAll, d->mApplyOnForTraditional,
                                                                            d->mApplyOnForChecked, d->mApplyBeforeOut, d->mApplyOnAllFolders,
                                                                            d->mApplyOnOut, d->mApplyOnCtrlJ}) {
        connect(button, &QAbstractButton::clicked, this, &QyFilterDialog::slotApplicabilityChanged);
    }
    // QTreeWidget emits itemChanged for changes made by code as well as for the user's, hence the
    // checks at the top of slotApplicableAccountsChanged().
    connect(d->mAccountList, &QTreeWidget::itemChanged, this, &QyFilterDialog::slotApplicableAccountsChanged);
    connect(d->mStopProcessingHere, &QCheckBox::toggled, this, &QyFilterDialog::slotStopProcessingButtonToggled);
    connect(d->mKeySeqWidget, &ZvKeySequenceWidget::keySequenceChanged, this, &QyFilterDialog::slotShortcutChanged);
    connect(d->mConfigureToolbar, &QCheckBox::toggled, this, &QyFilterDialog::slotConfigureToolbarButtonToggled);
    connect(d->mFilterActionIconButton, &ZvIconButton::iconChanged, this, &QyFilterDialog::slotFilterActionIconChanged);
    connect(d->mFilterList, &QyFilterListBox::resetWidgets, this, &QyFilterDialog::slotReset);
    // The list decides when the editor's rules and actions have to be written back to the filter
    // they came from; slotUpdateFilter() does it on this signal.
    connect(d->mFilterList, &QyFilterListBox::applyWidgets, this, &QyFilterDialog::slotUpdateFilter);
    connect(d->mPatternEdit, &SearchPatternEdit::maybeNameChanged, d->mFilterList, &QyFilterListBox::slotUpdateFilterName);
    connect(d->mApplyButton, &QPushButton::clicked, this, &QyFilterDialog::slotApply);
    // Cancel has two effects: the button box's rejected signal closes the dialog, and this
    // connection schedules its deletion. Since deletion waits for the event loop, the order of the
    // two does not matter.
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QyFilterDialog::slotFinished);
    connect(d->mFilterList, &QyFilterListBox::abortClosing, this, &QyFilterDialog::slotDisableAccept);
    connect(d->mFilterList, &QyFilterListBox::filterCreated, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mFilterList, &QyFilterListBox::filterRemoved, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mFilterList, &QyFilterListBox::filterUpdated, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mFilterList, &QyFilterListBox::filterOrderAltered, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mPatternEdit, &SearchPatternEdit::patternChanged, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mActionLister, &FilterActionWidgetLister::widgetAdded, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mActionLister, &FilterActionWidgetLister::widgetRemoved, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mActionLister, &FilterActionWidgetLister::filterModified, this, &QyFilterDialog::slotDialogUpdated);
    connect(d->mActionLister, &FilterActionWidgetLister::clearWidgets, this, &QyFilterDialog::slotDialogUpdated);

    // Tab follows the screen: the filter list and its buttons, the rule rows,
    // the action rows, the tab bar and the Advanced page, the run-now row,
    // the dialog's buttons. Rows added later are put in place by their lister.
    const QList<QWidget *> tabSegments = {d->mFilterList->findChild<ZvListWidgetSearchLine *>(),
                                          d->mFilterList->listWidget(),
                                          d->mFilterList,
                                          d->mPatternEdit,
                                          d->mActionLister,
                                          tabWidget->tabBar(),
                                          page2,
                                          d->mFolderRequester,
                                          d->mRunNow,
                                          buttonBox};
    // The order of the list is the order of the Tab key. A new control on the dialog needs its
    // place in this list, or the chain does not take it into account.
    chainTabOrder(tabSegments);
    // The first row a lister makes comes last in the chain.
    const auto rechain = [tabSegments] {
        chainTabOrder(tabSegments);
    };
    connect(d->mActionLister, &ZvPIM::ZvWidgetLister::widgetAdded, this, rechain);
    if (auto *ruleLister = d->mPatternEdit->findChild<ZvPIM::ZvWidgetLister *>()) {
        connect(ruleLister, &ZvPIM::ZvWidgetLister::widgetAdded, this, rechain);
    }

    const ZvConfigGroup myGroup(ZvSharedConfig::openStateConfig(), QLatin1String(geometryGroup));
    // QSize(-1, -1) is the default for a missing entry and so marks "nothing stored". With a
    // stored 900x700 the dialog opens at that size and fitToContent() is skipped everywhere;
    // without an entry the content decides.
    const QSize size = myGroup.readEntry(QLatin1String(sizeKey), QSize(-1, -1));
    d->mSizeStored = size != QSize(-1, -1);
    if (d->mSizeStored) {
        resize(size);
    }

    // The working copies are made from the manager's list only once the
    // manager has read it: an empty list shown earlier could otherwise be
    // saved over the stored filters.
    FilterManager *manager = FilterManager::instance();
    if (manager->initialized()) {
        loadFilters(createDummyFilter);
    } else {
        // Everything that reads or changes the filter list stays disabled until the filters are
        // there. OK can still be pressed, but with Apply disabled it stores only the window size
        // and leaves the filters alone.
        const QList<QWidget *> waiting = {d->mPage, d->mImportButton, d->mExportButton, d->mConvertButton};
        for (QWidget *widget : waiting) {
            widget->setEnabled(false);
        }
        slotReset();
        // Only the first signal loads the list. Should the manager load again while the dialog is
        // open, the mLoaded check keeps the rows, and the edits in them, from being replaced.
        connect(manager, &FilterManager::loadingFiltersDone, this, [this, createDummyFilter, waiting] {
            if (!d->mLoaded) {
                for (QWidget *widget : waiting) {
                    widget->setEnabled(true);
                }
                loadFilters(createDummyFilter);
            }
        });
    }
    // From here on changes count as edits. This has to follow the immediate load above, which must
    // not enable Apply merely by filling the widgets.
    d->mIgnoreFilterUpdates = false;
}

// Defined in this file because Private is a complete type only here.
QyFilterDialog::~QyFilterDialog() = default;

// Fills the list from the manager, then adds the filters that were queued, then fits the size. It
// runs once per dialog, either from the constructor or from the manager's signal.
void QyFilterDialog::loadFilters(bool createDummyFilter)
{
    // Set before the queue is worked off below: createFilter() looks at this flag, and with it
    // still false each queued filter would go back into the queue instead of into the list.
    d->mLoaded = true;
    // The earlier value is saved and restored, not simply cleared, because the two callers differ:
    // it is true while the constructor still runs and false when the manager's signal arrives
    // later.
    const bool ignore = d->mIgnoreFilterUpdates;
    d->mIgnoreFilterUpdates = true;
    d->mFilterList->loadFilterList(createDummyFilter);
    d->mIgnoreFilterUpdates = ignore;
    // A first filter made for an empty list is a change to be saved.
    if (createDummyFilter && FilterManager::instance()->filters().isEmpty() && d->mFilterList->listWidget()->count() > 0) {
        // Enabled directly, not through slotDialogUpdated(), which does nothing while updates are
        // ignored, as they still are when the constructor does the loading.
        d->mApplyButton->setEnabled(true);
    }
    // The queue is emptied as it is taken over. Its filters are made after the ignore flag was
    // restored, so in a delayed load the changes they signal can enable Apply like any other edit.
    const QList<QPair<QByteArray, QString>> pending = std::exchange(d->mPendingFilters, {});
    for (const auto &filter : pending) {
        createFilter(filter.first, filter.second);
    }
    // If the dialog is not visible yet, event() repeats the fit on first show, when the rows have
    // their real sizes. If it is already on screen because the load was delayed, this is the fit
    // that counts.
    if (!d->mSizeStored) {
        fitToContent(this);
    }
}

// Adds a filter that starts from the given field and value. It may be called at any time after
// construction: before the load the request is queued, and the queue keeps the order of the calls.
void QyFilterDialog::createFilter(const QByteArray &field, const QString &value)
{
    // Loading replaces every row: a filter made before would be lost.
    if (!d->mLoaded) {
        d->mPendingFilters.append({field, value});
        return;
    }
    d->mFilterList->createFilter(field, value);
}

bool QyFilterDialog::event(QEvent *e)
{
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. That one and later shows are left out, so a size the user has chosen is not
    // undone.
    if (e->type() == QEvent::Show && !e->spontaneous() && !d->mShownOnce) {
        d->mShownOnce = true;
        // A dialog shown before its filters are loaded is skipped here; loadFilters() fits it as
        // soon as there is content to measure.
        if (!d->mSizeStored && d->mLoaded) {
            fitToContent(this);
            // Unless its host placed it, the dialog was centred for the
            // size it had before it was shown.
            if (!testAttribute(Qt::WA_Moved)) {
                adjustPosition(parentWidget());
            }
        }
    }
    // Escape must not close a dialog full of edits.
    const bool closeEvent = e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress;
    // The type is tested first, since only the two key event types tested above may be cast to
    // QKeyEvent. Returning true ends the handling before QDialog sees the key, which would
    // otherwise reject the dialog.
    if (closeEvent && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        return true;
    }
    return QDialog::event(e);
}

void QyFilterDialog::showHelp()
{
    Halvex::Util::invokeHelp(QStringLiteral("quelby2/filters.html"));
}

void QyFilterDialog::slotFinished()
{
    deleteLater();
}

// Run Now follows the validity of the folder: it starts out disabled and becomes usable once a
// valid one is chosen.
void QyFilterDialog::slotFolderChanged(const Ombrel::Collection &collection)
{
    d->mRunNow->setEnabled(collection.isValid());
}

// Checks in turn for a valid folder, for no unsaved edits and for at least one selected filter,
// each failure with its own message, then fetches the folder's messages. The filtering itself
// starts in slotFetchItemsForFolderDone(). Filters are handed on by identifier, so the manager
// applies the saved ones and not the working copies shown here; that is why unsaved edits stop the
// run.
void QyFilterDialog::slotRunFilters()
{
    const Ombrel::Collection folder = d->mFolderRequester->collection();
    if (!folder.isValid()) {
        ZvMessageBox::information(this, zvTrc("@info", "Unable to apply this filter since there are no folders selected."),
                                  zvTrc("@title:window", "No folder selected."));
        return;
    }
    if (d->mApplyButton->isEnabled()) {
        ZvMessageBox::information(this,
                                  zvTrc("@info", "Some filters were changed and not saved yet. You must save your filters before they can be applied."),
                                  zvTrc("@title:window", "Filters changed."));
        return;
    }
    int requiredPart = SearchRule::EnvelopePart;
    const QStringList listOfFilter = d->mFilterList->selectedFilterIds(requiredPart, folder.resource());
    if (listOfFilter.isEmpty()) {
        ZvMessageBox::information(this, zvTrc("@info", "Unable to apply a filter since there are no filters currently selected."),
                                  zvTrc("@title:window", "No filters selected."));
        return;
    }
    auto *job = new Ombrel::ItemFetchJob(folder, this);
    // The part and the identifiers travel with the job. The selection can change while the
    // messages are being fetched, and the run still uses the filters that were selected when the
    // button was pressed.
    job->setProperty("requiredPart", QVariant::fromValue(static_cast<SearchRule::RequiredPart>(requiredPart)));
    job->setProperty("listFilters", QVariant::fromValue(listOfFilter));
    connect(job, &ZvJob::result, this, &QyFilterDialog::slotFetchItemsForFolderDone);
    // Disabled for the time of the fetch; slotFetchItemsForFolderDone() enables it again.
    d->mRunNow->setEnabled(false);
}

void QyFilterDialog::slotFetchItemsForFolderDone(ZvJob *job)
{
    auto *fjob = qobject_cast<Ombrel::ItemFetchJob *>(job);
    // Comes before the checks below so that each way out of this slot, errors included, leaves the
    // button usable again.
    d->mRunNow->setEnabled(true);
    if (!fjob) {
        return;
    }
    if (fjob->error() != ZvJob::NoError) {
        // Filtering no message would look like success; say why nothing ran.
        ZvMessageBox::error(this, fjob->errorText(), zvTrc("@title:window", "Filters not applied."));
        return;
    }
    // Without the job's properties the fallbacks are an empty list of identifiers and
    // EnvelopePart. slotRunFilters() sets both properties, so they normally replace these values.
    QStringList filtersId;
    if (fjob->property("listFilters").isValid()) {
        filtersId = fjob->property("listFilters").toStringList();
    }
    SearchRule::RequiredPart requiredPart = SearchRule::EnvelopePart;
    const QVariant part = fjob->property("requiredPart");
    if (part.isValid()) {
        requiredPart = part.value<SearchRule::RequiredPart>();
    }
    const Ombrel::Item::List items = fjob->items();
    if (items.isEmpty()) {
        return;
    }
    FilterManager::instance()->filter(items, requiredPart, filtersId);
}

// Loads a filter into all the widgets and makes it the current one. Filling a widget emits change
// signals that run this dialog's own slots, so the order of the steps matters.
void QyFilterDialog::slotFilterSelected(MailFilter *aFilter)
{
    Q_ASSERT(aFilter);
    // Holds until the end of the method: the signals raised by filling the widgets then do not
    // enable Apply.
    d->mIgnoreFilterUpdates = true;
    d->mActionLister->setActionList(aFilter->actions());
    d->mAdvOptsGroup->setEnabled(true);
    d->mPatternEdit->setSearchPattern(aFilter->pattern());
    // Must be set before the checkboxes are filled. Their toggled signals write to mFilter: with
    // the previous filter still in place, checking "stop processing here" for the new filter would
    // set that option in the old one. As it is, the new filter merely gets its own values back.
    d->mFilter = aFilter;

    qCDebug(TRAVIK_LOG) << "apply on inbound ==" << aFilter->applyOnInbound();
    qCDebug(TRAVIK_LOG) << "apply on outbound ==" << aFilter->applyOnOutbound();
    qCDebug(TRAVIK_LOG) << "apply before outbound == " << aFilter->applyBeforeOutbound();
    qCDebug(TRAVIK_LOG) << "apply on explicit ==" << aFilter->applyOnExplicit();
    qCDebug(TRAVIK_LOG) << "apply on all folders inboud == " << aFilter->applyOnAllFoldersInbound();

    // All values are read into locals before the first control is touched, so a slot that writes
    // to the filter while the controls are being filled cannot alter a value still to be shown.
    const bool applyOnIn = aFilter->applyOnInbound();
    const bool applyOnForAll = aFilter->applicability() == MailFilter::AllAccounts;
    const bool applyOnTraditional = aFilter->applicability() == MailFilter::AllButImapAccounts;
    const bool applyBeforeOut = aFilter->applyBeforeOutbound();
    const bool applyOnOut = aFilter->applyOnOutbound();
    const bool applyOnAllFolders = aFilter->applyOnAllFoldersInbound();
    const bool applyOnExplicit = aFilter->applyOnExplicit();
    const bool stopHere = aFilter->stopProcessingHere();
    const bool configureShortcut = aFilter->configureShortcut();
    const bool configureToolbar = aFilter->configureToolbar();
    const QString icon = aFilter->icon();
    const QKeySequence shortcut(aFilter->shortcut());

    d->mApplyOnIn->setChecked(applyOnIn);
    d->mApplyOnForAll->setEnabled(applyOnIn);
    d->mApplyOnForTraditional->setEnabled(applyOnIn);
    d->mApplyOnForChecked->setEnabled(applyOnIn);
    d->mApplyOnForAll->setChecked(applyOnForAll);
    d->mApplyOnAllFolders->setChecked(applyOnAllFolders);
    d->mApplyOnForTraditional->setChecked(applyOnTraditional);
    // The third button takes every case the other two do not, so one of the three ends up checked.
    // For AllButImapAccounts the calls are false, true, false. Unchecking the checked button of an
    // exclusive group has no effect; checking another one is what moves the mark.
    d->mApplyOnForChecked->setChecked(!applyOnForAll && !applyOnTraditional);
    // The accounts matter only when the filter applies to incoming mail and to selected accounts,
    // so the list needs the radio button both enabled and checked. Its state is set before this
    // line for that reason.
    d->mAccountList->setEnabled(d->mApplyOnForChecked->isEnabled() && d->mApplyOnForChecked->isChecked());
    d->mAccountList->reloadAndSelectAccountsFrom(aFilter);
    d->mApplyBeforeOut->setChecked(applyBeforeOut);
    d->mApplyOnOut->setChecked(applyOnOut);
    d->mApplyOnCtrlJ->setChecked(applyOnExplicit);
    d->mStopProcessingHere->setChecked(stopHere);
    d->mConfigureShortcut->setChecked(configureShortcut);
    // NoValidate because this shortcut is the filter's stored one and not a new choice that has to
    // be checked for conflicts.
    d->mKeySeqWidget->setKeySequence(shortcut, ZvKeySequenceWidget::NoValidate);
    d->mConfigureToolbar->setChecked(configureToolbar);
    d->mFilterActionIconButton->setIcon(icon);
    d->mIgnoreFilterUpdates = false;
}

void QyFilterDialog::slotReset()
{
    // Letting go of the current filter writes the editor back into it; that
    // is no change of the user's.
    const bool ignore = d->mIgnoreFilterUpdates;
    d->mIgnoreFilterUpdates = true;
    // Cleared before the widgets are reset, so that signals raised by the reset find no filter and
    // their slots return without writing anything.
    d->mFilter = nullptr;
    d->mPatternEdit->reset();
    d->mActionLister->reset();
    d->mAdvOptsGroup->setEnabled(false);
    d->mAccountList->reloadAndSelectAccountsFrom(nullptr);
    d->mIgnoreFilterUpdates = ignore;
}

// The rules and actions, unlike the Advanced page's options, are not written to the filter with
// each change. This brings the filter up to date with both editors when the list asks for it.
void QyFilterDialog::slotUpdateFilter()
{
    d->mPatternEdit->updateSearchPattern();
    d->mActionLister->updateActionList();
}

// One slot for eight buttons: whichever was clicked, all flags are copied from the controls to the
// filter, then the controls that depend on them are enabled or disabled to match.
void QyFilterDialog::slotApplicabilityChanged()
{
    if (!d->mFilter) {
        return;
    }
    d->mFilter->setApplyOnInbound(d->mApplyOnIn->isChecked());
    d->mFilter->setApplyBeforeOutbound(d->mApplyBeforeOut->isChecked());
    d->mFilter->setApplyOnOutbound(d->mApplyOnOut->isChecked());
    d->mFilter->setApplyOnExplicit(d->mApplyOnCtrlJ->isChecked());
    d->mFilter->setApplyOnAllFoldersInbound(d->mApplyOnAllFolders->isChecked());
    // Only "all accounts" clears the filter's own list of accounts. The other two choices leave it
    // alone, so going from selected accounts to "all but online IMAP" and back does not clear the
    // selection here, whereas a detour through "all accounts" does.
    if (d->mApplyOnForAll->isChecked()) {
        d->mFilter->setApplicability(MailFilter::AllAccounts);
        d->mFilter->clearApplyOnAccount();
    } else if (d->mApplyOnForTraditional->isChecked()) {
        d->mFilter->setApplicability(MailFilter::AllButImapAccounts);
    } else if (d->mApplyOnForChecked->isChecked()) {
        d->mFilter->setApplicability(MailFilter::ListedAccounts);
    }
    const bool applyOnIn = d->mApplyOnIn->isChecked();
    d->mApplyOnForAll->setEnabled(applyOnIn);
    d->mApplyOnForTraditional->setEnabled(applyOnIn);
    d->mApplyOnForChecked->setEnabled(applyOnIn);
    d->mAccountList->setEnabled(d->mApplyOnForChecked->isEnabled() && d->mApplyOnForChecked->isChecked());
    if (!d->mApplyOnForAll->isChecked()) {
        d->mAccountList->reloadAndSelectAccountsFrom(d->mFilter);
    }

    QString where;
    if (d->mFilter->applyOnInbound()) {
        where += QLatin1String("incoming ");
    }
    if (d->mFilter->applyOnOutbound()) {
        where += QLatin1String("outgoing ");
    }
    if (d->mFilter->applyBeforeOutbound()) {
        where += QLatin1String("before_outgoing ");
    }
    if (d->mFilter->applyOnAllFoldersInbound()) {
        where += QLatin1String("all folders inboud ");
    }
    if (d->mFilter->applyOnExplicit()) {
        where += QLatin1String("explicit CTRL-J");
    }
    qCDebug(TRAVIK_LOG) << "Setting filter to be applied at" << where;
    slotDialogUpdated();
}

void QyFilterDialog::slotApplicableAccountsChanged()
{
    // The list describes the filter only while "selected accounts" is both enabled and checked. In
    // any other state a change in it, such as one made while it is being filled, must not reach
    // the filter.
    if (!d->mFilter || !d->mApplyOnForChecked->isEnabled() || !d->mApplyOnForChecked->isChecked()) {
        return;
    }
    for (int i = 0; i < d->mAccountList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = d->mAccountList->topLevelItem(i);
        // Column 2 holds the text that identifies the account, column 0 the check mark. Every row
        // is written, not just the changed one, so the filter matches the whole list afterwards;
        // any state other than Checked counts as off.
        d->mFilter->setApplyOnAccount(item->text(2), item->checkState(0) == Qt::Checked);
    }
    slotDialogUpdated();
}

// Common path of the slots that change a single option: applies the change to the current filter,
// then marks the dialog as edited. The function is called before this returns and is not kept, so
// a lambda passed in may refer to the caller's objects.
void QyFilterDialog::changeFilter(const std::function<void(MailFilter &)> &change)
{
    // The controls are disabled without a current filter; this only guards
    // signals that arrive late.
    if (!d->mFilter) {
        return;
    }
    change(*d->mFilter);
    slotDialogUpdated();
}

void QyFilterDialog::slotStopProcessingButtonToggled(bool aChecked)
{
    changeFilter([aChecked](MailFilter &filter) {
        filter.setStopProcessingHere(aChecked);
    });
}

void QyFilterDialog::slotConfigureShortcutButtonToggled(bool aChecked)
{
    changeFilter([aChecked](MailFilter &filter) {
        filter.setConfigureShortcut(aChecked);
    });
    // Outside changeFilter(), so the shortcut, toolbar and icon controls follow the checkbox even
    // when no filter is current.
    d->mMenuOptions->setEnabled(aChecked);
}

void QyFilterDialog::slotShortcutChanged(const QKeySequence &newSeq)
{
    changeFilter([this, newSeq](MailFilter &filter) {
        // Inside the lambda, so that nothing is stolen from another action when there is no
        // current filter to receive the shortcut.
        d->mKeySeqWidget->applyStealShortcut();
        filter.setShortcut(newSeq);
    });
}

void QyFilterDialog::slotConfigureToolbarButtonToggled(bool aChecked)
{
    changeFilter([aChecked](MailFilter &filter) {
        filter.setConfigureToolbar(aChecked);
    });
}

void QyFilterDialog::slotFilterActionIconChanged(const QString &icon)
{
    changeFilter([icon](MailFilter &filter) {
        filter.setIcon(icon);
    });
}

// Reads the accounts again and keeps the current filter's choice. Without a current filter the
// list gets null, just as in slotReset().
void QyFilterDialog::slotUpdateAccountList()
{
    d->mAccountList->reloadAndSelectAccountsFrom(d->mFilter);
}

// Every kind of edit ends here, whether it comes from the list, the editors or the Advanced page.
// Outside the stretches in which updates are ignored it enables Apply and thereby marks the dialog
// as having unsaved edits.
void QyFilterDialog::slotDialogUpdated()
{
    qCDebug(TRAVIK_LOG) << "Detected a change in data bound to the dialog!";
    if (!d->mIgnoreFilterUpdates) {
        d->mApplyButton->setEnabled(true);
    }
}

void QyFilterDialog::slotApply()
{
    // Disabled before the save and not after it, so an edit signalled while the save runs can
    // enable the button again and is not lost from view.
    d->mApplyButton->setEnabled(false);
    // A save stopped in the invalid-filter report saved nothing: the edits
    // stay unsaved, and Run Now and Convert must keep refusing.
    if (!d->mFilterList->slotApplied()) {
        d->mApplyButton->setEnabled(true);
    }
}

// Does more than its name says: it saves the filters if there are unsaved edits, and then the
// window size in any case.
void QyFilterDialog::slotSaveSize()
{
    // OK without an edit stores nothing: the stored filters stay byte for
    // byte as they were.
    if (d->mApplyButton->isEnabled()) {
        // Apply is disabled only after a successful save. If the save was stopped the edits still
        // count as unsaved, and the next OK tries again. slotAccepted() serves calls that do not
        // come from the OK button.
        if (d->mClosingSave ? d->mFilterList->saveForClosing() : d->mFilterList->slotAccepted()) {
            d->mApplyButton->setEnabled(false);
        }
    }
    ZvConfigGroup myGroup(ZvSharedConfig::openStateConfig(), QLatin1String(geometryGroup));
    // Written even when the filter save was stopped. Once an entry exists, later dialogs open at
    // this size and no longer fit themselves to their content.
    myGroup.writeEntry(QLatin1String(sizeKey), size(), ZvConfig::Persistent);
    myGroup.sync();
}

void QyFilterDialog::accept()
{
    // Uses up the request to stay open. If the list stops the save, this call returns and the
    // dialog remains; the next OK starts afresh and closes unless the list objects again.
    if (d->mDoNotClose) {
        d->mDoNotClose = false;
        return;
    }
    QDialog::accept();
    // The dialog deletes itself once it has been accepted, so it must be created with new, and its
    // creator must not use the pointer after control has returned to the event loop.
    deleteLater();
}

void QyFilterDialog::slotDisableAccept()
{
    d->mDoNotClose = true;
}

void QyFilterDialog::slotImportFilter(QAction *act)
{
    if (!act) {
        return;
    }
    const QVariant data = act->data();
    // The menu stores the enum type itself, but an action that carries a plain integer is accepted
    // too. toInt() gives 0 for data it cannot convert, so such an action selects the type with the
    // value 0.
    const auto type = data.metaType() == QMetaType::fromType<FilterImporterExporter::FilterType>()
        ? data.value<FilterImporterExporter::FilterType>()
        : static_cast<FilterImporterExporter::FilterType>(data.toInt());
    importFiltersOfType(type);
}

// Imports filters and appends them to the list as further rows; they are not saved here. A
// cancelled import ends silently, while one that finds nothing is reported.
void QyFilterDialog::importFiltersOfType(FilterImporterExporter::FilterType type)
{
    FilterImporterPathCache::self()->clear();
    FilterImporterExporter importer(this);
    bool canceled = false;
    const QList<MailFilter *> filters = importer.importFilters(canceled, type);
    if (canceled) {
        return;
    }
    if (filters.isEmpty()) {
        ZvMessageBox::information(this, zvTr("No filter was imported."));
        return;
    }
    // Two rows with one identifier would be one filter to the agent: an
    // imported filter that clashes gets a new one, as a copy does.
    QStringList ids = d->mFilterList->filterIds();
    QStringList names;
    for (MailFilter *filter : filters) {
        // The list of identifiers grows with each filter, so clashes within one import are caught
        // as well. With x1 in the list and x1, x2, x2 imported, the first and the third get new
        // identifiers and the second keeps its own. The identifier is recorded after the possible
        // change, so later filters are compared with the final one.
        if (ids.contains(filter->identifier())) {
            filter->generateRandomIdentifier();
        }
        ids.append(filter->identifier());
        d->mFilterList->appendFilter(filter);
        names.append(filter->name());
    }
    ZvMessageBox::informationList(this, zvTr("Filters which were imported:"), names);
}

void QyFilterDialog::slotExportFilters()
{
    bool wasCanceled = false;
    const QList<MailFilter *> filters = d->mFilterList->filtersForSaving(false, wasCanceled);
    // The filters returned belong to the caller, so a cancelled export has to delete them itself.
    if (wasCanceled) {
        qDeleteAll(filters);
        return;
    }
    if (filters.isEmpty()) {
        ZvMessageBox::information(this, zvTr("No filter found."));
        return;
    }
    FilterImporterExporter exporter(this);
    exporter.exportFilters(filters, QUrl(), false);
}

// Converts saved filters only: unsaved edits are refused first, then the user picks from the
// filters in a selection dialog and the chosen ones are turned into a script.
void QyFilterDialog::convertToSieveScript()
{
    if (d->mApplyButton->isEnabled()) {
        ZvMessageBox::information(this,
                                  zvTrc("@info", "Some filters were changed and not saved yet.<br>You must save your filters before they can be exported."),
                                  zvTrc("@title:window", "Filters changed."));
        return;
    }
    const QString convertTitle = zvTrc("@title:window", "Convert Quelby filters to sieve scripts");
    ZvMessageBox::information(this, zvTr("We cannot convert all Quelby filters to sieve scripts but we can try :)"), convertTitle);
    bool wasCanceled = false;
    const QList<MailFilter *> filters = d->mFilterList->filtersForSaving(false, wasCanceled);
    // Tested before the cancel flag: with an empty list there is nothing to delete, whether the
    // user cancelled or not.
    if (filters.isEmpty()) {
        return;
    }
    if (wasCanceled) {
        qDeleteAll(filters);
        return;
    }
    // exec() runs its own event loop, in which this window, and with it the selection dialog, can
    // be destroyed. The QPointer then becomes null, the check after exec() skips the conversion,
    // and the final delete does nothing.
    QPointer<FilterSelectionDialog> dlg = new FilterSelectionDialog(this);
    dlg->setFilterList(filters);
    if (ZvDialogRunner::exec(dlg) == QDialog::Accepted && dlg) {
        const QList<MailFilter *> checked = dlg->takeCheckedFilters();
        if (checked.isEmpty()) {
            ZvMessageBox::information(this, zvTr("No filters selected."), convertTitle);
        } else {
            FilterConvertToSieve convert(checked);
            convert.convertAndShow();
            // Taking the checked filters out of the dialog makes them this method's to delete.
            // They have to live until convertAndShow() has returned, and the converter, which is
            // destroyed only after this line, must not touch them again.
            qDeleteAll(checked);
        }
    }
    delete dlg.data();
}
