/*
 * Streams zip and tar archives to disk through libarchive, one entry at a time. A subclass
 * constructor picks a format, open() turns it into a configured writer, writeDir() and writeFile()
 * both feed that writer through one shared routine, and close() ends the archive and releases the
 * writer. The writer pointer doubles as the open state, so entries are accepted only between a
 * successful open() and close(). Failures are reported as false, with the reason kept as text for
 * errorString().
 */
#include "zvarchive/zvarchive.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

namespace
{
// libarchive converts entry names between UTF-8 and the current locale's
// character set; in a non-UTF-8 locale (the "C" locale of a service, say)
// non-ASCII names fail to convert and the tar writer has been seen to crash.
// Switching the calling thread alone to a UTF-8 character type for each call
// leaves the rest of the process untouched.
class Utf8Ctype
{
public:
    Utf8Ctype()
    {
        // Created once, on first use, and shared by every later guard, so it is never freed. When
        // neither locale exists it stays null and the guard changes nothing.
        static const locale_t utf8 = [] {
            locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
            if (!l) {
                l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t(nullptr));
            }
            return l;
        }();
        if (utf8) {
            m_previous = uselocale(utf8);
        }
    }
    ~Utf8Ctype()
    {
        if (m_previous) {
            uselocale(m_previous);
        }
    }
    // A copy would restore the previous locale a second time, possibly in the middle of another
    // guard's scope.
    Utf8Ctype(const Utf8Ctype &) = delete;
    Utf8Ctype &operator=(const Utf8Ctype &) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

// An invalid time, which is what a default QDateTime() is, becomes the current time.
time_t secondsOf(const QDateTime &time)
{
    return time.isValid() ? time_t(time.toSecsSinceEpoch()) : time_t(QDateTime::currentSecsSinceEpoch());
}
}

class ZvArchive::Private
{
public:
    QString fileName;
    Format format = Format::Tar;
    // Owned here; null means closed. Whoever frees it must also reset it to null, since open(),
    // close() and writeEntry() test it.
    struct archive *writer = nullptr;
    // Not cleared by a later success, so it means something only right after a call returned
    // false.
    QString error;

    // Appends libarchive's own message when there is one, so it must run before the writer is
    // freed. It always returns false so that callers can return its result directly.
    bool fail(const QString &what)
    {
        error = what;
        if (writer && archive_error_string(writer)) {
            error += QStringLiteral(": ") + QString::fromUtf8(archive_error_string(writer));
        }
        return false;
    }

    bool configure()
    {
        // Carries the first failure through: each further step runs only while this is still
        // ARCHIVE_OK.
        int rc = ARCHIVE_OK;
        switch (format) {
        case Format::Zip:
        case Format::ZipStored:
            rc = archive_write_set_format_zip(writer);
            if (rc == ARCHIVE_OK) {
                rc = archive_write_set_format_option(writer, "zip", "compression", format == Format::Zip ? "deflate" : "store");
            }
            if (rc == ARCHIVE_OK) {
                rc = archive_write_set_format_option(writer, "zip", "hdrcharset", "UTF-8");
            }
            break;
        case Format::Tar:
        case Format::TarGzip:
        case Format::TarBzip2:
            rc = archive_write_set_format_pax_restricted(writer);
            if (rc == ARCHIVE_OK && format == Format::TarGzip) {
                rc = archive_write_add_filter_gzip(writer);
            } else if (rc == ARCHIVE_OK && format == Format::TarBzip2) {
                rc = archive_write_add_filter_bzip2(writer);
            }
            break;
        }
        return rc == ARCHIVE_OK;
    }

    bool writeEntry(const QString &name, mode_t perm, const QString &user, const QString &group, const QDateTime &atime,
                    const QDateTime &mtime, const QDateTime &ctime, QByteArrayView data)
    {
        if (!writer) {
            error = QStringLiteral("The archive is not open");
            return false;
        }
        if (name.isEmpty()) {
            error = QStringLiteral("An entry needs a name");
            return false;
        }
        // Has to outlive the header call below, where libarchive may convert the names.
        const Utf8Ctype utf8;
        struct archive_entry *entry = archive_entry_new();
        const QByteArray path = name.toUtf8();
        const QByteArray userName = user.toUtf8();
        const QByteArray groupName = group.toUtf8();
        archive_entry_set_pathname_utf8(entry, path.constData());
        archive_entry_set_mode(entry, perm);
        archive_entry_set_uname_utf8(entry, userName.constData());
        archive_entry_set_gname_utf8(entry, groupName.constData());
        archive_entry_set_atime(entry, secondsOf(atime), 0);
        archive_entry_set_mtime(entry, secondsOf(mtime), 0);
        archive_entry_set_ctime(entry, secondsOf(ctime), 0);
        // The header announces the size before any data follows, and only a regular file has one.
        // The type bits in perm decide: 5 bytes with 0100644 announce 5, while a directory with
        // 040755 announces 0.
        archive_entry_set_size(entry, (perm & AE_IFMT) == AE_IFREG ? la_int64_t(data.size()) : 0);
        bool ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        archive_entry_free(entry);
        if (!ok) {
            return fail(QStringLiteral("Cannot write the entry ") + name);
        }
        qsizetype done = 0;
        // libarchive may take fewer bytes than offered, so the rest is offered again from the new
        // offset. A result of 0 counts as failure, as the loop would otherwise never end. Empty
        // data skips the loop.
        while (ok && done < data.size()) {
            const la_ssize_t written = archive_write_data(writer, data.data() + done, size_t(data.size() - done));
            ok = written > 0;
            done += ok ? qsizetype(written) : 0;
        }
        if (!ok || archive_write_finish_entry(writer) != ARCHIVE_OK) {
            return fail(QStringLiteral("Cannot write the data of ") + name);
        }
        return true;
    }
};

ZvArchive::ZvArchive(const QString &fileName, Format format)
    : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    d->format = format;
}

ZvArchive::~ZvArchive()
{
    // Ends an archive that is still open, but the result is lost here; callers who need to know
    // whether the file is complete call close() themselves.
    close();
}

QString ZvArchive::fileName() const
{
    return d->fileName;
}

void ZvArchive::setFormat(Format format)
{
    // Read only by configure(), so a writer that is already open keeps its format.
    d->format = format;
}

bool ZvArchive::open(QIODevice::OpenMode mode)
{
    if (d->writer) {
        d->error = QStringLiteral("The archive is open already");
        return false;
    }
    // ReadWrite is the ReadOnly and WriteOnly bits together, so the mask ignores other flags:
    // WriteOnly | Truncate passes, ReadOnly and ReadWrite are refused.
    if ((mode & QIODevice::ReadWrite) != QIODevice::WriteOnly) {
        d->error = QStringLiteral("Archives can only be written");
        return false;
    }
    const Utf8Ctype utf8;
    d->writer = archive_write_new();
    const QByteArray path = QFile::encodeName(d->fileName);
    if (!d->configure() || archive_write_open_filename(d->writer, path.constData()) != ARCHIVE_OK) {
        // Takes the message from the writer, hence before the free. Resetting the pointer
        // afterwards lets open() be tried again.
        d->fail(QStringLiteral("Cannot open ") + d->fileName);
        archive_write_free(d->writer);
        d->writer = nullptr;
        return false;
    }
    return true;
}

bool ZvArchive::isOpen() const
{
    return d->writer != nullptr;
}

bool ZvArchive::close()
{
    // Closing twice is harmless but returns false the second time, leaving the error text as it
    // was.
    if (!d->writer) {
        return false;
    }
    const Utf8Ctype utf8;
    // Writes what ends the archive, such as the zip central directory, so a full disk may show
    // only here. The writer is freed either way.
    const bool ok = archive_write_close(d->writer) == ARCHIVE_OK;
    if (!ok) {
        d->fail(QStringLiteral("Cannot complete ") + d->fileName);
    }
    archive_write_free(d->writer);
    d->writer = nullptr;
    return ok;
}

bool ZvArchive::writeDir(const QString &name, const QString &user, const QString &group, mode_t perm, const QDateTime &atime,
                         const QDateTime &mtime, const QDateTime &ctime)
{
    return d->writeEntry(name, perm, user, group, atime, mtime, ctime, {});
}

bool ZvArchive::writeFile(const QString &name, QByteArrayView data, mode_t perm, const QString &user, const QString &group,
                          const QDateTime &atime, const QDateTime &mtime, const QDateTime &ctime)
{
    return d->writeEntry(name, perm, user, group, atime, mtime, ctime, data);
}

QString ZvArchive::errorString() const
{
    return d->error;
}

ZvZip::ZvZip(const QString &fileName)
    : ZvArchive(fileName, Format::Zip)
{
}

void ZvZip::setCompression(Compression compression)
{
    setFormat(compression == DeflateCompression ? Format::Zip : Format::ZipStored);
}

namespace
{
// 0 plain, 1 gzip, 2 bzip2.
int tarCompressionFor(const QString &mimeType, const QString &fileName)
{
    if (mimeType == QLatin1String("application/x-gzip") || mimeType == QLatin1String("application/gzip")) {
        return 1;
    }
    if (mimeType == QLatin1String("application/x-bzip2") || mimeType == QLatin1String("application/x-bzip")) {
        return 2;
    }
    // A given MIME type outranks the file name: "application/x-tar" with "a.tar.gz" gives a plain
    // tar. The suffix counts only when the type is empty.
    if (!mimeType.isEmpty()) {
        return 0;
    }
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".gz")) || lower.endsWith(QLatin1String(".tgz"))) {
        return 1;
    }
    if (lower.endsWith(QLatin1String(".bz2")) || lower.endsWith(QLatin1String(".tbz2"))) {
        return 2;
    }
    return 0;
}
}

ZvTar::ZvTar(const QString &fileName, const QString &mimeType)
    : ZvArchive(fileName, Format::Tar)
{
    // The base class is built as plain tar first and corrected here, before open() can read the
    // format.
    const int compression = tarCompressionFor(mimeType, fileName);
    setFormat(compression == 1 ? Format::TarGzip : compression == 2 ? Format::TarBzip2 : Format::Tar);
}
