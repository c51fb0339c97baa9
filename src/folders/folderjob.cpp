/*
 * Keeps a job's state and reports its end from the destructor, so each way of ending takes the
 * same path.
 */
#include "folders/folderjob.h"

using namespace Travik;

FolderJob::FolderJob(QObject *parent)
    : QObject(parent)
{
}

FolderJob::~FolderJob()
{
    Q_EMIT result(this);
    Q_EMIT finished();
}

void FolderJob::start()
{
    if (m_started) {
        return;
    }
    // Set before execute(), so a nested start() does nothing.
    m_started = true;
    execute();
}

void FolderJob::kill()
{
    // Set before the delete, so that receivers of result() read Killed from error().
    m_errorCode = Killed;
    delete this;
}

int FolderJob::error() const
{
    return m_errorCode;
}

bool FolderJob::isCancellable() const
{
    return m_cancellable;
}

void FolderJob::setCancellable(bool cancellable)
{
    m_cancellable = cancellable;
}

bool FolderJob::isStarted() const
{
    return m_started;
}

Ombrel::Collection FolderJob::sourceFolder() const
{
    return m_sourceFolder;
}

void FolderJob::setSourceFolder(const Ombrel::Collection &folder)
{
    m_sourceFolder = folder;
}

void FolderJob::setError(int errorCode)
{
    m_errorCode = errorCode;
}
