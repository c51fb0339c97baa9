#pragma once

#include "ombrel/collection.h"
#include "ombrel/item.h"

#include <QHash>
#include <QList>
#include <QObject>

class ZvJob;

// Hands the expired messages of one folder to storage jobs, at most
// ExpireJob::BatchSize at a time and RunningBatches of them running together,
// and posts one final status text that counts what succeeded and what did
// not. The batches are made from the ids when they start: a job per batch
// for the whole list at once would hold every message of a large folder.
class ExpireBatchJob : public QObject
{
    Q_OBJECT
public:
    static constexpr int RunningBatches = 10;

    ExpireBatchJob(const QString &folderName, const QList<Ombrel::Item::Id> &messages, QObject *parent);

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

    // Ends the batch of that job; code 0 on success.
    void finishBatch(ZvJob *job, int errorCode);

    const QString m_folderName;
    const QList<Ombrel::Item::Id> m_messages;

private:
    void startBatches();
    void batchResult(ZvJob *job);

    qsizetype m_next = 0; // the first message not handed to a batch yet
    QHash<ZvJob *, qsizetype> m_running; // batch job -> number of messages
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
    ExpireMoveJob(const QString &folderName, const QList<Ombrel::Item::Id> &messages, const Ombrel::Collection &destination,
                  QObject *parent);

protected:
    ZvJob *createBatchJob(const Ombrel::Item::List &batch) override;
    QString nothingToDoText() const override;
    QString summaryText(qsizetype succeeded, qsizetype failed, qsizetype cancelled) const override;
    void batchSucceeded(ZvJob *job) override;

private:
    const Ombrel::Collection m_destination;
};
