#include "folders/expirecollectionattribute.h"
#include "folders/expirejob.h"
#include "folders/expirejob_p.h"
#include "folders/jobscheduler.h"
#include "folders/scheduledexpiretask.h"

#include "halvex/broadcaststatus.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/itemjobs.h"
#include "ombrel/job.h"
#include "ombrel/messageflags.h"
#include "ombrel/store.h"
#include "zvmime/message.h"

#include "support/changenow.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QDataStream>
#include <QIODevice>
#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <limits>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
constexpr qint64 Day = 86400;

// How the Date header of a seeded message looks.
enum class DateKind {
    DaysAgo, // a readable date that many days before now
    Before1970, // 31 December 1969: a negative time since the epoch
    Missing, // no Date header at all
    Unreadable, // a Date header nobody can read
};

Ombrel::MessagePtr message(const QString &subject, DateKind kind, int daysAgo)
{
    QByteArray raw = "From: someone@example.org\nSubject: " + subject.toUtf8() + '\n';
    switch (kind) {
    case DateKind::DaysAgo:
        raw += "Date: "
            + QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - daysAgo * Day, Qt::UTC)
                  .toString(Qt::RFC2822Date)
                  .toLatin1()
            + '\n';
        break;
    case DateKind::Before1970:
        break; // set below: the store hands the same message object out
    case DateKind::Missing:
        break;
    case DateKind::Unreadable:
        raw += "Date: sometime last spring\n";
        break;
    }
    raw += "\nbody\n";
    auto msg = std::make_shared<ZvMime::Message>();
    msg->setContent(raw);
    msg->parse();
    if (kind == DateKind::Before1970) {
        msg->date()->setDateTime(QDateTime(QDate(1969, 12, 31), QTime(10, 0), Qt::UTC));
    }
    return msg;
}

struct Expiry {
    int readDays = 0; // 0: read messages never expire
    int unreadDays = 0; // 0: unread messages never expire
    bool keepUndated = false; // the stored "valid date" flag
    bool move = false;
    qint64 destination = -1;
    bool on = true; // the switch
};

void setExpiry(Ombrel::Collection &folder, const Expiry &expiry)
{
    auto *attribute = folder.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing);
    attribute->setAutoExpire(expiry.on);
    attribute->setReadExpireUnits(expiry.readDays > 0 ? ExpireCollectionAttribute::UnitsDays : ExpireCollectionAttribute::UnitsNever);
    attribute->setReadExpireAge(expiry.readDays);
    attribute->setUnreadExpireUnits(expiry.unreadDays > 0 ? ExpireCollectionAttribute::UnitsDays : ExpireCollectionAttribute::UnitsNever);
    attribute->setUnreadExpireAge(expiry.unreadDays);
    attribute->setExpireMessagesWithValidDate(expiry.keepUndated);
    attribute->setExpireAction(expiry.move ? ExpireCollectionAttribute::ActionMove : ExpireCollectionAttribute::ActionDelete);
    attribute->setExpireToFolderId(expiry.destination);
}

Ombrel::Collection addFolder(const Ombrel::Collection &parent, const QString &name, const std::optional<Expiry> &expiry)
{
    Ombrel::Collection folder;
    folder.setParentCollection(parent);
    folder.setName(name);
    folder.setContentMimeTypes(Ombrel::Store::defaultMailMimeTypes());
    folder.setRights(Ombrel::Collection::AllRights);
    if (expiry) {
        setExpiry(folder, *expiry);
    }
    return Ombrel::Store::instance()->addCollection(folder);
}

// When, while a job runs, the user changes something.
enum class Stage {
    BeforeFirstPage, // the settings were read, no message yet
    BetweenPages, // the first page judged, the second one just read
    AfterHandOver, // the old messages picked and handed over, no batch started
    BeforeALaterBatch, // the first batches acted, the last one waits for its turn
};

// What the user changes: a message, or the folder's expiry settings.
enum class Change {
    MovedAway, // the message moved to "Keep"
    Flagged, // marked important, and the host keeps flagged mail
    HostKeepsFlagged, // the message was important, and the host starts keeping flagged mail
    Answered, // a change that rescues nothing
    MarkedRead, // where only unread mail expires
    DeletedByUser,
    AgesRaised, // the unread age raised above the messages' age
    SwitchedOff,
    ActionChanged, // delete became move to "Keep", move became delete
    DestinationChanged, // move to "Keep" in place of the archive
};

// A store job that fails: its kind, how many of the kind go first, the code.
struct Failure {
    QByteArray kind;
    int passes = 0;
    int code = 0;
};

bool changesOneMessage(Change change)
{
    return change == Change::MovedAway || change == Change::Flagged || change == Change::HostKeepsFlagged || change == Change::MarkedRead
        || change == Change::DeletedByUser || change == Change::Answered;
}
}

Q_DECLARE_METATYPE(Expiry)
Q_DECLARE_METATYPE(DateKind)
Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Failure)

namespace
{
QStringList subjects(const Ombrel::Item::List &items)
{
    QStringList result;
    for (const Ombrel::Item &item : items) {
        result.append(item.messagePayload()->subject()->asUnicodeString());
    }
    result.sort();
    return result;
}
}

// Watches the envelope fetches of an expire job: the number of messages each
// page brought, a hook called before each page is read, and one called as
// each page arrives, before the job sees it.
class PageWatcher : public QObject
{
public:
    explicit PageWatcher(ExpireJob *job)
    {
        job->installEventFilter(this);
    }

    QList<qsizetype> pages;
    std::function<void(qsizetype page)> beforePage;
    std::function<void(qsizetype page)> onPage;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A child is announced from its QObject constructor, before the
        // fetch job is complete and before it queues its start; a queued
        // look at it comes after the one but before the other.
        if (event->type() == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto *fetch = qobject_cast<Ombrel::ItemFetchJob *>(child.data())) {
                        if (beforePage) {
                            beforePage(m_fetches);
                        }
                        ++m_fetches;
                        connect(fetch, &Ombrel::ItemFetchJob::itemsReceived, this, [this](const Ombrel::Item::List &items) {
                            pages.append(items.size());
                            if (onPage) {
                                onPage(pages.size() - 1);
                            }
                        });
                    }
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qsizetype m_fetches = 0;
};

class ExpireJobTest : public QObject
{
    Q_OBJECT
private:
    Ombrel::Store *store = nullptr;
    Ombrel::Collection top;
    Ombrel::Collection archive;
    std::unique_ptr<TravikTest::TestHost> host;

    // Seeds the store and then creates the host, whose folder model is
    // filled from the seeded store.
    Ombrel::Collection seedInbox(const std::optional<Expiry> &expiry)
    {
        const Ombrel::Collection inbox = addFolder(top, u"Inbox ✉"_s, expiry);
        host = std::make_unique<TravikTest::TestHost>();
        return inbox;
    }

    // Runs a job to its end (it deletes itself).
    static void runToEnd(ExpireJob *job)
    {
        QPointer<ExpireJob> guard = job;
        QSignalSpy finished(job, &FolderJob::finished);
        job->start();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(finished.count(), 1);
    }

private Q_SLOTS:
    void init()
    {
        store = Ombrel::Store::instance();
        store->reset();
        Halvex::BroadcastStatus::instance()->reset();
        top = store->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        archive = addFolder(top, u"Archiv Ü"_s, std::nullopt);
    }
    void cleanup()
    {
        host.reset();
    }

    void picksByReadStateAndDate_data()
    {
        QTest::addColumn<Expiry>("expiry");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("important");
        QTest::addColumn<bool>("keepFlagged");
        QTest::addColumn<DateKind>("dateKind");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("expired");

        const Expiry readOnly{14, 0, false};
        const Expiry unreadOnly{0, 28, false};
        const Expiry readOnlyKeepUndated{14, 0, true};
        // Undated messages are kept here, so only a readable date can expire them.
        const Expiry unreadOnlyKeepUndated{0, 28, true};
        QTest::newRow("read, older than the read age") << readOnly << true << false << true << DateKind::DaysAgo << 20 << true;
        QTest::newRow("read, younger than the read age") << readOnly << true << false << true << DateKind::DaysAgo << 5 << false;
        QTest::newRow("unread, old, unread expiry off") << readOnly << false << false << true << DateKind::DaysAgo << 400 << false;
        QTest::newRow("unread, before 1970, unread expiry off") << readOnlyKeepUndated << false << false << true << DateKind::Before1970 << 0 << false;
        QTest::newRow("read, before 1970, read expiry off") << unreadOnlyKeepUndated << true << false << true << DateKind::Before1970 << 0 << false;
        QTest::newRow("read, before 1970, read expiry on") << readOnlyKeepUndated << true << false << true << DateKind::Before1970 << 0 << true;
        QTest::newRow("unread, older than the unread age") << unreadOnly << false << false << true << DateKind::DaysAgo << 40 << true;
        QTest::newRow("unread, younger than the unread age") << unreadOnly << false << false << true << DateKind::DaysAgo << 20 << false;
        QTest::newRow("missing date, undated expire") << readOnly << false << false << true << DateKind::Missing << 0 << true;
        QTest::newRow("missing date, undated kept") << readOnlyKeepUndated << true << false << true << DateKind::Missing << 0 << false;
        QTest::newRow("unreadable date, undated kept") << readOnlyKeepUndated << true << false << true << DateKind::Unreadable << 0 << false;
        QTest::newRow("unreadable date, undated expire") << readOnly << false << false << true << DateKind::Unreadable << 0 << true;
        QTest::newRow("important, old, kept by the host") << readOnly << true << true << true << DateKind::DaysAgo << 20 << false;
        QTest::newRow("important, old, host keeps nothing") << readOnly << true << true << false << DateKind::DaysAgo << 20 << true;
    }
    void picksByReadStateAndDate()
    {
        QFETCH(Expiry, expiry);
        QFETCH(bool, read);
        QFETCH(bool, important);
        QFETCH(bool, keepFlagged);
        QFETCH(DateKind, dateKind);
        QFETCH(int, daysAgo);
        QFETCH(bool, expired);

        const Ombrel::Collection inbox = seedInbox(expiry);
        host->keepFlaggedMail = keepFlagged;
        Ombrel::Item::Flags flags;
        if (read) {
            flags.insert(Ombrel::MessageFlags::Seen);
        }
        if (important) {
            flags.insert(Ombrel::MessageFlags::Flagged);
        }
        const Ombrel::Item item = store->addItem(inbox, message(u"the one"_s, dateKind, daysAgo), flags);
        const Ombrel::Item keeper = store->addItem(inbox, message(u"fresh"_s, DateKind::DaysAgo, 1), {});

        runToEnd(new ExpireJob(inbox, false));
        QCOMPARE(store->hasItem(item.id()), !expired);
        QVERIFY(store->hasItem(keeper.id()));
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(),
                 expired ? u"Removed 1 old message from folder Inbox ✉."_s : QString());
    }

    // Batches of 100; failures and cancels of some batches are counted into
    // one final text instead of a success text after a failed batch.
    void deletesInBatches_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("failures"); // error codes of the first batches
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("status");

        QTest::newRow("250, all batches succeed") << 250 << QList<int>{} << 0 << u"Removed 250 old messages from folder Inbox ✉."_s;
        QTest::newRow("exactly 100") << 100 << QList<int>{} << 0 << u"Removed 100 old messages from folder Inbox ✉."_s;
        QTest::newRow("250, first batch fails") << 250 << QList<int>{int(Ombrel::Job::Unknown)} << 100
                                                << u"Removed 150 old messages from folder Inbox ✉; 100 could not be removed."_s;
        QTest::newRow("50, the only batch fails") << 50 << QList<int>{int(Ombrel::Job::Unknown)} << 50
                                                  << u"Removing old messages from folder Inbox ✉ failed."_s;
        QTest::newRow("50, the only batch is cancelled") << 50 << QList<int>{int(Ombrel::Job::UserCanceled)} << 50
                                                         << u"Removing old messages from folder Inbox ✉ was canceled."_s;
        QTest::newRow("150, both batches fail") << 150 << QList<int>{int(Ombrel::Job::Unknown), int(Ombrel::Job::UserCanceled)} << 150
                                                << u"Removing old messages from folder Inbox ✉ failed."_s;
    }
    void deletesInBatches()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, failures);
        QFETCH(int, remaining);
        QFETCH(QString, status);

        const Ombrel::Collection inbox = seedInbox(Expiry{14, 14, false});
        for (int i = 0; i < count; ++i) {
            store->addItem(inbox, message(u"old %1"_s.arg(i), DateKind::DaysAgo, 30), {});
        }
        for (int code : failures) {
            store->failNextJob("ItemDeleteJob", code, u"disk full"_s);
        }
        QSignalSpy posted(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg);
        runToEnd(new ExpireJob(inbox, true));
        QCOMPARE(store->items(inbox).size(), remaining);
        // The announcement, then one summary.
        QCOMPARE(posted.count(), 2);
        QCOMPARE(posted.at(0).at(0).toString(), u"Removing %1 old messages from folder Inbox ✉..."_s.arg(count));
        QCOMPARE(posted.at(1).at(0).toString(), status);
    }

    // The envelopes come page by page, never more than a page at a time,
    // and the messages picked over all pages are the old ones.
    void judgesPageByPage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qsizetype>>("pages");
        constexpr int Page = ExpireJob::PageSize;
        QTest::newRow("one short of a page") << Page - 1 << QList<qsizetype>{Page - 1};
        QTest::newRow("exactly one page") << Page << QList<qsizetype>{Page};
        QTest::newRow("one more than a page") << Page + 1 << QList<qsizetype>{Page, 1};
        QTest::newRow("two pages and some") << 2 * Page + 3 << QList<qsizetype>{Page, Page, 3};
    }
    void judgesPageByPage()
    {
        QFETCH(int, count);
        QFETCH(QList<qsizetype>, pages);

        const Ombrel::Collection inbox = seedInbox(Expiry{0, 7, false});
        QStringList fresh;
        for (int i = 0; i < count; ++i) {
            // Every third message is fresh, the last of each page among them.
            const bool isFresh = i % 3 == 2;
            const QString subject = u"%1 %2"_s.arg(isFresh ? u"fresh"_s : u"old"_s).arg(i);
            store->addItem(inbox, message(subject, DateKind::DaysAgo, isFresh ? 1 : 30), {});
            if (isFresh) {
                fresh.append(subject);
            }
        }
        fresh.sort();
        auto *job = new ExpireJob(inbox, false);
        PageWatcher watcher(job);
        runToEnd(job);
        QCOMPARE(watcher.pages, pages);
        QCOMPARE(subjects(store->items(inbox)), fresh);
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(),
                 u"Removed %1 old messages from folder Inbox ✉."_s.arg(count - fresh.size()));
    }

    // Changes between two pages: a message of the first page removed does
    // not make the next page skip one, a message of a later page changed
    // before its page comes is judged as changed, and a message that arrives
    // meanwhile is judged on the last page.
    void changesBetweenPages()
    {
        constexpr int Page = ExpireJob::PageSize;
        const Ombrel::Collection inbox = seedInbox(Expiry{0, 7, false});
        Ombrel::Item::List seeded;
        for (int i = 0; i < Page + 2; ++i) {
            const bool isFresh = i == 0;
            seeded.append(store->addItem(inbox, message(u"message %1"_s.arg(i), DateKind::DaysAgo, isFresh ? 1 : 30), {}));
        }
        Ombrel::Item arrived;
        auto *job = new ExpireJob(inbox, false);
        PageWatcher watcher(job);
        watcher.onPage = [&](qsizetype page) {
            if (page != 0) {
                return;
            }
            QVERIFY((new Ombrel::ItemDeleteJob(seeded.at(0)))->exec());
            Ombrel::Item read = store->item(seeded.at(Page).id());
            read.setFlag(Ombrel::MessageFlags::Seen);
            QVERIFY((new Ombrel::ItemModifyJob(read))->exec());
            arrived = store->addItem(inbox, message(u"arrived"_s, DateKind::DaysAgo, 30), {});
        };
        runToEnd(job);
        QCOMPARE(watcher.pages, (QList<qsizetype>{Page, 3}));
        QCOMPARE(subjects(store->items(inbox)), QStringList{u"message %1"_s.arg(Page)});
        QVERIFY(!store->hasItem(arrived.id()));
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(), u"Removed %1 old messages from folder Inbox ✉."_s.arg(Page + 1));
    }

    // What the user does while the job runs wins: a message is deleted or
    // moved only if, when its batch starts, it is still in the folder and the
    // folder's settings of that moment would still expire it the same way.
    // Unread mail expires after 7 days; 501 unread messages 30 days old (two
    // pages), or 1101 (more batches than run at once) where the last batch
    // waits. The first message is changed, or the last one for a later batch.
    void leavesWhatTheUserChangedMeanwhile_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<bool>("move");
        QTest::addColumn<Change>("change");

        const std::pair<Stage, const char *> stages[] = {
            {Stage::BeforeFirstPage, "before the first page"},
            {Stage::BetweenPages, "between the pages"},
            {Stage::AfterHandOver, "after the hand-over"},
            {Stage::BeforeALaterBatch, "before a later batch"},
        };
        const std::pair<Change, const char *> changes[] = {
            {Change::MovedAway, "moved away"},
            {Change::Flagged, "flagged"},
            {Change::HostKeepsFlagged, "flagged mail kept by the host"},
            {Change::Answered, "answered"},
            {Change::MarkedRead, "marked read"},
            {Change::DeletedByUser, "deleted by the user"},
            {Change::AgesRaised, "ages raised"},
            {Change::SwitchedOff, "expiry switched off"},
            {Change::ActionChanged, "action changed"},
            {Change::DestinationChanged, "destination changed"},
        };
        for (const auto &[stage, stageName] : stages) {
            for (const bool move : {false, true}) {
                for (const auto &[change, changeName] : changes) {
                    if (change == Change::DestinationChanged && !move) {
                        continue;
                    }
                    QTest::addRow("%s, %s: %s", stageName, move ? "move" : "delete", changeName) << stage << move << change;
                }
            }
        }
    }
    void leavesWhatTheUserChangedMeanwhile()
    {
        QFETCH(Stage, stage);
        QFETCH(bool, move);
        QFETCH(Change, change);

        const Ombrel::Collection keep = addFolder(top, u"Keep"_s, std::nullopt);
        const Expiry expiry{0, 7, false, move, archive.id()};
        const Ombrel::Collection inbox = seedInbox(expiry);
        const bool laterBatch = stage == Stage::BeforeALaterBatch;
        const int count = laterBatch ? ExpireBatchJob::RunningBatches * ExpireJob::BatchSize + 101 : ExpireJob::PageSize + 1;
        const int targetIndex = laterBatch ? count - 1 : 0;
        // Important from the start where the host's setting is what changes.
        const bool flaggedFirst = change == Change::HostKeepsFlagged;
        host->keepFlaggedMail = !flaggedFirst;
        Ombrel::Item::Id target = -1;
        for (int i = 0; i < count; ++i) {
            const Ombrel::Item::Flags flags =
                flaggedFirst && i == targetIndex ? Ombrel::Item::Flags{Ombrel::MessageFlags::Flagged} : Ombrel::Item::Flags{};
            const Ombrel::Item item = store->addItem(inbox, message(u"old %1"_s.arg(i), DateKind::DaysAgo, 30), flags);
            if (i == targetIndex) {
                target = item.id();
            }
        }

        bool changed = false;
        const auto makeChange = [&] {
            if (changed) {
                return;
            }
            changed = true;
            Ombrel::Item item = store->item(target);
            Ombrel::Collection folder = store->collection(inbox.id());
            Expiry now = expiry;
            switch (change) {
            case Change::MovedAway:
                TravikTest::applyNow(new Ombrel::ItemMoveJob(item, keep));
                return;
            case Change::Flagged:
                TravikTest::setFlagNow(item, Ombrel::MessageFlags::Flagged);
                return;
            case Change::HostKeepsFlagged:
                host->keepFlaggedMail = true;
                return;
            case Change::Answered:
                TravikTest::setFlagNow(item, Ombrel::MessageFlags::Answered);
                return;
            case Change::MarkedRead:
                TravikTest::setFlagNow(item, Ombrel::MessageFlags::Seen);
                return;
            case Change::DeletedByUser:
                TravikTest::applyNow(new Ombrel::ItemDeleteJob(item));
                return;
            case Change::AgesRaised:
                now.unreadDays = 60;
                break;
            case Change::SwitchedOff:
                now.on = false;
                break;
            case Change::ActionChanged:
                now.move = !move;
                now.destination = keep.id();
                break;
            case Change::DestinationChanged:
                now.destination = keep.id();
                break;
            }
            setExpiry(folder, now);
            TravikTest::applyNow(new Ombrel::CollectionModifyJob(folder));
        };

        auto *job = new ExpireJob(inbox, false);
        PageWatcher watcher(job);
        // The hooks go with it.
        auto hooks = std::make_unique<QObject>();
        switch (stage) {
        case Stage::BeforeFirstPage:
            watcher.beforePage = [&](qsizetype page) {
                if (page == 0) {
                    makeChange();
                }
            };
            break;
        case Stage::BetweenPages:
            watcher.onPage = [&](qsizetype page) {
                if (page == 1) {
                    makeChange();
                }
            };
            break;
        case Stage::AfterHandOver:
            connect(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg, hooks.get(), [&](const QString &text) {
                if (text.startsWith(u"Removing "_s) || text.startsWith(u"Moving "_s)) {
                    makeChange();
                }
            });
            break;
        case Stage::BeforeALaterBatch: {
            // Once the first batch has acted: the store is in the middle of
            // that work, so the user's change comes right after it.
            const auto afterFirstBatch = [&] {
                QMetaObject::invokeMethod(hooks.get(), makeChange, Qt::QueuedConnection);
            };
            connect(store, &Ombrel::Store::itemRemoved, hooks.get(), afterFirstBatch);
            connect(store, &Ombrel::Store::itemMoved, hooks.get(), afterFirstBatch);
            break;
        }
        }
        runToEnd(job);
        hooks.reset();
        QVERIFY(changed);

        const bool oneMessage = changesOneMessage(change);
        const bool rescued = change != Change::Answered;
        const int expired = !rescued ? count : oneMessage ? count - 1 : laterBatch ? ExpireBatchJob::RunningBatches * ExpireJob::BatchSize : 0;
        const bool gone = change == Change::MovedAway || change == Change::DeletedByUser;
        QCOMPARE(store->items(inbox).size(), count - expired - (gone ? 1 : 0));
        QCOMPARE(store->items(archive).size(), move ? expired : 0);
        QCOMPARE(store->items(keep).size(), change == Change::MovedAway ? 1 : 0);
        if (!rescued) {
            QCOMPARE(store->hasItem(target), move);
        } else if (oneMessage) {
            QCOMPARE(store->hasItem(target), change != Change::DeletedByUser);
        } else {
            QCOMPARE(store->item(target).storageCollectionId(), inbox.id());
        }
        if (rescued && store->hasItem(target)) {
            // As the user left it: not marked read by a move it escaped.
            const Ombrel::Item left = store->item(target);
            QCOMPARE(left.hasFlag(Ombrel::MessageFlags::Seen), change == Change::MarkedRead);
            QCOMPARE(left.hasFlag(Ombrel::MessageFlags::Flagged), change == Change::Flagged || change == Change::HostKeepsFlagged);
        }
        // What was left alone counts neither as expired nor as failed.
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(),
                 move ? u"Moved %1 old messages from folder Inbox ✉ to folder Archiv Ü."_s.arg(expired)
                      : u"Removed %1 old messages from folder Inbox ✉."_s.arg(expired));
    }

    // A batch that cannot read its messages again acts on none of them and
    // counts them as failed; a folder removed meanwhile took its messages
    // along, which is no failure.
    void batchCannotReadAgain_data()
    {
        QTest::addColumn<bool>("folderRemoved");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("status");
        QTest::newRow("reading the first batch again fails") << false << 100
                                                           << u"Removed 150 old messages from folder Inbox ✉; 100 could not be removed."_s;
        QTest::newRow("folder removed after the hand-over") << true << 0 << u"Removed 0 old messages from folder Inbox ✉."_s;
    }
    void batchCannotReadAgain()
    {
        QFETCH(bool, folderRemoved);
        QFETCH(int, remaining);
        QFETCH(QString, status);

        const Ombrel::Collection inbox = seedInbox(Expiry{0, 7});
        for (int i = 0; i < 250; ++i) {
            store->addItem(inbox, message(u"old %1"_s.arg(i), DateKind::DaysAgo, 30), {});
        }
        const QMetaObject::Connection hook =
            connect(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg, this, [&](const QString &text) {
                if (!text.startsWith(u"Removing "_s)) {
                    return;
                }
                if (folderRemoved) {
                    TravikTest::applyNow(new Ombrel::CollectionDeleteJob(inbox));
                } else {
                    store->failNextJob("ItemFetchJob", Ombrel::Job::Unknown, u"offline"_s);
                }
            });
        runToEnd(new ExpireJob(inbox, false));
        disconnect(hook);
        if (!folderRemoved) {
            QCOMPARE(store->items(inbox).size(), remaining);
        }
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(), status);
    }

    // Every read of the job failing in turn, deleting and moving: only the
    // store's "does not exist" says the folder is gone; any other failure
    // leaves the messages it was to tell about, and the status counts them
    // as not removed (or moved). The store's jobs of a kind run in order, so
    // the failing one is named by how many of its kind go first. The reads,
    // in order: the folder when the job starts, the envelopes (one page of
    // 250), then for each batch of 100, 100 and 50, all running together,
    // the folder and the batch's page.
    void everyReadFailing_data()
    {
        QTest::addColumn<QList<Failure>>("failures");
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("handled"); // in the status; -1: no status
        QTest::addColumn<int>("failed");

        const QByteArray folderRead = "CollectionFetchJob";
        const QByteArray pageRead = "ItemFetchJob";
        const int offline = Ombrel::Job::Unknown;
        const int gone = Ombrel::Job::DoesNotExist;
        const struct {
            const char *name;
            QList<Failure> failures;
            int remaining;
            int handled;
            int failed;
        } rows[] = {
            {"the folder at the start fails", {{folderRead, 0, offline}}, 250, -1, 0},
            {"the folder at the start does not exist", {{folderRead, 0, gone}}, 250, -1, 0},
            {"the envelopes fail", {{pageRead, 0, offline}}, 250, -1, 0},
            {"the first batch's folder fails", {{folderRead, 1, offline}}, 100, 150, 100},
            {"the second batch's folder is cancelled", {{folderRead, 2, Ombrel::Job::UserCanceled}}, 100, 150, 100},
            {"the last batch's folder fails", {{folderRead, 3, Ombrel::Job::ConnectionFailed}}, 50, 200, 50},
            {"the first batch's page fails", {{pageRead, 1, offline}}, 100, 150, 100},
            {"the second batch's page fails", {{pageRead, 2, offline}}, 100, 150, 100},
            {"the last batch's page fails", {{pageRead, 3, offline}}, 50, 200, 50},
            {"both reads of the first batch fail", {{pageRead, 1, offline}, {folderRead, 1, offline}}, 100, 150, 100},
            {"every batch's folder fails", {{folderRead, 1, offline}, {folderRead, 0, offline}, {folderRead, 0, offline}}, 250, 0, 250},
            // The store says the folder does not exist (a lie here): the
            // batch's messages went with it, which is no failure.
            {"the first batch's folder does not exist", {{folderRead, 1, gone}}, 100, 150, 0},
            {"the last batch's page does not exist", {{pageRead, 3, gone}}, 50, 200, 0},
        };
        for (const auto &row : rows) {
            for (const bool move : {false, true}) {
                QTest::addRow("%s, %s", move ? "move" : "delete", row.name)
                    << row.failures << move << row.remaining << row.handled << row.failed;
            }
        }
    }
    void everyReadFailing()
    {
        QFETCH(QList<Failure>, failures);
        QFETCH(bool, move);
        QFETCH(int, remaining);
        QFETCH(int, handled);
        QFETCH(int, failed);

        const Ombrel::Collection inbox = seedInbox(Expiry{0, 7, false, move, archive.id()});
        for (int i = 0; i < 250; ++i) {
            store->addItem(inbox, message(u"old %1"_s.arg(i), DateKind::DaysAgo, 30), {});
        }
        for (const Failure &failure : std::as_const(failures)) {
            for (int i = 0; i < failure.passes; ++i) {
                store->failNextJob(failure.kind, 0, QString());
            }
            store->failNextJob(failure.kind, failure.code, u"offline"_s);
        }
        runToEnd(new ExpireJob(inbox, false));
        QCOMPARE(store->items(inbox).size(), remaining);
        QCOMPARE(store->items(archive).size(), move ? 250 - remaining : 0);
        QString status;
        if (handled >= 0 && move) {
            status = failed == 0 ? u"Moved %1 old messages from folder Inbox ✉ to folder Archiv Ü."_s.arg(handled)
                : handled == 0   ? u"Moving old messages from folder Inbox ✉ to folder Archiv Ü failed."_s
                                 : u"Moved %1 old messages from folder Inbox ✉ to folder Archiv Ü; %2 could not be moved."_s.arg(handled).arg(failed);
        } else if (handled >= 0) {
            status = failed == 0 ? u"Removed %1 old messages from folder Inbox ✉."_s.arg(handled)
                : handled == 0   ? u"Removing old messages from folder Inbox ✉ failed."_s
                                 : u"Removed %1 old messages from folder Inbox ✉; %2 could not be removed."_s.arg(handled).arg(failed);
        }
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(), status);
    }

    void movesAndMarksRead()
    {
        const Ombrel::Collection inbox = seedInbox(Expiry{0, 7, false, true, archive.id()});
        store->addItem(inbox, message(u"old unread"_s, DateKind::DaysAgo, 10), {});
        store->addItem(inbox, message(u"old unread flagged"_s, DateKind::DaysAgo, 10), {Ombrel::MessageFlags::Flagged});
        store->addItem(inbox, message(u"old read"_s, DateKind::DaysAgo, 10), {Ombrel::MessageFlags::Seen});
        store->addItem(inbox, message(u"new unread"_s, DateKind::DaysAgo, 1), {});
        host->keepFlaggedMail = false;

        runToEnd(new ExpireJob(inbox, false));
        QCOMPARE(subjects(store->items(inbox)), QStringList({u"new unread"_s, u"old read"_s}));
        const Ombrel::Item::List moved = store->items(archive);
        QCOMPARE(subjects(moved), QStringList({u"old unread"_s, u"old unread flagged"_s}));
        for (const Ombrel::Item &item : moved) {
            QVERIFY(item.hasFlag(Ombrel::MessageFlags::Seen));
        }
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(), u"Moved 2 old messages from folder Inbox ✉ to folder Archiv Ü."_s);
    }

    void moveBatchFailureIsCounted()
    {
        const Ombrel::Collection inbox = seedInbox(Expiry{7, 7, false, true, archive.id()});
        for (int i = 0; i < 120; ++i) {
            store->addItem(inbox, message(u"old %1"_s.arg(i), DateKind::DaysAgo, 10), {Ombrel::MessageFlags::Seen});
        }
        store->failNextJob("ItemMoveJob", Ombrel::Job::Unknown, u"no space"_s);
        runToEnd(new ExpireJob(inbox, false));
        QCOMPARE(store->items(inbox).size(), 100);
        QCOMPARE(store->items(archive).size(), 20);
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(),
                 u"Moved 20 old messages from folder Inbox ✉ to folder Archiv Ü; 100 could not be moved."_s);
    }

    void moveWithoutDestinationChangesNothing()
    {
        const Ombrel::Collection inbox = seedInbox(Expiry{7, 7, false, true, 9999});
        const Ombrel::Item item = store->addItem(inbox, message(u"old"_s, DateKind::DaysAgo, 10), {});
        runToEnd(new ExpireJob(inbox, false));
        QVERIFY(store->hasItem(item.id()));
        QCOMPARE(store->item(item.id()).storageCollectionId(), inbox.id());
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(),
                 u"Cannot expire messages from folder Inbox ✉: destination folder 9999 not found"_s);
    }

    void folderWithoutExpirySettings()
    {
        const Ombrel::Collection inbox = seedInbox(std::nullopt);
        const Ombrel::Item item = store->addItem(inbox, message(u"old"_s, DateKind::Before1970, 0), {});
        runToEnd(new ExpireJob(inbox, false));
        QVERIFY(store->hasItem(item.id()));
        QVERIFY(Halvex::BroadcastStatus::instance()->lastStatusMsg().isEmpty());
    }

    void fetchFailureLeavesFolder()
    {
        const Ombrel::Collection inbox = seedInbox(Expiry{7, 7, false});
        const Ombrel::Item item = store->addItem(inbox, message(u"old"_s, DateKind::DaysAgo, 10), {});
        store->failNextJob("ItemFetchJob", Ombrel::Job::Unknown, u"offline"_s);
        runToEnd(new ExpireJob(inbox, false));
        QVERIFY(store->hasItem(item.id()));
        QVERIFY(Halvex::BroadcastStatus::instance()->lastStatusMsg().isEmpty());
    }

    // Pausing the scheduler while the job fetches destroys it and its fetch.
    void killDuringFetch()
    {
        const Ombrel::Collection inbox = seedInbox(Expiry{7, 7, false});
        const Ombrel::Item item = store->addItem(inbox, message(u"old"_s, DateKind::DaysAgo, 10), {});
        auto *job = new ExpireJob(inbox, false);
        QSignalSpy result(job, &FolderJob::result);
        job->start();
        QVERIFY(job->isCancellable());
        job->kill();
        QCOMPARE(result.count(), 1);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(store->hasItem(item.id()));
    }

    // A job created for a folder while it had one set of expiry settings
    // (as a queued task holds it) runs by the settings stored when it
    // starts, whoever changed them in between.
    void followsTheSettingsStoredWhenItStarts_data()
    {
        QTest::addColumn<Expiry>("queued");
        QTest::addColumn<std::optional<Expiry>>("stored"); // none: the folder was removed
        QTest::addColumn<bool>("expired");

        const Expiry unreadWeek{0, 7};
        QTest::newRow("switched off") << unreadWeek << std::optional<Expiry>(Expiry{0, 0, false, false, -1, false}) << false;
        QTest::newRow("only the switch turned off") << unreadWeek << std::optional<Expiry>(Expiry{0, 7, false, false, -1, false}) << false;
        QTest::newRow("unread age raised") << unreadWeek << std::optional<Expiry>(Expiry{0, 60}) << false;
        QTest::newRow("unread age lowered") << Expiry{0, 60} << std::optional<Expiry>(unreadWeek) << true;
        QTest::newRow("expiry switched on") << Expiry{0, 0, false, false, -1, false} << std::optional<Expiry>(unreadWeek) << true;
        QTest::newRow("folder removed") << unreadWeek << std::optional<Expiry>() << false;
    }
    void followsTheSettingsStoredWhenItStarts()
    {
        QFETCH(Expiry, queued);
        QFETCH(std::optional<Expiry>, stored);
        QFETCH(bool, expired);

        Ombrel::Collection inbox = seedInbox(queued);
        const Ombrel::Item old = store->addItem(inbox, message(u"old unread"_s, DateKind::DaysAgo, 30), {});
        auto *job = new ExpireJob(inbox, false);
        if (stored) {
            setExpiry(inbox, *stored);
            QVERIFY((new Ombrel::CollectionModifyJob(inbox))->exec());
        } else {
            QVERIFY((new Ombrel::CollectionDeleteJob(inbox))->exec());
        }
        runToEnd(job);
        if (stored) {
            QCOMPARE(store->hasItem(old.id()), !expired);
        }
        QCOMPARE(Halvex::BroadcastStatus::instance()->lastStatusMsg(),
                 expired ? u"Removed 1 old message from folder Inbox ✉."_s : QString());
    }

    // The job works on the store's copy of the folder, so it must expire by
    // the stored record as it is, also for values the setters refuse.
    void expiresByTheStoredRecord_data()
    {
        QTest::addColumn<qint32>("readUnits");
        QTest::addColumn<qint32>("readAge");
        QTest::addColumn<qint32>("unreadUnits");
        QTest::addColumn<qint32>("unreadAge");

        QTest::newRow("negative ages in days") << 1 << -5 << 1 << -5;
        QTest::newRow("negative read age, unread 30 days") << 1 << -5 << 1 << 30;
        QTest::newRow("read 15 days, smallest unread age") << 1 << 15 << 3 << std::numeric_limits<qint32>::min();
        QTest::newRow("largest ages in days") << 1 << std::numeric_limits<qint32>::max() << 1 << std::numeric_limits<qint32>::max();
        QTest::newRow("ages overflowing in months") << 3 << std::numeric_limits<qint32>::max() << 3 << 100000000;
        QTest::newRow("unread units 4") << 2 << 1 << 4 << 1;
        QTest::newRow("read units 4") << 4 << 1 << 2 << 1;
        QTest::newRow("units 7 and -1") << 7 << 1 << -1 << 1;
        QTest::newRow("zero ages") << 1 << 0 << 1 << 0;
        QTest::newRow("read 1 week, unread 1 month") << 2 << 1 << 3 << 1;
    }
    void expiresByTheStoredRecord()
    {
        QFETCH(qint32, readUnits);
        QFETCH(qint32, readAge);
        QFETCH(qint32, unreadUnits);
        QFETCH(qint32, unreadAge);

        QByteArray record;
        QDataStream stream(&record, QIODevice::WriteOnly);
        stream << qint64(-1) << qint32(ExpireCollectionAttribute::ActionDelete) << readUnits << readAge << unreadUnits << unreadAge << true
               << false;
        Ombrel::Collection inbox = addFolder(top, u"Inbox ✉"_s, std::nullopt);
        inbox.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing)->deserialize(record);
        QVERIFY((new Ombrel::CollectionModifyJob(inbox))->exec());
        host = std::make_unique<TravikTest::TestHost>();

        const int readDays = ExpireCollectionAttribute::daysForAge(readAge, readUnits);
        const int unreadDays = ExpireCollectionAttribute::daysForAge(unreadAge, unreadUnits);
        QStringList expected;
        for (const int daysAgo : {2, 10, 20, 40, 400}) {
            for (const bool read : {true, false}) {
                const QString subject = u"%1 %2 days"_s.arg(read ? u"read"_s : u"unread"_s).arg(daysAgo);
                store->addItem(inbox, message(subject, DateKind::DaysAgo, daysAgo),
                               read ? Ombrel::Item::Flags{Ombrel::MessageFlags::Seen} : Ombrel::Item::Flags{});
                const int days = read ? readDays : unreadDays;
                if (days <= 0 || daysAgo <= days) {
                    expected.append(subject);
                }
            }
        }
        expected.sort();
        runToEnd(new ExpireJob(inbox, false));
        QCOMPARE(subjects(store->items(inbox)), expected);
    }

    // The scheduler's expiry task runs this job.
    void scheduledTaskExpires()
    {
        const Ombrel::Collection inbox = seedInbox(Expiry{7, 7, false});
        const Ombrel::Item old = store->addItem(inbox, message(u"old"_s, DateKind::DaysAgo, 10), {});
        const Ombrel::Item fresh = store->addItem(inbox, message(u"fresh"_s, DateKind::DaysAgo, 1), {});
        JobScheduler scheduler;
        scheduler.registerTask(new ScheduledExpireTask(inbox, true));
        QVERIFY(qobject_cast<ExpireJob *>(scheduler.currentJob()));
        QTRY_VERIFY(!scheduler.currentJob());
        QVERIFY(!store->hasItem(old.id()));
        QVERIFY(store->hasItem(fresh.id()));
    }
};

TRAVIK_TEST_GUILESS_MAIN(ExpireJobTest)
#include "expirejobtest.moc"
