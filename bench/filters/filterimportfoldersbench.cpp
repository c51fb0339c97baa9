// What a user with a large account waits for when bringing 1,600 filters
// over from Thunderbird, at 500, 2,000, 8,000 and 32,000 folders (four
// accounts; half of each account's folders flat below it, half in chains
// six deep; 45-character names). Each filter has one condition and moves
// its mail into a folder given by its URL, as the program writes it; one
// filter in eight names a folder that is gone, so that its path is also
// looked up by the folder's name. The step is the import alone (the file
// read, the filters built, every folder found), in processor time, the
// shortest of three runs.
//
//   build-rel/bench/filters/filterimportfoldersbench [--sizes=500,2000] [--max=8000]

#include "filters/filterimporterthunderbird.h"
#include "filters/mailfilter.h"

#include "ombrel/store.h"

#include "support/scalingtable.h"
#include "support/testhost.h"

#include <QUrl>

#include <memory>

using namespace Travik;
using TravikBench::milliseconds;

namespace
{
constexpr int FilterCount = 1600;

QString folderName(int account, int number)
{
    return QStringLiteral("lists.project-%1-%2.example.org archive")
        .arg(account)
        .arg(number, 6, 10, QLatin1Char('0'))
        .leftJustified(45, QLatin1Char('.'), true);
}

QString accountName(int account)
{
    return QStringLiteral("Account %1 on a large server").arg(account);
}

// Seeds the tree and returns the paths of its folders below the accounts
// ("Account 0 on a large server/lists…/lists…").
QStringList seed(int folders)
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    QStringList paths;
    const int perAccount = folders / 4;
    for (int account = 0; account < 4; ++account) {
        const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_imap_resource_%1").arg(account), accountName(account));
        int number = 0;
        for (; number < perAccount / 2; ++number) {
            store->addCollection(top, folderName(account, number));
            paths.append(accountName(account) + QLatin1Char('/') + folderName(account, number));
        }
        while (number < perAccount) {
            Ombrel::Collection parent = top;
            QString path = accountName(account);
            for (int depth = 0; depth < 6 && number < perAccount; ++depth, ++number) {
                parent = store->addCollection(parent, folderName(account, number));
                path += QLatin1Char('/') + folderName(account, number);
                paths.append(path);
            }
        }
    }
    return paths;
}

// The filter file: filter i moves into the folder of every (paths / 1600)th
// path, spread over the whole tree.
QString rules(const QStringList &paths)
{
    QString text = QStringLiteral("version=\"9\"\nlogging=\"no\"\n");
    for (int i = 0; i < FilterCount; ++i) {
        const QString path = i % 8 == 7 ? QStringLiteral("Old account/Gone %1").arg(i) : paths.at(qsizetype(i) * paths.size() / FilterCount);
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString url = QStringLiteral("mailbox://nobody@") + QString::fromLatin1(QUrl::toPercentEncoding(path.left(slash))) + QLatin1Char('/')
            + QString::fromLatin1(QUrl::toPercentEncoding(path.mid(slash + 1), "/"));
        text += QStringLiteral("name=\"Filter %1\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"Move to folder\"\nactionValue=\"%2\"\n"
                               "condition=\"AND (subject,contains,word%1)\"\n")
                    .arg(i)
                    .arg(url);
    }
    return text;
}

void run(TravikBench::ScalingTable &table, int sizeIndex, int folders)
{
    const QString file = rules(seed(folders));
    auto host = std::make_unique<TravikTest::TestHost>();
    qsizetype imported = 0;
    table.record(QStringLiteral("import 1600 filters"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     QList<MailFilter *> filters;
                     const double ms = milliseconds([&] {
                         const FilterImporterThunderbird importer(file, false);
                         filters = importer.importFilter();
                     });
                     imported = filters.size();
                     qDeleteAll(filters);
                     return ms;
                 }));
    if (imported != FilterCount) {
        qFatal("imported %d filters, not %d", int(imported), FilterCount);
    }
}
}

int main(int argc, char **argv)
{
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Thunderbird import"), QStringLiteral("folders"), {500, 2000, 8000, 32000}, run);
}
