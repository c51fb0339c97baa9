#pragma once

// What the harnesses share: a property check that stops the run with the
// input's failure (libFuzzer keeps the input as a crash file), and bytes
// turned into Qt types.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", what, __FILE__, __LINE__);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// Shows two differing values before the check stops the run.
#define FUZZ_CHECK_EQUAL(actual, expected, what)                                                                       \
    do {                                                                                                               \
        if (!((actual) == (expected))) {                                                                               \
            std::fprintf(stderr, "actual:   %s\nexpected: %s\n", FuzzCheck::show(actual).constData(),                  \
                         FuzzCheck::show(expected).constData());                                                       \
        }                                                                                                              \
        FUZZ_CHECK((actual) == (expected), what);                                                                      \
    } while (false)

namespace FuzzCheck
{
inline QByteArray show(const QByteArray &bytes)
{
    return bytes.toPercentEncoding(" <>\"@,;:()[]=?/.-_");
}
inline QByteArray show(const QString &text)
{
    return show(text.toUtf8());
}
template<typename List>
QByteArray show(const List &list)
{
    QByteArray out = "[";
    for (const auto &item : list) {
        out += show(item) + " | ";
    }
    return out + "]";
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
}
