#pragma once

#include "zvconfig/zvconfig.h"
#include "zvconfigdata_p.h"

#include <QHash>
#include <QList>

#include <utility>
#include <vector>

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

    // The pending changes in order, kept in blocks of a fixed size rather
    // than in one array: a file rewritten key by key makes a change per
    // key, and an array grown by doubling copies itself to fresh memory at
    // every doubling. Emptied, it keeps its blocks for the next changes.
    class ChangeLog
    {
    public:
        qsizetype size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        const Change &at(qsizetype i) const { return m_blocks[size_t(i / BlockSize)][size_t(i % BlockSize)]; }
        Change &operator[](qsizetype i) { return m_blocks[size_t(i / BlockSize)][size_t(i % BlockSize)]; }
        // A standard vector rather than a QList for the blocks' changes: an
        // append into reserved room then only moves the change in, which a
        // file written key by key does for every key.
        void append(Change &&change)
        {
            const size_t block = size_t(m_size / BlockSize);
            if (block == m_blocks.size()) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(BlockSize);
            }
            m_blocks[block].push_back(std::move(change));
            ++m_size;
        }
        void clear()
        {
            for (std::vector<Change> &block : m_blocks) {
                block.clear();
            }
            m_size = 0;
        }
        // Drops the changes marked Dropped, keeping the order of the rest.
        void removeDropped()
        {
            ChangeLog kept;
            for (qsizetype i = 0; i < m_size; ++i) {
                if ((*this)[i].kind != Change::Dropped) {
                    kept.append(std::move((*this)[i]));
                }
            }
            *this = std::move(kept);
        }

    private:
        static constexpr qsizetype BlockSize = 1024;
        std::vector<std::vector<Change>> m_blocks;
        qsizetype m_size = 0;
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
    ChangeLog pending;        // this object's changes not yet synced, in order
    // Where in pending the live changes of a group are: the change of each
    // key, and the deletion of the group. The groups are also kept sorted,
    // so that the changes a group deletion covers are found without a walk
    // over all.
    //
    // The changes of a group's keys are indexed by key only once a change
    // might meet an earlier one of the same key. Until then they are only
    // listed: a key that a write adds to the view had no earlier change
    // since the last sync, unless it was removed in between, and every
    // removal (or a change kept in memory only) leads to the index. Writing
    // a file group by group, the common case, then pays for no index.
    struct PendingGroup {
        QHash<QString, qsizetype> keys; // when indexed
        QList<qsizetype> added;         // until indexed: changes of distinct keys
        bool indexed = false;
        qsizetype removal = -1;
    };
    QHash<QString, PendingGroup> pendingByGroup;
    // The entry pendingGroup() gave last: a file is written group by group,
    // so most changes go to the group of the change before. Valid until
    // pendingByGroup gains or loses an entry (a value's address in a QHash
    // holds until then).
    QString lastPendingName;
    PendingGroup *lastPending = nullptr;
    ZvConfigFormat::SortedGroups pendingGroups;
    qsizetype droppedCount = 0; // changes in pending marked Dropped
    // A write that adds its key to the view has no earlier pending change of
    // that key. False once a change was kept in memory only (it may have
    // removed a key whose change is pending), until pending is empty again.
    bool addedKeysAreNew = true;

    // What the user's file held when this object last read or wrote it,
    // byte for byte, so that sync() and a reparse need not parse it again
    // while nobody else changed it. Kept only when parsing those bytes
    // gives exactly what this object read or wrote (no unreadable lines,
    // nothing the writer cannot read back alike). Only the bytes are kept,
    // not a parsed copy: a copy would keep the old content of every group
    // alive while a rewrite of the file builds the new one, and the rare
    // cases that need the file's content parse the bytes again.
    bool diskKnown = false;
    QByteArray diskBytes;
    // `user` is the parsed diskBytes with the pending changes applied in
    // order: nothing was changed in memory only and no pending change was
    // dropped (a dropped one may have placed its key elsewhere).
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
    // addedKey: the change is a write that added its key to the view.
    void record(Change &&change, bool addedKey);
    // Records the applied change for sync() when it is persistent.
    void remember(Change &&change, ZvConfig::WriteConfigFlags flags, bool addedKey = false);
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
    // Taken by value and moved into the pending list: a file is written key
    // by key, so every copy of a change is paid per key.
    void change(Change change, ZvConfig::WriteConfigFlags flags);
};

Q_DECLARE_TYPEINFO(ZvConfigPrivate::Change, Q_RELOCATABLE_TYPE);
