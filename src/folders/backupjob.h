#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QWidget;

namespace Travik
{
/**
 * Writes a folder, and optionally all its subfolders, into one zip or tar
 * archive laid out as maildir directories: every folder a directory with
 * "cur", "new" and "tmp", every message a file under "cur" named by its id.
 *
 * The host sets the job up and calls start(); progress goes to a progress
 * item and the status bar, the outcome to backupDone() or error() (and a
 * message box unless switched off), and the job deletes itself afterwards.
 * The archive is written beside the target and replaces it only once it is
 * complete, so a failed or cancelled backup leaves an earlier one in place.
 * Main thread only.
 */
class TRAVIK_EXPORT BackupJob : public QObject
{
    Q_OBJECT
public:
    enum ArchiveType {
        ZipArchive = 0,
        TarArchive = 1,
        TarBz2Archive = 2,
        TarGzArchive = 3,
    };

    explicit BackupJob(QWidget *parent = nullptr);
    ~BackupJob() override;

    // The folder to archive; the storage root (id 0) is refused.
    void setRootFolder(const Ombrel::Collection &folder);
    // The name the success message gives the folder; its name when empty.
    void setRealPath(const QString &path);
    // The archive file (a local file URL).
    void setSaveLocation(const QUrl &location);
    void setArchiveType(ArchiveType type);
    // After a complete recursive backup, deletes the archived messages and
    // then every archived folder left empty, of what is still below the
    // folder (wherever that folder is by then). Messages that arrived
    // meanwhile, archived messages moved, changed or deleted since they were
    // archived, folders moved out from below the folder with all they hold,
    // and folders still holding anything are kept.
    void setDeleteFoldersAfterCompletion(bool deleteThem);
    // Whether subfolders are archived too (the default).
    void setRecursive(bool recursive);
    // Whether the outcome is also shown in a message box (the default).
    void setDisplayMessageBox(bool display);

    // Starts the backup and returns; the job reports and deletes itself.
    void start();

Q_SIGNALS:
    void backupDone(const QString &message);
    void error(const QString &message);

private:
    class Private;
    std::unique_ptr<Private> const d;
};
}
