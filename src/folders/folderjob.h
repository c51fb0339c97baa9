#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QObject>

namespace Travik
{
// Base of the jobs that work on one folder on behalf of the job scheduler.
//
// A folder job does its work in execute(), which start() calls once. The job
// ends by being destroyed - by itself (usually with deleteLater()) once its
// work is over, by kill(), or by whoever owns it. Destruction emits result()
// and then finished(), so listeners learn about the end whatever the route.
// Receivers get the job pointer only to compare it: the object is going away.
class TRAVIK_EXPORT FolderJob : public QObject
{
    Q_OBJECT
public:
    enum ErrorCode {
        NoError = 0,
        Killed = 1,
    };

    explicit FolderJob(QObject *parent = nullptr);
    ~FolderJob() override;

    // Runs execute() on the first call; later calls do nothing.
    void start();

    // Marks the job as killed and destroys it at once: result() and
    // finished() have been emitted when this returns. The job pointer is
    // dangling afterwards.
    virtual void kill();

    [[nodiscard]] int error() const;

    // Whether the scheduler may interrupt the job when it is paused.
    [[nodiscard]] bool isCancellable() const;
    void setCancellable(bool cancellable);

    [[nodiscard]] bool isStarted() const;

    [[nodiscard]] Ombrel::Collection sourceFolder() const;

Q_SIGNALS:
    void finished();
    void result(Travik::FolderJob *job);

protected:
    // The job's work. Called once by start().
    virtual void execute() = 0;

    void setSourceFolder(const Ombrel::Collection &folder);
    void setError(int errorCode);

private:
    Ombrel::Collection m_sourceFolder;
    int m_errorCode = NoError;
    bool m_started = false;
    bool m_cancellable = false;
};
}
