#pragma once

#include "zvarchive/zvarchive_export.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <memory>

// Writes an archive file entry by entry. Only writing is supported: open()
// with QIODevice::WriteOnly creates the file (an existing one is replaced),
// close() completes it. Names are paths inside the archive with "/" as
// separator and no leading "/"; they are written as UTF-8.
class ZVARCHIVE_EXPORT ZvArchive
{
public:
    virtual ~ZvArchive();
    ZvArchive(const ZvArchive &) = delete;
    ZvArchive &operator=(const ZvArchive &) = delete;

    [[nodiscard]] QString fileName() const;

    bool open(QIODevice::OpenMode mode);
    [[nodiscard]] bool isOpen() const;
    // Completes the file; false when the last data could not be written.
    bool close();

    // perm holds the file type bits too (040755 for a directory).
    bool writeDir(const QString &name, const QString &user, const QString &group, mode_t perm = 040755,
                  const QDateTime &atime = QDateTime(), const QDateTime &mtime = QDateTime(), const QDateTime &ctime = QDateTime());
    bool writeFile(const QString &name, QByteArrayView data, mode_t perm = 0100644, const QString &user = QString(),
                   const QString &group = QString(), const QDateTime &atime = QDateTime(), const QDateTime &mtime = QDateTime(),
                   const QDateTime &ctime = QDateTime());

    // Why the last operation failed.
    [[nodiscard]] QString errorString() const;

protected:
    enum class Format {
        Zip,
        ZipStored,
        Tar,
        TarGzip,
        TarBzip2,
    };
    ZvArchive(const QString &fileName, Format format);
    void setFormat(Format format);

private:
    class Private;
    std::unique_ptr<Private> d;
};

class ZVARCHIVE_EXPORT ZvZip : public ZvArchive
{
public:
    enum Compression {
        NoCompression,
        DeflateCompression,
    };
    // Deflate by default.
    explicit ZvZip(const QString &fileName);
    // Takes effect at the next open().
    void setCompression(Compression compression);
};

class ZVARCHIVE_EXPORT ZvTar : public ZvArchive
{
public:
    explicit ZvTar(const QString &fileName, const QString &mimeType = QString());
};
