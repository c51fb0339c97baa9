// The filter dialog on the test host with a stand-in filter agent: loading,
// editing, Apply, OK, Cancel, the late manager, Run Now.

#include "filtereditor/filteractionwidget.h"
#include "filtereditor/qyfilterdialog.h"
#include "filtereditor/qyfilterlistbox.h"
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"
#include "filters/mailfilter.h"
#include "filters/qyfilteraccountlist.h"
#include "folders/folderrequester.h"
#include "search/searchpattern.h"
#include "search/searchpatternedit.h"
#include "search/searchrule.h"
#include "search/searchrulewidget.h"
#include "search/searchrulewidgetlister.h"
#include "support/messageboxrecorder.h"
#include "support/tabchain.h"
#include "support/textfit.h"
#include "support/testenvironment.h"
#include "support/testhost.h"
#include "filtereditortestutil.h"
#include "testfilteragent.h"

#include "halvex/halvexutil.h"
#include "ombrel/item.h"
#include "zvidentity/identity.h"
#include "zvidentity/identitymanager.h"
#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvlistwidgetsearchline.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusArgument>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QTabWidget>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using namespace FilterEditorTest;

namespace
{

QPushButton *dialogButton(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>()->button(which);
}

// Compares the text as stored, with its "&" for the shortcut. Gives null when nothing matches, and
// most callers use the result directly, so a reworded label shows up as a crash there.
QCheckBox *checkBox(QDialog &dialog, const QString &text)
{
    const auto boxes = dialog.findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        if (box->text() == text) {
            return box;
        }
    }
    return nullptr;
}

// The button is not one of the box's standard buttons, so the search covers the push buttons of
// the whole dialog.
QPushButton *runNowButton(QDialog &dialog)
{
    const auto buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == u"Run Now"_s) {
            return button;
        }
    }
    return nullptr;
}

QListWidget *filterList(QDialog &dialog)
{
    return dialog.findChild<QyFilterListBox *>()->listWidget();
}


// The index of the row of type Row that holds the widget among its lister's
// rows, or -1.
template<typename Row, typename Lister>
int rowIndex(QWidget *widget)
{
    // Starts with the widget itself, so a row counts as being inside itself. The nearest ancestor
    // of type Row decides. Example: the value field in the second rule row climbs to its
    // SearchRuleWidget, whose place in the lister's list is 1.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *row = qobject_cast<Row *>(w)) {
            // A row whose direct parent is not the lister gives -1, the same as a widget outside
            // any row.
            auto *lister = qobject_cast<Lister *>(row->parentWidget());
            return lister ? int(lister->widgets().indexOf(row)) : -1;
        }
    }
    return -1;
}

// The part of the filter dialog's screen that a control belongs to.
QString regionOf(QDialog &dialog, QWidget *stop)
{
    auto *tabs = dialog.findChild<QTabWidget *>();
    // findChild() may come back empty, so a missing part counts as "not within" instead of being
    // dereferenced.
    const auto within = [stop](const QWidget *part) {
        return part && (part == stop || part->isAncestorOf(stop));
    };
    // The order of the checks is part of the result. A part nested in another one is asked for
    // first: the search line and the list before the list box as a whole, the rule rows before the
    // pattern editor. Turned round, the outer part would claim the stops of the inner ones.
    if (within(dialog.findChild<ZvListWidgetSearchLine *>())) {
        return u"search"_s;
    }
    if (within(filterList(dialog))) {
        return u"list"_s;
    }
    if (within(dialog.findChild<QyFilterListBox *>())) {
        return u"listbuttons"_s;
    }
    // Rules are counted from 0 here, while their accessible names count from 1: the fields named
    // "Rule 1 ..." belong to "rule0".
    if (const int rule = rowIndex<SearchRuleWidget, SearchRuleWidgetLister>(stop); rule >= 0) {
        return u"rule"_s + QString::number(rule);
    }
    if (within(dialog.findChild<SearchPatternEdit *>())) {
        return u"match"_s;
    }
    // Comes before the "run" check below, so that a folder field in an action row is reported
    // under its action and not as the run row.
    if (const int action = rowIndex<FilterActionWidget, FilterActionWidgetLister>(stop); action >= 0) {
        return u"action"_s + QString::number(action);
    }
    if (within(tabs->tabBar())) {
        return u"tabs"_s;
    }
    // Page 1 is the advanced page. The first page has no check of its own: its stops are expected
    // to be "match", a rule or an action, and anything else there ends up as "other:".
    if (within(tabs->widget(1))) {
        return u"advanced"_s;
    }
    if (within(dialog.findChild<FolderRequester *>()) || stop == runNowButton(dialog)) {
        return u"run"_s;
    }
    if (within(dialog.findChild<QDialogButtonBox *>())) {
        return u"buttons"_s;
    }
    // Puts the class name into the result, so that a failed comparison shows which unexpected
    // widget took part in the tab order.
    return u"other:"_s + QString::fromLatin1(stop->metaObject()->className());
}

// The dialog's tab stops by the part of the screen they belong to.
QString tabRegions(QDialog &dialog)
{
    return TravikTest::tabRegions(&dialog, [&](QWidget *stop) {
        return regionOf(dialog, stop);
    });
}

// A filter's name as long as users make them: 100 characters.
QString longName(int number)
{
    // The number is padded to two digits: 1 gives "part 01", 12 gives "part 12". The names are
    // therefore equally long and differ in nothing but their last two characters.
    return u"Engineering department announcements and release notes from the company-wide mailing list, part %1"_s.arg(number, 2, 10, QLatin1Char('0'));
}

// Twelve filters with long names; the first one has rules on long header
// names and eight actions with long texts, as a real filter set has.
QList<MailFilter *> longFilters(const Ombrel::Collection &folder, const Ombrel::Collection &archive)
{
    QList<MailFilter *> filters;
    for (int i = 0; i < 12; ++i) {
        auto *filter = new MailFilter;
        filter->pattern()->setName(longName(i + 1));
        filter->setAutoNaming(false);
        // Set here because copying a filter fills in a missing toolbar name. Without it, the copy
        // in the editor would differ from the stored filter though nobody edited it.
        filter->setToolbarName(filter->name());
        filter->setApplyOnExplicit(true);
        // As a filter read from the agent's file has.
        filter->setIcon(u"system-run"_s);
        // Several tests count on this filter having exactly four rules and eight actions: the
        // expected tab regions, the number of row buttons and the accessible names of the fields.
        // A change here has to be carried over to them.
        if (i == 0) {
            filter->pattern()->append(SearchRule::createInstance("X-Original-Mailing-List-Distribution-Identifier", SearchRule::FuncContains,
                                                                 u"engineering-announce.lists.example.org"_s));
            filter->pattern()->append(SearchRule::createInstance("Subject", SearchRule::FuncContains, u"[ANNOUNCE]"_s));
            filter->pattern()->append(SearchRule::createInstance("X-Spam-Confidence-Level-Header", SearchRule::FuncRegExp, u"^[0-2]\\b"_s));
            filter->pattern()->append(SearchRule::createInstance("<recipients>", SearchRule::FuncContains, u"engineering-department@example.org"_s));
            const QString folderId = QString::number(folder.id());
            const QString archiveId = QString::number(archive.id());
            // Each pair is the action's name and its argument in stored form. A tab character
            // separates the parts: for "rewrite header" they are the header, the text to replace
            // and the replacement, which the editor shows in three fields.
            const QList<QPair<QString, QString>> actions = {
                {u"add header"_s, u"X-Processed-By-Engineering-Filter-Rule-Set\tprocessed by the company-wide filter rule set"_s},
                {u"rewrite header"_s, u"Subject\t\\[ANNOUNCE\\]\t[announcement from engineering department]"_s},
                {u"set status"_s, u"R"_s},
                {u"copy"_s, archiveId},
                {u"redirect"_s, u"engineering-department-archive@example.org"_s},
                {u"unset status"_s, u"U"_s},
                {u"remove header"_s, u"X-Spam-Confidence-Level-Header"_s},
                {u"transfer"_s, folderId},
            };
            for (const auto &action : actions) {
                // newAction() may return null, in which case the action is left out and the filter
                // gets fewer rows.
                if (FilterAction *made = newAction(action.first, action.second)) {
                    filter->actions()->append(made);
                }
            }
        } else {
            // The other eleven filters have one rule and one action each; the index keeps their
            // values apart, from list1.example.org to list11.example.org.
            filter->pattern()->append(SearchRule::createInstance("List-Id", SearchRule::FuncContains, u"list%1.example.org"_s.arg(i)));
            filter->actions()->append(newAction(u"set status"_s, u"R"_s));
        }
        filters.append(filter);
    }
    return filters;
}

// The add button of a rule or action row.
QPushButton *addButtonOf(QWidget *row)
{
    // Relies on the add button being the first push button in the row. value(0) gives null for a
    // row without buttons, where at(0) would assert.
    return row->findChildren<QPushButton *>().value(0);
}

// The shown line edit a user knows by the given name.
QLineEdit *fieldNamed(QDialog &dialog, const QString &name)
{
    const auto fields = dialog.findChildren<QLineEdit *>();
    for (QLineEdit *field : fields) {
        // Hidden fields are skipped, since one of them may carry the same name. isVisibleTo() asks
        // whether the field would show with the dialog, so it also works before the dialog itself
        // is on screen.
        if (field->accessibleName() == name && field->isVisibleTo(&dialog)) {
            return field;
        }
    }
    return nullptr;
}

// Edits as a user makes them; each step is "tick:<check box>",
// "type:<field>:<text>" (typed at the end of the field), "rule+:<row>" or
// "action+:<row>" (the row's add button), or "row:<filter row>".
void editInTheDialog(QDialog &dialog, const QStringList &edits)
{
    for (const QString &step : edits) {
        // The first two parts end at colons, so a check box or field with a colon in its name
        // cannot be addressed. The typed text can contain colons, because it is everything from
        // the third part on. "type:Rule 1 value:-typed" splits into "type", "Rule 1 value" and
        // "-typed".
        const QString kind = step.section(u':', 0, 0);
        const QString what = step.section(u':', 1, 1);
        if (kind == u"tick"_s) {
            checkBox(dialog, what)->click();
        } else if (kind == u"row"_s) {
            // From this step on, the row numbers and field names in later steps refer to the
            // filter chosen here.
            filterList(dialog)->setCurrentRow(what.toInt());
        } else if (kind == u"rule+"_s) {
            addButtonOf(dialog.findChild<SearchRuleWidgetLister *>()->widgets().at(what.toInt()))->click();
        } else if (kind == u"action+"_s) {
            addButtonOf(dialog.findChild<FilterActionWidgetLister *>()->widgets().at(what.toInt()))->click();
        } else {
            QLineEdit *field = fieldNamed(dialog, what);
            // On failure this leaves the helper and not the test, so the remaining steps are
            // dropped while the caller continues.
            QVERIFY2(field, qPrintable(what));
            field->setFocus();
            // Moves the cursor to the end and drops any selection, so the typed text is added to
            // the old value and does not replace it: "s0" becomes "s0-typed".
            field->end(false);
            QTest::keyClicks(field, step.section(u':', 2));
        }
    }
}

// Keeps the method names in the order of the calls, so that a test can compare the whole traffic
// with a short list.
QStringList members(const QList<RecordedDBusCall> &calls)
{
    QStringList result;
    for (const RecordedDBusCall &call : calls) {
        result.append(call.member);
    }
    return result;
}
}

// Works the dialog as a user does and then looks at three places: the widgets, the filters in the
// manager, and the bytes of the agent's file together with the D-Bus calls the agent received. The
// agent lives for the whole run, so its recorded calls are drained between tests, while store,
// host, manager and stored geometry start afresh for each one. A dialog closed with OK or Cancel
// deletes itself, which the tests follow through a QPointer.
class QyFilterDialogTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestFilterAgent> mAgent;
    std::unique_ptr<TravikTest::TestHost> mHost;
    // The inbox that init() creates anew for each test. Filter actions refer to it by its id, and
    // Run Now takes its messages.
    Ombrel::Collection mFolder;

    // A shown dialog over a manager that read the given file.
    QPointer<QyFilterDialog> openDialog(const QByteArray &file, bool createDummyFilter = false)
    {
        writeAgentFile(file);
        loadedManager();
        // Forgets what loading the manager may have sent, so that a test can count the calls its
        // own steps cause.
        mAgent->clearCalls();
        auto *dialog = new QyFilterDialog({}, nullptr, createDummyFilter);
        dialog->show();
        return dialog;
    }

    // A shown dialog over the long filters (see longFilters).
    QPointer<QyFilterDialog> openLongDialog()
    {
        writeAgentFile(filterFile(0));
        const Ombrel::Collection archive = Ombrel::Store::instance()->addCollection(mFolder.parentCollection(), u"archive"_s);
        // Setting the filters also saves them, so that afterwards agentFile() holds the long set
        // in the manager's own format. Other tests take that as their starting point.
        loadedManager()->setFilters(longFilters(mFolder, archive));
        // That save tells the agent to reload. The call arrives later and is waited for here, so
        // that a test does not take it for its own.
        mAgent->drainCalls();
        auto *dialog = new QyFilterDialog({}, nullptr, false);
        dialog->show();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mAgent = std::make_unique<TestFilterAgent>();
        QVERIFY(mAgent->isRegistered());
    }

    void init()
    {
        Ombrel::Store::instance()->reset();
        // The "Mail" resource is also the account that the account list test looks for.
        const Ombrel::Collection top = Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        mFolder = Ombrel::Store::instance()->addCollection(top, u"inbox"_s);
        mHost = std::make_unique<TravikTest::TestHost>();
        QFile::remove(agentFilePath());
        // Undoes another mode set by an earlier test, as the agent is shared.
        mAgent->setMode(TestAgentMode::Answer);
        mAgent->clearCalls();
        // Without a stored size each dialog opens at its natural one; the size tests depend on
        // this.
        ZvConfigGroup geometry(ZvSharedConfig::openStateConfig(), u"Geometry"_s);
        geometry.deleteGroup();
        geometry.sync();
    }

    void cleanup()
    {
        // Dialogs first, then the manager whose filters they show, then the host.
        deleteFilterDialogs();
        resetFilterManagerForTests();
        mHost.reset();
        // A save at the end of a test tells the agent to reload after the
        // test is over; the next test must not see that call.
        mAgent->setMode(TestAgentMode::Answer);
        QVERIFY(mAgent->drainCalls());
    }

    void opensWithTheFirstFilterAndNothingToApply()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(3));
        QCOMPARE(dialog->windowTitle(), u"Filter Rules"_s);
        QCOMPARE(filterList(*dialog)->count(), 3);
        QCOMPARE(filterList(*dialog)->currentRow(), 0);
        // Filling the widgets with the first filter sends the same change signals as typing does.
        // Apply staying off shows that loading is told apart from editing.
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
        QVERIFY(checkBox(*dialog, u"If this filter &matches, stop processing here"_s)->isEnabled());
        // Selecting another filter is no change.
        filterList(*dialog)->setCurrentRow(2);
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
    }

    void emptyListWithAndWithoutDummy_data()
    {
        QTest::addColumn<bool>("dummy");
        QTest::newRow("a first filter is made and counts as a change") << true;
        QTest::newRow("empty and disabled") << false;
    }

    void emptyListWithAndWithoutDummy()
    {
        QFETCH(bool, dummy);
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(0), dummy);
        QCOMPARE(filterList(*dialog)->count(), dummy ? 1 : 0);
        // The filter made for an empty list is not stored anywhere yet, so it has to count as an
        // unsaved change.
        QCOMPARE(dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled(), dummy);
        QTabWidget *tabs = dialog->findChild<QTabWidget *>();
        // Without a current filter there is nothing the first page could edit, so it is disabled.
        QCOMPARE(tabs->widget(0)->isEnabled(), dummy);
    }

    // An edit lights Apply; Apply stores and puts it out; OK stores edits.
    void editApplyOk()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2));
        QPushButton *apply = dialogButton(*dialog, QDialogButtonBox::Apply);
        checkBox(*dialog, u"If this filter &matches, stop processing here"_s)->click();
        QVERIFY(apply->isEnabled());
        apply->click();
        QVERIFY(!apply->isEnabled());
        // The filters from the file start with this option on, so one click turns it off. "false"
        // is the edited value.
        QCOMPARE(FilterManager::instance()->filters().at(0)->stopProcessingHere(), false);
        // Storing a check box must leave the rules alone: the first rule still asks for List-Id.
        QCOMPARE(FilterManager::instance()->filters().at(0)->pattern()->at(0)->field(), QByteArray("List-Id"));
        // The agent is told over D-Bus, so the call arrives after click() has returned.
        QVERIFY(mAgent->waitForCalls(1));
        QCOMPARE(members(mAgent->calls()), QStringList{u"reload"_s});

        checkBox(*dialog, u"Apply this filter on manual &filtering"_s)->click();
        QVERIFY(apply->isEnabled());
        dialogButton(*dialog, QDialogButtonBox::Ok)->click();
        // OK hides the dialog before click() returns, but the object is deleted later, from the
        // event loop; hence the plain check here and the polling one at the end.
        QVERIFY(dialog->isHidden());
        QCOMPARE(FilterManager::instance()->filters().at(0)->applyOnExplicit(), false);
        QTRY_VERIFY(!dialog);
    }

    void okWithoutChangesRewritesNothing()
    {
        const QByteArray original = filterFile(3);
        QPointer<QyFilterDialog> dialog = openDialog(original);
        // Visit every filter, and several at once, before OK.
        for (int row = 0; row < 3; ++row) {
            // Each visit loads the filter into the widgets and takes the previous one back out of
            // them. A widget that changes a value on the way would show in the file.
            filterList(*dialog)->setCurrentRow(row);
        }
        filterList(*dialog)->item(0)->setSelected(true);
        dialogButton(*dialog, QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!dialog);
        // Compared byte by byte, so that even another order of keys or another way of writing a
        // value would fail.
        QCOMPARE(agentFile(), original);
        QVERIFY(!members(mAgent->calls()).contains(u"reload"_s));
    }

    // A tag listing that arrives while a filter with an add-tag action is
    // shown refills the row's tag list: the row keeps its tag and nothing
    // counts as changed.
    void tagListingKeepsTheRowsTag()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        store->addTag(u"Zeta"_s);
        const Ombrel::Tag alpha = store->addTag(u"Alpha"_s);
        // The action stores the tag's URL and not its name, so the row has to look up the name
        // "Alpha" in the tag listing.
        const QByteArray original = "[General]\nfilters=1\n[Filter #0]\nname=Tagged\nidentifier=id0\nAutomaticName=false\n"
                                    "apply-on=check-mail,manual-filtering\nApplicability=0\nrules=1\nfieldA=List-Id\nfuncA=contains\ncontentsA=s\n"
                                    "actions=1\naction-name-0=add tag\naction-args-0="
            + alpha.url().toString().toUtf8() + "\n";
        QPointer<QyFilterDialog> dialog = openDialog(original);
        FilterManager *manager = FilterManager::instance();
        // The tags are listed asynchronously. The combo box is searched for by its current text,
        // which is there only after the listing has come in.
        QTRY_COMPARE(manager->tagList().size(), 2);
        const auto tagCombos = dialog->findChildren<QComboBox *>();
        QComboBox *tagCombo = nullptr;
        for (QComboBox *candidate : tagCombos) {
            // Hidden rows and other action types may have combo boxes as well, so the box is
            // recognized by being visible and showing the tag.
            if (candidate->isVisible() && candidate->currentText() == u"Alpha"_s) {
                tagCombo = candidate;
            }
        }
        QVERIFY(tagCombo);

        store->addTag(u"Late"_s);
        QTRY_COMPARE(manager->tagList().size(), 3);
        // The third entry proves that the box was refilled. Only then does the check of the
        // current text say something.
        QTRY_COMPARE(tagCombo->count(), 3);
        QCOMPARE(tagCombo->currentText(), u"Alpha"_s);
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
        dialogButton(*dialog, QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(agentFile(), original);
    }

    void cancelStoresNothing()
    {
        const QByteArray original = filterFile(2);
        QPointer<QyFilterDialog> dialog = openDialog(original);
        checkBox(*dialog, u"If this filter &matches, stop processing here"_s)->click();
        dialogButton(*dialog, QDialogButtonBox::Cancel)->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(agentFile(), original);
        // The edit must be gone from the manager's filters too, not just from the file: the dialog
        // works on copies.
        QCOMPARE(FilterManager::instance()->filters().at(0)->stopProcessingHere(), true);
    }

    // The dialog waits for the manager's first reading; an OK before it
    // cannot store the empty list it showed.
    void managerReadingLate()
    {
        const QByteArray original = filterFile(2);
        writeAgentFile(original);
        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Starting);
        // The state change is reported with a delay. A dialog made before that would still find a
        // running server.
        QTRY_COMPARE(Ombrel::ServerManager::state(), Ombrel::ServerManager::Starting);
        QPointer<QyFilterDialog> dialog = new QyFilterDialog({}, nullptr, true);
        dialog->show();
        // The last argument asks for a first filter when the list is empty, but "not read yet" is
        // not "empty": no filter may be made now, and after the reading there must be two rows,
        // not three.
        QCOMPARE(filterList(*dialog)->count(), 0);
        QVERIFY(!filterList(*dialog)->isEnabledTo(dialog));
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());

        // A second dialog over the same unread manager, closed with OK at once. Had it saved its
        // empty list, the file would no longer match at the end of the test.
        QPointer<QyFilterDialog> early = new QyFilterDialog({}, nullptr, true);
        dialogButton(*early, QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!early);

        // The running server lets the manager do its first reading, after which the waiting dialog
        // fills and enables itself.
        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Running);
        QTRY_COMPARE(filterList(*dialog)->count(), 2);
        QVERIFY(filterList(*dialog)->isEnabledTo(dialog));
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
        QCOMPARE(agentFile(), original);
    }

    // A filter the host asks for before the list was read is added to it.
    void filterCreatedBeforeLoading()
    {
        writeAgentFile(filterFile(2));
        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Starting);
        QTRY_COMPARE(Ombrel::ServerManager::state(), Ombrel::ServerManager::Starting);
        QPointer<QyFilterDialog> dialog = new QyFilterDialog({}, nullptr, true);
        // Asked for while the list is still empty and disabled. The request has to be kept until
        // the two stored filters are there, which makes three rows.
        dialog->createFilter("From", u"joe@example.org"_s);
        Ombrel::Store::instance()->setServerState(Ombrel::ServerManager::Running);
        QTRY_COMPARE(filterList(*dialog)->count(), 3);
        // The new filter is the current one and is named after its first rule, as header and
        // value.
        QCOMPARE(filterList(*dialog)->currentItem()->text(), u"<From>: joe@example.org"_s);
        QVERIFY(dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
    }

    void saveCancelledInTheReport()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2, {1}));
        QPushButton *apply = dialogButton(*dialog, QDialogButtonBox::Apply);
        checkBox(*dialog, u"If this filter &matches, stop processing here"_s)->click();
        const QByteArray before = agentFile();
        {
            // The scope limits this answer to a single save; the next block installs its own.
            DialogAnswer report(QDialog::Rejected);
            apply->click();
            QCOMPARE(report.count, 1);
        }
        // Nothing was saved, so the edits still count as unsaved.
        QVERIFY(apply->isEnabled());
        QCOMPARE(agentFile(), before);
        {
            DialogAnswer report(QDialog::Rejected);
            // OK has to stay open in the same case in which Apply keeps its edits, or the edits
            // would be lost together with the dialog.
            dialogButton(*dialog, QDialogButtonBox::Ok)->click();
            QCOMPARE(report.count, 1);
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(apply->isEnabled());
        // The size is stored also when the save was cancelled.
        const ZvConfigGroup geometry(ZvSharedConfig::openStateConfig(), u"Geometry"_s);
        QCOMPARE(geometry.readEntry(u"filterDialogSize"_s, QSize()), dialog->size());
        {
            DialogAnswer report(QDialog::Accepted);
            dialogButton(*dialog, QDialogButtonBox::Ok)->click();
            QCOMPARE(report.count, 1);
        }
        QTRY_VERIFY(!dialog);
        // Accepting the report saves without the invalid filter, so one of the two is left.
        QCOMPARE(FilterManager::instance()->filters().size(), 1);
    }

    // OK stores what Apply stores for the same edits, although the editor
    // is shown the current filter again only when the dialog stays open.
    // Each step is "tick:<check box>", "type:<field's accessible name>:<text>",
    // "rule+:<row>" or "action+:<row>" (the row's add button), or
    // "row:<filter row>" (another filter chosen).
    void okStoresWhatApplyStores_data()
    {
        // The steps for editInTheDialog(). "changes" says whether the stored bytes differ
        // afterwards, not whether the dialog saw an edit.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<bool>("changes");

        QTest::newRow("a check box ticked") << QStringList{u"tick:If this filter &matches, stop processing here"_s} << true;
        QTest::newRow("a rule's value typed") << QStringList{u"type:Rule 1 value:-typed"_s} << true;
        QTest::newRow("an action's value typed") << QStringList{u"type:Action 1 header value: and more"_s} << true;
        // An empty row is left out when saving, so the bytes stay the same. The test still expects
        // a reload call, because adding the row is an edit.
        QTest::newRow("an empty rule row added") << QStringList{u"rule+:0"_s} << false;
        QTest::newRow("an empty action row added") << QStringList{u"row:1"_s, u"action+:0"_s} << false;
        // The first filter has four rules, so the added row makes five. The save has to drop the
        // empty one and keep the text typed into the fourth.
        QTest::newRow("a rule typed beside an empty row")
            << QStringList{u"rule+:1"_s, u"type:Rule 4 value:-beside"_s} << true;
        // Choosing row 1 in the middle has to take the first filter's edit out of the widgets
        // before they are filled with the second one.
        QTest::newRow("two filters edited, the second one last")
            << QStringList{u"type:Rule 2 value:-first"_s, u"row:1"_s, u"type:Rule 1 value:-second"_s, u"tick:If this filter &matches, stop processing here"_s}
            << true;
        // Here the edited filter is no longer the one shown when OK is pressed.
        QTest::newRow("edited, then another filter chosen") << QStringList{u"type:Action 2 replacement: again"_s, u"row:3"_s} << true;
    }
    void okStoresWhatApplyStores()
    {
        QFETCH(QStringList, edits);
        QFETCH(bool, changes);

        QPointer<QyFilterDialog> dialog = openLongDialog();
        // Both halves of the test start from these bytes, identifiers included, so their results
        // can be compared directly.
        const QByteArray start = agentFile();
        editInTheDialog(*dialog, edits);
        dialogButton(*dialog, QDialogButtonBox::Apply)->click();
        const QByteArray applied = agentFile();
        QCOMPARE(applied != start, changes);
        // Apply leaves the dialog open, so it is deleted by hand. The manager is reset as well, so
        // that the second half reads the file again and does not go on with the edited filters.
        delete dialog.data();
        resetFilterManagerForTests();
        // Takes the reload caused by Apply out of the way before the second half counts its own.
        QVERIFY(mAgent->drainCalls());

        dialog = openDialog(start);
        editInTheDialog(*dialog, edits);
        dialogButton(*dialog, QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(agentFile(), applied);
        // Exactly one reload is expected, also for the rows whose bytes do not change.
        QVERIFY(mAgent->waitForCalls(1));
        QCOMPARE(members(mAgent->calls()), QStringList{u"reload"_s});
    }

    // An OK called off in the invalid-filter report leaves the dialog open
    // with the editor showing the current filter; a later Apply stores what
    // an Apply without the OK would have.
    void okCalledOffKeepsTheEditor()
    {
        // The second filter is invalid, so each save of this file brings up the report.
        const QByteArray start = filterFile(2, {1});
        const QStringList edits = {u"tick:If this filter &matches, stop processing here"_s, u"type:Rule 1 value:-typed"_s};
        QPointer<QyFilterDialog> dialog = openDialog(start);
        editInTheDialog(*dialog, edits);
        {
            DialogAnswer report(QDialog::Rejected);
            dialogButton(*dialog, QDialogButtonBox::Ok)->click();
            QCOMPARE(report.count, 1);
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(agentFile(), start);
        QCOMPARE(filterList(*dialog)->currentRow(), 0);
        // The first rule's value is "s0" in the file, so the field must still show it with the
        // typed text added.
        QCOMPARE(fieldNamed(*dialog, u"Rule 1 value"_s)->text(), u"s0-typed"_s);
        // The option starts on; one click turned it off, and the rejected OK must not reload the
        // stored state.
        QVERIFY(!checkBox(*dialog, u"If this filter &matches, stop processing here"_s)->isChecked());
        {
            DialogAnswer report(QDialog::Accepted);
            // Apply without touching the editor again: what is stored now has to come from the
            // edits made before the OK.
            dialogButton(*dialog, QDialogButtonBox::Apply)->click();
            QCOMPARE(report.count, 1);
        }
        const QByteArray afterCalledOff = agentFile();
        QVERIFY(afterCalledOff != start);
        delete dialog.data();
        resetFilterManagerForTests();
        QVERIFY(mAgent->drainCalls());

        // The same edits on the same file, this time without the OK in between, give the bytes to
        // compare with.
        dialog = openDialog(start);
        editInTheDialog(*dialog, edits);
        {
            DialogAnswer report(QDialog::Accepted);
            dialogButton(*dialog, QDialogButtonBox::Apply)->click();
            QCOMPARE(report.count, 1);
        }
        QCOMPARE(agentFile(), afterCalledOff);
    }

    void severalSelectedMarkNoChange()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(3));
        // setSelected() adds to the selection, so all three rows are selected now, the current
        // first one included.
        filterList(*dialog)->item(1)->setSelected(true);
        filterList(*dialog)->item(2)->setSelected(true);
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
        // With several filters selected there is no single one to edit, so the page is disabled.
        // Clearing it must not count as an edit.
        QVERIFY(!dialog->findChild<QTabWidget *>()->widget(0)->isEnabled());
    }

    void escapeDoesNotClose()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(1));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClick(dialog, Qt::Key_Escape);
        // QDialog closes on Escape by default, so the dialog has to catch the key itself.
        QVERIFY(dialog->isVisible());
    }

    void helpOpensTheFilterPage()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(1));
        QStringList pages;
        // The handler writes to the local list, so the previous one is put back before the test
        // returns.
        const Halvex::Util::HelpHandler previous = Halvex::Util::setHelpHandler([&pages](const QString &page, const QString &anchor) {
            pages.append(page + u'#' + anchor);
        });
        dialogButton(*dialog, QDialogButtonBox::Help)->click();
        Halvex::Util::setHelpHandler(previous);
        // The "#" is added by the handler above; nothing after it means that the page is opened
        // without an anchor.
        QCOMPARE(pages, QStringList{u"quelby2/filters.html#"_s});
    }

    void ctrlReturnActsAsOk()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        checkBox(*dialog, u"If this filter &matches, stop processing here"_s)->click();
        // Sent to the dialog and not to a button, so it is the dialog's own shortcut that is
        // tested. The option stored afterwards tells OK from a mere close.
        QTest::keyClick(dialog, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!dialog);
        QCOMPARE(FilterManager::instance()->filters().at(0)->stopProcessingHere(), false);
    }

    void sizeStoredOnOk_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::newRow("nothing stored: natural size") << QSize();
        QTest::newRow("invalid size stored: natural size") << QSize(-1, -1);
        QTest::newRow("stored size") << QSize(900, 640);
    }

    void sizeStoredOnOk()
    {
        QFETCH(QSize, stored);
        writeAgentFile(filterFile(1));
        loadedManager();
        // Nothing is stored yet (see init): this is the natural size.
        QSize naturalSize;
        {
            QyFilterDialog reference({}, nullptr, false);
            naturalSize = reference.size();
        }
        if (stored.isValid() || stored == QSize(-1, -1)) {
            ZvConfigGroup geometry(ZvSharedConfig::openStateConfig(), u"Geometry"_s);
            geometry.writeEntry(u"filterDialogSize"_s, stored);
            geometry.sync();
        }
        QPointer<QyFilterDialog> dialog = new QyFilterDialog({}, nullptr, false);
        QCOMPARE(dialog->size(), stored.isValid() ? stored : naturalSize);
        dialog->resize(1000, 700);
        // The size is read right after the click, so OK has to write it before click() returns and
        // not when the dialog is deleted later.
        dialogButton(*dialog, QDialogButtonBox::Ok)->click();
        const ZvConfigGroup geometry(ZvSharedConfig::openStateConfig(), u"Geometry"_s);
        QCOMPARE(geometry.readEntry(u"filterDialogSize"_s, QSize()), QSize(1000, 700));
    }

    void applicabilityControls()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(1));
        auto radios = dialog->findChildren<QRadioButton *>();
        QCheckBox *incoming = checkBox(*dialog, u"Apply this filter to incoming messages:"_s);
        // The filter in the file applies to incoming mail, so the first click switches that off
        // and the second one on again. The account choices have to follow both times.
        incoming->click();
        for (QRadioButton *radio : radios) {
            // The radio buttons are recognized by the start of their text.
            if (radio->text().startsWith(u"From"_s)) {
                QVERIFY(!radio->isEnabled());
            }
        }
        incoming->click();
        for (QRadioButton *radio : radios) {
            if (radio->text().startsWith(u"From"_s)) {
                QVERIFY(radio->isEnabled());
            }
        }
        QCheckBox *menu = checkBox(*dialog, u"Add this filter to the Apply Filter menu"_s);
        QCheckBox *toolbar = checkBox(*dialog, u"Additionally add this filter to the toolbar"_s);
        menu->click();
        QVERIFY(toolbar->isEnabled());
        // Ticks the toolbar box while it is available and then takes the menu entry away again.
        // The box is disabled by that, and the saved filter must not keep the toolbar setting from
        // the tick.
        toolbar->click();
        menu->click();
        QVERIFY(!toolbar->isEnabled());
        dialogButton(*dialog, QDialogButtonBox::Apply)->click();
        QVERIFY(!FilterManager::instance()->filters().at(0)->configureToolbar());
    }

    // The account list shows only the accounts the storage service lists;
    // a save keeps the filter's other ids as they were.
    void accountsTheListCannotShowAreKept()
    {
        // Only this account and the "Mail" one from init() exist. The pop3 id in the file below
        // belongs to no resource of the store.
        Ombrel::Store::instance()->addResource(u"ombrel_imap_resource_1"_s, u"Work"_s);
        QByteArray file = filterFile(1);
        // Works on the text that filterFile() writes. If that line were written differently,
        // nothing would be replaced and the checks below would fail.
        file.replace("Applicability=0\n", "Applicability=2\naccounts-set=ombrel_imap_resource_1,ombrel_pop3_resource_9\n");
        QPointer<QyFilterDialog> dialog = openDialog(file);
        auto *accounts = dialog->findChild<QyFilterAccountList *>();
        QVERIFY(accounts);
        QVERIFY(accounts->isEnabled());
        // The pop3 account has no row to tick, so it is missing here, yet the save must not take
        // that for an unticked account.
        QCOMPARE(accounts->checkedAccountIds(), QStringList{u"ombrel_imap_resource_1"_s});
        const QList<QTreeWidgetItem *> mail = accounts->findItems(u"Mail"_s, Qt::MatchExactly);
        QCOMPARE(mail.size(), 1);
        mail.constFirst()->setCheckState(0, Qt::Checked);
        dialogButton(*dialog, QDialogButtonBox::Apply)->click();

        QCOMPARE(FilterManager::instance()->filters().size(), 1);
        const MailFilter *saved = FilterManager::instance()->filters().constFirst();
        for (const QString &id : {u"ombrel_imap_resource_1"_s, u"ombrel_pop3_resource_9"_s, u"ombrel_maildir_resource_0"_s}) {
            QVERIFY2(saved->applyOnAccount(id), qPrintable(id));
        }
        // The stored ids keep their old order, the one without a row included, and the newly
        // ticked account comes last.
        QVERIFY(agentFile().contains("\naccounts-set=ombrel_imap_resource_1,ombrel_pop3_resource_9,ombrel_maildir_resource_0\n"));
    }

    // Every action class and several rule kinds go through the editor and
    // are stored again exactly as they were.
    void roundTripThroughTheEditor()
    {
        // Starts from an empty file; the filters built below are stored through the manager, so
        // that the bytes to compare with are in its own format.
        writeAgentFile(filterFile(0));
        FilterManager *manager = loadedManager();
        const QString folder = QString::number(mFolder.id());
        const QList<QPair<QString, QString>> samples = {
            {u"transfer"_s, folder},
            {u"copy"_s, folder},
            {u"set identity"_s, QString::number(mHost->identities()->defaultIdentity().uoid())},
            {u"set status"_s, u"R"_s},
            {u"fake mdn"_s, u"I"_s},
            {u"set Reply-To"_s, u"joe@example.org"_s},
            {u"redirect"_s, u"joe@example.org"_s},
            {u"confirm delivery"_s, QString()},
            {u"execute"_s, u"echo done"_s},
            {u"filter app"_s, u"tr a-z A-Z"_s},
            {u"remove header"_s, u"X-Spam-Flag"_s},
            {u"add header"_s, u"X-Sorted\tyes"_s},
            {u"rewrite header"_s, u"Subject\t[spam]\t"_s},
            {u"play sound"_s, u"/usr/share/sounds/bell.ogg"_s},
            {u"delete"_s, QString()},
            {u"unset status"_s, u"U"_s},
            {u"forward"_s, u"carol@example.net"_s},
        };
        const QList<QPair<QByteArray, QString>> rules = {
            {"Subject", u"invoice"_s}, {"<size>", u"1000"_s}, {"<age in days>", u"3"_s}, {"<status>", u"Unread"_s}, {"<recipients>", u"joe"_s},
            {"<body>", u"hello"_s},    {"Cc", u"team"_s}, {"<any header>", u"x"_s},
        };
        QList<MailFilter *> filters;
        // Four actions go into each filter. With 17 samples, i runs through 0, 4, 8, 12 and 16,
        // and the last filter gets just the "forward" action.
        for (int i = 0; i < samples.size(); i += 4) {
            auto *filter = new MailFilter;
            filter->pattern()->setName(u"Filter %1"_s.arg(i));
            filter->setAutoNaming(false);
            // A copy names an unnamed toolbar entry after the filter; the
            // editor works on copies, so the fixture starts named.
            filter->setToolbarName(filter->name());
            for (int j = i; j < samples.size() && j < i + 4; ++j) {
                if (FilterAction *action = newAction(samples.at(j).first, samples.at(j).second)) {
                    filter->actions()->append(action);
                }
            }
            // Gives each filter two different rules, four places apart in the list of eight. i = 0
            // takes "Subject" and "<recipients>"; i = 16 takes "<recipients>" and, as (4 + 4) % 8
            // is 0, "Subject".
            const auto &rule = rules.at((i / 4) % rules.size());
            filter->pattern()->append(SearchRule::createInstance(rule.first, SearchRule::FuncContains, rule.second));
            filter->pattern()->append(SearchRule::createInstance(rules.at((i / 4 + 4) % rules.size()).first, SearchRule::FuncContains, u"7"_s));
            if (filter->actions()->isEmpty()) {
                delete filter; // only action classes this build registers
                continue;
            }
            filters.append(filter);
        }
        for (const MailFilter *filter : std::as_const(filters)) {
            // purify() may change the filter, so it gets a copy. An empty answer means that the
            // filter is valid, so a later report could not be blamed on the samples.
            MailFilter copy(*filter);
            QCOMPARE(copy.purify(true), QString());
        }
        manager->setFilters(filters);
        const QByteArray stored = agentFile();

        auto *dialog = new QyFilterDialog({}, nullptr, false);
        dialog->show();
        // Visiting each row sends each filter through the widgets once and back out of them.
        for (int row = 0; row < filterList(*dialog)->count(); ++row) {
            filterList(*dialog)->setCurrentRow(row);
        }
        filterList(*dialog)->setCurrentRow(0);
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
        // Store whatever the editor holds, although nothing changed.
        DialogAnswer report(QDialog::Rejected);
        // Called by name because the Apply button is disabled, as the line above has just checked,
        // and a click on it would do nothing.
        QMetaObject::invokeMethod(dialog, "slotApply");
        QCOMPARE(report.count, 0);
        QCOMPARE(agentFile(), stored);
        delete dialog;
    }

    void runNow_data()
    {
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("fetchFails");
        // The title of the expected message box; empty for the one case in which the agent is to
        // be called.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("filterIds");
        QTest::newRow("selected filters reach the agent") << true << false << QList<int>{0, 2} << false << QString()
                                                         << QStringList{u"id0"_s, u"id2"_s};
        QTest::newRow("no folder") << false << false << QList<int>{0} << false << u"No folder selected."_s << QStringList();
        QTest::newRow("unsaved edits") << true << true << QList<int>{0} << false << u"Filters changed."_s << QStringList();
        // Row 3 is the filter without rules and actions that the test adds itself. It was never
        // saved, so there is nothing to run.
        QTest::newRow("only an empty filter selected") << true << false << QList<int>{3} << false << u"No filters selected."_s << QStringList();
        QTest::newRow("fetch fails") << true << false << QList<int>{0} << true << u"Filters not applied."_s << QStringList();
    }

    void runNow()
    {
        QFETCH(bool, withFolder);
        QFETCH(bool, edited);
        QFETCH(QList<int>, selected);
        QFETCH(bool, fetchFails);
        QFETCH(QString, message);
        QFETCH(QStringList, filterIds);

        const Ombrel::Item first = Ombrel::Store::instance()->addItem(mFolder, QByteArray("Subject: s0\r\n\r\nbody\r\n"));
        const Ombrel::Item second = Ombrel::Store::instance()->addItem(mFolder, QByteArray("Subject: s2\r\n\r\nbody\r\n"));
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(3));
        {
            // A new filter has neither rules nor actions; saving leaves it
            // out and keeps its row.
            filterList(*dialog)->setCurrentRow(-1);
            // With no current row the new filter goes to the end, as row 3, behind the three from
            // the file.
            QMetaObject::invokeMethod(dialog->findChild<QyFilterListBox *>(), "slotNew");
            QCOMPARE(filterList(*dialog)->currentRow(), 3);
            // Accepting the report saves the three valid filters and leaves the empty one in the
            // dialog: three in the manager, four rows in the list.
            DialogAnswer discard(QDialog::Accepted);
            dialogButton(*dialog, QDialogButtonBox::Apply)->click();
            QCOMPARE(discard.count, 1);
        }
        QCOMPARE(FilterManager::instance()->filters().size(), 3);
        QVERIFY(mAgent->waitForCalls(1)); // the reload after saving
        mAgent->clearCalls();
        QPushButton *run = runNowButton(*dialog);
        QVERIFY(!run->isEnabled());
        if (withFolder) {
            dialog->findChild<FolderRequester *>()->setCollection(mFolder, false);
            QVERIFY(run->isEnabled());
        } else {
            // The button is off without a folder. It is switched on by force to reach the check
            // that the dialog makes on a click.
            run->setEnabled(true);
        }
        if (edited) {
            checkBox(*dialog, u"If this filter &matches, stop processing here"_s)->click();
        }
        QListWidget *list = filterList(*dialog);
        // setCurrentRow() replaces the selection and the loop adds the remaining rows, so {0, 2}
        // ends with exactly these two selected.
        list->setCurrentRow(selected.first());
        for (int row : selected) {
            list->item(row)->setSelected(true);
        }
        // Selecting must not count as an edit; only the "unsaved edits" case may have Apply on
        // here.
        QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled() || edited);
        if (fetchFails) {
            // Makes the listing of the folder's messages fail, which comes before the agent is
            // called. The error text has to reach the message box.
            Ombrel::Store::instance()->failNextJob("ItemFetchJob", 1, u"The folder went away."_s);
        }
        MessageBoxRecorder boxes;
        run->click();
        if (!message.isEmpty()) {
            // A failed fetch is reported later, from the event loop, so the box is waited for.
            QTRY_COMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, message);
            if (fetchFails) {
                QCOMPARE(boxes.last().text, u"The folder went away."_s);
            }
            // The button has to come back after a refusal or an error, or the user could not try
            // again.
            QTRY_VERIFY(run->isEnabled());
            QVERIFY(!members(mAgent->calls()).contains(u"applySpecificFilters"_s));
            return;
        }
        // Off while the messages are being fetched, so that a second click cannot start another
        // run; on again by the time the agent has the call.
        QVERIFY(!run->isEnabled());
        QVERIFY(mAgent->waitForCalls(1));
        QVERIFY(run->isEnabled());
        const RecordedDBusCall call = mAgent->calls().at(0);
        QCOMPARE(call.member, u"applySpecificFilters"_s);
        // The first argument is an array of 64-bit ids, which has to be taken out of its D-Bus
        // form before it can be compared. Both messages of the folder are sent; which of them
        // match is left to the agent.
        QCOMPARE(qdbus_cast<QList<qint64>>(call.arguments.at(0)), (QList<qint64>{first.id(), second.id()}));
        // The rules look at a header, so the header is all the agent is asked to fetch of each
        // message.
        QCOMPARE(call.arguments.at(1).toInt(), int(SearchRule::HeaderPart));
        // Just the selected filters, by identifier and in list order.
        QCOMPARE(call.arguments.at(2).toStringList(), filterIds);
        QCOMPARE(boxes.count(), 0);
    }

    // Tab follows the screen from the filter list down to the dialog's
    // buttons, also through rows added or changed after loading.
    void tabOrderFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        const QString head = u"search list listbuttons match "_s;
        const QString tail = u" tabs advanced run buttons"_s;
        // A region stands once for all its neighbouring stops: "rule0" covers the fields and
        // buttons of that row. A row whose stops were torn apart would appear twice.
        QTest::newRow("loaded") << QString() << head + u"rule0 action0"_s + tail;
        QTest::newRow("rule row added") << u"add rule"_s << head + u"rule0 rule1 action0"_s + tail;
        QTest::newRow("rule rows added twice") << u"add rule,add rule"_s << head + u"rule0 rule1 rule2 action0"_s + tail;
        QTest::newRow("action row added") << u"add action"_s << head + u"rule0 action0 action1"_s + tail;
        QTest::newRow("action row added, then its action chosen") << u"add action,choose action"_s << head + u"rule0 action0 action1"_s + tail;
    }
    void tabOrderFollowsTheScreen()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(1));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const auto firstRow = [&](auto *lister) {
            return lister->widgets().constFirst();
        };
        for (const QString &step : change.split(u',', Qt::SkipEmptyParts)) {
            auto *rules = dialog->findChild<SearchRuleWidgetLister *>();
            auto *actions = dialog->findChild<FilterActionWidgetLister *>();
            if (step == u"add rule") {
                // The add button of the first row is used each time, so in the "twice" case the
                // second new row comes in with another new row already there.
                addButtonOf(firstRow(rules))->click();
            } else if (step == u"add action") {
                addButtonOf(firstRow(actions))->click();
            } else if (step == u"choose action") {
                // The added row is the last one.
                auto *combo = actions->widgets().constLast()->findChild<QComboBox *>();
                const int index = combo->findData(u"transfer"_s);
                QVERIFY(index >= 0);
                combo->setCurrentIndex(index);
                // setCurrentIndex() does not send activated(), which Qt keeps for choices made by
                // the user, so the test sends it to have the row treat this as one.
                Q_EMIT combo->activated(index);
            }
        }
        QCOMPARE(tabRegions(*dialog), expected);
    }

    // Pressing Tab from OK, where the dialog puts the focus, goes round the
    // screen: the filter list, the current filter from top to bottom, the
    // run row, the dialog's buttons; Shift+Tab goes back the same way.
    void tabKeyFollowsTheScreen_data()
    {
        QTest::addColumn<bool>("longData");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("expected");
        // The walk starts on OK and comes back round to it, so "buttons" stands at both ends.
        // "advanced" is missing, unlike in the tab order test, because Tab skips the hidden page.
        QTest::newRow("one filter") << false << false << u"buttons search list listbuttons match rule0 action0 tabs run buttons"_s;
        QTest::newRow("twelve filters, four rules, eight actions")
            << true << false
            << u"buttons search list listbuttons match rule0 rule1 rule2 rule3 action0 action1 action2 action3 action4 action5 action6 action7 tabs run buttons"_s;
        // Here the first page is the hidden one, so its match, rule and action stops drop out.
        QTest::newRow("advanced page") << false << true << u"buttons search list listbuttons tabs advanced run buttons"_s;
    }
    void tabKeyFollowsTheScreen()
    {
        QFETCH(bool, longData);
        QFETCH(bool, advanced);
        QFETCH(QString, expected);
        QPointer<QyFilterDialog> dialog = longData ? openLongDialog() : openDialog(filterFile(1));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        if (advanced) {
            dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
            // The Advanced page's controls are enabled for a current filter.
            checkBox(*dialog, u"Add this filter to the Apply Filter menu"_s)->click();
        }
        dialogButton(*dialog, QDialogButtonBox::Ok)->setFocus();
        const TravikTest::TabWalk walk = TravikTest::walkTabs(dialog);
        // Checked before the regions, as the walk's own problems tell more than a region list that
        // does not match.
        QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
        QCOMPARE(TravikTest::visitedRegions(walk.forward,
                                            [&](QWidget *widget) {
                                                return regionOf(*dialog, widget);
                                            }),
                 expected);
    }

    // With no size stored the dialog opens on a common screen within the
    // screen, as wide as it can up to what its loaded filter needs, and
    // everything in it can be read, also when the window is made as small
    // as it can be.
    void firstSizeFitsTheContent()
    {
        QPointer<QyFilterDialog> dialog = openLongDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QRect screen = dialog->screen()->availableGeometry();
        // Guards the setup: the sizes checked below mean something only on a screen of this size.
        QCOMPARE(screen.size(), QSize(1024, 768));
        QVERIFY2(dialog->minimumSizeHint().width() <= 1024, qPrintable(u"minimum width %1"_s.arg(dialog->minimumSizeHint().width())));
        const QRect frame = dialog->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(u"%1x%2 at %3,%4"_s.arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())));
        // The frame's size minus the dialog's is what the window's decoration takes. With a
        // decoration of 8 x 30, for example, the content could be 1016 x 738 at most, so it may
        // not ask for more.
        const QSize needed = dialog->sizeHint().boundedTo(screen.size() - (frame.size() - dialog->size()));
        QVERIFY2(dialog->width() >= needed.width() && dialog->height() >= needed.height(),
                 qPrintable(u"%1x%2 for content of %3x%4"_s.arg(dialog->width()).arg(dialog->height()).arg(needed.width()).arg(needed.height())));
        TRAVIK_VERIFY_TEXTS_READABLE(dialog.data());
        // Without an icon theme the rows' add and remove buttons show "+"
        // and "-", no wider than they are tall, as with their icons.
        int rowButtons = 0;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isVisible() && (button->text() == u"+"_s || button->text() == u"-"_s)) {
                ++rowButtons;
                QVERIFY2(button->width() <= button->height(), qPrintable(u"%1x%2"_s.arg(button->width()).arg(button->height())));
            }
        }
        // One add and one remove button for each of the four rules and eight actions of the first
        // filter, 24 in all. The count also shows that the loop found the buttons at all.
        QCOMPARE(rowButtons, 2 * (4 + 8));
    }

    // The list of a dialog opened again looks as it did the first time:
    // the same rows in the same places, as far to scroll, the long names
    // not cut.
    void openedAgainTheListLooksTheSame()
    {
        QImage first;
        int firstReach = -1;
        for (int opening = 0; opening < 2; ++opening) {
            // The second dialog needs no new data, since the manager still holds the filters from
            // the first round.
            QPointer<QyFilterDialog> dialog = opening == 0 ? openLongDialog() : QPointer<QyFilterDialog>(new QyFilterDialog({}, nullptr, false));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QListWidget *list = filterList(*dialog);
            QCOMPARE(list->count(), 12);
            QVERIFY(list->horizontalScrollBar()->maximum() > 0);
            // The scroll range plus the visible width is the whole width of the content. With 200
            // visible and 450 to scroll, the row has to be 650 wide; a narrower one would cut its
            // name.
            QCOMPARE(list->visualItemRect(list->item(0)).width(), list->horizontalScrollBar()->maximum() + list->viewport()->width());
            const QImage shown = list->grab().toImage();
            if (opening == 0) {
                first = shown;
                firstReach = list->horizontalScrollBar()->maximum();
            } else {
                QCOMPARE(list->horizontalScrollBar()->maximum(), firstReach);
                // Compares the pictures pixel by pixel, which also covers the place of the rows
                // and the selection.
                QVERIFY(shown == first);
            }
            // The first dialog has to be gone before the second one opens, so that it cannot
            // affect the focus or the look of the list.
            delete dialog.data();
        }
    }

    // At the size of a common screen nothing is cut, on either page.
    void readableOnACommonScreen_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("general") << 0;
        QTest::newRow("advanced") << 1;
    }
    void readableOnACommonScreen()
    {
        QFETCH(int, page);
        QPointer<QyFilterDialog> dialog = openLongDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->findChild<QTabWidget *>()->setCurrentIndex(page);
        dialog->resize(1024, 768);
        // The size can settle later. If the content needed more than 1024 x 768, it would never be
        // reached and the test would fail here.
        QTRY_COMPARE(dialog->size(), QSize(1024, 768));
        QDir().mkpath(QStringLiteral(TRAVIK_TEST_PICTURES));
        QVERIFY(dialog->grab().save(QStringLiteral(TRAVIK_TEST_PICTURES "/filterdialog-1024-%1.png").arg(page)));
        TRAVIK_VERIFY_TEXTS_READABLE(dialog.data());
    }

    // On a large screen the dialog opens as wide as its rows need once
    // they have taken their size.
    void opensWideEnoughOnALargeScreen()
    {
        QScreen *large = nullptr;
        // The screen is found by its size, so the order in which the screens are set up does not
        // matter.
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->size() == QSize(1920, 1080)) {
                large = screen;
            }
        }
        QVERIFY(large);
        writeAgentFile(filterFile(0));
        const Ombrel::Collection archive = Ombrel::Store::instance()->addCollection(mFolder.parentCollection(), u"archive"_s);
        loadedManager()->setFilters(longFilters(mFolder, archive));
        QVERIFY(mAgent->drainCalls());
        QPointer<QyFilterDialog> dialog = new QyFilterDialog({}, nullptr, false);
        // The screen and position are set before show(), because the dialog picks its first size
        // for the screen it is on. openLongDialog() shows the dialog itself and so cannot be used
        // here.
        dialog->setScreen(large);
        dialog->move(large->availableGeometry().topLeft());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->screen(), large);
        // Whatever the rows still ask for once they have grown.
        QTest::qWait(0);
        QVERIFY2(dialog->width() >= dialog->sizeHint().width(),
                 qPrintable(u"%1 wide for content of %2"_s.arg(dialog->width()).arg(dialog->sizeHint().width())));
        // Growing to fit the rows must not push the window over the edge of its screen.
        QVERIFY(large->availableGeometry().contains(dialog->frameGeometry()));
        QDir().mkpath(QStringLiteral(TRAVIK_TEST_PICTURES));
        QVERIFY(dialog->grab().save(QStringLiteral(TRAVIK_TEST_PICTURES "/filterdialog-large.png")));
        TRAVIK_VERIFY_TEXTS_READABLE(dialog.data());
    }

    // Each field of a rule or action row tells a screen reader which row it
    // is in and what it holds, also after a row was added above it; so does
    // the Run row's folder field.
    void fieldsSayWhichRowTheyAreIn()
    {
        QPointer<QyFilterDialog> dialog = openLongDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *rules = dialog->findChild<SearchRuleWidgetLister *>();
        // Adds a fifth row to the four rules, so the rows that follow it have to be renumbered.
        addButtonOf(rules->widgets().constFirst())->click();
        QStringList named;
        for (QWidget *stop : TravikTest::tabStops(dialog)) {
            const QString region = regionOf(*dialog, stop);
            // Buttons are left out, as the list below names the fields, and so are stops on the
            // page that is not shown.
            if (!stop->isVisibleTo(dialog) || qobject_cast<QAbstractButton *>(stop)) {
                continue;
            }
            if (region.startsWith(u"rule"_s) || region.startsWith(u"action"_s) || region == u"run"_s) {
                named.append(stop->accessibleName());
            }
        }
        // Five rules with three fields each, then the fields of each action in the order of
        // longFilters(), then the run row. How many fields an action has depends on its kind:
        // "rewrite header" has four, "set status" two.
        const QStringList expected = {
            u"Rule 1 field"_s, u"Rule 1 condition"_s, u"Rule 1 value"_s,
            u"Rule 2 field"_s, u"Rule 2 condition"_s, u"Rule 2 value"_s,
            u"Rule 3 field"_s, u"Rule 3 condition"_s, u"Rule 3 value"_s,
            u"Rule 4 field"_s, u"Rule 4 condition"_s, u"Rule 4 value"_s,
            u"Rule 5 field"_s, u"Rule 5 condition"_s, u"Rule 5 value"_s,
            u"Action 1 action"_s, u"Action 1 header name"_s, u"Action 1 header value"_s,
            u"Action 2 action"_s, u"Action 2 header name"_s, u"Action 2 text to replace"_s, u"Action 2 replacement"_s,
            u"Action 3 action"_s, u"Action 3 Mark As"_s,
            u"Action 4 action"_s, u"Action 4 folder"_s,
            u"Action 5 action"_s, u"Action 5 address"_s,
            u"Action 6 action"_s, u"Action 6 Unset Status"_s,
            u"Action 7 action"_s, u"Action 7 header name"_s,
            u"Action 8 action"_s, u"Action 8 folder"_s,
            u"Folder to run the selected filters on"_s,
        };
        QCOMPARE(named, expected);
    }

    void pictureAtDefaultSize()
    {
        QPointer<QyFilterDialog> dialog = openLongDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QDir().mkpath(QStringLiteral(TRAVIK_TEST_PICTURES));
        QVERIFY(dialog->grab().save(QStringLiteral(TRAVIK_TEST_PICTURES "/filterdialog.png")));
        TRAVIK_VERIFY_TEXTS_READABLE(dialog.data());
        QTabWidget *tabs = dialog->findChild<QTabWidget *>();
        // Switched after the first picture was taken, so each page gets a picture and a
        // readability check of its own.
        tabs->setCurrentIndex(1);
        QVERIFY(dialog->grab().save(QStringLiteral(TRAVIK_TEST_PICTURES "/filterdialog-advanced.png")));
        TRAVIK_VERIFY_TEXTS_READABLE(dialog.data());
    }
};

// A common 1024 x 768 screen, where windows open, and a large one beside it.
TRAVIK_TEST_MAIN_WITH_SCREENS(QyFilterDialogTest, TRAVIK_TEST_SCREENS)

#include "qyfilterdialogtest.moc"
