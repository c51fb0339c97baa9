#pragma once

// Internal: the in-memory form of one configuration file and the text format
// (escaping, parsing, writing). See zvconfig.h for the on-disk format.

#include <QHash>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>

Q_DECLARE_LOGGING_CATEGORY(ZVCONFIG_LOG)

namespace ZvConfigFormat
{
// In memory a nested group is named by its path: the components joined by
// GroupSeparator. A name may hold any character, these two as well, so each
// component is stored with GroupEscape written as GroupEscape 'e' and
// GroupSeparator as GroupEscape 's': a separator in the path then always
// means nesting, and a name read from a file or given by a caller stays one
// component. Names without either character are stored unchanged.
inline constexpr QChar GroupSeparator = QChar(0x1d);
inline constexpr QChar GroupEscape = QChar(0x1b);

// Whether two texts are equal, answered at once when they share their data:
// every key written to a group comes with the same group name, so a group
// remembered from the write before mostly shares it.
inline bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The stored form of one group name, and back.
QString groupComponent(const QString &name);
QString groupName(QStringView component);
// The same; a name without escapes is returned as it is, without a copy.
QString groupName(const QString &component);
// The path of the subgroup `name` of `parentPath` (the root group for an
// empty parent).
QString childGroupPath(const QString &parentPath, const QString &name);
// Whether group is ancestor itself or nested below it; for an empty
// ancestor (the root group), only the root group.
bool isGroupBelow(const QString &group, const QString &ancestor);

// Group paths in sorted order, beside a hash that holds the groups: a
// group's subgroups all begin with its path and GroupSeparator and so sort
// together, and are found in time proportional to their number, not to the
// number of groups. Lookups by name stay with the hash.
//
// Only nested paths need the order: a path without GroupSeparator is never
// below another group, so those are kept in a hash of their own. A file of
// thousands of top-level groups (the filter file) rewritten group by group
// then pays for a hash lookup per group rather than for a walk down a tree
// comparing the paths, and copying the set shares it until one side changes.
class SortedGroups
{
public:
    void insert(const QString &group);
    void remove(const QString &group);
    void clear()
    {
        m_flat.clear();
        m_nested.clear();
    }
    // The group itself when present, then the groups nested below it in
    // sorted order; the root group (empty path) has only itself.
    QStringList tree(const QString &group) const;
    // Whether test() holds for one of tree(group), tried in that order and
    // without making the list.
    bool anyInTree(const QString &group, const std::function<bool(const QString &)> &test) const;

private:
    bool contains(const QString &group) const;
    QSet<QString> m_flat;
    std::set<QString> m_nested;
};

QString escapeValue(const QString &value);
QString escapeListItem(const QString &item);
QString escapeKey(const QString &key);
QString escapeGroupComponent(const QString &name);
QString unescape(QStringView raw);
// Splits a raw list value at its unescaped commas; each item is unescaped.
QStringList splitList(QStringView raw);
QString joinList(const QStringList &items);
}

struct ZvConfigEntry {
    QString raw; // the value exactly as it stands in the file (escaped)
    bool immutable = false;
};

// The keys of one group. They are kept in file order beside an index by
// key, rather than in a hash beside a list of the keys: writing the file
// walks them in order without looking each key up. A removed key leaves a
// gap (a null key) until gaps are half the list, so that removing the keys
// of a large group one by one does not shift the rest each time.
class ZvConfigGroupData
{
public:
    struct Keyed {
        QString key; // null for a removed key
        ZvConfigEntry entry;
    };

    bool immutable = false;
    quint64 position = 0; // its place in the file order

    bool isEmpty() const { return m_ordered.size() == m_removed; }
    // The keys in file order, with gaps (null keys) for removed ones.
    const QList<Keyed> &orderedWithGaps() const { return m_ordered; }
    // Calls f(key, entry) for each key in file order.
    template<typename F>
    void forEach(F f) const
    {
        for (const Keyed &keyed : m_ordered) {
            if (!keyed.key.isNull()) {
                f(keyed.key, keyed.entry);
            }
        }
    }
    const ZvConfigEntry *find(const QString &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_ordered.at(*it).entry;
    }
    // The entry of the key, added last when missing (*added tells). Valid
    // until the next change of the group.
    ZvConfigEntry &entry(const QString &key, bool *added)
    {
        const qsizetype before = m_index.size();
        qsizetype &at = m_index[key];
        *added = m_index.size() != before;
        if (*added) {
            // A group is mostly written whole: room for its keys at once
            // rather than a list grown key by key.
            if (m_ordered.isEmpty()) {
                m_ordered.reserve(16);
            }
            at = m_ordered.size();
            m_ordered.append({key, {}});
        }
        return m_ordered[at].entry;
    }
    void remove(const QString &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd()) {
            return;
        }
        m_ordered[*it] = Keyed();
        m_index.erase(it);
        if (++m_removed > m_ordered.size() / 2) {
            keepOnly([](const Keyed &) {
                return true;
            });
        }
    }
    // Removes every entry that is not locked.
    void removeUnlocked()
    {
        keepOnly([](const Keyed &keyed) {
            return keyed.entry.immutable;
        });
    }

private:
    // Keeps the keys for which keep() holds, without gaps.
    template<typename Keep>
    void keepOnly(Keep keep)
    {
        m_ordered.removeIf([&keep](const Keyed &keyed) {
            return keyed.key.isNull() || !keep(keyed);
        });
        m_removed = 0;
        m_index.clear();
        for (qsizetype i = 0; i < m_ordered.size(); ++i) {
            m_index.insert(m_ordered.at(i).key, i);
        }
    }

    QList<Keyed> m_ordered;
    QHash<QString, qsizetype> m_index; // key -> place in m_ordered
    qsizetype m_removed = 0;           // gaps in m_ordered
};

// The content of one file, or the merge of several files.
class ZvConfigContent
{
public:
    bool fileImmutable = false;

    ZvConfigContent() = default;
    // Written out because of the remembered group (see setUnlessImmutable()),
    // which a copy or move must forget on both sides.
    ZvConfigContent(const ZvConfigContent &other);
    ZvConfigContent(ZvConfigContent &&other) noexcept;
    ZvConfigContent &operator=(const ZvConfigContent &other);
    ZvConfigContent &operator=(ZvConfigContent &&other) noexcept;
    ~ZvConfigContent() = default;

    const ZvConfigEntry *find(const QString &group, const QString &key) const;
    const ZvConfigGroupData *groupData(const QString &group) const;
    // The group or one of its ancestors is locked, or the whole file is.
    bool isGroupImmutable(const QString &group) const;
    bool isEntryImmutable(const QString &group, const QString &key) const;

    void set(const QString &group, const QString &key, const QString &raw, bool immutable = false);
    // set() unless isEntryImmutable(); says whether the value changed, and
    // whether the key was new to the group (Added).
    enum class SetResult { Immutable, Unchanged, Changed, Added };
    SetResult setUnlessImmutable(const QString &group, const QString &key, const QString &raw);
    void remove(const QString &group, const QString &key);
    // Removes the group and its subgroups; locked entries and groups stay.
    void removeGroupTree(const QString &group);
    void markGroupImmutable(const QString &group);

    // Groups in file order (full internal names), including empty ones.
    QStringList groupOrder() const { return m_order.values(); }
    // The same, position -> group, without copying the names.
    const QMap<quint64, QString> &groupsInOrder() const { return m_order; }
    bool hasEntriesBelow(const QString &group) const;

    // Lays `other` over this content; locked entries and groups of this
    // content keep their values.
    void mergeOver(const ZvConfigContent &other);

    // Parses the text. Returns the number of lines that could not be
    // understood; *firstBadLine receives the first one's number.
    int parse(const QString &text, int *firstBadLine);
    // The file's text. *readsBackAlike (when given) tells whether parsing
    // the text gives exactly this content again. It does unless the content
    // holds what the file cannot carry: an empty group (not written), a
    // group with an empty name (a broken header), a broken surrogate pair
    // (not UTF-8). Keys are never empty and raw values, escaped by the
    // writer or read from one line, hold no line break and no blank at
    // their ends.
    // expectedSize: about how many characters the text has (the file's
    // last size), so that it is allocated once.
    QByteArray serialize(bool *readsBackAlike = nullptr, qsizetype expectedSize = 0) const;

private:
    ZvConfigGroupData &ensureGroup(const QString &group);
    static void setIn(ZvConfigGroupData &g, const QString &key, const QString &raw, bool immutable);
    // Groups are also kept sorted by path, so that a group and its
    // subgroups are found (and deleted) without a walk over the whole file,
    // and numbered in file order, so that one leaves the order without
    // shifting the rest: a file of thousands of groups rewritten group by
    // group stays linear.
    QHash<QString, ZvConfigGroupData> m_groups;
    ZvConfigFormat::SortedGroups m_sorted;
    QMap<quint64, QString> m_order; // position -> group, in file order
    quint64 m_nextPosition = 0;
    // Some group is locked (locks are never lifted): without any, writes
    // need not look at the ancestors of their group.
    bool m_anyGroupImmutable = false;
    // Some key is locked: without any, a group is deleted as a whole
    // without looking at each of its keys.
    bool m_anyEntryImmutable = false;
    // The group setUnlessImmutable() wrote to last. Valid until a group is
    // added or erased or the content copied or moved, whichever side: each
    // may move the groups in memory.
    QString m_lastGroup;
    mutable ZvConfigGroupData *m_lastData = nullptr;
};
