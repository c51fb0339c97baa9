// Saving the filters after another writer changed the filter agent's file
// since the filter manager read it: the saved file holds the saved filters
// and nothing of the filters that stood there, keeps the other writer's
// settings beside them, and reads back as the saved list, whichever way the
// file was changed, whether the manager or the filter dialog saves.

#include "filtereditor/qyfilterdialog.h"
#include "filtereditor/qyfilterlistbox.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"
#include "filters/mailfilter.h"
#include "filtereditortestutil.h"
#include "support/messageboxrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"
#include "testfilteragent.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using namespace FilterEditorTest;

namespace
{
// Filters of the given names, each with one rule and one status action;
// `extra` is added to every filter group (keys a saved filter may not set).
QByteArray namedFilters(const QStringList &names, const QByteArray &extra = {}, int count = -1)
{
    // A negative count means "as many as there are names". A larger one makes the header promise
    // groups that are not there: two names with count 5 write filters=5 but only groups 0 and 1.
    QByteArray bytes = "[General]\nfilters=" + QByteArray::number(count < 0 ? names.size() : count) + "\n";
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        // The identifier is the name plus "id", so A gets Aid, and the searched text is the
        // group's index. `extra` comes last and lands inside this group, so it must bring its own
        // closing newline or the next group header would join its last line.
        bytes += "[Filter #" + n + "]\nname=" + names.at(i).toUtf8() + "\nidentifier=" + names.at(i).toUtf8()
            + "id\nAutomaticName=false\nrules=1\nfieldA=Subject\nfuncA=contains\ncontentsA=" + n
            + "\nactions=1\naction-name-0=set status\naction-args-0=R\n" + extra;
    }
    return bytes;
}

// What the manager read.
QByteArray readFile()
{
    return namedFilters({u"A"_s, u"B"_s, u"C"_s});
}

// How the other writer puts its file in place.
enum class Way { Untouched, RenamedOver, WrittenInPlace, Removed };

// One way the file can change under the manager: the label used in the row's name, how the change
// is made, and the new content. The bytes stay empty for Untouched and Removed, where nothing is
// written.
struct OtherWriter {
    const char *name;
    Way way;
    QByteArray bytes;
};

QList<OtherWriter> otherWriters()
{
    const QStringList four = {u"W"_s, u"X"_s, u"Y"_s, u"Z"_s};
    // The rows differ in what could give the change away. Q, R and S take exactly as many bytes as
    // A, B and C, so the file's size stays the same; "truncated" leaves an empty file where
    // "removed" leaves none. The replace call relies on the header reading filters=1 for a single
    // name, and puts last-run into the General group next to the count.
    return {
        {"nobody", Way::Untouched, {}},
        {"renamed over, more filters", Way::RenamedOver, namedFilters(four)},
        {"renamed over, fewer filters", Way::RenamedOver, namedFilters({u"X"_s})},
        {"renamed over, keys the saved filters leave out", Way::RenamedOver,
         namedFilters(four, "Icon=mail-mark-junk\nShortcut=Ctrl+Shift+Z\nConfigureShortcut=true\naccounts-set=imap0\nx-other=1\n")},
        {"renamed over, the same bytes", Way::RenamedOver, readFile()},
        {"renamed over, the agent's own settings beside", Way::RenamedOver,
         "[Agent]\nverbose=true\n" + namedFilters({u"X"_s}).replace("filters=1\n", "filters=1\nlast-run=42\n")},
        {"renamed over, groups named like filter groups", Way::RenamedOver,
         namedFilters(four) + "[Old Filter #7]\nname=old\n[Filter #]\nkept=yes\n[Filter #12]\nname=beyond\n"},
        {"removed", Way::Removed, {}},
        {"truncated", Way::WrittenInPlace, {}},
        {"rewritten in place, same length", Way::WrittenInPlace, namedFilters({u"Q"_s, u"R"_s, u"S"_s})},
        {"rewritten in place, count beyond the groups", Way::WrittenInPlace, namedFilters({u"X"_s, u"Y"_s}, {}, 5)},
    };
}

void actAsOtherWriter(Way way, const QByteArray &bytes)
{
    const QString path = agentFilePath();
    switch (way) {
    case Way::Untouched:
        return;
    case Way::RenamedOver: {
        // The temporary file sits in the same directory, so the rename stays on one file system
        // and swaps the new file in as a whole under the old name.
        const QString temporary = path + u".other"_s;
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the buffered bytes, so the file is complete before it takes over the
        // real name.
        file.close();
        QCOMPARE(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
        return;
    }
    case Way::WrittenInPlace:
        // Truncates and refills the existing file, so the path keeps naming the same file, unlike
        // after a rename.
        writeAgentFile(bytes);
        return;
    case Way::Removed:
        QVERIFY(QFile::remove(path));
        return;
    }
}

QStringList names(const QList<MailFilter *> &filters)
{
    QStringList result;
    for (const MailFilter *filter : filters) {
        result.append(filter->name());
    }
    return result;
}

// Finds a button of the filter list by its exact tool tip, the only thing told apart here; null
// when none matches. The callers click the result at once, so their text must match the tool tip.
QPushButton *listButton(QyFilterDialog &dialog, const QString &toolTip)
{
    const auto buttons = dialog.findChild<QyFilterListBox *>()->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->toolTip() == toolTip) {
            return button;
        }
    }
    return nullptr;
}
}

// Each row runs the same course: the manager reads A, B and C, the other writer changes the file,
// a save follows, and the result is checked twice, by the names read back and byte for byte
// against expectedFile. The agent and the temporary directory last for the whole run, while the
// host is made anew for each row.
class FilterFileOtherWriterTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestFilterAgent> mAgent;
    std::unique_ptr<TravikTest::TestHost> mHost;
    QTemporaryDir mDir;

    // Crosses the eleven writers with the given saves: four saves make 44 rows, three make 33. The
    // way travels as an int and is cast back in the test.
    static void addRows(const QStringList &saves)
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<QString>("save");
        for (const OtherWriter &writer : otherWriters()) {
            for (const QString &save : saves) {
                QTest::addRow("%s, %s", writer.name, qPrintable(save)) << int(writer.way) << writer.bytes << save;
            }
        }
    }

    // The file that saving the manager's filters into the other writer's
    // file, opened afresh, gives.
    QByteArray expectedFile(Way way, const QByteArray &other)
    {
        // Call this after the save under test, since it writes whatever list the manager holds at
        // that moment.
        const QString path = mDir.filePath(u"expected"_s);
        // The directory is shared by all rows, so the previous row's result must go first; for
        // Removed the config then starts from no file at all.
        QFile::remove(path);
        if (way != Way::Removed) {
            // The block's end closes the file, so its content is on disk before the config opens
            // the same path.
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(way == Way::Untouched ? readFile() : other);
        }
        FilterImporterExporter::writeFiltersToConfig(FilterManager::instance()->filters(), ZvSharedConfig::openConfig(path), false);
        QFile written(path);
        written.open(QIODevice::ReadOnly);
        return written.readAll();
    }

    static QStringList freshlyRead()
    {
        QStringList dropped;
        const QList<MailFilter *> filters = FilterImporterExporter::readFiltersFromConfig(ZvSharedConfig::openConfig(agentFilePath()), false, dropped);
        // The names are copied out before the filters, which belong to this function, are deleted.
        const QStringList result = names(filters);
        qDeleteAll(filters);
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mAgent = std::make_unique<TestFilterAgent>();
        QVERIFY(mAgent->isRegistered());
        QVERIFY(mDir.isValid());
    }

    void init()
    {
        Ombrel::Store::instance()->reset();
        mHost = std::make_unique<TravikTest::TestHost>();
        // The file must be in place before the row first calls loadedManager, which waits for the
        // manager to read it.
        writeAgentFile(readFile());
    }

    void cleanup()
    {
        // A row that fails midway leaves its dialog open, so dialogs go first, while the manager
        // and the host still exist.
        deleteFilterDialogs();
        resetFilterManagerForTests();
        mHost.reset();
    }

    void managerSaves_data()
    {
        addRows({u"the same filters"_s, u"one appended"_s, u"the first removed"_s, u"all removed"_s});
    }

    void managerSaves()
    {
        QFETCH(int, way);
        QFETCH(QByteArray, other);
        QFETCH(QString, save);
        FilterManager *manager = loadedManager();
        // Confirms that the manager holds the old list before the file changes; otherwise the row
        // would not test a stale manager.
        QCOMPARE(names(manager->filters()), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        actAsOtherWriter(Way(way), other);

        QStringList expected;
        if (save == u"the same filters"_s) {
            QList<MailFilter *> copies;
            for (const MailFilter *filter : manager->filters()) {
                copies.append(new MailFilter(*filter));
            }
            manager->setFilters(copies);
            expected = QStringList{u"A"_s, u"B"_s, u"C"_s};
        } else if (save == u"one appended"_s) {
            auto *added = new MailFilter;
            added->pattern()->setName(u"N"_s);
            added->setAutoNaming(false);
            added->actions()->append(newAction(u"set status"_s, u"R"_s));
            manager->appendFilters({added}, false);
            expected = QStringList{u"A"_s, u"B"_s, u"C"_s, u"N"_s};
        } else if (save == u"the first removed"_s) {
            // Takes ownership of the filter, which must outlive the removeFilter call and is
            // deleted at the end of this branch.
            const std::unique_ptr<MailFilter> removed(manager->filters().constFirst());
            manager->removeFilter(removed.get());
            expected = QStringList{u"B"_s, u"C"_s};
        } else {
            // The expected list stays empty here.
            manager->setFilters({});
        }

        // With "renamed over, fewer filters" and the first removed, this must give B and C, with
        // no trace of the other writer's X.
        QCOMPARE(freshlyRead(), expected);
        QCOMPARE(agentFile(), expectedFile(Way(way), other));
    }

    void dialogSaves_data()
    {
        addRows({u"the first disabled"_s, u"the first copied"_s, u"the last deleted"_s});
    }

    void dialogSaves()
    {
        QFETCH(int, way);
        QFETCH(QByteArray, other);
        QFETCH(QString, save);
        loadedManager();
        // The guarded pointer turns null once the dialog is deleted, which is how the row learns
        // that it has closed.
        QPointer<QyFilterDialog> dialog = new QyFilterDialog({}, nullptr, false);
        dialog->show();
        QListWidget *list = dialog->findChild<QyFilterListBox *>()->listWidget();
        QCOMPARE(list->count(), 3);
        actAsOtherWriter(Way(way), other);

        MessageBoxRecorder boxes({ZvMessageBox::PrimaryAction});
        QStringList expected;
        if (save == u"the first disabled"_s) {
            list->item(0)->setCheckState(Qt::Unchecked);
            expected = QStringList{u"A"_s, u"B"_s, u"C"_s};
        } else if (save == u"the first copied"_s) {
            list->setCurrentRow(0);
            listButton(*dialog, u"Copy"_s)->click();
            // The copy keeps the name and stands beside its original, hence A twice.
            expected = QStringList{u"A"_s, u"A"_s, u"B"_s, u"C"_s};
        } else {
            list->setCurrentRow(2);
            listButton(*dialog, u"Delete"_s)->click();
            expected = QStringList{u"A"_s, u"B"_s};
        }
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // Runs the event loop until the dialog is gone, so the checks below see the state after it
        // has closed.
        QTRY_VERIFY(!dialog);

        QCOMPARE(names(FilterManager::instance()->filters()), expected);
        QCOMPARE(freshlyRead(), expected);
        QCOMPARE(agentFile(), expectedFile(Way(way), other));
        // Disabling leaves the names as they were, so the name checks alone would not notice if it
        // were lost.
        if (save == u"the first disabled"_s) {
            QVERIFY(!FilterManager::instance()->filters().constFirst()->isEnabled());
        }
    }
};

TRAVIK_TEST_MAIN(FilterFileOtherWriterTest)

#include "filterfileotherwritertest.moc"
