#pragma once

#include "zvconfig/zvconfig_export.h"

// One group of keys in a configuration (see zvconfig.h for the file format).
//
// A group made from a ZvSharedConfig keeps that configuration alive; a group
// made from a plain ZvConfig needs the configuration to outlive it. Groups can
// be nested (group("Sub")). Reading a key that is missing, or whose text does
// not convert to the asked type, gives the caller's default.

#include "zvconfig/zvconfig.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>

namespace ZvConfigConversion
{
// Text form of single values; nullopt when the text does not convert.
template<typename T>
struct Converter;

#define ZVCONFIG_DECLARE_CONVERTER(Type)                                                                               \
    template<>                                                                                                         \
    struct ZVCONFIG_EXPORT Converter<Type> {                                                                           \
        static QString toText(const Type &value);                                                                      \
        static std::optional<Type> fromText(const QString &text);                                                      \
    };
ZVCONFIG_DECLARE_CONVERTER(bool)
ZVCONFIG_DECLARE_CONVERTER(int)
ZVCONFIG_DECLARE_CONVERTER(uint)
ZVCONFIG_DECLARE_CONVERTER(long)
ZVCONFIG_DECLARE_CONVERTER(unsigned long)
ZVCONFIG_DECLARE_CONVERTER(qint64)
ZVCONFIG_DECLARE_CONVERTER(quint64)
ZVCONFIG_DECLARE_CONVERTER(double)
ZVCONFIG_DECLARE_CONVERTER(float)
ZVCONFIG_DECLARE_CONVERTER(QByteArray)
ZVCONFIG_DECLARE_CONVERTER(QSize)
ZVCONFIG_DECLARE_CONVERTER(QPoint)
ZVCONFIG_DECLARE_CONVERTER(QRect)
ZVCONFIG_DECLARE_CONVERTER(QColor)
ZVCONFIG_DECLARE_CONVERTER(QFont)
ZVCONFIG_DECLARE_CONVERTER(QDateTime)
ZVCONFIG_DECLARE_CONVERTER(QList<int>)
#undef ZVCONFIG_DECLARE_CONVERTER
}

class ZVCONFIG_EXPORT ZvConfigGroup
{
public:
    // An invalid group: reads give defaults, writes are ignored.
    ZvConfigGroup();
    ZvConfigGroup(ZvConfig *config, const QString &name);
    ZvConfigGroup(const ZvSharedConfig::Ptr &config, const QString &name);
    // A subgroup of `parent`.
    ZvConfigGroup(const ZvConfigGroup &parent, const QString &name);

    bool isValid() const;
    // The last component of the name.
    QString name() const;
    // The group holds at least one key (also in a subgroup).
    bool exists() const;
    ZvConfig *config() const;

    ZvConfigGroup group(const QString &name) const;
    bool hasGroup(const QString &name) const;
    // Direct subgroups that hold at least one key.
    QStringList groupList() const;
    // Keys in file order.
    QStringList keyList() const;
    // Every key with its value read as a string.
    QMap<QString, QString> entryMap() const;
    bool hasKey(const QString &key) const;

    bool isImmutable() const;
    bool isEntryImmutable(const QString &key) const;

    QString readEntry(const QString &key, const QString &defaultValue = QString()) const;
    QString readEntry(const QString &key, const char *defaultValue) const;
    QStringList readEntry(const QString &key, const QStringList &defaultValue) const;
    template<typename T>
        requires(!std::is_array_v<T>)
    T readEntry(const QString &key, const T &defaultValue) const;

    void writeEntry(const QString &key, const QString &value, ZvConfig::WriteConfigFlags flags = ZvConfig::Normal);
    void writeEntry(const QString &key, const char *value, ZvConfig::WriteConfigFlags flags = ZvConfig::Normal);
    void writeEntry(const QString &key, const QStringList &value, ZvConfig::WriteConfigFlags flags = ZvConfig::Normal);
    template<typename T>
        requires(!std::is_array_v<T>)
    void writeEntry(const QString &key, const T &value, ZvConfig::WriteConfigFlags flags = ZvConfig::Normal);

    void deleteEntry(const QString &key, ZvConfig::WriteConfigFlags flags = ZvConfig::Normal);
    // Deletes this group with its keys and subgroups.
    void deleteGroup(ZvConfig::WriteConfigFlags flags = ZvConfig::Normal);
    void deleteGroup(const QString &name, ZvConfig::WriteConfigFlags flags = ZvConfig::Normal);

    // Syncs the whole configuration.
    bool sync();

private:
    // The value as written in the file (escaped), or nullopt when missing.
    std::optional<QString> rawEntry(const QString &key) const;
    // The value read as a string, or nullopt when missing.
    std::optional<QString> textEntry(const QString &key) const;
    void writeRaw(const QString &key, QString raw, ZvConfig::WriteConfigFlags flags);

    std::shared_ptr<ZvConfig> m_owner; // keeps a shared configuration alive
    ZvConfig *m_config = nullptr;
    QString m_path; // the full internal name
};

template<typename T>
    requires(!std::is_array_v<T>)
T ZvConfigGroup::readEntry(const QString &key, const T &defaultValue) const
{
    const std::optional<QString> text = textEntry(key);
    if (!text) {
        return defaultValue;
    }
    if constexpr (std::is_enum_v<T>) {
        const auto value = ZvConfigConversion::Converter<int>::fromText(*text);
        return value ? static_cast<T>(*value) : defaultValue;
    } else {
        const auto value = ZvConfigConversion::Converter<T>::fromText(*text);
        return value ? *value : defaultValue;
    }
}

template<typename T>
    requires(!std::is_array_v<T>)
void ZvConfigGroup::writeEntry(const QString &key, const T &value, ZvConfig::WriteConfigFlags flags)
{
    if constexpr (std::is_enum_v<T>) {
        writeEntry(key, ZvConfigConversion::Converter<int>::toText(static_cast<int>(value)), flags);
    } else {
        writeEntry(key, ZvConfigConversion::Converter<T>::toText(value), flags);
    }
}
