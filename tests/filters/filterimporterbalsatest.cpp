// The Balsa importer: filter groups of Balsa's configuration file.

#include "filters/filterimporterbalsa.h"

#include "importertestutil.h"
#include "support/repairrecorder.h"

#include "ombrel/specialmailcollections.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

// Feeds Balsa configuration groups to the importer and compares the filters and report entries
// that come out with short text forms. A group takes one of three ways: it becomes a filter, its
// name lands in the list of empty ones, or it is only reported as not imported. The folders built
// in init() back the "@" paths in the expected texts, so they must exist before an importer runs.
// Tests that work on a regular file also reopen it afterwards and compare its bytes with those it
// held before.
class FilterImporterBalsaTest : public QObject
{
    Q_OBJECT
private:
    ImporterTest::Setup mSetup;

private Q_SLOTS:
    // Qt Test calls this before each data row, not just once per test function, so every row
    // starts with folders of its own.
    void init()
    {
        // Action type 5 names no folder in the file. The trash rows can expect "@Local/Trash" only
        // because this folder is registered as the special trash collection and also entered under
        // that path.
        mSetup.start([](QHash<QString, Ombrel::Collection> &folders) {
            auto store = Ombrel::Store::instance();
            const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), u"Local"_s);
            const Ombrel::Collection trash = store->addCollection(local, u"Trash"_s);
            Ombrel::SpecialMailCollections::self()->registerCollection(Ombrel::SpecialMailCollections::Trash, trash);
            folders.insert(u"Local/Trash"_s, trash);
        });
        // A missing key would yield a default collection. Failing here keeps the test function
        // from running, instead of letting the trash rows fail with a misleading difference.
        QVERIFY(mSetup.folders.value(u"Local/Trash"_s).isValid());
    }

    void cleanup()
    {
        mSetup.stop();
    }

    void groups_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QStringList>("report");

        // The text form reads name, match mode, conditions, actions and flags. Balsa's condition
        // is not carried over, so the filter matches "every" message. That is why it must arrive
        // with "off" and be reported as disabled: switched on, it would move all mail and not just
        // that from "spam".
        QTest::newRow("move, imported disabled")
            << QByteArray("[General]\nVersion=2\n\n[filter-0]\nName=Junk\nAction-type=2\nAction-string=Home/Inbox\nCondition=OR ( STRING [From] \"spam\" )\n")
            << QStringList{u"Junk | every |  | transfer(@Home/Inbox) | in,ex,stop,off"_s} << QStringList() << QStringList{u"Junk: disabled"_s};
        QTest::newRow("copy and run")
            << QByteArray("[filter-1]\nName=Copy\nAction-type=1\nAction-string=Work/Sub\nCondition=AND\n[filter-2]\nName=Run\nAction-type=4\nAction-string=notify-send hi\n")
            << QStringList{u"Copy | every |  | copy(@Work/Sub) | in,ex,stop,off"_s, u"Run | every |  | execute(notify-send hi) | in,ex,stop,off"_s}
            << QStringList() << QStringList{u"Copy: disabled"_s, u"Run: disabled"_s};
        QTest::newRow("trash moves to the trash folder")
            << QByteArray("[filter-0]\nName=Bin\nAction-type=5\nAction-string=\n")
            << QStringList{u"Bin | every |  | transfer(@Local/Trash) | in,ex,stop,off"_s} << QStringList() << QStringList{u"Bin: disabled"_s};
        QTest::newRow("print and colour have no counterpart")
            << QByteArray("[filter-0]\nName=Print\nAction-type=3\n[filter-1]\nName=Colour\nAction-type=6\n") << QStringList() << QStringList()
            << QStringList{u"Print: not imported"_s, u"Colour: not imported"_s};
        // A group without any action counts as empty and leaves the report alone, unlike the print
        // and colour rows, whose action exists but cannot be carried over.
        QTest::newRow("no action, no sound") << QByteArray("[filter-0]\nName=Nothing\nCondition=AND\n") << QStringList() << QStringList{u"Nothing"_s}
                                             << QStringList();
        QTest::newRow("run without a command") << QByteArray("[filter-0]\nName=Run\nAction-type=4\nAction-string=\n") << QStringList() << QStringList()
                                               << QStringList{u"Run: not imported"_s};
        // The whole group name has to fit. "condition-filter-0:0" and "myfilter-3x" both contain
        // "filter-" and a digit but have text around it, while "filter-12" shows that numbering
        // need not start at 0.
        QTest::newRow("only filter-N groups are filters")
            << QByteArray("[general]\nName=g\nAction-type=2\nAction-string=Home/Inbox\n"
                          "[condition-filter-0:0]\nName=c\nAction-type=2\nAction-string=Home/Inbox\n"
                          "[myfilter-3x]\nName=m\nAction-type=2\nAction-string=Home/Inbox\n"
                          "[filter-12]\nName=Twelve\nAction-type=2\nAction-string=Home/Inbox\n")
            << QStringList{u"Twelve | every |  | transfer(@Home/Inbox) | in,ex,stop,off"_s} << QStringList() << QStringList{u"Twelve: disabled"_s};
        QTest::newRow("unknown action type") << QByteArray("[filter-0]\nName=Odd\nAction-type=77\n") << QStringList() << QStringList()
                                             << QStringList{u"Odd: not imported"_s};
        // Digits alone could be mistaken for a folder's number. The expected result has no
        // transfer at all, so the filter cannot end up pointing at an unrelated folder.
        QTest::newRow("folder of digits is a path")
            << QByteArray("[filter-0]\nName=Year\nAction-type=2\nAction-string=2023\n") << QStringList() << QStringList()
            << QStringList{u"Year: not imported"_s};
    }

    void groups()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, empty);
        QFETCH(QStringList, report);

        RepairRecorder repair;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(u"config"_s));
        QVERIFY(ImporterTest::writeAndOpen(file, config));

        const FilterImporterBalsa importer(&file);
        ImporterTest::compareImport(importer, mSetup.folders, filters, report, empty);

        // Reading leaves the file as it was, and nothing beside it.
        file.close();
        // Reopening puts the read position back at the start, otherwise readAll() would miss what
        // the importer had already consumed.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), config);
        // Hidden entries are listed too, so that a leftover lock or backup file starting with a
        // dot would make the comparison fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"config"_s});
    }

    void realFile()
    {
        RepairRecorder repair;
        const QString path = QFINDTESTDATA("data/importers/balsa-config");
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // Read before the importer sees the file, because this is the test data itself and not a
        // temporary copy.
        const QByteArray bytes = before.readAll();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const FilterImporterBalsa importer(&file);
        ImporterTest::compareImport(importer, mSetup.folders,
                                    {u"Spam | every |  | transfer(@Home/Inbox/Sub) | in,ex,stop,off"_s,
                                     u"Trash adverts | every |  | transfer(@Local/Trash) | in,ex,stop,off"_s},
                                    {u"Spam: disabled"_s, u"Trash adverts: disabled"_s, u"Print invoices: not imported"_s});
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void soundComesFirst()
    {
        RepairRecorder repair;
        QTemporaryDir dir;
        // The running test program serves as the sound file, since its path exists on whatever
        // machine the test runs.
        const QString sound = QCoreApplication::applicationFilePath();
        QFile file(dir.filePath(u"config"_s));
        QVERIFY(ImporterTest::writeAndOpen(file, "[filter-0]\nName=Ring\nSound=" + sound.toUtf8() + "\nAction-type=2\nAction-string=Home/Inbox\n"));
        const FilterImporterBalsa importer(&file);
        ImporterTest::compareImport(importer, mSetup.folders, {u"Ring | every |  | play sound("_s + sound + u"); transfer(@Home/Inbox) | in,ex,stop,off"_s},
                                    {u"Ring: disabled"_s});
    }

    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("filters");

        QTest::newRow("thousands of filters") << [] {
            // The lambda is called on the spot to build the row. All 3000 groups must come back as
            // filters, so no limit may cut in below that.
            QByteArray bytes;
            for (int i = 0; i < 3000; ++i) {
                bytes += "[filter-" + QByteArray::number(i) + "]\nName=f" + QByteArray::number(i) + "\nAction-type=5\n";
            }
            return bytes;
        }() << 3000;
        QTest::newRow("truncated") << QByteArray("[filter-0]\nName=a\nAction-ty") << 0;
        // The byte e9 followed by a line break is not valid UTF-8. The filter must survive that;
        // only the count is compared, not how the name reads.
        QTest::newRow("wrong encoding") << QByteArray("[filter-0]\nName=caf\xe9\nAction-type=5\n") << 1;
        // The length is given because the data starts with a zero byte, where a plain C string
        // would already end and leave an empty file.
        QTest::newRow("binary") << QByteArray("\0[filter-0\xff]\n\0=\0\n", 16) << 0;
        QTest::newRow("too large") << QByteArray(FilterImporterAbstract::maximumFileSize() + 1, '#') << 0;
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, filters);
        RepairRecorder repair;
        QTemporaryDir dir;
        QFile file(dir.filePath(u"config"_s));
        QVERIFY(ImporterTest::writeAndOpen(file, bytes));
        const FilterImporterBalsa importer(&file);
        const ImporterTest::Imported imported(importer.importFilter());
        QCOMPARE(imported.filters.size(), filters);
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void deviceIsNoConfiguration()
    {
        // This device opens like a file but never reaches an end, so an importer that read until
        // the end would hang here.
        QFile file(u"/dev/zero"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const FilterImporterBalsa importer(&file);
        QVERIFY(importer.importFilter().isEmpty());
        QCOMPARE(ImporterTest::outcomes(importer), QStringList{u"file: not imported"_s});
    }

    void defaultPath()
    {
        QCOMPARE(FilterImporterBalsa::defaultFiltersSettingsPath(), QDir::homePath() + u"/.balsa/config"_s);
    }
};

// Also creates the application object, which applicationFilePath() in soundComesFirst() needs.
QTEST_MAIN(FilterImporterBalsaTest)
#include "filterimporterbalsatest.moc"
