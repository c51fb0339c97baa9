// How the storage layer and the folder jobs scale with the size of one
// folder, as a user with a large folder meets them:
// - seeding: a host filling the store with the folder's messages one by one;
// - backup: the folder written into a tar archive, message by message;
// - expiry: three messages in four old enough to go, deleted in batches.
// Each size runs in a child process of its own, so that the peak memory of
// a step is not hidden by a larger size before it: for backup and expiry the
// table gives the growth of the resident size at the step's peak over what
// was resident before it (the seeded store). Sizes are 4 apart, so the
// growth columns read ×4 for linear, ×16 for quadratic; memory that does not
// grow with the folder stays near ×1. Times are processor time of the
// child.
//
//   build/bench/folders/storescalingbench [--sizes=2500,10000,40000,160000]

#include "folders/backupjob.h"
#include "folders/expirecollectionattribute.h"
#include "folders/expirejob.h"

#include "ombrel/messageflags.h"
#include "ombrel/store.h"

#include "support/scalingtable.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstring>

using namespace Travik;
using TravikBench::milliseconds;
using TravikBench::peakGrowthKiB;

namespace
{
constexpr qint64 Day = 86400;

// A message of about 1.6 KB: a few relay lines, the usual headers and a
// body of plain text. Three in four are dated 30 days back, the others
// yesterday.
QByteArray generatedMessage(int index)
{
    const qint64 daysAgo = index % 4 == 3 ? 1 : 30;
    const QByteArray date =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - daysAgo * Day, Qt::UTC).toString(Qt::RFC2822Date).toLatin1();
    const QByteArray n = QByteArray::number(index);
    QByteArray raw;
    for (int hop = 0; hop < 3; ++hop) {
        raw += "Received: from relay" + QByteArray::number(hop) + ".example.net (relay.example.net [192.0.2." + QByteArray::number(hop + 1)
            + "])\n\tby mx.example.org with ESMTPS id " + n + "\n\tfor <reader@example.org>; " + date + '\n';
    }
    raw += "From: \"Sender " + n + "\" <sender" + n + "@example.com>\nTo: reader@example.org\nSubject: Weekly report number " + n
        + "\nDate: " + date + "\nMessage-ID: <" + n + ".bench@example.com>\nMIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n\n";
    for (int line = 0; line < 14; ++line) {
        raw += "Please find the summary of the meeting and the updated schedule for the release below.\n";
    }
    return raw;
}

// Runs an object that deletes itself when done until it is gone.
template<typename Job>
void runUntilGone(Job *job)
{
    QPointer<Job> guard(job);
    QEventLoop loop;
    QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    job->start();
    if (guard) {
        loop.exec();
    }
}

// One size, in this process: prints "result <seed ms> <backup ms> <backup
// KiB> <expiry ms> <expiry KiB> <left>".
int runOneSize(int size)
{
    Ombrel::Store *store = Ombrel::Store::instance();
    const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Mail"));
    Ombrel::Collection folder;
    folder.setParentCollection(top);
    folder.setName(QStringLiteral("Inbox"));
    auto *expiry = folder.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing);
    expiry->setAutoExpire(true);
    expiry->setReadExpireUnits(ExpireCollectionAttribute::UnitsDays);
    expiry->setReadExpireAge(7);
    expiry->setUnreadExpireUnits(ExpireCollectionAttribute::UnitsDays);
    expiry->setUnreadExpireAge(7);
    expiry->setExpireAction(ExpireCollectionAttribute::ActionDelete);
    const Ombrel::Collection inbox = store->addCollection(folder);

    const double seedMs = milliseconds([&] {
        for (int i = 0; i < size; ++i) {
            store->addItem(inbox, generatedMessage(i), i % 2 ? Ombrel::Item::Flags{Ombrel::MessageFlags::Seen} : Ombrel::Item::Flags{});
        }
    });

    QTemporaryDir dir;
    double backupMs = 0;
    const qint64 backupKiB = peakGrowthKiB([&] {
        backupMs = milliseconds([&] {
            auto *backup = new BackupJob;
            backup->setRootFolder(inbox);
            backup->setSaveLocation(QUrl::fromLocalFile(dir.filePath(QStringLiteral("backup.tar"))));
            backup->setArchiveType(BackupJob::TarArchive);
            backup->setDisplayMessageBox(false);
            runUntilGone(backup);
        });
    });

    double expiryMs = 0;
    const qint64 expiryKiB = peakGrowthKiB([&] {
        expiryMs = milliseconds([&] {
            runUntilGone(new ExpireJob(inbox, true));
        });
    });
    std::printf("result %f %f %lld %f %lld %lld\n", seedMs, backupMs, qint64(backupKiB), expiryMs, qint64(expiryKiB),
                qint64(store->statistics(inbox.id()).count()));
    return 0;
}
}

int main(int argc, char **argv)
{
    int oneSize = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--one=", 6) == 0) {
            oneSize = std::atoi(argv[i] + 6);
        }
    }
    const auto home = TravikBench::privateHome();
    QApplication app(argc, argv);
    if (oneSize > 0) {
        return runOneSize(oneSize);
    }

    const QList<int> sizes = TravikBench::sizesFromArguments(app.arguments(), {2500, 10000, 40000, 160000});
    // Each row's name and unit, in the order of the child's result.
    const QList<std::pair<QString, QString>> rows{{QStringLiteral("store seeding"), QStringLiteral("ms")},
                                                  {QStringLiteral("backup"), QStringLiteral("ms")},
                                                  {QStringLiteral("backup peak memory"), QStringLiteral("KiB")},
                                                  {QStringLiteral("expiry"), QStringLiteral("ms")},
                                                  {QStringLiteral("expiry peak memory"), QStringLiteral("KiB")}};
    TravikBench::ScalingTable table(QStringLiteral("Store"), QStringLiteral("messages"), sizes);
    for (int sizeIndex = 0; sizeIndex < sizes.size(); ++sizeIndex) {
        const int size = sizes.at(sizeIndex);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one=%1").arg(size)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "the run of %d messages failed\n", size);
            return 1;
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
        if (fields.size() != 7 || fields.at(0) != "result") {
            std::fprintf(stderr, "the run of %d messages printed no result\n", size);
            return 1;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            table.record(rows.at(i).first, sizeIndex, fields.at(i + 1).toDouble(), rows.at(i).second);
        }
        const qint64 left = fields.at(6).toLongLong();
        if (left != size / 4) {
            std::fprintf(stderr, "expiry left %lld of %d messages instead of %d\n", left, size, size / 4);
        }
    }
    table.print();
    return 0;
}
