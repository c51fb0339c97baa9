#include "folders/backupjob.h"
#include "folders/folderreread_p.h"

#include "kernel/travik_debug.h"

#include "halvex/broadcaststatus.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/item.h"
#include "ombrel/itemjobs.h"
#include "zvarchive/zvarchive.h"
#include "zvcoreaddons/zvformat.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"
#include "zvpim/progressmanager.h"
#include "zvwidgets/zvmessagebox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace Travik;

namespace
{
constexpr mode_t DirectoryMode = 040755;
constexpr mode_t MessageMode = 0100644;
// Messages of a folder listed at a time: the list of a large folder at once
// would grow with the folder.
constexpr int ListPageSize = 500;

// A folder name as one path component of the archive: "/" (and "\", which
// some extractors treat as a separator) cannot open a level, "." and ".."
// cannot stay on or leave one. "%" is encoded too, so distinct names stay
// distinct.
QString safeComponent(const QString &name)
{
    QString component;
    component.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%') {
            component += QLatin1String("%25");
        } else if (c == u'/') {
            component += QLatin1String("%2F");
        } else if (c == u'\\') {
            component += QLatin1String("%5C");
        } else if (c == QChar(0)) {
            component += QLatin1String("%00");
        } else {
            component += c;
        }
    }
    if (component.isEmpty()) {
        return QStringLiteral("%20");
    }
    if (component == QLatin1String(".") || component == QLatin1String("..")) {
        component.replace(u'.', QLatin1String("%2E"));
    }
    return component;
}
}

class TRAVIK_NO_EXPORT BackupJob::Private
{
public:
    explicit Private(BackupJob *qq, QWidget *parent)
        : q(qq)
        , parentWidget(parent)
    {
    }

    struct Folder {
        Ombrel::Collection collection;
        Ombrel::Collection::Id parentId = -1;
        bool hasChildren = false;
        // The folder's messages in the archived lists, [begin, end).
        qsizetype archivedBegin = 0;
        qsizetype archivedEnd = 0;
    };

    void fetchFolders();
    void foldersFetched(const Ombrel::Collection &root, const Ombrel::Collection::List &below);
    bool openArchive();
    void nextFolder();
    void fetchItemList();
    void itemListFetched(Ombrel::ItemFetchJob *job);
    void nextMessage();
    void messageFetched(Ombrel::ItemFetchJob *job);
    void storeMessage(const Ombrel::Item &item);
    void completeArchive();
    void failArchive(const QString &reason);
    // What reads of a folder started together found, handed on once all
    // have answered.
    struct Look {
        int pending = 0;
        std::optional<Ombrel::Collection> folder; // as read again, with its ancestors
        Ombrel::Item::List items;
        Ombrel::Collection::List subfolders;
        // The store reported the folder as not existing: it is gone.
        bool gone = false;
        // Any other failure of a read: nothing is known.
        QString failure;
    };
    using LookPtr = std::shared_ptr<Look>;
    LookPtr lookAt(const Ombrel::Collection &folder, const std::function<void(const Look &)> &answered);
    void addRead(const LookPtr &look, Ombrel::Job *job, const std::function<void(Look &, ZvJob *)> &take,
                 const std::function<void(const Look &)> &answered);
    [[nodiscard]] bool isInsideTree(const Ombrel::Collection &folder) const;

    void startDeletion();
    void deleteArchivedMessages();
    void archivedPageRead(const Look &look);
    void deletionFailed(const QString &reason);
    void reportDeletedMessages();
    void reportRemovedFolders();
    void deleteNextFolder();
    void folderLookedAt(const Look &look);
    void folderRemovalFailed(const QString &reason);
    void finish();

    [[nodiscard]] QString archivePathOf(Ombrel::Collection::Id id) const;
    [[nodiscard]] QString holderPathOf(Ombrel::Collection::Id id) const;
    [[nodiscard]] QString rootName() const;
    bool addArchiveDirectory(const QString &path);
    void setStatus(const QString &text);

    BackupJob *const q;
    QWidget *const parentWidget;
    QString realPath;
    QUrl saveLocation;
    const QDateTime archiveTime = QDateTime::currentDateTime();
    ArchiveType archiveType = ZipArchive;
    Ombrel::Collection rootFolder{0};
    std::unique_ptr<QTemporaryFile> tempFile;
    std::unique_ptr<ZvArchive> archive;
    int archivedMessages = 0;
    quint64 archivedSize = 0;
    QPointer<ZvPIM::ProgressItem> progressItem;
    bool aborted = false;
    bool deleteFoldersAfterCompletion = false;
    bool recursive = true;
    bool displayMessageBox = true;
    bool started = false;

    // Every folder to archive, parents before children, depth first.
    QList<Folder> allFolders;
    QHash<Ombrel::Collection::Id, qsizetype> folderIndex;
    qsizetype nextFolderIndex = 0;
    Ombrel::Collection currentFolder;
    // The current page of the folder's message list, and where the next
    // page starts.
    Ombrel::Item::List pendingMessages;
    Ombrel::Item::Id lastListed = -1;
    bool lastPage = false;
    // What the deletion afterwards removes, by id and the revision that was
    // archived, folder by folder in ascending id order: keeping the archived
    // messages themselves would hold every message of the backup in memory.
    QList<Ombrel::Item::Id> archivedIds;
    QList<int> archivedRevisions;
    QPointer<Ombrel::Job> currentJob;

    // The report, built at the end of the archive and completed by the
    // deletion.
    QStringList report;
    // The deletion of the archived messages: the folder it is at, and what
    // it has read of that folder so far.
    qsizetype deletionFolder = 0;
    std::optional<FolderReread> deletionReread;
    qsizetype messagesDeleted = 0;
    qsizetype messagesLeft = 0;
    qsizetype foldersToCheck = 0;
    int foldersRemoved = 0;
    int foldersKept = 0;
    int foldersMovedOut = 0;
};

QString BackupJob::Private::rootName() const
{
    return allFolders.isEmpty() ? rootFolder.name() : allFolders.constFirst().collection.name();
}

void BackupJob::Private::setStatus(const QString &text)
{
    if (progressItem) {
        progressItem->setStatus(text);
    }
    Halvex::BroadcastStatus::instance()->setStatusMsg(text);
}

// The root's path is its name; any other folder sits in the ".name.directory"
// holder of its parent, as maildir hierarchies keep subfolders.
QString BackupJob::Private::archivePathOf(Ombrel::Collection::Id id) const
{
    const Folder &folder = allFolders.at(folderIndex.value(id));
    const QString name = safeComponent(folder.collection.name());
    if (folder.parentId < 0) {
        return name;
    }
    return holderPathOf(folder.parentId) + QLatin1Char('/') + name;
}

QString BackupJob::Private::holderPathOf(Ombrel::Collection::Id id) const
{
    const Folder &folder = allFolders.at(folderIndex.value(id));
    const QString holder = QLatin1Char('.') + safeComponent(folder.collection.name()) + QLatin1String(".directory");
    if (folder.parentId < 0) {
        return holder;
    }
    return holderPathOf(folder.parentId) + QLatin1Char('/') + holder;
}

bool BackupJob::Private::addArchiveDirectory(const QString &path)
{
    return archive->writeDir(path, QStringLiteral("user"), QStringLiteral("group"), DirectoryMode, archiveTime, archiveTime, archiveTime);
}

void BackupJob::Private::fetchFolders()
{
    auto *base = new Ombrel::CollectionFetchJob(rootFolder, Ombrel::CollectionFetchJob::Base);
    currentJob = base;
    QObject::connect(base, &ZvJob::result, q, [this](ZvJob *job) {
        currentJob = nullptr;
        const auto *fetch = static_cast<Ombrel::CollectionFetchJob *>(job);
        if (job->error() || fetch->collections().isEmpty()) {
            qCWarning(TRAVIK_LOG) << job->errorString();
            failArchive(zvTr("Unable to retrieve folder list."));
            return;
        }
        const Ombrel::Collection root = fetch->collections().constFirst();
        if (!recursive) {
            foldersFetched(root, {});
            return;
        }
        auto *below = new Ombrel::CollectionFetchJob(root, Ombrel::CollectionFetchJob::Recursive);
        currentJob = below;
        QObject::connect(below, &ZvJob::result, q, [this, root](ZvJob *job) {
            currentJob = nullptr;
            if (job->error()) {
                qCWarning(TRAVIK_LOG) << job->errorString();
                failArchive(zvTr("Unable to retrieve folder list."));
                return;
            }
            foldersFetched(root, static_cast<Ombrel::CollectionFetchJob *>(job)->collections());
        });
    });
}

void BackupJob::Private::foldersFetched(const Ombrel::Collection &root, const Ombrel::Collection::List &below)
{
    if (aborted) {
        return;
    }
    // Depth first, each folder before its subfolders, subfolders in the order
    // the storage service lists them.
    QHash<Ombrel::Collection::Id, Ombrel::Collection::List> children;
    for (const Ombrel::Collection &folder : below) {
        children[folder.parentCollection().id()].append(folder);
    }
    QList<std::pair<Ombrel::Collection, Ombrel::Collection::Id>> stack{{root, -1}};
    while (!stack.isEmpty()) {
        const auto [folder, parentId] = stack.takeLast();
        if (folderIndex.contains(folder.id())) {
            continue;
        }
        const Ombrel::Collection::List &own = children.value(folder.id());
        folderIndex.insert(folder.id(), allFolders.size());
        allFolders.append(Folder{folder, parentId, !own.isEmpty()});
        for (auto it = own.crbegin(); it != own.crend(); ++it) {
            stack.append({*it, folder.id()});
        }
    }
    if (!openArchive()) {
        failArchive(zvTr("Unable to open archive for writing."));
        return;
    }
    qCDebug(TRAVIK_LOG) << "Starting backup.";
    progressItem = ZvPIM::ProgressManager::createProgressItem(QStringLiteral("BackupJob"), zvTr("Archiving"), QString(), true,
                                                              ZvPIM::ProgressItem::Unencrypted);
    progressItem->setUsesBusyIndicator(true);
    QObject::connect(progressItem.data(), &ZvPIM::ProgressItem::progressItemCanceled, q, [this] {
        failArchive(zvTr("The operation was canceled by the user."));
    });
    nextFolder();
}

// The archive is written to a new file beside the target; only a complete
// archive replaces the target, so an earlier backup survives any failure.
bool BackupJob::Private::openArchive()
{
    const QString target = saveLocation.path(QUrl::FullyDecoded);
    if (target.isEmpty()) {
        return false;
    }
    const QFileInfo targetInfo(target);
    tempFile = std::make_unique<QTemporaryFile>(targetInfo.absoluteDir().filePath(QLatin1Char('.') + targetInfo.fileName()
                                                                                   + QLatin1String(".XXXXXX")));
    if (!tempFile->open()) {
        qCWarning(TRAVIK_LOG) << "Cannot create" << tempFile->fileTemplate() << tempFile->errorString();
        tempFile.reset();
        return false;
    }
    tempFile->close();
    switch (archiveType) {
    case ZipArchive: {
        auto zip = std::make_unique<ZvZip>(tempFile->fileName());
        zip->setCompression(ZvZip::DeflateCompression);
        archive = std::move(zip);
        break;
    }
    case TarArchive:
        archive = std::make_unique<ZvTar>(tempFile->fileName(), QStringLiteral("application/x-tar"));
        break;
    case TarBz2Archive:
        archive = std::make_unique<ZvTar>(tempFile->fileName(), QStringLiteral("application/x-bzip2"));
        break;
    case TarGzArchive:
        archive = std::make_unique<ZvTar>(tempFile->fileName(), QStringLiteral("application/x-gzip"));
        break;
    }
    if (!archive || !archive->open(QIODevice::WriteOnly)) {
        qCWarning(TRAVIK_LOG) << "Cannot open the archive" << (archive ? archive->errorString() : QString());
        return false;
    }
    return true;
}

void BackupJob::Private::nextFolder()
{
    if (aborted) {
        return;
    }
    if (nextFolderIndex >= allFolders.size()) {
        completeArchive();
        return;
    }
    Folder &folder = allFolders[nextFolderIndex++];
    folder.archivedBegin = folder.archivedEnd = archivedIds.size();
    currentFolder = folder.collection;
    qCDebug(TRAVIK_LOG) << "===> Archiving next folder: " << currentFolder.name();
    setStatus(zvTr("Archiving folder %1", currentFolder.name()));
    // Whoever listens to the status may have cancelled the job.
    if (aborted) {
        return;
    }
    const QString path = archivePathOf(currentFolder.id());
    bool ok = !folder.hasChildren || addArchiveDirectory(holderPathOf(currentFolder.id()));
    ok = ok && addArchiveDirectory(path);
    ok = ok && addArchiveDirectory(path + QLatin1String("/cur"));
    ok = ok && addArchiveDirectory(path + QLatin1String("/new"));
    ok = ok && addArchiveDirectory(path + QLatin1String("/tmp"));
    if (!ok) {
        qCWarning(TRAVIK_LOG) << archive->errorString();
        failArchive(zvTr("Unable to create folder structure for folder '%1' within archive file.", currentFolder.name()));
        return;
    }
    lastListed = -1;
    fetchItemList();
}

void BackupJob::Private::fetchItemList()
{
    auto *job = new Ombrel::ItemFetchJob(currentFolder);
    job->setPage(lastListed, ListPageSize);
    job->setProperty("folderName", currentFolder.name());
    currentJob = job;
    QObject::connect(job, &ZvJob::result, q, [this](ZvJob *done) {
        itemListFetched(static_cast<Ombrel::ItemFetchJob *>(done));
    });
}

void BackupJob::Private::itemListFetched(Ombrel::ItemFetchJob *job)
{
    currentJob = nullptr;
    if (aborted) {
        return;
    }
    if (job->error()) {
        qCWarning(TRAVIK_LOG) << job->errorString();
        failArchive(zvTr("Unable to get message list for folder %1.", job->property("folderName").toString()));
        return;
    }
    pendingMessages = job->items();
    lastPage = pendingMessages.size() < ListPageSize;
    if (!pendingMessages.isEmpty()) {
        lastListed = pendingMessages.constLast().id();
    }
    nextMessage();
}

void BackupJob::Private::nextMessage()
{
    if (aborted) {
        return;
    }
    if (pendingMessages.isEmpty() && !lastPage) {
        fetchItemList();
        return;
    }
    if (pendingMessages.isEmpty()) {
        qCDebug(TRAVIK_LOG) << "===> All messages done in folder " << currentFolder.name();
        nextFolder();
        return;
    }
    const Ombrel::Item item = pendingMessages.takeFirst();
    qCDebug(TRAVIK_LOG) << "Fetching item with ID" << item.id() << "for folder" << currentFolder.name();
    auto *job = new Ombrel::ItemFetchJob(item);
    job->fetchScope().fetchFullPayload();
    currentJob = job;
    QObject::connect(job, &ZvJob::result, q, [this](ZvJob *done) {
        messageFetched(static_cast<Ombrel::ItemFetchJob *>(done));
    });
}

void BackupJob::Private::messageFetched(Ombrel::ItemFetchJob *job)
{
    if (aborted) {
        return;
    }
    currentJob = nullptr;
    // A fetch that reports success without a message has not downloaded it.
    if (job->error() || job->items().isEmpty() || !job->items().constFirst().messagePayload()) {
        qCWarning(TRAVIK_LOG) << "Downloading a message failed:" << job->errorString();
        failArchive(zvTr("Downloading a message in folder '%1' failed.", currentFolder.name()));
        return;
    }
    storeMessage(job->items().constFirst());
}

void BackupJob::Private::storeMessage(const Ombrel::Item &item)
{
    if (aborted) {
        return;
    }
    const ZvMime::Message &message = *item.messagePayload();
    const auto *subject = message.subject();
    qCDebug(TRAVIK_LOG) << "Processing message with subject " << (subject ? subject->asUnicodeString() : QString());
    const QByteArray content = message.encodedContent();
    const QString path = archivePathOf(currentFolder.id()) + QLatin1String("/cur/") + QString::number(item.id());
    if (!archive->writeFile(path, content, MessageMode, QStringLiteral("user"), QStringLiteral("group"), archiveTime, archiveTime,
                            archiveTime)) {
        qCWarning(TRAVIK_LOG) << archive->errorString();
        failArchive(zvTr("Failed to write a message into the archive folder '%1'.", currentFolder.name()));
        return;
    }
    ++archivedMessages;
    archivedSize += quint64(content.size());
    if (deleteFoldersAfterCompletion && recursive) {
        archivedIds.append(item.id());
        archivedRevisions.append(item.revision());
        allFolders[nextFolderIndex - 1].archivedEnd = archivedIds.size();
    }
    // Back to the event loop between two messages: a big folder must not
    // freeze the user interface.
    QTimer::singleShot(0, q, [this] {
        nextMessage();
    });
}

void BackupJob::Private::completeArchive()
{
    const QString target = saveLocation.path(QUrl::FullyDecoded);
    if (!archive->close()) {
        qCWarning(TRAVIK_LOG) << archive->errorString();
        failArchive(zvTr("Unable to finalize the archive file."));
        return;
    }
    // A new archive gets the permissions an earlier one had; otherwise those
    // of a new file.
    const QFileInfo earlier(target);
    tempFile->setPermissions(earlier.exists() ? QFile::permissions(target)
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther);
    // rename() replaces the target in one step: there is always either the
    // earlier or the new archive.
    if (std::rename(QFile::encodeName(tempFile->fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        qCWarning(TRAVIK_LOG) << "Cannot move the archive to" << target;
        failArchive(zvTr("Unable to finalize the archive file."));
        return;
    }
    tempFile->setAutoRemove(false);
    tempFile.reset();

    Halvex::BroadcastStatus::instance()->setStatusMsg(zvTr("Archiving finished"));
    if (progressItem) {
        progressItem->setStatus(zvTr("Archiving finished"));
        progressItem->setComplete();
        progressItem = nullptr;
    }
    const ZvFormat format;
    report.append(zvTr("Archiving folder '%1' successfully completed. The archive was written to the file '%2'.",
                       realPath.isEmpty() ? rootName() : realPath, target));
    report.append(zvTrp("1 message of size %2 was archived.", "%1 messages with the total size of %2 were archived.", archivedMessages,
                        format.formatByteSize(double(archivedSize), 1)));
    report.append(zvTr("The archive file has a size of %1.", format.formatByteSize(double(QFileInfo(target).size()), 1)));

    if (!deleteFoldersAfterCompletion) {
        finish();
    } else if (!recursive) {
        // Subfolders were not archived; deleting the folder would take them along.
        report.append(zvTr("Nothing was deleted: only a backup that includes the subfolders deletes what it archived."));
        finish();
    } else {
        startDeletion();
    }
}

void BackupJob::Private::startDeletion()
{
    foldersToCheck = allFolders.size();
    deletionFolder = 0;
    deleteArchivedMessages();
}

// Reads started together on one folder; answered() gets what they found once
// the last has answered. Only the store's "does not exist" says the folder is
// gone: any other failure (offline, refused, cancelled) says nothing about
// it, and deleting or keeping on such an answer would report a failure as
// what the user did.
BackupJob::Private::LookPtr BackupJob::Private::lookAt(const Ombrel::Collection &folder, const std::function<void(const Look &)> &answered)
{
    auto look = std::make_shared<Look>();
    // By id: where the folder is now, not where it was when archived.
    auto *base = new Ombrel::CollectionFetchJob(Ombrel::Collection(folder.id()), Ombrel::CollectionFetchJob::Base, q);
    addRead(look, base, [](Look &found, ZvJob *job) {
        const Ombrel::Collection::List fetched = static_cast<Ombrel::CollectionFetchJob *>(job)->collections();
        if (!fetched.isEmpty()) {
            found.folder = fetched.constFirst();
        } else {
            found.gone = true;
        }
    }, answered);
    return look;
}

void BackupJob::Private::addRead(const LookPtr &look, Ombrel::Job *job, const std::function<void(Look &, ZvJob *)> &take,
                                 const std::function<void(const Look &)> &answered)
{
    ++look->pending;
    QObject::connect(job, &ZvJob::result, q, [look, take, answered](ZvJob *done) {
        if (done->error() == Ombrel::Job::DoesNotExist) {
            look->gone = true;
        } else if (done->error()) {
            if (look->failure.isEmpty()) {
                look->failure = done->errorString();
            }
        } else {
            take(*look, done);
        }
        if (--look->pending == 0) {
            answered(*look);
        }
    });
}

// The backed-up tree as it is now: the root wherever it went, and what is
// below it. A folder the user moved out is no longer part of what is
// deleted, and one moved in never was.
bool BackupJob::Private::isInsideTree(const Ombrel::Collection &folder) const
{
    const Ombrel::Collection::Id root = allFolders.constFirst().collection.id();
    for (Ombrel::Collection at = folder; at.id() > 0; at = at.parentCollection()) {
        if (at.id() == root) {
            return true;
        }
    }
    return false;
}

// Exactly the archived messages, and only those still in the folder they
// were archived from as they were archived, while that folder is still in
// the backed-up tree: the user may have moved, changed or deleted some
// while the backup ran, or moved a folder out; what arrived since stays
// too. Folder by folder, a page at a time; each page and where its folder
// is are read again right before its messages are deleted.
void BackupJob::Private::deleteArchivedMessages()
{
    while (!deletionReread && deletionFolder < allFolders.size()) {
        const Folder &folder = allFolders.at(deletionFolder);
        if (folder.archivedBegin < folder.archivedEnd) {
            deletionReread.emplace(archivedIds, folder.archivedBegin, folder.archivedEnd, ListPageSize);
        } else {
            ++deletionFolder;
        }
    }
    if (!deletionReread) {
        if (!archivedIds.isEmpty()) {
            reportDeletedMessages();
        }
        if (messagesLeft > 0) {
            report.append(zvTrp("1 archived message was left alone: it was moved, changed or deleted after it was archived.",
                                "%1 archived messages were left alone: they were moved, changed or deleted after they were archived.",
                                messagesLeft));
        }
        deleteNextFolder();
        return;
    }
    const Ombrel::Collection folder = allFolders.at(deletionFolder).collection;
    const LookPtr look = lookAt(folder, [this](const Look &found) {
        archivedPageRead(found);
    });
    addRead(look, deletionReread->readNextPage(folder, Ombrel::ItemFetchScope(), q), [](Look &found, ZvJob *job) {
        found.items = static_cast<Ombrel::ItemFetchJob *>(job)->items();
    }, [this](const Look &found) {
        archivedPageRead(found);
    });
}

void BackupJob::Private::archivedPageRead(const Look &look)
{
    if (!look.failure.isEmpty()) {
        deletionFailed(look.failure);
        return;
    }
    if (look.gone || !look.folder || !isInsideTree(*look.folder)) {
        // Removed, and its messages with it; or moved out of the tree, and
        // its messages are the user's again.
        messagesLeft += deletionReread->remaining();
        deletionReread.reset();
        ++deletionFolder;
        deleteArchivedMessages();
        return;
    }
    Ombrel::Item::List unchanged;
    const qsizetype answered = deletionReread->takePage(look.items, [this, &unchanged](qsizetype index, const Ombrel::Item &item) {
        if (item.revision() == archivedRevisions.at(index)) {
            unchanged.append(Ombrel::Item(item.id()));
        }
    });
    messagesLeft += answered - unchanged.size();
    if (deletionReread->atEnd()) {
        deletionReread.reset();
        ++deletionFolder;
    }
    if (unchanged.isEmpty()) {
        deleteArchivedMessages();
        return;
    }
    auto *deletion = new Ombrel::ItemDeleteJob(unchanged);
    QObject::connect(deletion, &ZvJob::result, q, [this, count = unchanged.size()](ZvJob *done) {
        if (done->error()) {
            deletionFailed(done->errorString());
            return;
        }
        messagesDeleted += count;
        deleteArchivedMessages();
    });
    // At once: on a later turn the page would already be old.
    deletion->start();
}

void BackupJob::Private::reportDeletedMessages()
{
    report.append(zvTrp("1 archived message was deleted.", "%1 archived messages were deleted.", messagesDeleted));
}

void BackupJob::Private::deletionFailed(const QString &reason)
{
    qCWarning(TRAVIK_LOG) << "Deleting the archived messages failed:" << reason;
    if (messagesDeleted > 0) {
        reportDeletedMessages();
    }
    report.append(zvTr("The archived messages could not be deleted: %1", reason));
    finish();
}

void BackupJob::Private::reportRemovedFolders()
{
    report.append(zvTrp("1 folder was removed.", "%1 folders were removed.", foldersRemoved));
}

// Folders are checked children first; a folder is removed only while it is
// in the backed-up tree and holds neither messages nor subfolders any more.
void BackupJob::Private::deleteNextFolder()
{
    if (foldersToCheck == 0) {
        reportRemovedFolders();
        if (foldersMovedOut > 0) {
            report.append(zvTrp("1 folder was left alone: it was moved out of the archived folder after it was archived.",
                                "%1 folders were left alone: they were moved out of the archived folder after they were archived.",
                                foldersMovedOut));
        }
        if (foldersKept > 0) {
            report.append(zvTrp("1 folder was kept because it holds messages or folders that are not in the archive.",
                                "%1 folders were kept because they hold messages or folders that are not in the archive.", foldersKept));
        }
        finish();
        return;
    }
    const Ombrel::Collection folder = allFolders.at(--foldersToCheck).collection;
    const auto answered = [this](const Look &found) {
        folderLookedAt(found);
    };
    const LookPtr look = lookAt(folder, answered);
    // One message is enough to keep the folder.
    auto *items = new Ombrel::ItemFetchJob(folder, q);
    items->setPage(-1, 1);
    addRead(look, items, [](Look &found, ZvJob *job) {
        found.items = static_cast<Ombrel::ItemFetchJob *>(job)->items();
    }, answered);
    auto *subfolders = new Ombrel::CollectionFetchJob(folder, Ombrel::CollectionFetchJob::FirstLevel, q);
    addRead(look, subfolders, [](Look &found, ZvJob *job) {
        found.subfolders = static_cast<Ombrel::CollectionFetchJob *>(job)->collections();
    }, answered);
}

void BackupJob::Private::folderLookedAt(const Look &look)
{
    if (!look.failure.isEmpty()) {
        folderRemovalFailed(look.failure);
        return;
    }
    if (look.gone || !look.folder) {
        // Removed meanwhile, by the user or along with a parent.
        deleteNextFolder();
        return;
    }
    if (!isInsideTree(*look.folder)) {
        ++foldersMovedOut;
        deleteNextFolder();
        return;
    }
    if (!look.items.isEmpty() || !look.subfolders.isEmpty()) {
        ++foldersKept;
        deleteNextFolder();
        return;
    }
    auto *job = new Ombrel::CollectionDeleteJob(*look.folder);
    QObject::connect(job, &ZvJob::result, q, [this](ZvJob *done) {
        if (done->error() == Ombrel::Job::DoesNotExist) {
            deleteNextFolder();
            return;
        }
        if (done->error()) {
            folderRemovalFailed(done->errorString());
            return;
        }
        ++foldersRemoved;
        deleteNextFolder();
    });
    // At once: on a later turn what was just read would already be old.
    job->start();
}

void BackupJob::Private::folderRemovalFailed(const QString &reason)
{
    qCWarning(TRAVIK_LOG) << "Removing the archived folders failed:" << reason;
    if (foldersRemoved > 0) {
        reportRemovedFolders();
    }
    report.append(zvTr("The archived folders could not be removed: %1", reason));
    finish();
}

void BackupJob::Private::finish()
{
    const QString message = report.join(QLatin1Char('\n'));
    if (displayMessageBox) {
        ZvMessageBox::information(parentWidget, message, zvTrc("@title:window", "Archiving finished"));
    }
    Q_EMIT q->backupDone(message);
    q->deleteLater();
}

void BackupJob::Private::failArchive(const QString &reason)
{
    if (aborted) {
        return;
    }
    aborted = true;
    currentFolder = Ombrel::Collection();
    if (archive && archive->isOpen()) {
        archive->close();
    }
    archive.reset();
    // The unfinished archive goes; the target was never touched.
    tempFile.reset();
    if (currentJob) {
        currentJob->kill(ZvJob::Quietly);
        currentJob = nullptr;
    }
    if (progressItem) {
        progressItem->setComplete();
        progressItem = nullptr;
    }
    const QString message = zvTr("Failed to archive the folder '%1'.", rootName()) + QLatin1Char('\n') + reason;
    Q_EMIT q->error(message);
    if (displayMessageBox) {
        ZvMessageBox::error(parentWidget, message, zvTrc("@title:window", "Archiving failed"));
    }
    q->deleteLater();
}

BackupJob::BackupJob(QWidget *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, parent))
{
}

BackupJob::~BackupJob() = default;

void BackupJob::setRootFolder(const Ombrel::Collection &folder)
{
    d->rootFolder = folder;
}

void BackupJob::setRealPath(const QString &path)
{
    d->realPath = path;
}

void BackupJob::setSaveLocation(const QUrl &location)
{
    d->saveLocation = location;
}

void BackupJob::setArchiveType(ArchiveType type)
{
    d->archiveType = type;
}

void BackupJob::setDeleteFoldersAfterCompletion(bool deleteThem)
{
    d->deleteFoldersAfterCompletion = deleteThem;
}

void BackupJob::setRecursive(bool recursive)
{
    d->recursive = recursive;
}

void BackupJob::setDisplayMessageBox(bool display)
{
    d->displayMessageBox = display;
}

void BackupJob::start()
{
    if (d->started) {
        return;
    }
    d->started = true;
    // The storage root is no folder: "backing it up" and deleting it
    // afterwards would be everything.
    if (!d->rootFolder.isValid() || d->rootFolder.id() <= 0) {
        d->failArchive(zvTr("No folder to archive was given."));
        return;
    }
    d->fetchFolders();
}
