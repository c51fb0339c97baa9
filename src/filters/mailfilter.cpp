/*
 * Holds one filter's pattern, actions, accounts and options, and runs the actions on a message.
 * requiredPart() tells beforehand how much of the message is needed; execActions() then hands the
 * same ItemContext to one action after the other, so each sees what the earlier ones did. The
 * options are bits of mFlags, reached through testBit() and setBit(). Which accounts count is
 * decided by mApplicability, and applyOnAccount() consults mAccounts just for ListedAccounts.
 */
#include "filters/mailfilter.h"

#include "filters/actionlog_p.h"
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filters/itemcontext.h"
#include "kernel/filterlog.h"
#include "kernel/travik_debug.h"

#include "halvex/halvexutil.h"
#include "ombrel/agentmanager.h"
#include "zvcoreaddons/zvrandom.h"
#include "zvi18n/zvlocalizedstring.h"

#include <exception>

using namespace Travik;

namespace
{
// Runs one action; an exception must not leave the filter, and whatever it
// did to the item is unknown, so it counts as a critical error.
FilterAction::ReturnCode processGuarded(const FilterAction *action, ItemContext &context, bool applyOnOutbound)
{
    try {
        return action->process(context, applyOnOutbound);
    } catch (const std::exception &e) {
        // The cause goes to the debug category; the filter log gets the general message that
        // execActions() writes for FailedAbort.
        qCWarning(TRAVIK_LOG) << "Filter action" << action->name() << "failed:" << e.what();
    } catch (...) {
        qCWarning(TRAVIK_LOG) << "Filter action" << action->name() << "failed";
    }
    // Reached from the two handlers alone, since the normal path returns inside the try block.
    return FilterAction::FailedAbort;
}
}

// Flags and applicability come from the member initialisers in the class, so a changed default
// belongs there.
MailFilter::MailFilter()
    : mIdentifier(ZvRandom::randomString(16))
{
}

// The copy keeps the source's identifier; call generateRandomIdentifier() when the two must be
// told apart. A toolbar name that was empty is fixed to the present filter name, so renaming the
// copy later no longer changes it.
MailFilter::MailFilter(const MailFilter &other)
    : mIdentifier(other.mIdentifier)
    , mPattern(other.mPattern)
    , mAccounts(other.mAccounts)
    , mIcon(other.mIcon)
    , mToolbarName(other.toolbarName())
    , mShortcut(other.mShortcut)
    , mFlags(other.mFlags)
    , mApplicability(other.mApplicability)
{
    const FilterActionDict *dict = FilterManager::filterActionDict();
    for (const FilterAction *action : other.mActions) {
        const FilterActionDesc *desc = dict->value(action->name());
        if (!desc) {
            continue;
        }
        // The arguments travel as text, so a new action knows what argsAsString() wrote and
        // argsFromString() read back, and no other state of the original.
        if (FilterAction *copy = desc->create()) {
            copy->argsFromString(action->argsAsString());
            mActions.append(copy);
        }
    }
}

MailFilter::~MailFilter()
{
    qDeleteAll(mActions);
}

QString MailFilter::identifier() const
{
    return mIdentifier;
}

void MailFilter::generateRandomIdentifier()
{
    mIdentifier = ZvRandom::randomString(16);
}

QString MailFilter::name() const
{
    return mPattern.name();
}

// The pattern carries the filter's name, so renaming it through this pointer renames the filter.
SearchPattern *MailFilter::pattern()
{
    return &mPattern;
}

const SearchPattern *MailFilter::pattern() const
{
    return &mPattern;
}

// Gives out the live list. An action appended to it belongs to the filter and is deleted by the
// destructor; whoever removes one has to delete it.
QList<FilterAction *> *MailFilter::actions()
{
    return &mActions;
}

const QList<FilterAction *> *MailFilter::actions() const
{
    return &mActions;
}

// Concerns stored filters: execActions() runs the whole list, whatever its length.
int MailFilter::filterActionsMaximumSize()
{
    return 8;
}

// Nothing is rolled back. If the second of three actions returns FailedAbort, the third does not
// run, while the changes and instructions of the first stay in the context. If it returns
// FailedProceed instead, the third runs and the result is still ExecGoOn.
int MailFilter::execActions(ItemContext &context, bool &stopIt, bool applyOnOutbound) const
{
    for (const FilterAction *action : mActions) {
        // Tested first so that the display text is not built and translated while logging is off.
        if (FilterLog::instance()->isLogging()) {
            logActionStep(zvTr("<b>Applying filter action:</b> %1", action->displayString()));
        }
        switch (processGuarded(action, context, applyOnOutbound)) {
        case FilterAction::FailedProceed:
            if (FilterLog::instance()->isLogging()) {
                logActionProblem(zvTr("A problem was found while applying this action."));
            }
            break;
        case FilterAction::FailedAbort:
            if (FilterLog::instance()->isLogging()) {
                logActionProblem(zvTr("A critical error occurred. Processing stops here."));
            }
            return ExecCriticalError;
        // NeedFullMessage is handled like success here: nothing is logged and the next action
        // runs.
        case FilterAction::NeedFullMessage:
        case FilterAction::Proceed:
            break;
        }
    }
    // Written after the last action only, so a critical error leaves the caller's value alone. An
    // empty action list gets here too.
    stopIt = stopProcessingHere();
    return ExecGoOn;
}

SearchRule::RequiredPart MailFilter::requiredPart(const QString &accountId) const
{
    if (!isEnabled() || !applyOnAccount(accountId)) {
        return SearchRule::EnvelopePart;
    }
    // Takes the largest demand of the pattern and the actions, which relies on the enumerators of
    // RequiredPart growing with the amount of the message they stand for.
    SearchRule::RequiredPart part = mPattern.requiredPart();
    for (const FilterAction *action : mActions) {
        part = std::max(part, action->requiredPart());
    }
    return std::max(part, SearchRule::EnvelopePart);
}

// The pattern reports first, then the actions, one problem per line. Without removeAction the
// actions are only examined and the list stays as it is.
QString MailFilter::purify(bool removeAction)
{
    QString result = mPattern.purify(removeAction);
    // Puts the line break before a text rather than after it, so there is no trailing break and an
    // empty result keeps its meaning of a valid filter.
    const auto appendLine = [&result](const QString &text) {
        if (!result.isEmpty()) {
            result += QLatin1Char('\n');
        }
        result += text;
    };

    // Looks at the list before anything is removed. A filter whose only action is empty gets that
    // action's message now, and the message about missing actions on the next call.
    if (mActions.isEmpty()) {
        appendLine(zvTr("Any action defined."));
    } else {
        // From the last action to the first, so that removing is safe.
        for (qsizetype i = mActions.size() - 1; i >= 0; --i) {
            // removeAll() drops every entry of the same pointer, so the list can shrink by more
            // than one. With one empty action listed twice, index 1 removes both, and index 0 must
            // then be skipped.
            if (i >= mActions.size()) {
                continue;
            }
            FilterAction *action = mActions.at(i);
            if (!action->isEmpty()) {
                continue;
            }
            // The text comes from the action itself, so it is fetched before the action is
            // deleted.
            appendLine(action->informationAboutNotValidAction());
            if (removeAction) {
                mActions.removeAll(action);
                delete action;
            }
        }
    }

    // Account ids stay as stored, like folders that do not resolve: an
    // account the storage service does not list now may be one removed for a
    // while or not started yet, and dropping its id would, once the filter
    // lists no account left, drop the whole filter on the next write. A
    // filter for accounts that are not there applies to none of them.
    return result;
}

// A filter with rules and actions is also empty when it has ListedAccounts, the inbound flag and
// no accounts; without the inbound flag the same filter is not.
bool MailFilter::isEmpty() const
{
    return (mPattern.isEmpty() && mActions.isEmpty())
        || (mApplicability == ListedAccounts && applyOnInbound() && mAccounts.isEmpty());
}

QString MailFilter::asString() const
{
    QString result = QLatin1String("Filter name: ") + name() + QLatin1String(" (") + mIdentifier + QLatin1String(")\n");
    result += mPattern.asString() + QLatin1Char('\n');
    result += QLatin1String("Filter is ") + (isEnabled() ? QLatin1String("enabled") : QLatin1String("disabled"))
        + QLatin1Char('\n');

    for (const FilterAction *action : mActions) {
        result += QLatin1String("    action: ") + action->label() + QLatin1Char(' ') + action->argsAsString()
            + QLatin1Char('\n');
    }

    result += QLatin1String("This filter belongs to the following sets:");
    if (applyOnInbound()) {
        result += QLatin1String(" Inbound");
    }
    if (applyBeforeOutbound()) {
        result += QLatin1String(" before-Outbound");
    }
    if (applyOnOutbound()) {
        result += QLatin1String(" Outbound");
    }
    if (applyOnExplicit()) {
        result += QLatin1String(" Explicit");
    }
    if (applyOnAllFoldersInbound()) {
        result += QLatin1String(" All Folders");
    }
    result += QLatin1Char('\n');

    if (applyOnInbound()) {
        if (mApplicability == AllAccounts) {
            result += QLatin1String("This filter applies to all accounts.\n");
        } else if (mApplicability == AllButImapAccounts) {
            result += QLatin1String("This filter applies to all but IMAP accounts.\n");
        } else {
            result += QLatin1String("This filter applies to the following accounts:");
            if (mAccounts.isEmpty()) {
                result += QLatin1String(" None");
            } else {
                for (const QString &accountId : mAccounts) {
                    const Ombrel::AgentInstance instance = Ombrel::AgentManager::self()->instance(accountId);
                    // Ids that do not resolve to an agent at the moment are left out of the text,
                    // though they remain in mAccounts.
                    if (instance.isValid()) {
                        result += QLatin1Char(' ') + instance.name();
                    }
                }
            }
            result += QLatin1Char('\n');
        }
    }
    if (stopProcessingHere()) {
        result += QLatin1String("If it matches, processing stops at this filter.\n");
    }
    return result;
}

bool MailFilter::testBit(Bit bit) const
{
    return mFlags & bit;
}

// Leaves the other bits alone: the default flags are 0x329, and clearing Enabled (0x200) gives
// 0x129.
void MailFilter::setBit(Bit bit, bool on)
{
    if (on) {
        mFlags |= bit;
    } else {
        mFlags &= ~bit;
    }
}

bool MailFilter::applyOnInbound() const
{
    return testBit(Inbound);
}

void MailFilter::setApplyOnInbound(bool apply)
{
    setBit(Inbound, apply);
}

bool MailFilter::applyBeforeOutbound() const
{
    return testBit(BeforeOutbound);
}

void MailFilter::setApplyBeforeOutbound(bool apply)
{
    setBit(BeforeOutbound, apply);
}

bool MailFilter::applyOnOutbound() const
{
    return testBit(Outbound);
}

void MailFilter::setApplyOnOutbound(bool apply)
{
    setBit(Outbound, apply);
}

bool MailFilter::applyOnExplicit() const
{
    return testBit(Explicit);
}

void MailFilter::setApplyOnExplicit(bool apply)
{
    setBit(Explicit, apply);
}

bool MailFilter::applyOnAllFoldersInbound() const
{
    return testBit(AllFoldersInbound);
}

void MailFilter::setApplyOnAllFoldersInbound(bool apply)
{
    setBit(AllFoldersInbound, apply);
}

bool MailFilter::stopProcessingHere() const
{
    return testBit(StopProcessing);
}

void MailFilter::setStopProcessingHere(bool stop)
{
    setBit(StopProcessing, stop);
}

bool MailFilter::configureShortcut() const
{
    return testBit(ConfigureShortcut);
}

// Keeps the rule that the toolbar flag is never set without the shortcut flag. With both set,
// false clears both; a later true brings back the shortcut flag alone.
void MailFilter::setConfigureShortcut(bool configure)
{
    setBit(ConfigureShortcut, configure);
    setBit(ConfigureToolbar, configure && configureToolbar());
}

bool MailFilter::configureToolbar() const
{
    return testBit(ConfigureToolbar);
}

// Passing true while the shortcut flag is off clears the toolbar flag, so a caller that sets both
// must call setConfigureShortcut() first.
void MailFilter::setConfigureToolbar(bool configure)
{
    setBit(ConfigureToolbar, configure && configureShortcut());
}

bool MailFilter::isAutoNaming() const
{
    return testBit(AutoNaming);
}

void MailFilter::setAutoNaming(bool useAutomaticNames)
{
    setBit(AutoNaming, useAutomaticNames);
}

bool MailFilter::isEnabled() const
{
    return testBit(Enabled);
}

void MailFilter::setEnabled(bool enabled)
{
    setBit(Enabled, enabled);
}

MailFilter::AccountType MailFilter::applicability() const
{
    return mApplicability;
}

// Leaves mAccounts untouched, so going back to ListedAccounts finds the earlier selection again.
void MailFilter::setApplicability(AccountType applicability)
{
    mApplicability = applicability;
}

bool MailFilter::applyOnAccount(const QString &accountId) const
{
    switch (mApplicability) {
    case AllAccounts:
        return true;
    case ListedAccounts:
        return mAccounts.contains(accountId);
    case AllButImapAccounts: {
        const Ombrel::AgentInstance instance = Ombrel::AgentManager::self()->instance(accountId);
        // Without a valid instance there is no type to compare, so an unknown account is treated
        // as one the filter does not apply to.
        if (!instance.isValid()) {
            return false;
        }
        return !Halvex::Util::isImapResource(instance.type().identifier());
    }
    }
    // Reached when mApplicability holds a number outside the enum, such as 3; the filter then
    // applies to no account.
    return false;
}

// Keeps each id in the list at most once and does not change the applicability: under AllAccounts
// the filter still applies to an account removed here.
void MailFilter::setApplyOnAccount(const QString &accountId, bool apply)
{
    if (apply) {
        if (!mAccounts.contains(accountId)) {
            mAccounts.append(accountId);
        }
    } else {
        mAccounts.removeAll(accountId);
    }
}

void MailFilter::clearApplyOnAccount()
{
    mAccounts.clear();
}

// Losing the last id under ListedAccounts makes an inbound filter count as empty in isEmpty().
void MailFilter::agentRemoved(const QString &accountId)
{
    mAccounts.removeAll(accountId);
}

// Only the actions are told; the pattern is not changed.
void MailFilter::folderRemoved(const Ombrel::Collection &oldFolder, const Ombrel::Collection &newFolder)
{
    for (FilterAction *action : std::as_const(mActions)) {
        action->folderRemoved(oldFolder, newFolder);
    }
}

QString MailFilter::icon() const
{
    return mIcon;
}

void MailFilter::setIcon(const QString &icon)
{
    mIcon = icon;
}

// Since the fallback is worked out on each call, a filter without a stored toolbar name follows
// every change of its name.
QString MailFilter::toolbarName() const
{
    return mToolbarName.isEmpty() ? name() : mToolbarName;
}

void MailFilter::setToolbarName(const QString &toolbarName)
{
    mToolbarName = toolbarName;
}

QKeySequence MailFilter::shortcut() const
{
    return mShortcut;
}

void MailFilter::setShortcut(const QKeySequence &shortcut)
{
    mShortcut = shortcut;
}
