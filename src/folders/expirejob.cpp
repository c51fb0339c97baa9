#include "folders/expirejob.h"
#include "folders/expirejob_p.h"

#include "folders/expirecollectionattribute.h"
#include "kernel/isettings.h"
#include "kernel/kernel.h"
#include "kernel/travik_debug.h"

#include "halvex/broadcaststatus.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/itemjobs.h"
#include "ombrel/messageflags.h"
#include "ombrel/messagestatus.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

using namespace Travik;

namespace
{
constexpr qint64 SecondsPerDay = 86400;

void postStatus(const QString &text)
{
    Halvex::BroadcastStatus::instance()->setStatusMsg(text);
}
}

class TRAVIK_NO_EXPORT ExpireJob::Private
{
public:
    explicit Private(ExpireJob *q)
        : q(q)
    {
    }

    void folderFetched(Ombrel::CollectionFetchJob *job);
    void startExpiry();
    void fetchPage();
    void pageFetched(Ombrel::ItemFetchJob *job);
    [[nodiscard]] bool isExpired(const Ombrel::Item &item) const;
    void handOver();

    ExpireJob *const q;
    // The folder as stored when the job started. The copy the job was
    // created with may be long out of date: the task waits in the scheduler's
    // queue, and meanwhile the user (or another client) may have changed the
    // expiry settings, and a queued task even stands in for later requests.
    Ombrel::Collection folder;
    // The picked messages by id: an envelope is about 2.6 KB, and a folder
    // may hold hundreds of thousands of messages.
    QList<Ombrel::Item::Id> messagesToExpire;
    // Pages follow each other by id: each starts after the last message of
    // the one before, whatever was removed or added meanwhile.
    Ombrel::Item::Id lastFetched = -1;
    // Unset means messages of that read state never expire, whatever their
    // date (a date before 1970 is negative and must not count as old).
    std::optional<qint64> unreadThreshold;
    std::optional<qint64> readThreshold;
    bool expireUndatedKept = false;
    Ombrel::Collection destination;
};

void ExpireJob::Private::folderFetched(Ombrel::CollectionFetchJob *job)
{
    const Ombrel::Collection::List fetched = job->error() ? Ombrel::Collection::List() : job->collections();
    if (fetched.isEmpty()) {
        // The folder is gone, and its settings with it: nothing to expire.
        qCDebug(TRAVIK_LOG) << "ExpireJob: folder" << q->sourceFolder().id() << "not found:" << job->errorString();
        q->deleteLater();
        return;
    }
    folder = fetched.first();
    startExpiry();
}

bool ExpireJob::Private::isExpired(const Ombrel::Item &item) const
{
    const Ombrel::MessagePtr message = item.messagePayload();
    if (!message) {
        return false;
    }
    Ombrel::MessageStatus status;
    status.setStatusFromFlags(item.flags());
    if (status.isImportant() || status.isToAct() || status.isWatched()) {
        const ISettings *settings = Kernel::self()->settingsIf();
        // Without the host's answer a flagged message is kept: keeping too
        // much is harmless, deleting what the user wanted kept is not.
        if (!settings || settings->keepFlaggedMailFromExpiry()) {
            return false;
        }
    }
    const auto *date = static_cast<const ZvMime::Message &>(*message).date(false);
    const QDateTime when = date ? date->dateTime() : QDateTime();
    if (!when.isValid()) {
        // A missing and an unreadable date are the same: the folder's
        // "invalid date" setting decides.
        return !expireUndatedKept;
    }
    const std::optional<qint64> &threshold = status.isRead() ? readThreshold : unreadThreshold;
    return threshold && when.toSecsSinceEpoch() < *threshold;
}

void ExpireJob::Private::fetchPage()
{
    auto *fetch = new Ombrel::ItemFetchJob(folder, q);
    fetch->fetchScope().fetchPayloadPart(Ombrel::MessagePart::Envelope);
    fetch->setPage(lastFetched, PageSize);
    QObject::connect(fetch, &ZvJob::result, q, [this](ZvJob *job) {
        pageFetched(static_cast<Ombrel::ItemFetchJob *>(job));
    });
}

void ExpireJob::Private::pageFetched(Ombrel::ItemFetchJob *job)
{
    if (job->error()) {
        qCWarning(TRAVIK_LOG) << "ExpireJob: fetching the messages of" << folder.name() << "failed:" << job->errorString();
        q->deleteLater();
        return;
    }
    const Ombrel::Item::List items = job->items();
    for (const Ombrel::Item &item : items) {
        lastFetched = item.id();
        if (isExpired(item)) {
            messagesToExpire.append(item.id());
        }
    }
    if (items.size() < PageSize) {
        handOver();
    } else {
        fetchPage();
    }
}

void ExpireJob::Private::handOver()
{
    if (messagesToExpire.isEmpty()) {
        q->deleteLater();
        return;
    }
    q->setCancellable(false);
    const auto *attribute = folder.attribute<ExpireCollectionAttribute>();
    if (!attribute) {
        q->deleteLater();
        return;
    }
    const QString name = folder.name();
    const qsizetype count = messagesToExpire.size();
    if (attribute->expireAction() != ExpireCollectionAttribute::ActionDelete) {
        destination = Kernel::self()->collectionFromId(attribute->expireToFolderId());
        if (!destination.isValid()) {
            const QString text = zvTr("Cannot expire messages from folder %1: destination folder %2 not found", name,
                                      attribute->expireToFolderId());
            qCWarning(TRAVIK_LOG).noquote() << text;
            postStatus(text);
            q->deleteLater();
            return;
        }
        qCDebug(TRAVIK_LOG) << "ExpireJob: finished expiring in folder" << name << count << "messages to move to"
                            << destination.name();
        auto *moveJob = new ExpireMoveJob(name, messagesToExpire, destination, q);
        QObject::connect(moveJob, &ExpireBatchJob::done, q, &QObject::deleteLater);
        moveJob->start();
        postStatus(zvTrp("Moving 1 old message from folder %2 to folder %3…", "Moving %1 old messages from folder %2 to folder %3…",
                         count, name, destination.name()));
        return;
    }
    qCDebug(TRAVIK_LOG) << "ExpireJob: finished expiring in folder" << name << count << "messages to remove.";
    auto *deleteJob = new ExpireDeleteJob(name, messagesToExpire, q);
    QObject::connect(deleteJob, &ExpireBatchJob::done, q, &QObject::deleteLater);
    deleteJob->start();
    postStatus(zvTrp("Removing 1 old message from folder %2…", "Removing %1 old messages from folder %2...", count, name));
}

ExpireJob::ExpireJob(const Ombrel::Collection &folder, bool immediate)
    : ScheduledJob(folder, immediate)
    , d(std::make_unique<Private>(this))
{
}

ExpireJob::~ExpireJob() = default;

void ExpireJob::kill()
{
    // Children (the fetch, the sub-job and its batches) go with the job.
    FolderJob::kill();
}

void ExpireJob::execute()
{
    auto *fetch = new Ombrel::CollectionFetchJob(Ombrel::Collection(sourceFolder().id()), Ombrel::CollectionFetchJob::Base, this);
    connect(fetch, &ZvJob::result, this, [this](ZvJob *job) {
        d->folderFetched(static_cast<Ombrel::CollectionFetchJob *>(job));
    });
}

void ExpireJob::Private::startExpiry()
{
    const auto *attribute = folder.attribute<ExpireCollectionAttribute>();
    // Switched off since the task was queued (here or by another client):
    // the ages the record still holds no longer apply.
    if (!attribute || !attribute->isAutoExpire()) {
        q->deleteLater();
        return;
    }
    expireUndatedKept = attribute->expireMessagesWithValidDate();
    int unreadDays = -1;
    int readDays = -1;
    attribute->daysToExpire(unreadDays, readDays);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (unreadDays > 0) {
        qCDebug(TRAVIK_LOG) << "ExpireJob: deleting unread older than" << unreadDays << "days";
        unreadThreshold = now - qint64(unreadDays) * SecondsPerDay;
    }
    if (readDays > 0) {
        qCDebug(TRAVIK_LOG) << "ExpireJob: deleting read older than" << readDays << "days";
        readThreshold = now - qint64(readDays) * SecondsPerDay;
    }
    if (!unreadThreshold && !readThreshold) {
        qCDebug(TRAVIK_LOG) << "ExpireJob: nothing to do";
        q->deleteLater();
        return;
    }
    qCDebug(TRAVIK_LOG) << "ExpireJob: starting to expire in folder" << folder.name();
    fetchPage();
}

// ---------------------------------------------------------------------------

ExpireBatchJob::ExpireBatchJob(const QString &folderName, const QList<Ombrel::Item::Id> &messages, QObject *parent)
    : QObject(parent)
    , m_folderName(folderName)
    , m_messages(messages)
{
}

void ExpireBatchJob::start()
{
    if (m_messages.isEmpty()) {
        qCDebug(TRAVIK_LOG).noquote() << nothingToDoText();
        Q_EMIT done();
        deleteLater();
        return;
    }
    startBatches();
}

void ExpireBatchJob::startBatches()
{
    while (m_running.size() < RunningBatches && m_next < m_messages.size()) {
        Ombrel::Item::List batch;
        for (const qsizetype end = std::min(m_next + ExpireJob::BatchSize, m_messages.size()); m_next < end; ++m_next) {
            batch.append(Ombrel::Item(m_messages.at(m_next)));
        }
        ZvJob *job = createBatchJob(batch);
        m_running.insert(job, batch.size());
        connect(job, &ZvJob::result, this, &ExpireBatchJob::batchResult);
    }
}

void ExpireBatchJob::batchResult(ZvJob *job)
{
    if (job->error()) {
        qCCritical(TRAVIK_LOG) << "Expiring old messages from folder" << m_folderName << "failed, error" << job->error()
                               << job->errorText();
        finishBatch(job, job->error());
        return;
    }
    batchSucceeded(job);
}

void ExpireBatchJob::batchSucceeded(ZvJob *job)
{
    finishBatch(job, 0);
}

void ExpireBatchJob::finishBatch(ZvJob *job, int errorCode)
{
    const qsizetype count = m_running.take(job);
    if (errorCode == 0) {
        m_succeeded += count;
    } else if (errorCode == Ombrel::Job::UserCanceled) {
        m_cancelled += count;
    } else {
        m_failed += count;
    }
    startBatches();
    if (!m_running.isEmpty()) {
        return;
    }
    // One text once every batch has reported, so that a late success never
    // hides an earlier failure.
    postStatus(summaryText(m_succeeded, m_failed, m_cancelled));
    Q_EMIT done();
    deleteLater();
}

ZvJob *ExpireDeleteJob::createBatchJob(const Ombrel::Item::List &batch)
{
    return new Ombrel::ItemDeleteJob(batch, this);
}

QString ExpireDeleteJob::nothingToDoText() const
{
    return QStringLiteral("ExpireDeleteJob: nothing to do");
}

QString ExpireDeleteJob::summaryText(qsizetype succeeded, qsizetype failed, qsizetype cancelled) const
{
    if (failed == 0 && cancelled == 0) {
        return zvTrp("Removed 1 old message from folder %2.", "Removed %1 old messages from folder %2.", succeeded, m_folderName);
    }
    if (succeeded == 0) {
        return failed == 0 ? zvTr("Removing old messages from folder %1 was canceled.", m_folderName)
                           : zvTr("Removing old messages from folder %1 failed.", m_folderName);
    }
    return zvTrp("Removed 1 old message from folder %2; %3 could not be removed.",
                 "Removed %1 old messages from folder %2; %3 could not be removed.", succeeded, m_folderName,
                 qint64(failed + cancelled));
}

ExpireMoveJob::ExpireMoveJob(const QString &folderName, const QList<Ombrel::Item::Id> &messages, const Ombrel::Collection &destination,
                             QObject *parent)
    : ExpireBatchJob(folderName, messages, parent)
    , m_destination(destination)
{
}

ZvJob *ExpireMoveJob::createBatchJob(const Ombrel::Item::List &batch)
{
    return new Ombrel::ItemMoveJob(batch, m_destination, this);
}

QString ExpireMoveJob::nothingToDoText() const
{
    return QStringLiteral("ExpireMoveJob: nothing to do. Bug ?");
}

void ExpireMoveJob::batchSucceeded(ZvJob *job)
{
    // Expired messages arrive read in the destination.
    Ombrel::Item::List unseen;
    const Ombrel::Item::List moved = static_cast<Ombrel::ItemMoveJob *>(job)->items();
    for (Ombrel::Item item : moved) {
        if (!item.hasFlag(Ombrel::MessageFlags::Seen)) {
            item.setFlag(Ombrel::MessageFlags::Seen);
            unseen.append(item);
        }
    }
    if (unseen.isEmpty()) {
        finishBatch(job, 0);
        return;
    }
    auto *modify = new Ombrel::ItemModifyJob(unseen, this);
    modify->disableRevisionCheck();
    modify->setIgnorePayload(true);
    connect(modify, &ZvJob::result, this, [this, job](ZvJob *modifyJob) {
        // The messages have moved either way; a lost seen flag is only logged.
        if (modifyJob->error()) {
            qCWarning(TRAVIK_LOG) << "ExpireMoveJob: marking moved messages as read in" << m_destination.name()
                                  << "failed:" << modifyJob->errorText();
        }
        finishBatch(job, 0);
    });
}

QString ExpireMoveJob::summaryText(qsizetype succeeded, qsizetype failed, qsizetype cancelled) const
{
    if (failed == 0 && cancelled == 0) {
        return zvTrp("Moved 1 old message from folder %2 to folder %3.", "Moved %1 old messages from folder %2 to folder %3.",
                     succeeded, m_folderName, m_destination.name());
    }
    if (succeeded == 0) {
        return failed == 0 ? zvTr("Moving old messages from folder %1 to folder %2 was canceled.", m_folderName, m_destination.name())
                           : zvTr("Moving old messages from folder %1 to folder %2 failed.", m_folderName, m_destination.name());
    }
    return zvTrp("Moved 1 old message from folder %2 to folder %3; %4 could not be moved.",
                 "Moved %1 old messages from folder %2 to folder %3; %4 could not be moved.", succeeded, m_folderName,
                 m_destination.name(), qint64(failed + cancelled));
}
