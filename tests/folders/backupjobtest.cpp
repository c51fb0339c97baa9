// The backup job: every archive kind read back by the system's own tools,
// the maildir layout, hostile folder names, failures that must leave an
// earlier backup alone, and the deletion after a backup.

#include "folders/backupjob.h"

#include "halvex/broadcaststatus.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/messageflags.h"
#include "ombrel/itemjobs.h"
#include "ombrel/store.h"
#include "zvmime/message.h"
#include "zvpim/progressmanager.h"

#include "support/filecontent.h"
#include "support/messageboxrecorder.h"
#include "support/changenow.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <functional>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Builds and parses a one-line mail whose subject also appears in the body. The subject is written
// as raw UTF-8, and the body holds non-ASCII letters too, so the byte comparisons in
// archiveKinds() also notice a change of encoding.
Ombrel::MessagePtr message(const QString &subject)
{
    auto msg = std::make_shared<ZvMime::Message>();
    msg->setContent("From: someone@example.org\nSubject: " + subject.toUtf8() + "\nContent-Type: text/plain; charset=utf-8\n\nGrüße, "
                    + subject.toUtf8() + "\n");
    msg->parse();
    return msg;
}

// The returned collection carries the id the store gave the folder. The tests use that id later to
// ask whether the folder still exists.
Ombrel::Collection addFolder(const Ombrel::Collection &parent, const QString &name)
{
    return Ombrel::Store::instance()->addCollection(parent, name);
}

// Runs a tool; its standard output, or a text starting with "failed" that
// says what went wrong.
QString run(const QString &program, const QStringList &arguments, const QString &workingDirectory = QString())
{
    // The wait is limited to a minute, so a tool that hangs turns into a "failed" text. A program
    // that cannot be started ends the same way, because waitForFinished() returns false for it.
    // The exit code is looked at last, since QProcess defines it only after a normal exit.
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return u"failed: "_s + program + u' ' + arguments.join(u' ') + u'\n' + QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The entries of an archive as the tool lists them, without a trailing "/".
QStringList listing(const QString &tool, const QString &archive)
{
    // The tool decides the options, not the archive kind: bsdtar reads zip files with the same -tf
    // as tar, while unzip needs its zipinfo mode for bare names, one to a line. A failed run is
    // not checked here. Its "failed: ..." text becomes the first entry, so the comparison in the
    // calling test fails and shows the reason.
    const QString out = tool == u"unzip"_s ? run(u"unzip"_s, {u"-Z1"_s, archive}) : run(tool, {u"-tf"_s, archive});
    QStringList entries;
    for (QString line : out.split(u'\n', Qt::SkipEmptyParts)) {
        // Directories are listed as "name/" and files as "name". With the slash gone, one expected
        // list serves all the tools, and a filter on "/cur/" matches message files but not the cur
        // directories themselves.
        if (line.endsWith(u'/')) {
            line.chop(1);
        }
        entries.append(line);
    }
    return entries;
}

// Returns what run() returns, so the caller has to check for a text that starts with "failed".
QString extract(const QString &tool, const QString &archive, const QString &into)
{
    // tar's -C changes into a directory that must already be there, so it is created first, with
    // its parents.
    QDir().mkpath(into);
    if (tool == u"unzip"_s) {
        return run(u"unzip"_s, {u"-q"_s, archive, u"-d"_s, into});
    }
    return run(tool, {u"-xf"_s, archive, u"-C"_s, into});
}

// Every file below a directory, relative path to content.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    // Hidden is needed for more than hidden files: subfolders live below directories such as
    // ".Posteingang ä.directory", and the iterator would not descend into those without it.
    // Directories themselves are not returned, so an empty folder leaves no trace in the result
    // and has to be checked separately.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), fileContent(path));
    }
    return files;
}

// When, while a backup that deletes what it archived runs, the user changes
// an archived message.
enum class Stage {
    WhileLaterFoldersAreArchived, // the message's folder archived, others not yet
    AfterTheArchive, // the archive complete, the deletion not started
    BetweenDeletionPages, // its folder's first page deleted, its own page not read yet
};

enum class Change {
    MovedAway, // to a folder outside the backup
    MovedToAnotherArchivedFolder,
    MovedAwayAndBack,
    Flagged,
    MarkedRead,
    DeletedByUser,
    Copied, // a change that rescues nothing: the copy is no archived message
    // Changes of the tree rather than of one message:
    SubfolderMovedOut, // Old below "Keep"
    SubfolderMovedOutAndBack, // Old below "Keep", then back below Work
    ParentMovedOut, // Work, with Old below it, below "Keep"
    RootMovedElsewhere, // the backed-up folder itself below "Keep"
    FolderMovedIn, // "Outside", with a message never archived, below Work
};

// Relies on the order of the enumerators: a change of a single message must be declared before
// SubfolderMovedOut and a change of the tree after it. An enumerator put on the wrong side would
// get the wrong target message and the wrong expectations in deletionLeavesWhatTheUserChanged().
bool changesTheTree(Change change)
{
    return change >= Change::SubfolderMovedOut;
}

// The line the job reports for messages it did not delete. Zero gives the plural text, which
// deletionLeavesWhatTheUserChanged() uses as a text that must not appear in the report.
QString leftAloneLine(qsizetype count)
{
    return count == 1 ? u"1 archived message was left alone: it was moved, changed or deleted after it was archived."_s
                      : u"%1 archived messages were left alone: they were moved, changed or deleted after they were archived."_s.arg(count);
}

// A store job that fails: its kind, how many of the kind go first, the code.
struct Failure {
    // The class name of the job as failNextJob() takes it, for example "ItemFetchJob".
    QByteArray kind;
    // With 2 here, two jobs of the kind go through and the third one fails.
    int passes = 0;
    int code = 0;
};

// What runJob() saw: done is true when backupDone was emitted, and message is the text that came
// with whichever signal was emitted. For a job that hung or did not report exactly once, done is
// false and the message is runJob()'s own.
struct Outcome {
    bool done = false;
    QString message;
};

// Runs a job to its end; the job deletes itself.
Outcome runJob(BackupJob *job)
{
    // The job is gone at the end of its run, so the raw pointer must not be used after start().
    // The guard turns null when the job is destroyed and is the means of telling "finished" from
    // "still running".
    QPointer<BackupJob> guard(job);
    // Both spies must exist before start(), since a job may report from within that call. They
    // keep what they recorded after the job is destroyed.
    QSignalSpy done(job, &BackupJob::backupDone);
    QSignalSpy failed(job, &BackupJob::error);
    // An event loop of its own: a wait that naps between its looks would
    // make a job of a thousand messages take minutes.
    QEventLoop loop;
    // Waits for the destruction and not for the first signal, so that a job that reports twice
    // before it goes is caught by the count below.
    QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The loop is the timer's context object: when runJob() returns earlier, the pending timeout
    // is dropped with the loop.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    job->start();
    // A job that ended within start() has already sent its quit() to a loop that was not running
    // yet. Entering the loop then would sit out the whole minute.
    if (!guard.isNull()) {
        loop.exec();
    }
    if (!guard.isNull()) {
        return {false, u"still running"_s};
    }
    // Exactly one report is demanded, counted over both signals: neither silence nor success
    // followed by an error passes as an outcome.
    if (done.size() + failed.size() != 1) {
        return {false, u"reported %1 times"_s.arg(done.size() + failed.size())};
    }
    return done.isEmpty() ? Outcome{false, failed.at(0).at(0).toString()} : Outcome{true, done.at(0).at(0).toString()};
}
}

// These let the types travel through QTest columns and QFETCH. They stand outside the unnamed
// namespace because the macro specialises a template of Qt's global scope.
Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Failure)

class BackupJobTest : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole run. init() clears the files in it but not the directories, so a
    // test that unpacks something here has to remove it itself.
    QTemporaryDir mDir;
    // The top folder of the mail resource and parent of the root. It is outside the backup, so it
    // must survive every deletion.
    Ombrel::Collection mTop;
    Ombrel::Collection mRoot; // "Posteingang ä": two messages
    Ombrel::Collection mWork; // below the root: one message
    Ombrel::Collection mOld; // below Work: one message
    Ombrel::Collection mEmpty; // below the root: nothing
    // The keys are full paths such as "Posteingang ä/cur/<id>". The map sorts them as text, and
    // the tests rely on that order when they compare lists.
    QMap<QString, QByteArray> mExpected; // archive path of a message file -> content
    // Where newJob() lets the archive be written. init() sets it to "backup" in mDir, with no
    // suffix for the archive kind.
    QString mTarget;

    // The store assigns the id when the item is added, and the archive names the message file
    // after it, so the expectation can be recorded only afterwards. The path is the folder's place
    // in the archive and has to be given by the caller, as it is not derived from the folder.
    void seedMessage(const Ombrel::Collection &folder, const QString &path, const QString &subject)
    {
        const Ombrel::Item item = Ombrel::Store::instance()->addItem(folder, message(subject));
        mExpected.insert(path + u"/cur/"_s + QString::number(item.id()), item.messagePayload()->encodedContent());
    }

    // A job for the whole tree from init(), without a message box and with deletion not asked for.
    // Subfolders are included unless a test calls setRecursive(false). The job has no parent and
    // goes away by itself once run, so the pointer is meant to be handed to runJob() and not used
    // after that.
    BackupJob *newJob(BackupJob::ArchiveType type = BackupJob::ZipArchive)
    {
        auto *job = new BackupJob;
        job->setRootFolder(mRoot);
        job->setSaveLocation(QUrl::fromLocalFile(mTarget));
        job->setArchiveType(type);
        job->setDisplayMessageBox(false);
        return job;
    }

    // Hidden files count as well, so that an unfinished archive under a dot name would be noticed.
    // Directories do not.
    QStringList filesInDir() const
    {
        return QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        // A service's plain "C" locale: archive names must be UTF-8 anyway.
        std::setlocale(LC_ALL, "C");
    }

    // Runs before each test and each data row, so every row starts with the same five folders and
    // four messages and with no file in the directory. The _data functions run before it, which is
    // why rows must not hold on to folders of their own.
    void init()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        // Empties the store first; folders and messages of the row before would otherwise still be
        // there when ids and counts are compared.
        store->reset();
        mExpected.clear();
        mTop = store->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        mRoot = addFolder(mTop, u"Posteingang ä"_s);
        mWork = addFolder(mRoot, u"Arbeit ß"_s);
        mOld = addFolder(mWork, u"Old"_s);
        mEmpty = addFolder(mRoot, u"Empty"_s);
        // Two messages in the root, one in Work, one in Old and none in Empty: the counts in the
        // tests follow from this. The paths show the layout: what is below folder X goes into
        // ".X.directory" beside X, so Old, two levels down, sits in ".Posteingang
        // ä.directory/.Arbeit ß.directory/Old".
        seedMessage(mRoot, u"Posteingang ä"_s, u"Über alles"_s);
        seedMessage(mRoot, u"Posteingang ä"_s, u"second"_s);
        seedMessage(mWork, u".Posteingang ä.directory/Arbeit ß"_s, u"work"_s);
        seedMessage(mOld, u".Posteingang ä.directory/.Arbeit ß.directory/Old"_s, u"old"_s);
        QDir dir(mDir.path());
        // Removes the archive of the row before. Several tests compare the complete list of files
        // in the directory, and a leftover would make them fail.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            dir.remove(name);
        }
        mTarget = mDir.filePath(u"backup"_s);
        Halvex::BroadcastStatus::instance()->reset();
    }

    // Every kind of archive, listed and unpacked by the standard tools: the
    // maildir layout in order, and every message byte for byte.
    void archiveKinds_data()
    {
        // The kind is stored as a plain int and cast back in archiveKinds(), so the enum needs no
        // metatype declaration.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tool");
        QTest::newRow("zip, unzip") << int(BackupJob::ZipArchive) << u"unzip"_s;
        // bsdtar recognises the format by itself, so the same zip archive is read by a second,
        // independent implementation.
        QTest::newRow("zip, bsdtar") << int(BackupJob::ZipArchive) << u"bsdtar"_s;
        QTest::newRow("tar, tar") << int(BackupJob::TarArchive) << u"tar"_s;
        QTest::newRow("tar, bsdtar") << int(BackupJob::TarArchive) << u"bsdtar"_s;
        QTest::newRow("tar.gz, tar") << int(BackupJob::TarGzArchive) << u"tar"_s;
        QTest::newRow("tar.bz2, tar") << int(BackupJob::TarBz2Archive) << u"tar"_s;
        QTest::newRow("tar.bz2, bsdtar") << int(BackupJob::TarBz2Archive) << u"bsdtar"_s;
    }

    void archiveKinds()
    {
        QFETCH(int, type);
        QFETCH(QString, tool);
        // Created before the job runs, as the spy records only what is emitted after it was made.
        QSignalSpy status(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg);
        const Outcome outcome = runJob(newJob(BackupJob::ArchiveType(type)));
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        const QStringList lines = outcome.message.split(u'\n');
        // A successful run without deletion reports three lines. Lines about a deletion follow
        // them, which is why the deletion tests start reading at index 3.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), u"Archiving folder 'Posteingang ä' successfully completed. The archive was written to the file '%1'."_s.arg(mTarget));
        // The total size depends on the generated mails, so the text is compared only up to it.
        // The four are two in the root, one in Work and one in Old; Empty adds none.
        QVERIFY2(lines.at(1).startsWith(u"4 messages with the total size of "_s), qPrintable(lines.at(1)));
        QVERIFY(lines.at(2).startsWith(u"The archive file has a size of "_s));
        // The deletion tests hook into this text to act when the archive is complete and the
        // deletion has not begun.
        QCOMPARE(status.last().at(0).toString(), u"Archiving finished"_s);
        // The archive is the one file left; a temporary file beside it would show up here.
        QCOMPARE(filesInDir(), QStringList{u"backup"_s});

        // The order is part of the expectation. A folder with subfolders starts with the directory
        // that holds them, followed by the folder itself, cur, new and tmp, and then its messages.
        // Only after that come the subfolders.
        QStringList expected = {u".Posteingang ä.directory"_s, u"Posteingang ä"_s, u"Posteingang ä/cur"_s, u"Posteingang ä/new"_s,
                                u"Posteingang ä/tmp"_s};
        const auto messagesIn = [this](const QString &path) {
            QStringList files;
            for (auto it = mExpected.cbegin(); it != mExpected.cend(); ++it) {
                // Leaves out the last two parts of the key, "cur" and the id: "Posteingang
                // ä/cur/<id>" gives "Posteingang ä". The comparison is for equality, so messages
                // of subfolders are not picked up along with their parent's.
                if (it.key().section(u'/', 0, -3) == path) {
                    files.append(it.key());
                }
            }
            return files;
        };
        expected += messagesIn(u"Posteingang ä"_s);
        const QString work = u".Posteingang ä.directory/Arbeit ß"_s;
        expected += {u".Posteingang ä.directory/.Arbeit ß.directory"_s, work, work + u"/cur"_s, work + u"/new"_s, work + u"/tmp"_s};
        expected += messagesIn(work);
        const QString old = u".Posteingang ä.directory/.Arbeit ß.directory/Old"_s;
        // Old has no subfolders, so no ".Old.directory" is expected before it.
        expected += {old, old + u"/cur"_s, old + u"/new"_s, old + u"/tmp"_s};
        expected += messagesIn(old);
        // Empty is a sibling of Work but comes after Old: the tree below a folder is written
        // completely before the next sibling.
        const QString empty = u".Posteingang ä.directory/Empty"_s;
        expected += {empty, empty + u"/cur"_s, empty + u"/new"_s, empty + u"/tmp"_s};
        QCOMPARE(listing(tool, mTarget), expected);

        // The name is made of kind and tool, a pair that occurs in one row only. If a row fails
        // before its cleanup, what it unpacked cannot mix with the files of another row.
        const QString into = mDir.filePath(u"out-"_s + QString::number(type) + tool);
        const QString extracted = extract(tool, mTarget, into);
        QVERIFY2(!extracted.startsWith(u"failed"_s), qPrintable(extracted));
        // Compares paths and contents in one go, so a missing, an extra or an altered file each
        // fail here.
        QCOMPARE(filesBelow(into), mExpected);
        // filesBelow() returns files only, so the empty folder, which must be unpacked as a
        // directory too, is checked here.
        QVERIFY(QFileInfo(into + u"/.Posteingang ä.directory/Empty/new"_s).isDir());
        QDir(into).removeRecursively();
    }

    // Without subfolders: the root alone, and no holder directory for them.
    // A folder's messages are listed a page at a time: every message of a
    // folder larger than a page is archived once, and deleted afterwards
    // when asked.
    void foldersLargerThanAListPage_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one short of a page") << 499;
        QTest::newRow("exactly a page") << 500;
        QTest::newRow("a page and one") << 501;
        QTest::newRow("two pages and one") << 1001;
    }
    void foldersLargerThanAListPage()
    {
        QFETCH(int, count);
        const QString work = u".Posteingang ä.directory/Arbeit ß"_s;
        for (int i = mExpected.size(); i < count; ++i) {
            seedMessage(mWork, work, u"bulk %1"_s.arg(i));
        }
        BackupJob *job = newJob(BackupJob::TarArchive);
        // With the deletion switched on, the same run shows both that each message was archived
        // and that each one was found again for deleting.
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        const QStringList lines = outcome.message.split(u'\n');
        QVERIFY2(lines.at(1).startsWith(u"%1 messages with the total size of "_s.arg(mExpected.size())), qPrintable(lines.at(1)));
        QCOMPARE(lines.at(3), u"%1 archived messages were deleted."_s.arg(mExpected.size()));
        QStringList files;
        for (const QString &entry : listing(u"bsdtar"_s, mTarget)) {
            // Takes the last part but one: "Old/cur/<id>" gives "cur" and is a message, while the
            // directory entry "Old/cur" gives "Old" and is passed over.
            if (entry.section(u'/', -2, -2) == u"cur"_s) {
                files.append(entry);
            }
        }
        // The keys of the map are in text order, in which 1000 comes before 999. The archive's own
        // order need not agree with that once ids differ in length, so the list is sorted the same
        // way first.
        files.sort();
        // Lists are compared, not sets: a message archived twice, say at the border of two pages,
        // would make the list one entry longer.
        QCOMPARE(files, mExpected.keys());
        QCOMPARE(Ombrel::Store::instance()->items(mWork).size(), 0);
    }

    void notRecursive()
    {
        BackupJob *job = newJob(BackupJob::TarArchive);
        job->setRecursive(false);
        const Outcome outcome = runJob(job);
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        const QStringList entries = listing(u"tar"_s, mTarget);
        // The root's own entry comes first. In a recursive backup that place belongs to
        // ".Posteingang ä.directory".
        QCOMPARE(entries.mid(0, 4), (QStringList{u"Posteingang ä"_s, u"Posteingang ä/cur"_s, u"Posteingang ä/new"_s, u"Posteingang ä/tmp"_s}));
        // Four directories and the two messages of the root.
        QCOMPARE(entries.size(), 6);
        QVERIFY(outcome.message.contains(u"2 messages with the total size of"_s));
    }

    // Folder names cannot add or leave levels of the archive.
    void hostileFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("component");
        QTest::newRow("slash") << u"a/b"_s << u"a%2Fb"_s;
        QTest::newRow("leading slash") << u"/etc"_s << u"%2Fetc"_s;
        // The dots are encoded only where the whole name is "." or "..", which a path would treat
        // as a level.
        QTest::newRow("parent") << u".."_s << u"%2E%2E"_s;
        // Here the slashes are encoded and the dots stay: "..%2F..%2Fx" is one ordinary name and
        // no longer leads upwards.
        QTest::newRow("parent path") << u"../../x"_s << u"..%2F..%2Fx"_s;
        QTest::newRow("dot") << u"."_s << u"%2E"_s;
        QTest::newRow("backslash") << u"x\\..\\y"_s << u"x%5C..%5Cy"_s;
        // The percent sign is encoded itself, as %25. Otherwise a folder called "a%2Fb" and one
        // called "a/b" would end up under the same name in the archive.
        QTest::newRow("percent stays distinct") << u"a%2Fb"_s << u"a%252Fb"_s;
    }

    void hostileFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, component);
        // Put below Empty, which gives that folder a subfolder and so makes the ".Empty.directory"
        // of the expected path appear.
        const Ombrel::Collection hostile = addFolder(mEmpty, name);
        const Ombrel::Item item = Ombrel::Store::instance()->addItem(hostile, message(u"hostile"_s));
        const Outcome outcome = runJob(newJob(BackupJob::TarArchive));
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        const QString path = u".Posteingang ä.directory/.Empty.directory/"_s + component;
        const QStringList entries = listing(u"bsdtar"_s, mTarget);
        QVERIFY2(entries.contains(path + u"/cur/"_s + QString::number(item.id())), qPrintable(entries.join(u'\n')));
        for (const QString &entry : entries) {
            QVERIFY2(!entry.startsWith(u'/'), qPrintable(entry));
            const QStringList parts = entry.split(u'/');
            // An empty part would come from a doubled slash. The slash at the end of a directory
            // entry cannot cause one, as listing() has already cut it off.
            QVERIFY2(!parts.contains(u".."_s) && !parts.contains(u"."_s) && !parts.contains(QString()), qPrintable(entry));
        }
        // Unpacking writes nothing outside the target directory.
        const QString into = mDir.filePath(u"hostile/inside"_s);
        // Unpacks one level deeper than needed: an entry that climbed out of "inside" by one level
        // would land in "hostile", where the next check finds it.
        QVERIFY(!extract(u"bsdtar"_s, mTarget, into).startsWith(u"failed"_s));
        QCOMPARE(QDir(mDir.filePath(u"hostile"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"inside"_s});
        // init() removes files only, so this directory would otherwise still be there for the next
        // row.
        QDir(mDir.filePath(u"hostile"_s)).removeRecursively();
    }

    // Whatever goes wrong, an earlier backup at the target stays as it was
    // and nothing unfinished is left beside it.
    void failureKeepsEarlierBackup_data()
    {
        using Step = std::function<void(const QString &status)>;
        QTest::addColumn<Step>("onStatus");
        QTest::addColumn<QString>("reason");
        // Makes a step that acts when the job announces the given folder. The announcement comes
        // before the folder's messages are listed, so what the step does to the store still
        // affects that folder.
        const auto whenArchiving = [](const QString &folder, const std::function<void()> &what) {
            return Step([folder, what](const QString &status) {
                if (status == u"Archiving folder "_s + folder) {
                    what();
                }
            });
        };
        // Old is the third folder with messages, so the root and Work have been dealt with when
        // the failure strikes.
        QTest::newRow("message list of a later folder fails")
            << whenArchiving(u"Old"_s, [] { Ombrel::Store::instance()->failNextJob("ItemFetchJob", 103, u"gone"_s); })
            << u"Unable to get message list for folder Old."_s;
        QTest::newRow("cancelled in the middle") << whenArchiving(u"Arbeit ß"_s, [] {
            ZvPIM::ProgressManager::instance()->item(u"BackupJob"_s)->cancel();
        }) << u"The operation was canceled by the user."_s;
        // The lambda captures this and not the folder: mOld is read when the step runs, after
        // init() has set it for the row, whereas the row itself is built before that.
        QTest::newRow("a message arrives without content") << whenArchiving(u"Old"_s, [this] {
            Ombrel::Item bare(Ombrel::Store::mailMimeType());
            bare.setParentCollection(mOld);
            Ombrel::Store::instance()->addItem(bare);
        }) << u"Downloading a message in folder 'Old' failed."_s;
        // The empty step stands for a failure before any folder is announced. The test sees that
        // it is empty and arms the store before the job starts.
        QTest::newRow("folder list fails") << Step() << u"Unable to retrieve folder list."_s;
    }

    void failureKeepsEarlierBackup()
    {
        using Step = std::function<void(const QString &status)>;
        QFETCH(Step, onStatus);
        QFETCH(QString, reason);
        const QByteArray earlier = "an earlier backup";
        // Stands in for a backup made before. Any content will do, as it is only compared byte for
        // byte afterwards.
        setFileContent(mTarget, earlier);
        if (!onStatus) {
            Ombrel::Store::instance()->failNextJob("CollectionFetchJob", 103, u"no folders"_s);
        }
        MessageBoxRecorder boxes;
        BackupJob *job = newJob(BackupJob::TarGzArchive);
        // newJob() turns the box off; here it is wanted, and the recorder must exist before the
        // job runs to catch it.
        job->setDisplayMessageBox(true);
        const QMetaObject::Connection watch =
            connect(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg, this, [onStatus](const QString &status) {
                if (onStatus) {
                    onStatus(status);
                }
            });
        const Outcome outcome = runJob(job);
        // Done before the first check: a failing QVERIFY or QCOMPARE returns at once, and the
        // connection, bound to the long-lived test object, would then act in later tests too.
        disconnect(watch);
        QVERIFY(!outcome.done);
        QCOMPARE(outcome.message, u"Failed to archive the folder 'Posteingang ä'.\n"_s + reason);
        QCOMPARE(fileContent(mTarget), earlier);
        // The list holds the target alone, so the partly written archive is gone as well.
        QCOMPARE(filesInDir(), QStringList{u"backup"_s});
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::Error);
        QCOMPARE(boxes.last().title, u"Archiving failed"_s);
        QCOMPARE(boxes.last().text, outcome.message);
        // The progress entry must go on failure and cancellation too, or it would stay on show for
        // a job that no longer exists.
        QCOMPARE(ZvPIM::ProgressManager::instance()->item(u"BackupJob"_s), nullptr);
        // Nothing was deleted.
        QCOMPARE(Ombrel::Store::instance()->items(mRoot).size(), 2);
    }

    // No folder, or the storage root, is refused before anything is written.
    void refusedRoot_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::newRow("no folder") << qint64(-1);
        QTest::newRow("the storage root") << qint64(0);
    }

    void refusedRoot()
    {
        QFETCH(qint64, id);
        BackupJob *job = newJob();
        // A negative id stands for a default-constructed collection; zero makes a real collection
        // with the id of the storage root. The two are refused with the same text.
        job->setRootFolder(id < 0 ? Ombrel::Collection() : Ombrel::Collection(id));
        // The deletion is asked for on purpose, to show that a refused job does not get as far as
        // deleting either.
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        QVERIFY(!outcome.done);
        QVERIFY(outcome.message.endsWith(u"\nNo folder to archive was given."_s));
        QCOMPARE(filesInDir(), QStringList());
        QVERIFY(Ombrel::Store::instance()->hasCollection(mRoot.id()));
    }

    // Deleting after the backup takes exactly what was archived: a message
    // that arrived meanwhile stays, and so does its folder.
    void deletionAfterBackup()
    {
        Ombrel::Item arrived;
        const QMetaObject::Connection watch =
            connect(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg, this, [this, &arrived](const QString &status) {
                // Folders are archived in the order root, Work, Old. When Old is announced, Work
                // has been archived already, so a message added to Work now is in the store but
                // not in the archive.
                if (status == u"Archiving folder Old"_s) {
                    arrived = Ombrel::Store::instance()->addItem(mWork, message(u"late"_s));
                }
            });
        BackupJob *job = newJob(BackupJob::ZipArchive);
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        disconnect(watch);
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        const QStringList lines = outcome.message.split(u'\n');
        // Old and Empty are empty after the deletion and go. Work keeps the late message, and the
        // root keeps Work, which makes the two kept folders.
        QCOMPARE(lines.mid(3),
                 (QStringList{u"4 archived messages were deleted."_s, u"2 folders were removed."_s,
                              u"2 folders were kept because they hold messages or folders that are not in the archive."_s}));
        Ombrel::Store *store = Ombrel::Store::instance();
        QVERIFY(!store->hasCollection(mOld.id()));
        QVERIFY(!store->hasCollection(mEmpty.id()));
        QVERIFY(store->hasCollection(mWork.id()));
        QVERIFY(store->hasCollection(mRoot.id()));
        QCOMPARE(store->items(mRoot).size(), 0);
        const Ombrel::Item::List left = store->items(mWork);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.at(0).id(), arrived.id());
        // The late message must not be in the archive. The cur directories are listed without a
        // slash at the end, so the filter counts message files alone.
        QCOMPARE(listing(u"unzip"_s, mTarget).filter(u"/cur/"_s).size(), 4);
    }

    // The deletion takes only archived messages still in the folder they
    // were archived from as they were archived: what the user moved,
    // changed or deleted meanwhile stays, and the others go all the same.
    void deletionLeavesWhatTheUserChanged_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<Change>("change");
        const std::pair<Stage, const char *> stages[] = {
            {Stage::WhileLaterFoldersAreArchived, "while later folders are archived"},
            {Stage::AfterTheArchive, "after the archive"},
            {Stage::BetweenDeletionPages, "between the deletion's pages"},
        };
        const std::pair<Change, const char *> changes[] = {
            {Change::MovedAway, "moved away"},
            {Change::MovedToAnotherArchivedFolder, "moved to another archived folder"},
            {Change::MovedAwayAndBack, "moved away and back"},
            {Change::Flagged, "flagged"},
            {Change::MarkedRead, "marked read"},
            {Change::DeletedByUser, "deleted by the user"},
            {Change::Copied, "copied"},
            {Change::SubfolderMovedOut, "a subfolder moved out"},
            {Change::SubfolderMovedOutAndBack, "a subfolder moved out and back"},
            {Change::ParentMovedOut, "a subfolder's parent moved out"},
            {Change::RootMovedElsewhere, "the folder itself moved elsewhere"},
            {Change::FolderMovedIn, "a folder moved in from outside"},
        };
        // Every stage is combined with every change, 36 rows in all, so a new entry in either
        // table is tested against the whole of the other one.
        for (const auto &[stage, stageName] : stages) {
            for (const auto &[change, changeName] : changes) {
                QTest::addRow("%s: %s", stageName, changeName) << stage << change;
            }
        }
    }
    void deletionLeavesWhatTheUserChanged()
    {
        QFETCH(Stage, stage);
        QFETCH(Change, change);

        Ombrel::Store *store = Ombrel::Store::instance();
        // Keep and Outside are siblings of the backed-up root below mTop. Neither is archived;
        // Keep receives what the user moves or copies, Outside is the folder that may be moved in.
        const Ombrel::Collection keep = addFolder(mTop, u"Keep"_s);
        const Ombrel::Collection outside = addFolder(mTop, u"Outside"_s);
        const Ombrel::Item::Id neverArchived = store->addItem(outside, message(u"outside"_s)).id();
        const bool pages = stage == Stage::BetweenDeletionPages;
        if (pages) {
            const QString work = u".Posteingang ä.directory/Arbeit ß"_s;
            // Work then holds 601 messages, more than fit on one page of 500, so the last of them
            // is still untouched when the first page has been deleted.
            for (int i = 0; i < 600; ++i) {
                seedMessage(mWork, work, u"bulk %1"_s.arg(i));
            }
        }
        // The first message of the root, or the last of the folder that
        // takes more than one page.
        const Ombrel::Collection home = pages ? mWork : mRoot;
        // The message the user changes, or -1 when the change is one of folders. Code below tests
        // for a negative id to tell the two apart.
        const Ombrel::Item::Id target = changesTheTree(change) ? -1
            : pages                                           ? store->items(home).constLast().id()
                                                              : store->items(home).constFirst().id();
        // The other archived folder is chosen to differ from home. When Work is being deleted in
        // pages, the root's turn is over; in the other stages Work's turn is still to come, and
        // the moved message must not be taken there either, as it was not archived from there.
        const Ombrel::Collection elsewhere = pages ? mRoot : mWork;
        // The archived messages the user does not touch by a message change. Empty is left out
        // since it has none. Without the bulk messages these are three, or all four when a folder
        // is moved.
        QList<Ombrel::Item::Id> others;
        for (const Ombrel::Collection &folder : {mRoot, mWork, mOld}) {
            for (const Ombrel::Item &item : store->items(folder)) {
                if (item.id() != target) {
                    others.append(item.id());
                }
            }
        }

        // The hooks below can fire many times, once per removed message in the paged stage, but
        // the change may happen only once.
        bool changed = false;
        // The archived messages a tree change takes out of the tree, and the
        // folder each is in.
        QHash<Ombrel::Item::Id, Ombrel::Collection::Id> movedOut;
        // Looks the folder up by id each time, so that the second move of SubfolderMovedOutAndBack
        // starts from the place the first one left it in.
        const auto moveFolder = [store](const Ombrel::Collection &folder, const Ombrel::Collection &to) {
            TravikTest::applyNow(new Ombrel::CollectionMoveJob(store->collection(folder.id()), to));
        };
        const auto makeChange = [&] {
            if (changed) {
                return;
            }
            changed = true;
            if (changesTheTree(change)) {
                // Only these two changes leave archived messages outside the backed-up tree.
                // Moving the root takes the whole tree along, and a folder moved out and back ends
                // up inside again, so in those cases all archived messages are still expected to
                // be deleted.
                const QList<Ombrel::Collection> out = change == Change::SubfolderMovedOut ? QList{mOld}
                    : change == Change::ParentMovedOut                                 ? QList{mWork, mOld}
                                                                                       : QList<Ombrel::Collection>();
                for (const Ombrel::Collection &folder : out) {
                    // Recorded at the moment of the change and before the move. In the paged stage
                    // part of Work is already deleted, so movedOut holds just the messages that
                    // still exist and can be left alone.
                    for (const Ombrel::Item &item : store->items(folder)) {
                        movedOut.insert(item.id(), folder.id());
                    }
                }
            }
            // Read from the store now and not before the job, so the change applies to the item's
            // present state. For folder changes it is an invalid item that no case below uses.
            const Ombrel::Item item = target >= 0 ? store->item(target) : Ombrel::Item();
            switch (change) {
            case Change::MovedAway:
                TravikTest::applyNow(new Ombrel::ItemMoveJob(item, keep));
                break;
            case Change::MovedToAnotherArchivedFolder:
                TravikTest::applyNow(new Ombrel::ItemMoveJob(item, elsewhere));
                break;
            // The message ends where it was archived from, and yet it counts as changed: being in
            // the right folder at the end is not enough for it to be deleted.
            case Change::MovedAwayAndBack:
                TravikTest::applyNow(new Ombrel::ItemMoveJob(item, keep));
                TravikTest::applyNow(new Ombrel::ItemMoveJob(item, home));
                break;
            case Change::Flagged:
                TravikTest::setFlagNow(item, Ombrel::MessageFlags::Flagged);
                break;
            case Change::MarkedRead:
                TravikTest::setFlagNow(item, Ombrel::MessageFlags::Seen);
                break;
            case Change::DeletedByUser:
                TravikTest::applyNow(new Ombrel::ItemDeleteJob(item));
                break;
            // The original stays as it was archived and is deleted as usual; the copy in Keep has
            // an id of its own and must remain.
            case Change::Copied:
                TravikTest::applyNow(new Ombrel::ItemCopyJob(item, keep));
                break;
            case Change::SubfolderMovedOut:
                moveFolder(mOld, keep);
                break;
            case Change::SubfolderMovedOutAndBack:
                moveFolder(mOld, keep);
                moveFolder(mOld, mWork);
                break;
            case Change::ParentMovedOut:
                moveFolder(mWork, keep);
                break;
            case Change::RootMovedElsewhere:
                moveFolder(mRoot, keep);
                break;
            // Outside is then within the tree but not in the archive, so its message must survive
            // and the folders above it must stay.
            case Change::FolderMovedIn:
                moveFolder(outside, mWork);
                break;
            }
        };
        // The hooks go with it.
        auto hooks = std::make_unique<QObject>();
        if (pages) {
            // The store is in the middle of deleting the first page: the
            // user's change comes right after it.
            connect(store, &Ombrel::Store::itemRemoved, hooks.get(), [&](const Ombrel::Item &removed) {
                // The root's messages are deleted before Work's and send the same signal; those
                // must not trigger the change yet.
                if (removed.parentCollection().id() == mWork.id()) {
                    // Queued, because the signal comes from inside the store's own deletion. One
                    // call is queued for each removed message; the first makes the change and the
                    // rest return at the changed flag.
                    QMetaObject::invokeMethod(hooks.get(), makeChange, Qt::QueuedConnection);
                }
            });
        } else {
            // Old is announced after the root and Work have been archived. The text is captured by
            // value in the lambda, since this variable is gone when the job runs.
            const QString when = stage == Stage::AfterTheArchive ? u"Archiving finished"_s : u"Archiving folder Old"_s;
            connect(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg, hooks.get(), [&, when](const QString &status) {
                if (status == when) {
                    makeChange();
                }
            });
        }
        BackupJob *job = newJob(BackupJob::TarArchive);
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        // Nothing may change the store any more while the results are examined.
        hooks.reset();
        // Without this, a status text that no longer matches would let rows such as "copied" pass
        // with no change made at all.
        QVERIFY(changed);
        QVERIFY2(outcome.done, qPrintable(outcome.message));

        const qsizetype archived = others.size() + (target >= 0 ? 1 : 0);
        // Example: for a flagged message 4 were archived and 1 is left alone, so 3 are reported as
        // deleted. A copy leaves the original unchanged and counts as 0. A message deleted by the
        // user counts as 1, since the job did not delete it.
        const qsizetype leftAlone = changesTheTree(change) ? movedOut.size() : change != Change::Copied ? 1 : 0;
        const QStringList lines = outcome.message.split(u'\n');
        QCOMPARE(lines.value(3), u"%1 archived messages were deleted."_s.arg(archived - leftAlone));
        // Checked in both directions: the line must be there when something was left alone, and
        // must not be there, not even as "0 archived messages", when nothing was.
        QCOMPARE(lines.value(4) == leftAloneLine(leftAlone), leftAlone > 0);
        // The messages a folder moved out took along are where it took them.
        for (auto it = movedOut.cbegin(); it != movedOut.cend(); ++it) {
            QVERIFY2(store->hasItem(it.key()), qPrintable(QString::number(it.key())));
            // The messages stay in their own folder, which has moved, so the folder's id is
            // unchanged and is what gets compared.
            QCOMPARE(store->item(it.key()).storageCollectionId(), it.value());
        }
        for (const Ombrel::Item::Id id : std::as_const(others)) {
            QVERIFY2(!store->hasItem(id) || movedOut.contains(id), qPrintable(QString::number(id)));
        }
        QVERIFY(store->hasItem(neverArchived));
        QVERIFY(store->hasCollection(keep.id()));
        if (changesTheTree(change)) {
            // The folders: what is still in the tree and empty goes, what
            // was moved out stays with all it holds, and so does whatever
            // holds a folder that was never archived.
            QStringList folderLines;
            switch (change) {
            // Empty, Work and the root are removed, Old stays below Keep.
            case Change::SubfolderMovedOut:
                folderLines = QStringList{u"3 folders were removed."_s,
                                          u"1 folder was left alone: it was moved out of the archived folder after it was archived."_s};
                break;
            // Empty and the root are removed. Work took Old along, so two folders were left alone.
            case Change::ParentMovedOut:
                folderLines = QStringList{u"2 folders were removed."_s,
                                          u"2 folders were left alone: they were moved out of the archived folder after they were archived."_s};
                break;
            // Old and Empty are removed. Work holds Outside, and the root holds Work, so both are
            // kept.
            case Change::FolderMovedIn:
                folderLines = QStringList{u"2 folders were removed."_s,
                                          u"2 folders were kept because they hold messages or folders that are not in the archive."_s};
                break;
            // A subfolder moved out and back, or the root moved elsewhere: the archived tree is
            // complete and all four folders go.
            default:
                folderLines = QStringList{u"4 folders were removed."_s};
                break;
            }
            // The folder lines follow the message lines, so they begin one index later when there
            // is a line about messages left alone.
            QCOMPARE(lines.mid(leftAlone > 0 ? 5 : 4), folderLines);
            const bool movedOutStay = change == Change::SubfolderMovedOut || change == Change::ParentMovedOut;
            QCOMPARE(store->hasCollection(mOld.id()), movedOutStay);
            QCOMPARE(store->hasCollection(mWork.id()), change == Change::ParentMovedOut || change == Change::FolderMovedIn);
            QCOMPARE(store->hasCollection(mRoot.id()), change == Change::FolderMovedIn);
            QCOMPARE(store->item(neverArchived).storageCollectionId(), outside.id());
            // Folders moved below Keep bring their messages along inside them; Keep itself holds
            // none directly.
            QCOMPARE(store->items(keep).size(), 0);
            return;
        }
        // Stays -1 for a message the user deleted and for a copied one, whose original the job
        // deletes: both are gone from the store.
        Ombrel::Collection::Id where = -1;
        switch (change) {
        case Change::MovedAway:
            where = keep.id();
            break;
        case Change::MovedToAnotherArchivedFolder:
            where = elsewhere.id();
            break;
        case Change::MovedAwayAndBack:
        case Change::Flagged:
        case Change::MarkedRead:
            where = home.id();
            break;
        default:
            break;
        }
        QCOMPARE(store->hasItem(target) ? store->item(target).storageCollectionId() : -1, where);
        QCOMPARE(store->items(keep).size(), change == Change::MovedAway || change == Change::Copied ? 1 : 0);
    }

    // A folder the user removed after the archive took its messages along:
    // no failure, and the other folders' messages go all the same.
    void deletionAfterBackup_folderRemovedMeanwhile()
    {
        const QMetaObject::Connection watch =
            connect(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg, this, [this](const QString &status) {
                // At this point the archive holds Old's message, but the deletion has yet to look
                // at that folder.
                if (status == u"Archiving finished"_s) {
                    TravikTest::applyNow(new Ombrel::CollectionDeleteJob(mOld));
                }
            });
        BackupJob *job = newJob(BackupJob::ZipArchive);
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        disconnect(watch);
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        // The three are two from the root and one from Work. Old's message went with its folder;
        // it is counted as left alone because the job did not delete it.
        QCOMPARE(outcome.message.split(u'\n').mid(3, 2),
                 (QStringList{u"3 archived messages were deleted."_s,
                              u"1 archived message was left alone: it was moved, changed or deleted after it was archived."_s}));
        Ombrel::Store *store = Ombrel::Store::instance();
        QVERIFY(!store->hasCollection(mRoot.id()));
        QVERIFY(store->hasCollection(mTop.id()));
    }

    // Every read and removal of the deletion failing in turn: a failure
    // stops the deletion there and says how far it came, and what it did
    // not get to stays; only the store's "does not exist" says a folder is
    // gone. The store's jobs of a kind run in order, so the failing one is
    // named by how many of its kind go first. The reads, in order: for each
    // archived folder with messages (root, Work, Old), where it is now and
    // a page of it; then for each folder, children first (Empty, Old, Work,
    // root), where it is, one message and its subfolders.
    void deletionFailureIsReported_data()
    {
        QTest::addColumn<QList<Failure>>("failures");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("left"); // messages
        QTest::addColumn<QStringList>("folders"); // those still there

        const QByteArray look = "CollectionFetchJob";
        const QByteArray read = "ItemFetchJob";
        const int offline = Ombrel::Job::Unknown;
        const int gone = Ombrel::Job::DoesNotExist;
        const QString notDeleted = u"The archived messages could not be deleted: broken"_s;
        const QString notRemoved = u"The archived folders could not be removed: broken"_s;
        // Singular, as in the rows that use it the root is the one folder kept.
        const QString kept = u"1 folder was kept because it holds messages or folders that are not in the archive."_s;
        const QStringList all{u"root"_s, u"Work"_s, u"Old"_s, u"Empty"_s};

        // When nothing has been deleted there is no line saying so, just the failure, and all four
        // messages and folders remain.
        QTest::newRow("the root's place fails") << QList<Failure>{{look, 0, offline}} << QStringList{notDeleted} << 4 << all;
        QTest::newRow("the root's page fails") << QList<Failure>{{read, 0, offline}} << QStringList{notDeleted} << 4 << all;
        // The two reads concern the same folder, so they must lead to one line in the report and
        // not two.
        QTest::newRow("both reads of the root fail") << QList<Failure>{{read, 0, offline}, {look, 0, offline}} << QStringList{notDeleted}
                                                     << 4 << all;
        QTest::newRow("the root's page is cancelled") << QList<Failure>{{read, 0, Ombrel::Job::UserCanceled}} << QStringList{notDeleted}
                                                      << 4 << all;
        QTest::newRow("deleting the root's messages fails") << QList<Failure>{{"ItemDeleteJob", 0, offline}} << QStringList{notDeleted}
                                                            << 4 << all;
        // By then the two messages of the root are deleted, so two are left. No folder is removed,
        // as the folders are tackled only after all the messages.
        QTest::newRow("Work's place fails") << QList<Failure>{{look, 1, offline}}
                                            << QStringList{u"2 archived messages were deleted."_s, notDeleted} << 2 << all;
        QTest::newRow("Work's page fails") << QList<Failure>{{read, 1, Ombrel::Job::ConnectionFailed}}
                                           << QStringList{u"2 archived messages were deleted."_s, notDeleted} << 2 << all;
        QTest::newRow("deleting Work's messages fails") << QList<Failure>{{"ItemDeleteJob", 1, offline}}
                                                        << QStringList{u"2 archived messages were deleted."_s, notDeleted} << 2 << all;
        // Old comes third: three messages are gone and its own one is left.
        QTest::newRow("the last folder's place fails") << QList<Failure>{{look, 2, offline}}
                                                       << QStringList{u"3 archived messages were deleted."_s, notDeleted} << 1 << all;
        QTest::newRow("the last folder's page fails") << QList<Failure>{{read, 2, offline}}
                                                      << QStringList{u"3 archived messages were deleted."_s, notDeleted} << 1 << all;
        // The store says the root does not exist (a lie here): its messages
        // are left, and so is the root, which holds them.
        const QStringList rootGone{u"2 archived messages were deleted."_s, leftAloneLine(2), u"3 folders were removed."_s, kept};
        QTest::newRow("the root's place does not exist") << QList<Failure>{{look, 0, gone}} << rootGone << 2 << QStringList{u"root"_s};
        QTest::newRow("the root's page does not exist") << QList<Failure>{{read, 0, gone}} << rootGone << 2 << QStringList{u"root"_s};

        const QString allDeleted = u"4 archived messages were deleted."_s;
        // The three looks for root, Work and Old go first, numbers 0 to 2, so number 3 is the
        // place of Empty and number 4 its subfolders. The item reads count the same way: 0 to 2
        // are the pages and 3 is the check of Empty for messages.
        QTest::newRow("the first folder checked: its place fails") << QList<Failure>{{look, 3, offline}}
                                                                   << QStringList{allDeleted, notRemoved} << 0 << all;
        QTest::newRow("the first folder checked: its messages fail") << QList<Failure>{{read, 3, offline}}
                                                                     << QStringList{allDeleted, notRemoved} << 0 << all;
        QTest::newRow("the first folder checked: its subfolders fail") << QList<Failure>{{look, 4, offline}}
                                                                       << QStringList{allDeleted, notRemoved} << 0 << all;
        QTest::newRow("removing the first folder fails") << QList<Failure>{{"CollectionDeleteJob", 0, offline}}
                                                         << QStringList{allDeleted, notRemoved} << 0 << all;
        const QStringList rootLeft{allDeleted, u"3 folders were removed."_s, notRemoved};
        // Each folder checked takes two looks: Empty 3 and 4, Old 5 and 6, Work 7 and 8, the root
        // 9 and 10. It takes one item read: Empty 3, Old 4, Work 5, the root 6. A change in the
        // job's reads shifts all these numbers.
        QTest::newRow("the root checked: its place fails") << QList<Failure>{{look, 9, offline}} << rootLeft << 0 << QStringList{u"root"_s};
        QTest::newRow("the root checked: its messages fail") << QList<Failure>{{read, 6, offline}} << rootLeft << 0
                                                             << QStringList{u"root"_s};
        QTest::newRow("the root checked: its subfolders fail") << QList<Failure>{{look, 10, offline}} << rootLeft << 0
                                                               << QStringList{u"root"_s};
        // Three folders are removed before the root, hence three deletions that go first.
        QTest::newRow("removing the root fails") << QList<Failure>{{"CollectionDeleteJob", 3, offline}} << rootLeft << 0
                                                 << QStringList{u"root"_s};
        // The store says Empty does not exist (a lie here): it is neither
        // removed nor kept, and the root holds it.
        QTest::newRow("the first folder checked does not exist")
            << QList<Failure>{{look, 3, gone}} << QStringList{allDeleted, u"2 folders were removed."_s, kept} << 0
            << QStringList{u"root"_s, u"Empty"_s};
    }
    void deletionFailureIsReported()
    {
        QFETCH(QList<Failure>, failures);
        QFETCH(QStringList, lines);
        QFETCH(int, left);
        QFETCH(QStringList, folders);

        Ombrel::Store *store = Ombrel::Store::instance();
        const QMetaObject::Connection arm =
            connect(Halvex::BroadcastStatus::instance(), &Halvex::BroadcastStatus::statusMsg, this, [&](const QString &status) {
                // Armed only when the archive is complete. Building it uses fetch jobs of the same
                // kinds, which would use up the passes and shift every count.
                if (status != u"Archiving finished"_s) {
                    return;
                }
                for (const Failure &failure : std::as_const(failures)) {
                    // Code 0 lets a job go through and takes one place in the queue of its kind.
                    // With 9 passes, nine such entries are followed by the real failure, which
                    // hits the tenth job.
                    for (int i = 0; i < failure.passes; ++i) {
                        store->failNextJob(failure.kind, 0, QString());
                    }
                    store->failNextJob(failure.kind, failure.code, u"broken"_s);
                }
            });
        BackupJob *job = newJob(BackupJob::TarArchive);
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        disconnect(arm);
        // The archive was written, so the outcome is a success even though the deletion failed;
        // the failure shows only in the lines of the report.
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        QCOMPARE(outcome.message.split(u'\n').mid(3), lines);
        // In the same order as the lists of folder names in the data, since the two lists are
        // compared entry by entry.
        const QList<std::pair<QString, Ombrel::Collection>> named{{u"root"_s, mRoot}, {u"Work"_s, mWork}, {u"Old"_s, mOld}, {u"Empty"_s, mEmpty}};
        QStringList there;
        qsizetype remaining = 0;
        for (const auto &[name, folder] : named) {
            // Messages are counted only in folders that still exist.
            if (store->hasCollection(folder.id())) {
                there.append(name);
                remaining += store->items(folder).size();
            }
        }
        QCOMPARE(there, folders);
        QCOMPARE(remaining, left);
    }

    void deletionAfterBackup_everything()
    {
        BackupJob *job = newJob(BackupJob::TarArchive);
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        // All four folders of the tree go, the root included, and no line about kept folders may
        // follow, as this must be the end of the report.
        QVERIFY(outcome.message.endsWith(u"\n4 folders were removed."_s));
        QVERIFY(!Ombrel::Store::instance()->hasCollection(mRoot.id()));
        QVERIFY(Ombrel::Store::instance()->hasCollection(mTop.id()));
    }

    // Without the subfolders in the archive nothing is deleted.
    void noDeletionWhenNotRecursive()
    {
        BackupJob *job = newJob(BackupJob::TarArchive);
        job->setRecursive(false);
        job->setDeleteFoldersAfterCompletion(true);
        const Outcome outcome = runJob(job);
        QVERIFY2(outcome.done, qPrintable(outcome.message));
        // The backup itself succeeds; the request to delete is turned down with a line of its own
        // and not with an error.
        QVERIFY(outcome.message.endsWith(u"\nNothing was deleted: only a backup that includes the subfolders deletes what it archived."_s));
        // Even the root's two messages stay, although they are in the archive.
        QCOMPARE(Ombrel::Store::instance()->items(mRoot).size(), 2);
        QVERIFY(Ombrel::Store::instance()->hasCollection(mOld.id()));
    }

    // The success box, and the real path in place of the folder's name.
    void successBox()
    {
        MessageBoxRecorder boxes;
        BackupJob *job = newJob(BackupJob::TarBz2Archive);
        job->setDisplayMessageBox(true);
        // Replaces the folder's plain name in the report; the last check looks for it there.
        job->setRealPath(u"Mail/Posteingang ä"_s);
        job->setRecursive(false);
        const Outcome outcome = runJob(job);
        QVERIFY(outcome.done);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().type, ZvMessageBox::Information);
        QCOMPARE(boxes.last().title, u"Archiving finished"_s);
        // The box must show the same text as the one sent with the signal, line for line.
        QCOMPARE(boxes.last().text, outcome.message);
        QVERIFY(outcome.message.startsWith(u"Archiving folder 'Mail/Posteingang ä' successfully completed."_s));
    }

    // A folder without messages: "0 messages" in the plural form.
    void emptyFolder()
    {
        BackupJob *job = newJob(BackupJob::ZipArchive);
        // Replaces the root that newJob() has set, so the backup starts at a folder that is itself
        // a subfolder.
        job->setRootFolder(mEmpty);
        const Outcome outcome = runJob(job);
        QVERIFY(outcome.done);
        QVERIFY2(outcome.message.split(u'\n').value(1).startsWith(u"0 messages with the total size of "_s), qPrintable(outcome.message));
        // The paths begin at the chosen folder, with nothing of its parents, and there is no
        // ".Empty.directory", as it has no subfolders.
        QCOMPARE(listing(u"unzip"_s, mTarget), (QStringList{u"Empty"_s, u"Empty/cur"_s, u"Empty/new"_s, u"Empty/tmp"_s}));
    }
};

TRAVIK_TEST_GUILESS_MAIN(BackupJobTest)

#include "backupjobtest.moc"
