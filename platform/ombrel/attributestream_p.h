#pragma once

#include "ombrel/attribute.h"

#include <QDataStream>
#include <QIODevice>

#include <tuple>

namespace Ombrel
{
namespace StreamHelpers
{
// Writes the values into a versioned data stream.
template<typename... Values>
QByteArray streamOut(const Values &...values)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    (stream << ... << values);
    return data;
}

// Reads the values back; returns false (values unspecified) for damaged data.
template<typename... Values>
bool streamIn(const QByteArray &data, Values &...values)
{
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_0);
    (stream >> ... >> values);
    return stream.status() == QDataStream::Ok;
}

// Reads into copies first so that damaged data leaves the fields as they were.
template<typename... Values>
void streamInto(const QByteArray &data, Values &...fields)
{
    std::tuple<Values...> copies{fields...};
    const bool ok = std::apply(
        [&data](auto &...values) {
            return streamIn(data, values...);
        },
        copies);
    if (ok) {
        std::tie(fields...) = copies;
    }
}
} // namespace StreamHelpers

// Fills the factory with the attribute types this library defines.
void addStandardAttributePrototypes(std::map<QByteArray, std::unique_ptr<Attribute>> &prototypes);
} // namespace Ombrel
