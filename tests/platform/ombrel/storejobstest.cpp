/*
 * Exercises the jobs that read and change items, folders and tags, and the monitors that report
 * such changes, against the one Store instance. Most tests seed through direct store calls, run a
 * job through run() or succeeds(), and then ask the store again to see what was really written.
 * Items, folders and tags are value copies that remember which fields were set on them, so much
 * depends on whether an old or a current copy is handed to a job. Two of the later tests compare
 * the store with an answer worked out the slow way after many mixed changes.
 */
#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/itemjobs.h"
#include "ombrel/mdnstateattribute.h"
#include "ombrel/messageflags.h"
#include "ombrel/monitor.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/store.h"
#include "ombrel/tagattribute.h"
#include "ombrel/tagjobs.h"

#include "storetestutils.h"
#include "support/seeds.h"
#include "support/testenvironment.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <functional>

using namespace Ombrel;
using namespace OmbrelTest;
using namespace Qt::Literals::StringLiterals;

// A slot whose name ends in _data fills the table for the test of the same name. init() runs again
// before each row, so a row may delete or rename the shared folders without disturbing the next
// one.
class StoreJobsTest : public QObject
{
    Q_OBJECT
private:
    Store *store = nullptr;
    // These are copies taken when init() added the folders. They keep the ids but do not follow
    // later changes, so tests ask the store by id for the current state.
    // statisticsFollowEveryChange() assigns archive anew when it deletes that folder.
    Collection account;
    Collection inbox;
    Collection archive;

private Q_SLOTS:
    // Rebuilds the same small tree each time: one account with exactly two subfolders, inbox
    // before archive. Tests count on both the number and the order, for example
    // killedJobDoesNothing() and collectionFetchDepths(). failOnDemand() also calls this directly
    // to start over between two jobs.
    void init()
    {
        store = Store::instance();
        store->reset();
        account = store->addResource(QStringLiteral("ombrel_imap_resource_1"), QStringLiteral("Work"));
        inbox = store->addCollection(account, QStringLiteral("inbox"));
        archive = store->addCollection(account, QStringLiteral("archive"));
    }

    // A job starts on the next turn, reports on a later one and then deletes itself.
    void jobsAreAsynchronousAndDeleteThemselves()
    {
        // QPointer becomes null when the job is destroyed, so the test can watch for the deletion
        // without touching a dangling pointer.
        QPointer<ItemFetchJob> job = new ItemFetchJob(inbox);
        QSignalSpy spy(job.data(), &ZvJob::result);
        QCOMPARE(spy.count(), 0);
        // The spy was empty right after construction, so a result that wait() sees must have come
        // through the event loop. The deletion may take a further turn, hence the retry on the
        // next line.
        QVERIFY(spy.wait());
        QTRY_VERIFY(job.isNull());
    }

    // A job killed before it started does nothing.
    void killedJobDoesNothing()
    {
        Collection child;
        child.setName(QStringLiteral("never"));
        child.setParentCollection(account);
        auto *job = new CollectionCreateJob(child);
        QSignalSpy finished(job, &ZvJob::finished);
        QVERIFY(job->kill());
        // This gives the event loop the turn on which the job would otherwise have started. The
        // folder must still be missing after it: the account has its two children from init() and
        // no third.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(Store::instance()->childCollections(account.id()).size(), 2);
    }

    void resultsComeInCreationOrder()
    {
        QList<int> order;
        for (int i = 0; i < 3; ++i) {
            auto *job = new CollectionFetchJob(account, CollectionFetchJob::FirstLevel);
            // The index is captured by value, since each slot runs long after its loop pass has
            // ended; the list is captured by reference and outlives the wait below.
            connect(job, &ZvJob::result, this, [&order, i] {
                order << i;
            });
        }
        QTRY_COMPARE(order, (QList<int>{0, 1, 2}));
    }

    // Each kind fails on demand with the given code and text and changes nothing.
    void failOnDemand_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("fetch") << QByteArray("ItemFetchJob");
        QTest::newRow("create") << QByteArray("ItemCreateJob");
        QTest::newRow("modify") << QByteArray("ItemModifyJob");
        QTest::newRow("move") << QByteArray("ItemMoveJob");
        QTest::newRow("delete") << QByteArray("ItemDeleteJob");
        QTest::newRow("collection create") << QByteArray("CollectionCreateJob");
        QTest::newRow("collection delete") << QByteArray("CollectionDeleteJob");
    }
    void failOnDemand()
    {
        QFETCH(QByteArray, kind);
        Item item = store->addItem(inbox, message("m"), {MessageFlags::Seen});
        store->failNextJob(kind, Job::UserCanceled, QStringLiteral("cancelled by the user"));
        Item changed = item;
        changed.setFlag(MessageFlags::Flagged);
        Collection child;
        child.setName(QStringLiteral("child"));
        child.setParentCollection(archive);
        // One job of each of the seven kinds is made before any is run, so the queued failure has
        // to be matched by kind and not by position. In the "move" row only the ItemMoveJob,
        // fourth in the list, may end with UserCanceled, and the other six must end with 0.
        const QList<Job *> jobs{new ItemFetchJob(item), new ItemCreateJob(item, archive), new ItemModifyJob(changed),
                                new ItemMoveJob(item, archive), new ItemDeleteJob(item), new CollectionCreateJob(child),
                                new CollectionDeleteJob(archive)};
        for (Job *job : jobs) {
            run(job);
            // jobKind() has to give the same text that failNextJob() was called with, or the
            // failure would never be matched to its job.
            if (job->jobKind() == kind) {
                QCOMPARE(job->error(), int(Job::UserCanceled));
                QCOMPARE(job->errorString(), QStringLiteral("cancelled by the user"));
            } else {
                QCOMPARE(job->error(), 0);
            }
            delete job;
            store->reset(); // the remaining jobs must not depend on each other
            init();
            item = store->addItem(inbox, message("m"), {MessageFlags::Seen});
            changed = item;
            changed.setFlag(MessageFlags::Flagged);
        }
    }

    // A queued failure with code 0 lets its job through, so that a later
    // job of the kind fails.
    void failOnDemandLetsEarlierJobsThrough()
    {
        store->addItem(inbox, message("m"));
        store->failNextJob("ItemFetchJob", 0, QString());
        store->failNextJob("ItemFetchJob", 0, QString());
        store->failNextJob("ItemFetchJob", Job::ConnectionFailed, u"offline"_s);
        QList<int> codes;
        for (int i = 0; i < 4; ++i) {
            // The queue holds 0, 0 and ConnectionFailed, and each fetch takes one entry. Fetches
            // one and two therefore succeed with the single message, the third fails with no
            // items, and the fourth finds the queue used up and succeeds again.
            auto *job = run(new ItemFetchJob(inbox));
            codes.append(job->error());
            QCOMPARE(job->items().size(), job->error() ? 0 : 1);
            delete job;
        }
        QCOMPARE(codes, (QList<int>{0, 0, int(Job::ConnectionFailed), 0}));
    }

    // A job that names an entity that does not exist, or no longer does,
    // ends with an error code of its own; every other refusal with Unknown:
    // a client must tell "gone" from "could not look".
    void missingEntityHasItsOwnCode_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("code");
        // The two expected outcomes get short names to keep the table readable. The rows marked
        // other name things that do exist, or no entity at all, so the refusal has another cause
        // than a missing entity.
        const int gone = Job::DoesNotExist;
        const int other = Job::Unknown;
        const std::pair<const char *, int> rows[] = {
            {"messages of a removed folder", gone},
            {"a page of a removed folder", gone},
            {"a removed message", gone},
            {"a removed message among present ones", gone},
            {"a removed folder itself", gone},
            {"the subfolders of a removed folder", gone},
            {"all below a removed folder", gone},
            {"a folder never made", gone},
            {"changing a removed message", gone},
            {"moving a removed message", gone},
            {"moving into a removed folder", gone},
            {"copying into a removed folder", gone},
            {"deleting a removed message", gone},
            {"emptying a removed folder", gone},
            {"adding to a removed folder", gone},
            {"a folder below a removed one", gone},
            {"renaming a removed folder", gone},
            {"moving a removed folder", gone},
            {"moving a folder into a removed one", gone},
            {"copying a removed folder", gone},
            {"copying a folder into a removed one", gone},
            {"deleting a removed folder", gone},
            {"a removed tag", gone},
            {"changing a removed tag", gone},
            {"deleting a removed tag", gone},
            {"moving into a read-only folder", other},
            {"deleting from a read-only folder", other},
            {"a stale revision", other},
            {"a folder name taken", other},
            {"a folder without a parent", other},
            {"a folder moved into itself", other},
            {"deleting the storage root", other},
        };
        // The text serves both as the row name in the test output and as the key into the table of
        // job factories in the test itself, so the two spellings must match exactly.
        for (const auto &[situation, code] : rows) {
            QTest::newRow(situation) << QString::fromLatin1(situation) << code;
        }
    }
    void missingEntityHasItsOwnCode()
    {
        QFETCH(QString, situation);
        QFETCH(int, code);
        // present keeps the revision from before the modify job that follows. The row "a stale
        // revision" depends on this copy staying old, so it must not be fetched again.
        const Item present = store->addItem(inbox, message("present"));
        Item changed = present;
        changed.setFlag(MessageFlags::Flagged);
        QVERIFY(succeeds(new ItemModifyJob(changed)));
        const Item removedItem = store->addItem(inbox, message("removed"));
        QVERIFY(succeeds(new ItemDeleteJob(removedItem)));
        const Collection removed = store->addCollection(account, u"removed"_s);
        QVERIFY(succeeds(new CollectionDeleteJob(removed)));
        const Collection readOnly = store->addCollection(account, u"read only"_s, Collection::ReadOnly);
        // Seeding through the store ignores rights, so a message can be put into a read-only
        // folder. Without it there would be nothing whose deletion could be refused.
        const Item locked = store->addItem(readOnly, message("locked"));
        const Tag removedTag = store->addTag(u"removed"_s);
        QVERIFY(succeeds(new TagDeleteJob(removedTag)));
        // The copy still carries the id of the deleted tag, so the modify job names a tag that did
        // exist once.
        Tag renamedTag = removedTag;
        renamedTag.setName(u"renamed"_s);
        const auto childOf = [](const Collection &parent, const QString &name) {
            Collection child;
            child.setName(name);
            child.setParentCollection(parent);
            return child;
        };
        // The table holds functions and not finished jobs, because a job starts by itself once the
        // event loop turns. Had all of them been made here, the other rows' deletions and moves
        // would run alongside the one under test. The lambdas capture by reference, which is fine
        // as they are called within this function.
        const QHash<QString, std::function<Job *()>> jobs{
            {u"messages of a removed folder"_s, [&] { return new ItemFetchJob(removed); }},
            {u"a page of a removed folder"_s,
             [&] {
                 auto *job = new ItemFetchJob(removed);
                 job->setPage(-1, 10);
                 return job;
             }},
            {u"a removed message"_s, [&] { return new ItemFetchJob(removedItem); }},
            {u"a removed message among present ones"_s, [&] { return new ItemFetchJob(Item::List{present, removedItem}); }},
            {u"a removed folder itself"_s, [&] { return new CollectionFetchJob(removed, CollectionFetchJob::Base); }},
            {u"the subfolders of a removed folder"_s, [&] { return new CollectionFetchJob(removed, CollectionFetchJob::FirstLevel); }},
            {u"all below a removed folder"_s, [&] { return new CollectionFetchJob(removed, CollectionFetchJob::Recursive); }},
            {u"a folder never made"_s, [&] { return new CollectionFetchJob(Collection(987654), CollectionFetchJob::Base); }},
            {u"changing a removed message"_s,
             [&] {
                 Item changed = removedItem;
                 changed.setFlag(MessageFlags::Seen);
                 return new ItemModifyJob(changed);
             }},
            {u"moving a removed message"_s, [&] { return new ItemMoveJob(removedItem, archive); }},
            {u"moving into a removed folder"_s, [&] { return new ItemMoveJob(present, removed); }},
            {u"copying into a removed folder"_s, [&] { return new ItemCopyJob(present, removed); }},
            {u"deleting a removed message"_s, [&] { return new ItemDeleteJob(removedItem); }},
            {u"emptying a removed folder"_s, [&] { return new ItemDeleteJob(removed); }},
            {u"adding to a removed folder"_s, [&] { return new ItemCreateJob(Item(Store::mailMimeType()), removed); }},
            {u"a folder below a removed one"_s, [&] { return new CollectionCreateJob(childOf(removed, u"child"_s)); }},
            {u"renaming a removed folder"_s,
             [&] {
                 Collection renamed = removed;
                 renamed.setName(u"renamed"_s);
                 return new CollectionModifyJob(renamed);
             }},
            {u"moving a removed folder"_s, [&] { return new CollectionMoveJob(removed, archive); }},
            {u"moving a folder into a removed one"_s, [&] { return new CollectionMoveJob(archive, removed); }},
            {u"copying a removed folder"_s, [&] { return new CollectionCopyJob(removed, archive); }},
            {u"copying a folder into a removed one"_s, [&] { return new CollectionCopyJob(archive, removed); }},
            {u"deleting a removed folder"_s, [&] { return new CollectionDeleteJob(removed); }},
            {u"a removed tag"_s, [&] { return new TagFetchJob(removedTag); }},
            {u"changing a removed tag"_s, [&] { return new TagModifyJob(renamedTag); }},
            {u"deleting a removed tag"_s, [&] { return new TagDeleteJob(removedTag); }},
            {u"moving into a read-only folder"_s, [&] { return new ItemMoveJob(present, readOnly); }},
            {u"deleting from a read-only folder"_s, [&] { return new ItemDeleteJob(locked); }},
            {u"a stale revision"_s,
             [&] {
                 // Setting a flag on the old copy makes a real change to write, so the job reaches
                 // the revision check instead of having nothing to do.
                 Item stale = present; // the revision before the change below
                 stale.setFlag(MessageFlags::Seen);
                 return new ItemModifyJob(stale);
             }},
            {u"a folder name taken"_s, [&] { return new CollectionCreateJob(childOf(account, u"inbox"_s)); }},
            {u"a folder without a parent"_s, [&] { return new CollectionCreateJob(childOf(Collection(), u"orphan"_s)); }},
            {u"a folder moved into itself"_s, [&] { return new CollectionMoveJob(account, inbox); }},
            {u"deleting the storage root"_s, [&] { return new CollectionDeleteJob(Collection::root()); }},
        };
        // A row without a matching entry would yield an empty std::function, and calling that
        // throws. This check stops first and names the row.
        QVERIFY2(jobs.contains(situation), qPrintable(situation));
        Job *job = run(jobs.value(situation)());
        QCOMPARE(job->error(), code);
        // The code tells programs what happened, and a text for the user is required for each
        // refusal as well.
        QVERIFY(!job->errorString().isEmpty());
        delete job;
    }

    void changesAreSeenByLaterJobs()
    {
        auto *create = run(new ItemCreateJob([] {
            Item item(Store::mailMimeType());
            item.setPayload(message("hello"));
            item.setFlags({MessageFlags::Seen});
            return item;
        }(), inbox));
        QCOMPARE(create->error(), 0);
        const Item created = create->item();
        delete create;
        QVERIFY(created.isValid());

        // The flag is set on a copy, so created stays as the create job returned it: without the
        // new flag and still naming the inbox.
        Item toChange = created;
        toChange.setFlag(MessageFlags::Flagged);
        QVERIFY(succeeds(new ItemModifyJob(toChange)));
        // The older copy is moved after the modify job. The fetch below must find both flags, so a
        // move takes only the identity of the item from the copy and does not write the copy's
        // flags back.
        QVERIFY(succeeds(new ItemMoveJob(created, archive)));

        auto *fetch = run(new ItemFetchJob(archive));
        QCOMPARE(fetch->items().size(), 1);
        QCOMPARE(fetch->items().first().flags(), (Item::Flags{MessageFlags::Seen, MessageFlags::Flagged}));
        QCOMPARE(fetch->items().first().storageCollectionId(), archive.id());
        delete fetch;

        QVERIFY(succeeds(new ItemDeleteJob(created)));
        // Fetching by item must report an error here and not succeed with an empty list, or a
        // deleted message could not be told from an empty answer.
        auto *gone = run(new ItemFetchJob(created));
        QVERIFY(gone->error() != 0);
        QVERIFY(gone->items().isEmpty());
        delete gone;
    }

    // A modify job writes only what was changed on the item it is given: a
    // fresh item that only carries an attribute keeps the stored flags.
    void modifyWritesOnlyChanges()
    {
        const Item item = store->addItem(inbox, message("m"), {MessageFlags::Seen});
        // Built from the id alone, this item has neither flags nor payload. If the job wrote the
        // whole item, the Seen flag and the message would be lost, which the checks below would
        // notice.
        Item fresh(item.id());
        fresh.setRevision(item.revision());
        fresh.addAttribute(new MDNStateAttribute(MDNStateAttribute::MDNIgnore));
        auto *job = new ItemModifyJob(fresh);
        job->setIgnorePayload(true);
        job->disableRevisionCheck();
        QVERIFY(succeeds(job));
        const Item stored = store->item(item.id());
        QCOMPARE(stored.flags(), Item::Flags{MessageFlags::Seen});
        QVERIFY(stored.hasPayload());
        QCOMPARE(stored.attribute<MDNStateAttribute>()->mdnState(), MDNStateAttribute::MDNIgnore);

        Item unflag = stored;
        // Clearing a flag is a recorded change, so an item whose flags end up empty for this
        // reason does empty the stored flags. The fresh item above had empty flags as well, but
        // nobody had touched them.
        unflag.clearFlag(MessageFlags::Seen);
        QVERIFY(succeeds(new ItemModifyJob(unflag)));
        QVERIFY(store->item(item.id()).flags().isEmpty());
    }

    void revisionCheck()
    {
        const Item item = store->addItem(inbox, message("m"));
        Item first = item;
        first.setFlag(MessageFlags::Seen);
        QVERIFY(succeeds(new ItemModifyJob(first)));
        Item stale = item; // still the old revision
        stale.setFlag(MessageFlags::Flagged);
        // Both copies start from the same revision. The first write moves the stored item on, so
        // the second write is refused and must leave no trace: Flagged may not appear in the
        // store.
        QVERIFY(!succeeds(new ItemModifyJob(stale)));
        QVERIFY(!store->item(item.id()).hasFlag(MessageFlags::Flagged));
        auto *unchecked = new ItemModifyJob(stale);
        unchecked->disableRevisionCheck();
        QVERIFY(succeeds(unchecked));
        // With the check turned off, the old copy is accepted. It never knew of Seen, yet the
        // result has both flags, so setFlag() is stored as "add this flag" and not as "replace the
        // set by mine".
        QCOMPARE(store->item(item.id()).flags(), (Item::Flags{MessageFlags::Seen, MessageFlags::Flagged}));
    }

    // The rights travel as int because the table needs a type it knows; the test turns them back
    // into Collection::Rights.
    void rightsAreEnforced_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("canCreate");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("all") << int(Collection::AllRights) << true << true;
        QTest::newRow("read only") << int(Collection::ReadOnly) << false << false;
        QTest::newRow("create only") << int(Collection::CanCreateItem) << true << false;
    }
    void rightsAreEnforced()
    {
        QFETCH(int, rights);
        QFETCH(bool, canCreate);
        QFETCH(bool, canDelete);
        const Collection limited = store->addCollection(account, QStringLiteral("limited"), Collection::Rights(rights));
        // Seeding ignores rights.
        QVERIFY(store->addItem(limited, message("seeded")).isValid());
        const Item present = store->addItem(Item([&] {
            Item item(Store::mailMimeType());
            item.setParentCollection(inbox);
            return item;
        }()));
        // Moving in needs the same right as creating, so both expectations use canCreate. The
        // message comes from the inbox and the target alone is restricted, so a refusal can only
        // be due to the target.
        QVERIFY(succeeds(new ItemMoveJob(present, limited)) == canCreate);
        Item added(Store::mailMimeType());
        QCOMPARE(succeeds(new ItemCreateJob(added, limited)), canCreate);
        // The list has at least the seeded message even where the move and the creation were
        // refused. In the "all" row it holds three messages, in the "read only" row one, so
        // first() has something to return in each row.
        const Item::List inLimited = store->items(limited);
        QCOMPARE(succeeds(new ItemDeleteJob(inLimited.first())), canDelete);
    }

    void fetchScopeDecidesPayload()
    {
        const Item item = store->addItem(inbox, message("body", "Hello"));
        auto *plain = run(new ItemFetchJob(item));
        // A plain fetch leaves the message out by default; a caller that needs the text has to ask
        // for it through the fetch scope before the job starts.
        QVERIFY(!plain->items().first().hasPayload());
        // The parent carries only its id unless ancestors are asked for.
        QVERIFY(plain->items().first().parentCollection().resource().isEmpty());
        delete plain;

        auto *envelope = new ItemFetchJob(item);
        // The scope is changed between construction and run(). That is early enough, since a job
        // does its work only on a later turn.
        envelope->fetchScope().fetchPayloadPart(MessagePart::Envelope);
        envelope->fetchScope().setAncestorRetrieval(ItemFetchScope::Parent);
        run(envelope);
        const Item headerOnly = envelope->items().first();
        QVERIFY(headerOnly.hasPayload<ZvMime::Message::Ptr>());
        QCOMPARE(headerOnly.payload<ZvMime::Message::Ptr>()->subject()->asUnicodeString(), QStringLiteral("Hello"));
        // The subject can be read although the body is empty, so hasPayload() alone does not mean
        // that the whole message is there. payloadPart() tells which part was fetched.
        QVERIFY(headerOnly.payload<MessagePtr>()->body().isEmpty());
        QCOMPARE(headerOnly.payloadPart(), QByteArray(MessagePart::Envelope));
        QCOMPARE(headerOnly.parentCollection().resource(), QStringLiteral("ombrel_imap_resource_1"));
        delete envelope;

        auto *full = new ItemFetchJob(item);
        full->fetchScope().fetchFullPayload();
        run(full);
        // The message is a shared pointer, so it stays alive after the job that delivered it is
        // deleted on the next line.
        const MessagePtr fetched = full->items().first().payload<MessagePtr>();
        delete full;
        QCOMPARE(fetched->body(), QByteArray("body\n"));
        // Each fetch hands out its own message: changing it changes nothing stored.
        fetched->subject()->fromUnicodeString(QStringLiteral("Changed"));
        fetched->assemble();
        QCOMPARE(store->item(item.id()).payload<MessagePtr>()->subject()->asUnicodeString(), QStringLiteral("Hello"));
        // The size reported on the item has to be the length of the raw bytes kept for it, and the
        // size sum in statisticsFollowEveryChange() adds up these same item sizes.
        QCOMPARE(store->item(item.id()).size(), qint64(store->rawPayload(item.id()).size()));
    }

    // Storing an item fetched with its header only keeps the stored body.
    void storingAHeaderKeepsTheBody()
    {
        const Item item = store->addItem(inbox, message("the body", "Old"));
        auto *fetch = new ItemFetchJob(item);
        fetch->fetchScope().fetchPayloadPart(MessagePart::Header);
        run(fetch);
        Item headerOnly = fetch->items().first();
        delete fetch;
        headerOnly.payload<MessagePtr>()->subject()->fromUnicodeString(QStringLiteral("New"));
        headerOnly.payload<MessagePtr>()->assemble();
        // The item knows that it holds only the header. The job must therefore join the new header
        // with the stored body; taking the payload as the complete message would wipe the text.
        QVERIFY(succeeds(new ItemModifyJob(headerOnly)));
        const MessagePtr stored = store->item(item.id()).payload<MessagePtr>();
        QCOMPARE(stored->subject()->asUnicodeString(), QStringLiteral("New"));
        QCOMPARE(stored->body(), QByteArray("the body\n"));
    }

    void rawMessagesAreParsed()
    {
        const Item item = store->addItem(inbox, QByteArray("Subject: Raw\n\ntext\n"), {MessageFlags::Seen});
        QVERIFY(item.isValid());
        QCOMPARE(item.payload<MessagePtr>()->subject()->asUnicodeString(), QStringLiteral("Raw"));
        // The size counts the raw bytes as given: "Subject: Raw" has 12, the two line breaks bring
        // it to 14, "text" to 18 and the last line break to 19.
        QCOMPARE(store->item(item.id()).size(), qint64(19));
    }

    void collectionFetchDepths_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("names");
        // Base returns the folder itself, while the other two depths leave it out and list only
        // what lies below it.
        QTest::newRow("base") << int(CollectionFetchJob::Base) << QStringList{QStringLiteral("Work")};
        QTest::newRow("first level") << int(CollectionFetchJob::FirstLevel) << QStringList{QStringLiteral("inbox"), QStringLiteral("archive")};
        QTest::newRow("recursive") << int(CollectionFetchJob::Recursive) << QStringList{QStringLiteral("inbox"), QStringLiteral("sub"), QStringLiteral("archive")};
    }
    void collectionFetchDepths()
    {
        QFETCH(int, type);
        QFETCH(QStringList, names);
        // The subfolder is created after the archive, yet the recursive row expects inbox, sub,
        // archive. The order thus follows the tree and not the order of creation. The first level
        // row must not list it at all.
        store->addCollection(inbox, QStringLiteral("sub"));
        auto *job = run(new CollectionFetchJob(account, CollectionFetchJob::Type(type)));
        QStringList found;
        for (const Collection &c : job->collections()) {
            found << c.name();
        }
        delete job;
        // Recursive lists parents before their children.
        QCOMPARE(found, names);
    }

    // A folder the store hands out carries every stored field and counts
    // none as changed: writing it back after a rename keeps what another
    // writer changed meanwhile.
    void handedOutFolderCarriesFieldsUnchanged()
    {
        Collection made;
        made.setName(QStringLiteral("lists"));
        made.setParentCollection(archive);
        // The fields get distinct values, including a folder that is switched off and has only two
        // rights, so that a field dropped on the way out of the store is likely to show in the
        // comparisons below.
        made.setRemoteId(QStringLiteral("/lists"));
        made.setRights(Collection::CanCreateItem | Collection::CanChangeCollection);
        made.setContentMimeTypes({QStringLiteral("message/rfc822"), Collection::mimeType()});
        made.setEnabled(false);
        made = store->addCollection(made);

        const Collection handedOut = store->collection(made.id());
        QCOMPARE(handedOut.name(), QStringLiteral("lists"));
        QCOMPARE(handedOut.resource(), account.resource());
        QCOMPARE(handedOut.remoteId(), QStringLiteral("/lists"));
        QCOMPARE(handedOut.rights(), Collection::CanCreateItem | Collection::CanChangeCollection);
        QCOMPARE(handedOut.contentMimeTypes(), (QStringList{QStringLiteral("message/rfc822"), Collection::mimeType()}));
        QVERIFY(!handedOut.isVirtual());
        QVERIFY(!handedOut.enabled());
        QCOMPARE(handedOut.parentCollection().id(), archive.id());
        QCOMPARE(handedOut.parentCollection().name(), archive.name());

        // This stands for another writer: it reads the folder on its own and changes rights, the
        // enabled state and the remote id while handedOut still holds the old values.
        Collection other = store->collection(made.id());
        other.setRights(Collection::AllRights);
        other.setEnabled(true);
        other.setRemoteId(QStringLiteral("/elsewhere"));
        QVERIFY(succeeds(new CollectionModifyJob(other)));
        // The rename starts from the older copy. If reading a folder marked its fields as changed,
        // this job would write the old rights, enabled state and remote id back over the other
        // writer's values.
        Collection renamed = handedOut;
        renamed.setName(QStringLiteral("mailing lists"));
        QVERIFY(succeeds(new CollectionModifyJob(renamed)));
        const Collection stored = store->collection(made.id());
        QCOMPARE(stored.name(), QStringLiteral("mailing lists"));
        QCOMPARE(stored.rights(), Collection::AllRights);
        QVERIFY(stored.enabled());
        QCOMPARE(stored.remoteId(), QStringLiteral("/elsewhere"));
    }

    void collectionJobs()
    {
        Collection child;
        child.setName(QStringLiteral("projects"));
        child.setParentCollection(archive);
        auto *create = run(new CollectionCreateJob(child));
        QCOMPARE(create->error(), 0);
        const Collection created = create->collection();
        delete create;
        // The new folder was given only a name and a parent, so it must have taken the resource
        // from that parent.
        QCOMPARE(created.resource(), account.resource());
        // Sibling names are unique.
        QVERIFY(!succeeds(new CollectionCreateJob(child)));

        // A modify job writes only what was set: here an attribute.
        Collection onlyId(created.id());
        // AddIfMissing is needed since a folder built from an id has no attributes, and a plain
        // lookup would find none to change. The folder has no name either, so the name "projects"
        // surviving the job shows that unset fields are not written.
        onlyId.attribute<NewMailNotifierAttribute>(Collection::AddIfMissing)->setIgnoreNewMail(true);
        QVERIFY(succeeds(new CollectionModifyJob(onlyId)));
        Collection stored = store->collection(created.id());
        QCOMPARE(stored.name(), QStringLiteral("projects"));
        QVERIFY(stored.attribute<NewMailNotifierAttribute>()->ignoreNewMail());

        QVERIFY(succeeds(new CollectionMoveJob(created, inbox)));
        // The folder now lies below the inbox. The refused move into its own child, the copy and
        // the final deletion all build on this position.
        QCOMPARE(store->collection(created.id()).parentCollection().id(), inbox.id());
        QVERIFY(!succeeds(new CollectionMoveJob(inbox, created))); // not into itself

        store->addItem(inbox, message("m"));
        auto *copy = run(new CollectionCopyJob(inbox, archive));
        const Collection inboxCopy = copy->collection();
        delete copy;
        // The copy takes along the one message and the one subfolder, so it covers the whole
        // subtree and not just the folder itself.
        QCOMPARE(store->items(inboxCopy).size(), 1);
        QCOMPARE(store->childCollections(inboxCopy.id()).size(), 1);

        QVERIFY(succeeds(new CollectionDeleteJob(inbox)));
        QVERIFY(!store->hasCollection(inbox.id()));
        // The inbox was deleted, and the folder moved below it earlier goes with it.
        QVERIFY(!store->hasCollection(created.id()));
        QVERIFY(!succeeds(new ItemFetchJob(inbox)));
    }

    void statistics()
    {
        store->addItem(inbox, message("a"), {MessageFlags::Seen});
        store->addItem(inbox, message("b"));
        auto *job = new CollectionFetchJob(inbox, CollectionFetchJob::Base);
        // Statistics have to be asked for in the scope, and before the job runs.
        job->fetchScope().setIncludeStatistics(true);
        run(job);
        QCOMPARE(job->collections().first().statistics().count(), 2);
        // Only the message without the Seen flag counts as unread, so two messages give one
        // unread.
        QCOMPARE(job->collections().first().statistics().unreadCount(), 1);
        delete job;
    }

    void tags()
    {
        Tag tag;
        tag.setName(QStringLiteral("Urgent"));
        tag.setType(Tag::GENERIC);
        auto *create = run(new TagCreateJob(tag));
        const Tag created = create->tag();
        delete create;
        QVERIFY(created.isValid());
        // No gid was set, so the store has to supply one. The next step needs it to name the same
        // tag again.
        QVERIFY(!created.gid().isEmpty());
        QCOMPARE(created.name(), QStringLiteral("Urgent"));

        Tag same;
        same.setGid(created.gid());
        // A gid names one tag, so creating a second one is refused. With setMergeIfExisting() the
        // same request succeeds instead and hands back the existing tag, as the matching id shows.
        QVERIFY(!succeeds(new TagCreateJob(same)));
        auto *merge = new TagCreateJob(same);
        merge->setMergeIfExisting(true);
        run(merge);
        QCOMPARE(merge->tag().id(), created.id());
        delete merge;

        // Tagging an item through a tag made from its URL.
        Item item = store->addItem(inbox, message("m"));
        item.setTag(Tag::fromUrl(created.url()));
        QVERIFY(succeeds(new ItemModifyJob(item)));
        QCOMPARE(store->item(item.id()).tags().first().name(), QStringLiteral("Urgent"));

        Tag renamed = created;
        // The name of a tag is taken from its display name: after the attribute is set to "Later",
        // name() gives "Later" although the tag was created as "Urgent". The attribute pointer is
        // used unchecked, so a created tag has to carry one.
        renamed.attribute<TagAttribute>()->setDisplayName(QStringLiteral("Later"));
        QVERIFY(succeeds(new TagModifyJob(renamed)));
        auto *fetch = run(new TagFetchJob);
        QCOMPARE(fetch->tags().size(), 1);
        QCOMPARE(fetch->tags().first().name(), QStringLiteral("Later"));
        delete fetch;

        QVERIFY(succeeds(new TagDeleteJob(created)));
        // Deleting a tag also takes it off the items that had it, so no message keeps a reference
        // to a tag that is gone.
        QVERIFY(store->item(item.id()).tags().isEmpty());
    }

    // An item whose fetch left the tags out says so, and storing it keeps the
    // tags the store has.
    void tagsLeftOutOfAFetch_data()
    {
        // The rows combine two ways to obtain an item, a fetch job or a monitor notification, with
        // tags asked for or not. Both ways have their own fetch scope and must treat tags alike.
        QTest::addColumn<bool>("byMonitor");
        QTest::addColumn<bool>("fetchTags");
        QTest::newRow("fetch with tags") << false << true;
        QTest::newRow("fetch without tags") << false << false;
        QTest::newRow("monitor with tags") << true << true;
        QTest::newRow("monitor without tags") << true << false;
    }

    void tagsLeftOutOfAFetch()
    {
        QFETCH(bool, byMonitor);
        QFETCH(bool, fetchTags);
        Item seed(Store::mailMimeType());
        seed.setParentCollection(inbox);
        seed.setPayload(message("m"));
        seed.setTags({store->addTag(QStringLiteral("Red"))});
        const Item stored = store->addItem(seed);

        Item seen;
        if (byMonitor) {
            Monitor monitor;
            monitor.setCollectionMonitored(inbox);
            monitor.itemFetchScope().setFetchTags(fetchTags);
            QSignalSpy changed(&monitor, &Monitor::itemChanged);
            // A monitor speaks up only when something changes, so a flag is set to make it deliver
            // the item. This uses the stored item, tags included, so the change itself leaves the
            // tags alone.
            Item flagged = store->item(stored.id());
            flagged.setFlag(MessageFlags::Seen);
            QVERIFY(succeeds(new ItemModifyJob(flagged)));
            QTRY_COMPARE(changed.count(), 1);
            // The item is copied out of the spy before the monitor and the spy go out of scope. It
            // was delivered after the change, so it can be written back below with the revision
            // check left on.
            seen = changed.first().at(0).value<Item>();
        } else {
            auto *fetch = new ItemFetchJob(stored);
            fetch->fetchScope().setFetchTags(fetchTags);
            run(fetch);
            seen = fetch->items().first();
            delete fetch;
        }
        // An empty tag list has two meanings, "has none" and "was not asked", and tagsKnown()
        // tells them apart.
        QCOMPARE(seen.tagsKnown(), fetchTags);
        QCOMPARE(seen.tags().size(), fetchTags ? 1 : 0);

        seen.setFlag(MessageFlags::Flagged);
        QVERIFY(succeeds(new ItemModifyJob(seen)));
        // The tag must survive in each row. Where tags were left out, the item written back has an
        // empty list, and storing that list would remove Red from the message.
        QCOMPARE(store->item(stored.id()).tags().size(), 1);
    }

    void monitorReportsChanges()
    {
        Monitor monitor;
        monitor.setCollectionMonitored(Collection::root());
        monitor.setTypeMonitored(Monitor::Items);
        monitor.setTypeMonitored(Monitor::Collections);
        // Asking for the envelope makes added items arrive with a payload. In monitorFilters() no
        // part is asked for, and the notifications come without one.
        monitor.itemFetchScope().fetchPayloadPart(MessagePart::Envelope);
        QSignalSpy added(&monitor, &Monitor::itemAdded);
        QSignalSpy changed(&monitor, &Monitor::itemChanged);
        QSignalSpy moved(&monitor, &Monitor::itemMoved);
        QSignalSpy removed(&monitor, &Monitor::itemRemoved);
        QSignalSpy collectionAdded(&monitor, &Monitor::collectionAdded);
        QSignalSpy statistics(&monitor, &Monitor::collectionStatisticsChanged);

        Item item(Store::mailMimeType());
        item.setPayload(message("m"));
        auto *create = run(new ItemCreateJob(item, inbox));
        // The returned item carries the id and revision given by the store. The modify job below
        // needs both, and the local item had neither.
        item = create->item();
        delete create;
        // The count is read without a wait, so the notification has to be in by the time run()
        // returns. The same goes for the changes that follow, which rely on succeeds().
        QCOMPARE(added.count(), 1);
        QVERIFY(added.first().at(0).value<Item>().hasPayload());
        QCOMPARE(added.first().at(1).value<Collection>().id(), inbox.id());

        item.setFlag(MessageFlags::Seen);
        QVERIFY(succeeds(new ItemModifyJob(item)));
        QCOMPARE(changed.count(), 1);
        // The second argument is the set of changed parts, which lets a receiver skip work when
        // only the flags differ.
        QVERIFY(changed.first().at(1).value<QSet<QByteArray>>().contains("FLAGS"));

        QVERIFY(succeeds(new ItemMoveJob(item, archive)));
        QCOMPARE(moved.count(), 1);
        // The third argument is the folder the item went to; the receiver cannot be left to guess
        // it from the item alone.
        QCOMPARE(moved.first().at(2).value<Collection>().id(), archive.id());

        QVERIFY(succeeds(new ItemDeleteJob(item)));
        QCOMPARE(removed.count(), 1);
        // Adding, changing, moving and deleting each alter the statistics of a folder, which makes
        // at least four signals. It is a lower bound because a move touches two folders.
        QVERIFY(statistics.count() >= 4);

        Collection child;
        child.setName(QStringLiteral("new"));
        child.setParentCollection(inbox);
        QVERIFY(succeeds(new CollectionCreateJob(child)));
        QCOMPARE(collectionAdded.count(), 1);
    }

    // Notifications arrive on a later turn than the change.
    void monitorIsQueued()
    {
        Monitor monitor;
        monitor.setAllMonitored();
        QSignalSpy added(&monitor, &Monitor::collectionAdded);
        store->addCollection(account, QStringLiteral("later"));
        // The folder already exists in the store at this point, but the monitor has not told
        // anyone. A receiver must therefore expect that the store may have moved on when a
        // notification arrives.
        QCOMPARE(added.count(), 0);
        QVERIFY(added.wait());
    }

    void monitorFilters()
    {
        const Collection other = store->addResource(QStringLiteral("ombrel_maildir_resource_3"), QStringLiteral("Home"));
        Monitor byResource;
        byResource.setResourceMonitored("ombrel_maildir_resource_3");
        Monitor tagsOnly;
        tagsOnly.setTypeMonitored(Monitor::Tags);
        // This monitor is given nothing to watch and must stay silent, so an unconfigured monitor
        // does not mean "everything"; that takes setAllMonitored().
        Monitor nothing;
        QSignalSpy resourceItems(&byResource, &Monitor::itemAdded);
        QSignalSpy tagItems(&tagsOnly, &Monitor::itemAdded);
        QSignalSpy tagsAdded(&tagsOnly, &Monitor::tagAdded);
        QSignalSpy resourceTags(&byResource, &Monitor::tagAdded);
        QSignalSpy nothingItems(&nothing, &Monitor::itemAdded);

        store->addItem(inbox, message("work"));
        store->addItem(other, message("home"));
        store->addTag(QStringLiteral("Red"));
        // The tag is added last, so when its notification is in, those for the two messages had
        // their turn as well. Only then do the counts of zero below mean "filtered out" and not
        // "not yet delivered".
        QTRY_COMPARE(tagsAdded.count(), 1);
        QCOMPARE(resourceItems.count(), 1);
        QCOMPARE(resourceItems.first().at(1).value<Collection>().id(), other.id());
        // Without a payload part in the scope, notifications carry no payload.
        QVERIFY(!resourceItems.first().at(0).value<Item>().hasPayload());
        QCOMPARE(tagItems.count(), 0);
        QCOMPARE(resourceTags.count(), 0);
        QCOMPARE(nothingItems.count(), 0);
    }

    // A folder's statistics (count, unread, size) follow every change of
    // its items. Each letter is one step; after each the statistics of both
    // folders are compared with a count over all items of the store:
    //   a / A  seed an unread / read message in the inbox
    //   n      create an unread message in the archive through a job
    //   r / u  mark the first unread / read inbox message read / unread
    //   f      replace the flags of the first inbox message by "flagged"
    //   p      replace the payload of the first inbox message (its size changes)
    //   m / M  move the first inbox message / every archive message
    //   c      copy the first inbox message into the archive
    //   d / D  delete the first inbox message / every archive message
    //   x      delete the archive folder and make a new, empty one
    //   t / T  give the first inbox message a tag the store does not know
    //          yet / replace its tags and flags by new ones (the store makes
    //          the tags while it changes the item)
    // The same holds for what a slot reads while any store signal is
    // delivered: the state it sees must be one the statistics agree with.
    void statisticsFollowEveryChange_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("seeded read and unread") << QStringLiteral("aAaA");
        // The unread count of the inbox runs 1, 2, 2 while seeding, falls to 1 and 0 with the two
        // r steps, and climbs to 1, 2 and 3 with the three u steps. The last one also marks the
        // message that was seeded as read.
        QTest::newRow("marked read and unread") << QStringLiteral("aaArruuu");
        QTest::newRow("flags replaced") << QStringLiteral("AfafAf");
        QTest::newRow("payload replaced") << QStringLiteral("aApApp");
        // Messages in inbox and archive run 1/0, 2/0, 3/0, then 2/1 and 1/2 with the two moves,
        // back to 3/0 with M, 4/0 with the new one and 3/1 at the end.
        QTest::newRow("moved there and back") << QStringLiteral("aAammMam");
        QTest::newRow("copied, then the copies moved back") << QStringLiteral("aAccnM");
        QTest::newRow("deleted one by one and all at once") << QStringLiteral("aAddaAmmD");
        // The archive holds three messages when it is deleted. The n after x goes into the new
        // archive, so the final M moves one message and leaves the inbox with exactly one.
        QTest::newRow("folder deleted with its messages") << QStringLiteral("aAmmnxnM");
        QTest::newRow("emptied and filled again") << QStringLiteral("aaddaAdd");
        QTest::newRow("tags made while a message changes") << QStringLiteral("atAtTuTt");
    }
    void statisticsFollowEveryChange()
    {
        QFETCH(QString, steps);
        // Returns the first item of the folder that matches, or an invalid item when there is
        // none. The step strings have to be written so that the inbox holds a suitable message;
        // otherwise the job gets the invalid item and the step fails.
        const auto first = [this](const Collection &folder, const std::function<bool(const Item &)> &matches) {
            for (const Item &item : store->items(folder)) {
                if (matches(item)) {
                    return item;
                }
            }
            return Item();
        };
        const auto any = [](const Item &) {
            return true;
        };
        int created = 0;
        // What the statistics should be, counted over every item of the store.
        const auto mismatch = [this, &created]() -> QByteArray {
            // Per folder the array holds count, unread and size in this order. A new entry starts
            // with three zeros, so the additions below need no setup.
            QHash<Collection::Id, std::array<qint64, 3>> expected;
            // Walks the ids from 1 and skips those not in use, which avoids asking the folders,
            // whose bookkeeping is under test. A step makes at most one item, so four ids per step
            // is a generous bound. created is raised before a step acts, so items made during it
            // are already within range.
            for (Item::Id id = 1; id <= 4 * created; ++id) {
                if (store->hasItem(id)) {
                    const Item stored = store->item(id);
                    std::array<qint64, 3> &counts = expected[stored.storageCollectionId()];
                    counts[0] += 1;
                    counts[1] += stored.hasFlag(MessageFlags::Seen) ? 0 : 1;
                    counts[2] += stored.size();
                }
            }
            // The members are read at the time of the call, so after step x the comparison uses
            // the new archive and no longer the deleted one.
            for (const Collection &folder : {inbox, archive}) {
                const CollectionStatistics statistics = store->statistics(folder.id());
                const std::array<qint64, 3> counts = expected.value(folder.id());
                if (statistics.count() != counts[0] || statistics.unreadCount() != counts[1] || statistics.size() != counts[2]) {
                    // The text gives only the two message counts. When it shows equal numbers,
                    // such as "inbox counts 2 of 2", the difference lies in the unread count or
                    // the size.
                    return folder.name().toUtf8() + " counts " + QByteArray::number(statistics.count()) + " of "
                        + QByteArray::number(counts[0]);
                }
            }
            return {};
        };
        // The slots collect texts instead of calling QVERIFY, because a failed QVERIFY merely
        // returns from the function it is in. Inside a slot that would let the test go on with its
        // steps.
        QByteArrayList duringSignals;
        // Makes one slot per signal with the name of that signal built in, so that a failure tells
        // during which notification the numbers were wrong.
        const auto check = [&duringSignals, &mismatch](const char *signal) {
            return [&duringSignals, &mismatch, signal]() {
                const QByteArray wrong = mismatch();
                if (!wrong.isEmpty()) {
                    duringSignals << signal + QByteArray(": ") + wrong;
                }
            };
        };
        // The context object is declared after everything the slots refer to and is thus destroyed
        // first. That cuts the connections even when a check ends the test early; the store lives
        // on and would otherwise call lambdas with dead references.
        QObject receiver;
        // Direct connections run the check inside the emitting call, while the store is still at
        // work. A queued slot would see only the finished state and miss a signal sent before the
        // statistics were brought up to date.
        connect(store, &Store::itemAdded, &receiver, check("itemAdded"), Qt::DirectConnection);
        connect(store, &Store::itemChanged, &receiver, check("itemChanged"), Qt::DirectConnection);
        connect(store, &Store::itemMoved, &receiver, check("itemMoved"), Qt::DirectConnection);
        connect(store, &Store::itemRemoved, &receiver, check("itemRemoved"), Qt::DirectConnection);
        connect(store, &Store::tagAdded, &receiver, check("tagAdded"), Qt::DirectConnection);
        connect(store, &Store::collectionAdded, &receiver, check("collectionAdded"), Qt::DirectConnection);
        connect(store, &Store::collectionRemoved, &receiver, check("collectionRemoved"), Qt::DirectConnection);
        connect(store, &Store::collectionStatisticsChanged, &receiver, check("collectionStatisticsChanged"), Qt::DirectConnection);
        for (const QChar step : steps) {
            // The counter gives each step its own text and tag names and also sets the id range
            // that mismatch() searches, so it has to be raised before the step acts.
            const QByteArray body = "message " + QByteArray::number(++created);
            Item item;
            switch (step.toLatin1()) {
            case 'a':
            case 'A':
                store->addItem(inbox, "Subject: s\n\n" + body + '\n', step == u'A' ? Item::Flags{MessageFlags::Seen} : Item::Flags{});
                break;
            case 'n': {
                Item fresh(Store::mailMimeType());
                fresh.setPayload(message(body + body));
                QVERIFY(succeeds(new ItemCreateJob(fresh, archive)));
                break;
            }
            case 'r':
            case 'u':
                item = first(inbox, [step](const Item &i) {
                    // For u the message must have the Seen flag, for r it must lack it, so the job
                    // always has a real change to make.
                    return i.hasFlag(MessageFlags::Seen) == (step == u'u');
                });
                QVERIFY(item.isValid());
                step == u'r' ? item.setFlag(MessageFlags::Seen) : item.clearFlag(MessageFlags::Seen);
                QVERIFY(succeeds(new ItemModifyJob(item)));
                break;
            case 'f':
                item = first(inbox, any);
                // Replacing the flags drops Seen without naming it, so a read message becomes
                // unread here. The unread count has to follow from the resulting flags and not
                // from a clearFlag() call.
                item.setFlags({MessageFlags::Flagged});
                QVERIFY(succeeds(new ItemModifyJob(item)));
                break;
            case 'p':
                item = first(inbox, any);
                // The filler grows with the step number: in "aApApp" the payloads at steps 3, 5
                // and 6 get 120, 200 and 240 extra bytes. Each replacement thus changes the size
                // sum while count and unread stay the same.
                item.setPayload(message(body + QByteArray(40 * created, 'x')));
                QVERIFY(succeeds(new ItemModifyJob(item)));
                break;
            case 'm':
                QVERIFY(succeeds(new ItemMoveJob(first(inbox, any), archive)));
                break;
            case 'M':
                // One job moves the whole list, so signals are sent while the statistics of both
                // folders change several times in a row.
                QVERIFY(succeeds(new ItemMoveJob(store->items(archive), inbox)));
                break;
            case 'c':
                QVERIFY(succeeds(new ItemCopyJob(first(inbox, any), archive)));
                break;
            case 'd':
                QVERIFY(succeeds(new ItemDeleteJob(first(inbox, any))));
                break;
            case 'D':
                // Given a folder, the job deletes the messages in it and leaves the folder itself
                // in place.
                QVERIFY(succeeds(new ItemDeleteJob(archive)));
                break;
            case 't':
                item = first(inbox, any);
                // A tag built from a name has no id yet. The store must create it in the middle of
                // the item change, so tagAdded is sent while that change is under way.
                item.setTag(Tag(QStringLiteral("Label %1").arg(created)));
                QVERIFY(succeeds(new ItemModifyJob(item)));
                break;
            case 'T':
                item = first(inbox, any);
                item.setTags({Tag(QStringLiteral("Label %1").arg(created)), Tag(QStringLiteral("Other %1").arg(created))});
                // Seen is switched to the opposite of what it was, so the unread count has to
                // change in the same write that creates two tags. Slots on tagAdded would notice
                // if the flags were stored but not yet counted, or the other way round.
                item.setFlags(item.hasFlag(MessageFlags::Seen) ? Item::Flags{} : Item::Flags{MessageFlags::Seen});
                QVERIFY(succeeds(new ItemModifyJob(item)));
                break;
            case 'x': {
                const Collection::Id gone = archive.id();
                QVERIFY(succeeds(new CollectionDeleteJob(archive)));
                // The id of a deleted folder may still be asked for and gives zero, so the numbers
                // of its former messages must be gone too.
                QCOMPARE(store->statistics(gone).count(), 0);
                archive = store->addCollection(account, QStringLiteral("archive"));
                break;
            }
            default:
                QFAIL("unknown step");
            }
            const QByteArray wrong = mismatch();
            QVERIFY2(wrong.isEmpty(), QByteArray(step.toLatin1() + QByteArray(": ") + wrong).constData());
            // Texts gathered by the slots are judged after the step, apart from the check of the
            // settled state above. The list is never cleared, as the first entry ends the test.
            QVERIFY2(duringSignals.isEmpty(), QByteArray(step.toLatin1() + QByteArray(" ") + duringSignals.join(QByteArrayView("; "))).constData());
        }
    }
    // A name is taken once below each parent, whatever created, renamed,
    // moved, copied or deleted the folders there. Each step is
    // "<operation> <path> [<path or name>] <ok|refused>", paths from the top
    // ("Work/inbox"; a lone name is a top-level folder):
    //   create <path>             a new folder at that path
    //   rename <path> <name>      the folder takes the new name
    //   move / copy <path> <to>   the folder goes (or a copy) below <to>
    //   delete <path>             the folder and all below it go
    void namesAreUniqueBelowEachParent_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("the same name below another parent")
            << QStringList{u"create Work/inbox/archive ok"_s, u"create Work/archive/inbox ok"_s, u"create Work/inbox/archive refused"_s};
        // Names are compared with regard to case: "Inbox" may stand beside "inbox".
        QTest::newRow("a name taken in the same parent") << QStringList{u"create Work/inbox refused"_s, u"create Work/Inbox ok"_s};
        QTest::newRow("top-level folders") << QStringList{u"create Work refused"_s, u"create Home ok"_s, u"create Home/Work ok"_s};
        QTest::newRow("renamed: the old name is free, the new one taken")
            << QStringList{u"rename Work/inbox post ok"_s, u"create Work/post refused"_s, u"create Work/inbox ok"_s};
        // A refused rename must leave everything as it was. The second step shows that "inbox" is
        // still taken and was not given up before the clash was found.
        QTest::newRow("renamed onto a sibling") << QStringList{u"rename Work/inbox archive refused"_s, u"create Work/inbox refused"_s};
        QTest::newRow("moved: free where it was, taken where it went")
            << QStringList{u"move Work/inbox Work/archive ok"_s, u"create Work/inbox ok"_s, u"create Work/archive/inbox refused"_s};
        // After the refused move the folder must still be in its old place, as the last step moves
        // it from there into a folder where the name is free.
        QTest::newRow("moved where its name is taken")
            << QStringList{u"create Work/archive/inbox ok"_s, u"move Work/inbox Work/archive refused"_s, u"create Work/lists ok"_s, u"move Work/inbox Work/lists ok"_s};
        // The name is already taken below that parent, by the folder itself, and such a move is
        // refused rather than quietly accepted.
        QTest::newRow("moved where it is") << QStringList{u"move Work/inbox Work refused"_s};
        QTest::newRow("copied") << QStringList{u"copy Work/inbox Work/archive ok"_s, u"create Work/archive/inbox refused"_s, u"copy Work/inbox Work/archive refused"_s};
        // The subfolder's name has to be released along with its parent's. Making both again shows
        // that no entry of the old tree remains.
        QTest::newRow("a folder tree deleted")
            << QStringList{u"create Work/inbox/lists ok"_s, u"delete Work/inbox ok"_s, u"create Work/inbox ok"_s, u"create Work/inbox/lists ok"_s};
    }
    void namesAreUniqueBelowEachParent()
    {
        QFETCH(QStringList, steps);
        // Walks from the root one name at a time, listing the children at each level.
        // "Work/archive/inbox" takes three lookups. If a name is missing, the result is an invalid
        // folder, which the store is then handed as it is.
        const auto find = [this](const QString &path) {
            Collection found = Collection::root();
            for (const QString &name : path.split(u'/')) {
                const Collection::List children = store->childCollections(found.id());
                const auto child = std::find_if(children.cbegin(), children.cend(), [&name](const Collection &c) {
                    return c.name() == name;
                });
                if (child == children.cend()) {
                    return Collection();
                }
                found = *child;
            }
            return found;
        };
        for (const QString &step : std::as_const(steps)) {
            // Words are cut at blanks, so names in the steps cannot contain any. The first word is
            // the operation and the last the expected outcome, whatever stands between them.
            const QStringList words = step.split(u' ');
            const QString &operation = words.first();
            QString error;
            Collection result;
            if (operation == u"create") {
                // Splits the path at its last slash: for "Work/inbox/archive" that is index 10,
                // giving the parent "Work/inbox" and the name "archive". Without a slash the index
                // is -1, the parent is the root, and mid(0) takes the whole word as the name.
                const qsizetype slash = words.at(1).lastIndexOf(u'/');
                Collection folder;
                folder.setParentCollection(slash < 0 ? Collection::root() : find(words.at(1).left(slash)));
                folder.setName(words.at(1).mid(slash + 1));
                error = store->createCollection(folder);
            } else if (operation == u"rename") {
                Collection folder = find(words.at(1));
                folder.setName(words.at(2));
                error = store->modifyCollection(folder);
            } else if (operation == u"move") {
                error = store->moveCollection(find(words.at(1)), find(words.at(2)), result);
            } else if (operation == u"copy") {
                error = store->copyCollection(find(words.at(1)), find(words.at(2)), result);
            } else if (operation == u"delete") {
                error = store->deleteCollection(find(words.at(1)));
            } else {
                QFAIL("unknown step");
            }
            // The store methods return an error text that is empty on success. Comparing this with
            // the last word covers both directions, so a change that was wrongly accepted fails
            // the test just like one wrongly refused.
            QVERIFY2(error.isEmpty() == (words.last() == u"ok"), qPrintable(step + u": "_s + error));
        }
    }

    // What the store says of a folder's children, its subtree and its
    // resource agrees with a full search over all its collections, whatever
    // random creations, renames, moves, copies and deletions came before.
    void childrenAgreeWithAFullSearch_data()
    {
        TravikTest::addSeedRows({1u, 7u, 49u, 2024u, 65535u});
    }
    void childrenAgreeWithAFullSearch()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        store->addResource(QStringLiteral("ombrel_imap_resource_2"), QStringLiteral("Home"));
        // Chooses among the folders that exist right now, so the copies are current. The root is
        // not picked, which is why moves to the top need a case of their own below.
        const auto pick = [&]() {
            const Collection::List all = store->collections();
            return all.at(random.bounded(int(all.size())));
        };
        for (int step = 0; step < 400; ++step) {
            // Of ten equally likely values, four create, one renames, two move, one copies and two
            // delete. Growth outweighs loss, though a single deletion or copy can involve a whole
            // subtree.
            const int operation = random.bounded(10);
            const Collection folder = pick();
            const Collection target = pick();
            // The two accounts stay, so that the tree never runs empty.
            const bool account = folder.parentCollection() == Collection::root();
            Collection result;
            // The results of all these operations are ignored. Many are rightly refused, such as a
            // move into the folder's own subtree or to a name already taken, and a refusal must
            // leave the tree consistent as well.
            if (operation < 4) {
                store->addCollection(folder, u"f%1"_s.arg(step));
            } else if (operation == 4) {
                Collection renamed = folder;
                // Half of the renames use the name of another existing folder, which makes clashes
                // between siblings happen.
                renamed.setName(random.bounded(2) ? u"r%1"_s.arg(step) : target.name());
                store->modifyCollection(renamed);
            } else if (operation < 7 && !account) {
                // One move in four goes to the top level. From then on the folder counts as an
                // account in the check above, so it is still renamed, copied and given children,
                // but no longer moved or deleted.
                store->moveCollection(folder, random.bounded(4) ? target : Collection::root(), result);
            } else if (operation == 7) {
                store->copyCollection(folder, target, result);
            } else if (operation > 7 && !account) {
                store->deleteCollection(folder);
            }
            // The full comparison is costly, so it runs on every twentieth step only: 19, 39 and
            // so on up to 399, twenty times per seed.
            if (step % 20 != 19) {
                continue;
            }
            const Collection::List all = store->collections();
            // The reference is built from the flat list alone, using each folder's own parent id.
            // Children keep the order of that list, so the comparisons below also depend on the
            // order in which the store lists them.
            QHash<Collection::Id, Collection::List> byParent;
            QHash<Collection::Id, QString> resources;
            for (const Collection &collection : all) {
                byParent[collection.parentCollection().id()].append(collection);
                resources.insert(collection.id(), collection.resource());
            }
            const auto ids = [](const Collection::List &list) {
                QList<Collection::Id> result;
                for (const Collection &collection : list) {
                    result.append(collection.id());
                }
                return result;
            };
            // The subtree in pre-order, children in id order.
            QList<Collection::Id> expectedTree;
            // The lambda calls itself and so needs a named std::function that it can capture by
            // reference. It adds a folder before going into its children, which gives the
            // pre-order the store is expected to deliver.
            const std::function<void(Collection::Id)> walk = [&](Collection::Id parent) {
                for (const Collection &child : byParent.value(parent)) {
                    expectedTree.append(child.id());
                    walk(child.id());
                }
            };
            // Top-level folders have parent id 0, so the walk from 0 covers the whole tree without
            // listing the root itself.
            walk(0);
            Collection::List tree;
            // Depth 2 must return the entire subtree, and depth 1, further down, only the direct
            // children.
            QVERIFY(store->fetchCollections({Collection::root()}, 2, false, tree).isEmpty());
            QCOMPARE(ids(tree), expectedTree);
            for (const Collection &collection : all) {
                // The children are asked for in two ways, by childCollections() and by a fetch of
                // depth 1, and both must match the reference. A folder without children gives an
                // empty list in all three.
                QCOMPARE(ids(store->childCollections(collection.id())), ids(byParent.value(collection.id())));
                Collection::List level;
                QVERIFY(store->fetchCollections({collection}, 1, false, level).isEmpty());
                QCOMPARE(ids(level), ids(byParent.value(collection.id())));
                const Collection::Id parent = collection.parentCollection().id();
                if (parent != 0) {
                    // A folder has the resource of its parent. Checking this for each pair covers
                    // whole subtrees that were moved or copied between accounts, where deeper
                    // folders could easily keep the old resource.
                    QCOMPARE(collection.resource(), resources.value(parent));
                }
            }
        }
    }
};

TRAVIK_TEST_GUILESS_MAIN(StoreJobsTest)
#include "storejobstest.moc"
