#pragma once

// What the harnesses share: a property check that stops the run with the
// input's failure (libFuzzer keeps the input as a crash file), and bytes
// turned into Qt types.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

// A stream form with null strings written as empty ones: a missing key reads
// as a null text and the same key written empty reads as an empty one, which
// mean the same. (The stream writes a null string's length as 0xffffffff; an
// int of -1 at the same place on both sides is changed alike.)
inline QByteArray nullsAsEmpty(QByteArray stream)
{
    return stream.replace(QByteArrayView("\xff\xff\xff\xff", 4), QByteArrayView("\0\0\0\0", 4));
}

// A folder of this process for the files a harness writes (in memory where
// /dev/shm exists: file systems are the slow part of those harnesses).
inline QString workFolder(const char *harness)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path = base + QStringLiteral("/travik-fuzz-") + QString::fromLatin1(harness) + u'-' + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(path);
    return path;
}

// The whole file, or nothing when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file by the bytes; false when it cannot be written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The application object that library code expects, made once; messages are
// dropped (they would only slow the run down).
inline void startApplication(const char *harness)
{
    static int argc = 1;
    static QByteArray name(harness);
    static char *argv[] = {name.data(), nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
}
