// Reading Evolution's "filters.xml" as the program writes it.

#include "filters/filterimporterevolution.h"

#include "importertestutil.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// A file holding the given rules.
QByteArray file(const QByteArray &rules)
{
    // The rules are inserted as they are, without escaping. That lets rows pass raw or
    // deliberately broken XML.
    return "<?xml version=\"1.0\"?>\n<filteroptions>\n  <ruleset>\n" + rules + "  </ruleset>\n</filteroptions>\n";
}

// One rule with the given attributes, condition parts and action parts.
QByteArray rule(const QByteArray &attributes, const QByteArray &parts, const QByteArray &actions, const QByteArray &title = "F")
{
    // The attributes are passed as one string so that a row can leave some out and thereby test
    // what the importer assumes without them.
    return "    <rule " + attributes + ">\n      <title>" + title + "</title>\n      <partset>\n" + parts + "      </partset>\n      <actionset>\n"
        + actions + "      </actionset>\n    </rule>\n";
}

// A condition part with an option and a string value.
QByteArray part(const QByteArray &name, const QByteArray &option, const QByteArray &text)
{
    // The value names are derived from the part's name: "subject" gives "subject-type" for the
    // option and "subject" for the text. Parts with other value names, such as status, size and
    // header, are written out in their rows.
    return "        <part name=\"" + name + "\">\n          <value name=\"" + name + "-type\" type=\"option\" value=\"" + option
        + "\"/>\n          <value name=\"" + name + "\" type=\"string\">\n            <string>" + text
        + "</string>\n          </value>\n        </part>\n";
}

QByteArray moveTo(const QByteArray &uri, const QByteArray &name = "move-to-folder")
{
    // Moving and copying differ only in the part's name, so a copy row passes "copy-to-folder".
    return "        <part name=\"" + name + "\">\n          <value name=\"folder\" type=\"folder\">\n            <folder uri=\"" + uri
        + "\"/>\n          </value>\n        </part>\n";
}

const QByteArray kMove = moveTo("folder://local/Home/Inbox");
const QByteArray kSubject = part("subject", "contains", "offer");
}

// Builds small filters.xml files, imports them and compares the outcome in short text form. The
// rows share one principle: an imported filter must not act on more messages than the original
// did. What cannot be carried over therefore leads to a refused filter, a disabled one or an
// "incomplete" entry, depending on whether leaving it out would widen the match.
class FilterImporterEvolutionTest : public QObject
{
    Q_OBJECT
private:
    ImporterTest::Setup mSetup;

    // The result can be null, so callers check the pointer before they use it.
    static std::unique_ptr<FilterImporterEvolution> import(const QByteArray &bytes)
    {
        return ImporterTest::importBytes<FilterImporterEvolution>(bytes, false);
    }

private Q_SLOTS:
    void init()
    {
        mSetup.start();
    }

    void cleanup()
    {
        mSetup.stop();
    }

    void filters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QStringList>("report");

        // In the expected texts "@" marks a path that was resolved to one of the folders in
        // mSetup; a folder without it was not found.
        const QString moved = u"transfer(@Home/Inbox)"_s;
        // Most rows use all-of grouping, where each condition narrows the match. Rows about any-of
        // grouping write their own attributes.
        const QByteArray incoming = "enabled=\"true\" grouping=\"all\" source=\"incoming\"";

        QTest::newRow("any of, subject, move")
            << file(rule("enabled=\"true\" grouping=\"any\" source=\"incoming\"", kSubject, kMove))
            << QStringList{u"F | any | subject contains offer | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        QTest::newRow("folder URI with an account and escapes")
            << file(rule(incoming, kSubject, moveTo("folder://1491494400.12345.1%40host.example/Home/Inbox/Sub", "copy-to-folder")))
            << QStringList{u"F | all | subject contains offer | copy(@Home/Inbox/Sub) | in,ex"_s} << QStringList() << QStringList();
        // "%20" becomes a blank, but there is no folder "Old Mail". The name is kept for the user
        // to see, and the filter is switched off because its target is unresolved.
        QTest::newRow("folder URI with an escaped blank that names no folder")
            << file(rule(incoming, kSubject, moveTo("folder://local/Old%20Mail")))
            << QStringList{u"F | all | subject contains offer | transfer(Old Mail) | in,ex,off"_s} << QStringList() << QStringList{u"F: disabled"_s};
        // The rule has neither "enabled" nor "source", yet it comes out switched on and for
        // incoming mail, so these are the defaults.
        QTest::newRow("status seen and answered")
            << file(rule("grouping=\"any\"",
                         "        <part name=\"status\">\n          <value name=\"match-type\" type=\"option\" value=\"is\"/>\n"
                         "          <value name=\"flag\" type=\"option\" value=\"Seen\"/>\n        </part>\n"
                         "        <part name=\"status\">\n          <value name=\"match-type\" type=\"option\" value=\"is not\"/>\n"
                         "          <value name=\"flag\" type=\"option\" value=\"Answered\"/>\n        </part>\n",
                         kMove))
            << QStringList{u"F | any | <status> equals Read; <status> not-equal Replied | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList();
        // The only condition is lost. Without it the rule would move every message, so it is
        // refused.
        QTest::newRow("draft status has no counterpart")
            << file(rule(incoming,
                         "        <part name=\"status\">\n          <value name=\"match-type\" type=\"option\" value=\"is\"/>\n"
                         "          <value name=\"flag\" type=\"option\" value=\"Draft\"/>\n        </part>\n",
                         kMove))
            << QStringList() << QStringList() << QStringList{u"F: not imported"_s};
        // The file counts in kilobytes and the filter in bytes: 100 * 1024 = 102400.
        QTest::newRow("size in kilobytes")
            << file(rule(incoming,
                         "        <part name=\"size\">\n          <value name=\"size-type\" type=\"option\" value=\"greater-than\"/>\n"
                         "          <value name=\"versus\" type=\"integer\" integer=\"100\"/>\n        </part>\n",
                         kMove))
            << QStringList{u"F | all | <size> greater 102400 | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        QTest::newRow("a header part names its header")
            << file(rule(incoming,
                         "        <part name=\"header\">\n          <value name=\"header-field\" type=\"string\">\n"
                         "            <string>X-Mailer</string>\n          </value>\n"
                         "          <value name=\"header-type\" type=\"option\" value=\"contains\"/>\n"
                         "          <value name=\"word\" type=\"string\">\n            <string>bulk</string>\n          </value>\n        </part>\n",
                         kMove))
            << QStringList{u"F | all | x-mailer contains bulk | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // After unescaping, the header is called "<body>". Names in angle brackets, like "<size>"
        // and "<status>", stand for things other than headers, so taking it over would search
        // something the rule never meant.
        QTest::newRow("a header part spelled like the body is no header")
            << file(rule(incoming,
                         "        <part name=\"header\">\n          <value name=\"header-field\" type=\"string\">\n"
                         "            <string>&lt;body&gt;</string>\n          </value>\n"
                         "          <value name=\"header-type\" type=\"option\" value=\"contains\"/>\n"
                         "          <value name=\"word\" type=\"string\">\n            <string>bulk</string>\n          </value>\n        </part>\n",
                         kMove))
            << QStringList() << QStringList() << QStringList{u"F: not imported"_s};
        QTest::newRow("negated addresses: the text is not in the header")
            << file(rule(incoming, part("sender", "is not", "joe@example.org") + part("to", "not starts with", "me@") + part("subject", "is not", "x"),
                         kMove))
            << QStringList{u"F | all | from contains-not joe@example.org; to contains-not me@; cc contains-not me@; subject not-equal x | "_s + moved
                           + u" | in,ex"_s}
            << QStringList() << QStringList();
        // The list's value is "name@domain", read from "List-Id: <name.domain>".
        QTest::newRow("sender and mailing list")
            << file(rule(incoming, part("sender", "ends with", "@example.com") + part("mlist", "is", "dev@example.com"), kMove))
            << QStringList{u"F | all | from end-with @example.com; list-id regexp ^[^<>]*<dev\\.example\\.com>$ | "_s + moved + u" | in,ex"_s}
            << QStringList() << QStringList();
        // The positive form turns into an expression on List-Id. The negated one is not converted,
        // and as the rule's only condition it takes the rule with it.
        QTest::newRow("mailing list is not")
            << file(rule(incoming, part("mlist", "is not", "dev@example.com"), kMove)) << QStringList() << QStringList()
            << QStringList{u"F: not imported"_s};
        // One part becomes two conditions. Under any-of grouping that is exact, because a hit in
        // either To or Cc is enough.
        QTest::newRow("to is To or Cc")
            << file(rule("grouping=\"any\"", part("to", "contains", "me@"), kMove))
            << QStringList{u"F | any | to contains me@; cc contains me@ | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // "Neither To nor Cc" is the same as "not in To and not in Cc", so the two negated
        // conditions fit into an all-of list.
        QTest::newRow("to negated among all-of conditions")
            << file(rule(incoming, part("to", "not contains", "me@") + kSubject, kMove))
            << QStringList{u"F | all | to contains-not me@; cc contains-not me@; subject contains offer | "_s + moved + u" | in,ex"_s}
            << QStringList() << QStringList();
        // "(To or Cc) and subject" has no flat form. Listing all three under all-of would demand
        // both headers, and switching to any-of would accept a message for its subject alone.
        QTest::newRow("to among all-of conditions would widen") << file(rule(incoming, part("to", "contains", "me@") + kSubject, kMove))
                                                                << QStringList() << QStringList() << QStringList{u"F: not imported"_s};
        QTest::newRow("match all alone") << file(rule(incoming, "        <part name=\"all\"/>\n", kMove))
                                         << QStringList{u"F | every |  | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // A condition that is always true adds nothing to an all-of list, so only the subject
        // remains.
        QTest::newRow("match all under all of changes nothing")
            << file(rule(incoming, "        <part name=\"all\"/>\n" + kSubject, kMove))
            << QStringList{u"F | all | subject contains offer | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // Under any-of a condition that is always true settles the result, which makes the subject
        // condition pointless and the filter match every message.
        QTest::newRow("match all under any of decides")
            << file(rule("grouping=\"any\"", kSubject + "        <part name=\"all\"/>\n", kMove))
            << QStringList{u"F | every |  | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // Dropping one of several all-of conditions would let more messages through, so the rule
        // is refused as a whole.
        QTest::newRow("unknown condition under all of")
            << file(rule(incoming, kSubject + "        <part name=\"junk\"/>\n", kMove)) << QStringList() << QStringList()
            << QStringList{u"F: not imported"_s};
        // Dropping an any-of condition only loses matches. The filter is kept, and the report says
        // that something is missing.
        QTest::newRow("unknown condition under any of")
            << file(rule("grouping=\"any\"", kSubject + "        <part name=\"sexp\"/>\n", kMove))
            << QStringList{u"F | any | subject contains offer | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList{u"F: incomplete"_s};
        QTest::newRow("date of a type that is not read")
            << file(rule(incoming,
                         "        <part name=\"recv-date\">\n          <value name=\"recv-date-type\" type=\"option\" value=\"is\"/>\n"
                         "          <value name=\"versus\" type=\"datespec\"><datespec type=\"0\" value=\"0\"/></value>\n        </part>\n",
                         kMove))
            << QStringList() << QStringList() << QStringList{u"F: not imported"_s};
        // Evolution runs the actions in order and "stop" ends them, so the move after it never
        // happens. The filter keeps no action, only the "stop" flag, and nothing needs reporting.
        QTest::newRow("stop before a move")
            << file(rule(incoming, kSubject, "        <part name=\"stop\"/>\n" + kMove))
            << QStringList{u"F | all | subject contains offer |  | in,ex,stop"_s} << QStringList() << QStringList();
        // The command is left out but the move behind it stays, so the filter is reported as
        // incomplete and not refused.
        QTest::newRow("shell command is not carried over")
            << file(rule(incoming, kSubject,
                         "        <part name=\"shell\">\n          <value name=\"command\" type=\"string\">\n"
                         "            <string>rm -rf ~</string>\n          </value>\n        </part>\n"
                         + kMove))
            << QStringList{u"F | all | subject contains offer | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList{u"F: incomplete"_s};
        // The expected letters stand for the flags in the file: R for "Seen" and G for "Flagged".
        QTest::newRow("set and unset status")
            << file(rule(incoming, kSubject,
                         "        <part name=\"set-status\">\n          <value name=\"flag\" type=\"option\" value=\"Seen\"/>\n        </part>\n"
                         "        <part name=\"unset-status\">\n          <value name=\"flag\" type=\"option\" value=\"Flagged\"/>\n        </part>\n"))
            << QStringList{u"F | all | subject contains offer | set status(R); unset status(G) | in,ex"_s} << QStringList()
            << QStringList();
        // The rule has a condition but nothing to do, and is reported. The row without parts and
        // title further down goes to the list of empty filters instead.
        QTest::newRow("empty action set") << file(rule(incoming, kSubject, QByteArray())) << QStringList() << QStringList()
                                          << QStringList{u"F: not imported"_s};
        // The limit to one account is not carried over. An active filter would also act on the
        // mail of other accounts, so it arrives switched off.
        QTest::newRow("one account only")
            << file(rule(incoming + " account-uid=\"1491494400.12345.1@host.example\"", kSubject, kMove))
            << QStringList{u"F | all | subject contains offer | "_s + moved + u" | in,ex,off"_s} << QStringList()
            << QStringList{u"F: disabled"_s};
        // This rule was already disabled in the file, so "off" is simply its own state and gives
        // no report entry, unlike the row before.
        QTest::newRow("disabled, outgoing")
            << file(rule("enabled=\"false\" grouping=\"all\" source=\"outgoing\"", kSubject, kMove))
            << QStringList{u"F | all | subject contains offer | "_s + moved + u" | ex,out,off"_s} << QStringList() << QStringList();
        QTest::newRow("neither parts nor title")
            << file("    <rule enabled=\"true\" grouping=\"all\" source=\"incoming\">\n    </rule>\n") << QStringList()
            << QStringList{u"<unknown>"_s} << QStringList();
        // An entry with an empty name would look like a problem with the file itself, so the rule
        // gets a numbered name for the report.
        QTest::newRow("an empty title is reported under a made-up one")
            << file(rule(incoming, kSubject, QByteArray(), QByteArray())) << QStringList() << QStringList() << QStringList{u"Unnamed filter 1: not imported"_s};
        QTest::newRow("no ruleset") << QByteArray("<?xml version=\"1.0\"?>\n<filteroptions/>\n") << QStringList() << QStringList()
                                    << QStringList();
        // The rule itself is complete, but one missing end tag discards the whole file; no filter
        // from a damaged file is taken.
        QTest::newRow("not well formed") << file(rule(incoming, kSubject, kMove)).replace("</ruleset>", "") << QStringList() << QStringList()
                                         << QStringList{u"file: not imported"_s};
        // The cut falls inside the condition part, just before the text "offer".
        QTest::newRow("truncated") << file(rule(incoming, kSubject, kMove)).left(300) << QStringList() << QStringList()
                                   << QStringList{u"file: not imported"_s};
        // Written by hand because file() declares no encoding. The single byte e9 must be read as
        // "é" in both the title and the condition.
        QTest::newRow("latin-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<filteroptions><ruleset>")
                + rule(incoming, part("subject", "contains", "caf\xe9"), kMove, "Caf\xe9") + "</ruleset></filteroptions>"
            << QStringList{u"Café | all | subject contains café | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
    }

    void filters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, empty);
        QFETCH(QStringList, report);

        RepairRecorder repair;
        const std::unique_ptr<FilterImporterEvolution> importer = import(bytes);
        QVERIFY(importer);
        ImporterTest::compareImport(*importer, mSetup.folders, filters, report, empty);
        // Holds for every row, including those whose folder is unknown or whose file is broken.
        QCOMPARE(repair.count(), 0);
    }

    void hostileFiles()
    {
        QByteArray many;
        const int count = 3000;
        for (int i = 0; i < count; ++i) {
            // The number in title and condition makes all 3000 rules distinct, and all of them
            // have to arrive.
            many += rule("grouping=\"any\"", part("subject", "contains", QByteArray::number(i)), kMove, "F" + QByteArray::number(i));
        }
        const std::unique_ptr<FilterImporterEvolution> manyImporter = import(file(many));
        QVERIFY(manyImporter);
        const ImporterTest::Imported manyFilters(manyImporter->importFilter());
        QCOMPARE(manyFilters.filters.size(), count);

        // The 200000 nested levels are properly closed, so the depth alone must make the importer
        // give up on the file, without exhausting the stack.
        const std::unique_ptr<FilterImporterEvolution> deepImporter =
            import(file("<rule>" + QByteArray("<partset>").repeated(200000) + QByteArray("</partset>").repeated(200000) + "</rule>"));
        QVERIFY(deepImporter);
        QVERIFY(deepImporter->importFilter().isEmpty());
        QCOMPARE(ImporterTest::outcomes(*deepImporter), QStringList{u"file: not imported"_s});
    }

    void defaultPath()
    {
        QCOMPARE(FilterImporterEvolution::defaultFiltersSettingsPath(), QDir::homePath() + u"/.config/evolution/mail/filters.xml"_s);
    }
};

TRAVIK_TEST_MAIN(FilterImporterEvolutionTest)
#include "filterimporterevolutiontest.moc"
