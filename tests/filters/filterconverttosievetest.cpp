// A filter set as one Sieve script: how it is assembled, that a server takes
// it whatever the filters hold, that it files mail as the filters do, and the
// dialog that shows it.
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterconverttosieve.h"
#include "filters/filterconverttosieveresultdialog.h"
#include "filters/filterconverttosievesharvamenuwidget.h"
#include "filters/filtermanager.h"
#include "filters/itemcontext.h"
#include "filters/mailfilter.h"

#include "support/dialogrunner.h"
#include "support/filecontent.h"
#include "support/messageboxrecorder.h"
#include "support/sievecompiler.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include "halvex/sharvamenuwidget.h"
#include "ombrel/item.h"
#include "ombrel/messageflags.h"
#include "zvmime/message.h"
#include "zvsyntaxhighlighting/syntaxhighlighter.h"
#include "zvwidgets/zvfiledialog.h"
#include "zvwidgets/zvinputdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Owns the filters of a list.
struct FilterSet {
    // The raw pointers belong to this struct, while the converter is only handed the list. The set
    // must therefore outlive each conversion made from it, and nothing else may delete a filter.
    QList<MailFilter *> filters;
    FilterSet() = default;
    // A copy would hold the same pointers, and the second destructor would delete the filters
    // again, so copying is ruled out.
    FilterSet(const FilterSet &) = delete;
    FilterSet &operator=(const FilterSet &) = delete;
    ~FilterSet() { qDeleteAll(filters); }

    // The returned reference stays good while more filters are added, because the list stores
    // pointers and its growth does not move the filters themselves. The order of the calls is the
    // order in which the filters run and appear in the script.
    MailFilter &add(const QString &name, SearchPattern::Operator op = SearchPattern::MatchAllOf)
    {
        auto *filter = new MailFilter;
        filter->pattern()->setName(name);
        filter->pattern()->setMatchOperator(op);
        filters.append(filter);
        return *filter;
    }
};

// The field is either the name of a mail header, such as Subject, or a special one in angle
// brackets, such as <size>. Numbers are passed as text too, for example "5000".
void addRule(MailFilter &filter, const char *field, SearchRule::Function function, const QString &contents)
{
    filter.pattern()->append(SearchRule::createInstance(QByteArray(field), function, contents));
}

// The name is the key in the action registry, not a label for the user. The layout of the
// arguments depends on the action: a folder id or name for transfer, header name and value parted
// by a tab for add header.
void addAction(MailFilter &filter, const QString &name, const QString &args = QString())
{
    const FilterActionDesc *desc = FilterManager::filterActionDict()->value(name);
    // An unknown name marks the test as failed and leaves this helper only; the calling test goes
    // on with a filter that lacks the action.
    QVERIFY2(desc, qPrintable(name));
    FilterAction *action = desc->create();
    action->argsFromString(args);
    filter.actions()->append(action);
}

QString dataPath(const QString &name)
{
    // The lookup gives an empty path when the file does not exist. A new golden file therefore has
    // to be created, even if empty, before it can be found and written.
    return QFINDTESTDATA(u"data/"_s + name);
}

// The big mixed set of the golden script: every rule kind, every action the
// registry had when the golden was written, hostile names, filters without
// rules, "all messages", more than eight rules, disabled and outbound-only
// filters.
void fillMixedSet(FilterSet &set)
{
    // With the default operator both rules must match. Nothing is said about stopping, so the
    // filter keeps its default and ends its block with a stop.
    MailFilter &invoices = set.add(u"Invoices"_s);
    addRule(invoices, "Subject", SearchRule::FuncContains, u"invoice"_s);
    addRule(invoices, "From", SearchRule::FuncEndWith, u"@billing.example.org"_s);
    addAction(invoices, u"transfer"_s, u"101"_s);
    addAction(invoices, u"set status"_s, u"R"_s);

    MailFilter &hostile = set.add(u"evil\r\ndiscard; */ \"x\" \\ \u00e9t\u00e9 \x01"_s, SearchPattern::MatchAnyOf);
    addRule(hostile, "Subject", SearchRule::FuncEquals, u"a \"quoted\" \\ text\r\nwith a break"_s);
    // A blank and a colon cannot be part of a header name, so this tests what is written for a
    // field that no message can have.
    addRule(hostile, "X-Bad Header:", SearchRule::FuncContains, u"x"_s);
    // The star and the question mark are wildcards in a Sieve :matches test, but a contains rule
    // means them literally.
    addRule(hostile, "<body>", SearchRule::FuncContains, u"*wild?cards*"_s);
    addRule(hostile, "<message>", SearchRule::FuncContainsNot, u"secret"_s);
    addRule(hostile, "<any header>", SearchRule::FuncRegExp, u"^urgent.*$"_s);
    addRule(hostile, "<recipients>", SearchRule::FuncStartWith, u"team"_s);
    addRule(hostile, "<size>", SearchRule::FuncGreater, u"100000"_s);
    // The outer bracket is never closed, so this is not a valid regular expression; the script
    // still has to compile with it.
    addRule(hostile, "Subject", SearchRule::FuncNotRegExp, u"[[:alpha:]"_s);
    addAction(hostile, u"copy"_s, u"102"_s);
    addAction(hostile, u"add header"_s, u"X-Tag\tone \"two\""_s);
    addAction(hostile, u"remove header"_s, u"X-Spam"_s);
    addAction(hostile, u"redirect"_s, u"Boss <boss@example.org>"_s);
    // Put between quotes as it is, the first quote would end the string and "discard;" would
    // become a command of its own.
    addAction(hostile, u"redirect"_s, u"\"; discard; \"@example.org"_s);

    MailFilter &unsupported = set.add(u"Unsupported kinds"_s, SearchPattern::MatchAnyOf);
    addRule(unsupported, "<age in days>", SearchRule::FuncGreater, u"30"_s);
    addRule(unsupported, "<status>", SearchRule::FuncContains, u"Read"_s);
    addRule(unsupported, "<tag>", SearchRule::FuncContains, u"tag://1"_s);
    addRule(unsupported, "<date>", SearchRule::FuncLess, u"2020-01-01"_s);
    addRule(unsupported, "<encryption>", SearchRule::FuncEquals, u"encrypted"_s);
    addRule(unsupported, "<attachment>", SearchRule::FuncHasAttachment, QString());
    addRule(unsupported, "<invitation>", SearchRule::FuncHasInvitation, QString());
    addRule(unsupported, "From", SearchRule::FuncIsInAddressbook, QString());
    addAction(unsupported, u"set identity"_s, u"7"_s);
    addAction(unsupported, u"set transport"_s, u"3"_s);
    addAction(unsupported, u"set Reply-To"_s, u"reply@example.org"_s);
    addAction(unsupported, u"fake mdn"_s, u"displayed"_s);
    addAction(unsupported, u"confirm delivery"_s);
    // The set is converted and never applied to a message, so this command is not run. Its quotes,
    // semicolon and percent sign matter only as text that ends up in a script.
    addAction(unsupported, u"execute"_s, u"touch /tmp/x; echo \"%-1\""_s);
    addAction(unsupported, u"filter app"_s, u"cat"_s);
    addAction(unsupported, u"rewrite header"_s, u"Subject\tfoo\tbar"_s);

    MailFilter &more = set.add(u"Nine rules, all of them"_s);
    // The rules look for word0 to word8, one more than eight.
    for (int i = 0; i < 9; ++i) {
        addRule(more, "Subject", SearchRule::FuncContains, u"word%1"_s.arg(i));
    }
    addAction(more, u"play sound"_s, u"/usr/share/sounds/ding.ogg"_s);
    addAction(more, u"add to address book"_s, u"From\tfriends\t1"_s);
    addAction(more, u"encrypt"_s, u"X:unknown"_s);
    addAction(more, u"decrypt"_s);
    // Without a stop at its end, a server goes on to the filters below even after this one has
    // matched.
    more.setStopProcessingHere(false);

    MailFilter &everything = set.add(u"All messages"_s, SearchPattern::MatchAllMessages);
    addAction(everything, u"unset status"_s, u"U"_s);
    everything.setStopProcessingHere(false);

    MailFilter &norules = set.add(u"No rules"_s);
    addAction(norules, u"set status"_s, u"G"_s);
    norules.setStopProcessingHere(false);

    MailFilter &noactions = set.add(u"No actions"_s);
    addRule(noactions, "Subject", SearchRule::FuncContains, u"nothing"_s);

    // The line break in the name matters twice here: the whole filter is commented out, so a
    // second line without its own comment sign would be live script.
    MailFilter &disabled = set.add(u"Disabled\nspam"_s);
    addRule(disabled, "Subject", SearchRule::FuncContains, u"offer \"now\""_s);
    addAction(disabled, u"delete"_s);
    addAction(disabled, u"add header"_s, u"X-Only-Here\tyes"_s);
    disabled.setEnabled(false);

    MailFilter &outgoing = set.add(u"Outgoing only"_s);
    addRule(outgoing, "To", SearchRule::FuncContains, u"customer"_s);
    addAction(outgoing, u"transfer"_s, u"103"_s);
    // Inbound is switched off and outbound on, so the filter is enabled and yet must not run on
    // arriving mail.
    outgoing.setApplyOnInbound(false);
    outgoing.setApplyOnOutbound(true);
}

// A message of the filing comparison: raw bytes with LF line ends.
Ombrel::Item itemFromRaw(const QByteArray &raw)
{
    auto message = std::make_shared<ZvMime::Message>();
    // The raw content has to be set before it is parsed, and parsed before rules can look at its
    // headers.
    message->setContent(raw);
    message->parse();
    Ombrel::Item item(1);
    item.setPayload<Ombrel::MessagePtr>(message);
    // The size is set by hand as the count of raw bytes. It counts LF line ends, so a test should
    // keep well away from a size limit: the big message has over 6000 bytes against a limit of
    // 5000.
    item.setSize(raw.size());
    return item;
}

// What the filters themselves do to a message, as the filter agent runs them
// on incoming mail: the folders it ends in and the flags it gets, in the words
// of sieve-test ("folder: 101", "discard", "flags: \seen").
QStringList libraryDecision(const QList<MailFilter *> &filters, const QByteArray &raw)
{
    Ombrel::Item item = itemFromRaw(raw);
    ItemContext context(item, true);
    for (const MailFilter *filter : filters) {
        // The pattern is asked about the item held by the context, not about the local one, so a
        // filter sees what the actions of earlier filters have changed there.
        if (!filter->isEnabled() || !filter->applyOnInbound() || !filter->pattern()->matches(context.item())) {
            continue;
        }
        bool stop = false;
        filter->execActions(context, stop, false);
        // The stop flag is set by execActions and ends the loop, as the stop command ends the
        // script. For an invoice from billing, the Lists filter and all after it are never asked.
        if (stop) {
            break;
        }
    }
    QStringList decision;
    // Deletion is looked at first, so it wins over a folder chosen by a filter that ran before.
    // Without deletion and without a valid target the message stays in the inbox, which sieve-test
    // calls INBOX.
    if (context.deleteItem()) {
        decision.append(u"discard"_s);
    } else if (context.moveTargetCollection().isValid()) {
        decision.append(u"folder: %1"_s.arg(context.moveTargetCollection().id()));
    } else {
        decision.append(u"folder: INBOX"_s);
    }
    QStringList flags;
    for (const QByteArray &flag : context.item().flags()) {
        // The other side takes its flag names from the report as they stand, in lower case, so the
        // case has to be evened out here.
        flags.append(QString::fromLatin1(flag).toLower());
    }
    // Both sides sort their flags, as the decisions are compared as texts and the order in which
    // flags were added must not count.
    flags.sort();
    // A discarded message has no flags to compare, even if a filter set some before the deletion.
    // The same rule stands in sieveDecision, and the two must stay alike.
    if (!decision.contains(u"discard"_s) && !flags.isEmpty()) {
        decision.append(u"flags: "_s + flags.join(u' '));
    }
    return decision;
}

// The same from sieve-test's report.
QStringList sieveDecision(const QString &report)
{
    QStringList decision;
    QStringList flags;
    for (const QString &rawLine : report.split(u'\n')) {
        // Report lines may be indented, so they are trimmed before their beginnings are compared.
        const QString line = rawLine.trimmed();
        if (line.startsWith(u"* store message in folder: "_s)) {
            // The prefix is 27 characters long, so "* store message in folder: 101" leaves "101".
            // A change to the prefix needs a change to this number.
            decision.append(u"folder: "_s + line.mid(27));
        } else if (line.startsWith(u"* discard"_s)) {
            decision.append(u"discard"_s);
        } else if (line.startsWith(u"+ add IMAP flags: "_s)) {
            // The prefix has 18 characters. One line can name several flags parted by blanks, and
            // each becomes an entry of its own.
            flags.append(line.mid(18).split(u' ', Qt::SkipEmptyParts));
        }
    }
    // With neither a store nor a discard line the message reaches no folder, which is the same
    // outcome as a discard.
    if (decision.isEmpty()) {
        decision.append(u"discard"_s);
    }
    // Two filters may add the same flag, and the report can then name it more than once; the
    // filters' side has to match with the flag named once.
    flags.removeDuplicates();
    flags.sort();
    if (!decision.contains(u"discard"_s) && !flags.isEmpty()) {
        decision.append(u"flags: "_s + flags.join(u' '));
    }
    return decision;
}

// A message of the filing comparison: a few headers every one has, then the
// rest.
QByteArray filingMessage(const QByteArray &rest)
{
    // The rest continues the header block, so it starts with more headers and has to bring the
    // empty line that parts them from the body.
    return "Date: Mon, 7 Dec 2026 10:00:00 +0000\nMessage-ID: <1@example.org>\nTo: me@example.org\n" + rest;
}

// sieve-test files the message as the filters themselves do.
void verifySameFiling(const QList<MailFilter *> &filters, const QByteArray &message)
{
    // There is no expected value to keep up to date: the filters' own decision is the expectation,
    // and the script is made anew from the same filters.
    const QString script = FilterConvertToSieve(filters).script();
    const QString report = TravikTest::sieveTestActions(script, message);
    // This has to come before the comparison. An error report holds no store line, so
    // sieveDecision would read it as a discard and could agree with a filter that deletes.
    QVERIFY2(!report.startsWith(u"error"_s), qPrintable(report + u"\n"_s + script));
    QCOMPARE(sieveDecision(report), libraryDecision(filters, message));
}

// Answers the file dialog with a path, or cancels with an empty one.
class FileAnswer
{
public:
    explicit FileAnswer(const QString &path)
    {
        // The handler captures this object, which therefore must stay where it is and live as long
        // as a file dialog may be asked for. The former handler is kept for the destructor to put
        // back.
        m_previous = ZvFileDialog::setHandler([this, path](const ZvFileDialog::Request &request) {
            // The request is recorded before the answer is given, so a cancelled dialog is counted
            // as well.
            requests.append(request);
            return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
        });
    }
    ~FileAnswer() { ZvFileDialog::setHandler(m_previous); }
    QList<ZvFileDialog::Request> requests;

private:
    ZvFileDialog::Handler m_previous;
};

QPlainTextEdit *editorOf(QDialog &dialog)
{
    // The search takes two steps because the widget named "editor" is a container, and the text
    // edit lies somewhere below it. The dialog must have such a widget; there is no check for
    // null.
    return dialog.findChild<QWidget *>(u"editor"_s)->findChild<QPlainTextEdit *>();
}
}

using SetBuilder = std::function<void(FilterSet &)>;
// QtTest keeps table values as meta types, so the builder type has to be declared as one before it
// can be a column. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SetBuilder)

class FilterConvertToSieveTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void assembly_data()
    {
        // A row holds a function that fills a set, not the set itself, since a FilterSet cannot be
        // copied into the table. The filters are made when the row runs and go away with it.
        QTest::addColumn<SetBuilder>("build");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty set gives an empty script") << SetBuilder([](FilterSet &) {}) << QString();
        // Both filters need fileinto, yet it is required once. Sieve allows require only ahead of
        // all other commands, so it cannot stand next to the filter that needs it.
        QTest::newRow("two filing filters share one require line placed first") << SetBuilder([](FilterSet &set) {
            MailFilter &a = set.add(u"A"_s);
            addRule(a, "Subject", SearchRule::FuncContains, u"a"_s);
            addAction(a, u"transfer"_s, u"1"_s);
            MailFilter &b = set.add(u"B"_s);
            addRule(b, "Subject", SearchRule::FuncContains, u"b"_s);
            addAction(b, u"transfer"_s, u"2"_s);
        }) << u"require \"fileinto\";\n"
              "\n#A\nif allof (header :contains \"Subject\" \"a\")\n{\n    fileinto \"1\";\n    stop;\n}\n\n"
              "\n#B\nif allof (header :contains \"Subject\" \"b\")\n{\n    fileinto \"2\";\n    stop;\n}\n\n"_s;
        // The discard command is part of base Sieve, so a script that uses nothing else starts
        // directly with the filter.
        QTest::newRow("no extension needed gives no require line") << SetBuilder([](FilterSet &set) {
            MailFilter &a = set.add(u"Gone"_s);
            addRule(a, "Subject", SearchRule::FuncContains, u"x"_s);
            addAction(a, u"delete"_s);
        }) << u"\n#Gone\nif allof (header :contains \"Subject\" \"x\")\n{\n    discard;\n    stop;\n}\n\n"_s;
        // Every line of the filter gets a "# " in front, its own name line included, which gives
        // "# #Off  line". The carriage return and the line feed of the name each become a blank,
        // hence the two blanks. No fileinto is required, as no live line uses it.
        QTest::newRow("disabled filter is a comment and requires nothing") << SetBuilder([](FilterSet &set) {
            MailFilter &a = set.add(u"Off\r\nline"_s);
            addRule(a, "Subject", SearchRule::FuncContains, u"x"_s);
            addAction(a, u"transfer"_s, u"5"_s);
            a.setEnabled(false);
        }) << u"\n# This filter is disabled; it is kept here as a comment and does not run.\n"
              "# #Off  line\n# if allof (header :contains \"Subject\" \"x\")\n# {\n#     fileinto \"5\";\n#     stop;\n# }\n\n"_s;
        // The filter is enabled and may be applied by hand, but neither counts on a server, which
        // sees incoming mail only. The four backslashes of the literal are two in the script, and
        // those are the single one of the flag \Seen.
        QTest::newRow("filter not for incoming mail is a comment") << SetBuilder([](FilterSet &set) {
            MailFilter &a = set.add(u"Sent"_s);
            addRule(a, "Subject", SearchRule::FuncContains, u"x"_s);
            addAction(a, u"set status"_s, u"R"_s);
            a.setApplyOnInbound(false);
            a.setApplyOnExplicit(true);
        }) << u"\n# This filter does not apply to incoming mail; it is kept here as a comment and does not run.\n"
              "# #Sent\n# if allof (header :contains \"Subject\" \"x\")\n# {\n#     addflag \"\\\\Seen\";\n#     stop;\n# }\n\n"_s;
        // A folder name no script can carry spoils its own action only.
        const QList<std::tuple<const char *, const char *, QString>> unwritableFolders = {
            {"folder name with a NUL", "transfer", u"Lists\u0000x"_s},
            {"folder name with a carriage return", "copy", u"Lists\rx"_s},
            {"folder name with a line break", "transfer", u"Lists\nx"_s},
            {"folder name with a broken surrogate", "copy", u"Lists"_s + QChar(0xd800)},
        };
        // Each row expects a comment in place of the one action, while the rules, the stop and all
        // of filter B remain. The copy rows still expect the require line for copy, although no
        // copy command is written. A lone surrogate such as d800 has no UTF-8 form, so it cannot
        // be part of a script.
        for (const auto &[situation, actionName, folder] : unwritableFolders) {
            // The lambda captures these plain copies, since before C++20 a structured binding
            // could not be captured.
            const QString name = QString::fromLatin1(actionName);
            const QString text = folder;
            QTest::newRow(situation) << SetBuilder([name, text](FilterSet &set) {
                MailFilter &a = set.add(u"A"_s);
                addRule(a, "Subject", SearchRule::FuncContains, u"a"_s);
                addAction(a, name, text);
                MailFilter &b = set.add(u"B"_s);
                addRule(b, "Subject", SearchRule::FuncContains, u"b"_s);
                addAction(b, u"transfer"_s, u"2"_s);
            }) << u"require \"fileinto\";\n"_s + (name == u"copy"_s ? u"require \"copy\";\n"_s : QString())
                      + u"\n#A\nif allof (header :contains \"Subject\" \"a\")\n{\n    # invalid filter. Need to fix it by hand\n    stop;\n}\n\n"
                        "\n#B\nif allof (header :contains \"Subject\" \"b\")\n{\n    fileinto \"2\";\n    stop;\n}\n\n"_s;
        }
        // Only the quote and the backslash get a backslash in front; the tab and the accented
        // letter go into the string unchanged.
        QTest::newRow("folder name with quotes and backslashes is escaped") << SetBuilder([](FilterSet &set) {
            MailFilter &a = set.add(u"A"_s);
            addRule(a, "Subject", SearchRule::FuncContains, u"a"_s);
            addAction(a, u"transfer"_s, u"a \"b\" \\c\t\u00e9"_s);
        }) << u"require \"fileinto\";\n"
              "\n#A\nif allof (header :contains \"Subject\" \"a\")\n{\n    fileinto \"a \\\"b\\\" \\\\c\t\u00e9\";\n    stop;\n}\n\n"_s;
        // With encoded characters required, ${hex:41} in a string would be read as the letter A.
        // The dollar itself is therefore written as ${hex:24}, which decodes to "$" and leaves
        // "{hex:41}" as plain text. Of the two dollars in the folder name only the one before the
        // brace is changed. The filter name stays as it is, because nothing is decoded in a
        // comment.
        QTest::newRow("a dollar before a brace cannot start an encoded character") << SetBuilder([](FilterSet &set) {
            MailFilter &a = set.add(u"Price ${hex:41}"_s);
            addRule(a, "Subject", SearchRule::FuncContains, u"Preis ${hex:41}"_s);
            addAction(a, u"transfer"_s, u"$${unicode:41}"_s);
        }) << u"require \"encoded-character\";\nrequire \"fileinto\";\n"
              "\n#Price ${hex:41}\nif allof (header :contains \"Subject\" \"Preis ${hex:24}{hex:41}\")\n{\n    fileinto \"$${hex:24}{unicode:41}\";\n    stop;\n}\n\n"_s;
        // Each address becomes a redirect command of its own, and the display name Bea is dropped.
        // Redirect is base Sieve, so no require line is expected.
        QTest::newRow("redirect to several addresses") << SetBuilder([](FilterSet &set) {
            MailFilter &a = set.add(u"A"_s);
            addRule(a, "Subject", SearchRule::FuncContains, u"a"_s);
            addAction(a, u"redirect"_s, u"a@x.org, Bea <b@y.org>"_s);
        }) << u"\n#A\nif allof (header :contains \"Subject\" \"a\")\n{\n    redirect \"a@x.org\"; redirect \"b@y.org\";\n    stop;\n}\n\n"_s;
    }

    void assembly()
    {
        QFETCH(SetBuilder, build);
        QFETCH(QString, expected);
        FilterSet set;
        build(set);
        const QString script = FilterConvertToSieve(set.filters).script();
        QCOMPARE(script, expected);
        // The set without filters gives no text at all, and so there is nothing to hand to the
        // compiler.
        if (!script.isEmpty()) {
            const QString complaints = TravikTest::sieveCompilerComplaints(script);
            QVERIFY2(complaints.isEmpty(), qPrintable(complaints + u"\n"_s + script));
        }
    }

    // The big mixed set: the script byte for byte, and a server takes it.
    void mixedSetGolden()
    {
        FilterSet set;
        fillMixedSet(set);
        const QString script = FilterConvertToSieve(set.filters).script();
        const QString complaints = TravikTest::sieveCompilerComplaints(script);
        // The compiler is asked before the golden file is touched, so a script it complains about
        // can never be stored as the golden one.
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints + u"\n"_s + script));
        const QString golden = dataPath(u"mixedset.siv"_s);
        // With the variable set, the comparison below reads back what was just written and so
        // passes; the change then has to be judged by comparing the golden file with its former
        // content.
        if (qEnvironmentVariableIsSet("TRAVIK_WRITE_GOLDEN")) {
            setFileContent(golden, script.toUtf8());
        }
        QCOMPARE(script.toUtf8(), fileContent(golden));
    }

    // Every action the registry offers, active and commented out, compiles.
    void everyRegisteredAction_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("active") << true;
        QTest::newRow("disabled") << false;
    }

    void everyRegisteredAction()
    {
        QFETCH(bool, enabled);
        FilterSet set;
        // The loop takes its actions from the registry, so an action added there is covered
        // without a change here.
        for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
            MailFilter &filter = set.add(u"Action "_s + desc->name);
            addRule(filter, "Subject", SearchRule::FuncContains, desc->name);
            FilterAction *action = desc->create();
            // Every action gets the same "1", whatever layout it expects. It need not make sense
            // for the action, but the script must compile all the same.
            action->argsFromString(u"1"_s);
            filter.actions()->append(action);
            filter.setEnabled(enabled);
        }
        // An empty or half-filled registry would let the compile check pass with next to nothing
        // tested.
        QVERIFY(set.filters.size() >= 20);
        const QString script = FilterConvertToSieve(set.filters).script();
        const QString complaints = TravikTest::sieveCompilerComplaints(script);
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints + u"\n"_s + script));
        // Some active actions need an extension, so that script starts with a require line. When
        // all filters are disabled, every line is a comment and nothing may be required.
        QCOMPARE(script.startsWith(u"require"_s), enabled);
    }

    // sieve-test on real messages files them as the filters do.
    void filingDecisions_data()
    {
        // The table has no column for the outcome, since verifySameFiling works it out from the
        // filters; the row names only say what is meant to happen.
        QTest::addColumn<QByteArray>("message");
        // Subject and sender both match, so both sides should give "folder: 101" and "flags:
        // \seen". The next row has the same subject but another sender, and as the filter wants
        // both, that message stays in the inbox.
        QTest::newRow("invoice from billing is filed and read") << filingMessage("From: Billing <pay@billing.example.org>\nSubject: Your invoice 42\n\nPay.\n");
        QTest::newRow("invoice from a friend stays") << filingMessage("From: friend@example.org\nSubject: Your invoice 42\n\nHa.\n");
        QTest::newRow("list mail is filed") << filingMessage("From: dev@lists.example.org\nList-Id: <dev.example.org>\nSubject: Patch\n\nDiff.\n");
        QTest::newRow("offer of the disabled filter stays") << filingMessage("From: shop@example.com\nSubject: Great offer\n\nBuy.\n");
        QTest::newRow("spam flag is discarded") << filingMessage("From: x@example.com\nX-Spam-Flag: YES\nSubject: Hi\n\nSpam.\n");
        QTest::newRow("spam subject is discarded") << filingMessage("From: x@example.com\nSubject: [SPAM] Hi\n\nSpam.\n");
        // The body alone has 6000 bytes, above the 5000 of the size rule whichever way line ends
        // are counted.
        QTest::newRow("big message is flagged")
            << filingMessage("From: photos@example.org\nSubject: Pictures\n\n" + QByteArray(6000, 'p') + "\n");
        QTest::newRow("plain message stays unflagged") << filingMessage("From: a@example.org\nSubject: Hello\n\nHi.\n");
        // This message is written out in full, because filingMessage already puts in a To header
        // with another address.
        QTest::newRow("message to a customer stays: the outgoing filter is a comment")
            << QByteArray("Date: Mon, 7 Dec 2026 10:00:00 +0000\nFrom: a@example.org\nTo: customer@example.com\nSubject: Quote\n\nHi.\n");
    }

    void filingDecisions()
    {
        QFETCH(QByteArray, message);
        FilterSet set;
        MailFilter &invoices = set.add(u"Invoices"_s);
        addRule(invoices, "Subject", SearchRule::FuncContains, u"invoice"_s);
        addRule(invoices, "From", SearchRule::FuncContains, u"billing"_s);
        addAction(invoices, u"transfer"_s, u"101"_s);
        addAction(invoices, u"set status"_s, u"R"_s);
        MailFilter &lists = set.add(u"Lists"_s);
        addRule(lists, "List-Id", SearchRule::FuncContains, u"dev.example.org"_s);
        addAction(lists, u"transfer"_s, u"102"_s);
        MailFilter &disabled = set.add(u"Offers"_s);
        addRule(disabled, "Subject", SearchRule::FuncContains, u"offer"_s);
        addAction(disabled, u"delete"_s);
        disabled.setEnabled(false);
        MailFilter &outgoing = set.add(u"Customers"_s);
        addRule(outgoing, "To", SearchRule::FuncContains, u"customer"_s);
        addAction(outgoing, u"transfer"_s, u"103"_s);
        // The filter stays enabled, so inbound being off is the only thing that keeps the
        // customer's message from folder 103.
        outgoing.setApplyOnInbound(false);
        MailFilter &big = set.add(u"Big"_s);
        addRule(big, "<size>", SearchRule::FuncGreater, u"5000"_s);
        addAction(big, u"set status"_s, u"G"_s);
        // Big only sets a flag and lets the message go on, so the Spam filter after it still gets
        // to see large messages.
        big.setStopProcessingHere(false);
        // Either rule is enough here, so one row brings only the header and another only the
        // subject.
        MailFilter &spam = set.add(u"Spam"_s, SearchPattern::MatchAnyOf);
        addRule(spam, "X-Spam-Flag", SearchRule::FuncEquals, u"YES"_s);
        addRule(spam, "Subject", SearchRule::FuncStartWith, u"[SPAM]"_s);
        addAction(spam, u"delete"_s);

        verifySameFiling(set.filters, message);
    }

    // Texts that would read as encoded characters, in a set where other
    // filters require them: the server takes the script, and it files mail
    // as the filters do.
    void encodedCharacterLookalikes_data()
    {
        // The rows for price and note come in pairs: one message holds the text the rule would
        // mean if it were decoded, the other the text as the user typed it. A script that decodes
        // gets both wrong, filing "Preis A" in 101 and leaving "Preis ${hex:41}" in the inbox.
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("the decoded price stays") << filingMessage("From: shop@example.com\nSubject: Preis A\n\nBuy.\n");
        QTest::newRow("the price as written is filed") << filingMessage("From: shop@example.com\nSubject: Preis ${hex:41}\n\nBuy.\n");
        QTest::newRow("the decoded note stays") << filingMessage("From: nobody@x.example\nX-Note: A\nSubject: x\n\nHi.\n");
        QTest::newRow("the note as written is filed") << filingMessage("From: nobody@x.example\nX-Note: ${unicode:41}\nSubject: x\n\nHi.\n");
        QTest::newRow("the decoded header name stays") << filingMessage("From: a@example.org\nX-A: yes\nSubject: x\n\nHi.\n");
    }

    void encodedCharacterLookalikes()
    {
        QFETCH(QByteArray, message);
        FilterSet set;
        MailFilter &price = set.add(u"Price"_s);
        addRule(price, "Subject", SearchRule::FuncContains, u"Preis ${hex:41}"_s);
        addAction(price, u"transfer"_s, u"101"_s);
        MailFilter &note = set.add(u"Note"_s);
        addRule(note, "X-Note", SearchRule::FuncEquals, u"${unicode:41}"_s);
        addAction(note, u"transfer"_s, u"102"_s);
        MailFilter &named = set.add(u"Header name"_s);
        // Here the lookalike is in the header name. If it were decoded, the rule would look at
        // X-A, and the last message of the table would be filed in 103.
        addRule(named, "X-${hex:41}", SearchRule::FuncContains, u"yes"_s);
        addAction(named, u"transfer"_s, u"103"_s);
        // Requires encoded characters for every string of the script.
        MailFilter &stranger = set.add(u"Stranger"_s);
        // It stands after the three filing filters, which stop, so only messages they leave alone
        // reach it. "Preis A" from the shop therefore ends in the inbox with \seen, while the
        // price as written goes to 101 without a flag. The sender of the note messages is the one
        // exempted.
        addRule(stranger, "From", SearchRule::FuncContainsNot, u"nobody@x.example"_s);
        addAction(stranger, u"set status"_s, u"R"_s);
        stranger.setStopProcessingHere(false);
        // Never selects; its texts must not stop the script from compiling.
        MailFilter &texts = set.add(u"Texts ${unicode:110000}"_s);
        addRule(texts, "Subject", SearchRule::FuncContains, u"${unicode:110000} never"_s);
        addAction(texts, u"add header"_s, u"X-${hex:41}\t${unicode:110000}"_s);
        addAction(texts, u"remove header"_s, u"X-${unicode:d800}"_s);
        addAction(texts, u"redirect"_s, u"x${unicode:110000}@example.org"_s);
        addAction(texts, u"transfer"_s, u"${unicode:110000}"_s);

        const QString script = FilterConvertToSieve(set.filters).script();
        const QString complaints = TravikTest::sieveCompilerComplaints(script);
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints + u"\n"_s + script));
        // Without this line in the script the lookalikes would be plain text to the server, and
        // the comparisons would prove nothing about them.
        QVERIFY2(script.contains(u"require \"encoded-character\";"_s), qPrintable(script));
        verifySameFiling(set.filters, message);
    }

    void resultDialog()
    {
        FilterConvertToSieveResultDialog dialog;
        QCOMPARE(dialog.windowTitle(), u"Convert to Sieve Script"_s);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.size(), QSize(500, 300));
        // The buttons are found by object name, so renaming them in the dialog breaks this test
        // and the one for saving and sharing.
        auto *save = dialog.findChild<QPushButton *>(u"savebutton"_s);
        QVERIFY(save && save->isDefault());
        QVERIFY(dialog.findChild<QDialogButtonBox *>(u"buttonbox"_s)->button(QDialogButtonBox::Close));
        dialog.setScriptText(u"require \"fileinto\";\n"_s);
        QCOMPARE(editorOf(dialog)->toPlainText(), u"require \"fileinto\";\n"_s);
        // A syntax highlighter is a child of the document it works on, not of the editor widget.
        auto *highlighter = editorOf(dialog)->document()->findChild<ZvSyntaxHighlighting::SyntaxHighlighter *>();
        QVERIFY(highlighter);
        QCOMPARE(highlighter->definition().name(), u"Sieve"_s);
        // This counts on the palette the tests start with being light; darkPalette checks the
        // opposite case.
        QVERIFY(!highlighter->theme().isDark());
    }

    void resultDialogTabFollowsTheScreen()
    {
        FilterConvertToSieveResultDialog dialog;
        dialog.setScriptText(u"require \"fileinto\";\n"_s);
        dialog.show();
        // Tab moves the focus only in an active window, so being exposed, which is enough for the
        // picture tests, is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The script can be edited: its editor keeps Tab, Ctrl+Tab leaves.
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog, {editorOf(dialog)});
    }

    void darkPalette()
    {
        const QPalette previous = QApplication::palette();
        QPalette dark = previous;
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, Qt::white);
        // The palette belongs to the whole application and is set before the dialog is built,
        // because the theme is checked right after construction.
        QApplication::setPalette(dark);
        {
            // The inner block destroys the dialog before the former palette is put back, so the
            // dialog sees only the dark one.
            FilterConvertToSieveResultDialog dialog;
            auto *highlighter = editorOf(dialog)->document()->findChild<ZvSyntaxHighlighting::SyntaxHighlighter *>();
            QVERIFY(highlighter->theme().isDark());
            dialog.setScriptText(FilterConvertToSieveTest::sampleScript());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // The picture goes next to the test program, and a failed save fails the test, so that
            // directory has to be writable.
            QVERIFY(dialog.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"filterconverttosieve-dark.png"_s)));
            TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
        }
        QApplication::setPalette(previous);
    }

    // Save… and Share… take the text as it is shown, edits included.
    void saveAndShareShownText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.siv"_s);
        FilterConvertToSieveResultDialog dialog;
        dialog.setScriptText(u"keep;\n"_s);
        // The editor's text is replaced directly, so it differs from what setScriptText was given.
        // Only code that reads the editor can save the right text.
        editorOf(dialog)->setPlainText(u"# edited \u00e9\nkeep;\n"_s);
        {
            FileAnswer answer(path);
            dialog.findChild<QPushButton *>(u"savebutton"_s)->click();
            QCOMPARE(answer.requests.size(), 1);
            QCOMPARE(answer.requests.first().filter, u"Sieve Files (*.siv);;All Files (*)"_s);
            QCOMPARE(answer.requests.first().caption, u"Convert to Script Sieve"_s);
        }
        // The accented letter has to arrive as its two UTF-8 bytes, c3 a9.
        QCOMPARE(fileContent(path), "# edited \xc3\xa9\nkeep;\n"_ba);

        {
            // The braces are needed: with round brackets this line would declare a function and
            // install no handler.
            FileAnswer cancelled{QString()};
            editorOf(dialog)->setPlainText(u"other"_s);
            dialog.findChild<QPushButton *>(u"savebutton"_s)->click();
        }
        // The editor already says "other", so the old content shows that a cancelled dialog wrote
        // nothing to the file.
        QCOMPARE(fileContent(path), "# edited \xc3\xa9\nkeep;\n"_ba);

        auto *share = dialog.findChild<QPushButton *>(u"sharebutton"_s);
        QVERIFY(share && share->menu());
        const QList<QAction *> targets = share->menu()->actions();
        QVERIFY(!targets.isEmpty());
        // The first entry of the menu has to be the one that copies to the clipboard, as the next
        // check shows; a new entry put ahead of it breaks this test.
        targets.first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"other"_s);
        auto *message = dialog.findChild<Halvex::SharvaMenuMessageWidget *>();
        // The dialog is never shown in this test, so isVisible would be false for every widget in
        // it. isHidden tells whether the message itself was left hidden.
        QVERIFY(message && !message->isHidden() && !message->isError());
    }

    void shareWithoutEditor()
    {
        FilterconverttosieveSharvaMenuWidget share(nullptr);
        QVERIFY(share.sharedText().isEmpty());
        auto *editor = new QPlainTextEdit(u"x"_s);
        share.setEditorWidget(editor);
        QCOMPARE(share.sharedText(), "x"_ba);
        // The share widget does not own the editor and may outlive it. After the deletion it must
        // give an empty text and not reach for the old pointer.
        delete editor;
        QVERIFY(share.sharedText().isEmpty());
    }

    // convertAndShow puts the script into a dialog it runs and deletes.
    void convertAndShow()
    {
        FilterSet set;
        MailFilter &a = set.add(u"Shown"_s);
        addRule(a, "Subject", SearchRule::FuncContains, u"x"_s);
        addAction(a, u"transfer"_s, u"9"_s);
        QString shown;
        // A QPointer turns null when its object is deleted, which is how the check below knows
        // that the dialog is gone.
        QPointer<QDialog> ran;
        {
            // The text is read inside the callback, while the dialog is open, since it no longer
            // exists when convertAndShow returns. The runner has to be in place before the call
            // that opens the dialog.
            DialogRunner answer([&](QDialog *dialog) {
                shown = editorOf(*dialog)->toPlainText();
                ran = dialog;
                return int(QDialog::Rejected);
            });
            FilterConvertToSieve(set.filters).convertAndShow();
        }
        QCOMPARE(shown, FilterConvertToSieve(set.filters).script());
        QVERIFY(ran.isNull());
        // The filters still belong to the set, so showing their script must leave both the list
        // and the actions untouched.
        QCOMPARE(set.filters.size(), 1);
        QCOMPARE(set.filters.first()->actions()->size(), 1);
    }

    void picture()
    {
        FilterConvertToSieveResultDialog dialog;
        // This is the light counterpart of the picture in darkPalette, with the same script under
        // another file name.
        dialog.setScriptText(sampleScript());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"filterconverttosieve.png"_s)));
        TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
    }

public:
    // It stands outside the private slots because QtTest runs each of those as a test. The result
    // is plain text, so it stays good after the filters are deleted on return.
    static QString sampleScript()
    {
        FilterSet set;
        MailFilter &a = set.add(u"Invoices"_s);
        addRule(a, "Subject", SearchRule::FuncContains, u"invoice"_s);
        addRule(a, "<size>", SearchRule::FuncGreater, u"100000"_s);
        addAction(a, u"transfer"_s, u"101"_s);
        addAction(a, u"set status"_s, u"R"_s);
        MailFilter &b = set.add(u"Old"_s);
        addRule(b, "From", SearchRule::FuncContains, u"old@example.org"_s);
        addAction(b, u"delete"_s);
        // The second filter is disabled, so the pictures show commented lines next to live ones.
        b.setEnabled(false);
        return FilterConvertToSieve(set.filters).script();
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it for the program to link.
TRAVIK_TEST_MAIN(FilterConvertToSieveTest)

#include "filterconverttosievetest.moc"
