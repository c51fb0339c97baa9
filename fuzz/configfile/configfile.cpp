// Configuration files as found on disk: read, every group, key and value
// taken out through the public interface, written into a new file and read
// again.
//
// Property: the new file reads back with the same groups (nested ones
// included), keys and values, in the same order.

#include "fuzzcheck.h"
#include "zvconfig/zvconfig.h"

#include <QFile>
#include <QStringList>

namespace
{
// Bounds for hostile files: nesting and the number of entries taken out.
constexpr int MaxDepth = 16;
constexpr int MaxEntries = 2000;

struct Entry {
    QStringList path;
    QString key;
    QString value;
    bool operator==(const Entry &other) const = default;
};

// Found by the checks' output through argument-dependent lookup.
QByteArray show(const Entry &entry)
{
    return FuzzCheck::show(entry.path) + ' ' + FuzzCheck::show(entry.key) + '=' + FuzzCheck::show(entry.value);
}

void collect(const ZvConfigGroup &group, const QStringList &path, int depth, QList<Entry> &out)
{
    if (depth > MaxDepth) {
        return;
    }
    for (const QString &key : group.keyList()) {
        if (out.size() >= MaxEntries) {
            return;
        }
        out.append({path, key, group.readEntry(key, QString())});
    }
    for (const QString &name : group.groupList()) {
        collect(group.group(name), path + QStringList{name}, depth + 1, out);
    }
}

QList<Entry> snapshot(ZvConfig &config)
{
    QList<Entry> out;
    for (const QString &key : config.group(QString()).keyList()) {
        out.append({QStringList(), key, config.group(QString()).readEntry(key, QString())});
    }
    for (const QString &name : config.groupList()) {
        collect(config.group(name), QStringList{name}, 1, out);
    }
    return out;
}

QString workFolder()
{
    static const QString folder = FuzzCheck::workFolder("configfile");
    return folder;
}
}


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Warnings about broken lines would only slow the run down.
    static const auto previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    Q_UNUSED(previousHandler);
    const QString input = workFolder() + QStringLiteral("/input");
    const QString output = workFolder() + QStringLiteral("/output");
    if (!FuzzCheck::writeFile(input, FuzzCheck::bytes(data, size))) {
        return 0;
    }
    QFile::remove(output);

    QList<Entry> read;
    {
        ZvConfig config(input, ZvConfig::SimpleConfig);
        read = snapshot(config);
    }
    {
        ZvConfig config(output, ZvConfig::SimpleConfig);
        for (const Entry &entry : std::as_const(read)) {
            ZvConfigGroup group = config.group(entry.path.value(0));
            for (qsizetype i = 1; i < entry.path.size(); ++i) {
                group = group.group(entry.path.at(i));
            }
            group.writeEntry(entry.key, entry.value);
        }
        FUZZ_CHECK(config.sync(), "the new file is written");
    }
    ZvConfig config(output, ZvConfig::SimpleConfig);
    FUZZ_CHECK_EQUAL(snapshot(config), read, "the new file reads back the same entries");
    return 0;
}
