#pragma once

// Internal: the in-memory form of one configuration file and the text format
// (escaping, parsing, writing). See zvconfig.h for the on-disk format.

#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(ZVCONFIG_LOG)

namespace ZvConfigFormat
{
// Separates the components of a nested group's name in memory.
inline constexpr QChar GroupSeparator = QChar(0x1d);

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

struct ZvConfigGroupData {
    QStringList keyOrder;
    QHash<QString, ZvConfigEntry> entries;
    bool immutable = false;
};

// The content of one file, or the merge of several files.
class ZvConfigContent
{
public:
    bool fileImmutable = false;

    const ZvConfigEntry *find(const QString &group, const QString &key) const;
    const ZvConfigGroupData *groupData(const QString &group) const;
    // The group or one of its ancestors is locked, or the whole file is.
    bool isGroupImmutable(const QString &group) const;
    bool isEntryImmutable(const QString &group, const QString &key) const;

    void set(const QString &group, const QString &key, const QString &raw, bool immutable = false);
    void remove(const QString &group, const QString &key);
    // Removes the group and its subgroups; locked entries and groups stay.
    void removeGroupTree(const QString &group);
    void markGroupImmutable(const QString &group);

    // Groups in file order (full internal names), including empty ones.
    const QStringList &groupOrder() const { return m_groupOrder; }
    bool hasEntriesBelow(const QString &group) const;

    // Lays `other` over this content; locked entries and groups of this
    // content keep their values.
    void mergeOver(const ZvConfigContent &other);

    // Parses the text. Returns the number of lines that could not be
    // understood; *firstBadLine receives the first one's number.
    int parse(const QString &text, int *firstBadLine);
    QByteArray serialize() const;

private:
    ZvConfigGroupData &ensureGroup(const QString &group);
    QStringList m_groupOrder;
    QHash<QString, ZvConfigGroupData> m_groups;
};
