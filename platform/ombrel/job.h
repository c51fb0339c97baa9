#pragma once

#include "ombrel/ombrel_export.h"

#include "zvcoreaddons/zvjob.h"

#include <QByteArray>

namespace Ombrel
{

class Session;
class StoreError;

// Base of every storage-service job. A job starts by itself on the next turn
// of the event loop after its construction (calling start() earlier is
// allowed and runs it once), applies its work to the store and reports its
// result on a later turn through ZvJob::result; it then deletes itself.
class OMBREL_EXPORT Job : public ZvJob
{
    Q_OBJECT
public:
    enum Error {
        ConnectionFailed = UserDefinedError,
        ProtocolVersionMismatch,
        UserCanceled, // 102: the user cancelled the operation
        Unknown,
        UserError,
        // 105: an entity the job names (item, collection, tag) does not
        // exist, or no longer does; every other refusal is Unknown.
        DoesNotExist,
    };

    explicit Job(QObject *parent = nullptr);
    ~Job() override;

    void start() override;

    // The job's kind for Store::failNextJob: its class name without namespace,
    // e.g. "ItemFetchJob".
    QByteArray jobKind() const;

protected:
    // Does the work; reports failures through fail(). Runs once.
    virtual void doStart() = 0;
    // Records an error; the result is still reported on a later turn.
    void fail(int code, const QString &text);
    // Fails when the store reported an error: with DoesNotExist for a
    // missing entity, with Unknown for any other.
    void failOnStoreError(const StoreError &storeError);

private:
    void finishLater();
    bool m_started = false;
};

// A client session; jobs and monitors may be given one. It carries only its id.
class OMBREL_EXPORT Session : public QObject
{
    Q_OBJECT
public:
    explicit Session(const QByteArray &sessionId = QByteArray(), QObject *parent = nullptr);
    QByteArray sessionId() const;
    static Session *defaultSession();

private:
    QByteArray m_id;
};

} // namespace Ombrel
