#pragma once

#include "ombrel/collection.h"
#include "ombrel/item.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

class ZvJob;

// Hands the expired messages of one folder to storage jobs, at most
// ExpireJob::BatchSize at a time and RunningBatches of them running together,
// and posts one final status text that counts what succeeded and what did
// not. The batches are made from the ids when they start: a job per batch
// for the whole list at once would hold every message of a large folder.
//
// A batch first reads its messages and the folder's settings again, and acts
// only on the messages the folder still holds and its settings of that
// moment still expire, with the action and destination they were picked
// for; the user may have rescued some since they were picked, a while ago
// in a large folder. Those left alone count neither as handled nor as
// failed, and wait for the next run.
class ExpireBatchJob : public QObject
{
    Q_OBJECT
public:
    static constexpr int RunningBatches = 10;

    // The folder as its settings picked the messages; the ids ascending.
    ExpireBatchJob(const Ombrel::Collection &folder, const QList<Ombrel::Item::Id> &messages, QObject *parent);
    ~ExpireBatchJob() override;

    void start();

Q_SIGNALS:
    void done();

protected:
    // Creates the storage job of one batch, child of this object.
    virtual ZvJob *createBatchJob(const Ombrel::Item::List &batch) = 0;
    virtual QString nothingToDoText() const = 0;
    // The final text from the number of messages handled, failed and
    // cancelled (failed and cancelled are disjoint).
    virtual QString summaryText(qsizetype succeeded, qsizetype failed, qsizetype cancelled) const = 0;

    // Ends the storage job of a batch; code 0 on success.
    void finishBatch(ZvJob *job, int errorCode);

    const QString m_folderName;
    const QList<Ombrel::Item::Id> m_messages;

private:
    struct Batch;

    void startBatches();
    void reread(const std::shared_ptr<Batch> &batch);
    // Notes a failed read of a batch; true when the read succeeded.
    bool readAnswered(Batch &batch, ZvJob *job, QStringView what) const;
    void act(const std::shared_ptr<Batch> &batch);
    void continueBatch(const std::shared_ptr<Batch> &batch);
    void batchResult(ZvJob *job);
    // Whether the folder's settings as just read still expire what they
    // picked, and the same way.
    [[nodiscard]] bool expiresAsPicked(const Ombrel::Collection &folder) const;

    const Ombrel::Collection::Id m_folderId;
    const bool m_pickedToDelete;
    const qint64 m_pickedDestination;
    qsizetype m_next = 0; // the first message not handed to a batch yet
    qsizetype m_runningBatches = 0;
    QHash<ZvJob *, std::shared_ptr<Batch>> m_acting; // storage job -> its batch
    qsizetype m_succeeded = 0;
    qsizetype m_failed = 0;
    qsizetype m_cancelled = 0;

protected:
    // Move batches need a second step; the default ends the batch at once.
    virtual void batchSucceeded(ZvJob *job);
};

class ExpireDeleteJob : public ExpireBatchJob
{
    Q_OBJECT
public:
    using ExpireBatchJob::ExpireBatchJob;

protected:
    ZvJob *createBatchJob(const Ombrel::Item::List &batch) override;
    QString nothingToDoText() const override;
    QString summaryText(qsizetype succeeded, qsizetype failed, qsizetype cancelled) const override;
};

class ExpireMoveJob : public ExpireBatchJob
{
    Q_OBJECT
public:
    ExpireMoveJob(const Ombrel::Collection &folder, const QList<Ombrel::Item::Id> &messages, const Ombrel::Collection &destination,
                  QObject *parent);

protected:
    ZvJob *createBatchJob(const Ombrel::Item::List &batch) override;
    QString nothingToDoText() const override;
    QString summaryText(qsizetype succeeded, qsizetype failed, qsizetype cancelled) const override;
    void batchSucceeded(ZvJob *job) override;

private:
    const Ombrel::Collection m_destination;
};
