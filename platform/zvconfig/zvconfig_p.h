#pragma once

#include "zvconfig/zvconfig.h"
#include "zvconfigdata_p.h"

#include <QHash>
#include <QList>

#include <utility>

class ZvConfigPrivate
{
public:
    struct Change {
        // Dropped: superseded by a later change, left in place (until
        // record() rebuilds the list) so that the indexes in pendingByGroup
        // stay valid.
        enum Kind { SetEntry, RemoveEntry, RemoveGroup, Dropped };
        Kind kind;
        QString group;
        QString key;
        QString raw;
    };

    QString name;
    QString path;
    ZvConfig::OpenFlags flags;
    QStandardPaths::StandardLocation type = QStandardPaths::GenericConfigLocation;
    bool readOnly = false;
    // Raised whenever what this object reads may have changed.
    quint64 revision = 0;

    ZvConfigContent defaults; // global and system files, below the user's file
    ZvConfigContent user;     // the user's file with this object's changes
    QList<Change> pending;    // this object's changes not yet synced, in order
    // Where in pending the live changes of a group are: the change of each
    // key, and the deletion of the group. The groups are also kept sorted,
    // so that the changes a group deletion covers are found without a walk
    // over all.
    struct PendingGroup {
        QHash<QString, qsizetype> keys;
        qsizetype removal = -1;
    };
    QHash<QString, PendingGroup> pendingByGroup;
    ZvConfigFormat::SortedGroups pendingGroups;
    qsizetype droppedCount = 0; // changes in pending marked Dropped

    // What the user's file held when this object last read or wrote it,
    // byte for byte and parsed, so that sync() need not parse it again while
    // nobody else changed it. Kept only when parsing those bytes gives
    // exactly `disk` (no unreadable lines, nothing the writer cannot read
    // back alike).
    bool diskKnown = false;
    QByteArray diskBytes;
    ZvConfigContent disk;
    // `user` is `disk` with the pending changes applied in order: nothing
    // was changed in memory only and no pending change was dropped (a
    // dropped one may have placed its key elsewhere).
    bool userIsDiskWithPending = false;

    void load();
    // Reads one file into `into`. False when it exists but cannot be read.
    static bool readFile(const QString &path, ZvConfigContent &into);
    // The bytes of a file, empty when it is missing. False when it exists
    // but cannot be read.
    static bool readBytes(const QString &path, QByteArray &bytes);
    // Parses a file's bytes into `into`; returns the number of lines that
    // could not be read (and warns about them).
    static int parseBytes(const QString &path, const QByteArray &bytes, ZvConfigContent &into);
    void forgetDisk();
    static void apply(ZvConfigContent &content, const Change &change);
    void record(const Change &change);
    // Records the applied change for sync() when it is persistent.
    void remember(const Change &change, ZvConfig::WriteConfigFlags flags);
    // The index entry of a group's pending changes, made when missing.
    PendingGroup &pendingGroup(const QString &name);
    void clearPending();
    void dropPending();

    const ZvConfigEntry *lookup(const QString &group, const QString &key) const;
    bool isEntryImmutable(const QString &group, const QString &key) const;
    bool isGroupImmutable(const QString &group) const;
    bool hasEntriesBelow(const QString &group) const;
    // Direct subgroups of `group` ("" lists the top-level groups) holding keys.
    QStringList childGroups(const QString &group) const;
    QStringList keys(const QString &group) const;

    // Applies a change in memory and remembers it for sync().
    void change(const Change &change, ZvConfig::WriteConfigFlags flags);
};
