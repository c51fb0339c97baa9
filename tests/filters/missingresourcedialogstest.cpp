// The dialogs that ask for a replacement of a missing folder, identity,
// transport, template, tag, sound file or receiving account. Built and
// answered here without ever running their modal loop.

#include "filters/filteractionmissingdialogs.h"
#include "filters/filteractionmissingfolderdialog.h"
#include "filters/mailfilter.h"
#include "filters/qyfilteraccountlist.h"
#include "folders/folderrequester.h"

#include "sendro/transport.h"
#include "sendro/transportmanager.h"
#include "sendro/transportcombobox.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvidentity/identitymanager.h"
#include "zvidentitywidgets/identitycombo.h"
#include "zviowidgets/zvurlrequester.h"

#include "support/foldertree.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The buttons are reached through the object name "buttonbox". The result is null when the dialog
// has no such box or the box has no OK button, so a renamed box shows up here first.
QPushButton *okButton(QDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(u"buttonbox"_s);
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

// A label that isn't found gives a text carrying its object name instead of a null access. A
// comparison then fails with, say, "<no label tagnamelabel>" as the actual value, which tells
// which lookup went wrong.
QString labelText(QDialog *dialog, const QString &name)
{
    auto *label = dialog->findChild<QLabel *>(name);
    return label ? label->text() : u"<no label %1>"_s.arg(name);
}

using DialogFactory = std::function<QDialog *()>;

// QVERIFY returns from the function it stands in, so a failure here marks the test as failed but
// the calling test goes on after the call. The picture goes to the current directory as name plus
// ".png", and the widget stays shown afterwards.
void savePicture(QWidget *widget, const QString &name)
{
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QVERIFY(widget->grab().save(name + u".png"_s));
}
}

// The declaration specializes a Qt template, so it has to stand outside the unnamed namespace.
// Without it the factory could not travel through the QVariant-like storage of addColumn() and
// QFETCH.
Q_DECLARE_METATYPE(DialogFactory)

class MissingResourceDialogsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TravikTest::TestHost> mHost;
    // Keyed by folder path, such as "Work/Sub". The values are replaced by init(), so a collection
    // must be looked up when the test runs and not kept from an earlier one.
    QHash<QString, Ombrel::Collection> mFolders;

private Q_SLOTS:
    // Qt Test calls this before each test function and, for tests with data, before each row, so
    // every row starts with newly seeded folders and its own host.
    void init()
    {
        mFolders = TravikTest::seedFolderTree();
        mHost = std::make_unique<TravikTest::TestHost>();
    }

    // Runs after the test function has returned. Dialogs on its stack or in its unique_ptr are
    // gone by then, so the host outlives the widgets that were built while it existed.
    void cleanup()
    {
        mHost.reset();
    }

    // Follows one choice through the dialog: nothing chosen and OK disabled, then row 1 chosen
    // through the list, then row 0 taken by a double click. Each step checks chosenFolder(), which
    // is what a caller reads in the end.
    void folderDialogWithCandidates()
    {
        // The order counts: the dialog lists the candidates as given, so "Work/Sub" is row 0 and
        // "Home/Inbox/Sub" is row 1 in all checks below.
        const Ombrel::Collection::List candidates{mFolders.value(u"Work/Sub"_s), mFolders.value(u"Home/Inbox/Sub"_s)};
        FilterActionMissingFolderDialog dialog(candidates, u"Bills"_s, u"Old/Sub"_s);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), u"Select Folder"_s);
        QCOMPARE(labelText(&dialog, u"argumentlabel"_s), u"Folder path was \"Old/Sub\"."_s);
        QCOMPARE(labelText(&dialog, u"label"_s), u"The following folders can be used for this filter:"_s);
        QCOMPARE(labelText(&dialog, u"folderlabel"_s), u"Filter folder is missing. Please select a folder to use with filter \"Bills\":"_s);
        auto *list = dialog.findChild<QListWidget *>();
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), u"Work/Sub"_s);
        // The row shows a path, while the collection id is kept under Qt::UserRole + 1. Both
        // candidates are named "Sub", so the id is what proves that the row leads to the right
        // folder.
        QCOMPARE(list->item(1)->data(Qt::UserRole + 1).toLongLong(), mFolders.value(u"Home/Inbox/Sub"_s).id());
        QPushButton *ok = okButton(&dialog);
        QVERIFY(ok);
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        // Having candidates is not a choice: none of them is taken beforehand, and OK waits until
        // a valid folder is set.
        QVERIFY(!ok->isEnabled());
        QVERIFY(!dialog.chosenFolder().isValid());

        // Picking a candidate hands it to the requester: OK at once.
        list->setCurrentRow(1);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.chosenFolder().id(), mFolders.value(u"Home/Inbox/Sub"_s).id());
        auto *requester = dialog.findChild<FolderRequester *>(u"folderrequester"_s);
        QVERIFY(requester);
        auto *line = requester->findChild<QLineEdit *>();
        // The chosen id is there at once, but the path in the line edit may come later through the
        // event loop. QTRY_COMPARE keeps processing events until the text matches or its timeout
        // ends.
        QTRY_COMPARE(line->text(), u"Home/Inbox/Sub"_s);
        savePicture(&dialog, u"missingfolderdialog"_s);

        // A double click accepts.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // Emitting the signal by hand does not move the current row, which is still 1. That the
        // answer becomes "Work/Sub" shows that the dialog takes the folder from the item in the
        // signal and not from the current row.
        Q_EMIT list->itemDoubleClicked(list->item(0));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenFolder().id(), mFolders.value(u"Work/Sub"_s).id());
    }

    // With no candidates the list and its heading are not created at all, rather than hidden. The
    // empty filter name also selects the short request that names no filter.
    void folderDialogWithoutCandidates()
    {
        FilterActionMissingFolderDialog dialog({}, QString(), u"Gone"_s);
        QVERIFY(!dialog.findChild<QListWidget *>());
        QVERIFY(!dialog.findChild<QLabel *>(u"label"_s));
        QCOMPARE(labelText(&dialog, u"folderlabel"_s), u"Please select a folder:"_s);
        QPushButton *ok = okButton(&dialog);
        QVERIFY(!ok->isEnabled());
        auto *requester = dialog.findChild<FolderRequester *>(u"folderrequester"_s);
        // OK has to follow the requester in both directions: a valid collection enables it, and
        // the default-constructed one, which is invalid, disables it again.
        requester->setCollection(mFolders.value(u"Home/Inbox"_s), false);
        QVERIFY(ok->isEnabled());
        requester->setCollection(Ombrel::Collection(), false);
        QVERIFY(!ok->isEnabled());
        // Cancel leaves no choice for the caller to read.
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.findChild<QDialogButtonBox *>(u"buttonbox"_s)->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(rejected.count(), 1);
    }

    void folderDialogKeepsItsSize()
    {
        {
            // Dialogs store their size when they are destroyed, and the folder tests above have
            // already done so. The old group has to go, and sync() has to write that out, before
            // the default of 500 by 300 can be seen.
            ZvSharedConfig::Ptr state = ZvSharedConfig::openStateConfig();
            // The group is named after "Collection" while the class is named after "Folder". The
            // stored sizes hang on this exact text, which the hasKey() check at the end pins down.
            state->deleteGroup(u"FilterActionMissingCollectionDialog"_s);
            QVERIFY(state->sync());
        }
        {
            FilterActionMissingFolderDialog dialog({}, QString(), u"Gone"_s);
            QCOMPARE(dialog.size(), QSize(500, 300));
            // The dialog is neither shown nor accepted. Leaving the scope destroys it, and that
            // alone must store 640 by 420 for the next dialog to pick up.
            dialog.resize(640, 420);
        }
        FilterActionMissingFolderDialog again({}, QString(), u"Gone"_s);
        QCOMPARE(again.size(), QSize(640, 420));
        const ZvConfigGroup group(ZvSharedConfig::openStateConfig(), u"FilterActionMissingCollectionDialog"_s);
        QVERIFY(group.hasKey(u"Size"_s));
    }

    // Qt Test calls this once, before init() runs for the first row, so no host exists yet. That
    // is why a row carries a factory and not a finished dialog. The factory is also called twice
    // per row, to see whether the size comes back.
    void commonForm_data()
    {
        QTest::addColumn<DialogFactory>("factory");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        // The text may itself contain "=", since the split is made at the first one; the object
        // name may not.
        QTest::addColumn<QStringList>("labels"); // "objectname=text"
        QTest::addColumn<QString>("selection");

        QTest::newRow("identity") << DialogFactory([] { return new FilterActionMissingIdentityDialog(u"Bills"_s); })
                                  << u"Select Identity"_s << u"FilterActionMissingIdentityDialog"_s
                                  << QStringList{u"label=Filter identity is missing. Please select an identity to use with filter \"Bills\""_s}
                                  << u"comboboxidentity"_s;
        QTest::newRow("transport") << DialogFactory([] { return new FilterActionMissingTransportDialog(u"Bills"_s); })
                                   << u"Select Transport"_s << u"FilterActionMissingTransportDialog"_s
                                   << QStringList{u"label=Filter transport is missing. Please select a transport to use with filter \"Bills\""_s}
                                   << u"comboboxtransport"_s;
        QTest::newRow("template") << DialogFactory([] { return new FilterActionMissingTemplateDialog({u"Default Template"_s}, u"Bills"_s); })
                                  << u"Select Template"_s << u"FilterActionMissingTemplateDialog"_s
                                  << QStringList{u"label=Filter template is missing. Please select a template to use with filter \"Bills\""_s}
                                  << u"comboboxtemplate"_s;
        // The map of tags is empty and commonForm() still expects OK to be enabled, unlike in the
        // folder dialog, where it waits for a choice. The second label quotes the value that was
        // lost.
        QTest::newRow("tag") << DialogFactory([] { return new FilterActionMissingTagDialog({}, u"Bills"_s, u"ombrel://tag/9"_s); })
                             << u"Select Tag"_s << u"FilterActionMissingTagDialog"_s
                             << QStringList{u"tagnamelabel=Tag was \"ombrel://tag/9\"."_s,
                                            u"filtername=Filter tag is missing. Please select a tag to use with filter \"Bills\""_s}
                             << u"taglist"_s;
        QTest::newRow("sound file") << DialogFactory([] { return new FilterActionMissingSoundUrlDialog(u"Bills"_s, u"/gone/ring.ogg"_s); })
                                    << u"Select sound"_s << u"FilterActionMissingSoundUrlDialog"_s
                                    << QStringList{u"oldlabel=Sound file was \"/gone/ring.ogg\"."_s,
                                                   u"selectlabel=Sound file is missing. Please select a sound to use with filter \"Bills\""_s}
                                    << u"urlwidget"_s;
        QTest::newRow("account") << DialogFactory([] { return new FilterActionMissingAccountDialog({}, u"Bills"_s); })
                                 << u"Select Account"_s << u"FilterActionMissingAccountDialog"_s
                                 << QStringList{u"label=Filter account is missing. Please select account to use with filter \"Bills\""_s}
                                 << u"accountlist"_s;
    }

    // Every dialog: title, texts, selection widget, OK, and its own size.
    void commonForm()
    {
        QFETCH(DialogFactory, factory);
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(QStringList, labels);
        QFETCH(QString, selection);

        {
            // A size stored by an earlier test or run would replace the default of 500 by 300 that
            // is checked below.
            ZvSharedConfig::Ptr state = ZvSharedConfig::openStateConfig();
            state->deleteGroup(group);
            QVERIFY(state->sync());
        }
        // The factory returns a bare pointer to a dialog without a parent, so the caller owns it
        // and has to delete it.
        std::unique_ptr<QDialog> dialog(factory());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), title);
        for (const QString &label : std::as_const(labels)) {
            // For "filtername=Filter tag is missing…" section(0, 0) gives "filtername" and
            // section(1) gives everything after the first "=", including any later "=".
            QCOMPARE(labelText(dialog.get(), label.section(u'=', 0, 0)), label.section(u'=', 1));
        }
        QVERIFY(dialog->findChild<QWidget *>(selection));
        QPushButton *ok = okButton(dialog.get());
        QVERIFY(ok->isDefault());
        QVERIFY(ok->isEnabled());
        QCOMPARE(ok->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        QCOMPARE(dialog->size(), QSize(500, 300));
        savePicture(dialog.get(), u"missing-"_s + selection);
        dialog->resize(520, 333);
        // Destroying the dialog is what stores its size, so this must come before the
        // configuration is read. Here the dialog has been shown before, while the folder test
        // covers one that never was.
        dialog.reset();
        // The fallback QSize() is invalid, so an entry that was not written fails the comparison
        // instead of passing by chance.
        QCOMPARE(ZvConfigGroup(ZvSharedConfig::openStateConfig(), group).readEntry(u"Size"_s, QSize()), QSize(520, 333));
        dialog.reset(factory());
        QCOMPARE(dialog->size(), QSize(520, 333));
    }

    // Tab goes round every dialog in screen order.
    void tabFollowsTheScreen_data()
    {
        // This call also declares the five columns, so it has to come before the rows added here,
        // and those must fill all five.
        commonForm_data();
        // The folder dialog starts with OK disabled, which commonForm() would reject, so its rows
        // are added only for the tab test. That test fetches just the factory, hence the empty
        // values in the other columns.
        QTest::newRow("folder") << DialogFactory([] { return new FilterActionMissingFolderDialog({}, QString(), u"Gone"_s); }) << QString()
                                << QString() << QStringList() << QString();
        // The folders are made anew for each row: the factory reads them when it runs.
        QTest::newRow("folder with candidates") << DialogFactory([this] {
            return new FilterActionMissingFolderDialog({mFolders.value(u"Work/Sub"_s), mFolders.value(u"Home/Inbox/Sub"_s)}, u"Bills"_s, u"Old/Sub"_s);
        }) << QString() << QString() << QStringList() << QString();
    }
    void tabFollowsTheScreen()
    {
        QFETCH(DialogFactory, factory);
        std::unique_ptr<QDialog> dialog(factory());
        dialog->show();
        // Waiting for exposure is not enough here: keyboard focus moves between widgets only once
        // the window is active.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(dialog.get());
    }

    void identityDialog()
    {
        auto *identities = mHost->identities();
        auto &second = identities->newFromScratch(u"Second"_s);
        // The id is copied while the reference is fresh, and after commit() only the id is used,
        // so nothing depends on what the reference means by then.
        const uint secondId = second.uoid();
        identities->commit();
        FilterActionMissingIdentityDialog dialog(u"Bills"_s);
        auto *combo = dialog.findChild<ZvIdentityManagementWidgets::IdentityCombo *>(u"comboboxidentity"_s);
        // One identity was there before "Second" was added, hence two. The dialog is built after
        // commit(), so that its combo box can list both.
        QCOMPARE(combo->count(), 2);
        combo->setCurrentIdentity(secondId);
        QCOMPARE(dialog.chosenIdentity(), secondId);
    }

    void transportDialog()
    {
        // Starts from an empty manager, and the pointer is fetched only after the reset, because a
        // pointer taken earlier would belong to the old instance.
        Sendro::TransportManager::resetSelf();
        auto *transports = Sendro::TransportManager::self();
        transports->addTransport(Sendro::Transport(-1, u"Main"_s));
        // The -1 stands for a transport without an id yet. addTransport() returns the id it was
        // given, and that id is what the dialog has to answer.
        const int other = transports->addTransport(Sendro::Transport(-1, u"Other"_s));
        FilterActionMissingTransportDialog dialog(u"Bills"_s);
        auto *combo = dialog.findChild<Sendro::TransportComboBox *>(u"comboboxtransport"_s);
        combo->setCurrentTransport(other);
        QCOMPARE(dialog.chosenTransport(), other);
        // The manager is reset while the dialog is still alive. An id chosen before must not be
        // handed out any more, so the answer drops to -1. It also leaves no transports behind for
        // later tests.
        Sendro::TransportManager::resetSelf();
        QCOMPARE(dialog.chosenTransport(), -1);
    }

    void templateDialog()
    {
        FilterActionMissingTemplateDialog dialog({u"Default Template"_s, u"Short"_s, u"Long"_s}, u"Bills"_s);
        auto *combo = dialog.findChild<QComboBox *>(u"comboboxtemplate"_s);
        QCOMPARE(combo->count(), 3);
        // Until an entry is picked the answer is empty, though the combo box already holds three.
        // The text "Default Template" is therefore not returned as if it were a template's name,
        // while index 2 answers "Long".
        QCOMPARE(dialog.chosenTemplate(), QString());
        combo->setCurrentIndex(2);
        QCOMPARE(dialog.chosenTemplate(), u"Long"_s);
    }

    void tagDialog()
    {
        // Listed in the order of the URLs, not of the names.
        const QMap<QUrl, QString> tags{{QUrl(u"ombrel://tag/2"_s), u"Alpha"_s}, {QUrl(u"ombrel://tag/1"_s), u"Zulu"_s}};
        FilterActionMissingTagDialog dialog(tags, u"Bills"_s, u"ombrel://tag/9"_s);
        auto *list = dialog.findChild<QListWidget *>(u"taglist"_s);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), u"Zulu"_s);
        QCOMPARE(list->item(0)->data(Qt::UserRole + 1).toString(), u"ombrel://tag/1"_s);
        // Nothing current: an empty answer.
        list->setCurrentItem(nullptr);
        QCOMPARE(dialog.chosenTag(), QString());
        list->setCurrentRow(1);
        QCOMPARE(dialog.chosenTag(), u"ombrel://tag/2"_s);
        QVERIFY(dialog.findChild<QPushButton *>(u"addtag"_s));
        QCOMPARE(dialog.findChild<QPushButton *>(u"addtag"_s)->text(), u"Add Tag…"_s);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        Q_EMIT list->itemDoubleClicked(list->item(0));
        QCOMPARE(accepted.count(), 1);
    }

    void soundDialog()
    {
        FilterActionMissingSoundUrlDialog dialog(u"Bills"_s, u"/gone/ring.ogg"_s);
        // The lost path is shown in a label but never offered as the answer: before a new file is
        // set, the result is empty.
        QCOMPARE(dialog.chosenSoundUrl(), QString());
        // The space and the bare "%" check that the answer is a local path. Written as URL text
        // the "%" would come out as "%25" and the comparison would fail.
        dialog.findChild<ZvUrlRequester *>(u"urlwidget"_s)->setUrl(QUrl::fromLocalFile(u"/usr/share/sounds/a b%.ogg"_s));
        QCOMPARE(dialog.chosenSoundUrl(), u"/usr/share/sounds/a b%.ogg"_s);
    }

    void accountDialog()
    {
        // Work and Home exist; "gone" does not and cannot be checked.
        FilterActionMissingAccountDialog dialog({u"ombrel_pop3_resource_0"_s, u"gone"_s}, u"Bills"_s);
        // Of the two requested ids just the existing one comes back. An unknown id is dropped
        // without adding a row, so the list still has two accounts and a lost account cannot
        // return through OK.
        QCOMPARE(dialog.chosenAccounts(), QStringList{u"ombrel_pop3_resource_0"_s});
        auto *list = dialog.findChild<QyFilterAccountList *>(u"accountlist"_s);
        QCOMPARE(list->topLevelItemCount(), 2);
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(dialog.chosenAccounts(), QStringList());
    }

    void accountList()
    {
        // A new list has its headers but no rows; accounts appear only when one of the reload
        // functions is called.
        QyFilterAccountList list;
        QCOMPARE(list.topLevelItemCount(), 0);
        QCOMPARE(list.headerItem()->text(0), u"Account Name"_s);
        QCOMPARE(list.headerItem()->text(1), u"Type"_s);

        // Setting check states on items normally emits itemChanged. The spy shows that a reload
        // stays silent, so a listener can take the signal as a change made by the user.
        QSignalSpy changed(&list, &QTreeWidget::itemChanged);
        MailFilter all;
        list.reloadAndSelectAccountsFrom(&all);
        QCOMPARE(changed.count(), 0);
        // Sorted by name: Home before Work.
        QCOMPARE(list.topLevelItem(0)->text(0), u"Home"_s);
        // An item can hold data for more columns than the tree shows. The id sits in column 2
        // while columnCount() is 2, which means columns 0 and 1.
        QCOMPARE(list.topLevelItem(0)->text(2), u"ombrel_pop3_resource_0"_s);
        QCOMPARE(list.columnCount(), 2); // the identifier is never shown
        QCOMPARE(list.currentItem(), list.topLevelItem(0));
        // The inner parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma would otherwise split the list into two macro arguments. A default filter has
        // both accounts checked.
        QCOMPARE(list.checkedAccountIds(), (QStringList{u"ombrel_pop3_resource_0"_s, u"ombrel_imap_resource_0"_s}));

        MailFilter listed;
        listed.setApplicability(MailFilter::ListedAccounts);
        listed.setApplyOnAccount(u"ombrel_imap_resource_0"_s);
        list.reloadAndSelectAccountsFrom(&listed);
        QCOMPARE(list.checkedAccountIds(), QStringList{u"ombrel_imap_resource_0"_s});
        // A null filter is allowed: the accounts are still listed, but none is checked.
        list.reloadAndSelectAccountsFrom(nullptr);
        QCOMPARE(list.checkedAccountIds(), QStringList());
        QCOMPARE(list.topLevelItemCount(), 2);

        // Work was left unchecked by the reload above, so this is a real change and gives one
        // signal. The count of 1 also covers the two later reloads, which added none.
        list.topLevelItem(1)->setCheckState(0, Qt::Checked);
        QCOMPARE(changed.count(), 1);
        savePicture(&list, u"accountlist"_s);

        // With the store emptied, a reload clears the old rows and the current item. The requested
        // id has no account any more and so is not reported as checked.
        Ombrel::Store::instance()->reset();
        list.reloadAndSelectAccounts({u"ombrel_imap_resource_0"_s});
        QCOMPARE(list.topLevelItemCount(), 0);
        QVERIFY(!list.currentItem());
        QCOMPARE(list.checkedAccountIds(), QStringList());
    }
};

TRAVIK_TEST_MAIN(MissingResourceDialogsTest)

#include "missingresourcedialogstest.moc"
