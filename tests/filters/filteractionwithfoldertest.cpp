// The folder parameter family and the import path cache.

#include "filters/filteractioncopy.h"
#include "filters/filteractionmove.h"
#include "filters/filteractionwithfolder.h"
#include "filters/filterimporterpathcache.h"
#include "filters/itemcontext.h"
#include "folders/folderrequester.h"
#include "kernel/kernel.h"
#include "kernel/util.h"

#include "support/foldertree.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "ombrel/specialmailcollections.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// A folder action as the move action would be, reporting whether it has a
// folder to work with.
class FolderAction : public FilterActionWithFolder
{
    Q_OBJECT
public:
    FolderAction()
        : FilterActionWithFolder(u"test folder"_s, u"Test Folder"_s)
    {
    }
    ReturnCode process(ItemContext &, bool) const override
    {
        return mFolder.isValid() ? Proceed : FailedProceed;
    }
    SearchRule::RequiredPart requiredPart() const override
    {
        return SearchRule::EnvelopePart;
    }
    Ombrel::Collection folder() const
    {
        return mFolder;
    }
};
}

class FilterActionWithFolderTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TravikTest::TestHost> mHost;
    QHash<QString, Ombrel::Collection> mFolders;

    // A stored folder text: "@path" stands for that folder's id.
    QString stored(const QString &text) const
    {
        return text.startsWith(u'@') ? QString::number(mFolders.value(text.mid(1)).id()) : text;
    }

private Q_SLOTS:
    void init()
    {
        mFolders = TravikTest::seedFolderTree();
        mHost = std::make_unique<TravikTest::TestHost>();
        FilterImporterPathCache::self()->clear();
    }

    void cleanup()
    {
        mHost.reset();
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<QString>("exported");

        QTest::newRow("folder id") << u"@Home/Inbox"_s << false << u"@Home/Inbox"_s << u"Home/Inbox"_s;
        QTest::newRow("id of a folder the model does not hold keeps the id") << u"987654"_s << false << u"987654"_s << u"987654"_s;
        QTest::newRow("64-bit id") << u"5000000000"_s << false << u"5000000000"_s << u"5000000000"_s;
        QTest::newRow("nothing stored") << QString() << true << QString() << QString();
        QTest::newRow("blanks only") << u"   "_s << true << QString() << QString();
        QTest::newRow("folder path is kept as stored") << u"Home/Gone"_s << false << u"Home/Gone"_s << u"Home/Gone"_s;
        QTest::newRow("invalid id") << u"-1"_s << true << QString() << QString();
    }

    void storedForms()
    {
        QFETCH(QString, args);
        QFETCH(bool, empty);
        QFETCH(QString, asString);
        QFETCH(QString, exported);

        FolderAction action;
        action.argsFromString(stored(args));
        QCOMPARE(action.isEmpty(), empty);
        QCOMPARE(action.argsAsString(), stored(asString));
        QCOMPARE(action.argsAsStringReal(), stored(exported));
        ItemContext context{Ombrel::Item(), true};
        // A kept path names no folder now: the action fails when it runs.
        if (!empty) {
            QCOMPARE(action.process(context, false), action.folder().isValid() ? FilterAction::Proceed : FilterAction::FailedProceed);
        }

        // Without a folder model the export form is the stored one.
        mHost->setCollectionModel(nullptr);
        QCOMPARE(action.argsAsStringReal(), stored(asString));
    }

    void interactive_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("answer"); // "@path" chooses, "cancel", "" not asked
        QTest::addColumn<int>("candidates");
        QTest::addColumn<bool>("needUpdate");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<int>("cached");

        QTest::newRow("numeric id is never questioned") << u"424242"_s << QString() << 0 << false << u"424242"_s << 0;
        QTest::newRow("empty text asks nothing") << QString() << QString() << 0 << false << QString() << 0;
        QTest::newRow("exact path taken silently") << u"Home/Inbox/Sub"_s << QString() << 0 << false << u"@Home/Inbox/Sub"_s << 0;
        QTest::newRow("on-disk path taken silently") << u".Home.directory/.Inbox"_s << QString() << 0 << false << u"@Home/Inbox"_s << 0;
        QTest::newRow("one candidate that is not exact asks") << u"Elsewhere/Posteingang"_s << u"@Work/Inbox"_s << 1 << true
                                                              << u"@Work/Inbox"_s << 1;
        QTest::newRow("several candidates, user chooses") << u"Old/Sub"_s << u"@Work/Sub"_s << 3 << true << u"@Work/Sub"_s << 1;
        QTest::newRow("no candidate, user cancels: the path stays") << u"Old/Nothing"_s << u"cancel"_s << 0 << false << u"Old/Nothing"_s
                                                                    << 0;
        QTest::newRow("accepted without a folder: written back, not cached")
            << u"Old/Nothing"_s << u"invalid"_s << 0 << true << u"Old/Nothing"_s << 0;
    }

    void interactive()
    {
        QFETCH(QString, args);
        QFETCH(QString, answer);
        QFETCH(int, candidates);
        QFETCH(bool, needUpdate);
        QFETCH(QString, asString);
        QFETCH(int, cached);

        RepairRecorder repair;
        if (answer == u"cancel"_s) {
            repair.cancel();
        } else if (answer == u"invalid"_s) {
            repair.chooseFolder(Ombrel::Collection());
        } else if (!answer.isEmpty()) {
            repair.chooseFolder(mFolders.value(answer.mid(1)));
        }
        FolderAction action;
        QCOMPARE(action.argsFromStringInteractive(args, u"My filter"_s), needUpdate);
        QCOMPARE(repair.count(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            QCOMPARE(repair.last().kind, MissingResourceRepair::Folder);
            QCOMPARE(repair.last().filterName, u"My filter"_s);
            QCOMPARE(repair.last().oldArgument, args);
            QCOMPARE(repair.last().candidateFolders.size(), candidates);
        }
        QCOMPARE(action.argsAsString(), stored(asString));
        QCOMPARE(FilterImporterPathCache::self()->count(), cached);
    }

    // Two filters of one import naming the same gone path: asked once.
    void importAsksOncePerPath()
    {
        RepairRecorder repair;
        repair.chooseFolder(mFolders.value(u"Home/Inbox"_s));
        FolderAction first;
        FolderAction second;
        QVERIFY(first.argsFromStringInteractive(u"Old/Nothing"_s, u"One"_s));
        QVERIFY(second.argsFromStringInteractive(u"Old/Nothing"_s, u"Two"_s));
        QCOMPARE(repair.count(), 1);
        QCOMPARE(second.folder(), mFolders.value(u"Home/Inbox"_s));

        // The next import starts afresh.
        FilterImporterPathCache::self()->clear();
        FolderAction third;
        QVERIFY(!third.argsFromStringInteractive(u"Old/Nothing"_s, u"Three"_s));
        QCOMPARE(repair.count(), 2);
    }

    void pathCache()
    {
        FilterImporterPathCache *cache = FilterImporterPathCache::self();
        QCOMPARE(cache, FilterImporterPathCache::self());
        cache->insert(QString(), Ombrel::Collection(3));
        cache->insert(u"a"_s, Ombrel::Collection());
        QCOMPARE(cache->count(), 0);
        cache->insert(u"a"_s, Ombrel::Collection(3));
        cache->insert(u"a"_s, Ombrel::Collection(4));
        QCOMPARE(cache->count(), 1);
        QCOMPARE(cache->convertedFilterPath(u"a"_s).id(), 4);
        QVERIFY(!cache->convertedFilterPath(u"b"_s).isValid());
        cache->clear();
        QCOMPARE(cache->count(), 0);
    }

    // A folder that is not found is named as stored: the filter log says
    // which one is missing.
    void displayString_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("shown");
        QTest::newRow("folder in the model") << u"@Work/Inbox"_s << u"Test Folder \"Work/Posteingang\""_s;
        QTest::newRow("path that names no folder") << u"<b>gone</b>"_s << u"Test Folder \"&lt;b&gt;gone&lt;/b&gt;\""_s;
        QTest::newRow("id of a folder that is gone") << u"987654"_s << u"Test Folder \"987654\""_s;
        QTest::newRow("unset") << QString() << u"Test Folder \"\""_s;
    }

    void displayString()
    {
        QFETCH(QString, args);
        QFETCH(QString, shown);
        FolderAction action;
        action.argsFromString(stored(args));
        QCOMPARE(action.displayString(), shown);
    }

    void folderRemoved()
    {
        FolderAction action;
        action.argsFromString(u"12"_s);
        QVERIFY(!action.folderRemoved(Ombrel::Collection(13), Ombrel::Collection(14)));
        QCOMPARE(action.argsAsString(), u"12"_s);
        QVERIFY(action.folderRemoved(Ombrel::Collection(12), Ombrel::Collection(14)));
        QCOMPARE(action.argsAsString(), u"14"_s);
        // An unset action follows nothing.
        FolderAction unset;
        QVERIFY(!unset.folderRemoved(Ombrel::Collection(), Ombrel::Collection(14)));
        QVERIFY(unset.isEmpty());
    }

    void editor()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), u"Local Folders"_s);
        const Ombrel::Collection drafts = store->addCollection(local, u"Drafts"_s);
        store->setSpecialCollection(Ombrel::SpecialMailCollections::Drafts, drafts);
        QTRY_COMPARE(Kernel::self()->draftsCollectionFolder().id(), drafts.id());

        FolderAction action;
        action.argsFromString(stored(u"@Work/Sub"_s));
        QWidget parent;
        QWidget *widget = action.createParamWidget(&parent);
        auto *requester = widget->findChild<FolderRequester *>();
        QVERIFY(requester);
        QCOMPARE(widget->focusProxy(), requester);
        QCOMPARE(requester->objectName(), u"folderrequester"_s);
        QCOMPARE(requester->collection().id(), mFolders.value(u"Work/Sub"_s).id());
        auto *line = requester->findChild<QLineEdit *>();
        QTRY_COMPARE(line->text(), u"Work/Sub"_s);

        QSignalSpy modified(&action, &FilterAction::filterActionModified);
        action.clearParamWidget(widget);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(requester->collection().id(), drafts.id());
        QTRY_COMPARE(line->text(), u"Local Folders/Drafts"_s);

        FolderAction other;
        other.applyParamWidgetValue(widget);
        QCOMPARE(other.argsAsString(), QString::number(drafts.id()));

        // A folder that is gone: the requester drops it and says so.
        QSignalSpy invalid(requester, &FolderRequester::invalidFolder);
        requester->setCollection(Ombrel::Collection(999999), true);
        QVERIFY(invalid.wait());
        QVERIFY(!requester->hasCollection());
        QCOMPARE(line->text(), u"Please select a folder"_s);

        // Applied with no folder chosen, the editor gives the action unset
        // again: it stood for no stored folder.
        FolderAction cleared;
        cleared.applyParamWidgetValue(widget);
        QVERIFY(cleared.isEmpty());

        parent.resize(400, 60);
        widget->resize(400, 30);
        QVERIFY(widget->grab().save(QStringLiteral("folderrequester.png")));
    }

    // An editor for a stored folder that is not found names it and says so,
    // and saving without choosing another keeps it as stored. The editor is
    // built by one action and filled by another, as the action rows do.
    void editorKeepsFolderNotFound_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("note"); // empty: no note shown
        QTest::newRow("path that names no folder") << u"Lists/Gone"_s << u"Lists/Gone"_s;
        QTest::newRow("id of a folder that is gone") << u"987654"_s << u"987654"_s;
        QTest::newRow("folder that exists") << u"@Work/Sub"_s << QString();
    }

    void editorKeepsFolderNotFound()
    {
        QFETCH(QString, args);
        QFETCH(QString, note);

        FolderAction prototype;
        QWidget parent;
        QWidget *widget = prototype.createParamWidget(&parent);
        parent.show();
        auto *requester = widget->findChild<FolderRequester *>(u"folderrequester"_s);
        QVERIFY(requester);
        FolderAction shown;
        shown.argsFromString(stored(args));
        QSignalSpy invalid(requester, &FolderRequester::invalidFolder);
        shown.setParamWidgetValue(widget);

        auto *label = widget->findChild<QLabel *>(u"foldernotfound"_s);
        QVERIFY(label);
        if (note.isEmpty()) {
            QTRY_COMPARE(requester->findChild<QLineEdit *>()->text(), u"Work/Sub"_s);
            QVERIFY(!label->isVisible());
        } else {
            QTRY_VERIFY(label->isVisible());
            QCOMPARE(label->text(), u"The folder \"%1\" was not found. The action keeps it until another folder is chosen."_s.arg(note));
        }
        // A gone folder is only known once the requester asked for it.
        if (args.at(0).isDigit()) {
            QTRY_COMPARE(invalid.count(), 1);
            QVERIFY(label->isVisible());
        }

        FolderAction saved;
        saved.applyParamWidgetValue(widget);
        QCOMPARE(saved.argsAsString(), stored(args));

        // Choosing a folder replaces the stored one and the note goes.
        requester->setCollection(mFolders.value(u"Home/Inbox"_s), false);
        QVERIFY(!label->isVisible());
        saved.applyParamWidgetValue(widget);
        QCOMPARE(saved.argsAsString(), QString::number(mFolders.value(u"Home/Inbox"_s).id()));
    }

    // A folder text kept from a filter file or an import is looked up again
    // when the action runs and when the editor or the filter list shows it,
    // without asking: it resolves once exactly one folder has exactly that
    // path. Without a host folder model (the filter agent's process) it
    // stays kept and the action fails.
    void keptFolderTextLookedUpAgain_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("addedLater"); // a folder made after a first run, below its parent's path
        QTest::addColumn<bool>("model");
        QTest::addColumn<QString>("folder"); // the folder it resolves to; empty: stays kept

        QTest::newRow("path of a folder") << u"Work/Sub"_s << QString() << true << u"Work/Sub"_s;
        QTest::newRow("path of a nested folder") << u"Home/Inbox/Sub"_s << QString() << true << u"Home/Inbox/Sub"_s;
        QTest::newRow("folder made after the text was kept") << u"Home/Later"_s << u"Home/Later"_s << true << u"Home/Later"_s;
        QTest::newRow("a name several folders share") << u"Sub"_s << QString() << true << QString();
        QTest::newRow("path of no folder") << u"Work/Gone"_s << QString() << true << QString();
        QTest::newRow("path in another case") << u"work/sub"_s << QString() << true << QString();
        QTest::newRow("no host folder model") << u"Work/Sub"_s << QString() << false << QString();
    }

    void keptFolderTextLookedUpAgain()
    {
        QFETCH(QString, kept);
        QFETCH(QString, addedLater);
        QFETCH(bool, model);
        QFETCH(QString, folder);

        RepairRecorder repair;
        if (!model) {
            mHost->setCollectionModel(nullptr);
        }
        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Item item = store->addItem(mFolders.value(u"Home/Inbox"_s), QByteArray("From: a@example.org\nSubject: kept\n\nbody\n"));
        FilterActionMove move;
        FilterActionCopy copy;
        move.argsFromString(kept);
        copy.argsFromString(kept);
        QCOMPARE(move.argsAsString(), kept);

        ItemContext context{item, false};
        if (!addedLater.isEmpty()) {
            QCOMPARE(move.process(context, false), FilterAction::FailedProceed);
            const qsizetype slash = addedLater.lastIndexOf(u'/');
            mFolders.insert(addedLater, store->addCollection(mFolders.value(addedLater.left(slash)), addedLater.mid(slash + 1)));
            // The host's model takes the new folder in on a later turn of the event loop.
            QTRY_VERIFY(!Travik::Util::fullCollectionPath(mFolders.value(addedLater), true).isEmpty());
        }
        const Ombrel::Collection target = mFolders.value(folder);

        // Shown in the editor as the action rows do: built by one action, filled by another.
        FilterActionMove prototype;
        QWidget parent;
        QWidget *widget = prototype.createParamWidget(&parent);
        parent.show();
        FilterActionMove shown;
        shown.argsFromString(kept);
        shown.setParamWidgetValue(widget);
        auto *requester = widget->findChild<FolderRequester *>(u"folderrequester"_s);
        auto *note = widget->findChild<QLabel *>(u"foldernotfound"_s);
        QVERIFY(requester && note);
        FilterActionMove saved;
        if (target.isValid()) {
            QCOMPARE(requester->collection().id(), target.id());
            QTRY_COMPARE(requester->findChild<QLineEdit *>()->text(), folder);
            QVERIFY(!note->isVisible());
            saved.applyParamWidgetValue(widget);
            QCOMPARE(saved.argsAsString(), QString::number(target.id()));
        } else {
            QVERIFY(!requester->hasCollection());
            QVERIFY(note->isVisible());
            QVERIFY(note->text().contains(kept));
            saved.applyParamWidgetValue(widget);
            QCOMPARE(saved.argsAsString(), kept);
        }

        // The filter list and the filter log name the folder, and a Sieve
        // script files into it.
        FilterActionMove listed;
        listed.argsFromString(kept);
        QCOMPARE(listed.displayString(), u"Move Into Folder \"%1\""_s.arg(target.isValid() ? folder : kept));
        FilterActionMove movedBySieve;
        FilterActionCopy copiedBySieve;
        movedBySieve.argsFromString(kept);
        copiedBySieve.argsFromString(kept);
        if (target.isValid()) {
            FilterActionMove moveById;
            FilterActionCopy copyById;
            moveById.argsFromString(QString::number(target.id()));
            copyById.argsFromString(QString::number(target.id()));
            QCOMPARE(movedBySieve.sieveCode(), moveById.sieveCode());
            QCOMPARE(copiedBySieve.sieveCode(), copyById.sieveCode());
        } else {
            QCOMPARE(movedBySieve.sieveCode(), u"fileinto \"%1\";"_s.arg(kept));
            QCOMPARE(copiedBySieve.sieveCode(), u"fileinto :copy \"%1\";"_s.arg(kept));
        }

        // Run.
        if (!target.isValid()) {
            QCOMPARE(move.process(context, false), FilterAction::FailedProceed);
            QCOMPARE(copy.process(context, false), FilterAction::FailedProceed);
            QVERIFY(!context.moveTargetCollection().isValid());
            QCOMPARE(move.argsAsString(), kept);
        } else {
            QCOMPARE(move.process(context, false), FilterAction::Proceed);
            QCOMPARE(context.moveTargetCollection().id(), target.id());
            QCOMPARE(move.argsAsString(), QString::number(target.id()));
            QCOMPARE(copy.process(context, false), FilterAction::Proceed);
            QTRY_COMPARE(store->items(target).size(), 1);
        }
        QCOMPARE(repair.count(), 0);
    }

    // Exported paths join the folders' names by "/" as they are: read back,
    // a path that two folders share, or that only a folder whose own name
    // holds "/" gives, is never taken silently; a name that begins with a
    // dot is found as it is. "Mail" holds "a/b", "a" with "b" inside,
    // ".hidden" and "x/y".
    void exportedPathReadBack_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("candidates"); // offered to the user; -1: taken silently

        QTest::newRow("folder whose name holds a slash") << u"a/b"_s << u"Mail/a/b"_s << 2;
        QTest::newRow("nested folder with the same path") << u"a>b"_s << u"Mail/a/b"_s << 2;
        QTest::newRow("only a folder whose name holds a slash") << u"x/y"_s << u"Mail/x/y"_s << 1;
        QTest::newRow("name beginning with a dot") << u".hidden"_s << u"Mail/.hidden"_s << -1;
        QTest::newRow("plain folder") << u"a"_s << u"Mail/a"_s << -1;
    }

    void exportedPathReadBack()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(int, candidates);

        mHost.reset();
        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Collection mail = store->addResource(u"ombrel_maildir_resource_3"_s, u"Mail"_s);
        QHash<QString, Ombrel::Collection> folders;
        folders.insert(u"a/b"_s, store->addCollection(mail, u"a/b"_s));
        folders.insert(u"a"_s, store->addCollection(mail, u"a"_s));
        folders.insert(u"a>b"_s, store->addCollection(folders.value(u"a"_s), u"b"_s));
        folders.insert(u".hidden"_s, store->addCollection(mail, u".hidden"_s));
        folders.insert(u"x/y"_s, store->addCollection(mail, u"x/y"_s));
        mHost = std::make_unique<TravikTest::TestHost>();
        const QString id = QString::number(folders.value(folder).id());

        FolderAction exported;
        exported.argsFromString(id);
        QCOMPARE(exported.argsAsStringReal(), path);

        // Read by an importer without asking: kept as written when unsure.
        FolderAction quiet;
        QVERIFY(!quiet.argsFromFolderPath(path, u"Lists"_s, false));
        QCOMPARE(quiet.folder().isValid(), candidates < 0);
        QCOMPARE(quiet.argsAsString(), candidates < 0 ? id : path);

        // Read back interactively, the user cancelling any question.
        RepairRecorder repair;
        repair.cancel();
        FolderAction asked;
        QVERIFY(!asked.argsFromStringInteractive(path, u"Lists"_s));
        QCOMPARE(repair.count(), candidates < 0 ? 0 : 1);
        if (candidates >= 0) {
            QCOMPARE(repair.last().candidateFolders.size(), candidates);
            QVERIFY(repair.last().candidateFolders.contains(folders.value(folder)));
        }
        QCOMPARE(asked.argsAsString(), candidates < 0 ? id : path);
    }
};

TRAVIK_TEST_MAIN(FilterActionWithFolderTest)

#include "filteractionwithfoldertest.moc"
