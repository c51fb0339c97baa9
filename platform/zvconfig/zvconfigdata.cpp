#include "zvconfigdata_p.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <cstring>

Q_LOGGING_CATEGORY(ZVCONFIG_LOG, "org.zarvo.zvconfig", QtInfoMsg)

namespace
{
using namespace Qt::Literals::StringLiterals;

bool isOneOf(char16_t u, QStringView set)
{
    for (const QChar c : set) {
        if (c.unicode() == u) {
            return true;
        }
    }
    return false;
}

// Four UTF-16 units at a time in one 64-bit word: whether one of the units
// is below a bound (at most 0x8000), or is a given value. Exact for the word
// as a whole: a borrow from one unit into the next starts only at a unit
// that is itself below the bound. The texts of a configuration file are
// looked through this way on every write, most of them finding nothing.
constexpr quint64 EachUnit = 0x0001000100010001;
constexpr quint64 UnitTops = 0x8000800080008000;

constexpr quint64 unitBelow(quint64 word, char16_t bound)
{
    return (word - EachUnit * bound) & ~word & UnitTops;
}

constexpr quint64 unitIs(quint64 word, char16_t value)
{
    return unitBelow(word ^ (EachUnit * value), 1);
}

quint64 wordAt(const char16_t *units)
{
    quint64 word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

// The ASCII characters escaped wherever they stand: the backslash, control
// characters and the given specials (all ASCII). The set is known when
// compiling, so that each word is compared with each member without a loop.
template<char16_t... Specials>
struct EscapedEverywhere {
    static_assert(((Specials < 128) && ...));
    static constexpr bool contains(char16_t u) { return u < 0x20 || u == u'\\' || u == 0x7f || ((u == Specials) || ...); }
    // Whether one of the characters is in the set.
    static bool containsAny(const char16_t *begin, const char16_t *end)
    {
        quint64 found = 0;
        for (; end - begin >= 4; begin += 4) {
            const quint64 word = wordAt(begin);
            found |= unitBelow(word, 0x20) | unitIs(word, u'\\') | unitIs(word, 0x7f) | (unitIs(word, Specials) | ... | 0);
        }
        bool any = found != 0;
        for (; begin < end; ++begin) {
            any |= contains(*begin);
        }
        return any;
    }
};

// Escapes one text. `Everywhere` are escaped wherever they stand, `leading`
// only as the first character, a space only as the first or last one. Most
// keys and values need no escape at all: they are returned as they are,
// without a copy, since a file is escaped key by key and value by value on
// every write.
template<typename Everywhere>
QString escapeText(const QString &text, QStringView leading)
{
    const qsizetype n = text.size();
    const auto needsEscape = [&](char16_t u, qsizetype i) {
        return Everywhere::contains(u) || (u == u' ' && (i == 0 || i == n - 1)) || (i == 0 && isOneOf(u, leading));
    };
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    if (n == 0 || (!needsEscape(data[0], 0) && !needsEscape(data[n - 1], n - 1) && !Everywhere::containsAny(data + 1, data + n - 1))) {
        return text;
    }
    qsizetype first = 0;
    while (!needsEscape(data[first], first)) {
        ++first;
    }
    QString out;
    out.reserve(n + 4);
    out.append(QStringView(text).first(first));
    for (qsizetype i = first; i < n; ++i) {
        const char16_t u = data[i];
        if (!needsEscape(u, i)) {
            out += QChar(u);
        } else if (u == u'\\') {
            out += u"\\\\"_s;
        } else if (u == u'\n') {
            out += u"\\n"_s;
        } else if (u == u'\t') {
            out += u"\\t"_s;
        } else if (u == u'\r') {
            out += u"\\r"_s;
        } else if (u < 0x20 || u == 0x7f) {
            out += u"\\x"_s + QString::number(u, 16).rightJustified(2, u'0');
        } else if (u == u' ' && (i == 0 || i == n - 1)) {
            out += u"\\s"_s;
        } else {
            out += u'\\';
            out += QChar(u);
        }
    }
    return out;
}

// Whether the text holds a surrogate that is not part of a pair. Surrogates
// are rare in a configuration file: the whole text is first looked through
// in one quick pass, without stopping, for any surrogate at all.
bool hasBrokenSurrogate(const QString &text)
{
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    quint64 found = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        found |= unitIs(wordAt(data + i) & (EachUnit * 0xf800), 0xd800);
    }
    bool anySurrogate = found != 0;
    for (; i < n; ++i) {
        anySurrogate |= (data[i] & 0xf800) == 0xd800;
    }
    return anySurrogate && !QStringView(text).isValidUtf16();
}

// Index of the first unescaped `c` at or after `from`, or -1.
qsizetype findUnescaped(QStringView s, QChar c, qsizetype from = 0)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s.at(i) == u'\\') {
            ++i;
        } else if (s.at(i) == c) {
            return i;
        }
    }
    return -1;
}

// Removes blanks (space, tab) at both ends; other white space is content.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s.at(b) == u' ' || s.at(b) == u'\t')) {
        ++b;
    }
    while (e > b && (s.at(e - 1) == u' ' || s.at(e - 1) == u'\t')) {
        --e;
    }
    return s.sliced(b, e - b);
}
}

namespace ZvConfigFormat
{
bool isGroupBelow(const QString &group, const QString &ancestor)
{
    if (ancestor.isEmpty()) {
        return group.isEmpty();
    }
    return group == ancestor || (group.startsWith(ancestor) && group.at(ancestor.size()) == GroupSeparator);
}

QStringList SortedGroups::tree(const QString &group) const
{
    QStringList paths;
    anyInTree(group, [&paths](const QString &path) {
        paths.append(path);
        return false;
    });
    return paths;
}

void SortedGroups::insert(const QString &group)
{
    if (group.contains(GroupSeparator)) {
        m_nested.insert(group);
    } else {
        m_flat.insert(group);
    }
}

void SortedGroups::remove(const QString &group)
{
    if (group.contains(GroupSeparator)) {
        m_nested.erase(group);
    } else {
        m_flat.remove(group);
    }
}

bool SortedGroups::contains(const QString &group) const
{
    return group.contains(GroupSeparator) ? m_nested.count(group) > 0 : m_flat.contains(group);
}

bool SortedGroups::anyInTree(const QString &group, const std::function<bool(const QString &)> &test) const
{
    if (contains(group) && test(group)) {
        return true;
    }
    if (group.isEmpty() || m_nested.empty()) {
        return false;
    }
    // The subgroups follow their common prefix. Before them may stand other
    // nested groups that begin with the group's name (a character below the
    // separator follows it).
    const QString prefix = group + GroupSeparator;
    for (auto it = m_nested.lower_bound(prefix); it != m_nested.end() && it->startsWith(prefix); ++it) {
        if (test(*it)) {
            return true;
        }
    }
    return false;
}

QString groupComponent(const QString &name)
{
    if (!name.contains(GroupSeparator) && !name.contains(GroupEscape)) {
        return name;
    }
    QString out;
    out.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c == GroupEscape) {
            out += GroupEscape;
            out += u'e';
        } else if (c == GroupSeparator) {
            out += GroupEscape;
            out += u's';
        } else {
            out += c;
        }
    }
    return out;
}

QString groupName(QStringView component)
{
    if (!component.contains(GroupEscape)) {
        return component.toString();
    }
    QString out;
    out.reserve(component.size());
    for (qsizetype i = 0; i < component.size(); ++i) {
        const QChar c = component.at(i);
        if (c == GroupEscape && i + 1 < component.size()) {
            out += component.at(++i) == u's' ? GroupSeparator : GroupEscape;
        } else {
            out += c;
        }
    }
    return out;
}

QString groupName(const QString &component)
{
    return component.contains(GroupEscape) ? groupName(QStringView(component)) : component;
}

QString childGroupPath(const QString &parentPath, const QString &name)
{
    return parentPath.isEmpty() ? groupComponent(name) : parentPath + GroupSeparator + groupComponent(name);
}

QString escapeValue(const QString &value)
{
    return escapeText<EscapedEverywhere<>>(value, {});
}

QString escapeListItem(const QString &item)
{
    return escapeText<EscapedEverywhere<u','>>(item, {});
}

QString escapeKey(const QString &key)
{
    // A byte-order mark at the start of the file's first line would be taken
    // for the file's own and dropped.
    return escapeText<EscapedEverywhere<u'=', u'[', u']'>>(key, u"#;\ufeff");
}

QString escapeGroupComponent(const QString &name)
{
    return escapeText<EscapedEverywhere<u'[', u']'>>(name, u"$");
}

QString unescape(QStringView raw)
{
    if (!raw.contains(u'\\')) {
        return raw.toString();
    }
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar e = raw.at(++i);
        switch (e.unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u's':
            out += u' ';
            break;
        case u'e':
            break;
        case u'x': {
            bool ok = false;
            const uint code = i + 2 < raw.size() ? raw.sliced(i + 1, 2).toUInt(&ok, 16) : 0;
            if (ok) {
                out += QChar(char16_t(code));
                i += 2;
            } else {
                out += e;
            }
            break;
        }
        default:
            out += e;
        }
    }
    return out;
}

QStringList splitList(QStringView raw)
{
    QStringList items;
    if (raw.isEmpty()) {
        return items;
    }
    qsizetype start = 0;
    while (true) {
        const qsizetype comma = findUnescaped(raw, u',', start);
        const qsizetype end = comma < 0 ? raw.size() : comma;
        items.append(unescape(trimBlanks(raw.sliced(start, end - start))));
        if (comma < 0) {
            break;
        }
        start = comma + 1;
    }
    return items;
}

QString joinList(const QStringList &items)
{
    if (items.size() == 1 && items.constFirst().isEmpty()) {
        return u"\\e"_s; // one empty item, told apart from the empty list
    }
    QStringList escaped;
    escaped.reserve(items.size());
    for (const QString &item : items) {
        escaped.append(escapeListItem(item));
    }
    return escaped.join(u',');
}
}

ZvConfigContent::ZvConfigContent(const ZvConfigContent &other)
    : fileImmutable(other.fileImmutable)
    , m_groups(other.m_groups)
    , m_sorted(other.m_sorted)
    , m_order(other.m_order)
    , m_nextPosition(other.m_nextPosition)
    , m_anyGroupImmutable(other.m_anyGroupImmutable)
    , m_anyEntryImmutable(other.m_anyEntryImmutable)
{
    // Both now share the groups: the first change of either moves them.
    other.m_lastData = nullptr;
}

ZvConfigContent::ZvConfigContent(ZvConfigContent &&other) noexcept
    : fileImmutable(other.fileImmutable)
    , m_groups(std::move(other.m_groups))
    , m_sorted(std::move(other.m_sorted))
    , m_order(std::move(other.m_order))
    , m_nextPosition(other.m_nextPosition)
    , m_anyGroupImmutable(other.m_anyGroupImmutable)
    , m_anyEntryImmutable(other.m_anyEntryImmutable)
{
    other.m_lastData = nullptr;
}

ZvConfigContent &ZvConfigContent::operator=(const ZvConfigContent &other)
{
    if (this != &other) {
        ZvConfigContent copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ZvConfigContent &ZvConfigContent::operator=(ZvConfigContent &&other) noexcept
{
    if (this != &other) {
        fileImmutable = other.fileImmutable;
        m_groups = std::move(other.m_groups);
        m_sorted = std::move(other.m_sorted);
        m_order = std::move(other.m_order);
        m_nextPosition = other.m_nextPosition;
        m_anyGroupImmutable = other.m_anyGroupImmutable;
        m_anyEntryImmutable = other.m_anyEntryImmutable;
        m_lastData = nullptr;
        other.m_lastData = nullptr;
    }
    return *this;
}

const ZvConfigGroupData *ZvConfigContent::groupData(const QString &group) const
{
    const auto it = m_groups.constFind(group);
    return it == m_groups.constEnd() ? nullptr : &it.value();
}

const ZvConfigEntry *ZvConfigContent::find(const QString &group, const QString &key) const
{
    const ZvConfigGroupData *g = groupData(group);
    if (!g) {
        return nullptr;
    }
    return g->find(key);
}

bool ZvConfigContent::isGroupImmutable(const QString &group) const
{
    // Asked for every key written, mostly of a layer without locked groups.
    if (fileImmutable || !m_anyGroupImmutable) {
        return fileImmutable;
    }
    qsizetype end = 0;
    while (end >= 0) {
        end = group.indexOf(ZvConfigFormat::GroupSeparator, end ? end + 1 : 0);
        const ZvConfigGroupData *g = groupData(end < 0 ? group : group.left(end));
        if (g && g->immutable) {
            return true;
        }
    }
    return false;
}

bool ZvConfigContent::isEntryImmutable(const QString &group, const QString &key) const
{
    if (isGroupImmutable(group)) {
        return true;
    }
    const ZvConfigEntry *e = find(group, key);
    return e && e->immutable;
}

ZvConfigGroupData &ZvConfigContent::ensureGroup(const QString &group)
{
    auto it = m_groups.find(group);
    if (it == m_groups.end()) {
        ZvConfigGroupData data;
        data.position = m_nextPosition++;
        m_order.insert(data.position, group);
        m_sorted.insert(group);
        m_lastData = nullptr; // an insertion may move every group
        it = m_groups.insert(group, data);
    }
    return it.value();
}

void ZvConfigContent::set(const QString &group, const QString &key, const QString &raw, bool immutable)
{
    m_anyEntryImmutable = m_anyEntryImmutable || immutable;
    setIn(ensureGroup(group), key, raw, immutable);
}

void ZvConfigContent::setIn(ZvConfigGroupData &g, const QString &key, const QString &raw, bool immutable)
{
    // One lookup of the key, inserting it when missing: every line read
    // comes through here.
    bool added = false;
    ZvConfigEntry &entry = g.entry(key, &added);
    entry.raw = raw;
    entry.immutable = entry.immutable || immutable;
}

ZvConfigContent::SetResult ZvConfigContent::setUnlessImmutable(const QString &group, const QString &key, const QString &raw)
{
    // The same checks as isEntryImmutable() and find() followed by set(),
    // with one lookup of the group and of the key instead of several: every
    // key written goes through here twice, once in memory and once into the
    // file's content on sync. A file is written group by group, so the
    // group of the write before is tried first.
    if (fileImmutable) {
        return SetResult::Immutable;
    }
    ZvConfigGroupData *data = m_lastData && ZvConfigFormat::sameText(m_lastGroup, group) ? m_lastData : nullptr;
    if (!data) {
        for (qsizetype end = m_anyGroupImmutable ? group.indexOf(ZvConfigFormat::GroupSeparator) : -1; end >= 0;
             end = group.indexOf(ZvConfigFormat::GroupSeparator, end + 1)) {
            const ZvConfigGroupData *ancestor = groupData(group.left(end));
            if (ancestor && ancestor->immutable) {
                return SetResult::Immutable;
            }
        }
        auto git = m_groups.find(group);
        data = git != m_groups.end() ? &git.value() : &ensureGroup(group);
        // Remembered only now: ensureGroup() may have moved the groups.
        m_lastGroup = group;
        m_lastData = data;
    }
    if (data->immutable) {
        return SetResult::Immutable;
    }
    ZvConfigGroupData &g = *data;
    // One lookup of the key, inserting it when missing.
    bool added = false;
    ZvConfigEntry &entry = g.entry(key, &added);
    if (added) {
        entry.raw = raw;
        return SetResult::Added;
    }
    if (entry.immutable) {
        return SetResult::Immutable;
    }
    if (entry.raw == raw) {
        return SetResult::Unchanged;
    }
    entry.raw = raw;
    return SetResult::Changed;
}

void ZvConfigContent::remove(const QString &group, const QString &key)
{
    const auto git = m_groups.find(group);
    if (git != m_groups.end()) {
        git->remove(key);
    }
}

void ZvConfigContent::removeGroupTree(const QString &group)
{
    for (const QString &name : m_sorted.tree(group)) {
        if (isGroupImmutable(name)) {
            continue;
        }
        const auto git = m_groups.find(name);
        ZvConfigGroupData &g = git.value();
        // Without a locked key in the content, the usual case, a group goes
        // as a whole rather than key by key.
        if (m_anyEntryImmutable) {
            g.removeUnlocked();
        }
        if (!m_anyEntryImmutable || g.isEmpty()) {
            m_order.remove(g.position);
            m_sorted.remove(name);
            m_lastData = nullptr;
            m_groups.erase(git);
        }
    }
}

void ZvConfigContent::markGroupImmutable(const QString &group)
{
    ensureGroup(group).immutable = true;
    m_anyGroupImmutable = true;
}

bool ZvConfigContent::hasEntriesBelow(const QString &group) const
{
    return m_sorted.anyInTree(group, [this](const QString &name) {
        return !groupData(name)->isEmpty();
    });
}

void ZvConfigContent::mergeOver(const ZvConfigContent &other)
{
    if (fileImmutable) {
        return;
    }
    for (const QString &name : std::as_const(other.m_order)) {
        if (isGroupImmutable(name)) {
            continue;
        }
        const ZvConfigGroupData &src = other.m_groups.value(name);
        ZvConfigGroupData &dst = ensureGroup(name);
        src.forEach([&](const QString &key, const ZvConfigEntry &entry) {
            const ZvConfigEntry *mine = find(name, key);
            if (!mine || !mine->immutable) {
                set(name, key, entry.raw, entry.immutable);
            }
        });
        dst.immutable = dst.immutable || src.immutable;
        m_anyGroupImmutable = m_anyGroupImmutable || src.immutable;
    }
    fileImmutable = other.fileImmutable;
}

int ZvConfigContent::parse(const QString &text, int *firstBadLine)
{
    int bad = 0;
    auto reportBad = [&](int lineNo) {
        if (bad++ == 0 && firstBadLine) {
            *firstBadLine = lineNo;
        }
    };
    QString current;           // the root group until the first header
    // The current group's data, looked up once per header rather than once
    // per line; no group is added until the next header.
    ZvConfigGroupData *currentData = nullptr;
    bool currentValid = true;  // false after a header that could not be read
    bool seenHeader = false;
    // Keys, and short values, stand in a file many times over (every filter
    // group has the same keys, most of their flags the same values): each
    // text is stored once and shared, rather than allocated, and freed
    // again, for every line.
    constexpr qsizetype SharedValueLength = 16;
    QHash<QStringView, QString> texts; // the view looks into the value
    const auto shared = [&texts](QStringView view, auto make) {
        const auto known = texts.constFind(view);
        if (known != texts.constEnd()) {
            return known.value();
        }
        const QString made = make();
        texts.insert(QStringView(made), made);
        return made;
    };
    int lineNo = 0;
    const QStringView all(text);
    // Line by line without making the list of lines first.
    for (qsizetype next = 0; next <= all.size();) {
        qsizetype end = all.indexOf(u'\n', next);
        if (end < 0) {
            end = all.size();
        }
        QStringView line = all.sliced(next, end - next);
        next = end + 1;
        ++lineNo;
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        line = trimBlanks(line);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            QStringList components;
            bool locked = false;
            bool ok = true;
            qsizetype pos = 0;
            while (ok && pos < line.size()) {
                const qsizetype close = line.at(pos) == u'[' ? findUnescaped(line, u']', pos + 1) : -1;
                if (close < 0 || locked) {
                    ok = false;
                    break;
                }
                const QStringView part = line.sliced(pos + 1, close - pos - 1);
                const QString name = ZvConfigFormat::unescape(part);
                if (part == u"$i") {
                    locked = true;
                } else if (name.isEmpty()) {
                    // No group has an empty name: "[]", and "[\e]" alike,
                    // which would otherwise be written back as "[]".
                    ok = false;
                } else {
                    components.append(ZvConfigFormat::groupComponent(name));
                }
                pos = close + 1;
            }
            if (ok && components.isEmpty() && locked && !seenHeader) {
                fileImmutable = true;
                continue;
            }
            seenHeader = true;
            if (!ok || components.isEmpty()) {
                reportBad(lineNo);
                currentValid = false;
                continue;
            }
            current = components.join(ZvConfigFormat::GroupSeparator);
            currentValid = true;
            currentData = &ensureGroup(current);
            currentData->immutable = currentData->immutable || locked;
            m_anyGroupImmutable = m_anyGroupImmutable || locked;
            continue;
        }
        const qsizetype eq = findUnescaped(line, u'=');
        if (!currentValid || eq <= 0) {
            reportBad(lineNo);
            continue;
        }
        QStringView keyRaw = trimBlanks(line.first(eq));
        bool locked = false;
        const qsizetype option = findUnescaped(keyRaw, u'[');
        if (option >= 0) {
            if (keyRaw.sliced(option) != u"[$i]") {
                reportBad(lineNo);
                continue;
            }
            locked = true;
            keyRaw = trimBlanks(keyRaw.first(option));
        }
        const QString key = keyRaw.contains(u'\\') ? ZvConfigFormat::unescape(keyRaw) : shared(keyRaw, [keyRaw] {
            return keyRaw.toString();
        });
        if (key.isEmpty()) {
            reportBad(lineNo);
            continue;
        }
        if (!currentData) {
            currentData = &ensureGroup(current);
        }
        const QStringView raw = trimBlanks(line.sliced(eq + 1));
        m_anyEntryImmutable = m_anyEntryImmutable || locked;
        setIn(*currentData, key, raw.size() <= SharedValueLength ? shared(raw, [raw] {
            return raw.toString();
        }) : raw.toString(), locked);
    }
    return bad;
}

QByteArray ZvConfigContent::serialize(bool *readsBackAlike, qsizetype expectedSize) const
{
    // The text is made a piece at a time and each piece turned into UTF-8
    // at once, rather than the whole file first as UTF-16 (twice the size
    // of the file, in fresh memory, on every write). A piece ends with a
    // line, so a surrogate pair is never split between two.
    constexpr qsizetype PieceSize = 32 * 1024;
    QByteArray bytes;
    // Grown once rather than doubled and copied over and over.
    bytes.reserve(expectedSize + expectedSize / 8);
    QString out;
    out.reserve(PieceSize + PieceSize / 4);
    bool brokenSurrogate = false;
    bool anyLine = false;
    const auto flush = [&] {
        brokenSurrogate = brokenSurrogate || (readsBackAlike && hasBrokenSurrogate(out));
        bytes += out.toUtf8();
        anyLine = anyLine || !out.isEmpty();
        // Emptied, not freed: the next piece reuses the room.
        out.truncate(0);
    };
    bool alike = true;
    if (fileImmutable) {
        out += u"[$i]\n"_s;
    }
    // The escaped keys, by the key's data: most groups of a large file have
    // the same keys, and most keys share their data, having been read from
    // one file or written from one text. The content does not change while
    // it is written, so the data of a key stays where it is.
    struct EscapedKey {
        const QChar *data = nullptr;
        qsizetype size = -1;
        QString escaped;
    };
    std::array<EscapedKey, 256> escapedKeys;
    const auto escapedKey = [&escapedKeys](const QString &key) -> const QString & {
        // The address scattered over the slots (keys' data often lie close
        // together): its bits multiplied by the golden ratio, the top eight.
        const quint64 scattered = quint64(quintptr(key.constData())) * 0x9e3779b97f4a7c15ULL;
        EscapedKey &slot = escapedKeys[scattered >> 56];
        if (slot.data != key.constData() || slot.size != key.size()) {
            slot = {key.constData(), key.size(), ZvConfigFormat::escapeKey(key)};
        }
        return slot.escaped;
    };
    auto writeEntries = [&out, &flush, &escapedKey](const ZvConfigGroupData &g) {
        // A plain loop rather than forEach(): the appends stay in line.
        for (const ZvConfigGroupData::Keyed &keyed : g.orderedWithGaps()) {
            if (keyed.key.isNull()) {
                continue;
            }
            // One append per line: a large file has a great many.
            if (keyed.entry.immutable) {
                out += escapedKey(keyed.key) % u"[$i]="_s % keyed.entry.raw % u'\n';
            } else {
                out += escapedKey(keyed.key) % u'=' % keyed.entry.raw % u'\n';
            }
            if (out.size() >= PieceSize) {
                flush();
            }
        }
    };
    if (const ZvConfigGroupData *root = groupData(QString())) {
        writeEntries(*root);
    }
    const QString emptyComponent(2, ZvConfigFormat::GroupSeparator);
    for (const QString &name : m_order) {
        const ZvConfigGroupData &g = *m_groups.constFind(name);
        if (name.isEmpty()) {
            continue;
        }
        if (g.isEmpty() && !g.immutable) {
            alike = false;
            continue;
        }
        if (name.startsWith(ZvConfigFormat::GroupSeparator) || name.endsWith(ZvConfigFormat::GroupSeparator) || name.contains(emptyComponent)) {
            alike = false;
        }
        if (anyLine || !out.isEmpty()) {
            out += u'\n';
        }
        for (const QStringView component : QStringView(name).split(ZvConfigFormat::GroupSeparator)) {
            out += u'[';
            out += ZvConfigFormat::escapeGroupComponent(ZvConfigFormat::groupName(component));
            out += u']';
        }
        if (g.immutable) {
            out += u"[$i]"_s;
        }
        out += u'\n';
        writeEntries(g);
    }
    flush();
    if (readsBackAlike) {
        *readsBackAlike = alike && !brokenSurrogate;
    }
    return bytes;
}
