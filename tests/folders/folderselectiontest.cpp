/*
 * Drives the folder selection dialog and the requester widget that opens it against an in-memory
 * folder store, and checks what they show, emit and store. Before a test runs, a small fixed
 * folder tree is put into the shared store and a host is built over it; tests then find folders by
 * path, act on the widgets and wait for the store's answers in the event loop. Name prompts,
 * message boxes and modal dialogs go through handlers installed for the length of a scope, so no
 * test blocks on a nested loop. The store and those handlers are process-wide, which is why each
 * is reset or put back when a test ends.
 */
#include "folders/folderrequester.h"
#include "folders/folderselectiondialog.h"
#include "folders/foldertreeview.h"
#include "folders/foldertreewidget.h"
#include "folders/foldertreewidgetproxymodel.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "ombrel/collectionquotaattribute.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/job.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"
#include "zvwidgets/zvinputdialog.h"

#include "support/foldertree.h"
#include "support/messageboxrecorder.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"
#include "support/testhost.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QToolButton>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Answers the name prompt of the selection dialog and records it.
class NamePrompt
{
public:
    // The handler keeps a copy of the answer but a pointer to this object, so the object has to
    // live as long as prompts may come. An answer of nullopt plays the user cancelling; an engaged
    // but empty string plays OK on an empty field.
    explicit NamePrompt(std::optional<QString> answer)
    {
        // Installing a handler returns the one it replaces, which is kept for the destructor.
        m_previous = ZvInputDialog::setHandler([this, answer](const ZvInputDialog::Request &request) {
            requests.append(request);
            return answer;
        });
    }
    // Puts the earlier handler back. Prompts declared in nested scopes therefore undo each other
    // in reverse order, and none stays behind holding a dead pointer.
    ~NamePrompt()
    {
        ZvInputDialog::setHandler(m_previous);
    }
    // One entry for each time the dialog asked, in order, so that a test can check the count as
    // well as the title, label and initial text.
    QList<ZvInputDialog::Request> requests;

private:
    ZvInputDialog::Handler m_previous;
};

// Runs every modal dialog through a function instead of a nested event loop.
class DialogRunner
{
public:
    // The function gets the dialog that would have been run and returns its result code, such as
    // QDialog::Accepted. It runs inside the call that opens the dialog, so a test can act on the
    // dialog there and look at the outcome right after the key press.
    explicit DialogRunner(ZvDialogRunner::Function function)
        : m_previous(ZvDialogRunner::setHandler(std::move(function)))
    {
    }
    // Without this, a later test would run its dialogs through a function whose captured locals
    // are gone.
    ~DialogRunner()
    {
        ZvDialogRunner::setHandler(m_previous);
    }

private:
    ZvDialogRunner::Function m_previous;
};

// Finds the button by its exact label, mnemonic and ellipsis included, and returns null if there
// is none. Tests use that null as the sign that the dialog was opened without the option to create
// folders, so a changed label has to be changed here too.
QPushButton *newFolderButton(const QDialog *dialog)
{
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == u"&New Subfolder…"_s) {
            return button;
        }
    }
    return nullptr;
}

// Needs a dialog that holds a button box with an OK button; the result is used without a check by
// the tests.
QPushButton *okButton(const QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

FolderTreeWidget *treeOf(const QDialog *dialog)
{
    return dialog->findChild<FolderTreeWidget *>();
}
}

// Fixture of all tests here. Qt Test runs the private slots in order of declaration and calls
// init() and cleanup() around each data row, not just around each function. The _data functions
// run before init() has built the tree for their rows, which is why rows name folders by path and
// the test looks them up later.
class FolderSelectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dialogOptions_data();
    void dialogOptions();
    void okFollowsRights_data();
    void okFollowsRights();
    void doubleClickAcceptsOnlyWhatOkWould();
    void newSubfolder();
    void typeAheadMatchesFolderNames_data();
    void typeAheadMatchesFolderNames();
    void arrivingFoldersAreShown_data();
    void arrivingFoldersAreShown();
    void arrivalsExpandExactly_data();
    void arrivalsExpandExactly();
    void arrivalsAreLaidOutOpen_data();
    void arrivalsAreLaidOutOpen();
    void dialogTabFollowsTheScreen();
    void refusedNames_data();
    void refusedNames();
    void failedCreation();
    void configuration();
    void openedAgainAndAgain();
    void ignoreLastFolder();
    void picture();

    void requesterTexts();
    void requesterFetch();
    void requesterStaleAnswer();
    void requesterOpensDialog_data();
    void requesterOpensDialog();
    void requesterKeys();
    void requesterIsOneTabStop();
    void requesterButtonIsNeverBlank();
    void requesterDialogDeletedWhileOpen();

private:
    // An unknown path gives a default-constructed collection instead of a failure, so a misspelt
    // path shows up only where the result is used, for example as an invalid index in select().
    Ombrel::Collection folder(const QString &path) const
    {
        return m_folders.value(path);
    }
    void select(FolderSelectionDialog &dialog, const QString &path);

    // Rebuilt for each row. Tests that change the store's setup drop it first and make a new one
    // afterwards.
    std::unique_ptr<TravikTest::TestHost> m_host;
    // Path to collection, with '/' between the names, such as "Local Folders/inbox/sub". Tests
    // that add, move or remove folders and look them up again keep it up to date themselves.
    QHash<QString, Ombrel::Collection> m_folders;
};

//   Local Folders     (default resource)
//     inbox
//       sub
//     outbox          (the default outbox)
//     archive         (messages may not be created, subfolders may)
//     shelf           (neither messages nor subfolders: hidden by the rights check)
//   Search            virtual
//     saved
void FolderSelectionTest::init()
{
    // The store is a singleton, so whatever an earlier test left in it has to go before the tree
    // is built.
    auto *store = Ombrel::Store::instance();
    store->reset();
    m_folders.clear();
    const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), u"Local Folders"_s);
    m_folders.insert(u"Local Folders"_s, local);
    const Ombrel::Collection inbox = store->addCollection(local, u"inbox"_s);
    m_folders.insert(u"Local Folders/inbox"_s, inbox);
    m_folders.insert(u"Local Folders/inbox/sub"_s, store->addCollection(inbox, u"sub"_s));
    const Ombrel::Collection outbox = store->addCollection(local, u"outbox"_s);
    // Makes this folder the outbox by registration; its name alone does not do that here.
    store->setSpecialCollection(Ombrel::SpecialMailCollections::Outbox, outbox);
    m_folders.insert(u"Local Folders/outbox"_s, outbox);
    // The rights passed here replace the default ones. With only CanCreateCollection, this folder
    // can be a parent for new subfolders but not a target for messages.
    m_folders.insert(u"Local Folders/archive"_s, store->addCollection(local, u"archive"_s, Ombrel::Collection::CanCreateCollection));
    m_folders.insert(u"Local Folders/shelf"_s, store->addCollection(local, u"shelf"_s, Ombrel::Collection::CanChangeItem));
    const Ombrel::Collection search = store->addResource(u"ombrel_search_resource"_s, u"Search"_s, {u"Resource"_s, u"Virtual"_s});
    m_folders.insert(u"Search"_s, search);
    m_folders.insert(u"Search/saved"_s, store->addCollection(search, u"saved"_s));
    // Made last, so that the host starts on a store that already holds the whole tree.
    m_host = std::make_unique<TravikTest::TestHost>();
}

// Takes things down in the reverse order: the host goes while the store still has its folders.
// Clearing the settings cache keeps what was cached for this test's folders from reaching the next
// one.
void FolderSelectionTest::cleanup()
{
    m_host.reset();
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

// Makes the folder current and selects its whole row, as a click would. The index is looked up in
// the view's own model, so a folder that the dialog filters out fails here. That failure returns
// from this helper only; the calling test carries on to its next check.
void FolderSelectionTest::select(FolderSelectionDialog &dialog, const QString &path)
{
    FolderTreeWidget *tree = treeOf(&dialog);
    const QModelIndex index = Ombrel::EntityTreeModel::modelIndexForCollection(tree->folderTreeView()->model(), folder(path));
    QVERIFY2(index.isValid(), qPrintable(path));
    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// One row per option, each compared with the row without options. Only the columns an option is
// about differ from "none": the rights check, for example, hides the shelf and leaves the outbox
// and the virtual folders shown.
void FolderSelectionTest::dialogOptions_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("outboxShown");
    QTest::addColumn<bool>("virtualShown");
    QTest::addColumn<bool>("shelfShown");
    QTest::addColumn<bool>("unreadCount");

    QTest::newRow("none") << 0 << true << true << true << true << false;
    QTest::newRow("rights check") << int(FolderSelectionDialog::SelectRightsCheck) << true << true << true << false << false;
    QTest::newRow("unread count") << int(FolderSelectionDialog::SelectWithUnreadCount) << true << true << true << true << true;
    QTest::newRow("no virtual folders") << int(FolderSelectionDialog::SelectExcludeVirtual) << true << true << false << true << false;
    QTest::newRow("no new folder") << int(FolderSelectionDialog::SelectNoNewFolder) << false << true << true << true << false;
    QTest::newRow("no outbox") << int(FolderSelectionDialog::SelectExcludeOutbox) << true << false << true << true << false;
    // The combination is written as a plain number, which ties this row to the numeric values of
    // the options and not just to their names. The row expects the outbox, the virtual folder and
    // the shelf to be hidden while the button for new folders stays.
    QTest::newRow("as the requester opens it") << 85 << true << false << false << false << false;
}

void FolderSelectionTest::dialogOptions()
{
    QFETCH(int, options);
    QFETCH(bool, button);
    QFETCH(bool, outboxShown);
    QFETCH(bool, virtualShown);
    QFETCH(bool, shelfShown);
    QFETCH(bool, unreadCount);

    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions(options));
    QCOMPARE(dialog.objectName(), u"folder dialog"_s);
    QCOMPARE(newFolderButton(&dialog) != nullptr, button);
    if (button) {
        // Nothing is selected yet, so there is no parent to create a folder under.
        QVERIFY(!newFolderButton(&dialog)->isEnabled());
        QCOMPARE(newFolderButton(&dialog)->toolTip(), u"Create a new subfolder under the currently selected folder"_s);
    }
    // OK is already the default button while it is still disabled, so Enter works as soon as a
    // fitting folder is chosen.
    QVERIFY(!okButton(&dialog)->isEnabled());
    QVERIFY(okButton(&dialog)->isDefault());

    const QAbstractItemModel *model = treeOf(&dialog)->folderTreeView()->model();
    // A folder counts as shown if the view's filtered model has an index for it, whether or not
    // its parent is expanded or the row is scrolled into sight.
    auto shown = [&](const QString &path) {
        return Ombrel::EntityTreeModel::modelIndexForCollection(model, folder(path)).isValid();
    };
    QCOMPARE(shown(u"Local Folders/outbox"_s), outboxShown);
    QCOMPARE(shown(u"Search/saved"_s), virtualShown);
    QCOMPARE(shown(u"Local Folders/shelf"_s), shelfShown);
    // An ordinary nested folder has to survive each of the filters; otherwise a dialog that hides
    // everything would pass the rows about hiding.
    QVERIFY(shown(u"Local Folders/inbox/sub"_s));
    QCOMPARE(treeOf(&dialog)->folderTreeView()->unreadCountShown(), unreadCount);
    // Every folder is expanded when no expansion was stored.
    QVERIFY(treeOf(&dialog)->folderTreeView()->isExpanded(Ombrel::EntityTreeModel::modelIndexForCollection(model, folder(u"Local Folders/inbox"_s))));
    // Only the name column, no tooltips, nothing written by the view.
    const QHeaderView *header = treeOf(&dialog)->folderTreeView()->header();
    // Section 0 is the name. Going by the header's own count also covers columns added to the
    // model later.
    for (int section = 0; section < header->count(); ++section) {
        QCOMPARE(header->isSectionHidden(section), section != 0);
    }
    QVERIFY(!model->index(0, 0).data(Qt::ToolTipRole).isValid());
    QCOMPARE(int(treeOf(&dialog)->folderTreeView()->tooltipsPolicy()), int(FolderTreeWidget::TooltipsNever));
    QVERIFY(!ZvConfigGroup(m_host->config(), u"MainFolderView"_s).exists());
}

// The two rights are judged apart: creating messages decides on OK, creating subfolders on the
// other button. The archive has just the second, hence false and true. The shelf does have a
// right, CanChangeItem, but it counts for neither button.
void FolderSelectionTest::okFollowsRights_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("newFolder");

    QTest::newRow("writable folder") << 0 << u"Local Folders/inbox"_s << true << true;
    QTest::newRow("no right to create messages") << 0 << u"Local Folders/archive"_s << false << true;
    QTest::newRow("no rights at all") << 0 << u"Local Folders/shelf"_s << false << false;
    // The same archive that is refused two rows above is accepted here: with this option the
    // dialog only picks a folder, and the right to create messages is not asked for.
    QTest::newRow("no new folder: selection only") << int(FolderSelectionDialog::SelectNoNewFolder) << u"Local Folders/archive"_s << true
                                                   << false;
}

// Selects one folder and compares both buttons with the row, then clears the selection to see that
// OK does not stay enabled from before.
void FolderSelectionTest::okFollowsRights()
{
    QFETCH(int, options);
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(bool, newFolder);

    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions(options));
    select(dialog, path);
    QCOMPARE(dialog.selectedCollection(), folder(path));
    QCOMPARE(okButton(&dialog)->isEnabled(), ok);
    // With SelectNoNewFolder there is no button, so the row's newFolder value is not compared.
    if (QPushButton *button = newFolderButton(&dialog)) {
        QCOMPARE(button->isEnabled(), newFolder);
    }
    treeOf(&dialog)->selectionModel()->clearSelection();
    QVERIFY(!okButton(&dialog)->isEnabled());
}

// Double-clicking is a second way to accept the dialog, and it must not get round the check that
// disables OK. The archive, which may not take messages, leaves the dialog open; the inbox closes
// it.
void FolderSelectionTest::doubleClickAcceptsOnlyWhatOkWould()
{
    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    FolderTreeView *view = treeOf(&dialog)->folderTreeView();

    select(dialog, u"Local Folders/archive"_s);
    // The signal is emitted directly, so the test needs neither a shown window nor mouse
    // positions. It relies on select() having selected a row, as first() needs a non-empty list.
    Q_EMIT view->doubleClicked(view->selectionModel()->selectedRows().first());
    QCOMPARE(accepted.count(), 0);

    select(dialog, u"Local Folders/inbox"_s);
    Q_EMIT view->doubleClicked(view->selectionModel()->selectedRows().first());
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Compares the Tab order with the layout on screen. The inbox is selected first because it enables
// both OK and the button for new folders, and Qt leaves disabled widgets out when Tab moves the
// focus.
void FolderSelectionTest::dialogTabFollowsTheScreen()
{
    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    select(dialog, u"Local Folders/inbox"_s);
    dialog.show();
    // Keyboard focus only moves within an active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog);
}

// Follows a new folder the whole way: from the button through the name prompt to the store, and
// from the store back into the tree.
void FolderSelectionTest::newSubfolder()
{
    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    select(dialog, u"Local Folders/inbox"_s);
    Ombrel::Collection parent;
    // Fills in the parent that a new folder would get, which is the selected folder.
    QVERIFY(dialog.canCreateCollection(parent));
    QCOMPARE(parent, folder(u"Local Folders/inbox"_s));

    // The blanks around the name are there on purpose: the folder must arrive in the store as
    // "Projects".
    NamePrompt prompt(u"  Projects  "_s);
    MessageBoxRecorder boxes;
    newFolderButton(&dialog)->click();
    QCOMPARE(prompt.requests.size(), 1);
    QCOMPARE(prompt.requests.first().title, u"New Folder"_s);
    QCOMPARE(prompt.requests.first().label, u"Name"_s);
    QCOMPARE(prompt.requests.first().text, QString());
    // The folder is created by a job that ends in the event loop, so the store is polled. The
    // inbox starts with one child, sub, and the new one makes two.
    QTRY_COMPARE(Ombrel::Store::instance()->childCollections(parent.id()).size(), 2);
    QStringList names;
    for (const Ombrel::Collection &child : Ombrel::Store::instance()->childCollections(parent.id())) {
        names.append(child.name());
    }
    QVERIFY(names.contains(u"Projects"_s));
    // The new folder turns up in the tree, which stays expanded.
    const QAbstractItemModel *model = treeOf(&dialog)->folderTreeView()->model();
    // The store and the model are separate steps: the model learns of the folder by notification,
    // so this has to wait once more.
    QTRY_COMPARE(model->rowCount(Ombrel::EntityTreeModel::modelIndexForCollection(model, parent)), 2);
    QCOMPARE(boxes.count(), 0);
}

void FolderSelectionTest::typeAheadMatchesFolderNames_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");

    // Local Folders' inbox is at 90% of its quota, over the warning
    // threshold, unless the account is offline. "extra": one more folder
    // under Local Folders, named so. An empty current folder: nothing
    // matches, no row is left.
    QTest::newRow("quota warning text") << true << QString() << u"quota"_s << QString();
    QTest::newRow("offline text") << false << QString() << u"offline"_s << QString();
    // The account is displayed as "Local Folders (Offline)", but its name still matches what is
    // typed.
    QTest::newRow("name of an offline account") << false << QString() << u"local"_s << u"Local Folders"_s;
    // A slash in the typed text separates levels: "local" matches the account and "inb" a folder
    // below it. The quota text that is appended to the account must not break the match.
    QTest::newRow("path through an account over its quota") << true << QString() << u"local/inb"_s << u"Local Folders/inbox"_s;
    // Here the word is part of a real folder name, so it has to match although the same word in
    // the account's added text does not.
    QTest::newRow("a folder named with the offline text") << false << u"old (Offline)"_s << u"offline"_s << u"Local Folders/old (Offline)"_s;
    QTest::newRow("a folder named with the quota text") << true << u"Reached 90% quota"_s << u"quota"_s
                                                        << u"Local Folders/Reached 90% quota"_s;
}

// The model appends status texts to an account's name for display, and typing has to search the
// plain names instead. Each row sets up such a text, types into the tree and checks which folder
// becomes current or that no row is left.
void FolderSelectionTest::typeAheadMatchesFolderNames()
{
    QFETCH(bool, online);
    QFETCH(QString, extra);
    QFETCH(QString, typed);
    QFETCH(QString, current);

    // The host from init() is dropped before quota and online state change and made anew
    // afterwards, so it starts with the state this row asks for.
    m_host.reset();
    auto *store = Ombrel::Store::instance();
    if (!extra.isEmpty()) {
        m_folders.insert(u"Local Folders/"_s + extra, store->addCollection(folder(u"Local Folders"_s), extra));
    }
    // Works on a fresh copy from the store, not on the one noted in init(). The change counts only
    // once modifyCollection() has written it back; that call returns an error text, which is empty
    // on success.
    Ombrel::Collection inbox = store->collection(folder(u"Local Folders/inbox"_s).id());
    inbox.addAttribute(new Ombrel::CollectionQuotaAttribute(90, 100));
    QCOMPARE(store->modifyCollection(inbox), QString());
    store->setAgentOnline(Ombrel::Store::defaultResourceIdentifier(), online);
    m_host = std::make_unique<TravikTest::TestHost>();
    // The inbox uses 90 of 100, which is 90% and above this threshold of 80%, so the warning text
    // appears.
    m_host->quotaThreshold = 80.0;

    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    FolderTreeView *view = treeOf(&dialog)->folderTreeView();
    const QAbstractItemModel *model = view->model();
    const auto shown = [&](const QString &path) {
        return Ombrel::EntityTreeModel::modelIndexForCollection(model, folder(path));
    };
    // Shows that the text the typing must ignore is really there. The quota was set on the inbox,
    // yet the warning appears at its account; when the account is offline, that text takes its
    // place.
    QCOMPARE(shown(u"Local Folders"_s).data().toString(), online ? u"Local Folders (Reached 90% quota)"_s : u"Local Folders (Offline)"_s);
    // Starts from a folder that is not the expected result of a row, so a view that ignores the
    // typing cannot pass.
    select(dialog, u"Search"_s);

    QTest::keyClicks(view, typed);
    if (current.isEmpty()) {
        QCOMPARE(model->rowCount(), 0);
    } else {
        QCOMPARE(view->currentIndex(), shown(current));
    }
}

// The chain column is the number of new folders nested in each other: 1 adds a single folder below
// the parent, and 6 adds "new 0" down to "new 5". The untouched folder lies outside the places
// that receive folders and has to stay collapsed.
void FolderSelectionTest::arrivingFoldersAreShown_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("chain");
    QTest::addColumn<QString>("untouched");
    // Where one more folder each arrives in the same turn.
    QTest::addColumn<QStringList>("others");

    QTest::newRow("deep below collapsed folders") << u"Local Folders/inbox/sub"_s << 1 << u"Search"_s << QStringList();
    QTest::newRow("below a collapsed account") << u"Search"_s << 1 << u"Local Folders"_s << QStringList();
    QTest::newRow("a folder and its subfolder") << u"Local Folders/archive"_s << 2 << u"Search"_s << QStringList();
    QTest::newRow("a chain six deep in one turn") << u"Local Folders/inbox"_s << 6 << u"Search"_s << QStringList();
    // The parents repeat and alternate so that arrivals at the same place are interrupted by
    // others, both deeper and elsewhere in the tree.
    QTest::newRow("side by side, then deeper and back")
        << u"Local Folders/inbox"_s << 1 << u"Search"_s
        << QStringList{u"Local Folders/inbox"_s, u"Local Folders/inbox/sub"_s, u"Local Folders/inbox"_s, u"Local Folders/archive"_s};
}

// Collapses the tree, adds folders and expects the way to each new one to be opened, while a
// branch that received nothing stays shut.
void FolderSelectionTest::arrivingFoldersAreShown()
{
    QFETCH(QString, parent);
    QFETCH(int, chain);
    QFETCH(QString, untouched);
    QFETCH(QStringList, others);

    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    FolderTreeView *view = treeOf(&dialog)->folderTreeView();
    const QAbstractItemModel *model = view->model();
    view->collapseAll();

    Ombrel::Collection newest = folder(parent);
    // Each round adds below the folder of the round before. Only the last one is kept, as walking
    // up from it later passes all the others.
    for (int i = 0; i < chain; ++i) {
        newest = Ombrel::Store::instance()->addCollection(newest, u"new %1"_s.arg(i));
    }
    Ombrel::Collection::List arrived{newest};
    for (const QString &other : std::as_const(others)) {
        // The size of the list serves as a running number and gives distinct names: "other 1",
        // then "other 2", even where two arrive under the same parent.
        arrived.append(Ombrel::Store::instance()->addCollection(folder(other), u"other %1"_s.arg(arrived.size())));
    }
    QTRY_VERIFY(Ombrel::EntityTreeModel::modelIndexForCollection(model, newest).isValid());
    // The dialog opens what arrived once the turn that brought it is over.
    for (const Ombrel::Collection &one : std::as_const(arrived)) {
        const QModelIndex shown = Ombrel::EntityTreeModel::modelIndexForCollection(model, one);
        QVERIFY(shown.isValid());
        // Starts at the parent: what has to be open is the way to the folder, not the folder
        // itself.
        for (QModelIndex ancestor = shown.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
            QTRY_VERIFY2(view->isExpanded(ancestor), qPrintable(ancestor.data().toString()));
        }
    }
    // A folder the user closed elsewhere in the tree stays closed.
    QVERIFY(!view->isExpanded(Ombrel::EntityTreeModel::modelIndexForCollection(model, folder(untouched))));
}

// A row gives the folders to collapse, the text to type and a script of store changes. The first
// rows are written out for one situation each; the loop at the end generates longer mixtures.
void FolderSelectionTest::arrivalsExpandExactly_data()
{
    QTest::addColumn<QStringList>("collapsed");
    QTest::addColumn<QString>("typed");
    // What happens to the store in one turn: "add PATH" (below its parent's
    // path), "move PATH -> TO" (below TO), "remove PATH".
    QTest::addColumn<QStringList>("changes");

    // Stands for collapsing the whole tree, as opposed to a list of single paths.
    const QString all = u"*"_s;
    QTest::newRow("a listing of chains and flat folders")
        << QStringList{all} << QString()
        << QStringList{u"add Local Folders/archive/L"_s,     u"add Local Folders/archive/L/a"_s,     u"add Local Folders/archive/L/b"_s,
                       u"add Local Folders/archive/L/c"_s,   u"add Local Folders/archive/L/c/d"_s,   u"add Local Folders/archive/L/c/d/e"_s,
                       u"add Local Folders/archive/L/c/d/e/f"_s, u"add Local Folders/archive/L/g"_s, u"add Local Folders/archive/L/g/h"_s,
                       u"add Local Folders/archive/L/g/i"_s, u"add Local Folders/archive/L/g/i/j"_s, u"add Local Folders/archive/L/k"_s};
    QTest::newRow("below folders the user collapsed")
        << QStringList{u"Local Folders/inbox"_s, u"Search"_s} << QString()
        << QStringList{u"add Local Folders/inbox/sub/n"_s, u"add Local Folders/inbox/sub/n/o"_s};
    QTest::newRow("side by side below several parents in turn")
        << QStringList{all} << QString()
        << QStringList{u"add Local Folders/inbox/x1"_s,  u"add Local Folders/archive/y1"_s, u"add Local Folders/inbox/x2"_s,
                       u"add Search/saved/z1"_s,         u"add Local Folders/archive/y2"_s, u"add Local Folders/archive/y2/y3"_s,
                       u"add Local Folders/inbox/x3"_s,  u"add Local Folders/x4"_s};
    QTest::newRow("filtered out by a typed path")
        << QStringList{all} << u"keep"_s
        << QStringList{u"add Local Folders/archive/keep1"_s,      u"add Local Folders/archive/drop1"_s,
                       u"add Local Folders/inbox/drop2"_s,        u"add Local Folders/archive/keep2"_s,
                       u"add Local Folders/archive/keep2/drop3"_s, u"add Local Folders/archive/drop4"_s,
                       u"add Local Folders/archive/drop4/keep3"_s, u"add Local Folders/archive/drop4/keep3/drop5"_s};
    QTest::newRow("moved in the same turn")
        << QStringList{all} << QString()
        << QStringList{u"add Local Folders/inbox/m"_s, u"add Local Folders/inbox/m/m1"_s, u"add Local Folders/inbox/m2"_s,
                       u"move Local Folders/inbox/m -> Local Folders/archive"_s};
    // A folder that was in the tree from the start counts as an arrival at its new place, so the
    // way to it has to open too.
    QTest::newRow("a folder that was there moved")
        << QStringList{all} << QString() << QStringList{u"move Local Folders/inbox/sub -> Search/saved"_s};
    QTest::newRow("removed in the same turn")
        << QStringList{all} << QString()
        << QStringList{u"add Local Folders/inbox/r"_s, u"add Local Folders/inbox/r/r1"_s, u"add Local Folders/archive/r2"_s,
                       u"add Local Folders/archive/r2/r3"_s, u"remove Local Folders/inbox/r"_s, u"remove Local Folders/archive/r2/r3"_s};
    QTest::newRow("subfolders of an arrival removed with their parent")
        << QStringList{all} << QString()
        << QStringList{u"add Local Folders/archive/p"_s, u"add Local Folders/archive/p/q"_s, u"add Local Folders/inbox/s"_s,
                       u"remove Local Folders/archive"_s};
    // Another parent's arrival comes between a folder and its subfolder, so the two do not reach
    // the view back to back.
    QTest::newRow("a subfolder for a folder that arrived alone")
        << QStringList{all} << QString()
        << QStringList{u"add Local Folders/archive/e"_s, u"add Search/saved/t"_s, u"add Local Folders/archive/e/f"_s};

    // Turns of many changes, each from its seed: folders added below any
    // folder (a third of them matching the typed path, when there is one),
    // added ones moved and removed.
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        // A fixed seed gives the same numbers on each run, so a failing row can be repeated by its
        // name.
        QRandomGenerator random(seed);
        QStringList paths{u"Local Folders"_s, u"Local Folders/inbox"_s, u"Local Folders/inbox/sub"_s, u"Local Folders/archive"_s, u"Search"_s,
                          u"Search/saved"_s};
        // The first six paths belong to init() and are not moved or removed. Entries from this
        // position on were added by the script.
        const int fixed = int(paths.size());
        QStringList changes;
        for (int step = 0; step < 40; ++step) {
            // Out of ten values, 0 to 6 add a folder, 7 and 8 move one, and 9 removes one. As long
            // as no added folder exists there is nothing to move or remove, so the step adds one
            // whatever was drawn.
            const int kind = random.bounded(10);
            if (kind < 7 || paths.size() == fixed) {
                // The step number makes the name unique in the script, for example "keep12" or
                // "f12" in step 12, so no two folders end up with the same path after a move.
                const QString name = (random.bounded(3) == 0 ? u"keep%1"_s : u"f%1"_s).arg(step);
                const QString path = paths.at(random.bounded(int(paths.size()))) + u'/' + name;
                changes.append(u"add "_s + path);
                paths.append(path);
                continue;
            }
            // A copy, not a reference: the loop below rewrites this very entry while still
            // comparing paths with the old value. The bound is above zero because the case without
            // added folders was dealt with before.
            const QString chosen = paths.at(fixed + random.bounded(int(paths.size()) - fixed));
            // True for the folder itself and all below it. The slash keeps "f1" from also matching
            // its sibling "f12".
            const auto within = [&chosen](const QString &path) {
                return path == chosen || path.startsWith(chosen + u'/');
            };
            if (kind < 9) {
                QString to;
                // A folder cannot go below itself, so targets inside it are drawn again. The loop
                // ends because the six fixed folders are outside of any added one.
                do {
                    to = paths.at(random.bounded(int(paths.size())));
                } while (within(to));
                // Moving a folder to the parent it already has changes nothing, so the step is
                // dropped; a script may thus have fewer than 40 changes.
                if (to == chosen.section(u'/', 0, -2)) {
                    continue;
                }
                changes.append(u"move "_s + chosen + u" -> "_s + to);
                // Moves the whole subtree along in the list. With "Search/f3" going to "Local
                // Folders", the old parent "Search" and its slash take 7 characters, so
                // "Search/f3/f5" keeps "f3/f5" and becomes "Local Folders/f3/f5".
                for (QString &path : paths) {
                    if (within(path)) {
                        path = to + u'/' + path.mid(chosen.section(u'/', 0, -2).size() + 1);
                    }
                }
            } else {
                changes.append(u"remove "_s + chosen);
                paths.removeIf(within);
            }
        }
        // Odd seeds start with everything collapsed, even ones with only the inbox collapsed.
        // Seeds 3 and 6 also type "keep", so both starting points are tried with a filter.
        QTest::addRow("seed %u", seed) << (seed % 2 ? QStringList{all} : QStringList{u"Local Folders/inbox"_s})
                                       << (seed % 3 ? QString() : u"keep"_s) << changes;
    }
}

// Runs a script of changes in one turn and compares the complete set of expanded folders with a
// computed one. Folders opened without need fail the test just as folders left closed do. Folders
// are compared by id, since indexes and paths change when folders move.
void FolderSelectionTest::arrivalsExpandExactly()
{
    QFETCH(QStringList, collapsed);
    QFETCH(QString, typed);
    QFETCH(QStringList, changes);

    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    FolderTreeView *view = treeOf(&dialog)->folderTreeView();
    const QAbstractItemModel *model = view->model();
    const auto shown = [&](const Ombrel::Collection &collection) {
        return Ombrel::EntityTreeModel::modelIndexForCollection(model, collection);
    };
    // Single paths are looked up one by one in the view's model; the star needs no lookup.
    for (const QString &path : std::as_const(collapsed)) {
        if (path == u"*"_s) {
            view->collapseAll();
        } else {
            view->collapse(shown(folder(path)));
        }
    }
    // The outbox is a good starting point because no script touches it. Selecting and typing may
    // themselves change what is expanded and current, so both are recorded only after this.
    select(dialog, u"Local Folders/outbox"_s);
    QTest::keyClicks(view, typed);
    // An invalid index gives 0, so "no current folder" can be compared like any other id.
    const auto idOf = [](const QModelIndex &index) {
        return index.data(Ombrel::EntityTreeModel::CollectionIdRole).toLongLong();
    };
    // Collects the ids of all expanded folders in the filtered model. It also goes down into
    // collapsed folders, since a folder can be expanded while an ancestor hides it.
    const auto expandedNow = [&] {
        QSet<qint64> expanded;
        // Held in a std::function because the lambda has to call itself by name.
        const std::function<void(const QModelIndex &)> below = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (view->isExpanded(index)) {
                    expanded.insert(idOf(index));
                }
                below(index);
            }
        };
        below(QModelIndex());
        return expanded;
    };
    const QSet<qint64> expandedBefore = expandedNow();
    const qint64 current = idOf(view->currentIndex());

    // The turn: the paths are this row's, and the folders that arrive (a
    // moved one arrives where it goes) are noted by id.
    auto *store = Ombrel::Store::instance();
    // An id can be in here twice, once added and once moved, and it stays when the folder is
    // removed later. The other two containers settle such cases: parentOf keeps the last parent,
    // and removed overrules both.
    QList<qint64> arrivals;
    QHash<qint64, qint64> parentOf;
    QSet<qint64> removed;
    for (const QString &change : std::as_const(changes)) {
        const QString verb = change.section(u' ', 0, 0);
        if (verb == u"add"_s) {
            // Takes everything after the first blank, so names with blanks stay whole. For "add
            // Local Folders/archive/L/a" the parent is "Local Folders/archive/L" and the name is
            // "a".
            const QString path = change.section(u' ', 1);
            const Ombrel::Collection parent = folder(path.section(u'/', 0, -2));
            const Ombrel::Collection added = store->addCollection(parent, path.section(u'/', -1));
            m_folders.insert(path, added);
            arrivals.append(added.id());
            parentOf.insert(added.id(), parent.id());
        } else if (verb == u"move"_s) {
            const QString from = change.section(u' ', 1).section(u" -> "_s, 0, 0);
            const QString to = change.section(u" -> "_s, 1);
            Ombrel::Collection moved;
            // Returns an error text, empty on success, and hands back the moved folder through the
            // last argument. A failed step ends the test here, before the bookkeeping goes wrong.
            QCOMPARE(store->moveCollection(folder(from), folder(to), moved), QString());
            arrivals.append(moved.id());
            parentOf.insert(moved.id(), folder(to).id());
            const QString movedPath = to + u'/' + from.section(u'/', -1);
            // keys() returns a list of its own, so the hash can be changed inside the loop. Moving
            // "Local Folders/inbox/m" to the archive turns the key "Local Folders/inbox/m/m1" into
            // "Local Folders/archive/m/m1", and later changes in the script can use the new path.
            for (const QString &path : m_folders.keys()) {
                if (path == from || path.startsWith(from + u'/')) {
                    m_folders.insert(movedPath + path.mid(from.size()), m_folders.take(path));
                }
            }
        } else {
            const QString path = change.section(u' ', 1);
            QCOMPARE(store->deleteCollection(folder(path)), QString());
            // Removing a folder takes its subfolders with it, so all of them are noted as removed
            // and leave the path table.
            for (const QString &gone : m_folders.keys()) {
                if (gone == path || gone.startsWith(path + u'/')) {
                    removed.insert(m_folders.take(gone).id());
                }
            }
        }
    }
    // The turn is over once the folders are where it put them (some of them
    // filtered out of the view).
    const QAbstractItemModel *unfiltered = treeOf(&dialog)->folderTreeWidgetProxyModel();
    // A removed folder is in place when the model no longer has it; any other when it sits below
    // the last parent it was given. Checking the parent matters for moves, where the folder may be
    // found at its old place for a while.
    const auto inPlace = [&](qint64 id) {
        const QModelIndex index = Ombrel::EntityTreeModel::modelIndexForCollection(unfiltered, Ombrel::Collection(id));
        return removed.contains(id) ? !index.isValid() : index.isValid() && idOf(index.parent()) == parentOf.value(id);
    };
    // Nothing has been processed by the event loop up to here, so all changes are still on their
    // way to the model together.
    QTRY_VERIFY(std::all_of(arrivals.cbegin(), arrivals.cend(), inPlace));
    QTRY_VERIFY(std::all_of(removed.cbegin(), removed.cend(), inPlace));

    // What the dialog is to have expanded once the turn is over: what was,
    // every shown arrival's ancestors, and the arrival and every folder below
    // it that has shown subfolders.
    QSet<qint64> expected = expandedBefore - removed;
    // Adds a folder and all below it, but only those with subfolders in the filtered model. An
    // arrival whose children are all filtered out is therefore not expected to be expanded.
    const std::function<void(const QModelIndex &)> withDescendants = [&](const QModelIndex &index) {
        if (model->hasChildren(index)) {
            expected.insert(idOf(index));
        }
        for (int row = 0; row < model->rowCount(index); ++row) {
            withDescendants(model->index(row, 0, index));
        }
    };
    for (const qint64 id : std::as_const(arrivals)) {
        const QModelIndex arrival = Ombrel::EntityTreeModel::modelIndexForCollection(model, Ombrel::Collection(id));
        // A folder that the typed text filters out, or that was removed again, opens nothing, not
        // even its ancestors.
        if (!arrival.isValid()) {
            continue;
        }
        for (QModelIndex ancestor = arrival.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
            expected.insert(idOf(ancestor));
        }
        withDescendants(arrival);
    }
    // Polled, because the dialog expands the folders after the changes have reached the model.
    QTRY_COMPARE(expandedNow(), expected);
    // Guards the test data: a row with arrivals that calls for no new expansion would pass with a
    // dialog that does nothing.
    QVERIFY(expected != expandedBefore || arrivals.isEmpty());
    // The user's folder stays the current one.
    QCOMPARE(idOf(view->currentIndex()), current);
}

// Depth is the number of folders in the chain, and beside the number of flat folders added next to
// it under the same parent. With 3 and 5, for instance, the parent gets six new children, one of
// which starts the chain.
void FolderSelectionTest::arrivalsAreLaidOutOpen_data()
{
    QTest::addColumn<bool>("paintToCome");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("collapsed");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("beside");
    QTest::newRow("nothing else to do") << false << u"Local Folders/archive"_s << QString() << 6 << 0;
    QTest::newRow("a paint still to come") << true << u"Local Folders/archive"_s << QString() << 6 << 0;
    QTest::newRow("a paint still to come, flat folders beside a chain") << true << u"Local Folders/archive"_s << QString() << 3 << 5;
    QTest::newRow("a paint still to come, below a collapsed folder")
        << true << u"Local Folders/inbox/sub"_s << u"Local Folders/inbox"_s << 4 << 2;
    QTest::newRow("a paint still to come, below a collapsed account") << true << u"Search/saved"_s << u"Search"_s << 2 << 3;
}

// Uses the scroll bar as a witness of each layout: rows first laid out closed and then open would
// give two different ranges.
void FolderSelectionTest::arrivalsAreLaidOutOpen()
{
    // A chain of folders, maybe with flat folders beside it, arrives while a
    // paint may still be to come (the screen had changed just before). The
    // view lays its rows out once, with the chain and its ancestors open,
    // and never shows them closed first: every scroll range the view sets
    // after the arrival is the final one.
    QFETCH(bool, paintToCome);
    QFETCH(QString, parent);
    QFETCH(QString, collapsed);
    QFETCH(int, depth);
    QFETCH(int, beside);
    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    // Small enough that the new rows do not fit, as the test needs the vertical range to change.
    dialog.resize(320, 140);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    FolderTreeView *view = treeOf(&dialog)->folderTreeView();
    const QAbstractItemModel *model = view->model();
    if (!collapsed.isEmpty()) {
        view->collapse(Ombrel::EntityTreeModel::modelIndexForCollection(model, folder(collapsed)));
    }
    // Lets layouts and paints left over from showing and collapsing finish, so that they are not
    // recorded as part of the arrival.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    QList<int> ranges;
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [&ranges](int, int maximum) {
        ranges.append(maximum);
    });

    if (paintToCome) {
        // Only schedules a paint; it is delivered later from the event loop, where it competes
        // with the handling of the new folders.
        view->viewport()->update();
    }
    auto *store = Ombrel::Store::instance();
    for (int i = 0; i < beside; ++i) {
        store->addCollection(folder(parent), u"flat %1"_s.arg(i));
    }
    // Built after the flat folders and from the same parent, each level below the one before. At
    // the end the variable holds the deepest folder.
    Ombrel::Collection chain = folder(parent);
    for (int level = 0; level < depth; ++level) {
        chain = store->addCollection(chain, u"deep %1"_s.arg(level));
    }
    // The parent of the deepest folder is the last link that has to be open for the chain to be
    // seen.
    QTRY_VERIFY(view->isExpanded(Ombrel::EntityTreeModel::modelIndexForCollection(model, chain).parent()));
    // The second condition also makes sure that at least one range was recorded; with an empty
    // list the comparison below would check nothing.
    QTRY_VERIFY(!ranges.isEmpty() && view->visualRect(Ombrel::EntityTreeModel::modelIndexForCollection(model, chain)).isValid());
    // Gives a late second layout the chance to show up before the ranges are compared.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    // A recording of 4 and then 9, for example, would mean that the rows were first laid out with
    // folders closed, and fails on the 4.
    for (const int range : std::as_const(ranges)) {
        QCOMPARE(range, ranges.constLast());
    }
}

// The optional tells a cancelled prompt, which has no value, from an empty text. Both are dropped
// silently, while a name that was typed but cannot be used is reported.
void FolderSelectionTest::refusedNames_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("reported");

    QTest::newRow("cancelled") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    // Blanks are cut off before the name is judged, and what is left is empty. Unlike a field left
    // empty, this is reported.
    QTest::newRow("blanks only") << std::optional<QString>(u"   "_s) << true;
    QTest::newRow("leading dot") << std::optional<QString>(u".hidden"_s) << true;
    QTest::newRow("trailing dot") << std::optional<QString>(u"name."_s) << true;
    // Shows the order of the checks: only after the leading blank is cut off does the name start
    // with a dot.
    QTest::newRow("dot after blanks") << std::optional<QString>(u" .x"_s) << true;
    QTest::newRow("slash") << std::optional<QString>(u"a/b"_s) << true;
}

// Enters one name and expects exactly one prompt, so a refused name does not bring the prompt up
// again. Where a message is due, its wording is left open and only its type, title and presence
// are checked.
void FolderSelectionTest::refusedNames()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, reported);

    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    select(dialog, u"Local Folders/inbox"_s);
    NamePrompt prompt(answer);
    MessageBoxRecorder boxes;
    newFolderButton(&dialog)->click();
    QCOMPARE(prompt.requests.size(), 1);
    QCOMPARE(boxes.count(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(boxes.last().type, ZvMessageBox::Error);
        QCOMPARE(boxes.last().title, u"Folder creation failed"_s);
        QVERIFY(!boxes.last().text.isEmpty());
    }
    // Give a job that should not exist every chance to run.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    // The one child is sub from init(); a second would mean that the refused name reached the
    // store.
    QCOMPARE(Ombrel::Store::instance()->childCollections(folder(u"Local Folders/inbox"_s).id()).size(), 1);
}

// Covers a name that the dialog accepts but the store does not. The error comes back with the
// job's result, so the message box is waited for, and it has to carry the store's own text.
void FolderSelectionTest::failedCreation()
{
    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    select(dialog, u"Local Folders/inbox"_s);
    // Has to be set up before the click, because it applies to the next job of that class.
    Ombrel::Store::instance()->failNextJob("CollectionCreateJob", Ombrel::Job::Unknown, u"disk full"_s);
    NamePrompt prompt(u"Projects"_s);
    MessageBoxRecorder boxes;
    newFolderButton(&dialog)->click();
    QTRY_COMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, u"Could not create folder: disk full"_s);
    QCOMPARE(boxes.last().title, u"Folder creation failed"_s);
}

// Checks what the dialog reads when it opens and writes when it closes: its size, the expanded
// folders and the host's last folder. Three dialogs follow each other, the first without stored
// values, the second with an unusable size and the third with what the second left.
void FolderSelectionTest::configuration()
{
    ZvConfigGroup group(m_host->config(), u"FolderSelectionDialog"_s);
    // With no size stored, the dialog opens at 500 by 300. This one ignores the host's last folder
    // and is gone at the end of the statement, before the entries are written.
    QCOMPARE(FolderSelectionDialog(nullptr, FolderSelectionDialog::SelectIgnoreLastFolder).size(), QSize(500, 300));
    group.writeEntry(u"Size"_s, QSize(-1, 400));
    m_host->lastSelectedFolder = folder(u"Local Folders/inbox/sub"_s).id();
    {
        FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
        // A stored size with a negative side is not applied.
        QCOMPARE(dialog.size(), QDialog().size());
        // The host's last folder is preselected.
        QCOMPARE(dialog.selectedCollection(), folder(u"Local Folders/inbox/sub"_s));
        dialog.resize(420, 310);
        treeOf(&dialog)->folderTreeView()->collapseAll();
        treeOf(&dialog)->folderTreeView()->expand(
            Ombrel::EntityTreeModel::modelIndexForCollection(treeOf(&dialog)->folderTreeView()->model(), folder(u"Local Folders"_s)));
        // The outbox lies directly below the one folder just expanded, so selecting it adds
        // nothing to the expansion that is stored.
        select(dialog, u"Local Folders/outbox"_s);
        dialog.show();
        // Cancel stores as well.
        dialog.reject();
    }
    QCOMPARE(group.readEntry(u"Size"_s, QSize()), QSize(420, 310));
    // An expanded folder is stored as "c" followed by its id. Only the account is in the list, as
    // all others were collapsed before.
    QCOMPARE(group.readEntry(u"Expansion"_s, QStringList()), QStringList{u"c%1"_s.arg(folder(u"Local Folders"_s).id())});
    QCOMPARE(m_host->lastSelectedFolder, folder(u"Local Folders/outbox"_s).id());

    // The stored expansion comes back instead of everything expanded.
    FolderSelectionDialog again(nullptr, FolderSelectionDialog::SelectionFolderOptions());
    QCOMPARE(again.size(), QSize(420, 310));
    const QAbstractItemModel *model = treeOf(&again)->folderTreeView()->model();
    QVERIFY(treeOf(&again)->folderTreeView()->isExpanded(Ombrel::EntityTreeModel::modelIndexForCollection(model, folder(u"Local Folders"_s))));
    // Without a stored expansion this folder would be open, so its being closed shows that the
    // entry was read.
    QVERIFY(!treeOf(&again)->folderTreeView()->isExpanded(Ombrel::EntityTreeModel::modelIndexForCollection(model, folder(u"Search"_s))));
}

// Opens the dialog several times over the same configuration. Since each round stores what it
// shows, an expansion that is lost or added on the way would carry into the next round and fail
// there.
void FolderSelectionTest::openedAgainAndAgain()
{
    {
        FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
        FolderTreeView *view = treeOf(&dialog)->folderTreeView();
        view->collapseAll();
        for (const QString &path : {u"Local Folders"_s, u"Local Folders/inbox"_s, u"Local Folders/archive"_s, u"Search"_s}) {
            view->expand(Ombrel::EntityTreeModel::modelIndexForCollection(view->model(), folder(path)));
        }
        select(dialog, u"Local Folders/inbox/sub"_s);
        dialog.show();
        dialog.accept();
    }
    // A stored folder that is gone is left out; each opening finds what the
    // one before stored (and the chosen folder is opened as well).
    Ombrel::Store::instance()->deleteCollection(folder(u"Local Folders/archive"_s));
    // The host's model learns of the deletion by notification. Opening a dialog before that could
    // still find the archive.
    QTRY_VERIFY(!Ombrel::EntityTreeModel::modelIndexForCollection(m_host->collectionModel(), folder(u"Local Folders/archive"_s)).isValid());
    for (int opening = 0; opening < 3; ++opening) {
        FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions());
        // The sub folder was not expanded by hand; it is in the list because it is the chosen
        // folder. The archive was expanded and stored, but is gone.
        QCOMPARE(TravikTest::expandedFolderPaths(treeOf(&dialog)->folderTreeView()),
                 (QStringList{u"Local Folders"_s, u"Local Folders/inbox"_s, u"Local Folders/inbox/sub"_s, u"Search"_s}));
        QCOMPARE(dialog.selectedCollection(), folder(u"Local Folders/inbox/sub"_s));
        dialog.show();
        dialog.accept();
    }
}

// With this option the host's last folder is neither read on opening nor overwritten on accepting,
// although another folder was chosen. The dialog's own size is still stored, so the option
// concerns the folder alone.
void FolderSelectionTest::ignoreLastFolder()
{
    m_host->lastSelectedFolder = folder(u"Local Folders/inbox"_s).id();
    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectIgnoreLastFolder);
    QVERIFY(!dialog.selectedCollection().isValid());
    select(dialog, u"Local Folders/outbox"_s);
    dialog.show();
    dialog.accept();
    QCOMPARE(m_host->lastSelectedFolder, folder(u"Local Folders/inbox"_s).id());
    QVERIFY(ZvConfigGroup(m_host->config(), u"FolderSelectionDialog"_s).hasKey(u"Size"_s));
}

// Renders the dialog into an image in the working directory for a look by eye, and checks that its
// texts can be read. The window has to be exposed first so that it has its final layout.
void FolderSelectionTest::picture()
{
    FolderSelectionDialog dialog(nullptr, FolderSelectionDialog::SelectionFolderOptions(FolderSelectionDialog::SelectWithUnreadCount));
    dialog.setWindowTitle(u"Select Folder"_s);
    select(dialog, u"Local Folders/inbox"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(u"folderselectiondialog.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
    dialog.reject();
}

// Goes through the texts the line edit shows for the folder that was set, all with fetching turned
// off so that the result is there at once.
void FolderSelectionTest::requesterTexts()
{
    FolderRequester requester;
    auto *edit = requester.findChild<QLineEdit *>();
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->placeholderText(), u"Select Folder"_s);
    QVERIFY(!requester.hasCollection());
    QCOMPARE(requester.focusPolicy(), Qt::StrongFocus);

    QSignalSpy changed(&requester, &FolderRequester::folderChanged);
    // An invalid folder is not the same as none set so far: the text becomes "Local Folders" in
    // place of the placeholder, and the change is announced.
    requester.setCollection(Ombrel::Collection(), false);
    QCOMPARE(edit->text(), u"Local Folders"_s);
    QCOMPARE(changed.count(), 1);

    requester.setCollection(folder(u"Local Folders/inbox/sub"_s), false);
    QCOMPARE(edit->text(), u"Local Folders/inbox/sub"_s);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().value<Ombrel::Collection>(), folder(u"Local Folders/inbox/sub"_s));

    // Must be read-write: an invalid folder leaves the text alone.
    requester.setMustBeReadWrite(true);
    requester.setCollection(Ombrel::Collection(), false);
    QCOMPARE(edit->text(), u"Local Folders/inbox/sub"_s);
    // The change is announced even though the text stayed the same, so receivers must be ready for
    // an invalid folder.
    QCOMPARE(changed.count(), 3);

    // Without a host folder model no path can be shown.
    m_host->setCollectionModel(nullptr);
    requester.setCollection(folder(u"Local Folders/inbox"_s), false);
    QCOMPARE(edit->text(), QString());
}

// With the second argument true, the requester looks the folder up in the store first. The change
// is announced at once, the path follows when the answer arrives, and an unknown folder ends in
// invalidFolder.
void FolderSelectionTest::requesterFetch()
{
    FolderRequester requester;
    auto *edit = requester.findChild<QLineEdit *>();
    QSignalSpy changed(&requester, &FolderRequester::folderChanged);
    QSignalSpy invalid(&requester, &FolderRequester::invalidFolder);

    // Only the id is handed over, without a name, so the path and the name checked below can come
    // only from the fetch.
    requester.setCollection(Ombrel::Collection(folder(u"Local Folders/inbox"_s).id()), true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(edit->text(), QString());
    QTRY_COMPARE(edit->text(), u"Local Folders/inbox"_s);
    // The fetched folder replaces the bare id.
    QCOMPARE(requester.collection().name(), u"inbox"_s);
    QCOMPARE(invalid.count(), 0);

    // No folder of the small test tree has this id, so the fetch fails.
    requester.setCollection(Ombrel::Collection(999999), true);
    QCOMPARE(changed.count(), 2);
    QTRY_COMPARE(invalid.count(), 1);
    QCOMPARE(edit->text(), u"Please select a folder"_s);
    QVERIFY(!requester.hasCollection());
    // Dropping the folder is announced by invalidFolder alone; folderChanged came just once, when
    // the id was set.
    QCOMPARE(changed.count(), 2);
}

void FolderSelectionTest::requesterStaleAnswer()
{
    // A late failure about a folder that was replaced meanwhile must not
    // throw away the folder chosen since.
    FolderRequester requester;
    auto *edit = requester.findChild<QLineEdit *>();
    QSignalSpy invalid(&requester, &FolderRequester::invalidFolder);
    // Makes the coming fetch fail although the inbox exists, so the failure can arrive after the
    // folder has been replaced.
    Ombrel::Store::instance()->failNextJob("CollectionFetchJob", Ombrel::Job::Unknown, u"gone"_s);
    requester.setCollection(folder(u"Local Folders/inbox"_s), true);
    // The running job is a child of the requester. It has to be picked up now, before the event
    // loop runs and the job can finish.
    auto *fetch = requester.findChild<ZvJob *>();
    QVERIFY(fetch);
    QSignalSpy fetched(fetch, &ZvJob::result);
    // Replaced without a fetch, so the only answer still to come is the one about the inbox.
    requester.setCollection(folder(u"Local Folders/outbox"_s), false);
    // Waits for the failed answer itself; checking earlier would pass without the requester ever
    // having had to ignore it.
    QVERIFY(fetched.wait());
    QCOMPARE(invalid.count(), 0);
    QCOMPARE(requester.collection(), folder(u"Local Folders/outbox"_s));
    QCOMPARE(edit->text(), u"Local Folders/outbox"_s);
}

void FolderSelectionTest::requesterOpensDialog_data()
{
    QTest::addColumn<bool>("showOutbox");
    QTest::addColumn<bool>("notAllowNewFolder");
    QTest::addColumn<QString>("title");

    QTest::newRow("defaults") << false << false << QString();
    QTest::newRow("outbox shown") << true << false << u"Pick one"_s;
    QTest::newRow("no new folder") << false << true << QString();
}

// Opens the dialog by keyboard, looks at it while it is "open" inside the runner, chooses another
// folder there and then checks what the requester took over.
void FolderSelectionTest::requesterOpensDialog()
{
    QFETCH(bool, showOutbox);
    QFETCH(bool, notAllowNewFolder);
    QFETCH(QString, title);

    // Differs from the requester's own folder, so the preselection seen in the dialog tells which
    // of the two was used.
    m_host->lastSelectedFolder = folder(u"Local Folders/inbox"_s).id();
    FolderRequester requester;
    requester.setShowOutbox(showOutbox);
    requester.setNotAllowToCreateNewFolder(notAllowNewFolder);
    requester.setMustBeReadWrite(true);
    if (!title.isEmpty()) {
        requester.setSelectFolderTitleDialog(title);
    }
    requester.setCollection(folder(u"Local Folders/inbox/sub"_s), false);
    // Created after the first setCollection(), so the single change expected at the end is the one
    // from the dialog.
    QSignalSpy changed(&requester, &FolderRequester::folderChanged);

    int runs = 0;
    DialogRunner runner([&](QDialog *dialog) {
        ++runs;
        // If some other dialog comes up, it is rejected, and the checks after the key press fail
        // because the requester's folder is unchanged.
        auto *selection = qobject_cast<FolderSelectionDialog *>(dialog);
        if (!selection) {
            return int(QDialog::Rejected);
        }
        // The checks sit in a lambda without a result because QCOMPARE leaves its function with a
        // bare return on failure, which the surrounding lambda, returning int, does not allow.
        [&] {
            QCOMPARE(dialog->windowTitle(), title.isEmpty() ? u"Select Folder"_s : title);
            QCOMPARE(dialog->parent(), &requester);
            // The requester's folder is preselected, not the host's last one.
            QCOMPARE(selection->selectedCollection(), folder(u"Local Folders/inbox/sub"_s));
            FolderTreeWidgetProxyModel *proxy = treeOf(dialog)->folderTreeWidgetProxyModel();
            QVERIFY(proxy->enabledCheck());
            QVERIFY(proxy->hideVirtualFolder());
            QCOMPARE(proxy->hideOutboxFolder(), !showOutbox);
            // Compares the absence of the button with the setting that forbids new folders, so
            // both values of the row are covered.
            QCOMPARE(newFolderButton(dialog) == nullptr, notAllowNewFolder);
            select(*selection, u"Local Folders/inbox"_s);
        }();
        return int(QDialog::Accepted);
    });
    // The runner replaces the modal loop, so the dialog has come and gone when this call returns.
    QTest::keyClick(&requester, Qt::Key_Space);
    QCOMPARE(runs, 1);
    QCOMPARE(requester.collection(), folder(u"Local Folders/inbox"_s));
    QCOMPARE(requester.findChild<QLineEdit *>()->text(), u"Local Folders/inbox"_s);
    QCOMPARE(changed.count(), 1);
    // The dialog is gone and did not touch the host's last folder.
    QVERIFY(!requester.findChild<FolderSelectionDialog *>());
    QCOMPARE(m_host->lastSelectedFolder, folder(u"Local Folders/inbox"_s).id());
}

void FolderSelectionTest::requesterKeys()
{
    FolderRequester requester;
    int runs = 0;
    DialogRunner runner([&](QDialog *) {
        ++runs;
        return int(QDialog::Rejected);
    });
    // Built by hand and sent directly, as the test needs to see afterwards whether the event was
    // accepted. Letters have to stay unaccepted, so that a parent widget can still use them.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(&requester, &other);
    QVERIFY(!other.isAccepted());
    QCOMPARE(runs, 0);
    QTest::keyClick(&requester, Qt::Key_Space);
    QCOMPARE(runs, 1);
    // A rejected dialog changes nothing.
    QVERIFY(!requester.hasCollection());
}

// In a form the requester is one stop of Tab, where Space opens the dialog.
void FolderSelectionTest::requesterIsOneTabStop()
{
    // The three widgets are created in the order expected for Tab. They belong to the form and go
    // with it at the end of the test.
    QWidget form;
    auto *before = new QLineEdit(&form);
    auto *requester = new FolderRequester(&form);
    auto *after = new QLineEdit(&form);
    const QList<QWidget *> stops = TravikTest::tabStops(&form);
    QCOMPARE(stops.size(), 3);
    QCOMPARE(stops.at(0), before);
    // The stop is a widget inside the requester, not the requester itself, so Space has to open
    // the dialog from there as well.
    QVERIFY(requester->isAncestorOf(stops.at(1)));
    QCOMPARE(stops.at(2), after);
    int runs = 0;
    DialogRunner runner([&](QDialog *) {
        ++runs;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(stops.at(1), Qt::Key_Space);
    QCOMPARE(runs, 1);
}

// Without an icon theme (as offscreen) the button shows a text instead.
void FolderSelectionTest::requesterButtonIsNeverBlank()
{
    FolderRequester requester;
    const auto *button = requester.findChild<QToolButton *>();
    QVERIFY(button);
    // Either one will do: the icon depends on the theme of the machine, and the text stands in
    // when there is none.
    QVERIFY(!button->text().isEmpty() || !button->icon().isNull());
    QVERIFY(!button->toolTip().isEmpty());
}

// A dialog can be destroyed while it runs, for example together with its parent. The runner plays
// this by deleting it and still reporting Accepted, so the requester may not rely on the result
// code alone before reading the selection. Its folder has to stay and no change may be announced.
void FolderSelectionTest::requesterDialogDeletedWhileOpen()
{
    FolderRequester requester;
    requester.setCollection(folder(u"Local Folders/inbox"_s), false);
    QSignalSpy changed(&requester, &FolderRequester::folderChanged);
    DialogRunner runner([](QDialog *dialog) {
        delete dialog;
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&requester, Qt::Key_Space);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(requester.collection(), folder(u"Local Folders/inbox"_s));
}

TRAVIK_TEST_MAIN(FolderSelectionTest)

#include "folderselectiontest.moc"
