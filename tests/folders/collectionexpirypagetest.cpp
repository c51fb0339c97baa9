// The expiry page and its widget: loading and saving a folder's expiry
// settings, expiring at once, and a move without a usable destination,
// which must never become a deletion.

#include "folders/collectionexpirypage.h"
#include "folders/collectionexpirywidget.h"
#include "folders/expirecollectionattribute.h"
#include "folders/folderrequester.h"
#include "folders/jobscheduler.h"
#include "kernel/util.h"

#include "ombrel/collectionjobs.h"
#include "ombrel/job.h"
#include "ombrel/messageflags.h"
#include "ombrel/store.h"
#include "zvmime/message.h"

#include "support/accessiblenames.h"
#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"
#include "support/textfit.h"
#include "support/testhost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <optional>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Typed as qint64 so that days * Day in messageDaysOld is computed in 64 bits, whatever number of
// days a test asks for.
constexpr qint64 Day = 86400;

// What a folder stores before the page sees it.
struct Stored {
    // The tables below fill this struct by position, so the order of the fields is part of its
    // use: Stored{true, 7, 1, 0, 0, true, true} is on, read age 7 with unit 1, unread age 0 with
    // unit 0, move, to the archive. A new field belongs at the end, or those rows change their
    // meaning.
    bool on = true;
    int readAge = 0;
    // The units are plain ints so that rows can give bare numbers; seed() casts them to the
    // attribute's enum.
    int readUnits = ExpireCollectionAttribute::UnitsNever;
    int unreadAge = 0;
    int unreadUnits = ExpireCollectionAttribute::UnitsNever;
    bool move = false;
    // A flag instead of a folder id, because Qt Test builds the data tables before init() runs for
    // a row, and the archive folder is created only in init(). seed() turns the flag into the real
    // id.
    bool destinationIsArchive = false;
    bool invalidDate = false;
};

// Builds a message whose age lies only in its Date header: messageDaysOld(20) is dated 20 * 86400
// = 1728000 seconds before now. The empty line after the headers separates them from the body.
Ombrel::MessagePtr messageDaysOld(int days)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent("From: someone@example.org\nSubject: old\nDate: "
                        + QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - days * Day, Qt::UTC).toString(Qt::RFC2822Date).toLatin1()
                        + "\n\nbody\n");
    message->parse();
    return message;
}

template<typename T>
T *child(QWidget &parent, const QString &name)
{
    return parent.findChild<T *>(name);
}
}

// The macro specialises a Qt template and therefore has to stand at global scope, outside the
// unnamed namespace that holds the struct.
Q_DECLARE_METATYPE(Stored)

class CollectionExpiryPageTest : public QObject
{
    Q_OBJECT

private:
    // Points to the shared store instance, which the test does not own. The instance outlives a
    // single test, so init() resets it to keep folders and items of one row out of the next.
    Ombrel::Store *store = nullptr;
    Ombrel::Collection top;
    Ombrel::Collection archive;
    Ombrel::Collection inbox;
    std::unique_ptr<TravikTest::TestHost> host;
    std::unique_ptr<JobScheduler> scheduler;

    // Creates the folder under test along with the host and scheduler that expiry tasks run
    // through. It relies on init() having made the top folder and the archive. Passing nullopt
    // leaves the folder without any expiry attribute, which is a different case from an attribute
    // that is switched off.
    void seed(const std::optional<Stored> &stored)
    {
        Ombrel::Collection folder;
        folder.setParentCollection(top);
        folder.setName(u"Eingang ✉"_s);
        folder.setContentMimeTypes(Ombrel::Store::defaultMailMimeTypes());
        folder.setRights(Ombrel::Collection::AllRights);
        if (stored) {
            auto *attribute = folder.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing);
            attribute->setAutoExpire(stored->on);
            attribute->setReadExpireAge(stored->readAge);
            attribute->setReadExpireUnits(ExpireCollectionAttribute::ExpireUnits(stored->readUnits));
            attribute->setUnreadExpireAge(stored->unreadAge);
            attribute->setUnreadExpireUnits(ExpireCollectionAttribute::ExpireUnits(stored->unreadUnits));
            attribute->setExpireAction(stored->move ? ExpireCollectionAttribute::ActionMove : ExpireCollectionAttribute::ActionDelete);
            // -1 stands for no destination, and the tests expect the same value back when none has
            // been stored.
            attribute->setExpireToFolderId(stored->destinationIsArchive ? archive.id() : -1);
            // The attribute keeps the opposite of the check box: invalidDate = true is stored as
            // expireMessagesWithValidDate = false. The checks in load() and pageSave() depend on
            // this inversion.
            attribute->setExpireMessagesWithValidDate(!stored->invalidDate);
        }
        inbox = store->addCollection(folder);
        host = std::make_unique<TravikTest::TestHost>();
        scheduler = std::make_unique<JobScheduler>();
        // The host receives a plain pointer while the unique_ptr member keeps ownership, so the
        // scheduler has to stay alive as long as tasks are given to it through the host.
        host->setJobScheduler(scheduler.get());
    }

    // The folder as the storage service holds it now, and its attribute.
    Ombrel::Collection stored;
    // Fetches the folder anew on every call, so a check sees what was really stored and not a
    // test's local copy. The folder is kept in a member because the returned pointer belongs to
    // it; the next call replaces that member, so do not hold on to an earlier result. Null means
    // that the folder has no expiry attribute.
    const ExpireCollectionAttribute *storedAttribute()
    {
        stored = store->collection(inbox.id());
        return stored.attribute<ExpireCollectionAttribute>();
    }

private Q_SLOTS:
    void init()
    {
        store = Ombrel::Store::instance();
        store->reset();
        top = store->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        archive = store->addCollection(top, u"Archiv"_s);
    }

    void cleanup()
    {
        // Taken down in the reverse order of seed(). Tests that never call seed() get here too,
        // and resetting an empty pointer does nothing.
        scheduler.reset();
        host.reset();
    }

    // What the widget shows for what the folder stores.
    void load_data()
    {
        QTest::addColumn<std::optional<Stored>>("stored");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("invalidDate");
        QTest::addColumn<bool>("choicesEnabled");
        QTest::addColumn<qint64>("destination");
        QTest::newRow("nothing stored") << std::optional<Stored>() << 0 << 0 << true << false << false << qint64(-1);
        // Ages are shown in days whatever unit was stored, so 2 weeks appear as 2 * 7 = 14.
        QTest::newRow("two weeks for read messages")
            << std::optional<Stored>(Stored{true, 2, ExpireCollectionAttribute::UnitsWeeks}) << 14 << 0 << true << false << true << qint64(-1);
        // The stored ages 3 and 4 are expected to show as 0: with expiry off the page looks the
        // same as for a folder that stores nothing.
        QTest::newRow("expiry switched off") << std::optional<Stored>(Stored{false, 3, 1, 4, 1}) << 0 << 0 << true << false << false
                                             << qint64(-1);
        // The -2 is a placeholder for the archive's id, which is not known yet while this table is
        // built; load() replaces it.
        QTest::newRow("moving to the archive") << std::optional<Stored>(Stored{true, 0, 0, 30, 1, true, true, true}) << 0 << 30 << false
                                               << true << true << qint64(-2);
    }

    void load()
    {
        QFETCH(std::optional<Stored>, stored);
        QFETCH(int, read);
        QFETCH(int, unread);
        QFETCH(bool, deleting);
        QFETCH(bool, invalidDate);
        QFETCH(bool, choicesEnabled);
        QFETCH(qint64, destination);
        seed(stored);
        CollectionExpiryPage page;
        QCOMPARE(page.pageTitle(), u"Expiry"_s);
        QCOMPARE(page.objectName(), u"Travik::CollectionExpiryPage"_s);
        page.load(store->collection(inbox.id()));
        QCOMPARE(child<QSpinBox>(page, u"expireReadAge"_s)->value(), read);
        QCOMPARE(child<QSpinBox>(page, u"expireUnreadAge"_s)->value(), unread);
        QCOMPARE(child<QRadioButton>(page, u"expireDelete"_s)->isChecked(), deleting);
        QCOMPARE(child<QRadioButton>(page, u"expireMove"_s)->isChecked(), !deleting);
        QCOMPARE(child<QCheckBox>(page, u"expireInvalidDate"_s)->isChecked(), invalidDate);
        QCOMPARE(child<QRadioButton>(page, u"expireMove"_s)->isEnabled(), choicesEnabled);
        QCOMPARE(child<QPushButton>(page, u"expireNow"_s)->isEnabled(), choicesEnabled);
        // The requester needs both conditions: some age has to be set, and moving has to be the
        // chosen action. In the two weeks row the choices are enabled, yet the requester stays
        // disabled because that row deletes.
        QCOMPARE(child<FolderRequester>(page, u"expireDestination"_s)->isEnabled(), choicesEnabled && !deleting);
        QCOMPARE(child<FolderRequester>(page, u"expireDestination"_s)->collection().id(), destination == -2 ? archive.id() : destination);
        if (read == 0) {
            QCOMPARE(child<QSpinBox>(page, u"expireReadAge"_s)->text(), u"Never"_s);
        }
    }

    // Saving without a change writes nothing; after one, the page writes the
    // attribute into the dialog's folder (ages in days) and expires at once.
    void pageSave()
    {
        // Weeks are stored on purpose. The page writes days, so a unit that is still weeks after
        // save() proves that nothing was written.
        seed(Stored{true, 2, ExpireCollectionAttribute::UnitsWeeks});
        // Read and 20 days old, so it is past the limit of 14 days and has to go once the page
        // really expires the folder.
        const Ombrel::Item old = store->addItem(inbox, messageDaysOld(20), {QByteArray(Ombrel::MessageFlags::Seen)});
        CollectionExpiryPage page;
        page.load(store->collection(inbox.id()));
        Ombrel::Collection untouched = store->collection(inbox.id());
        page.save(untouched);
        QCOMPARE(untouched.attribute<ExpireCollectionAttribute>()->readExpireUnits(), ExpireCollectionAttribute::UnitsWeeks);
        // The queue and the current job are checked together, so that neither a waiting nor a
        // running task goes unnoticed.
        QCOMPARE(scheduler->queuedTaskCount(), 0);
        QVERIFY(!scheduler->currentJob());

        // Changes something other than the ages, to show that any such edit makes the page write
        // all of its settings, with the 2 weeks turned into 14 days.
        child<QCheckBox>(page, u"expireInvalidDate"_s)->setChecked(true);
        Ombrel::Collection changed = store->collection(inbox.id());
        page.save(changed);
        const auto *attribute = changed.attribute<ExpireCollectionAttribute>();
        QCOMPARE(attribute->readExpireAge(), 14);
        QCOMPARE(attribute->readExpireUnits(), ExpireCollectionAttribute::UnitsDays);
        QCOMPARE(attribute->unreadExpireUnits(), ExpireCollectionAttribute::UnitsNever);
        QVERIFY(!attribute->expireMessagesWithValidDate());
        QVERIFY(attribute->isAutoExpire());
        QCOMPARE(attribute->expireAction(), ExpireCollectionAttribute::ActionDelete);
        // The expiry runs through the event loop after save() has returned, so its effect has to
        // be waited for.
        QTRY_VERIFY(!store->hasItem(old.id()));
        // The page stored its settings before it expired by them.
        QCOMPARE(storedAttribute()->readExpireUnits(), ExpireCollectionAttribute::UnitsDays);
        // Saved once: a second save has nothing to write.
        Ombrel::Collection again = store->collection(inbox.id());
        // Without the attribute in this local copy, a second write would show at once, because
        // save() would have to add it again.
        again.removeAttribute<ExpireCollectionAttribute>();
        page.save(again);
        QVERIFY(!again.hasAttribute<ExpireCollectionAttribute>());
    }

    // The button stores the folder first and then expires it.
    void saveAndExpireNow()
    {
        seed(std::nullopt);
        // Neither message carries the Seen flag, so the unread age decides. With a limit of 5
        // days, the one of 10 days goes and the one of 1 day stays.
        const Ombrel::Item old = store->addItem(inbox, messageDaysOld(10));
        const Ombrel::Item fresh = store->addItem(inbox, messageDaysOld(1));
        CollectionExpiryPage page;
        page.load(store->collection(inbox.id()));
        child<QSpinBox>(page, u"expireUnreadAge"_s)->setValue(5);
        QVERIFY(child<QPushButton>(page, u"expireNow"_s)->isEnabled());
        QTest::mouseClick(child<QPushButton>(page, u"expireNow"_s), Qt::LeftButton);
        // The folder starts with no attribute, so a pointer that is no longer null shows that the
        // store job has finished. The checks below may dereference it only after this wait.
        QTRY_VERIFY(storedAttribute());
        QCOMPARE(storedAttribute()->unreadExpireAge(), 5);
        QCOMPARE(storedAttribute()->unreadExpireUnits(), ExpireCollectionAttribute::UnitsDays);
        QCOMPARE(storedAttribute()->readExpireUnits(), ExpireCollectionAttribute::UnitsNever);
        QVERIFY(storedAttribute()->isAutoExpire());
        QTRY_VERIFY(!store->hasItem(old.id()));
        // Checked only after the old message is gone, when the expiry has demonstrably been at
        // work; earlier, the fresh message would be there in any case.
        QVERIFY(store->hasItem(fresh.id()));
    }

    // An expiry task for the folder waits in the scheduler (as the periodic
    // expiry of all folders queues them) when the user changes the unread
    // age and presses OK: the expiry that OK asks for runs by the new
    // settings, not by those the waiting task was queued with.
    void okWhileAnExpiryWaits_data()
    {
        QTest::addColumn<int>("storedUnreadDays");
        QTest::addColumn<int>("chosenUnreadDays"); // 0: "Never"
        QTest::addColumn<bool>("expired");
        // The test message is 30 days old and unread, so in each row the stored and the chosen age
        // give opposite results. In the second row, 7 days would delete it and 60 would keep it;
        // in the third, 60 would keep it and 7 deletes it.
        QTest::newRow("unread switched to never") << 7 << 0 << false;
        QTest::newRow("unread age raised") << 7 << 60 << false;
        QTest::newRow("unread age lowered") << 60 << 7 << true;
    }

    void okWhileAnExpiryWaits()
    {
        QFETCH(int, storedUnreadDays);
        QFETCH(int, chosenUnreadDays);
        QFETCH(bool, expired);
        seed(Stored{true, 0, 0, storedUnreadDays, ExpireCollectionAttribute::UnitsDays});
        const Ombrel::Item old = store->addItem(inbox, messageDaysOld(30));
        // Queues a task while the old settings are still stored. No event loop runs before the
        // count is checked, so the task is still waiting when the page saves.
        Util::expireOldMessages(store->collection(inbox.id()), false);
        QCOMPARE(scheduler->queuedTaskCount(), 1);

        CollectionExpiryPage page;
        page.load(store->collection(inbox.id()));
        child<QSpinBox>(page, u"expireUnreadAge"_s)->setValue(chosenUnreadDays);
        // The folder dialog lets every page save into its folder, then stores it.
        Ombrel::Collection dialogFolder = store->collection(inbox.id());
        page.save(dialogFolder);
        // The job is neither started nor kept here; it gets its turn in the event loop that the
        // wait below spins. It comes after page.save(), so the expiry asked for by the page must
        // not run by what is stored at that moment.
        new Ombrel::CollectionModifyJob(dialogFolder);

        // Waits for the scheduler to become idle, not for a deletion, because in two of the rows
        // the message has to survive, and that can only be judged when no task is left.
        QTRY_VERIFY(scheduler->queuedTaskCount() == 0 && !scheduler->currentJob());
        QCOMPARE(store->hasItem(old.id()), !expired);
        QCOMPARE(storedAttribute()->unreadExpireAge(), chosenUnreadDays);
    }

    // Storing the folder fails: the user is told, and nothing is expired by
    // the settings that are still stored.
    void saveAndExpireNowFailure()
    {
        // The message is 10 days old: the stored 60 days would keep it, and the 5 days chosen
        // below would delete it. If it disappears, the unsaved settings were used.
        seed(Stored{true, 0, 0, 60, ExpireCollectionAttribute::UnitsDays});
        const Ombrel::Item old = store->addItem(inbox, messageDaysOld(10));
        CollectionExpiryPage page;
        page.load(store->collection(inbox.id()));
        child<QSpinBox>(page, u"expireUnreadAge"_s)->setValue(5);
        // Has to be set up before the click, since it applies to the next job of that name. Its
        // text is expected again at the end of the first line of the message box.
        store->failNextJob("CollectionModifyJob", Ombrel::Job::Unknown, u"disk full"_s);
        MessageBoxRecorder boxes;
        QTest::mouseClick(child<QPushButton>(page, u"expireNow"_s), Qt::LeftButton);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::Error);
        QCOMPARE(boxes.last().title, u"Saving Expiry Settings Failed"_s);
        QCOMPARE(boxes.last().text, u"The expiry settings of folder Eingang ✉ could not be saved: disk full\nNo messages were expired."_s);
        // Gives an expiry that was started by mistake the chance to show up before the checks that
        // there is none.
        QCoreApplication::processEvents();
        QVERIFY(!scheduler->currentJob());
        QCOMPARE(scheduler->queuedTaskCount(), 0);
        QVERIFY(store->hasItem(old.id()));
        QCOMPARE(storedAttribute()->unreadExpireAge(), 60);
    }

    // Moving without a usable destination: the user is told, nothing expires
    // now, and the folder keeps moving where it moved before or stops
    // expiring. It never becomes "delete permanently".
    void moveWithoutDestination_data()
    {
        QTest::addColumn<std::optional<Stored>>("stored");
        // A flag for the same reason as the archive's: the folder under test does not exist yet
        // when the rows are built.
        QTest::addColumn<bool>("chooseItself");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("keepsArchive");
        // Only rows that start from this value expect the archive to be kept. Starting from
        // deletion or from nothing there is no earlier destination to fall back on, so expiry is
        // switched off.
        const std::optional<Stored> movingToArchive(Stored{true, 7, 1, 0, 0, true, true});
        const std::optional<Stored> deleting(Stored{true, 7, 1});
        QTest::newRow("no folder, none stored") << std::optional<Stored>() << false << u"No Folder Selected"_s << false;
        QTest::newRow("no folder, deleting before") << deleting << false << u"No Folder Selected"_s << false;
        QTest::newRow("no folder, moving before") << movingToArchive << false << u"No Folder Selected"_s << true;
        QTest::newRow("the folder itself, none stored") << std::optional<Stored>() << true << u"Wrong Folder Selected"_s << false;
        QTest::newRow("the folder itself, moving before") << movingToArchive << true << u"Wrong Folder Selected"_s << true;
    }

    void moveWithoutDestination()
    {
        QFETCH(std::optional<Stored>, stored);
        QFETCH(bool, chooseItself);
        QFETCH(QString, title);
        QFETCH(bool, keepsArchive);
        seed(stored);
        // At 30 days it is far beyond the 3 days set below for read and unread messages, so any
        // expiry that ran would remove it.
        const Ombrel::Item old = store->addItem(inbox, messageDaysOld(30));
        CollectionExpiryWidget widget;
        // The widget is loaded with default settings and not with the folder's, so it has not been
        // told about the archive. The earlier destination can only come from the folder that is
        // passed to save().
        widget.load(CollectionExpirySettings());
        child<QSpinBox>(widget, u"expireReadAge"_s)->setValue(3);
        child<QSpinBox>(widget, u"expireUnreadAge"_s)->setValue(3);
        child<QRadioButton>(widget, u"expireMove"_s)->setChecked(true);
        child<FolderRequester>(widget, u"expireDestination"_s)->setCollection(chooseItself ? inbox : Ombrel::Collection(), false);

        MessageBoxRecorder boxes;
        Ombrel::Collection folder = store->collection(inbox.id());
        widget.save(folder, false, true);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::Error);
        QCOMPARE(boxes.last().title, title);
        QVERIFY(boxes.last().text.contains(keepsArchive ? u"still moved to the folder chosen before"_s : u"switched off"_s));

        const auto *attribute = folder.attribute<ExpireCollectionAttribute>();
        // QVERIFY leaves the test function when it fails, so the lines below do not dereference a
        // null pointer.
        QVERIFY(attribute);
        // The action stays on moving even where expiry is switched off. Were it stored as
        // deletion, switching expiry on again later would delete the messages the user wanted
        // moved.
        QCOMPARE(attribute->expireAction(), ExpireCollectionAttribute::ActionMove);
        QCOMPARE(attribute->isAutoExpire(), keepsArchive);
        QCOMPARE(attribute->expireToFolderId(), keepsArchive ? archive.id() : qint64(-1));
        // Only the destination is refused; the ages the user entered are written all the same.
        QCOMPARE(attribute->readExpireAge(), 3);
        QVERIFY(child<QRadioButton>(widget, u"expireMove"_s)->isChecked());
        if (keepsArchive) {
            // save() also puts the kept folder back into the requester, which held no folder or
            // the folder itself, so the widget shows what is now stored.
            QCOMPARE(child<FolderRequester>(widget, u"expireDestination"_s)->collection().id(), archive.id());
        }
        // No expiry was started by this save.
        QCoreApplication::processEvents();
        QVERIFY(!scheduler->currentJob());
        QVERIFY(store->hasItem(old.id()));
    }

    // A usable destination is stored; deleting keeps the stored destination.
    void destinationStored()
    {
        seed(Stored{true, 7, 1, 0, 0, true, true});
        // A second target besides the archive that seed() stored, so the checks can tell a newly
        // written destination from the old one.
        const Ombrel::Collection other = store->addCollection(top, u"Alt"_s);
        CollectionExpiryWidget widget;
        widget.load(CollectionExpirySettings());
        child<QSpinBox>(widget, u"expireReadAge"_s)->setValue(9);
        child<QRadioButton>(widget, u"expireMove"_s)->setChecked(true);
        child<FolderRequester>(widget, u"expireDestination"_s)->setCollection(other, false);
        MessageBoxRecorder boxes;
        Ombrel::Collection folder = store->collection(inbox.id());
        widget.save(folder, false, false);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(folder.attribute<ExpireCollectionAttribute>()->expireToFolderId(), other.id());

        child<QRadioButton>(widget, u"expireDelete"_s)->setChecked(true);
        // Saves into the same local folder again, so the destination to be kept is the one written
        // by the first save and not the archive.
        widget.save(folder, false, false);
        QCOMPARE(folder.attribute<ExpireCollectionAttribute>()->expireAction(), ExpireCollectionAttribute::ActionDelete);
        QCOMPARE(folder.attribute<ExpireCollectionAttribute>()->expireToFolderId(), other.id());
    }

    void canHandle_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("structural");
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<bool>("handled");
        QTest::newRow("mail folder") << int(Ombrel::Collection::AllRights) << false << false << true;
        // Expiry has to remove messages from the folder, so a folder without the right to do so is
        // not handled, although it holds mail.
        QTest::newRow("messages cannot be deleted") << int(Ombrel::Collection::ReadOnly) << false << false << false;
        QTest::newRow("structural folder") << int(Ombrel::Collection::AllRights) << true << false << false;
        QTest::newRow("virtual folder") << int(Ombrel::Collection::AllRights) << false << true << false;
    }

    void canHandle()
    {
        QFETCH(int, rights);
        QFETCH(bool, structural);
        QFETCH(bool, isVirtual);
        QFETCH(bool, handled);
        seed(std::nullopt);
        Ombrel::Collection folder = store->collection(inbox.id());
        // These changes are made to a local copy and are not stored; canHandle() judges the folder
        // object it is given.
        folder.setRights(Ombrel::Collection::Rights(rights));
        if (structural) {
            // A folder without content types can hold no messages; this is how the test makes a
            // structural folder.
            folder.setContentMimeTypes({});
        }
        folder.setVirtual(isVirtual);
        QCOMPARE(CollectionExpiryWidget::canHandle(folder), handled);
        // The page has to give the same answer as the widget's static check, so the two cannot
        // drift apart unnoticed.
        QCOMPARE(CollectionExpiryPage().canHandle(folder), handled);
    }

    // "Never" for 0, the unit after the number, nothing beyond 999999.
    void daysSpinBox()
    {
        CollectionExpiryWidget widget;
        auto *box = child<QSpinBox>(widget, u"expireReadAge"_s);
        QCOMPARE(box->text(), u"Never"_s);
        box->setValue(1);
        QCOMPARE(box->text(), u"1 day"_s);
        box->setValue(12);
        QCOMPARE(box->text(), u"12 days"_s);
        // A spin box limits a value to its range and does not reject it, so 5000000 ends up as
        // 999999. This also leaves the box far from 0 for the check of the typed text below.
        box->setValue(5000000);
        QCOMPARE(box->value(), 999999);
        // The special text is valid input and reads as 0.
        QString never = u"Never"_s;
        int position = 0;
        // validate() is protected in QSpinBox but public in QAbstractSpinBox, hence the cast. The
        // call is virtual, so the box's own version still runs. It takes both arguments by
        // reference, which is why they are named variables.
        QCOMPARE(static_cast<QAbstractSpinBox *>(box)->validate(never, position), QValidator::Acceptable);
        box->findChild<QLineEdit *>()->setText(never);
        // Makes the box read the typed text at once, as it would when the user leaves the field.
        // The value was 999999 before, so the 0 can only come from the word.
        box->interpretText();
        QCOMPARE(box->value(), 0);
        QCOMPARE(box->text(), u"Never"_s);
    }

    void picture()
    {
        seed(Stored{true, 0, 0, 30, 1, true, true, true});
        CollectionExpiryPage page;
        page.load(store->collection(inbox.id()));
        page.resize(520, 260);
        // The requester looks the stored destination up before it shows it.
        QTRY_VERIFY(child<FolderRequester>(page, u"expireDestination"_s)->findChild<QLineEdit *>()->text().contains(u"Archiv"_s));
        // The image goes into the current working directory and is not compared with anything; the
        // test fails only if it cannot be written.
        QVERIFY(page.grab().save(u"collectionexpirypage.png"_s));
        TRAVIK_VERIFY_TEXTS_READABLE(&page);
    }

    // Every control of the page has a name of its own for a screen reader,
    // with expiry off and on.
    void controlsNamed_data()
    {
        QTest::addColumn<bool>("expiring");
        QTest::newRow("no expiry") << false;
        QTest::newRow("moving old messages") << true;
    }
    void controlsNamed()
    {
        QFETCH(bool, expiring);
        if (expiring) {
            // The same settings as the archive row of load(), where the choices and the
            // destination requester are all enabled.
            seed(Stored{true, 0, 0, 30, 1, true, true, true});
        }
        CollectionExpiryPage page;
        page.load(store->collection(inbox.id()));
        TRAVIK_VERIFY_CONTROLS_NAMED(&page);
    }
};

TRAVIK_TEST_MAIN(CollectionExpiryPageTest)

#include "collectionexpirypagetest.moc"
