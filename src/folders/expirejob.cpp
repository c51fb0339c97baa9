#include "folders/expirejob.h"
#include "folders/expirejob_p.h"

#include "folders/expirecollectionattribute.h"
#include "folders/folderreread_p.h"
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

// Which messages a folder's expiry settings expire at a given time.
class ExpiryRule
{
public:
    ExpiryRule(const ExpireCollectionAttribute &settings, qint64 now)
        : m_expireUndatedKept(settings.expireMessagesWithValidDate())
    {
        int unreadDays = -1;
        int readDays = -1;
        settings.daysToExpire(unreadDays, readDays);
        if (unreadDays > 0) {
            m_unreadThreshold = now - qint64(unreadDays) * SecondsPerDay;
        }
        if (readDays > 0) {
            m_readThreshold = now - qint64(readDays) * SecondsPerDay;
        }
    }

    [[nodiscard]] bool expiresAnything() const
    {
        return m_unreadThreshold || m_readThreshold;
    }

    [[nodiscard]] bool expires(const Ombrel::Item &item) const
    {
        const Ombrel::MessagePtr message = item.messagePayload();
        if (!message || !expiresAnything()) {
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
            return !m_expireUndatedKept;
        }
        const std::optional<qint64> &threshold = status.isRead() ? m_readThreshold : m_unreadThreshold;
        return threshold && when.toSecsSinceEpoch() < *threshold;
    }

private:
    // Unset means messages of that read state never expire, whatever their
    // date (a date before 1970 is negative and must not count as old).
    std::optional<qint64> m_unreadThreshold;
    std::optional<qint64> m_readThreshold;
    bool m_expireUndatedKept = false;
};

Ombrel::ItemFetchScope envelopeScope()
{
    Ombrel::ItemFetchScope scope;
    scope.fetchPayloadPart(Ombrel::MessagePart::Envelope);
    return scope;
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
    void handOver();

    ExpireJob *const q;
    // The folder as stored when the job started. The copy the job was
    // created with may be long out of date: the task waits in the scheduler's
    // queue, and meanwhile the user (or another client) may have changed the
    // expiry settings, and a queued task even stands in for later requests.
    Ombrel::Collection folder;
    // The picked messages by id, ascending: an envelope is about 2.6 KB,
    // and a folder may hold hundreds of thousands of messages.
    QList<Ombrel::Item::Id> messagesToExpire;
    // Pages follow each other by id: each starts after the last message of
    // the one before, whatever was removed or added meanwhile.
    Ombrel::Item::Id lastFetched = -1;
    // What the folder's settings expire, as read when the job started.
    std::optional<ExpiryRule> rule;
    Ombrel::Collection destination;
};

void ExpireJob::Private::folderFetched(Ombrel::CollectionFetchJob *job)
{
    if (job->error() && job->error() != Ombrel::Job::DoesNotExist) {
        // Nothing is known of the folder: it stays as it is, like a folder
        // whose messages cannot be listed.
        qCWarning(TRAVIK_LOG) << "ExpireJob: reading folder" << q->sourceFolder().id() << "failed:" << job->errorString();
        q->deleteLater();
        return;
    }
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

void ExpireJob::Private::fetchPage()
{
    auto *fetch = new Ombrel::ItemFetchJob(folder, q);
    fetch->setFetchScope(envelopeScope());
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
        if (rule->expires(item)) {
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
        auto *moveJob = new ExpireMoveJob(folder, messagesToExpire, destination, q);
        QObject::connect(moveJob, &ExpireBatchJob::done, q, &QObject::deleteLater);
        moveJob->start();
        postStatus(zvTrp("Moving 1 old message from folder %2 to folder %3…", "Moving %1 old messages from folder %2 to folder %3…",
                         count, name, destination.name()));
        return;
    }
    qCDebug(TRAVIK_LOG) << "ExpireJob: finished expiring in folder" << name << count << "messages to remove.";
    auto *deleteJob = new ExpireDeleteJob(folder, messagesToExpire, q);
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
    int unreadDays = -1;
    int readDays = -1;
    attribute->daysToExpire(unreadDays, readDays);
    if (unreadDays > 0) {
        qCDebug(TRAVIK_LOG) << "ExpireJob: deleting unread older than" << unreadDays << "days";
    }
    if (readDays > 0) {
        qCDebug(TRAVIK_LOG) << "ExpireJob: deleting read older than" << readDays << "days";
    }
    rule.emplace(*attribute, QDateTime::currentSecsSinceEpoch());
    if (!rule->expiresAnything()) {
        qCDebug(TRAVIK_LOG) << "ExpireJob: nothing to do";
        q->deleteLater();
        return;
    }
    qCDebug(TRAVIK_LOG) << "ExpireJob: starting to expire in folder" << folder.name();
    fetchPage();
}

// ---------------------------------------------------------------------------

namespace
{
// The action and destination a folder's settings expire messages with; only
// a move has a destination.
bool deletes(const ExpireCollectionAttribute *settings)
{
    return !settings || settings->expireAction() == ExpireCollectionAttribute::ActionDelete;
}

qint64 destinationOf(const ExpireCollectionAttribute *settings)
{
    return deletes(settings) ? -1 : settings->expireToFolderId();
}
}

struct ExpireBatchJob::Batch {
    explicit Batch(FolderReread reread)
        : reread(std::move(reread))
    {
    }

    FolderReread reread;
    // The folder and the page of its messages as read again for this step;
    // unset when the folder is gone, or a read failed.
    std::optional<Ombrel::Collection> folder;
    std::optional<Ombrel::Item::List> page;
    // Only the store's "does not exist" says the folder is gone; any other
    // failure of either read says nothing about the messages.
    bool gone = false;
    bool readFailed = false;
    int readsPending = 0;
    // Messages handed to the batch's running storage job.
    qsizetype acting = 0;
};

ExpireBatchJob::ExpireBatchJob(const Ombrel::Collection &folder, const QList<Ombrel::Item::Id> &messages, QObject *parent)
    : QObject(parent)
    , m_folderName(folder.name())
    , m_messages(messages)
    , m_folderId(folder.id())
    , m_pickedToDelete(deletes(folder.attribute<ExpireCollectionAttribute>()))
    , m_pickedDestination(destinationOf(folder.attribute<ExpireCollectionAttribute>()))
{
}

ExpireBatchJob::~ExpireBatchJob() = default;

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
    while (m_runningBatches < RunningBatches && m_next < m_messages.size()) {
        const qsizetype end = std::min(m_next + ExpireJob::BatchSize, m_messages.size());
        auto batch = std::make_shared<Batch>(FolderReread(m_messages, m_next, end, ExpireJob::BatchSize));
        m_next = end;
        ++m_runningBatches;
        reread(batch);
    }
}

// The folder and the page are read together, so that the messages are
// judged by the settings of the same moment.
void ExpireBatchJob::reread(const std::shared_ptr<Batch> &batch)
{
    batch->folder.reset();
    batch->page.reset();
    batch->gone = false;
    batch->readFailed = false;
    batch->readsPending = 2;
    const Ombrel::Collection folder(m_folderId);
    auto *folderFetch = new Ombrel::CollectionFetchJob(folder, Ombrel::CollectionFetchJob::Base, this);
    connect(folderFetch, &ZvJob::result, this, [this, batch](ZvJob *job) {
        if (readAnswered(*batch, job, u"the folder")) {
            const Ombrel::Collection::List fetched = static_cast<Ombrel::CollectionFetchJob *>(job)->collections();
            if (fetched.isEmpty()) {
                batch->gone = true;
            } else {
                batch->folder = fetched.constFirst();
            }
        }
        if (--batch->readsPending == 0) {
            act(batch);
        }
    });
    Ombrel::ItemFetchJob *pageFetch = batch->reread.readNextPage(folder, envelopeScope(), this);
    connect(pageFetch, &ZvJob::result, this, [this, batch](ZvJob *job) {
        if (readAnswered(*batch, job, u"the old messages")) {
            batch->page = static_cast<Ombrel::ItemFetchJob *>(job)->items();
        }
        if (--batch->readsPending == 0) {
            act(batch);
        }
    });
}

bool ExpireBatchJob::readAnswered(Batch &batch, ZvJob *job, QStringView what) const
{
    if (job->error() == Ombrel::Job::DoesNotExist) {
        batch.gone = true;
        return false;
    }
    if (job->error()) {
        qCCritical(TRAVIK_LOG) << "Reading" << what << "of folder" << m_folderName << "again failed:" << job->errorText();
        batch.readFailed = true;
        return false;
    }
    return true;
}

void ExpireBatchJob::act(const std::shared_ptr<Batch> &batch)
{
    if (batch->readFailed) {
        // Nothing is known of the folder or of its messages: they stay, and
        // count as not handled.
        m_failed += batch->reread.remaining();
        batch->reread.skipRest();
        continueBatch(batch);
        return;
    }
    if (batch->gone || !expiresAsPicked(*batch->folder)) {
        // The folder is gone, and its messages with it; or its expiry is
        // off or acts otherwise now: the next run follows the new settings.
        batch->reread.skipRest();
        continueBatch(batch);
        return;
    }
    const auto *settings = batch->folder->attribute<ExpireCollectionAttribute>();
    const ExpiryRule rule(*settings, QDateTime::currentSecsSinceEpoch());
    Ombrel::Item::List expired;
    batch->reread.takePage(*batch->page, [&](qsizetype, const Ombrel::Item &item) {
        if (rule.expires(item)) {
            expired.append(item);
        }
    });
    batch->page.reset();
    if (expired.isEmpty()) {
        continueBatch(batch);
        return;
    }
    ZvJob *job = createBatchJob(expired);
    batch->acting = expired.size();
    m_acting.insert(job, batch);
    connect(job, &ZvJob::result, this, &ExpireBatchJob::batchResult);
    // At once: on a later turn the judgement would already be old.
    job->start();
}

bool ExpireBatchJob::expiresAsPicked(const Ombrel::Collection &folder) const
{
    const auto *settings = folder.attribute<ExpireCollectionAttribute>();
    return settings && settings->isAutoExpire() && deletes(settings) == m_pickedToDelete
        && destinationOf(settings) == m_pickedDestination;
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
    const std::shared_ptr<Batch> batch = m_acting.take(job);
    if (errorCode == 0) {
        m_succeeded += batch->acting;
    } else if (errorCode == Ombrel::Job::UserCanceled) {
        m_cancelled += batch->acting;
    } else {
        m_failed += batch->acting;
    }
    batch->acting = 0;
    continueBatch(batch);
}

void ExpireBatchJob::continueBatch(const std::shared_ptr<Batch> &batch)
{
    if (!batch->reread.atEnd()) {
        reread(batch);
        return;
    }
    --m_runningBatches;
    startBatches();
    if (m_runningBatches > 0) {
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

ExpireMoveJob::ExpireMoveJob(const Ombrel::Collection &folder, const QList<Ombrel::Item::Id> &messages,
                             const Ombrel::Collection &destination, QObject *parent)
    : ExpireBatchJob(folder, messages, parent)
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
