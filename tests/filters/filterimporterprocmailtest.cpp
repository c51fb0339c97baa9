// The procmail importer: recipes of rc files as procmail users write them.

#include "filters/filterimporterprocmail.h"

#include "importertestutil.h"
#include "support/repairrecorder.h"

#include <QBuffer>
#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

// Feeds procmail rc texts to the importer and compares the result with one-line summaries of
// filters and with report lines. Qt Test calls a _data slot first, then the slot of the same name
// once per row, with init() and cleanup() around each run, so no row sees the folders of the one
// before. A summary reads name | operator | conditions | actions | flags, and the flag stop keeps
// later filters from the message. A recipe that cannot be expressed gives a report line in place
// of a filter, and its number stays used up.
class FilterImporterProcmailTest : public QObject
{
    Q_OBJECT
private:
    // Its folders map is what the expected "@Home/Inbox" is compared against, so it has to be
    // started before an importer runs.
    ImporterTest::Setup mSetup;

private Q_SLOTS:
    void init()
    {
        mSetup.start();
    }

    // Qt Test runs this after a failed row too. A failing QCOMPARE returns from the test at once,
    // so a stop at the end of the test itself would be skipped.
    void cleanup()
    {
        mSetup.stop();
    }

    // The values streamed into a row must follow the order of the columns. Filters and report are
    // checked independently: a row can expect both, one or neither.
    void recipes_data()
    {
        QTest::addColumn<QString>("rc");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("report");

        // The second colon asks procmail for a lock file and leaves no trace in the filter. The
        // header name becomes the field and the anchor moves to the value: "^Subject:.*foo" gives
        // subject with "^.*foo".
        QTest::newRow("lock colon, subject expression, folder")
            << u":0:\n* ^Subject:.*foo\nHome/Inbox\n"_s << QStringList{u"Procmail filter 1 | all | subject regexp ^.*foo | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        QTest::newRow("two recipes numbered in file order")
            << u":0\n* ^Subject: a\nHome/Inbox\n\n:0\n* ^Subject: b\nWork/Sub\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^a | transfer(@Home/Inbox) | in,ex,stop"_s,
                           u"Procmail filter 2 | all | subject regexp ^b | transfer(@Work/Sub) | in,ex,stop"_s}
            << QStringList();
        // The blank after the colon separates name and value, so it is dropped. Kept, the anchored
        // expression would demand a value that starts with a blank.
        QTest::newRow("value anchored after the colon's blank")
            << u":0\n* ^Subject: \\[list\\]\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^\\[list\\] | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // Here the blank belongs to the star. Without it the expression would be "^*urgent", with
        // nothing left to repeat.
        QTest::newRow("blank with a quantifier kept")
            << u":0\n* ^Subject: *urgent\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^ *urgent | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        QTest::newRow("star without blank, any header name")
            << u":0\n*^X-Spam-Flag: YES\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | x-spam-flag regexp ^YES | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // With no colon the name ends at "From" and the whole rest, ".*" included, becomes the
        // expression.
        QTest::newRow("From without colon")
            << u":0\n* ^From.*alice@example\\.org\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | from regexp ^.*alice@example\\.org | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        QTest::newRow("TO_ alone: one rule per destination header")
            << u":0\n* ^TO_list@example\\.org\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | any | to regexp (^|[^-a-zA-Z0-9_.])list@example\\.org; cc regexp (^|[^-a-zA-Z0-9_.])list@example\\.org; "
                           u"bcc regexp (^|[^-a-zA-Z0-9_.])list@example\\.org | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        // A filter has one operator, and all is taken by the subject, so the three headers become
        // a single rule on the recipients. The unescaped dot turns into "[^,]", which keeps a
        // match from running over the comma into the next address.
        QTest::newRow("TO_ beside another condition: the recipients")
            << u":0\n* ^TO_list@example.org\n* ^Subject:.*x\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | <recipients> regexp (^|[^-a-zA-Z0-9_.])list@example[^,]org; subject regexp ^.*x | "
                           u"transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        // The whole recipe is given up. A filter with the subject condition alone would move more
        // mail than the recipe does.
        QTest::newRow("TO_ with a class beside another condition")
            << u":0\n* ^TO_[a-z]+@example\\.org\n* ^Subject:.*x\nHome/Inbox\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        QTest::newRow("TO_ negated") << u":0\n* !^TO_me@example\\.org\nHome/Inbox\n"_s << QStringList()
                                     << QStringList{u"Procmail filter 1: not imported"_s};
        QTest::newRow("To or Cc alone")
            << u":0\n* ^(To|Cc):.*bob\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | any | to regexp ^.*bob; cc regexp ^.*bob | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // "To or Cc" would need an any inside an all. Two plain rules under all would demand bob
        // in both headers.
        QTest::newRow("To or Cc beside another condition")
            << u":0\n* ^(To|Cc):.*bob\n* ^Subject: x\nHome/Inbox\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // Two carets tie the expression to the very start of the searched text, not to the start
        // of a line, and a rule on one header cannot say that.
        QTest::newRow("start of the header") << u":0\n* ^^From: alice\nHome/Inbox\n"_s << QStringList()
                                             << QStringList{u"Procmail filter 1: not imported"_s};
        QTest::newRow("end of the body") << u":0 B\n* alice^^\nHome/Inbox\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // Inside brackets the first caret negates the class and the second is a member of it, so a
        // search for the double anchor has to skip classes.
        QTest::newRow("a class of carets is no anchor")
            << u":0\n* ^Subject:.*[^^]x\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^.*[^^]x | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        QTest::newRow("negated header")
            << u":0\n* !^Subject: foo\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | subject not-regexp ^foo | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // An expression that cannot match, once negated, would hold for every message and move all
        // mail.
        QTest::newRow("negated expression that does not compile")
            << u":0\n* !^Subject: (\nHome/Inbox\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // Comments go, also those after ":0" and after the folder, and assignments make no recipe.
        // The backslash joins two lines and the blanks that open the second are dropped: "a" and "
        // b" become "ab".
        QTest::newRow("comments, assignments, continued lines")
            << u"MAILDIR=$HOME/Mail   # where mail goes\n# a comment\n:0 # spam\n# inside\n* ^Subject: a\\\n    b\nHome/Inbox # there\nLOGFILE=x\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^ab | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // Lines ahead of the first ":0" belong to no recipe, so there is neither a filter nor a
        // report line.
        QTest::newRow("condition before the first recipe") << u"* ^Subject: a\nHome/Inbox\n"_s << QStringList() << QStringList();
        // A copied message goes on to later recipes, hence copy instead of transfer and no stop.
        QTest::newRow("copy flag") << u":0 c\n* ^Subject: a\nHome/Inbox\n"_s
                                   << QStringList{u"Procmail filter 1 | all | subject regexp ^a | copy(@Home/Inbox) | in,ex"_s} << QStringList();
        // With f the program's output replaces the message, which then goes on down the file, so
        // stop is not set. Without conditions the operator is every and the condition field stays
        // empty.
        QTest::newRow("filter flag: pipe through")
            << u":0 fw\n| spamc -f\n"_s << QStringList{u"Procmail filter 1 | every |  | filter app(spamc -f) | in,ex"_s} << QStringList();
        // Without f the pipe is a delivery: the same kind of action line becomes execute and ends
        // the run with stop.
        QTest::newRow("delivering pipe")
            << u":0 w\n* ^Subject: a\n| notify --all\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^a | execute(notify --all) | in,ex,stop"_s} << QStringList();
        QTest::newRow("dev null deletes") << u":0\n* ^Subject: a\n/dev/null\n"_s
                                          << QStringList{u"Procmail filter 1 | all | subject regexp ^a | delete() | in,ex,stop"_s} << QStringList();
        // The final slash only tells procmail to write a maildir. It is cut off before the folder
        // is looked up.
        QTest::newRow("maildir slash") << u":0\n* ^Subject: a\nHome/Inbox/\n"_s
                                       << QStringList{u"Procmail filter 1 | all | subject regexp ^a | transfer(@Home/Inbox) | in,ex,stop"_s}
                                       << QStringList();
        // Variables are not expanded, so the target is unknown and the recipe is reported rather
        // than asked about.
        QTest::newRow("variable in the folder") << u":0\n* ^Subject: a\n$MAILDIR/spam/\n"_s << QStringList()
                                                << QStringList{u"Procmail filter 1: not imported"_s};
        QTest::newRow("braced variable in the folder") << u":0\n* ^Subject: a\n${MAILDIR}/spam\n"_s << QStringList()
                                                       << QStringList{u"Procmail filter 1: not imported"_s};
        QTest::newRow("forward") << u":0\n* ^Subject: a\n! bob@example.org\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // E runs a recipe only if the one before did not match. A filter cannot depend on another,
        // so the second recipe is lost while the first stays.
        QTest::newRow("flag E depends on an earlier recipe")
            << u":0\n* ^Subject: a\nHome/Inbox\n:0 E\n* ^Subject: b\nWork/Sub\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^a | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList{u"Procmail filter 2: not imported"_s};
        QTest::newRow("flag A") << u":0 A\n* ^Subject: b\nWork/Sub\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // The block is recipe 1 and yields no filter itself. Recipe 2 joins its own condition to
        // the outer one, recipe 3 has just the outer one, and recipe 4, after the closing brace,
        // is free of it.
        QTest::newRow("nested block: inner recipes keep the outer conditions")
            << u":0\n* ^Subject: a\n{\n  :0 c\n  * ^From: b\n  Home/Inbox\n\n  :0\n  Work/Sub\n}\n:0\n* ^Subject: c\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 2 | all | subject regexp ^a; from regexp ^b | copy(@Home/Inbox) | in,ex"_s,
                           u"Procmail filter 3 | all | subject regexp ^a | transfer(@Work/Sub) | in,ex,stop"_s,
                           u"Procmail filter 4 | all | subject regexp ^c | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList{u"Procmail filter 1: not imported"_s};
        QTest::newRow("blocks in blocks: each outer condition once")
            << u":0\n* ^Subject: a\n{\n  :0\n  * ^From: b\n  {\n    :0\n    * ^To: c\n    {\n      :0\n      * ^Cc: d\n      Home/Inbox\n    }\n  }\n}\n"_s
            << QStringList{u"Procmail filter 4 | all | subject regexp ^a; from regexp ^b; to regexp ^c; cc regexp ^d | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList{u"Procmail filter 1: not imported"_s, u"Procmail filter 2: not imported"_s, u"Procmail filter 3: not imported"_s};
        // TO_ stands alone here, yet it becomes one rule on the recipients, since the inner
        // recipes may add conditions under all. The dot is escaped and so stays as it is.
        QTest::newRow("block on the destination headers")
            << u":0\n* ^TO_list@example\\.org\n{\n  :0\n  Home/Inbox\n}\n"_s
            << QStringList{u"Procmail filter 2 | all | <recipients> regexp (^|[^-a-zA-Z0-9_.])list@example\\.org | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList{u"Procmail filter 1: not imported"_s};
        // The exit code of a command has no counterpart. The inner recipe depends on it, so it is
        // lost as well: with "^From: b" alone it would catch too much.
        QTest::newRow("block with a lost condition")
            << u":0\n* ? test -f /tmp/x\n{\n  :0\n  * ^From: b\n  Home/Inbox\n}\n"_s << QStringList()
            << QStringList{u"Procmail filter 1: not imported"_s, u"Procmail filter 2: not imported"_s};
        // The brace closes on the line that opens it, so the next recipe is outside and does not
        // inherit the subject condition.
        QTest::newRow("block on one line") << u":0\n* ^Subject: a\n{ LOG=\"x\" }\n:0\nHome/Inbox\n"_s
                                           << QStringList{u"Procmail filter 2 | every |  | transfer(@Home/Inbox) | in,ex,stop"_s}
                                           << QStringList{u"Procmail filter 1: not imported"_s};
        QTest::newRow("no condition: every message") << u":0:\nHome/Inbox\n"_s
                                                    << QStringList{u"Procmail filter 1 | every |  | transfer(@Home/Inbox) | in,ex,stop"_s}
                                                    << QStringList();
        // The prefix (?m) lets ^ and $ match at each line of the body, as procmail does, not just
        // at its two ends.
        QTest::newRow("body flag") << u":0 B\n* viagra\nHome/Inbox\n"_s
                                   << QStringList{u"Procmail filter 1 | all | <body> regexp (?m)viagra | transfer(@Home/Inbox) | in,ex,stop"_s}
                                   << QStringList();
        QTest::newRow("body test") << u":0\n* B ?? ^unsubscribe\nHome/Inbox\n"_s
                                   << QStringList{u"Procmail filter 1 | all | <body> regexp (?m)^unsubscribe | transfer(@Home/Inbox) | in,ex,stop"_s}
                                   << QStringList();
        QTest::newRow("variable test") << u":0\n* LOGNAME ?? root\nHome/Inbox\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // A negated comparison turns into its complement: not greater than 10 is less-or-equal 10,
        // so a size of exactly 10 still matches.
        QTest::newRow("sizes") << u":0\n* < 1000\n* ! > 10\nHome/Inbox\n"_s
                               << QStringList{u"Procmail filter 1 | all | <size> less 1000; <size> less-or-equal 10 | transfer(@Home/Inbox) | in,ex,stop"_s}
                               << QStringList();
        // Weighted conditions add up to a score, which neither all nor any can express.
        QTest::newRow("weighted") << u":0\n* 900^1 ^Subject: a\nHome/Inbox\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // D makes procmail tell capitals apart. Ignoring the flag would let "foo" match as well.
        QTest::newRow("case-sensitive flag") << u":0 D\n* ^Subject: Foo\nHome/Inbox\n"_s << QStringList()
                                             << QStringList{u"Procmail filter 1: not imported"_s};
        // The name itself is a pattern, so no single field fits. The line is kept whole, with name
        // and blank, and is matched against the header lines.
        QTest::newRow("expression on the whole header")
            << u":0\n* ^X-.*: yes\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | <any header> regexp (?m)^X-.*: yes | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // The mark "\/" tells procmail where to start recording the match and does not change what
        // matches, so it can be left out.
        QTest::newRow("match mark dropped")
            << u":0\n* ^Subject:\\/.*\nHome/Inbox\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^.* | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        QTest::newRow("FROM_DAEMON") << u":0\n* ^FROM_DAEMON\nHome/Inbox\n"_s << QStringList() << QStringList{u"Procmail filter 1: not imported"_s};
        // A recipe cut off before its action still gives a filter, with an empty action field and
        // without stop.
        QTest::newRow("recipe without action")
            << u":0\n* ^Subject: a\n"_s << QStringList{u"Procmail filter 1 | all | subject regexp ^a |  | in,ex"_s} << QStringList();
        // Nine conditions are refused as a whole. Cutting the list under all would make the filter
        // match more.
        QTest::newRow("nine conditions") << (u":0\n"_s + u"* ^Subject: a\n"_s.repeated(9) + u"Home/Inbox\n"_s) << QStringList()
                                         << QStringList{u"Procmail filter 1: not imported"_s};
        // A carriage return left on the line would end up in the folder name, which would then not
        // be found.
        QTest::newRow("CRLF line ends")
            << u":0:\r\n* ^Subject: a\r\nHome/Inbox\r\n"_s
            << QStringList{u"Procmail filter 1 | all | subject regexp ^a | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
    }

    // The recorder is created before the importer so that it is in place for a question about a
    // folder.
    void recipes()
    {
        QFETCH(QString, rc);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, report);

        RepairRecorder repair;
        const FilterImporterProcmail importer(rc);
        ImporterTest::compareImport(importer, mSetup.folders, filters, report);
        // Every folder above names one folder: nobody is asked.
        QCOMPARE(repair.count(), 0);
    }

    // Reads a complete rc file through a device. The numbers of filters and report lines together
    // run from 1 to 8 without a gap, so a recipe that vanished silently would show.
    void realFile()
    {
        RepairRecorder repair;
        QFile file(QFINDTESTDATA("data/importers/procmailrc"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const FilterImporterProcmail importer(&file);
        ImporterTest::compareImport(
            importer, mSetup.folders,
            {
                u"Procmail filter 1 | all | <size> less 256000 | filter app(spamassassin) | in,ex"_s,
                u"Procmail filter 3 | any | to regexp (^|[^-a-zA-Z0-9_.])procmail@lists\\.example\\.org; "
                u"cc regexp (^|[^-a-zA-Z0-9_.])procmail@lists\\.example\\.org; bcc regexp (^|[^-a-zA-Z0-9_.])procmail@lists\\.example\\.org | "
                u"transfer(@Home/Inbox/Sub) | in,ex,stop"_s,
                u"Procmail filter 6 | all | from regexp ^.*(boss|chef)@example\\.com; subject not-regexp ^.*\\[auto\\] | transfer(@Home/Inbox) | in,ex,stop"_s,
                u"Procmail filter 7 | all | <body> regexp (?m)^begin [0-7]+ .*\\.exe | delete() | in,ex,stop"_s,
                u"Procmail filter 8 | every |  | execute(formail -D 8192 msgid.cache) | in,ex,stop"_s,
            },
            {u"Procmail filter 2: not imported"_s, u"Procmail filter 4: not imported"_s, u"Procmail filter 5: not imported"_s});
        QCOMPARE(repair.count(), 0);
    }

    // "2023" could pass for a numeric folder id. It has to be treated as a path, which no folder
    // has, so the user is asked once and the answer Work/Sub ends up in the filter.
    void folderOfDigitsIsAPath()
    {
        RepairRecorder repair;
        // The answer must be set before the import, which is when the question comes up.
        repair.chooseFolder(mSetup.folders.value(u"Work/Sub"_s));
        const FilterImporterProcmail importer(u":0\n* ^Subject: a\n2023\n"_s);
        ImporterTest::compareImport(importer, mSetup.folders, {u"Procmail filter 1 | all | subject regexp ^a | transfer(@Work/Sub) | in,ex,stop"_s}, {});
        QCOMPARE(repair.count(), 1);
        QCOMPARE(repair.last().oldArgument, u"2023"_s);
    }

    void device_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("subject");

        // The mark has to be removed, otherwise the first line would not begin with ":0" and the
        // recipe would be missed.
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xef\xbb\xbf:0\n* ^Subject: caf\xc3\xa9\nHome/Inbox\n") << u"caf\u00e9"_s;
        // A lone 0xE9 is not valid UTF-8, so the bytes have to be read as Latin-1 to give the same
        // text as the row above.
        QTest::newRow("Latin-1") << QByteArray(":0\n* ^Subject: caf\xe9\nHome/Inbox\n") << u"caf\u00e9"_s;
        QTest::newRow("CR line ends") << QByteArray(":0\r* ^Subject: a\rHome/Inbox\r") << u"a"_s;
    }

    // The buffer reads from the local array without copying it, so bytes has to outlive both
    // buffer and importer.
    void device()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, subject);
        RepairRecorder repair;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const FilterImporterProcmail importer(&buffer);
        ImporterTest::compareImport(importer, mSetup.folders, {u"Procmail filter 1 | all | subject regexp ^"_s + subject + u" | transfer(@Home/Inbox) | in,ex,stop"_s},
                                    {});
    }

    // These rows check counts only: how many filters come out and how many report lines, whatever
    // their text.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("filters");
        QTest::addColumn<int>("reportLines");

        QTest::newRow("thousands of recipes") << QByteArray(":0\n* ^Subject: a\n/dev/null\n").repeated(5000) << 5000 << 0;
        // Five recipes beyond the limit add one report line for the whole excess, not one for
        // each.
        QTest::newRow("more recipes than are read") << QByteArray(":0\n/dev/null\n").repeated(FilterImporterAbstract::maximumFilterCount() + 5)
                                                   << FilterImporterAbstract::maximumFilterCount() << 1;
        // 2000 blocks and the recipe inside them make 2001 recipes. None is imported and each has
        // its report line.
        QTest::newRow("deep nesting") << (QByteArray(":0\n{\n").repeated(2000) + ":0\n/dev/null\n" + QByteArray("}\n").repeated(2000)) << 0 << 2001;
        // Each level's conditions are taken once: repeated, they would
        // double with every level.
        QTest::newRow("deep nesting with conditions")
            << (QByteArray(":0\n* ^Subject: a\n{\n").repeated(40) + ":0\n/dev/null\n" + QByteArray("}\n").repeated(40)) << 0 << 41;
        // Closing braces without an open block, and a block without a recipe, must not disturb the
        // one recipe between them.
        QTest::newRow("unbalanced braces") << QByteArray("}\n}\n{\n:0\n/dev/null\n}}}\n") << 1 << 0;
        QTest::newRow("continuation at the end") << QByteArray(":0\n* ^Subject: a\\") << 0 << 0;
        QTest::newRow("one long line") << (QByteArray(":0\n* ^Subject: ") + QByteArray(1000000, 'a') + "\n/dev/null\n") << 0 << 1;
        // The content is a single comment, which would give no report line by itself. The one
        // expected line therefore comes from the size check.
        QTest::newRow("too large") << QByteArray(FilterImporterAbstract::maximumFileSize() + 1, '#') << 0 << 1;
        // The length is given because the text holds null bytes: without it the array would end at
        // the first one and be empty. The twelfth byte is the literal's own terminator.
        QTest::newRow("binary") << QByteArray("\0\xff\xfe:0\0\n*\0\n\0", 12) << 0 << 0;
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, filters);
        QFETCH(int, reportLines);
        RepairRecorder repair;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const FilterImporterProcmail importer(&buffer);
        const ImporterTest::Imported imported(importer.importFilter());
        QCOMPARE(imported.filters.size(), filters);
        QCOMPARE(importer.report().size(), reportLines);
    }
};

// Supplies main(), which makes this test a program of its own. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(FilterImporterProcmailTest)
#include "filterimporterprocmailtest.moc"
