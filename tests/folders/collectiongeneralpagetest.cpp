/*
 * Drives CollectionGeneralPage, and CollectionGeneralWidget on its own, through load() and save(),
 * and checks what ends up in the collection, the store and the config file. Each test function
 * starts from the folders that init() builds under three accounts: one with annotations available
 * on demand, one with local folders of differing rights, one for mbox. Controls are reached by
 * object name, so those names are part of what is tested. save() works on a collection passed by
 * reference, which is why the tests hand it a local variable and compare that afterwards.
 * Annotation support has to be switched on in Kernel before a page is loaded, since the annotation
 * rows are looked up right after load().
 */
#include "folders/collectiongeneralpage.h"
#include "folders/collectiongeneralwidget.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "halvex/collectiontypeutil.h"
#include "halvex/imapresourcecapabilitiesmanager.h"
#include "ombrel/agentmanager.h"
#include "ombrel/annotationsattribute.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/store.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvidentity/identitymanager.h"
#include "zvidentitywidgets/identitycombo.h"

#include "support/accessiblenames.h"
#include "support/filecontent.h"
#include "support/testenvironment.h"
#include "support/textfit.h"
#include "support/messageboxrecorder.h"
#include "support/testhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using Halvex::CollectionTypeUtil;

namespace
{
// The id is also a lookup key: annotation support is switched per resource id, and accountRename()
// finds the agent instance by it. Projects and Calendar both belong to this account, so one switch
// covers both.
const QString imapResource = u"ombrel_imap_resource_0"_s;
const QString maildirResource = u"ombrel_maildir_resource_0"_s;
const QString mboxResource = u"ombrel_mbox_resource_0"_s;

// Replaces the whole annotation map instead of merging into it, and creates the attribute when it
// is missing. The result has to be taken from the return value; nothing here passes it on to the
// store.
Ombrel::Collection withAnnotations(Ombrel::Collection collection, const QMap<QByteArray, QByteArray> &annotations)
{
    auto *attribute = collection.attribute<Ombrel::CollectionAnnotationsAttribute>(Ombrel::Collection::AddIfMissing);
    attribute->setAnnotations(annotations);
    return collection;
}

// A missing attribute and an empty one both give an empty map. A test that has to tell them apart
// must ask hasAttribute(), as noAnnotationSupport() does.
QMap<QByteArray, QByteArray> annotationsOf(const Ombrel::Collection &collection)
{
    const auto *attribute = collection.attribute<Ombrel::CollectionAnnotationsAttribute>();
    return attribute ? attribute->annotations() : QMap<QByteArray, QByteArray>();
}
}

// Q_OBJECT and the private slots are what Qt Test runs: the plain slots become test functions,
// those ending in _data supply their rows, and init() and cleanup() frame each row. A new test
// therefore has to be declared among the slots, not below with the helpers.
class CollectionGeneralPageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nameCheck_data();
    void nameCheck();
    void nameGoesToDisplayName();
    void accountRename_data();
    void accountRename();
    void nameRow_data();
    void nameRow();
    void noAnnotationSupport();
    void groupwareFolder();
    void contentTypeChoice_data();
    void contentTypeChoice();
    void contentTypeJobFailure();
    void generalWidgetLoad();
    void generalWidgetSave();
    void generalWidgetSaveWithoutLoad();
    void defaultIdentity();
    void keepRepliesNeedsRights();
    void picture();
    void controlsNamed_data();
    void controlsNamed();

private:
    std::unique_ptr<CollectionGeneralPage> loadedPage(const Ombrel::Collection &collection);
    // Needs m_otherIdentity to be set, so it can be called only after init() has created the
    // second identity.
    QByteArray expectedConfig(const QString &fixture, const Ombrel::Collection &collection) const;

    std::unique_ptr<TravikTest::TestHost> m_host;
    Ombrel::Collection m_imapTop;
    Ombrel::Collection m_projects;
    Ombrel::Collection m_calendar;
    Ombrel::Collection m_localTop;
    Ombrel::Collection m_lists;
    Ombrel::Collection m_inbox;
    Ombrel::Collection m_shared;
    Ombrel::Collection m_archive;
    Ombrel::Collection m_mboxTop;
    // Id of the identity that is not the default one. It is set again for each row by init(), so
    // tests must read it from here and not assume a number.
    uint m_otherIdentity = 0;
};

// Runs before each data row, not once per class. The store and Kernel are reset first, so folders,
// rights and annotation support changed by one row do not show up in the next.
void CollectionGeneralPageTest::init()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    Kernel::resetSelf();
    m_imapTop = store->addResource(imapResource, u"Work"_s);
    m_projects = store->addCollection(m_imapTop, u"Projects"_s);
    m_calendar = store->addCollection(m_imapTop, u"Calendar"_s);
    // The annotations go on the member, which the tests load from. They describe a calendar whose
    // incidences are meant for admins and whose seen state is shared, and groupwareFolder()
    // expects the three controls to show just that.
    m_calendar = withAnnotations(m_calendar,
                                 {{CollectionTypeUtil::kolabFolderType(), "event"_ba},
                                  {CollectionTypeUtil::kolabIncidencesFor(), "admins"_ba},
                                  {CollectionTypeUtil::kolabSharedSeen(), "true"_ba}});
    m_localTop = store->addResource(maildirResource, u"Local Folders"_s);
    m_lists = store->addCollection(m_localTop, u"Lists"_s);
    m_inbox = store->addCollection(m_localTop, u"inbox"_s);
    // Registering the folder is what makes it the default inbox; its name alone is not relied on.
    // nameRow() expects no name field for it.
    store->setSpecialCollection(Ombrel::SpecialMailCollections::Inbox, m_inbox);
    // A folder without the right to be changed, for the row in nameRow() where the name field is
    // missing.
    m_shared = store->addCollection(m_localTop, u"Shared"_s, Ombrel::Collection::ReadOnly);
    // Items may be changed and deleted here but not created. keepRepliesNeedsRights() relies on
    // that missing right, so adding CanCreateItem would defeat it.
    m_archive = store->addCollection(m_localTop, u"Archive"_s, Ombrel::Collection::CanChangeItem | Ombrel::Collection::CanDeleteItem);
    m_mboxTop = store->addResource(mboxResource, u"Mbox"_s);
    m_host = std::make_unique<TravikTest::TestHost>();
    // The identity manager comes from the host, so the host has to exist first. The uoid is kept
    // because the expected config files refer to this identity by number.
    m_otherIdentity = m_host->identities()->newFromScratch(u"Work identity"_s).uoid();
    m_host->identities()->commit();
}

// Undoes init() starting with the host, while the store and Kernel are still set up. The settings
// cache is cleared too, because it is shared between tests and a later folder could otherwise meet
// settings left over from an earlier one.
void CollectionGeneralPageTest::cleanup()
{
    m_host.reset();
    FolderSettings::clearCache();
    Kernel::resetSelf();
    Ombrel::Store::instance()->reset();
}

// The page has no parent, so the caller owns it and it goes away at the end of the test. Jobs and
// controls that are children of the page go with it, and pointers to them must not be kept longer.
std::unique_ptr<CollectionGeneralPage> CollectionGeneralPageTest::loadedPage(const Ombrel::Collection &collection)
{
    auto page = std::make_unique<CollectionGeneralPage>();
    page->load(collection);
    return page;
}

// Ids are handed out at run time, so the fixtures hold placeholders. With a collection id of 7,
// each @ID@ in the file becomes 7, and @OTHER@ becomes the number of the second identity. Fixture
// text must not use either mark for anything else.
QByteArray CollectionGeneralPageTest::expectedConfig(const QString &fixture, const Ombrel::Collection &collection) const
{
    QByteArray expected = fileContent(QFINDTESTDATA(u"data/"_s + fixture));
    expected.replace("@ID@", QByteArray::number(collection.id()));
    expected.replace("@OTHER@", QByteArray::number(m_otherIdentity));
    return expected;
}

// A refused name has marked set, keeps "Lists" as the stored name and gives one report. An
// accepted name has no mark and no report, and is stored as the stored column says.
void CollectionGeneralPageTest::nameCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("reports");

    QTest::newRow("leading dot") << u".inbox"_s << true << u"Lists"_s << 1;
    QTest::newRow("trailing dot") << u"inbox."_s << true << u"Lists"_s << 1;
    QTest::newRow("slash") << u"a/b"_s << true << u"Lists"_s << 1;
    QTest::newRow("blanks only") << u"   "_s << true << u"Lists"_s << 1;
    QTest::newRow("empty") << QString() << true << u"Lists"_s << 1;
    // A dot is refused only at either end of the name; between other characters it is accepted.
    QTest::newRow("dot inside") << u"a.b"_s << false << u"a.b"_s << 0;
    // Trimming comes before storing: "  Mailing lists " loses its three outer blanks. By the same
    // rule "   " leaves nothing, which is why the blanks-only row is refused like the empty one.
    QTest::newRow("surrounding blanks trimmed") << u"  Mailing lists "_s << false << u"Mailing lists"_s << 0;
    QTest::newRow("unchanged") << u"Lists"_s << false << u"Lists"_s << 0;
}

void CollectionGeneralPageTest::nameCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, marked);
    QFETCH(QString, stored);
    QFETCH(int, reports);

    MessageBoxRecorder boxes;
    auto page = loadedPage(m_lists);
    auto *edit = page->findChild<QLineEdit *>(u"nameEdit"_s);
    QVERIFY(edit);
    QCOMPARE(edit->text(), u"Lists"_s);
    QVERIFY(!edit->isReadOnly());

    // QLineEdit emits textChanged only when the text really differs. In the "unchanged" row,
    // setting "Lists" over the loaded "Lists" would send nothing, so another text goes in first to
    // make each row a true edit.
    edit->setText(u"x"_s);
    edit->setText(typed);
    // Only the start of the style sheet is compared, which leaves the colour itself open. The tool
    // tip has to come and go together with the mark.
    QCOMPARE(page->styleSheet().startsWith(u"QLineEdit{ background-color:#"_s), marked);
    QCOMPARE(edit->toolTip().isEmpty(), !marked);

    Ombrel::Collection collection = m_lists;
    // A refused name does not stop save(). The collection keeps its old name, and the user is told
    // once, in an error box that quotes the name being kept.
    page->save(collection);
    QCOMPARE(collection.name(), stored);
    QCOMPARE(boxes.count(), reports);
    if (reports) {
        QCOMPARE(boxes.last().type, ZvMessageBox::Error);
        QVERIFY(boxes.last().text.contains(u"\"Lists\" is kept"_s));
    }
}

// A display name takes precedence over the folder's own name, both in the field and when saving.
// Renaming "Shown" to "Renamed" changes the attribute and leaves name() at "Lists".
void CollectionGeneralPageTest::nameGoesToDisplayName()
{
    Ombrel::Collection shown = m_lists;
    shown.attribute<Ombrel::EntityDisplayAttribute>(Ombrel::Collection::AddIfMissing)->setDisplayName(u"Shown"_s);
    auto page = loadedPage(shown);
    auto *edit = page->findChild<QLineEdit *>(u"nameEdit"_s);
    QCOMPARE(edit->text(), u"Shown"_s);
    edit->setText(u"Renamed"_s);
    page->save(shown);
    QCOMPARE(shown.attribute<Ombrel::EntityDisplayAttribute>()->displayName(), u"Renamed"_s);
    QCOMPARE(shown.name(), u"Lists"_s);
}

// Accounts follow looser rules than folders: ".Work." is stored as it is, though a leading or
// trailing dot is refused in nameCheck(). Blanks are still trimmed, and a name with nothing left
// keeps "Work" and is reported.
void CollectionGeneralPageTest::accountRename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("reports");

    QTest::newRow("new name") << u" New Work "_s << u"New Work"_s << 0;
    QTest::newRow("dots are fine for an account") << u".Work."_s << u".Work."_s << 0;
    QTest::newRow("empty keeps the old name") << QString() << u"Work"_s << 1;
    QTest::newRow("blanks keep the old name") << u"  "_s << u"Work"_s << 1;
}

// An account's name lives in two places, the top collection and the agent instance. Both have to
// agree after save(), also when the new name was refused.
void CollectionGeneralPageTest::accountRename()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, reports);

    MessageBoxRecorder boxes;
    auto page = loadedPage(m_imapTop);
    auto *edit = page->findChild<QLineEdit *>(u"nameEdit"_s);
    QVERIFY(edit);
    edit->setText(typed);
    Ombrel::Collection collection = m_imapTop;
    page->save(collection);
    QCOMPARE(collection.name(), stored);
    QCOMPARE(Ombrel::AgentManager::self()->instance(imapResource).name(), stored);
    QCOMPARE(boxes.count(), reports);
}

// Three outcomes are covered: an editable field, a read-only one, and none. For rows with shown
// set to false the readOnly column is not read, because the test returns early.
void CollectionGeneralPageTest::nameRow_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("plain folder") << u"lists"_s << true << false;
    QTest::newRow("default inbox has none") << u"inbox"_s << false << false;
    QTest::newRow("folder without rights has none") << u"shared"_s << false << false;
    QTest::newRow("mbox account counts as inbox: shown read-only") << u"mbox"_s << true << true;
    QTest::newRow("maildir account") << u"localtop"_s << true << false;
}

void CollectionGeneralPageTest::nameRow()
{
    QFETCH(QString, folder);
    QFETCH(bool, shown);
    QFETCH(bool, readOnly);

    const QHash<QString, Ombrel::Collection> folders = {
        {u"lists"_s, m_lists}, {u"inbox"_s, m_inbox}, {u"shared"_s, m_shared}, {u"mbox"_s, m_mboxTop}, {u"localtop"_s, m_localTop}};
    const Ombrel::Collection original = folders.value(folder);
    auto page = loadedPage(original);
    auto *edit = page->findChild<QLineEdit *>(u"nameEdit"_s);
    // Compares presence with the expectation first, so an unexpected field fails as well as a
    // missing one. Only then may a missing field end the test.
    QCOMPARE(edit != nullptr, shown);
    if (!edit) {
        return;
    }
    QCOMPARE(edit->text(), original.name());
    QCOMPARE(edit->isReadOnly(), readOnly);

    MessageBoxRecorder boxes;
    // Read-only stops the user but not setText(), so the field does hold "Changed" in the mbox
    // row. This shows that save() itself leaves the name alone, without relying on the field's
    // text being the old one.
    edit->setText(u"Changed"_s);
    Ombrel::Collection collection = original;
    page->save(collection);
    QCOMPARE(collection.name(), readOnly ? original.name() : u"Changed"_s);
    QCOMPARE(boxes.count(), 0);
}

// Support is not switched on here, and init() has just reset Kernel.
void CollectionGeneralPageTest::noAnnotationSupport()
{
    // Without support the rows are missing, and an empty annotations
    // attribute is the only thing that goes.
    Ombrel::Collection withEmpty = withAnnotations(m_projects, {});
    auto page = loadedPage(withEmpty);
    QVERIFY(!page->findChild<QComboBox *>(u"contentsTypeComboBox"_s));
    QVERIFY(!page->findChild<QComboBox *>(u"incidencesForComboBox"_s));
    QVERIFY(!page->findChild<QCheckBox *>(u"sharedSeenCheckBox"_s));
    page->save(withEmpty);
    QVERIFY(!withEmpty.hasAttribute<Ombrel::CollectionAnnotationsAttribute>());

    // Here the annotations are not empty, so they must come through load() and save() unchanged
    // even though no control shows them. The store is asked as well: its copy must not have gained
    // an icon through a display attribute.
    Ombrel::Collection calendar = m_calendar;
    auto calendarPage = loadedPage(calendar);
    calendarPage->save(calendar);
    QCOMPARE(annotationsOf(calendar), annotationsOf(m_calendar));
    QVERIFY(!Ombrel::Store::instance()->collection(m_calendar.id()).hasAttribute<Ombrel::EntityDisplayAttribute>());
}

void CollectionGeneralPageTest::groupwareFolder()
{
    // Must come before loadedPage(), since the rows are expected to be there as soon as the page
    // has loaded.
    Kernel::self()->imapResourceManager()->setAnnotationSupport(imapResource, true);
    auto page = loadedPage(m_calendar);
    auto *contents = page->findChild<QComboBox *>(u"contentsTypeComboBox"_s);
    auto *incidences = page->findChild<QComboBox *>(u"incidencesForComboBox"_s);
    auto *sharedSeen = page->findChild<QCheckBox *>(u"sharedSeenCheckBox"_s);
    QVERIFY(contents && incidences && sharedSeen);
    QCOMPARE(contents->currentText(), u"Calendar"_s);
    QVERIFY(contents->isEnabled());
    QCOMPARE(incidences->currentIndex(), int(CollectionTypeUtil::IncForAdmins));
    QVERIFY(sharedSeen->isChecked());

    // The two values move away from what was loaded, "admins" to "readers" and "true" to "false",
    // so the comparison cannot pass on annotations that were merely left alone. The folder type is
    // not touched and must stay "event".
    incidences->setCurrentIndex(CollectionTypeUtil::IncForReaders);
    sharedSeen->setChecked(false);
    Ombrel::Collection collection = m_calendar;
    page->save(collection);
    const QMap<QByteArray, QByteArray> expected = {{CollectionTypeUtil::kolabFolderType(), "event"_ba},
                                                   {CollectionTypeUtil::kolabIncidencesFor(), "readers"_ba},
                                                   {CollectionTypeUtil::kolabSharedSeen(), "false"_ba}};
    QCOMPARE(annotationsOf(collection), expected);
    QCOMPARE(collection.attribute<Ombrel::EntityDisplayAttribute>()->iconName(), u"view-calendar"_s);

    // The job stores the folder as it was when the type was chosen: with
    // the icon, before the annotations.
    auto *job = page->findChild<Ombrel::CollectionModifyJob *>();
    // The job is found as a child of the page. Its result arrives through the event loop and
    // wait() only counts signals that come in while it runs, so the spy is attached straight away,
    // before any events are handled.
    QVERIFY(job);
    QSignalSpy done(job, &ZvJob::result);
    QVERIFY(done.wait());
    QCOMPARE(Ombrel::Store::instance()->collection(m_calendar.id()).attribute<Ombrel::EntityDisplayAttribute>()->iconName(),
             u"view-calendar"_s);

    // An account's top folder has the rows, but its type cannot change; a
    // mail folder has no incidences row.
    auto top = loadedPage(m_imapTop);
    QVERIFY(!top->findChild<QComboBox *>(u"contentsTypeComboBox"_s)->isEnabled());
    QVERIFY(!top->findChild<QComboBox *>(u"incidencesForComboBox"_s));
    QVERIFY(!top->findChild<QCheckBox *>(u"sharedSeenCheckBox"_s)->isChecked());
}

// The folder starts out as a calendar. Leaving that type for another groupware type warns once,
// going to mail does not, and the incidences row stays enabled for tasks but not for contacts or
// mail.
void CollectionGeneralPageTest::contentTypeChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("incidencesEnabled");
    QTest::addColumn<QByteArray>("storedType");

    QTest::newRow("tasks warns") << u"Tasks"_s << 1 << true << "task"_ba;
    QTest::newRow("contacts warns") << u"Contacts"_s << 1 << false << "contact"_ba;
    QTest::newRow("mail is silent") << u"Mail"_s << 0 << false << "mail"_ba;
}

void CollectionGeneralPageTest::contentTypeChoice()
{
    QFETCH(QString, chosen);
    QFETCH(int, boxes);
    QFETCH(bool, incidencesEnabled);
    QFETCH(QByteArray, storedType);

    Kernel::self()->imapResourceManager()->setAnnotationSupport(imapResource, true);
    MessageBoxRecorder recorder;
    auto page = loadedPage(m_calendar);
    auto *contents = page->findChild<QComboBox *>(u"contentsTypeComboBox"_s);
    const int index = contents->findText(chosen);
    QVERIFY(index >= 0);
    contents->setCurrentIndex(index);
    // QComboBox emits activated() only when the user picks an entry, not on setCurrentIndex(). The
    // signal is sent by hand to stand for that choice; without it a handler of activated() would
    // not run.
    Q_EMIT contents->activated(index);
    QCOMPARE(recorder.count(), boxes);
    if (boxes) {
        QVERIFY(recorder.last().text.startsWith(u"You have configured this folder to contain groupware information."_s));
        QVERIFY(recorder.last().title.isEmpty());
        QVERIFY(recorder.last().dontAskAgainName.isEmpty());
    }
    QCOMPARE(page->findChild<QComboBox *>(u"incidencesForComboBox"_s)->isEnabled(), incidencesEnabled);

    Ombrel::Collection collection = m_calendar;
    page->save(collection);
    QCOMPARE(annotationsOf(collection).value(CollectionTypeUtil::kolabFolderType()), storedType);
    // A disabled incidences row keeps the stored value.
    QCOMPARE(annotationsOf(collection).value(CollectionTypeUtil::kolabIncidencesFor()), "admins"_ba);
}

// Saving the page starts a job even though no type was chosen, and an error of that job must reach
// the user.
void CollectionGeneralPageTest::contentTypeJobFailure()
{
    Kernel::self()->imapResourceManager()->setAnnotationSupport(imapResource, true);
    MessageBoxRecorder boxes;
    // Has to be set before save(), because it applies to the next job of this kind.
    Ombrel::Store::instance()->failNextJob("CollectionModifyJob", Ombrel::Job::Unknown, u"server said no"_s);
    auto page = loadedPage(m_projects);
    Ombrel::Collection collection = m_projects;
    page->save(collection);
    auto *job = page->findChild<Ombrel::CollectionModifyJob *>();
    QVERIFY(job);
    // The failure arrives some time after save() has returned, so the count is polled while events
    // are handled. A plain comparison here could run too early.
    QTRY_COMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().type, ZvMessageBox::Error);
    QVERIFY(boxes.last().text.contains(u"server said no"_s));
    // The box belongs to the page that started the job, not to some other window.
    QCOMPARE(boxes.last().parent, page.get());
}

void CollectionGeneralPageTest::generalWidgetLoad()
{
    {
        // The settings are written to the folder's own group before the widget loads, and the
        // group object is gone by then. The four values are chosen so that a widget that ignored
        // them would show something else.
        ZvConfigGroup group(m_host->config(), FolderSettings::configGroupName(m_lists));
        group.writeEntry(u"UseDefaultIdentity"_s, false);
        group.writeEntry(u"Identity"_s, m_otherIdentity);
        group.writeEntry(u"PutRepliesInSameFolder"_s, true);
        group.writeEntry(u"HideInSelectionDialog"_s, true);
    }
    Ombrel::Collection ignored = m_lists;
    // The attribute and the check box have opposite senses: ignoring new mail is true when
    // "notify" is unchecked.
    ignored.attribute<Ombrel::NewMailNotifierAttribute>(Ombrel::Collection::AddIfMissing)->setIgnoreNewMail(true);

    CollectionGeneralWidget widget;
    widget.load(ignored);
    QVERIFY(!widget.findChild<QCheckBox *>(u"notifyOnNewMailCheckBox"_s)->isChecked());
    QVERIFY(widget.findChild<QCheckBox *>(u"keepRepliesInSameFolderCheckBox"_s)->isChecked());
    QVERIFY(widget.findChild<QCheckBox *>(u"hideInSelectionDialogCheckBox"_s)->isChecked());
    QVERIFY(!widget.findChild<QCheckBox *>(u"useDefaultIdentityCheckBox"_s)->isChecked());
    auto *combo = widget.findChild<ZvIdentityManagementWidgets::IdentityCombo *>(u"identityComboBox"_s);
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->currentIdentity(), m_otherIdentity);
}

// Saves twice, first with values that differ from the defaults and then partly back, to see both
// that settings are written and that they are taken back.
void CollectionGeneralPageTest::generalWidgetSave()
{
    CollectionGeneralWidget widget;
    // Nothing is stored for this folder yet, so the two checks after this line show the defaults:
    // new mail is acted on and the default identity is used.
    widget.load(m_lists);
    QVERIFY(widget.findChild<QCheckBox *>(u"notifyOnNewMailCheckBox"_s)->isChecked());
    QVERIFY(widget.findChild<QCheckBox *>(u"useDefaultIdentityCheckBox"_s)->isChecked());

    widget.findChild<QCheckBox *>(u"notifyOnNewMailCheckBox"_s)->setChecked(false);
    widget.findChild<QCheckBox *>(u"keepRepliesInSameFolderCheckBox"_s)->setChecked(true);
    widget.findChild<QCheckBox *>(u"hideInSelectionDialogCheckBox"_s)->setChecked(true);
    widget.findChild<QCheckBox *>(u"useDefaultIdentityCheckBox"_s)->setChecked(false);
    widget.findChild<ZvIdentityManagementWidgets::IdentityCombo *>()->setCurrentIdentity(m_otherIdentity);

    Ombrel::Collection collection = m_lists;
    widget.save(collection);
    QVERIFY(collection.attribute<Ombrel::NewMailNotifierAttribute>()->ignoreNewMail());
    m_host->reloadConfig();
    // The whole file is compared, so a stray key or group fails the test just as a missing one
    // does.
    QCOMPARE(fileContent(m_host->configFilePath()), expectedConfig(u"generalwidget-own-identity.rc"_s, m_lists));

    // Checking "Act on new mail" again takes the attribute away.
    widget.load(collection);
    widget.findChild<QCheckBox *>(u"notifyOnNewMailCheckBox"_s)->setChecked(true);
    widget.findChild<QCheckBox *>(u"useDefaultIdentityCheckBox"_s)->setChecked(true);
    widget.findChild<QCheckBox *>(u"hideInSelectionDialogCheckBox"_s)->setChecked(false);
    widget.save(collection);
    QVERIFY(!collection.hasAttribute<Ombrel::NewMailNotifierAttribute>());
    m_host->reloadConfig();
    QCOMPARE(fileContent(m_host->configFilePath()), expectedConfig(u"generalwidget-default-identity.rc"_s, m_lists));
}

// save() must find the folder's settings from the collection it is given and not depend on an
// earlier load().
void CollectionGeneralPageTest::generalWidgetSaveWithoutLoad()
{
    CollectionGeneralWidget widget;
    widget.findChild<QCheckBox *>(u"hideInSelectionDialogCheckBox"_s)->setChecked(true);
    Ombrel::Collection collection = m_lists;
    widget.save(collection);
    QVERIFY(FolderSettings::forCollection(m_lists, false)->hideInSelectionDialog());
}

void CollectionGeneralPageTest::defaultIdentity()
{
    CollectionGeneralWidget widget;
    widget.load(m_lists);
    auto *useDefault = widget.findChild<QCheckBox *>(u"useDefaultIdentityCheckBox"_s);
    auto *combo = widget.findChild<ZvIdentityManagementWidgets::IdentityCombo *>();
    QVERIFY(!combo->isEnabled());
    // While the default is in use the combo is disabled but not blank: it shows the identity the
    // folder falls back to.
    QCOMPARE(combo->currentIdentity(), FolderSettings::forCollection(m_lists, false)->fallBackIdentity());

    useDefault->setChecked(false);
    QVERIFY(combo->isEnabled());
    combo->setCurrentIdentity(m_otherIdentity);
    // Checking the box again must also reset the combo. Otherwise it would stay disabled on the
    // second identity, showing one that is not in use.
    useDefault->setChecked(true);
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->currentIdentity(), m_host->identities()->defaultIdentity().uoid());
}

// The stored setting is on, but replies cannot be kept in a folder where items cannot be created.
// The box therefore shows as off and cannot be switched on.
void CollectionGeneralPageTest::keepRepliesNeedsRights()
{
    {
        ZvConfigGroup group(m_host->config(), FolderSettings::configGroupName(m_archive));
        group.writeEntry(u"PutRepliesInSameFolder"_s, true);
    }
    CollectionGeneralWidget widget;
    widget.load(m_archive);
    auto *keep = widget.findChild<QCheckBox *>(u"keepRepliesInSameFolderCheckBox"_s);
    QVERIFY(!keep->isChecked());
    QVERIFY(!keep->isEnabled());
}

void CollectionGeneralPageTest::picture()
{
    Kernel::self()->imapResourceManager()->setAnnotationSupport(imapResource, true);
    auto page = loadedPage(m_calendar);
    // A leading dot is a refused name, so the picture and the readability check cover the marked
    // field as well. Annotation support is on to have the additional rows in view.
    page->findChild<QLineEdit *>(u"nameEdit"_s)->setText(u".hidden"_s);
    page->resize(520, 320);
    QVERIFY(page->grab().save(u"collectiongeneralpage.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(page.get());
    QCOMPARE(page->objectName(), u"Travik::CollectionGeneralPage"_s);
    QCOMPARE(page->pageTitle(), u"General"_s);
}

// Every control the page shows for a folder of any kind has a name of its
// own for a screen reader.
void CollectionGeneralPageTest::controlsNamed_data()
{
    // The strings are keys into the map in controlsNamed(). value() answers an unknown key with a
    // default-made collection, so a misspelt row would test the wrong thing instead of failing on
    // the lookup.
    QTest::addColumn<QString>("folder");
    QTest::newRow("groupware folder of an account with annotations") << u"calendar"_s;
    QTest::newRow("folder of an account without annotations") << u"projects"_s;
    QTest::newRow("account's top folder") << u"local top"_s;
    QTest::newRow("inbox") << u"inbox"_s;
    QTest::newRow("read-only folder") << u"shared"_s;
}

void CollectionGeneralPageTest::controlsNamed()
{
    QFETCH(QString, folder);
    // Calendar and Projects share one account, so this switch, not the folder, decides which of
    // them is shown with annotation rows.
    Kernel::self()->imapResourceManager()->setAnnotationSupport(imapResource, folder == u"calendar"_s);
    const QMap<QString, Ombrel::Collection> folders{{u"calendar"_s, m_calendar},
                                                    {u"projects"_s, m_projects},
                                                    {u"local top"_s, m_localTop},
                                                    {u"inbox"_s, m_inbox},
                                                    {u"shared"_s, m_shared}};
    auto page = loadedPage(folders.value(folder));
    TRAVIK_VERIFY_CONTROLS_NAMED(page.get());
}

TRAVIK_TEST_MAIN(CollectionGeneralPageTest)
#include "collectiongeneralpagetest.moc"
