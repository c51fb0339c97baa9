// The Sylpheed importer: rules of "filter.xml" as Sylpheed writes them.

#include "filters/filterimportersylpheed.h"

#include "importertestutil.h"
#include "support/repairrecorder.h"

#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Builds small "filter.xml" documents, runs them through the Sylpheed importer and compares the
// filters and the report with expected text. Two helpers assemble the XML: one writes a rule, the
// other wraps rules into a complete document, which the rows then pass on as bytes. Rules that
// cannot be carried over exactly follow one principle: the imported filter may match less than the
// original but not more, and what is lost is reported. Later tests read a whole sample file, feed
// in broken or huge input and check the default path.
QByteArray document(const QByteArray &rules)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<filter>\n" + rules + "</filter>\n";
}

// One rule with its condition list (bool "and" unless given) and actions.
QByteArray rule(const QByteArray &attributes, const QByteArray &conditions, const QByteArray &actions, const QByteArray &op = "and")
{
    // The pieces are inserted as they are, without escaping, so a row that needs an angle bracket
    // in a value has to write the entity itself.
    return "  <rule " + attributes + ">\n    <condition-list bool=\"" + op + "\">\n" + conditions + "    </condition-list>\n    <action-list>\n" + actions
        + "    </action-list>\n  </rule>\n";
}
}

// Qt Test restarts mSetup around each row, so a folder chosen or disturbed in one row does not
// reach the next.
class FilterImporterSylpheedTest : public QObject
{
    Q_OBJECT
private:
    ImporterTest::Setup mSetup;

private Q_SLOTS:
    void init()
    {
        mSetup.start();
    }

    void cleanup()
    {
        mSetup.stop();
    }

    // A row names the document, the answer to a folder question, the expected filters and the
    // expected report, in the order of the columns.
    void rules_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QString>("folderAnswer"); // a folder path chosen when asked, else cancelled
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("report");

        // Shared by many rows so that each shows just the part that matters. It is a plain
        // translatable condition, as moveInbox is a plain action.
        const QByteArray subjectFoo = "      <match-header type=\"contains\" name=\"Subject\">foo</match-header>\n";
        const QByteArray moveInbox = "      <move>Home/Inbox</move>\n";

        // Manual timing leaves only ex, the explicit run, and the bool "or" becomes any.
        QTest::newRow("manual rule of any condition, move")
            << document(rule("name=\"spam\" enabled=\"true\" timing=\"manual\"", subjectFoo, moveInbox, "or")) << QString()
            << QStringList{u"spam | any | subject contains foo | transfer(@Home/Inbox) | ex,stop"_s} << QStringList();
        // The enabled attribute is missing here and in many rows below, and the filter is still
        // on: only an explicit "false" gives off.
        QTest::newRow("timing receive: on arrival only")
            << document(rule("name=\"r\" timing=\"receive\"", subjectFoo, moveInbox)) << QString()
            << QStringList{u"r | all | subject contains foo | transfer(@Home/Inbox) | in,stop"_s} << QStringList();
        QTest::newRow("timing any: arrival and explicit runs")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, moveInbox)) << QString()
            << QStringList{u"r | all | subject contains foo | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // A rule that is switched off is imported all the same, marked off, and that is not worth
        // a report line.
        QTest::newRow("disabled rule")
            << document(rule("name=\"r\" enabled=\"false\" timing=\"any\"", subjectFoo, moveInbox)) << QString()
            << QStringList{u"r | all | subject contains foo | transfer(@Home/Inbox) | in,ex,stop,off"_s} << QStringList();
        QTest::newRow("any header name, lower-cased")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"is\" name=\"X-Spam-Flag\">YES</match-header>\n", moveInbox))
            << QString() << QStringList{u"r | all | x-spam-flag equals YES | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // The name is kept and not mapped to another list header such as list-id.
        QTest::newRow("X-ML-Name is its own header")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"contains\" name=\"X-ML-Name\">ml</match-header>\n", moveInbox))
            << QString() << QStringList{u"r | all | x-ml-name contains ml | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // The comparison needs no text, so an empty element must not count as an empty condition.
        // The filter gets a fixed wording as its value.
        QTest::newRow("in-addressbook without text")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"in-addressbook\" name=\"From\"></match-header>\n", moveInbox))
            << QString() << QStringList{u"r | all | from is-in-addressbook is in address book | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // The self-closing form has to give the same result as an element with empty text.
        QTest::newRow("not-in-addressbook without text")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"not-in-addressbook\" name=\"From\"/>\n", moveInbox))
            << QString() << QStringList{u"r | all | from is-not-in-addressbook is not in address book | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        // Sizes are converted to bytes, 10 * 1024 = 10240, while the age stays in days.
        QTest::newRow("size in kilobytes, age in days")
            << document(rule("name=\"r\" timing=\"any\"", "      <size type=\"gt\">10</size>\n      <age type=\"lt\">3</age>\n", moveInbox)) << QString()
            << QStringList{u"r | all | <size> greater 10240; <age in days> less 3 | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // Reading "ten" as 0 would match nearly every message. The condition counts as lost, and
        // under all that loses the rule, although the subject condition is fine.
        QTest::newRow("size that is no number")
            << document(rule("name=\"r\" timing=\"any\"", "      <size type=\"gt\">ten</size>\n" + subjectFoo, moveInbox)) << QString()
            << QStringList() << QStringList{u"r: not imported"_s};
        QTest::newRow("unread and not unread")
            << document(rule("name=\"r\" timing=\"any\"", "      <unread type=\"is\"/>\n      <unread type=\"is-not\"/>\n", moveInbox, "or")) << QString()
            << QStringList{u"r | any | <status> equals Unread; <status> not-equal Unread | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // The element decides the field and the type decides the comparison. The expressions are
        // taken over unchanged.
        QTest::newRow("body, any header, regular expressions")
            << document(rule("name=\"r\" timing=\"any\"",
                             "      <match-body-text type=\"regex\">a+b</match-body-text>\n"
                             "      <match-any-header type=\"not-regex\">^X-Bad</match-any-header>\n",
                             moveInbox))
            << QString() << QStringList{u"r | all | <body> regexp a+b; <any header> not-regexp ^X-Bad | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        // Under all, leaving out a condition would make the filter match more mail, so the rule is
        // not imported.
        QTest::newRow("untranslatable condition under all of")
            << document(rule("name=\"r\" timing=\"any\"", "      <mark type=\"is\"/>\n" + subjectFoo, moveInbox)) << QString() << QStringList()
            << QStringList{u"r: not imported"_s};
        // Under any, leaving out a condition only makes the filter match less, so the rest is kept
        // and the rule is reported as incomplete.
        QTest::newRow("untranslatable condition under any of")
            << document(rule("name=\"r\" timing=\"any\"", "      <command-test>true</command-test>\n" + subjectFoo, moveInbox, "or")) << QString()
            << QStringList{u"r | any | subject contains foo | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList{u"r: incomplete"_s};
        // With the last condition gone there is nothing to match on, so the rule is refused
        // instead of being imported without conditions.
        QTest::newRow("only untranslatable conditions under any of")
            << document(rule("name=\"r\" timing=\"any\"", "      <mime type=\"is\"/>\n", moveInbox, "or")) << QString() << QStringList()
            << QStringList{u"r: not imported"_s};
        // A broken expression matches nothing, and its negation would therefore be true for every
        // message.
        QTest::newRow("negated expression that does not compile")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"not-regex\" name=\"Subject\">(</match-header>\n", moveInbox))
            << QString() << QStringList() << QStringList{u"r: not imported"_s};
        // The body is not an address that could be looked up, so the comparison makes no sense
        // there.
        QTest::newRow("address book on the body")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-body-text type=\"not-in-addressbook\"></match-body-text>\n", moveInbox)) << QString()
            << QStringList() << QStringList{u"r: not imported"_s};
        // One condition becomes two rules, one for each header. The operator changes from all to
        // any, which is right because the condition stands alone.
        QTest::newRow("address book on To or Cc")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-to-or-cc type=\"in-addressbook\"></match-to-or-cc>\n", moveInbox)) << QString()
            << QStringList{u"r | any | to is-in-addressbook is in address book; cc is-in-addressbook is in address book | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        // An order comparison is accepted for size and age above but not for the text of a header.
        QTest::newRow("greater on a header")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"gt\" name=\"Subject\">m</match-header>\n", moveInbox)) << QString()
            << QStringList() << QStringList{u"r: not imported"_s};
        QTest::newRow("unknown comparison")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"sounds-like\" name=\"Subject\">x</match-header>\n", moveInbox))
            << QString() << QStringList() << QStringList{u"r: not imported"_s};
        // Compared without regard to case, "Foo" would also catch "foo". That is more than the
        // rule asks for, so it is refused.
        QTest::newRow("case-sensitive comparison")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"contains\" name=\"Subject\" case=\"true\">Foo</match-header>\n", moveInbox))
            << QString() << QStringList() << QStringList{u"r: not imported"_s};
        // The reverse of the row above: ignoring case, the negation also excludes "foo", so the
        // filter matches less than the rule did and may be imported.
        QTest::newRow("case-sensitive negation narrows")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"not-contain\" name=\"Subject\" case=\"true\">Foo</match-header>\n", moveInbox))
            << QString() << QStringList{u"r | all | subject contains-not Foo | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // After XML decoding the name is "<body>", which filters use for the message body. Taken
        // as a header name, it would turn into a search of the body.
        QTest::newRow("header name in angle brackets")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-header type=\"contains\" name=\"&lt;body&gt;\">x</match-header>\n", moveInbox))
            << QString() << QStringList() << QStringList{u"r: not imported"_s};
        // An empty condition list must not become a filter for every message, which would move all
        // mail where Sylpheed moved none.
        QTest::newRow("rule without condition never matches in Sylpheed")
            << document(rule("name=\"r\" timing=\"any\"", QByteArray(), moveInbox)) << QString() << QStringList() << QStringList{u"r: not imported"_s};
        QTest::newRow("To or Cc as the only condition")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-to-or-cc type=\"contains\">bob</match-to-or-cc>\n", moveInbox)) << QString()
            << QStringList{u"r | any | to contains bob; cc contains bob | transfer(@Home/Inbox) | in,ex,stop"_s} << QStringList();
        // Both levels are an "or", so the two header rules simply join the list.
        QTest::newRow("To or Cc among conditions of any of")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-to-or-cc type=\"contains\">bob</match-to-or-cc>\n" + subjectFoo, moveInbox, "or"))
            << QString() << QStringList{u"r | any | to contains bob; cc contains bob; subject contains foo | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        // "(to or cc) and subject" needs two operators, and a filter has one.
        QTest::newRow("To or Cc among conditions of all of")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-to-or-cc type=\"contains\">bob</match-to-or-cc>\n" + subjectFoo, moveInbox))
            << QString() << QStringList() << QStringList{u"r: not imported"_s};
        // Negated, the pair turns around: not (to or cc) is the same as not to and not cc. Both
        // rules therefore fit under all, next to the subject.
        QTest::newRow("To or Cc negated among conditions of all of")
            << document(rule("name=\"r\" timing=\"any\"", "      <match-to-or-cc type=\"not-contain\">bob</match-to-or-cc>\n" + subjectFoo, moveInbox))
            << QString() << QStringList{u"r | all | to contains-not bob; cc contains-not bob; subject contains foo | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
        // The mark-as-read after stop-eval still shows up as set status(R), and stop-eval itself
        // becomes the flag stop, not an action.
        QTest::newRow("stop-eval stops later rules, not later actions")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, "      <stop-eval/>\n      <mark-as-read/>\n")) << QString()
            << QStringList{u"r | all | subject contains foo | set status(R) | in,ex,stop"_s} << QStringList();
        // The message stays where it is after a copy, so stop is not set. A move or a delete sets
        // it.
        QTest::newRow("copy lets later rules run")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, "      <copy>Home/Inbox</copy>\n")) << QString()
            << QStringList{u"r | all | subject contains foo | copy(@Home/Inbox) | in,ex"_s} << QStringList();
        QTest::newRow("delete stops later rules")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, "      <delete/>\n")) << QString()
            << QStringList{u"r | all | subject contains foo | delete() | in,ex,stop"_s} << QStringList();
        // Sylpheed hands the message file to the program, so "%-1" is appended after the command
        // and its own arguments. Waiting or not makes no difference to the result: both become
        // execute.
        QTest::newRow("exec and exec-async get the message file")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, "      <exec>notify-me</exec>\n      <exec-async>log-it -v</exec-async>\n"))
            << QString() << QStringList{u"r | all | subject contains foo | execute(notify-me %-1); execute(log-it -v %-1) | in,ex"_s} << QStringList();
        // A lost action does not widen what the filter matches, so the remaining ones are kept and
        // the rule is reported as incomplete.
        QTest::newRow("forward is not carried over, the rest is")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, "      <forward>bob@example.org</forward>\n      <copy>Home/Inbox</copy>\n"))
            << QString() << QStringList{u"r | all | subject contains foo | copy(@Home/Inbox) | in,ex"_s} << QStringList{u"r: incomplete"_s};
        // Without the label no action remains, and a filter that does nothing is not created.
        QTest::newRow("only an action without counterpart")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, "      <color-label>3</color-label>\n")) << QString() << QStringList()
            << QStringList{u"r: not imported"_s};
        // The digits must not be taken for a folder id. No folder has this path, so the recorder
        // is asked and answers Work/Sub.
        QTest::newRow("folder of digits is a path")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, "      <move>2023</move>\n")) << u"Work/Sub"_s
            << QStringList{u"r | all | subject contains foo | transfer(@Work/Sub) | in,ex,stop"_s} << QStringList();
        // The list is not shortened to fit: under all, that would match more mail.
        QTest::newRow("nine conditions")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo.repeated(9), moveInbox)) << QString() << QStringList()
            << QStringList{u"r: not imported"_s};
        // Too many actions refuse the rule as well, even though each of them can be translated.
        QTest::newRow("nine actions")
            << document(rule("name=\"r\" timing=\"any\"", subjectFoo, QByteArray("      <mark-as-read/>\n").repeated(9))) << QString() << QStringList()
            << QStringList{u"r: not imported"_s};
        QTest::newRow("two rules in file order")
            << document(rule("name=\"a\" timing=\"any\"", subjectFoo, moveInbox) + rule("name=\"b\" timing=\"any\"", subjectFoo, moveInbox)) << QString()
            << QStringList{u"a | all | subject contains foo | transfer(@Home/Inbox) | in,ex,stop"_s,
                           u"b | all | subject contains foo | transfer(@Home/Inbox) | in,ex,stop"_s}
            << QStringList();
    }

    void rules()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QString, folderAnswer);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, report);

        RepairRecorder repair;
        // Only rows with an answer prepare the recorder. This has to happen before the import,
        // when the question is asked.
        if (!folderAnswer.isEmpty()) {
            repair.chooseFolder(mSetup.folders.value(folderAnswer));
        }
        // Returned as a pointer, which is checked before it is dereferenced.
        const auto importer = ImporterTest::importBytes<FilterImporterSylpheed>(rules);
        QVERIFY(importer);
        ImporterTest::compareImport(*importer, mSetup.folders, filters, report);
        // The old path is fixed to "2023", so a new row with an answer has to use that folder or
        // this check must change.
        if (!folderAnswer.isEmpty()) {
            QCOMPARE(repair.count(), 1);
            QCOMPARE(repair.last().oldArgument, u"2023"_s);
        }
    }

    void realFile()
    {
        // As Sylpheed writes it; the first folder is one of Sylpheed's own
        // and is asked for (and the question cancelled).
        RepairRecorder repair;
        QFile file(QFINDTESTDATA("data/importers/sylpheed-filter.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const FilterImporterSylpheed importer(&file);
        // The cancelled question leaves the old path "#mh/Mailbox/inbox/sylpheed" in the first
        // filter, which is therefore switched off and reported as disabled, not dropped. In the
        // third, 1048576 bytes are 1024 kilobytes.
        ImporterTest::compareImport(
            importer, mSetup.folders,
            {
                u"sylpheed-ml | all | list-id contains sylpheed.sraoss.jp | transfer(#mh/Mailbox/inbox/sylpheed) | in,ex,stop,off"_s,
                u"junk | any | subject regexp ^\\[SPAM\\]; from is-not-in-addressbook is not in address book | set status(R); transfer(@Home/Inbox/Sub) | in,stop"_s,
                u"old and big | all | <size> greater 1048576; <age in days> greater 30 | delete() | ex,stop,off"_s,
                u"boss | any | to contains boss@example.com; cc contains boss@example.com | copy(@Work/Sub); execute(notify-send \"mail from the boss\" %-1) | in"_s,
            },
            {u"sylpheed-ml: disabled"_s, u"paid invoices: not imported"_s});
        QCOMPARE(repair.count(), 1);
        QCOMPARE(repair.last().oldArgument, u"#mh/Mailbox/inbox/sylpheed"_s);
    }

    // Only the number of filters is listed. Whether a report is needed is decided in the test
    // itself.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("filters");

        const QByteArray one = rule("name=\"r\" timing=\"any\"", "<match-header type=\"contains\" name=\"Subject\">x</match-header>", "<delete/>");
        QTest::newRow("not XML") << QByteArray("this is no filter file") << 0;
        // Sixty bytes end just after "<rule name", in the middle of the first start tag.
        QTest::newRow("truncated") << document(one).left(60) << 0;
        // The document declares UTF-8, and 0xE9 before a quotation mark is not valid there. The
        // parser rejects it, with no second attempt as Latin-1.
        QTest::newRow("Latin-1 bytes in a UTF-8 document") << document(rule("name=\"caf\xe9\" timing=\"any\"", "<size type=\"gt\">1</size>", "<delete/>")) << 0;
        // Nesting this deep would exhaust the stack of a reader that calls itself for each level.
        QTest::newRow("deep nesting") << (QByteArray("<filter>") + QByteArray("<rule>").repeated(100000) + QByteArray("</rule>").repeated(100000) + "</filter>")
                                      << 0;
        QTest::newRow("thousands of rules") << document(one.repeated(3000)) << 3000;
        // The spaces alone reach the limit and the two tags exceed it by 17 bytes. The XML is well
        // formed, so only the size can be the reason for a report.
        QTest::newRow("too large") << (QByteArray("<filter>") + QByteArray(FilterImporterAbstract::maximumFileSize(), ' ') + "</filter>") << 0;
        QTest::newRow("empty document") << QByteArray("<filter/>") << 0;
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, filters);
        RepairRecorder repair;
        const auto importer = ImporterTest::importBytes<FilterImporterSylpheed>(bytes);
        QVERIFY(importer);
        const ImporterTest::Imported imported(importer->importFilter());
        QCOMPARE(imported.filters.size(), filters);
        // Input that yields nothing has to say why. The empty document is left out because it is
        // valid and simply has no rules.
        if (filters == 0 && bytes != "<filter/>") {
            QVERIFY(!importer->report().isEmpty());
        }
    }

    // The expected path is built from the home directory at run time, so the test does not depend
    // on the account it runs under.
    void defaultPath()
    {
        QCOMPARE(FilterImporterSylpheed::defaultFiltersSettingsPath(), QDir::homePath() + u"/.sylpheed-2.0/filter.xml"_s);
    }
};

// Generates main() for this test alone; the .moc include provides the meta-object code for the
// class declared above.
QTEST_MAIN(FilterImporterSylpheedTest)
#include "filterimportersylpheedtest.moc"
