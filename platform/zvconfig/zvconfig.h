#pragma once

#include "zvconfig/zvconfig_export.h"

// Configuration files.
//
// A ZvConfig is one configuration file in memory; ZvSharedConfig is the same
// held through a shared pointer (ZvSharedConfig::Ptr); ZvConfigGroup
// (zvconfiggroup.h) reads and writes the keys of one group.
//
// Where files live
//   openConfig(name, flags, location): a plain file name is the file of that
//   name in QStandardPaths::writableLocation(location); an absolute path is
//   used as it is; an empty name is the application's default file,
//   QCoreApplication::applicationName() + "rc". With CascadeConfig (relative
//   names only) files of the same name in the location's other (system)
//   directories supply defaults below the user's file; with IncludeGlobals
//   the file "zvglobals" of the location does too. Only the user's file is
//   ever written. openStateConfig() is applicationName() + "staterc" in
//   QStandardPaths::AppDataLocation, for window sizes and similar state.
//
// On-disk format (UTF-8, one entry per line)
//
//   # comment (a line starting with '#' or ';')
//   key-of-the-root-group=value
//   [Group]
//   key=value
//   [Group][Sub group]          nested group
//   locked key[$i]=value        this key cannot be changed
//   [Locked group][$i]          every key of the group and its subgroups is locked
//   [$i]                        as first header: the whole file is locked
//
// Blanks around "=" and at the ends of a line are not part of key or value.
// Escapes (a backslash and one character), used by the writer and understood
// by the reader in keys, values and group names:
//   \\  backslash      \n  line feed     \t  tab     \r  carriage return
//   \s  space (the writer uses it for a leading or trailing space)
//   \xHH  any other control character (two hex digits)
//   \e  nothing: a list holding one empty item is written as "\e"
//   \<other>  the character itself; the writer uses \= \[ \] in keys,
//         \# \; and a byte-order mark at the start of a key, \[ \] and a
//         leading \$ in group names, and \, inside list items.
// Lists are their items joined by ",", each item escaped as above with its
// commas written as "\,"; blanks around items are dropped on reading (an
// item's own leading or trailing space is written as "\s"). The empty list is
// the empty value; a list of one empty string is "\e". Bools are written as
// "true"/"false" (read: true/yes/on/1 and false/no/off/0, any case), numbers
// in C locale, QSize/QPoint/QRect and QList<int> as comma lists, QColor as
// "r,g,b" or "r,g,b,a" (a named colour like "#rrggbb" is read too), QFont in
// QFont::toString() form, QDateTime in ISO 8601, QByteArray as UTF-8 text
// (binary data must be encoded by the caller). Every value reads back exactly
// as written. The writer keeps the order of groups and keys; comments and
// lines it cannot understand are not kept when the file is rewritten.
//
// Writing
//   writeEntry/deleteEntry/deleteGroup change the object in memory and
//   remember the change. sync() takes a lock file ("<file>.lock"), reads the
//   file afresh, applies only this object's own changes (including its
//   deletions) in the order they were made, and replaces the file atomically
//   (a temporary file renamed over it), so keys written meanwhile by other
//   objects or processes survive and the file is never left half-written.
//   When the write fails the file stays as it was, the changes stay pending
//   and sync() returns false. A pending change is synced by the destructor.
//   Locked keys and groups ignore writes. A read-only configuration
//   (setReadOnly) keeps changes in memory only and never touches its file.
//
// Bad input
//   A missing file is an empty configuration. An unreadable file, lines that
//   cannot be understood and keys under a broken group header are skipped
//   with one warning per file; the remaining entries are read.

#include <QFlags>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

class ZvConfigGroup;
class ZvConfigPrivate;

class ZVCONFIG_EXPORT ZvConfig
{
public:
    enum OpenFlag {
        SimpleConfig = 0x00,
        IncludeGlobals = 0x01,
        CascadeConfig = 0x02,
        NoCascade = IncludeGlobals,
        NoGlobals = CascadeConfig,
        FullConfig = IncludeGlobals | CascadeConfig,
    };
    Q_DECLARE_FLAGS(OpenFlags, OpenFlag)

    enum WriteConfigFlag {
        Persistent = 0x01, // without it a change lives in memory only, until the next sync or reparse
        Notify = 0x08,     // accepted for callers' sake; nobody is notified
        Normal = Persistent,
    };
    Q_DECLARE_FLAGS(WriteConfigFlags, WriteConfigFlag)

    explicit ZvConfig(const QString &file = QString(), OpenFlags mode = FullConfig,
                      QStandardPaths::StandardLocation type = QStandardPaths::GenericConfigLocation);
    ZvConfig(const ZvConfig &) = delete;
    ZvConfig &operator=(const ZvConfig &) = delete;
    // Syncs pending changes.
    virtual ~ZvConfig();

    // The name as given (the default file's name for an empty one).
    QString name() const;
    // The absolute path of the file that is read and written.
    QString filePath() const;
    OpenFlags openFlags() const;
    QStandardPaths::StandardLocation locationType() const;

    ZvConfigGroup group(const QString &name);
    const ZvConfigGroup group(const QString &name) const;
    bool hasGroup(const QString &name) const;
    // Top-level groups that hold at least one key (also in a subgroup).
    QStringList groupList() const;
    void deleteGroup(const QString &name, WriteConfigFlags flags = Normal);

    // The whole file is locked.
    bool isImmutable() const;
    bool isGroupImmutable(const QString &name) const;

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // There are changes that sync() has not written yet.
    bool isDirty() const;
    // A number that changes whenever what this object reads may have changed
    // (a write or deletion, a reparse, a sync that read keys other writers
    // put in the file), for callers that keep something derived from it.
    quint64 revision() const;
    bool sync();
    // Reads the files again; changes not yet synced are kept on top.
    void reparseConfiguration();

protected:
    // The shared owner of this object, if any; groups keep it alive.
    virtual std::shared_ptr<ZvConfig> sharedSelf();

private:
    friend class ZvConfigGroup;
    std::unique_ptr<ZvConfigPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZvConfig::OpenFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(ZvConfig::WriteConfigFlags)

class ZVCONFIG_EXPORT ZvSharedConfig : public ZvConfig, public std::enable_shared_from_this<ZvSharedConfig>
{
public:
    using Ptr = std::shared_ptr<ZvSharedConfig>;

    // Each call reads the file afresh and gives a new object.
    static Ptr openConfig(const QString &fileName = QString(), OpenFlags mode = FullConfig,
                          QStandardPaths::StandardLocation type = QStandardPaths::GenericConfigLocation);
    static Ptr openStateConfig(const QString &fileName = QString());

    ~ZvSharedConfig() override;

protected:
    std::shared_ptr<ZvConfig> sharedSelf() override;

private:
    ZvSharedConfig(const QString &file, OpenFlags mode, QStandardPaths::StandardLocation type);
};

#include "zvconfig/zvconfiggroup.h"
