/*
 * Checks how a mail filter keeps its settings, runs its actions on a message, reports and drops
 * empty parts, decides about accounts, copies itself and describes itself as text. Many tests come
 * in pairs: a slot ending in _data fills a table, and the slot it is named after runs once per
 * row. Actions are written as short tokens that makeAction turns into objects. Their effects are
 * seen in the journal that test actions write to, in the filter log read through logLines, and in
 * the flags of the item. The store and the log are shared by the whole process, so init puts both
 * back before each run.
 */
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filters/itemcontext.h"
#include "filters/mailfilter.h"
#include "kernel/filterlog.h"
#include "support/testenvironment.h"
#include "testactions.h"

#include "ombrel/messagestatus.h"
#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include <QRegularExpression>

#include <memory>

using namespace Travik;

// Needed so that the enum can be a column type for QTest::addColumn and QFETCH in isEmpty. It has
// to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(Travik::MailFilter::AccountType)

namespace
{
// An action from a token: "set:<code>" and "unset:<code>" are status actions
// made by the registry, "result:<n>" a ResultAction (0 throws).
FilterAction *makeAction(const QString &token, QStringList *journal)
{
    // Splits at the first colon: "set:R" gives kind "set" and argument "R", while "set:" gives an
    // empty argument, which is how the tests make an action without a state.
    const QString kind = token.section(QLatin1Char(':'), 0, 0);
    const QString argument = token.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("result")) {
        // Built directly, because this class is not in the registry. toInt() yields 0 for text
        // that is no number, so such a token gives the throwing action as well.
        return new ResultAction(argument.toInt(), journal);
    }
    // A kind other than "result" and "set" ends up as "unset status".
    const QString name = kind == QLatin1String("set") ? QStringLiteral("set status") : QStringLiteral("unset status");
    // The lookup result is dereferenced at once, so both names have to be registered under exactly
    // these strings.
    FilterAction *action = FilterManager::filterActionDict()->value(name)->create();
    action->argsFromString(argument);
    return action;
}

// The filter log without the time prefixes.
QStringList logLines()
{
    // Matches a prefix such as "[12:34:56] ": two brackets, eight characters of time and one
    // space, 11 characters in all. The mid(11) below relies on that length.
    static const QRegularExpression timePrefix(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList lines;
    for (const QString &entry : FilterLog::instance()->logEntries()) {
        // One malformed entry replaces the whole result, so the comparison in the test fails and
        // prints the entry at fault.
        if (!timePrefix.match(entry).hasMatch()) {
            return {QStringLiteral("entry without time prefix: ") + entry};
        }
        lines.append(entry.mid(11));
    }
    return lines;
}

// Gives the line logged ahead of an action's outcome. The tests compare whole log lines, markup
// included, so a changed wording in the filter must be changed here too.
QString applying(const QString &displayString)
{
    return QStringLiteral("<b>Applying filter action:</b> ") + displayString;
}

// Follows the "Applying" line of an action that failed while the run goes on; kCritical takes its
// place when the run ends there.
const QString kProblem = QStringLiteral("<font color=#FF0000>A problem was found while applying this action.</font>");
const QString kCritical = QStringLiteral("<font color=#FF0000>A critical error occurred. Processing stops here.</font>");
}

// Qt Test finds the private slots by itself and runs them as tests, except for init and the _data
// slots, which it treats specially. A helper therefore belongs outside this section, like those in
// the namespace above.
class MailFilterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and also before each row of a table, so
    // accounts added by one row do not reach the next. Logging starts switched off; execActions
    // turns it on for itself.
    void init()
    {
        Ombrel::Store::instance()->reset();
        FilterLog::instance()->clear();
        FilterLog::instance()->setLogging(false);
    }

    void newFilter()
    {
        const MailFilter filter;
        QVERIFY(filter.applyOnInbound());
        QVERIFY(!filter.applyBeforeOutbound());
        QVERIFY(!filter.applyOnOutbound());
        QVERIFY(filter.applyOnExplicit());
        QVERIFY(!filter.applyOnAllFoldersInbound());
        QVERIFY(filter.stopProcessingHere());
        QVERIFY(!filter.configureShortcut());
        QVERIFY(!filter.configureToolbar());
        QVERIFY(filter.isAutoNaming());
        QVERIFY(filter.isEnabled());
        QCOMPARE(filter.applicability(), MailFilter::AllAccounts);
        QVERIFY(filter.actions()->isEmpty());
        QVERIFY(filter.pattern()->isEmpty());
        // The filter takes its name from its pattern. Comparing with a new pattern avoids
        // repeating the default text here.
        QCOMPARE(filter.name(), SearchPattern().name());
        QVERIFY(filter.icon().isEmpty());
        QVERIFY(filter.shortcut().isEmpty());
        // With no toolbar name set, the filter's own name is returned. copyRecreatesActions shows
        // where that fallback ends.
        QCOMPARE(filter.toolbarName(), filter.name());
        QCOMPARE(MailFilter::filterActionsMaximumSize(), 8);

        // An identifier is exactly 16 ASCII letters or digits. Two new filters must differ, and
        // generating again must give another value of the same form.
        static const QRegularExpression identifierForm(QStringLiteral("^[A-Za-z0-9]{16}$"));
        QVERIFY(identifierForm.match(filter.identifier()).hasMatch());
        QVERIFY(MailFilter().identifier() != filter.identifier());
        MailFilter other;
        const QString before = other.identifier();
        other.generateRandomIdentifier();
        QVERIFY(identifierForm.match(other.identifier()).hasMatch());
        QVERIFY(other.identifier() != before);
    }

    // The toolbar flag needs the shortcut flag.
    void shortcutAndToolbarFlags_data()
    {
        // The steps are applied in order to a new filter, where both flags are off. The two bool
        // columns hold the state after the last step, not after each one.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("expectedShortcut");
        QTest::addColumn<bool>("expectedToolbar");
        QTest::newRow("toolbar without shortcut") << QStringList{QStringLiteral("toolbar on")} << false << false;
        QTest::newRow("both") << QStringList{QStringLiteral("shortcut on"), QStringLiteral("toolbar on")} << true << true;
        // Clearing the shortcut flag takes the toolbar flag with it: on/off, then on/on, then
        // off/off.
        QTest::newRow("shortcut off clears toolbar")
            << QStringList{QStringLiteral("shortcut on"), QStringLiteral("toolbar on"), QStringLiteral("shortcut off")} << false
            << false;
        // Setting the shortcut flag when it is already set must not count as a change that resets
        // the toolbar flag.
        QTest::newRow("shortcut on again keeps toolbar")
            << QStringList{QStringLiteral("shortcut on"), QStringLiteral("toolbar on"), QStringLiteral("shortcut on")} << true
            << true;
        // The dependency goes one way: switching the toolbar flag off leaves the shortcut flag
        // set.
        QTest::newRow("toolbar off") << QStringList{QStringLiteral("shortcut on"), QStringLiteral("toolbar on"),
                                                    QStringLiteral("toolbar off")}
                                     << true << false;
    }
    void shortcutAndToolbarFlags()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, expectedShortcut);
        QFETCH(bool, expectedToolbar);
        MailFilter filter;
        for (const QString &step : steps) {
            // The leading space belongs to the suffix. "toolbar off" does not end in " on" and so
            // switches the flag off.
            const bool on = step.endsWith(QLatin1String(" on"));
            if (step.startsWith(QLatin1String("shortcut"))) {
                filter.setConfigureShortcut(on);
            } else {
                filter.setConfigureToolbar(on);
            }
        }
        QCOMPARE(filter.configureShortcut(), expectedShortcut);
        QCOMPARE(filter.configureToolbar(), expectedToolbar);
    }

    void execActions_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("stopProcessingHere");
        QTest::addColumn<bool>("applyOnOutbound");
        // Result 1 means the list was run to its end, even if single actions failed; 2 means a
        // critical error cut it short. After a 1, stopIt equals stopProcessingHere; after a 2 it
        // keeps the value the caller gave it.
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<bool>("expectedStopIt");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QStringList>("expectedJournal");
        // Letters as MessageStatus prints them. An untouched item reads "U"; "set:R" turns that
        // into "R", while "set:G" adds to it and gives "UG".
        QTest::addColumn<QString>("expectedStatus");

        const QString markRead = applying(QStringLiteral("Mark As \"Read\""));
        const QString markImportant = applying(QStringLiteral("Mark As \"Important\""));

        QTest::newRow("no actions") << QStringList() << true << false << 1 << true << QStringList() << QStringList()
                                    << QStringLiteral("U");
        QTest::newRow("no actions, go on") << QStringList() << false << false << 1 << false << QStringList()
                                           << QStringList() << QStringLiteral("U");
        // The journal holds "result 2" alone although two actions ran, because only ResultAction
        // is given the journal. The status action shows in the log and in the final "R".
        QTest::newRow("all run") << QStringList{QStringLiteral("set:R"), QStringLiteral("result:2")} << false << false << 1
                                 << false << QStringList{markRead, applying(QStringLiteral("Result 2"))}
                                 << QStringList{QStringLiteral("result 2")} << QStringLiteral("R");
        // The flag is the third argument of execActions, not a setting of the filter. It shows up
        // as the suffix "outbound" in the journal.
        QTest::newRow("outbound flag reaches the actions")
            << QStringList{QStringLiteral("result:2")} << true << true << 1 << true
            << QStringList{applying(QStringLiteral("Result 2"))} << QStringList{QStringLiteral("result 2 outbound")}
            << QStringLiteral("U");
        // Result 1 leaves just its "Applying" line, with no problem line after it, and the next
        // action still marks the item.
        QTest::newRow("missing message goes on silently")
            << QStringList{QStringLiteral("result:1"), QStringLiteral("set:G")} << true << false << 1 << true
            << QStringList{applying(QStringLiteral("Result 1")), markImportant} << QStringList{QStringLiteral("result 1")}
            << QStringLiteral("UG");
        // Differs from the row above in the log: result 4 adds the problem line before the next
        // action starts.
        QTest::newRow("failure is logged and goes on")
            << QStringList{QStringLiteral("result:4"), QStringLiteral("set:R")} << true << false << 1 << true
            << QStringList{applying(QStringLiteral("Result 4")), kProblem, markRead} << QStringList{QStringLiteral("result 4")}
            << QStringLiteral("R");
        // An empty state is found when the action runs, not when it is created. The action is
        // still announced, with an empty name between the quotes, and then reported as a problem.
        QTest::newRow("status action without state fails and goes on")
            << QStringList{QStringLiteral("set:"), QStringLiteral("result:2")} << false << false << 1 << false
            << QStringList{applying(QStringLiteral("Mark As \"\"")), kProblem, applying(QStringLiteral("Result 2"))}
            << QStringList{QStringLiteral("result 2")} << QStringLiteral("U");
        // Even when nothing succeeds the run counts as finished: the result is 1 and stopIt
        // follows the setting.
        QTest::newRow("every action fails")
            << QStringList{QStringLiteral("result:4"), QStringLiteral("result:4")} << true << false << 1 << true
            << QStringList{applying(QStringLiteral("Result 4")), kProblem, applying(QStringLiteral("Result 4")), kProblem}
            << QStringList{QStringLiteral("result 4"), QStringLiteral("result 4")} << QStringLiteral("U");
        // The caller's stopIt (false here) stays as it was.
        QTest::newRow("critical error stops at once")
            << QStringList{QStringLiteral("set:R"), QStringLiteral("result:8"), QStringLiteral("set:G"), QStringLiteral("result:2")}
            << true << false << 2 << false << QStringList{markRead, applying(QStringLiteral("Result 8")), kCritical}
            << QStringList{QStringLiteral("result 8")} << QStringLiteral("R");
        // The action writes "result 0" to the journal before it throws. The exception must not
        // leave execActions; it ends the run like result 8, so "result:2" is never reached.
        QTest::newRow("exception counts as critical error")
            << QStringList{QStringLiteral("result:0"), QStringLiteral("result:2")} << true << false << 2 << false
            << QStringList{applying(QStringLiteral("Result 0")), kCritical} << QStringList{QStringLiteral("result 0")}
            << QStringLiteral("U");
    }
    void execActions()
    {
        QFETCH(QStringList, actions);
        QFETCH(bool, stopProcessingHere);
        QFETCH(bool, applyOnOutbound);
        QFETCH(int, expectedResult);
        QFETCH(bool, expectedStopIt);
        QFETCH(QStringList, expectedLog);
        QFETCH(QStringList, expectedJournal);
        QFETCH(QString, expectedStatus);

        // Declared before the filter because the actions keep its address. Locals are destroyed in
        // reverse order, so the list outlives them.
        QStringList journal;
        MailFilter filter;
        filter.setStopProcessingHere(stopProcessingHere);
        for (const QString &token : std::as_const(actions)) {
            filter.actions()->append(makeAction(token, &journal));
        }

        // The same filter runs twice, with the log on and then off. Result, journal and flags must
        // be the same both times, so the actions may not depend on logging or carry anything over
        // from the first pass.
        for (const bool logging : {true, false}) {
            FilterLog::instance()->clear();
            FilterLog::instance()->setLogging(logging);
            // Emptied in place rather than replaced, since the actions point at this very object.
            journal.clear();
            // A new item for each pass. With the old one, flags set in the first pass would hide
            // an action that did nothing in the second.
            ItemContext context(Ombrel::Item(5), false);
            // Starts as false so that the rows with a critical error can tell "left alone" from
            // "set to stopProcessingHere", which is true in those rows.
            bool stopIt = false;
            // A thrown exception makes the filter print a warning. The expectation must be set up
            // before the call and again in each pass, as it covers one message, and the test fails
            // if that message does not come.
            if (actions.contains(QStringLiteral("result:0"))) {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed")));
            }
            QCOMPARE(filter.execActions(context, stopIt, applyOnOutbound), expectedResult);
            QCOMPARE(stopIt, expectedStopIt);
            // With logging off nothing at all may be recorded, not even the problem lines.
            QCOMPARE(logLines(), logging ? expectedLog : QStringList());
            QCOMPARE(journal, expectedJournal);
            Ombrel::MessageStatus status;
            // The flags are read from the item inside the context, which is where the status
            // actions leave their change.
            status.setStatusFromFlags(context.item().flags());
            QCOMPARE(status.statusStr(), expectedStatus);
        }
    }

    void isEmpty_data()
    {
        QTest::addColumn<bool>("withRule");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<MailFilter::AccountType>("applicability");
        QTest::addColumn<bool>("inbound");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<bool>("expectedEmpty");
        // A filter is empty when it has neither rules nor actions. It also counts as empty when it
        // applies to inbound mail for listed accounts and none is listed, as it could then never
        // apply there.
        QTest::newRow("nothing") << false << false << MailFilter::AllAccounts << true << false << true;
        QTest::newRow("rule only") << true << false << MailFilter::AllAccounts << true << false << false;
        QTest::newRow("action only") << false << true << MailFilter::AllAccounts << true << false << false;
        QTest::newRow("listed without accounts") << false << true << MailFilter::ListedAccounts << true << false << true;
        // The same filter as in the row above, but without the inbound flag. The missing accounts
        // no longer matter, so the action alone makes it non-empty.
        QTest::newRow("listed without accounts, not inbound")
            << false << true << MailFilter::ListedAccounts << false << false << false;
        QTest::newRow("listed with account") << false << true << MailFilter::ListedAccounts << true << true << false;
    }
    void isEmpty()
    {
        QFETCH(bool, withRule);
        QFETCH(bool, withAction);
        QFETCH(MailFilter::AccountType, applicability);
        QFETCH(bool, inbound);
        QFETCH(bool, withAccount);
        QFETCH(bool, expectedEmpty);
        MailFilter filter;
        if (withRule) {
            filter.pattern()->append(SearchRule::createInstance("subject", SearchRule::FuncContains, QStringLiteral("x")));
        }
        if (withAction) {
            filter.actions()->append(makeAction(QStringLiteral("set:R"), nullptr));
        }
        filter.setApplicability(applicability);
        filter.setApplyOnInbound(inbound);
        if (withAccount) {
            // This id is not added to the store, so the row with an account also shows that
            // isEmpty goes by the ids in the filter and does not ask whether the account exists.
            filter.setApplyOnAccount(QStringLiteral("ombrel_pop3_resource_0"));
        }
        QCOMPARE(filter.isEmpty(), expectedEmpty);
    }

    void purifyWithoutActions()
    {
        // Covers both shapes of the message: without rules, and with a rule whose field and
        // contents are empty.
        for (const bool withEmptyRule : {false, true}) {
            MailFilter filter;
            if (withEmptyRule) {
                filter.pattern()->append(SearchRule::createInstance("", SearchRule::FuncContains, QString()));
            }
            // The text about the pattern is taken from a purified copy, so this test fixes how the
            // two parts are joined and not the wording that belongs to SearchPattern.
            SearchPattern copy = *filter.pattern();
            const QString patternText = copy.purify(false);
            // The pattern's text comes first. The line break is there only if that text is not
            // empty, so the message never starts with a blank line.
            const QString expected = patternText.isEmpty() ? QStringLiteral("Any action defined.")
                                                           : patternText + QStringLiteral("\nAny action defined.");
            QCOMPARE(filter.purify(false), expected);
            // With false, purify reports but removes nothing: the empty rule is still in the
            // pattern.
            QCOMPARE(filter.pattern()->size(), withEmptyRule ? 1 : 0);
        }
    }

    void purifyReportsEmptyActionsLastFirst_data()
    {
        QTest::addColumn<bool>("removeAction");
        QTest::newRow("keep") << false;
        QTest::newRow("remove") << true;
    }
    void purifyReportsEmptyActionsLastFirst()
    {
        QFETCH(bool, removeAction);
        MailFilter filter;
        // The empty actions stand first and last with a valid one between them. The report runs
        // from the end of the list, so the line for "unset:" comes before the line for "set:".
        filter.actions()->append(makeAction(QStringLiteral("set:"), nullptr));
        filter.actions()->append(makeAction(QStringLiteral("set:R"), nullptr));
        filter.actions()->append(makeAction(QStringLiteral("unset:"), nullptr));
        // The text is the same in both rows; the argument decides whether the reported actions are
        // also taken out of the list.
        QCOMPARE(filter.purify(removeAction), QStringLiteral("Status not defined.\nStatus not specified."));
        QStringList left;
        for (const FilterAction *action : *filter.actions()) {
            left.append(action->name() + QLatin1Char(':') + action->argsAsString());
        }
        if (removeAction) {
            QCOMPARE(left, QStringList{QStringLiteral("set status:R")});
            // Only empty actions went: no text about a filter without actions.
            QVERIFY(filter.purify(true).isEmpty());
        } else {
            QCOMPARE(left.size(), 3);
        }
    }

    // Account ids are kept as stored, whichever of them the storage service
    // lists: an account may be removed for a while or not started yet.
    void purifyKeepsAccounts_data()
    {
        // "listed" holds the accounts the store knows in that row, "accounts" the ids kept by the
        // filter. The rows differ in how far the two overlap.
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("accounts");
        const QString imap = QStringLiteral("ombrel_imap_resource_1");
        const QString pop = QStringLiteral("ombrel_pop3_resource_9");
        QTest::newRow("no agent listed") << QStringList() << QStringList{pop};
        QTest::newRow("every account listed") << QStringList{imap, pop} << QStringList{imap, pop};
        QTest::newRow("one of two accounts not listed") << QStringList{imap} << QStringList{imap, pop};
        QTest::newRow("the only account not listed") << QStringList{imap} << QStringList{pop};
    }

    void purifyKeepsAccounts()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, accounts);
        for (const QString &id : listed) {
            Ombrel::Store::instance()->addResource(id, id);
        }
        MailFilter filter;
        // Without an action purify would report that none is defined, and the check for an empty
        // text below would fail for a reason that has nothing to do with accounts.
        filter.actions()->append(makeAction(QStringLiteral("set:R"), nullptr));
        filter.setApplicability(MailFilter::ListedAccounts);
        for (const QString &id : accounts) {
            filter.setApplyOnAccount(id);
        }
        QVERIFY(filter.purify().isEmpty());
        // The filter applies to inbound mail by default, so it would be empty here had purify
        // dropped all its accounts. The loop below also catches the loss of a single one.
        QVERIFY(!filter.isEmpty());
        for (const QString &id : accounts) {
            QVERIFY2(filter.applyOnAccount(id), qPrintable(id));
        }
        // Nothing of what is not there is applied to.
        QVERIFY(!filter.applyOnAccount(QStringLiteral("ombrel_pop3_resource_0")));
    }

    void accounts()
    {
        MailFilter filter;
        filter.setApplicability(MailFilter::ListedAccounts);
        const QString pop = QStringLiteral("ombrel_pop3_resource_0");
        const QString imap = QStringLiteral("ombrel_imap_resource_0");
        filter.setApplyOnAccount(pop);
        // Adding an id twice must store it once: the single removal below has to be enough to make
        // the filter refuse it.
        filter.setApplyOnAccount(pop);
        filter.setApplyOnAccount(imap);
        QVERIFY(filter.applyOnAccount(pop));
        filter.setApplyOnAccount(pop, false);
        QVERIFY(!filter.applyOnAccount(pop));
        QVERIFY(filter.applyOnAccount(imap));
        // Drops the id of an account that is gone for good, in contrast to purify, which keeps ids
        // the store does not list.
        filter.agentRemoved(imap);
        QVERIFY(!filter.applyOnAccount(imap));
        QVERIFY(filter.isEmpty());
        filter.setApplyOnAccount(imap);
        filter.clearApplyOnAccount();
        QVERIFY(!filter.applyOnAccount(imap));
    }

    void applyOnAccount_data()
    {
        // An int and not the enum, so that the rows can also hold numbers without an enumerator,
        // such as 5 and -1.
        QTest::addColumn<int>("applicability");
        QTest::addColumn<QString>("accountId");
        QTest::addColumn<bool>("expected");
        const QString imap = QStringLiteral("ombrel_imap_resource_0");
        const QString pop = QStringLiteral("ombrel_pop3_resource_1");
        // Neither the store nor the account list knows "anything", and it is still accepted: this
        // setting looks at neither.
        QTest::newRow("all accounts") << 0 << QStringLiteral("anything") << true;
        QTest::newRow("all but imap: imap") << 1 << imap << false;
        QTest::newRow("all but imap: pop3") << 1 << pop << true;
        // Not being IMAP is not enough. An id that the store does not list is refused.
        QTest::newRow("all but imap: unknown") << 1 << QStringLiteral("unknown") << false;
        QTest::newRow("listed: listed") << 2 << pop << true;
        QTest::newRow("listed: not listed") << 2 << imap << false;
        // Ids are compared with case: the upper-case form of the listed id does not match.
        QTest::newRow("listed: other case") << 2 << pop.toUpper() << false;
        // A number that names no applicability reads as all but IMAP accounts.
        QTest::newRow("unknown: imap") << 5 << imap << false;
        QTest::newRow("unknown: pop3") << 5 << pop << true;
        QTest::newRow("negative: pop3") << -1 << pop << true;
    }
    void applyOnAccount()
    {
        QFETCH(int, applicability);
        QFETCH(QString, accountId);
        QFETCH(bool, expected);
        Ombrel::Store::instance()->addResource(QStringLiteral("ombrel_imap_resource_0"), QStringLiteral("IMAP"));
        Ombrel::Store::instance()->addResource(QStringLiteral("ombrel_pop3_resource_1"), QStringLiteral("POP3"));
        // The applicability as a filter file stores it.
        ZvConfig config(QString(), ZvConfig::SimpleConfig);
        ZvConfigGroup group = config.group(QStringLiteral("Filter #0"));
        group.writeEntry(QStringLiteral("apply-on"), QStringList{QStringLiteral("check-mail")});
        // Going through a config group lets the test store a number as it is. The constructor has
        // to turn it into a usable setting, which the last three rows check.
        group.writeEntry(QStringLiteral("Applicability"), applicability);
        // The list is the same in each row and names the POP3 account alone. It decides the
        // outcome just for applicability 2.
        group.writeEntry(QStringLiteral("accounts-set"), QStringList{QStringLiteral("ombrel_pop3_resource_1")});
        bool needUpdate = false;
        const MailFilter filter(group, false, needUpdate);
        QCOMPARE(filter.applyOnAccount(accountId), expected);
    }

    void requiredPart()
    {
        MailFilter filter;
        filter.pattern()->append(SearchRule::createInstance("subject", SearchRule::FuncContains, QStringLiteral("x")));
        // The two actions need different parts. The larger need has to win, although the action
        // with the smaller one comes last.
        filter.actions()->append(new ResultAction(2, nullptr, SearchRule::CompleteMessagePart));
        filter.actions()->append(new ResultAction(2, nullptr, SearchRule::EnvelopePart));
        const QString account = QStringLiteral("ombrel_pop3_resource_0");
        QCOMPARE(filter.requiredPart(account), SearchRule::CompleteMessagePart);

        filter.setApplicability(MailFilter::ListedAccounts);
        // The account is not listed yet, so the filter would not run for it, and the envelope is
        // enough whatever the actions need. Listing the account brings the full message back.
        QCOMPARE(filter.requiredPart(account), SearchRule::EnvelopePart);
        filter.setApplyOnAccount(account);
        QCOMPARE(filter.requiredPart(account), SearchRule::CompleteMessagePart);

        filter.setEnabled(false);
        // A disabled filter asks for no more than the envelope either, even though the account is
        // still listed.
        QCOMPARE(filter.requiredPart(account), SearchRule::EnvelopePart);

        MailFilter patternOnly;
        patternOnly.pattern()->append(SearchRule::createInstance("subject", SearchRule::FuncContains, QStringLiteral("x")));
        // Without actions the need of the pattern is what remains; with no rules either, it falls
        // to the envelope.
        QCOMPARE(patternOnly.requiredPart(account), patternOnly.pattern()->requiredPart());
        QCOMPARE(MailFilter().requiredPart(account), SearchRule::EnvelopePart);
    }

    void copyRecreatesActions()
    {
        MailFilter filter;
        filter.pattern()->setName(QStringLiteral("Sorting"));
        filter.pattern()->setMatchOperator(SearchPattern::MatchAnyOf);
        filter.pattern()->append(SearchRule::createInstance("subject", SearchRule::FuncContains, QStringLiteral("x")));
        filter.actions()->append(makeAction(QStringLiteral("set:R"), nullptr));
        // The copy makes its actions anew through the registry, by name and argument string. This
        // one cannot be made that way and is missing from the copy, so four actions become three.
        filter.actions()->append(new ResultAction(2, nullptr)); // not registered
        filter.actions()->append(makeAction(QStringLiteral("unset:G"), nullptr));
        filter.actions()->append(makeAction(QStringLiteral("set:"), nullptr)); // empty, copied too
        filter.setApplicability(MailFilter::ListedAccounts);
        filter.setApplyOnAccount(QStringLiteral("ombrel_pop3_resource_0"));
        filter.setIcon(QStringLiteral("mail-mark-read"));
        filter.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        // The flags set from here on differ from the defaults checked in newFilter, so one that
        // the copy constructor forgot would show up below.
        filter.setApplyOnInbound(false);
        filter.setApplyOnAllFoldersInbound(true);
        filter.setStopProcessingHere(false);
        // Has to come before the toolbar flag, which would otherwise stay off.
        filter.setConfigureShortcut(true);
        filter.setConfigureToolbar(true);
        filter.setAutoNaming(false);
        filter.setEnabled(false);

        const MailFilter copy(filter);
        // A copy keeps the identifier, whereas a newly made filter gets its own.
        QCOMPARE(copy.identifier(), filter.identifier());
        QCOMPARE(copy.name(), QStringLiteral("Sorting"));
        QCOMPARE(copy.pattern()->matchOperator(), SearchPattern::MatchAnyOf);
        QCOMPARE(copy.pattern()->size(), 1);
        // Compares pointers: the copy must own separate rules with equal contents, so that editing
        // one filter leaves the other alone.
        QVERIFY(copy.pattern()->at(0) != filter.pattern()->at(0));
        QCOMPARE(copy.pattern()->at(0)->contents(), QStringLiteral("x"));

        QStringList actions;
        for (const FilterAction *action : *copy.actions()) {
            // The const_cast is there only because the list stores non-const pointers and
            // contains() takes that type. No action may be shared between the two filters.
            QVERIFY(!filter.actions()->contains(const_cast<FilterAction *>(action)));
            actions.append(action->name() + QLatin1Char(':') + action->argsAsString());
        }
        // Order is kept and the empty action is still there. The extra parentheses stop the
        // preprocessor from splitting the braced list at its commas.
        QCOMPARE(actions, (QStringList{QStringLiteral("set status:R"), QStringLiteral("unset status:G"), QStringLiteral("set status:")}));

        QCOMPARE(copy.applicability(), MailFilter::ListedAccounts);
        QVERIFY(copy.applyOnAccount(QStringLiteral("ombrel_pop3_resource_0")));
        QCOMPARE(copy.icon(), QStringLiteral("mail-mark-read"));
        QCOMPARE(copy.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        QVERIFY(!copy.applyOnInbound());
        QVERIFY(copy.applyOnExplicit());
        QVERIFY(copy.applyOnAllFoldersInbound());
        QVERIFY(!copy.stopProcessingHere());
        QVERIFY(copy.configureShortcut());
        QVERIFY(copy.configureToolbar());
        QVERIFY(!copy.isAutoNaming());
        QVERIFY(!copy.isEnabled());

        // The empty toolbar name was stored as the filter's name.
        MailFilter renamed(copy);
        renamed.pattern()->setName(QStringLiteral("Renamed"));
        // The copy no longer follows its own name: it was renamed, yet the toolbar still shows
        // "Sorting". The original, which has no stored toolbar name, follows its pattern to
        // "Other".
        QCOMPARE(renamed.toolbarName(), QStringLiteral("Sorting"));
        QCOMPARE(filter.toolbarName(), QStringLiteral("Sorting"));
        filter.pattern()->setName(QStringLiteral("Other"));
        QCOMPARE(filter.toolbarName(), QStringLiteral("Other"));
    }

    void folderRemovedReachesEveryAction()
    {
        QStringList journal;
        MailFilter filter;
        filter.actions()->append(new ResultAction(2, &journal));
        filter.actions()->append(new ResultAction(4, &journal));
        // Both collections are handed to each action in list order, and in the same argument
        // order, as "3 -> 9" in the journal shows.
        filter.folderRemoved(Ombrel::Collection(3), Ombrel::Collection(9));
        QCOMPARE(journal, (QStringList{QStringLiteral("result 2: folder 3 -> 9"), QStringLiteral("result 4: folder 3 -> 9")}));
    }

    void asString()
    {
        // The text shows account names, not ids, and the name comes from the store. The id "gone"
        // is not added there and so does not appear in the expected text.
        Ombrel::Store::instance()->addResource(QStringLiteral("ombrel_pop3_resource_0"), QStringLiteral("Home POP3"));
        MailFilter filter;
        filter.pattern()->setName(QStringLiteral("Junk"));
        filter.actions()->append(makeAction(QStringLiteral("set:P"), nullptr));
        filter.setApplyOnOutbound(true);
        filter.setApplicability(MailFilter::ListedAccounts);
        filter.setApplyOnAccount(QStringLiteral("gone"));
        filter.setApplyOnAccount(QStringLiteral("ombrel_pop3_resource_0"));

        // Put together from parts because the identifier differs on each run and the pattern
        // describes itself. Note that the action line shows the bare code "P", while the filter
        // log in execActions puts a quoted state name there.
        const QString expected = QStringLiteral("Filter name: Junk (") + filter.identifier() + QStringLiteral(")\n")
            + filter.pattern()->asString() + QStringLiteral("\nFilter is enabled\n") + QStringLiteral("    action: Mark As P\n")
            + QStringLiteral("This filter belongs to the following sets: Inbound Outbound Explicit\n")
            + QStringLiteral("This filter applies to the following accounts: Home POP3\n")
            + QStringLiteral("If it matches, processing stops at this filter.\n");
        QCOMPARE(filter.asString(), expected);

        filter.clearApplyOnAccount();
        // Now that no id is left, the line stays and reads "None".
        QVERIFY(filter.asString().contains(QStringLiteral("This filter applies to the following accounts: None\n")));
        filter.setApplicability(MailFilter::AllButImapAccounts);
        QVERIFY(filter.asString().contains(QStringLiteral("This filter applies to all but IMAP accounts.\n")));

        // Without the inbound flag the line about accounts disappears altogether, and "Inbound"
        // drops out of the sets. "Explicit" stays, as it is on by default.
        filter.setApplyOnInbound(false);
        filter.setStopProcessingHere(false);
        filter.setEnabled(false);
        const QString text = filter.asString();
        QVERIFY(!text.contains(QStringLiteral("applies to")));
        QVERIFY(!text.contains(QStringLiteral("processing stops")));
        QVERIFY(text.contains(QStringLiteral("Filter is disabled\n")));
        QVERIFY(text.contains(QStringLiteral("This filter belongs to the following sets: Outbound Explicit\n")));
    }
};

// Expands to a main function without a GUI application. The moc file is included after the class
// because Q_OBJECT is used in a .cpp file, and the generated code needs the full class definition.
TRAVIK_TEST_GUILESS_MAIN(MailFilterTest)
#include "mailfiltertest.moc"
