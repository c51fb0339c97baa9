/*
 * Turns typed values into the text kept in a configuration, and gives callers a handle through
 * which to read and write one group. A handle holds an escaped group path and a pointer to the
 * configuration, not entries of its own, so handles with the same path and configuration work on
 * the same data. Reads go from the raw entry through unescaping to a converter, which answers
 * nullopt for text it cannot convert so that the caller's default is used. Writes run the other
 * way and reach the configuration as a change record. Without a configuration, reads find nothing
 * and writes do nothing.
 */
#include "zvconfig/zvconfiggroup.h"

#include "zvconfig_p.h"

using namespace Qt::Literals::StringLiterals;

namespace ZvConfigConversion
{
namespace
{
// One bad part fails the whole list: "1, 2" gives 1 and 2, while "1,,2" and "1,x" give nullopt.
// With an expected size of 0 or more the count must match as well, so callers may index the result
// without checking it again.
std::optional<QList<int>> intList(const QString &text, qsizetype expectedSize = -1)
{
    QList<int> values;
    const QString trimmed = text.trimmed();
    // Splitting an empty text would give one empty part, which is not a number. Skipping it lets
    // an empty list be read back as an empty list.
    if (!trimmed.isEmpty()) {
        for (const QString &part : trimmed.split(u',')) {
            bool ok = false;
            values.append(part.trimmed().toInt(&ok));
            if (!ok) {
                return std::nullopt;
            }
        }
    }
    if (expectedSize >= 0 && values.size() != expectedSize) {
        return std::nullopt;
    }
    return values;
}

QString joinInts(std::initializer_list<int> values)
{
    QStringList parts;
    for (int v : values) {
        parts.append(QString::number(v));
    }
    return parts.join(u',');
}

// `parse` is a pointer to one of QString's integer methods, which reports text that is no number
// or is out of range for its type through ok. Base 10 is fixed: "010" reads as 10 and "0x10" is
// rejected.
template<typename T, typename Parse>
std::optional<T> number(const QString &text, Parse parse)
{
    bool ok = false;
    const T value = (text.trimmed().*parse)(&ok, 10);
    return ok ? std::optional<T>(value) : std::nullopt;
}
}

QString Converter<bool>::toText(const bool &value)
{
    return value ? u"true"_s : u"false"_s;
}

std::optional<bool> Converter<bool>::fromText(const QString &text)
{
    // Words match in any case. Other text, "2" for example, is nullopt rather than false, so the
    // caller's default decides.
    const QString t = text.trimmed().toLower();
    if (t == "true"_L1 || t == "yes"_L1 || t == "on"_L1 || t == "1"_L1) {
        return true;
    }
    if (t == "false"_L1 || t == "no"_L1 || t == "off"_L1 || t == "0"_L1) {
        return false;
    }
    return std::nullopt;
}

#define ZVCONFIG_INTEGER_CONVERTER(Type, Method)                                                                       \
    QString Converter<Type>::toText(const Type &value)                                                                 \
    {                                                                                                                  \
        return QString::number(value);                                                                                 \
    }                                                                                                                  \
    std::optional<Type> Converter<Type>::fromText(const QString &text)                                                 \
    {                                                                                                                  \
        return number<Type>(text, &QString::Method);                                                                   \
    }
ZVCONFIG_INTEGER_CONVERTER(int, toInt)
ZVCONFIG_INTEGER_CONVERTER(uint, toUInt)
ZVCONFIG_INTEGER_CONVERTER(long, toLong)
ZVCONFIG_INTEGER_CONVERTER(unsigned long, toULong)
ZVCONFIG_INTEGER_CONVERTER(qint64, toLongLong)
ZVCONFIG_INTEGER_CONVERTER(quint64, toULongLong)
#undef ZVCONFIG_INTEGER_CONVERTER

QString Converter<double>::toText(const double &value)
{
    // Writes the fewest digits that read back as the same double: 0.1 becomes "0.1", not a fixed
    // number of decimals.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> Converter<double>::fromText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString Converter<float>::toText(const float &value)
{
    // The float is widened to double first, so 0.1f is written with more digits than "0.1"; they
    // still read back as the same float.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<float> Converter<float>::fromText(const QString &text)
{
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    return ok ? std::optional<float>(value) : std::nullopt;
}

QString Converter<QByteArray>::toText(const QByteArray &value)
{
    return QString::fromUtf8(value);
}

std::optional<QByteArray> Converter<QByteArray>::fromText(const QString &text)
{
    // Not trimmed, unlike the numeric converters: blanks at the ends belong to the value.
    return text.toUtf8();
}

QString Converter<QSize>::toText(const QSize &value)
{
    return joinInts({value.width(), value.height()});
}

std::optional<QSize> Converter<QSize>::fromText(const QString &text)
{
    const auto v = intList(text, 2);
    return v ? std::optional<QSize>(QSize(v->at(0), v->at(1))) : std::nullopt;
}

QString Converter<QPoint>::toText(const QPoint &value)
{
    return joinInts({value.x(), value.y()});
}

std::optional<QPoint> Converter<QPoint>::fromText(const QString &text)
{
    const auto v = intList(text, 2);
    return v ? std::optional<QPoint>(QPoint(v->at(0), v->at(1))) : std::nullopt;
}

QString Converter<QRect>::toText(const QRect &value)
{
    // Width and height are stored, not the bottom right corner; fromText() relies on this order.
    return joinInts({value.x(), value.y(), value.width(), value.height()});
}

std::optional<QRect> Converter<QRect>::fromText(const QString &text)
{
    const auto v = intList(text, 4);
    return v ? std::optional<QRect>(QRect(v->at(0), v->at(1), v->at(2), v->at(3))) : std::nullopt;
}

QString Converter<QColor>::toText(const QColor &value)
{
    if (!value.isValid()) {
        return u"invalid"_s;
    }
    // A colour may be held in another model such as HSV; the numbers written are always RGB.
    // Opaque red becomes "255,0,0", and with alpha 128 "255,0,0,128".
    const QColor rgb = value.toRgb();
    if (rgb.alpha() == 255) {
        return joinInts({rgb.red(), rgb.green(), rgb.blue()});
    }
    return joinInts({rgb.red(), rgb.green(), rgb.blue(), rgb.alpha()});
}

std::optional<QColor> Converter<QColor>::fromText(const QString &text)
{
    const QString t = text.trimmed();
    // An invalid colour is a successful result here, so an empty entry gives QColor() and not the
    // caller's default. The check also guarantees a first character for the test below.
    if (t.isEmpty() || t == "invalid"_L1) {
        return QColor();
    }
    // Colour names and forms such as "#ff0000" start with a non-digit; number lists start with a
    // digit.
    if (!t.at(0).isDigit()) {
        const QColor named = QColor::fromString(t);
        return named.isValid() ? std::optional<QColor>(named) : std::nullopt;
    }
    const auto v = intList(t);
    if (!v || (v->size() != 3 && v->size() != 4)) {
        return std::nullopt;
    }
    // Out-of-range parts are refused here so that "300,0,0" falls back to the default instead of
    // yielding an invalid colour.
    for (int c : *v) {
        if (c < 0 || c > 255) {
            return std::nullopt;
        }
    }
    return QColor(v->at(0), v->at(1), v->at(2), v->size() == 4 ? v->at(3) : 255);
}

QString Converter<QFont>::toText(const QFont &value)
{
    return value.toString();
}

std::optional<QFont> Converter<QFont>::fromText(const QString &text)
{
    QFont font;
    return font.fromString(text) ? std::optional<QFont>(font) : std::nullopt;
}

QString Converter<QDateTime>::toText(const QDateTime &value)
{
    return value.toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> Converter<QDateTime>::fromText(const QString &text)
{
    // An invalid date is written as empty text, which fails here, so it reads back as the caller's
    // default.
    const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    return value.isValid() ? std::optional<QDateTime>(value) : std::nullopt;
}

QString Converter<QList<int>>::toText(const QList<int> &value)
{
    QStringList parts;
    for (int v : value) {
        parts.append(QString::number(v));
    }
    return parts.join(u',');
}

std::optional<QList<int>> Converter<QList<int>>::fromText(const QString &text)
{
    return intList(text);
}
}

ZvConfigGroup::ZvConfigGroup() = default;

// The name is escaped as one component, so a separator character inside it does not address a
// nested group. A null config makes an invalid group.
ZvConfigGroup::ZvConfigGroup(ZvConfig *config, const QString &name)
    : m_owner(config ? config->sharedSelf() : nullptr)
    , m_config(config)
    , m_path(ZvConfigFormat::groupComponent(name))
{
}

ZvConfigGroup::ZvConfigGroup(const ZvSharedConfig::Ptr &config, const QString &name)
    : m_owner(config)
    , m_config(config.get())
    , m_path(ZvConfigFormat::groupComponent(name))
{
}

// Shares the parent's owner, so the subgroup stays usable after the parent handle is gone.
ZvConfigGroup::ZvConfigGroup(const ZvConfigGroup &parent, const QString &name)
    : m_owner(parent.m_owner)
    , m_config(parent.m_config)
    , m_path(ZvConfigFormat::childGroupPath(parent.m_path, name))
{
}

bool ZvConfigGroup::isValid() const
{
    return m_config != nullptr;
}

QString ZvConfigGroup::name() const
{
    // Cut first, unescape second: a separator belonging to the name itself is still escaped while
    // the path is cut.
    return ZvConfigFormat::groupName(m_path.section(ZvConfigFormat::GroupSeparator, -1));
}

bool ZvConfigGroup::exists() const
{
    return m_config && m_config->d->hasEntriesBelow(m_path);
}

ZvConfig *ZvConfigGroup::config() const
{
    return m_config;
}

ZvConfigGroup ZvConfigGroup::group(const QString &name) const
{
    return ZvConfigGroup(*this, name);
}

bool ZvConfigGroup::hasGroup(const QString &name) const
{
    return group(name).exists();
}

QStringList ZvConfigGroup::groupList() const
{
    return m_config ? m_config->d->childGroups(m_path) : QStringList();
}

QStringList ZvConfigGroup::keyList() const
{
    return m_config ? m_config->d->keys(m_path) : QStringList();
}

QMap<QString, QString> ZvConfigGroup::entryMap() const
{
    // The map sorts by key, so the file order given by keyList() is lost.
    QMap<QString, QString> map;
    for (const QString &key : keyList()) {
        map.insert(key, readEntry(key, QString()));
    }
    return map;
}

bool ZvConfigGroup::hasKey(const QString &key) const
{
    return rawEntry(key).has_value();
}

bool ZvConfigGroup::isImmutable() const
{
    // An invalid group counts as locked, in line with its writes being ignored.
    return !m_config || m_config->d->isGroupImmutable(m_path);
}

bool ZvConfigGroup::isEntryImmutable(const QString &key) const
{
    return !m_config || m_config->d->isEntryImmutable(m_path, key);
}

std::optional<QString> ZvConfigGroup::rawEntry(const QString &key) const
{
    // The text is returned by value, so callers keep no pointer into the configuration's data.
    const ZvConfigEntry *entry = m_config ? m_config->d->lookup(m_path, key) : nullptr;
    return entry ? std::optional<QString>(entry->raw) : std::nullopt;
}

std::optional<QString> ZvConfigGroup::textEntry(const QString &key) const
{
    const auto raw = rawEntry(key);
    return raw ? std::optional<QString>(ZvConfigFormat::unescape(*raw)) : std::nullopt;
}

QString ZvConfigGroup::readEntry(const QString &key, const QString &defaultValue) const
{
    // The default stands in for a missing key only; a key with an empty value gives the empty
    // string.
    return textEntry(key).value_or(defaultValue);
}

QString ZvConfigGroup::readEntry(const QString &key, const char *defaultValue) const
{
    return readEntry(key, QString::fromUtf8(defaultValue));
}

QStringList ZvConfigGroup::readEntry(const QString &key, const QStringList &defaultValue) const
{
    const auto raw = rawEntry(key);
    // Splits the raw text, not textEntry(): once unescaped, a comma inside an item would look like
    // one between items.
    return raw ? ZvConfigFormat::splitList(*raw) : defaultValue;
}

// The writeEntry() overloads end here. `raw` must already be escaped, since it is passed on as it
// stands.
void ZvConfigGroup::writeRaw(const QString &key, QString raw, ZvConfig::WriteConfigFlags flags)
{
    if (!m_config || key.isEmpty()) {
        return;
    }
    m_config->d->change({ZvConfigPrivate::Change::SetEntry, m_path, key, std::move(raw)}, flags);
}

void ZvConfigGroup::writeEntry(const QString &key, const QString &value, ZvConfig::WriteConfigFlags flags)
{
    writeRaw(key, ZvConfigFormat::escapeValue(value), flags);
}

void ZvConfigGroup::writeEntry(const QString &key, const char *value, ZvConfig::WriteConfigFlags flags)
{
    writeEntry(key, QString::fromUtf8(value), flags);
}

void ZvConfigGroup::writeEntry(const QString &key, const QStringList &value, ZvConfig::WriteConfigFlags flags)
{
    // joinList() returns raw text, so this skips the string overload, which would escape it a
    // second time.
    writeRaw(key, ZvConfigFormat::joinList(value), flags);
}

void ZvConfigGroup::deleteEntry(const QString &key, ZvConfig::WriteConfigFlags flags)
{
    if (m_config) {
        m_config->d->change({ZvConfigPrivate::Change::RemoveEntry, m_path, key, {}}, flags);
    }
}

void ZvConfigGroup::deleteGroup(ZvConfig::WriteConfigFlags flags)
{
    if (m_config) {
        m_config->d->change({ZvConfigPrivate::Change::RemoveGroup, m_path, {}, {}}, flags);
    }
}

void ZvConfigGroup::deleteGroup(const QString &name, ZvConfig::WriteConfigFlags flags)
{
    group(name).deleteGroup(flags);
}

bool ZvConfigGroup::sync()
{
    // An invalid group reports failure here, although its writes were dropped silently.
    return m_config ? m_config->sync() : false;
}
