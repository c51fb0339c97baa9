// Across the importers: an imported filter acts on no message that the
// foreign program would have left alone. Each row is a foreign filter and a
// message; where the foreign program would not act on it, no enabled
// imported filter may match it, and where it would, the rows show that the
// import still matches (so the first kind of row does not pass by importing
// nothing).

#include "filters/filterimporterbalsa.h"
#include "filters/filterimporterclawsmail.h"
#include "filters/filterimportergmail.h"
#include "filters/filterimporterprocmail.h"
#include "filters/filterimportersylpheed.h"

#include "importertestutil.h"
#include "search/testitems.h"
#include "support/repairrecorder.h"

#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Wraps the conditions in a file with one enabled rule that moves to Home/Inbox. They go in as raw
// XML, so a header name with angle brackets has to be escaped by the caller; op is the way the
// conditions are joined.
QByteArray sylpheed(const QByteArray &conditions, const QByteArray &op = "and")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<filter>\n  <rule name=\"r\" enabled=\"true\" timing=\"any\">\n    <condition-list bool=\"" + op
        + "\">\n" + conditions + "    </condition-list>\n    <action-list>\n      <move>Home/Inbox</move>\n    </action-list>\n  </rule>\n</filter>\n";
}

// The headers passed in must end with a line break, because Message-ID follows directly and closes
// the header block. The body holds "Hello" with a capital, which the pseudo-field row needs to be
// a real test.
QByteArray message(const QByteArray &headers)
{
    return headers + "Message-ID: <1@example.org>\n\nHello there.\n";
}

// A name that isn't listed falls through to the Gmail importer, so a misspelt source in a row
// would be read as a Gmail file.
std::unique_ptr<FilterImporterAbstract> runImporter(const QString &source, const QByteArray &bytes)
{
    if (source == QLatin1String("sylpheed")) {
        return ImporterTest::importBytes<FilterImporterSylpheed>(bytes);
    }
    if (source == QLatin1String("procmail")) {
        return ImporterTest::importBytes<FilterImporterProcmail>(bytes);
    }
    if (source == QLatin1String("balsa")) {
        return ImporterTest::importBytes<FilterImporterBalsa>(bytes);
    }
    if (source == QLatin1String("claws")) {
        return ImporterTest::importBytes<FilterImporterClawsMails>(bytes);
    }
    return ImporterTest::importBytes<FilterImporterGmail>(bytes);
}
}

// Each row goes through one path: runImporter() picks the importer by name and feeds it the file,
// the filters it gives are tried on the row's message, and the result is compared with what the
// foreign program would do. Matching is tested on the pattern alone; the actions are not run.
class FilterImporterNarrowingTest : public QObject
{
    Q_OBJECT
private:
    // QtTest calls init() and cleanup() around each data row, so every row gets a setup started
    // afresh and stopped again.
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

    void neverBroader_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("message");
        // Rows with true sit beside similar rows with false. When an importer changes, both kinds
        // are needed: the first shows that the filter still works, the second that it hasn't
        // become wider.
        QTest::addColumn<bool>("foreignActs");

        const QByteArray toOrCc = sylpheed("      <match-to-or-cc type=\"contains\">bob</match-to-or-cc>\n");
        // An import that turned "To or Cc" into a search of all recipients would match here
        // through Bcc.
        QTest::newRow("sylpheed To or Cc, bob only in Bcc")
            << u"sylpheed"_s << toOrCc << message("From: a@example.org\nTo: x@example.org\nBcc: bob@example.org\nSubject: s\n") << false;
        QTest::newRow("sylpheed To or Cc, bob in Cc")
            << u"sylpheed"_s << toOrCc << message("From: a@example.org\nTo: x@example.org\nCc: bob@example.org\nSubject: s\n") << true;
        // The Cc address alone satisfies "is not bob". An import that tested To and Cc separately
        // and joined them with "or" would therefore match, though bob is in To.
        QTest::newRow("sylpheed To or Cc is not, bob in To")
            << u"sylpheed"_s << sylpheed("      <match-to-or-cc type=\"is-not\">bob@example.org</match-to-or-cc>\n")
            << message("From: a@example.org\nTo: bob@example.org\nCc: x@example.org\nSubject: s\n") << false;
        // The subject condition holds for this message. If the other condition were simply left
        // out, the filter would match on the subject alone.
        QTest::newRow("sylpheed all of, one condition without counterpart")
            << u"sylpheed"_s
            << sylpheed("      <match-header type=\"contains\" name=\"Subject\">hello</match-header>\n      <mark type=\"is\"/>\n")
            << message("From: a@example.org\nTo: b@example.org\nSubject: hello\n") << false;
        QTest::newRow("sylpheed case-sensitive")
            << u"sylpheed"_s << sylpheed("      <match-header type=\"contains\" name=\"Subject\" case=\"true\">Hello</match-header>\n")
            << message("From: a@example.org\nTo: b@example.org\nSubject: hello\n") << false;
        // A pattern without any rule must not end up as an enabled filter that takes every
        // message.
        QTest::newRow("sylpheed rule without condition")
            << u"sylpheed"_s << sylpheed(QByteArray()) << message("From: a@example.org\nTo: b@example.org\nSubject: hello\n") << false;
        // The name reads as <message> once the XML is parsed. Taken as a search of the whole
        // message it would find "Hello" in the body, while no header has that name.
        QTest::newRow("sylpheed header name that is a pseudo-field")
            << u"sylpheed"_s << sylpheed("      <match-header type=\"contains\" name=\"&lt;message&gt;\">Hello</match-header>\n")
            << message("From: a@example.org\nTo: b@example.org\nSubject: s\n") << false;

        // The expression wants foo right behind "Subject: ". A plain "contains foo" would also
        // take "barfoo", which is the first of the two rows.
        const QByteArray anchored = ":0:\n* ^Subject: foo\nHome/Inbox\n";
        QTest::newRow("procmail anchored subject, foo later in it")
            << u"procmail"_s << anchored << message("From: a@example.org\nTo: b@example.org\nSubject: barfoo\n") << false;
        QTest::newRow("procmail anchored subject, foo first")
            << u"procmail"_s << anchored << message("From: a@example.org\nTo: b@example.org\nSubject: foo bar\n") << true;
        // foo is in To and bar is in Cc. The expression has to match inside one header, so
        // searching the recipients as one joined text would be too wide.
        QTest::newRow("procmail TO_ across two headers")
            << u"procmail"_s << QByteArray(":0\n* ^TO_foo.*bar\n* ^Subject: s\nHome/Inbox\n")
            << message("From: a@example.org\nTo: foo@example.org\nCc: bar@example.org\nSubject: s\n") << false;
        QTest::newRow("procmail TO_ in Cc")
            << u"procmail"_s << QByteArray(":0\n* ^TO_bar@example\n* ^Subject: s\nHome/Inbox\n")
            << message("From: a@example.org\nTo: foo@example.org\nCc: bar@example.org\nSubject: s\n") << true;
        // With a negated test, a header that is overlooked makes the filter wider: looking at To
        // and Cc alone would miss the address in Resent-To and match.
        QTest::newRow("procmail negated TO_, address in Resent-To")
            << u"procmail"_s << QByteArray(":0\n* !^TO_me@example\\.org\nHome/Inbox\n")
            << message("From: a@example.org\nTo: x@example.org\nResent-To: me@example.org\nSubject: s\n") << false;
        // The inner recipe is reached only when the outer condition holds. The first message
        // satisfies the inner From test but has subject "z", so it shows whether the outer test
        // was carried over.
        const QByteArray nested = ":0\n* ^Subject: a\n{\n  :0\n  * ^From: b\n  Home/Inbox\n}\n";
        QTest::newRow("procmail nested recipe, outer condition fails")
            << u"procmail"_s << nested << message("From: b@example.org\nTo: x@example.org\nSubject: z\n") << false;
        QTest::newRow("procmail nested recipe, both hold")
            << u"procmail"_s << nested << message("From: b@example.org\nTo: x@example.org\nSubject: a\n") << true;
        QTest::newRow("procmail To or Cc, bob only in Bcc")
            << u"procmail"_s << QByteArray(":0\n* ^(To|Cc):.*bob\nHome/Inbox\n")
            << message("From: a@example.org\nTo: x@example.org\nBcc: bob@example.org\nSubject: s\n") << false;
        // The D flag makes the match case-sensitive, so "Foo" must not take "foo".
        QTest::newRow("procmail case-sensitive flag")
            << u"procmail"_s << QByteArray(":0 D\n* ^Subject: Foo\nHome/Inbox\n") << message("From: a@example.org\nTo: b@example.org\nSubject: foo\n")
            << false;
        // The bracket is never closed. If a broken expression counted as "not found", negating it
        // would make the filter match any message.
        QTest::newRow("procmail negated expression that does not compile")
            << u"procmail"_s << QByteArray(":0\n* !^Subject: (\nHome/Inbox\n") << message("From: a@example.org\nTo: b@example.org\nSubject: (\n")
            << false;
        // The doubled caret ties the match to the very start of the header, where this message has
        // Subject. Treated as an ordinary line start, it would find From on the second line.
        QTest::newRow("procmail start of the header, the header further down")
            << u"procmail"_s << QByteArray(":0\n* ^^From: a\nHome/Inbox\n") << message("Subject: s\nFrom: a@example.org\nTo: b@example.org\n")
            << false;
        // If this condition were dropped, the recipe would be left with no condition at all.
        QTest::newRow("procmail variable condition")
            << u"procmail"_s << QByteArray(":0\n* $HOME ?? x\nHome/Inbox\n") << message("From: a@example.org\nTo: b@example.org\nSubject: s\n") << false;
        // With the B flag the search is in the body, which has no Subject line here; the header
        // that would match must not be looked at.
        QTest::newRow("procmail header test under the body flag")
            << u"procmail"_s << QByteArray(":0 B\n* ^Subject: s\nHome/Inbox\n") << message("From: a@example.org\nTo: b@example.org\nSubject: s\n")
            << false;

        // The subject is "s" and the condition asks for "x", so the name and the action imported
        // without the condition must not give an enabled filter that matches.
        QTest::newRow("balsa filter without its condition")
            << u"balsa"_s << QByteArray("[filter-0]\nName=Junk\nAction-type=2\nAction-string=Home/Inbox\nCondition=AND ( STRING [Subject] \"x\" )\n")
            << message("From: a@example.org\nTo: b@example.org\nSubject: s\n") << false;
        QTest::newRow("claws mail rule")
            << u"claws"_s << QByteArray("[filtering]\nenabled rulename \"r\" subject matchcase \"x\" delete\n")
            << message("From: a@example.org\nTo: b@example.org\nSubject: s\n") << false;
        QTest::newRow("gmail filter")
            << u"gmail"_s << QByteArray("<feed><entry><apps:property name='subject' value='x'/><apps:property name='shouldTrash' value='true'/></entry></feed>")
            << message("From: a@example.org\nTo: b@example.org\nSubject: s\n") << false;
    }

    void neverBroader()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, message);
        QFETCH(bool, foreignActs);

        // In place before the importer runs, so a question about a folder that isn't found has
        // something to answer it.
        RepairRecorder repair;
        const auto importer = runImporter(source, file);
        QVERIFY(importer);
        const ImporterTest::Imported imported(importer->importFilter());
        const Ombrel::Item item = SearchTest::itemFromRaw(message);
        bool acts = false;
        for (const MailFilter *filter : imported.filters) {
            // One enabled filter that matches is enough. A filter that comes in disabled doesn't
            // count, and an import without filters leaves acts false, which is why the rows
            // expecting true matter.
            acts = acts || (filter->isEnabled() && filter->pattern()->matches(item));
        }
        QCOMPARE(acts, foreignActs);
    }
};

QTEST_MAIN(FilterImporterNarrowingTest)
#include "filterimporternarrowingtest.moc"
