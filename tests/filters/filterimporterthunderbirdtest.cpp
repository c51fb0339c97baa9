// Reading "msgFilterRules.dat" files as the mail program writes them.

#include "filters/filterimporterthunderbird.h"

#include "importertestutil.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// A file as the program writes it: a header, then the given lines.
QString file(const QStringList &lines)
{
    // Each line ends in a newline, the last one too. With an empty list the join gives an empty
    // string, so the result is the two header lines followed by one blank line.
    return u"version=\"9\"\nlogging=\"no\"\n"_s + lines.join(u'\n') + u'\n';
}

// One filter that moves matching mail to Home/Inbox, with the given condition.
QString filterWith(const QString &condition, const QString &type = u"17"_s)
{
    // The condition goes in verbatim, so a row that needs a quote inside it must pass the quote
    // already escaped, as \" in the file. The default type "17" is what makes most rows below
    // expect "in,ex" at the end.
    return file({u"name=\"F\""_s,
                 u"enabled=\"yes\""_s,
                 u"type=\""_s + type + u'"',
                 u"action=\"Move to folder\""_s,
                 u"actionValue=\"mailbox://nobody@Home/Inbox\""_s,
                 u"condition=\""_s + condition + u'"'});
}
}

// Expected filters are written as "name | operator | rules | actions | flags", with rules and
// actions separated by semicolons. The flags are "in", "ex" and "out" for the times a filter runs,
// "stop" for ending the filter run, and "off" for a filter that is not enabled. A folder path with
// "@" in front was matched to an existing folder; without it the path names none.
class FilterImporterThunderbirdTest : public QObject
{
    Q_OBJECT
private:
    // Shared by the test functions: init() starts it, cleanup() stops it, and its folders turn "@"
    // paths in the expected strings into real collections and back.
    ImporterTest::Setup mSetup;

private Q_SLOTS:
    // Qt Test runs this before every data row, but after the row table itself was built. The _data
    // functions therefore cannot rely on mSetup.
    void init()
    {
        // Adds a folder with a blank in its name. Without it the row with the
        // "Local%20Folders/Old%20Mail" URL would have no folder to match and would end up
        // disabled.
        mSetup.start([](QHash<QString, Ombrel::Collection> &folders) {
            auto *store = Ombrel::Store::instance();
            const Ombrel::Collection local = store->addResource(u"ombrel_maildir_resource_0"_s, u"Local Folders"_s);
            folders.insert(u"Local Folders/Old Mail"_s, store->addCollection(local, u"Old Mail"_s));
        });
    }

    void cleanup()
    {
        mSetup.stop();
    }

    // "filters" holds what is imported, "empty" the names of filters without any content, and
    // "report" what the user is told. "not imported" goes with a missing filter, while
    // "incomplete" and "disabled" go with a filter that is also listed under "filters".
    void filters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QStringList>("report");

        // The outcome of the action that filterWith() writes, so rows about conditions need not
        // repeat it.
        const QString moved = u"transfer(@Home/Inbox)"_s;

        QTest::newRow("only version and logging") << file({}) << QStringList() << QStringList() << QStringList();
        // A name line begins a new filter, so "First" ends with neither action nor condition and
        // counts as empty, not as a failure. "Second" is kept although it has no action, and
        // lacking a type line it runs as "in,ex".
        QTest::newRow("two names in a row: the first is empty")
            << file({u"name=\"First\""_s, u"name=\"Second\""_s, u"condition=\"AND (subject,contains,x)\""_s})
            << QStringList{u"Second | all | subject contains x |  | in,ex"_s} << QStringList{u"First"_s} << QStringList();
        QTest::newRow("lines before the first name are ignored")
            << file({u"action=\"Mark read\""_s, u"actionValue=\"x\""_s, u"condition=\"AND (subject,contains,x)\""_s}) << QStringList()
            << QStringList() << QStringList();
        QTest::newRow("typical filter")
            << filterWith(u"AND (subject,contains,foo) AND (from,contains,bar)"_s)
            << QStringList{u"F | all | subject contains foo; from contains bar | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList();
        // Two conversions in one row: "%20" becomes a blank before the folder is looked up, and
        // the size changes unit, 100 * 1024 = 102400.
        QTest::newRow("folder URL with an escaped blank")
            << file({u"name=\"F\""_s,
                     u"action=\"Copy to folder\""_s,
                     u"actionValue=\"mailbox://nobody@Local%20Folders/Old%20Mail\""_s,
                     u"condition=\"OR (size,is greater than,100)\""_s})
            << QStringList{u"F | any | <size> greater 102400 | copy(@Local Folders/Old Mail) | in,ex"_s} << QStringList()
            << QStringList();
        // Only the first two commas separate field, operator and value. Splitting at each comma
        // would leave "Grant" and lose the rest.
        QTest::newRow("a value with commas ends at the closing parenthesis")
            << filterWith(u"AND (from,contains,Grant, Alia)"_s)
            << QStringList{u"F | all | from contains Grant, Alia | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // Opening parentheses in a value are not counted, as neither of these has a partner. In
        // "(subject,is,()" the value is "(" and the single closing parenthesis ends the term.
        QTest::newRow("a value that is an opening parenthesis")
            << filterWith(u"OR (subject,is,() OR (subject,begins with,(draft)"_s)
            << QStringList{u"F | any | subject equals (; subject start-with (draft | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList();
        // The expected text shows three blanks before the bar: two from the value and one from the
        // separator. Trimming the value would change what "begins with" matches.
        QTest::newRow("a value ending in blanks keeps them")
            << filterWith(u"AND (subject,begins with,Re:  )"_s)
            << QStringList{u"F | all | subject start-with Re:   | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        QTest::newRow("a quoted value with a parenthesis and escapes")
            << filterWith(u"AND (subject,contains,\\\" a) \\\\\\\"b\\\\\\\" \\\\\\\\\\\")"_s)
            << QStringList{u"F | all | subject contains  a) \"b\" \\ | transfer(@Home/Inbox) | in,ex"_s} << QStringList() << QStringList();
        QTest::newRow("a quoted field is a header, lower-cased")
            << filterWith(u"AND (\\\"X-Spam-Flag\\\",is,YES)"_s)
            << QStringList{u"F | all | x-spam-flag equals YES | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // Names in angle brackets stand for parts of a message that are not headers, such as
        // <size> or <status>. A header spelled the same way would silently test something else, so
        // the term is refused.
        QTest::newRow("a quoted field spelled like the body is no header")
            << filterWith(u"AND (\\\"<body>\\\",contains,x)"_s) << QStringList() << QStringList() << QStringList{u"F: not imported"_s};
        QTest::newRow("a quoted field spelled like the status among alternatives")
            << filterWith(u"OR (\\\"<status>\\\",is,Read) OR (subject,contains,x)"_s)
            << QStringList{u"F | any | subject contains x | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList{u"F: incomplete"_s};
        // Matching every message is an operator of its own with an empty rule list. That keeps it
        // apart from a filter whose condition is missing, which is refused further down.
        QTest::newRow("match all messages")
            << filterWith(u"ALL"_s) << QStringList{u"F | every |  | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // The whole filter is refused. Keeping only the first alternatives would give a filter
        // that looks complete but misses mail from the last sender.
        QTest::newRow("eleven alternatives are reported, not cut")
            << filterWith(u"OR (from,is,a) OR (from,is,b) OR (from,is,c) OR (from,is,d) OR (from,is,e) OR (from,is,f) OR (from,is,g) "
                          u"OR (from,is,h) OR (from,is,i) OR (from,is,j) OR (from,is,k)"_s)
            << QStringList() << QStringList() << QStringList{u"F: not imported"_s};
        // A filter has one operator for all its rules, so a mixture cannot be expressed and
        // neither operator may be picked in its place.
        QTest::newRow("AND and OR mixed") << filterWith(u"AND (from,is,a) OR (from,is,b)"_s) << QStringList() << QStringList()
                                          << QStringList{u"F: not imported"_s};
        QTest::newRow("grouped conditions") << filterWith(u"AND ((from,is,a) OR (from,is,b))"_s) << QStringList() << QStringList()
                                            << QStringList{u"F: not imported"_s};
        // The value may have been longer than what is left: "foo" could be the start of "foobar".
        // A term without its closing parenthesis is therefore not used.
        QTest::newRow("a condition cut short") << filterWith(u"AND (subject,contains,foo"_s) << QStringList() << QStringList()
                                               << QStringList{u"F: not imported"_s};
        // Dropping a term from "all of" would make the filter match more mail than before, so the
        // filter is refused. Under "any of", as in the next row, dropping a term only makes it
        // match less, and the rest is kept and reported as incomplete.
        QTest::newRow("unknown field under all of") << filterWith(u"AND (priority,is,Highest) AND (subject,contains,x)"_s) << QStringList()
                                                    << QStringList() << QStringList{u"F: not imported"_s};
        QTest::newRow("unknown field under any of")
            << filterWith(u"OR (priority,is,Highest) OR (subject,contains,x)"_s)
            << QStringList{u"F | any | subject contains x | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList{u"F: incomplete"_s};
        QTest::newRow("is empty has no counterpart") << filterWith(u"AND (subject,isn't empty,)"_s) << QStringList() << QStringList()
                                                     << QStringList{u"F: not imported"_s};
        // The replacement rule asks about the address book as a whole. For "is in" that would
        // match people who are in some other book, so the filter is refused.
        QTest::newRow("is in one address book would widen")
            << filterWith(u"AND (from,is in ab,moz-abmdbdirectory://abook.mab)"_s) << QStringList() << QStringList()
            << QStringList{u"F: not imported"_s};
        // The negated form is the reverse case: an address found in no book is not in this one
        // either. The rule can match less than the old one but never more, so it is accepted.
        QTest::newRow("is not in one address book narrows")
            << filterWith(u"AND (from,isn't in ab,moz-abmdbdirectory://abook.mab)"_s)
            << QStringList{u"F | all | from is-not-in-addressbook is not in address book | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList();
        QTest::newRow("all addresses contain: tested on the recipients")
            << filterWith(u"AND (all addresses,contains,list@)"_s)
            << QStringList{u"F | all | <recipients> contains list@ | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // Testing only the recipients for "does not contain" would also match mail whose sender
        // has the text. The positive form above can only miss mail, so it is allowed there.
        QTest::newRow("all addresses do not contain would widen")
            << filterWith(u"AND (all addresses,doesn't contain,list@)"_s) << QStringList() << QStringList()
            << QStringList{u"F: not imported"_s};
        // One term becomes two rules, and either may hold. The operator therefore turns into "any"
        // although the file says AND, which is possible only because the term stands alone.
        QTest::newRow("to or cc alone")
            << filterWith(u"AND (to or cc,contains,me@)"_s)
            << QStringList{u"F | any | to contains me@; cc contains me@ | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        // Negated, the address must be missing from both headers. That is two rules under "all",
        // which fit beside the subject rule.
        QTest::newRow("to or cc negated with others")
            << filterWith(u"AND (to or cc,doesn't contain,me@) AND (subject,contains,x)"_s)
            << QStringList{u"F | all | to contains-not me@; cc contains-not me@; subject contains x | "_s + moved + u" | in,ex"_s}
            << QStringList() << QStringList();
        // A From or Cc header usually holds a name beside the address, so "not equal" would hold
        // for nearly every message. Address fields use "contains-not" instead, while the subject
        // keeps "not-equal".
        QTest::newRow("isn't an address: the address is not in the header")
            << filterWith(u"OR (from,isn't,joe@example.org) OR (cc,doesn't match,joe@example.org) OR (subject,isn't,x)"_s)
            << QStringList{u"F | any | from contains-not joe@example.org; cc contains-not joe@example.org; subject not-equal x | "_s + moved
                           + u" | in,ex"_s}
            << QStringList() << QStringList();
        QTest::newRow("to or cc isn't an address")
            << filterWith(u"AND (to or cc,isn't,me@example.com)"_s)
            << QStringList{u"F | all | to contains-not me@example.com; cc contains-not me@example.com | "_s + moved + u" | in,ex"_s}
            << QStringList() << QStringList();
        // The To and Cc rules would need "any" while the subject rule needs "all", and one filter
        // cannot hold both.
        QTest::newRow("to or cc among all-of conditions") << filterWith(u"AND (to or cc,contains,me@) AND (subject,contains,x)"_s)
                                                          << QStringList() << QStringList() << QStringList{u"F: not imported"_s};
        QTest::newRow("status values")
            << filterWith(u"OR (status,is,read) OR (status,is,replied) OR (status,is,forwarded) OR (status,isn't,flagged)"_s)
            << QStringList{u"F | any | <status> equals Read; <status> equals Replied; <status> equals Forwarded; <status> not-equal Important | "_s
                           + moved + u" | in,ex"_s}
            << QStringList() << QStringList();
        // Both states must be set, so the single term becomes two rules under "all".
        QTest::newRow("replied and forwarded")
            << filterWith(u"AND (status,is,replied and forwarded)"_s)
            << QStringList{u"F | all | <status> equals Replied; <status> equals Forwarded | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList();
        // New messages are only some of the unread ones, so testing for unread would match too
        // much.
        QTest::newRow("new has no counterpart") << filterWith(u"AND (status,is,new)"_s) << QStringList() << QStringList()
                                                << QStringList{u"F: not imported"_s};
        // A message that is not unread is not new either, so this replacement only narrows the
        // filter and is accepted.
        QTest::newRow("not new: read messages")
            << filterWith(u"AND (status,isn't,new)"_s)
            << QStringList{u"F | all | <status> not-equal Unread | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();
        QTest::newRow("date and age")
            << filterWith(u"AND (date,is before,05-Mar-2024) AND (age in days,is greater than,30)"_s)
            << QStringList{u"F | all | <date> less 2024-03-05; <age in days> greater 30 | "_s + moved + u" | in,ex"_s} << QStringList()
            << QStringList();
        // Only the day-month-year form of the row above is expected to be read. Another form leads
        // to a refusal, not to a guessed date.
        QTest::newRow("a date in another form") << filterWith(u"AND (date,is before,2024-03-05)"_s) << QStringList() << QStringList()
                                                << QStringList{u"F: not imported"_s};
        // 4194304 * 1024 = 4294967296, which is exactly 2 to the power of 32. Kept in 32 bits it
        // would become 0, and the filter would match practically every message.
        QTest::newRow("a huge size is not cut to 32 bits")
            << filterWith(u"AND (size,is greater than,4194304)"_s)
            << QStringList{u"F | all | <size> greater 4294967296 | "_s + moved + u" | in,ex"_s} << QStringList() << QStringList();

        // A filter of several condition lines.
        const auto lines = [](const QString &first, const QString &second) {
            // Neither type nor enabled is written, so these rows also check the defaults: the
            // filter is on and runs as "in,ex".
            return file({u"name=\"L\""_s, u"action=\"Delete\""_s, u"condition=\""_s + first + u'"', u"condition=\""_s + second + u'"'});
        };
        // Rules from several condition lines are gathered into one filter, which works only while
        // each line needs the same operator.
        QTest::newRow("two lines of all of")
            << lines(u"AND (subject,contains,x)"_s, u"AND (from,contains,y)"_s)
            << QStringList{u"L | all | subject contains x; from contains y | delete() | in,ex"_s} << QStringList() << QStringList();
        QTest::newRow("all of, then a line of alternatives")
            << lines(u"AND (subject,contains,x) AND (from,contains,y)"_s, u"OR (subject,contains,z)"_s) << QStringList() << QStringList()
            << QStringList{u"L: not imported"_s};
        QTest::newRow("alternatives, then a line of all of")
            << lines(u"OR (subject,contains,x) OR (from,contains,y)"_s, u"AND (subject,contains,z)"_s) << QStringList() << QStringList()
            << QStringList{u"L: not imported"_s};
        QTest::newRow("all of, then every message")
            << lines(u"AND (subject,contains,x)"_s, u"ALL"_s) << QStringList() << QStringList() << QStringList{u"L: not imported"_s};
        // "Not both replied and forwarded" means that one of the two is missing, so its rules need
        // "any". The first line has already settled on "all", and the later term must not change
        // that.
        QTest::newRow("a later line's lone status term does not choose the operator")
            << lines(u"AND (subject,contains,x)"_s, u"AND (status,isn't,replied and forwarded)"_s) << QStringList() << QStringList()
            << QStringList{u"L: not imported"_s};
        // A first line whose only term is itself a conjunction holds its
        // rules under "all of" (negated, "any of"); a later line may join
        // them only by that operator.
        QTest::newRow("a lone to-or-cc term, then a line of alternatives")
            << lines(u"OR (to or cc,isn't,boss@example.org)"_s, u"OR (subject,contains,urgent)"_s) << QStringList() << QStringList()
            << QStringList{u"L: not imported"_s};
        QTest::newRow("a lone replied-and-forwarded term, then a line of alternatives")
            << lines(u"OR (status,is,replied and forwarded)"_s, u"OR (subject,contains,urgent)"_s) << QStringList() << QStringList()
            << QStringList{u"L: not imported"_s};
        // The first line alone would become "to or cc contains boss@" under "any", as in the
        // single-line row above. The second line demands "all", so joining them would match any
        // urgent mail from anyone.
        QTest::newRow("a lone positive to-or-cc term, then a line of all of")
            << lines(u"AND (to or cc,contains,boss@)"_s, u"AND (subject,contains,urgent)"_s) << QStringList() << QStringList()
            << QStringList{u"L: not imported"_s};
        QTest::newRow("a lone negated replied-and-forwarded term, then a line of all of")
            << lines(u"AND (status,isn't,replied and forwarded)"_s, u"AND (subject,contains,urgent)"_s) << QStringList() << QStringList()
            << QStringList{u"L: not imported"_s};
        QTest::newRow("a lone to-or-cc term, then a line of all of")
            << lines(u"AND (to or cc,isn't,boss@example.org)"_s, u"AND (subject,contains,urgent)"_s)
            << QStringList{u"L | all | to contains-not boss@example.org; cc contains-not boss@example.org; subject contains urgent | delete() | in,ex"_s}
            << QStringList() << QStringList();
        QTest::newRow("a lone replied-and-forwarded term, then a line of all of")
            << lines(u"AND (status,is,replied and forwarded)"_s, u"AND (subject,contains,urgent)"_s)
            << QStringList{u"L | all | <status> equals Replied; <status> equals Forwarded; subject contains urgent | delete() | in,ex"_s}
            << QStringList() << QStringList();
        // Here the operator that the split term needs and the one written in the file agree, so
        // both lines join under "any".
        QTest::newRow("a lone positive to-or-cc term, then a line of alternatives")
            << lines(u"OR (to or cc,contains,boss@)"_s, u"OR (subject,contains,urgent)"_s)
            << QStringList{u"L | any | to contains boss@; cc contains boss@; subject contains urgent | delete() | in,ex"_s} << QStringList()
            << QStringList();
        QTest::newRow("a lone negated replied-and-forwarded term, then a line of alternatives")
            << lines(u"OR (status,isn't,replied and forwarded)"_s, u"OR (subject,contains,urgent)"_s)
            << QStringList{u"L | any | <status> not-equal Replied; <status> not-equal Forwarded; subject contains urgent | delete() | in,ex"_s}
            << QStringList() << QStringList();
        // Among alternatives the negated To-or-Cc term cannot be split, since its two rules would
        // need "all". It becomes one rule on <recipients> instead, which keeps the meaning under
        // "any".
        QTest::newRow("lines of one-rule alternatives")
            << lines(u"OR (subject,contains,x)"_s, u"OR (from,contains,y) OR (to or cc,isn't,boss@example.org)"_s)
            << QStringList{u"L | any | subject contains x; from contains y; <recipients> contains-not boss@example.org | delete() | in,ex"_s}
            << QStringList() << QStringList();
        // No single rule says "replied and forwarded", and two rules under "any" would match
        // either state. The term is dropped, which only narrows the filter, and the filter is
        // reported as incomplete.
        QTest::newRow("a lone replied-and-forwarded term after a line of alternatives")
            << lines(u"OR (subject,contains,x)"_s, u"OR (status,is,replied and forwarded)"_s)
            << QStringList{u"L | any | subject contains x | delete() | in,ex"_s} << QStringList() << QStringList{u"L: incomplete"_s};

        // When the filter runs.
        const QString match = u"condition=\"AND (subject,contains,x)\""_s;
        // Writes no enabled line, so an "off" in these rows can come only from the type.
        const auto typed = [&match](const QString &type) {
            return file({u"name=\"T\""_s, u"type=\""_s + type + u'"', u"action=\"Delete\""_s, match});
        };
        QTest::newRow("type 1: incoming only") << typed(u"1"_s) << QStringList{u"T | all | subject contains x | delete() | in"_s}
                                               << QStringList() << QStringList();
        QTest::newRow("type 16: on request only") << typed(u"16"_s) << QStringList{u"T | all | subject contains x | delete() | ex"_s}
                                                  << QStringList() << QStringList();
        QTest::newRow("type 17") << typed(u"17"_s) << QStringList{u"T | all | subject contains x | delete() | in,ex"_s} << QStringList()
                                 << QStringList();
        QTest::newRow("type 32: after junk classification")
            << typed(u"32"_s) << QStringList{u"T | all | subject contains x | delete() | in"_s} << QStringList() << QStringList();
        QTest::newRow("type 4: news") << typed(u"4"_s) << QStringList{u"T | all | subject contains x | delete() | in"_s} << QStringList()
                                      << QStringList();
        QTest::newRow("type 64: after sending") << typed(u"64"_s) << QStringList{u"T | all | subject contains x | delete() | out"_s}
                                                << QStringList() << QStringList();
        // The type is a sum of bits: 80 = 16 + 64, so the flags of the rows for 16 and 64 appear
        // together.
        QTest::newRow("type 80: after sending and on request")
            << typed(u"80"_s) << QStringList{u"T | all | subject contains x | delete() | ex,out"_s} << QStringList() << QStringList();
        // A filter with no usable time to run is still kept, but switched off and reported, so
        // that it does not start running at a moment its user never chose.
        QTest::newRow("type 2: none of the known times")
            << typed(u"2"_s) << QStringList{u"T | all | subject contains x | delete() | off"_s} << QStringList() << QStringList{u"T: disabled"_s};
        // 384 = 128 + 256, and neither bit has a flag here, so the result is the same as for type
        // 2.
        QTest::newRow("type 384: periodic and archiving only")
            << typed(u"384"_s) << QStringList{u"T | all | subject contains x | delete() | off"_s} << QStringList()
            << QStringList{u"T: disabled"_s};
        // 273 = 1 + 16 + 256. The unknown bit is passed over without a report because the known
        // ones still say when to run.
        QTest::newRow("type 17 with an unknown bit")
            << typed(u"273"_s) << QStringList{u"T | all | subject contains x | delete() | in,ex"_s} << QStringList() << QStringList();

        // Actions.
        const auto acting = [&match](const QStringList &actions) {
            // The filter is switched off in the file, so these rows expect "off" without a report.
            // A "disabled" in the report must then have another cause, such as a missing folder.
            return file(QStringList{u"name=\"A\""_s, u"enabled=\"no\""_s, u"type=\"17\""_s} + actions + QStringList{match});
        };
        // The actions keep the order of the file. Stopping is not an action of the new filter but
        // one of its flags, so it shows up behind "in,ex".
        QTest::newRow("mark read, unread and flagged, stop")
            << acting({u"action=\"Mark read\""_s, u"action=\"Mark unread\""_s, u"action=\"Mark flagged\""_s, u"action=\"Stop execution\""_s})
            << QStringList{u"A | all | subject contains x | set status(R); set status(U); set status(G) | in,ex,stop,off"_s} << QStringList()
            << QStringList();
        QTest::newRow("change priority")
            << acting({u"action=\"Change priority\""_s, u"actionValue=\"High\""_s})
            << QStringList{u"A | all | subject contains x | add header(X-Priority\t2 (High)) | in,ex,off"_s} << QStringList()
            << QStringList();
        // The value lines of the two dropped actions must go with them and not attach to "Mark
        // read", which has no value of its own.
        QTest::newRow("reply and forward are not carried over")
            << acting({u"action=\"Reply\""_s, u"actionValue=\"mailbox://nobody@Local%20Folders/Templates?messageId=1\""_s,
                       u"action=\"Forward\""_s, u"actionValue=\"boss@example.com\""_s, u"action=\"Mark read\""_s})
            << QStringList{u"A | all | subject contains x | set status(R) | in,ex,off"_s} << QStringList()
            << QStringList{u"A: incomplete"_s};
        // With each of its actions dropped the filter would do nothing, so it is refused instead
        // of being called incomplete.
        QTest::newRow("only actions without counterpart")
            << acting({u"action=\"JunkScore\""_s, u"actionValue=\"100\""_s, u"action=\"Delete from Pop3 server\""_s}) << QStringList()
            << QStringList() << QStringList{u"A: not imported"_s};
        // The path is kept without "@", so the user can still see where the mail was meant to go.
        // The filter is reported as disabled even though the file had it switched off already.
        QTest::newRow("move to a folder that is gone")
            << acting({u"action=\"Move to folder\""_s, u"actionValue=\"imap://me@mail.example.com/Gone\""_s})
            << QStringList{u"A | all | subject contains x | transfer(mail.example.com/Gone) | in,ex,off"_s} << QStringList()
            << QStringList{u"A: disabled"_s};
        // The value is no folder URL. Read as a number it could hit some unrelated collection, and
        // mail would be moved there.
        QTest::newRow("a folder named by digits is no folder id")
            << acting({u"action=\"Move to folder\""_s, u"actionValue=\"2\""_s}) << QStringList() << QStringList()
            << QStringList{u"A: not imported"_s};
        // An absent condition must not be taken for ALL: this filter would then delete every
        // message.
        QTest::newRow("no condition: reported, not every message")
            << file({u"name=\"N\""_s, u"action=\"Delete\""_s}) << QStringList() << QStringList() << QStringList{u"N: not imported"_s};
        // The number is the filter's position in the file, here the second. It gives the user
        // something to look for, since the report has no name to show.
        QTest::newRow("a filter without a name is reported under a made-up one")
            << file({u"name=\"N\""_s, match, u"action=\"Delete\""_s, u"name=\"\""_s, u"action=\"Delete\""_s})
            << QStringList{u"N | all | subject contains x | delete() | in,ex"_s} << QStringList() << QStringList{u"Unnamed filter 2: not imported"_s};

        // The file itself.
        QTest::newRow("escaped quote in a name")
            << file({u"name=\"say \\\"hi\\\" \\\\ bye\""_s, match, u"action=\"Delete\""_s})
            << QStringList{u"say \"hi\" \\ bye | all | subject contains x | delete() | in,ex"_s} << QStringList() << QStringList();
        // Neither the mark before "version" nor the carriage returns may end up in a key or value.
        // A "\r" left behind the closing quote would spoil each line.
        QTest::newRow("crlf and a byte order mark")
            << u"\ufeffversion=\"9\"\r\nname=\"W\"\r\naction=\"Delete\"\r\ncondition=\"AND (subject,contains,x)\"\r\n"_s
            << QStringList{u"W | all | subject contains x | delete() | in,ex"_s} << QStringList() << QStringList();
        // The action before the cut is intact, but the condition is not. A delete filter with half
        // a condition must not be imported.
        QTest::newRow("a file cut in the middle of a line")
            << u"version=\"9\"\nname=\"C\"\naction=\"Delete\"\ncondition=\"AND (subject,cont"_s << QStringList() << QStringList()
            << QStringList{u"C: not imported"_s};
    }

    void filters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, empty);
        QFETCH(QStringList, report);

        // Counts the questions about folders. The zero checked at the end shows that reading with
        // the interactive flag off asks nothing, even in the row whose target folder is gone.
        RepairRecorder repair;
        const FilterImporterThunderbird importer(text, false);
        ImporterTest::compareImport(importer, mSetup.folders, filters, report, empty);
        QCOMPARE(repair.count(), 0);
    }

    // Interactive reading asks for a folder path that names no folder, once
    // per path, and never reads the path as an id.
    void interactiveFolder()
    {
        RepairRecorder repair;
        // Started again after init(), this time without the additional folder.
        mSetup.start();
        // The folder must be looked up after the start. If "Work/Sub" were missing, value() would
        // return a default collection and the "@Work/Sub" comparison below would fail.
        repair.chooseFolder(mSetup.folders.value(u"Work/Sub"_s));
        // The path ends in "12", which could be mistaken for a collection id, and both filters use
        // it, so the second has to reuse the first answer.
        const QString text = file({u"name=\"One\""_s, u"action=\"Move to folder\""_s, u"actionValue=\"mailbox://nobody@Local%20Folders/12\""_s,
                                   u"condition=\"AND (subject,contains,x)\""_s, u"name=\"Two\""_s, u"action=\"Copy to folder\""_s,
                                   u"actionValue=\"mailbox://nobody@Local%20Folders/12\""_s, u"condition=\"AND (subject,contains,y)\""_s});
        const FilterImporterThunderbird importer(text, true);
        const ImporterTest::Imported imported(importer.importFilter());
        QCOMPARE(ImporterTest::describe(imported.filters, mSetup.folders),
                 (QStringList{u"One | all | subject contains x | transfer(@Work/Sub) | in,ex"_s,
                              u"Two | all | subject contains y | copy(@Work/Sub) | in,ex"_s}));
        QCOMPARE(repair.count(), 1);
        QCOMPARE(repair.last().oldArgument, u"Local Folders/12"_s);
        QCOMPARE(repair.last().filterName, u"One"_s);
    }

    void readsFromFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("filters");

        // The same name in two encodings. The é is the bytes C3 A9 in UTF-8 but the single byte E9
        // in Latin-1. E9 followed by a quote is not valid UTF-8, which is how the next row can be
        // told apart.
        QTest::newRow("utf-8") << "name=\"Caf\xc3\xa9\"\naction=\"Delete\"\ncondition=\"AND (subject,contains,x)\"\n"_ba
                               << QStringList{u"Café | all | subject contains x | delete() | in,ex"_s};
        QTest::newRow("latin-1") << "name=\"Caf\xe9\"\naction=\"Delete\"\ncondition=\"AND (subject,contains,x)\"\n"_ba
                                 << QStringList{u"Café | all | subject contains x | delete() | in,ex"_s};
        // The length is given because the data starts with a zero byte. Without it QByteArray
        // would stop there and the row would test an empty file.
        QTest::newRow("binary noise") << QByteArray("\x00\xff\xfe\x01name=\n\x00\x00", 12) << QStringList();
    }

    void readsFromFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, filters);

        // The importer comes back as a pointer that is dereferenced below, so QVERIFY has to leave
        // the function first if it is null.
        const std::unique_ptr<FilterImporterThunderbird> importer = ImporterTest::importBytes<FilterImporterThunderbird>(bytes, false);
        QVERIFY(importer);
        ImporterTest::compareImport(*importer, mSetup.folders, filters, QStringList());
    }

    // One timer covers all three cases. It starts after the first text is built, so building the
    // long condition line and the big file counts towards the limit as well.
    void hostileFiles()
    {
        // Thousands of filters are read quickly and all kept.
        QString many = file({});
        const int count = 5000;
        for (int i = 0; i < count; ++i) {
            // arg() replaces each %1 with the same number, so filter 7 is named "F7" and tests for
            // "a7" and "b7". The names stay distinct, and none may be merged or dropped.
            many += u"name=\"F%1\"\naction=\"Mark read\"\ncondition=\"OR (subject,contains,a%1) OR (from,is,b%1)\"\n"_s.arg(i);
        }
        QElapsedTimer timer;
        timer.start();
        const FilterImporterThunderbird manyImporter(many, false);
        const ImporterTest::Imported manyFilters(manyImporter.importFilter());
        QCOMPARE(manyFilters.filters.size(), count);

        // A condition line of a hundred thousand terms: one report, no hang.
        QString terms;
        for (int i = 0; i < 100000; ++i) {
            terms += u"OR (subject,contains,x) "_s;
        }
        // The line is about 2.4 million characters long, 24 for each term. Parsing that takes
        // quadratic time would show here, and so would a report for each term instead of one for
        // the filter.
        FilterImporterThunderbird longImporter(filterWith(terms), false);
        QVERIFY(longImporter.importFilter().isEmpty());
        QCOMPARE(ImporterTest::outcomes(longImporter), QStringList{u"F: not imported"_s});

        // A file beyond the size limit is not read.
        QTemporaryFile huge;
        QVERIFY(huge.open());
        // Built from the importer's own limit, so the test still goes just past it when the limit
        // changes.
        huge.write(QByteArray(FilterImporterAbstract::maximumFileSize() + 10, 'x'));
        // Writing leaves the position at the end of the file. Read from there, the file would seem
        // empty and the size limit would not be tested.
        huge.seek(0);
        FilterImporterThunderbird hugeImporter(&huge, false);
        QVERIFY(hugeImporter.importFilter().isEmpty());
        // No filter name is known when the file is not read, so the report speaks of the "file"
        // itself.
        QCOMPARE(ImporterTest::outcomes(hugeImporter), QStringList{u"file: not imported"_s});
        // The bound is wide so that slow machines pass; it is meant to catch a hang, not to
        // measure speed.
        QVERIFY2(timer.elapsed() < 60000, "hostile files took too long");
    }

    void defaultPaths()
    {
        // The trailing slash is part of the expected value. Only strings are compared, so the
        // directories need not exist on the machine that runs the test.
        QCOMPARE(FilterImporterThunderbird::defaultThunderbirdFiltersSettingsPath(), QDir::homePath() + u"/.thunderbird/"_s);
        QCOMPARE(FilterImporterThunderbird::defaultIcedoveFiltersSettingsPath(), QDir::homePath() + u"/.icedove/"_s);
        QCOMPARE(FilterImporterThunderbird::defaultSeaMonkeyFiltersSettingsPath(), QDir::homePath() + u"/.mozilla/seamonkey/"_s);
    }
};

// The test class has Q_OBJECT and is defined in a source file, not in a header. The moc output
// must therefore be included here, after the class, or its meta-object code would be missing when
// linking.
TRAVIK_TEST_MAIN(FilterImporterThunderbirdTest)
#include "filterimporterthunderbirdtest.moc"
