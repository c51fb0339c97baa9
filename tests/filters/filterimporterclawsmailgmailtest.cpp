// The Claws Mail and Gmail importers: they find the filters and their names
// and report every one of them as not imported.

#include "filters/filterimporterclawsmail.h"
#include "filters/filterimportergmail.h"
#include "filters/mailfilter.h"

#include "importertestutil.h"
#include "support/repairrecorder.h"

#include <QTemporaryFile>
#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Checks two importers that create no filters but still tell the user which ones they found. The
// names in the report are therefore the main result, and this helper pulls them out in report
// order, keeping duplicates and empty names. Claws Mail rules go in as text, as an opened file or
// line by line through parseLine(), while Gmail's export is always read from a file. An entry with
// an empty name stands for a problem with the file as a whole, which gmail() counts separately.
QStringList reportedNames(const FilterImporterAbstract &importer)
{
    QStringList names;
    for (const FilterImporterAbstract::ReportEntry &entry : importer.report()) {
        names.append(entry.filterName);
    }
    return names;
}
}

// There is no init() with mail folders here: no filter is ever imported, so no action needs a
// folder to point at.
class FilterImporterClawsMailGmailTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clawsMail_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("section and two rules")
            << u"[filtering]\nenabled rulename \"a\" subject matchcase \"x\" move \"#mh/Mailbox/inbox\"\n"
               u"enabled rulename \"b\" age_lower 3 delete\n"_s
            << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("escaped quote and backslash")
            << u"enabled rulename \"say \\\"hi\\\" \\\\o/\" subject matchcase \"x\" delete\n"_s << QStringList{u"say \"hi\" \\o/"_s};
        // The quoted name repeats the words that start a rule. Searching the line for "enabled
        // rulename" would hit the text inside the name instead of the real start.
        QTest::newRow("name holding the keywords")
            << u"disabled rulename \"enabled rulename x\" from regexpcase \"y\" delete\n"_s << QStringList{u"enabled rulename x"_s};
        QTest::newRow("empty lines and sections only") << u"\n[preglobal]\n\n[postglobal]\n\n"_s << QStringList();
        // With neither a closing quote nor a line break, the name runs to the end of the text and
        // the rule is still reported.
        QTest::newRow("unterminated name") << u"enabled rulename \"open"_s << QStringList{u"open"_s};
    }

    void clawsMail()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, names);
        const FilterImporterClawsMails importer(rules);
        QVERIFY(importer.importFilter().isEmpty());
        QVERIFY(importer.emptyFilter().isEmpty());
        QCOMPARE(reportedNames(importer), names);
        for (const FilterImporterAbstract::ReportEntry &entry : importer.report()) {
            QCOMPARE(entry.outcome, FilterImporterAbstract::NotImported);
        }
    }

    void realFiles()
    {
        QFile claws(QFINDTESTDATA("data/importers/matcherrc"));
        QVERIFY(claws.open(QIODevice::ReadOnly));
        const FilterImporterClawsMails clawsImporter(&claws);
        QVERIFY(clawsImporter.importFilter().isEmpty());
        // The third rule is expected under the name a new MailFilter gets. Asking for it, instead
        // of writing it out, keeps the test right if that default changes or is translated.
        QCOMPARE(reportedNames(clawsImporter), (QStringList{u"Mailing list"_s, u"Old \"junk\""_s, MailFilter().name(), u"Folder rule"_s}));

        QFile gmail(QFINDTESTDATA("data/importers/gmail-mailfilters.xml"));
        QVERIFY(gmail.open(QIODevice::ReadOnly));
        const FilterImporterGmail gmailImporter(&gmail);
        QVERIFY(gmailImporter.importFilter().isEmpty());
        QCOMPARE(reportedNames(gmailImporter), (QStringList{u"Gmail filter 1"_s, u"Gmail filter 2"_s}));
    }

    void clawsMailParseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("enabled") << u"enabled rulename \"a\" subject matchcase \"x\" delete"_s << u"a"_s << true;
        QTest::newRow("disabled") << u"disabled rulename \"b\" subject matchcase \"x\" delete"_s << u"b"_s << false;
    }

    void clawsMailParseLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        // This importer is given no rules, so the empty results checked at the end show that
        // parseLine() adds nothing to them and only hands back a filter.
        FilterImporterClawsMails importer(false);
        // The returned filter belongs to the caller, hence the smart pointer.
        const std::unique_ptr<MailFilter> filter(importer.parseLine(line));
        QCOMPARE(filter->name(), name);
        QCOMPARE(filter->isEnabled(), enabled);
        // Only the name and the enabled state are taken from the line; its "subject" condition and
        // its "delete" action leave no trace in the filter.
        QVERIFY(filter->pattern()->isEmpty());
        QVERIFY(filter->actions()->isEmpty());
        QVERIFY(importer.importFilter().isEmpty());
        QVERIFY(importer.report().isEmpty());
    }

    void clawsMailManyRules()
    {
        // The rules share one name, which shows that equal names are not merged. With a maximum of
        // 1000, 1003 rules would go in and 1001 entries come out: the three surplus rules add one
        // entry in total.
        const FilterImporterClawsMails importer(u"enabled rulename \"r\" delete\n"_s.repeated(FilterImporterAbstract::maximumFilterCount() + 3));
        QCOMPARE(importer.report().size(), FilterImporterAbstract::maximumFilterCount() + 1);
    }

    void gmail_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("fileProblems");

        // Every entry has the same title, so titles cannot tell filters apart. The expected names
        // are numbered from 1 in the order of the entries instead.
        const QByteArray entry =
            "<entry><category term='filter'></category><title>Mail Filter</title>"
            "<apps:property name='from' value='a@example.org'/><apps:property name='label' value='x'/><apps:property name='odd' value='y'/></entry>";
        QTest::newRow("three entries") << ("<?xml version='1.0' encoding='UTF-8'?><feed xmlns='http://www.w3.org/2005/Atom' "
                                           "xmlns:apps='http://schemas.google.com/apps/2006'><title>Mail Filters</title>"
                                           + entry.repeated(3) + "</feed>")
                                       << QStringList{u"Gmail filter 1"_s, u"Gmail filter 2"_s, u"Gmail filter 3"_s} << 0;
        QTest::newRow("no entry") << QByteArray("<feed><title>x</title></feed>") << QStringList() << 0;
        // The entry that was opened but never closed gets no name in the report; the broken file
        // counts as one problem.
        QTest::newRow("not XML") << QByteArray("<feed><entry>") << QStringList() << 1;
        // Every tag is closed, so it is the depth of 100000 levels that must end in a reported
        // problem rather than a crash.
        QTest::newRow("deep nesting") << (QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)) << QStringList() << 1;
    }

    void gmail()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, names);
        QFETCH(int, fileProblems);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(xml);
        // Writing left the position at the end of the file, where the importer would find nothing
        // to read.
        file.seek(0);
        const FilterImporterGmail importer(&file);
        QVERIFY(importer.importFilter().isEmpty());
        QVERIFY(importer.emptyFilter().isEmpty());
        QStringList reported = reportedNames(importer);
        // This both counts the entries without a name and removes them, so it has to come before
        // the comparison of names. For "not XML" it returns 1 and leaves an empty list.
        QCOMPARE(reported.removeAll(QString()), fileProblems);
        QCOMPARE(reported, names);
    }

    void defaultPaths()
    {
        QCOMPARE(FilterImporterClawsMails::defaultFiltersSettingsPath(), QDir::homePath() + u"/.claws-mail/matcherrc"_s);
        // There is no fixed place for a downloaded export, so only the home directory is
        // suggested.
        QCOMPARE(FilterImporterGmail::defaultFiltersSettingsPath(), QDir::homePath());
    }
};

QTEST_MAIN(FilterImporterClawsMailGmailTest)
#include "filterimporterclawsmailgmailtest.moc"
