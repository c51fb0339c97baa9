/*
 * Exercises the snippet model through its public calls: building groups and snippets, saving to a
 * file, loading it back and inspecting the rows. Most tests flatten a model into text lines with
 * dump, so that a whole tree is compared in a single step. Files go into one temporary directory
 * that lives as long as the test object, while the default file in the generic config location is
 * removed before each test. That removal matters because a newly constructed model already reads
 * the default file. The data-driven tests feed damaged or odd input and state the exact rows,
 * bytes or return value expected.
 */
#include "snippets/snippetfile.h"
#include "snippets/snippetsmodel.h"
#include "snippets/snippetsmodel_p.h"
#include "support/filecontent.h"
#include "support/filesizelimit.h"
#include "snippettestsupport.h"
#include "support/testenvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using Travik::SnippetsModel;
using SnippetTest::dump;

namespace
{
// Groups "Greetings" (three snippets, the middle one unnamed, awkward
// values) and "" (one snippet with only a name), and two saved variables.
void fillSample(SnippetsModel &model)
{
    // Several tests rely on this exact content: the golden file, the row numbers in the dump, the
    // snippet count of 3 and the order of the names. A change here has to be carried through to
    // them.
    const QModelIndex greetings = model.createGroup(u"Greetings"_s);
    // The text holds a blank line, leading spaces, an equals sign and square brackets, characters
    // that also have a meaning in the saved key and section format. The address value adds commas
    // and quotes.
    model.createSnippet(greetings, u"Hello World"_s, u"Dear $name$,\n\n  indented = [x]\n"_s, u"Ctrl+Alt+H"_s,
                        u"hello"_s, u"Re: $topic$"_s, u"a@example.org, \"B, C\" <b@example.org>"_s,
                        u"c@example.org"_s, u"d@example.org"_s, u"/tmp/a.txt,/tmp/b c.pdf"_s);
    // Has a text but no name. Its text must stay unique in the sample, because one test searches
    // the saved file for it to prove that it was not written.
    model.createSnippet(greetings, QString(), u"lost text"_s, QString(), QString(), QString(), QString(),
                        QString(), QString(), QString());
    // The name goes beyond Latin-1 and the text starts and ends with a space, so a reader or
    // writer that trimmed values or lost the encoding would fail the round trip.
    model.createSnippet(greetings, u"Grüße ✓"_s, u" leading and trailing "_s, QString(), QString(), QString(),
                        QString(), QString(), QString(), QString());
    const QModelIndex unnamed = model.createGroup(QString());
    model.createSnippet(unnamed, u"Only a name"_s, QString(), QString(), QString(), QString(), QString(),
                        QString(), QString(), QString());
    // One value contains a line break, which has to survive in a format that stores one key per
    // line.
    model.setSavedVariables({{u"$zeta$"_s, u"last"_s}, {u"$Alpha$"_s, u"first\nsecond"_s}});
}
}

// Each private slot is a test run by Qt Test, apart from init and the slots ending in _data, which
// supply rows to the test of the same name. QVERIFY and QCOMPARE return from the slot on failure,
// so the statements after a failed check do not run.
class SnippetsModelTest : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests and not emptied between them, so a test either picks a file name of its
    // own or writes the file before reading it.
    QTemporaryDir m_dir;

    QString path(const QString &name) const
    {
        return m_dir.filePath(name);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Without it, the default
    // file left by saveReplacesEveryGroupOfTheDefaultFile would add its two groups to each model
    // constructed later.
    void init()
    {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + u"/quelbysnippetrc"_s);
    }

    void savesTheGoldenFile()
    {
        SnippetsModel model;
        fillSample(model);
        QVERIFY(model.save(path(u"golden"_s)));
        const QByteArray expected = fileContent(QStringLiteral(SNIPPETS_DATA_DIR) + u"/snippetrc.golden"_s);
        const QByteArray actual = fileContent(path(u"golden"_s));
        // The copy must come before QCOMPARE, which leaves the function on a mismatch; the
        // temporary directory, and the file in it, is gone after the run.
        if (actual != expected) {
            // Left in the build tree for a look (and, once checked, as the new fixture).
            QFile::copy(path(u"golden"_s), QStringLiteral(SNIPPETS_OUTPUT_DIR) + u"/snippetrc.actual"_s);
        }
        QCOMPARE(actual, expected);
    }

    void roundTripKeepsEveryField()
    {
        SnippetsModel model;
        fillSample(model);
        QVERIFY(model.save(path(u"roundtrip"_s)));

        SnippetsModel reread;
        // Attached before the load so that it also watches the row insertions made while loading,
        // not just the finished tree.
        QAbstractItemModelTester tester(&reread, QAbstractItemModelTester::FailureReportingMode::QtTest);
        reread.load(path(u"roundtrip"_s));
        // The unnamed snippet keeps its place but nothing else.
        QStringList expected = dump(model);
        expected[2] = u"  S ||||||||"_s;
        QCOMPARE(dump(reread), expected);
        QCOMPARE(reread.savedVariables(), model.savedVariables());
    }

    void unnamedSnippetIsCountedButHasNoKeys()
    {
        SnippetsModel model;
        fillSample(model);
        QVERIFY(model.save(path(u"unnamed"_s)));
        const QString text = QString::fromUtf8(fileContent(path(u"unnamed"_s)));
        // Only the first group has three snippets, so this count can come from nowhere else. The
        // unnamed snippet is included in it, and the one after it keeps index 2 instead of moving
        // up to 1.
        QVERIFY(text.contains(u"snippetCount=3"_s));
        QVERIFY(text.contains(u"snippetName_0="_s));
        QVERIFY(text.contains(u"snippetName_2="_s));
        // The multiline option lets the caret match at the start of each line rather than only at
        // the start of the file. The second group holds a single snippet, numbered 0, so it cannot
        // supply a key ending in _1.
        QVERIFY(!text.contains(QRegularExpression(u"^snippet[A-Za-z]*_1="_s, QRegularExpression::MultilineOption)));
        QVERIFY(!text.contains(u"lost text"_s));
    }

    void savedVariablesAreWrittenInCodeUnitOrder()
    {
        SnippetsModel model;
        // The names differ only in their middle letter. Upper case B is 0x42, a is 0x61 and b is
        // 0x62, so the expected order is $B$, $a$, $b$; a locale-aware or case-insensitive sort
        // would put $a$ first.
        model.setSavedVariables({{u"$b$"_s, u"2"_s}, {u"$a$"_s, u"1"_s}, {u"$B$"_s, u"3"_s}});
        QVERIFY(model.save(path(u"variables"_s)));
        const QString text = QString::fromUtf8(fileContent(path(u"variables"_s)));
        QVERIFY(text.contains(u"variableName_0=$B$\nvariableValue_0=3\nvariableName_1=$a$\n"_s));
    }

    void loadingTwiceAppendsAndMergesVariables()
    {
        // The variable $x$ is listed twice with different values, which settles that the later
        // entry wins.
        setFileContent(path(u"twice"_s),
                       "[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=G\nsnippetCount=1\n"
                       "snippetName_0=S\n[SavedVariablesPart]\nvariablesCount=2\nvariableName_0=$x$\n"
                       "variableValue_0=old\nvariableName_1=$x$\nvariableValue_1=new\n");
        SnippetsModel model;
        model.setSavedVariables({{u"$kept$"_s, u"k"_s}});
        // Created after the variables are set and before the first load, so it counts what the two
        // loads emit and nothing else.
        QSignalSpy actions(&model, &SnippetsModel::updateActionCollection);
        model.load(path(u"twice"_s));
        model.load(path(u"twice"_s));
        // Groups of the same name are not merged: the second load adds another G with its own S.
        // Variables behave differently, being keyed by name, so $x$ appears once and $kept$ from
        // before the loads survives.
        QCOMPARE(dump(model), QStringList({u"G G"_s, u"  S S||||||||"_s, u"G G"_s, u"  S S||||||||"_s}));
        QCOMPARE(model.savedVariables(), (QMap<QString, QString>{{u"$kept$"_s, u"k"_s}, {u"$x$"_s, u"new"_s}}));
        // One signal for the single snippet of each load. Its first argument is empty and its
        // second is the snippet's name.
        QCOMPARE(actions.count(), 2);
        QCOMPARE(actions.at(0).at(0).toString(), QString());
        QCOMPARE(actions.at(0).at(1).toString(), u"S"_s);
    }

    void saveReplacesEveryGroupOfTheDefaultFile()
    {
        const QString defaultFile =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/quelbysnippetrc"_s;
        // Opening a file for writing does not create missing directories, and the config location
        // may not exist yet.
        QDir().mkpath(QFileInfo(defaultFile).absolutePath());
        setFileContent(defaultFile,
                       "[Foreign]\nkey=value\n[SnippetGroup_7]\nName=kept\n[SnippetPart]\nsnippetGroupCount=0\n");
        SnippetsModel model;
        // The constructor has already read the default file. Group 7 is found although the stored
        // count is 0.
        QCOMPARE(model.rowCount(), 1);
        model.createGroup(u"Only"_s);
        QVERIFY(model.save(QString()));
        // The comparison covers the whole file, so it proves three things: the Foreign section is
        // gone, the old group 7 has been renumbered to 0, and the new group follows it as 1. An
        // empty file name passed to save selects the default file.
        QCOMPARE(fileContent(defaultFile),
                 QByteArray("[SnippetPart]\nsnippetGroupCount=2\n\n[SnippetGroup_0]\nName=kept\nsnippetCount=0\n\n"
                            "[SnippetGroup_1]\nName=Only\nsnippetCount=0\n\n"
                            "[SavedVariablesPart]\nvariablesCount=0\n"));
        // A new model reads the default file.
        SnippetsModel reread;
        QCOMPARE(dump(reread), (QStringList{u"G kept"_s, u"G Only"_s}));
    }

    void damagedFilesLoadWhatIsThere_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("variables");

        // An empty byte array tells the test function not to create the file at all, so this row
        // loads a path that does not exist.
        QTest::newRow("missing file") << QByteArray() << QStringList() << 0;
        // The count promises two billion groups, but only the two that are present become rows.
        QTest::newRow("huge group count")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=2000000000\n[SnippetGroup_0]\nName=A\n"
                          "[SnippetGroup_1]\nName=B\n")
            << QStringList{u"G A"_s, u"G B"_s} << 0;
        // A count that is not usable reads as 0: the groups the file holds
        // are loaded all the same.
        QTest::newRow("count beyond 64 bits")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=99999999999999999999999\n[SnippetGroup_0]\nName=A\n")
            << QStringList{u"G A"_s} << 0;
        QTest::newRow("negative group count")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=-3\n[SnippetGroup_0]\nName=A\n") << QStringList{u"G A"_s}
            << 0;
        QTest::newRow("count that is no number")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=many\n[SnippetGroup_0]\nName=A\n") << QStringList{u"G A"_s}
            << 0;
        QTest::newRow("group count too low")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\n[SnippetGroup_1]\nName=B\n")
            << QStringList{u"G A"_s, u"G B"_s} << 0;
        QTest::newRow("group count missing")
            << QByteArray("[SnippetGroup_0]\nName=A\nsnippetCount=1\nsnippetName_0=a\n[SnippetGroup_1]\nName=B\n")
            << QStringList{u"G A"_s, u"  S a||||||||"_s, u"G B"_s} << 0;
        // Group 4 becomes the second row. The gap from 1 to 3 lies beyond the count of 1, so it
        // yields no empty groups.
        QTest::newRow("uncounted group past a gap")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\n[SnippetGroup_4]\nName=E\n")
            << QStringList{u"G A"_s, u"G E"_s} << 0;
        // The count covers index 0 only, yet 1 and 3 are loaded too. The unused index 2 leaves no
        // blank row between them.
        QTest::newRow("snippet count too low")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\nsnippetCount=1\n"
                          "snippetName_0=one\nsnippetName_1=two\nsnippetText_1=t\nsnippetName_3=four\n")
            << QStringList{u"G A"_s, u"  S one||||||||"_s, u"  S two|t|||||||"_s, u"  S four||||||||"_s} << 0;
        QTest::newRow("snippet count missing")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\nsnippetName_0=one\n")
            << QStringList{u"G A"_s, u"  S one||||||||"_s} << 0;
        // Within a plausible count a missing group does keep its place: index 0 becomes a group
        // with an empty name, and B stays second.
        QTest::newRow("counted group missing")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=2\n[SnippetGroup_1]\nName=B\n")
            << QStringList{u"G "_s, u"G B"_s} << 0;
        // Index 1 has a text but no name. Any field is enough to make it a row, while the
        // remaining billions of indexes add none.
        QTest::newRow("huge snippet count")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\nsnippetCount=2000000000\n"
                          "snippetName_0=one\nsnippetText_1=two\n")
            << QStringList{u"G A"_s, u"  S one||||||||"_s, u"  S |two|||||||"_s} << 0;
        // 1999999999 is the last index the count allows. It must produce one row, without empty
        // rows for the indexes before it.
        QTest::newRow("far index in a huge count")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\nsnippetCount=2000000000\n"
                          "snippetName_1999999999=far\n")
            << QStringList({u"G A"_s, u"  S far||||||||"_s}) << 0;
        // With a small count the blanks are kept: index 1 holds x, so 0, 2 and 3 appear as empty
        // rows.
        QTest::newRow("plausible count keeps unnamed rows")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\nsnippetCount=4\n"
                          "snippetName_1=x\n")
            << QStringList({u"G A"_s, u"  S ||||||||"_s, u"  S x||||||||"_s, u"  S ||||||||"_s, u"  S ||||||||"_s})
            << 0;
        // Nine blank rows come from the count alone. Had 01 been taken for 1, the second of them
        // would show x.
        QTest::newRow("index with leading zero is no index")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\nsnippetCount=9\n"
                          "snippetName_01=x\n")
            << QStringList{u"G A"_s} + QStringList(9, u"  S ||||||||"_s) << 0;
        {
            // Each count alone is plausible; together they would ask for a
            // million empty rows.
            QByteArray file("[SnippetPart]\nsnippetGroupCount=1000\n");
            // Groups 0 to 998 have a count but no name and no snippet keys. With the last group
            // that makes 1000 times 1000 requested rows.
            for (int i = 0; i < 999; ++i) {
                file += "[SnippetGroup_" + QByteArray::number(i) + "]\nsnippetCount=1000\n";
            }
            // Index 5 is the only snippet key in the file. It must still be loaded after the
            // allowance for empty rows is spent, and the blanks at 0 to 4 are then left out, which
            // gives the last group exactly one row.
            file += "[SnippetGroup_999]\nName=last\nsnippetCount=1000\nsnippetName_5=kept\n";
            // The first group's empty rows use up what the file may add.
            const QStringList rows = QStringList{u"G "_s} + QStringList(1000, u"  S ||||||||"_s) + QStringList(998, u"G "_s)
                + QStringList{u"G last"_s, u"  S kept||||||||"_s};
            QTest::newRow("many plausible counts") << file << rows << 0;
        }
        QTest::newRow("huge variable count")
            << QByteArray("[SavedVariablesPart]\nvariablesCount=2000000000\nvariableName_0=$a$\nvariableValue_0=1\n")
            << QStringList() << 1;
        QTest::newRow("variable count too low")
            << QByteArray("[SavedVariablesPart]\nvariablesCount=1\nvariableName_0=$a$\nvariableValue_0=1\n"
                          "variableName_1=$b$\nvariableValue_1=2\n")
            << QStringList() << 2;
        // The first header lacks its closing bracket, so the count below it belongs to no valid
        // section. Reading has to recover at the next proper header.
        QTest::newRow("garbage lines")
            << QByteArray("\x01\x02 not a line\n[SnippetPart\nsnippetGroupCount=1\n[SnippetPart]\n"
                          "snippetGroupCount=1\n[SnippetGroup_0]\nName=ok\n")
            << QStringList{u"G ok"_s} << 0;
    }
    void damagedFilesLoadWhatIsThere()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        QFETCH(int, variables);
        // The row's tag doubles as the file name, so tags must be unique within this test and
        // usable as file names.
        const QString name = path(QString::fromLatin1(QTest::currentDataTag()));
        if (!file.isEmpty()) {
            setFileContent(name, file);
        }
        SnippetsModel model;
        model.load(name);
        QCOMPARE(dump(model), rows);
        QCOMPARE(model.savedVariables().size(), variables);
    }

    // Whatever the counts say, a load followed by a save keeps every group
    // and snippet the file held.
    void loadThenSaveKeepsUncountedEntries_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");

        // The tail both rows must end up with. Every snippet in it has a name, which is needed
        // here because saving drops the fields of unnamed ones.
        const QByteArray twoGroups("[SnippetGroup_0]\nName=A\nsnippetCount=2\nsnippetName_0=a0\nsnippetName_1=a1\n"
                                   "snippetText_1=text\n\n[SnippetGroup_1]\nName=B\nsnippetCount=1\nsnippetName_0=b0\n\n"
                                   "[SavedVariablesPart]\nvariablesCount=0\n");
        QTest::newRow("group count missing")
            << QByteArray("[SnippetGroup_0]\nName=A\nsnippetCount=2\nsnippetName_0=a0\nsnippetName_1=a1\n"
                          "snippetText_1=text\n[SnippetGroup_1]\nName=B\nsnippetCount=1\nsnippetName_0=b0\n")
            << "[SnippetPart]\nsnippetGroupCount=2\n\n" + twoGroups;
        // The group count rises from 1 to 2 and the first group's snippet count from 1 to 2, while
        // the second group gains the count it lacked.
        QTest::newRow("counts too low")
            << QByteArray("[SnippetPart]\nsnippetGroupCount=1\n[SnippetGroup_0]\nName=A\nsnippetCount=1\n"
                          "snippetName_0=a0\nsnippetName_1=a1\nsnippetText_1=text\n[SnippetGroup_1]\nName=B\n"
                          "snippetName_0=b0\n")
            << "[SnippetPart]\nsnippetGroupCount=2\n\n" + twoGroups;
    }

    void loadThenSaveKeepsUncountedEntries()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        const QString name = path(QString::fromLatin1(QTest::currentDataTag()));
        setFileContent(name, file);
        SnippetsModel model;
        model.load(name);
        // Saves over the file just loaded, so anything the load had missed would be lost from it
        // for good.
        QVERIFY(model.save(name));
        QCOMPARE(fileContent(name), saved);
    }

    void failedWriteIsReportedAndKeepsTheEarlierFile()
    {
        SnippetsModel model;
        model.createGroup(u"Small"_s);
        QVERIFY(model.save(path(u"failing"_s)));
        const QByteArray before = fileContent(path(u"failing"_s));

        const QModelIndex group = model.index(0, 0);
        // The 8192 characters of text alone exceed the 1024 byte limit set below, so the save
        // cannot fit whatever else the file contains.
        model.createSnippet(group, u"Large"_s, QString(8192, u'x'), QString(), QString(), QString(), QString(),
                            QString(), QString(), QString());
        {
            // The limit applies only inside this block. It has to be lifted again before the last
            // save, which must succeed.
            FileSizeLimit limit(1024);
            QVERIFY(!model.save(path(u"failing"_s)));
        }
        QCOMPARE(fileContent(path(u"failing"_s)), before);
        // Nothing is written behind the caller's back later on.
        QCOMPARE(fileContent(path(u"failing"_s)), before);
        // A failed save leaves the model intact, so simply trying again writes the large snippet.
        QVERIFY(model.save(path(u"failing"_s)));
        QVERIFY(fileContent(path(u"failing"_s)).contains(QByteArray(8192, 'x')));
    }

    void unwritableDirectoryIsReported()
    {
        setFileContent(path(u"plainfile"_s), "x");
        SnippetsModel model;
        model.createGroup(u"G"_s);
        // A path below a regular file cannot be created by any user, whereas a directory made
        // read-only would still accept writes from root.
        QVERIFY(!model.save(path(u"plainfile/quelbysnippetrc"_s)));
        QCOMPARE(fileContent(path(u"plainfile"_s)), QByteArray("x"));
    }

    void setDataChangesOnlyFieldRoles_data()
    {
        QTest::addColumn<bool>("onGroup");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("display role on a snippet") << false << int(Qt::DisplayRole) << false;
        QTest::newRow("edit role on a snippet") << false << int(Qt::EditRole) << false;
        QTest::newRow("group flag on a snippet") << false << int(SnippetsModel::IsGroupRole) << false;
        // One past the last field role, guarding the upper end of the range that setData accepts.
        QTest::newRow("role past the table") << false << int(SnippetsModel::AttachmentRole + 1) << false;
        QTest::newRow("name of a group") << true << int(SnippetsModel::NameRole) << true;
        // Groups accept the same field roles as snippets, even those that dump does not print for
        // a group.
        QTest::newRow("text of a group") << true << int(SnippetsModel::TextRole) << true;
        // The value written is "new value", which is no key combination. It is stored and returned
        // as plain text, without being checked as a shortcut.
        QTest::newRow("shortcut of a snippet, any form") << false << int(SnippetsModel::KeySequenceRole) << true;
        QTest::newRow("attachment of a snippet") << false << int(SnippetsModel::AttachmentRole) << true;
    }
    void setDataChangesOnlyFieldRoles()
    {
        QFETCH(bool, onGroup);
        QFETCH(int, role);
        QFETCH(bool, accepted);
        SnippetsModel model;
        const QModelIndex group = model.createGroup(u"G"_s);
        model.createSnippet(group, u"S"_s, QString(), QString(), QString(), QString(), QString(), QString(),
                            QString(), QString());
        const QModelIndex target = onGroup ? group : model.index(0, 0, group);
        const QStringList before = dump(model);
        QSignalSpy changed(&model, &SnippetsModel::dataChanged);
        QCOMPARE(model.setData(target, u"new value"_s, role), accepted);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(target.data(role).toString(), u"new value"_s);
            // An empty role list in dataChanged means, by Qt's convention, that any role may have
            // changed, so views refresh the display text as well as the field.
            QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>());
        } else {
            QCOMPARE(dump(model), before);
        }
        // The invalid index stands for the root, which has no fields to set.
        QVERIFY(!model.setData(QModelIndex(), u"x"_s, SnippetsModel::NameRole));
    }

    void treeShape()
    {
        SnippetsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex group = model.createGroup(u"G"_s);
        model.createSnippet(group, u"S"_s, u"t"_s, QString(), QString(), QString(), QString(), QString(),
                            QString(), QString());
        const QModelIndex snippet = model.index(0, 0, group);
        QCOMPARE(model.rowCount(snippet), 0);
        QVERIFY(!model.parent(group).isValid());
        QCOMPARE(model.parent(snippet), group);
        QCOMPARE(model.columnCount(snippet), 1);
        QVERIFY(group.data(SnippetsModel::IsGroupRole).toBool());
        QVERIFY(!snippet.data(SnippetsModel::IsGroupRole).toBool());
        QCOMPARE(snippet.data(Qt::DisplayRole).toString(), u"S"_s);
        QVERIFY(!snippet.data(Qt::ToolTipRole).isValid());
        // The group has one row and one column, so both the row and the column just past the end
        // must give an invalid index.
        QVERIFY(!model.index(1, 0, group).isValid());
        QVERIFY(!model.index(0, 1, group).isValid());
        // Removing the group takes its snippet along. The indexes held in group and snippet are
        // stale from here on and must not be used.
        model.removeRows(0, 1);
        QCOMPARE(model.rowCount(), 0);
    }

    void snippetsInfoSkipsUnnamedSnippets()
    {
        SnippetsModel model;
        fillSample(model);
        const QList<Travik::SnippetsInfo> info = model.snippetsInfo();
        // The sample has four snippets in two groups. The unnamed one is left out and the others
        // keep the order of the tree.
        QCOMPARE(info.size(), 3);
        QCOMPARE(info.at(0).name, u"Hello World"_s);
        // The model stores the shortcut as the text "Ctrl+Alt+H"; snippetsInfo delivers it as a
        // parsed key sequence.
        QCOMPARE(info.at(0).keySequence, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
        QCOMPARE(info.at(0).keyword, u"hello"_s);
        QCOMPARE(info.at(1).name, u"Grüße ✓"_s);
        QVERIFY(info.at(1).keySequence.isEmpty());
        QCOMPARE(info.at(2).name, u"Only a name"_s);

        SnippetsModel onlyUnnamed;
        onlyUnnamed.createSnippet(onlyUnnamed.createGroup(u"G"_s), QString(), u"t"_s, QString(), QString(),
                                  QString(), QString(), QString(), QString(), QString());
        QVERIFY(onlyUnnamed.snippetsInfo().isEmpty());
    }

    void instanceIsSharedUntilReset()
    {
        SnippetsModel *first = SnippetsModel::instance();
        QCOMPARE(SnippetsModel::instance(), first);
        // Changes memory only. As init removed the default file and nothing is saved here, a fresh
        // instance has to start with no rows.
        first->createGroup(u"kept in memory"_s);
        Travik::resetSnippetsModelForTests();
        QCOMPARE(SnippetsModel::instance()->rowCount(), 0);
        // Drops the instance created by the line above, so that it is not carried over into
        // whatever runs next.
        Travik::resetSnippetsModelForTests();
    }
};

// Q_OBJECT is used in a source file rather than a header, so the generated meta-object code has to
// be included at the end, after the class is complete.
TRAVIK_TEST_GUILESS_MAIN(SnippetsModelTest)
#include "snippetsmodeltest.moc"
