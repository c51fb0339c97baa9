#pragma once

#include "travik_export.h"

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class QDataStream;
class ZvConfigGroup;

namespace Ombrel
{
class Collection;
}

namespace Travik
{
class FilterAction;
class ItemContext;
class MailFilter;

// The filter as bytes: identifier, the pattern's operator and rules (not its
// name), the actions' names and stored forms, accounts, icon, stored toolbar
// name, shortcut, flags and applicability. Reading replaces the filter's
// rules and actions and keeps its name; unknown actions are skipped. A stream
// that ends early leaves what was read; the stream's status tells.
TRAVIK_EXPORT QDataStream &operator<<(QDataStream &stream, const MailFilter &filter);
TRAVIK_EXPORT QDataStream &operator>>(QDataStream &stream, MailFilter &filter);

/**
 * One mail filter: a search pattern that selects messages, the actions run on
 * a matching message (at most filterActionsMaximumSize() of them when stored),
 * the filtering runs and receiving accounts it takes part in, whether a match
 * ends the filtering of the message, and how the host presents it.
 *
 * The filter owns its actions. The pattern's name is the filter's name.
 */
class TRAVIK_EXPORT MailFilter
{
public:
    // Which receiving accounts the filter applies to.
    enum AccountType {
        AllAccounts = 0,
        AllButImapAccounts = 1,
        ListedAccounts = 2,
    };

    // The result of execActions().
    enum ExecResult {
        ExecGoOn = 1, // every action ran
        ExecCriticalError = 2, // an action reported a critical error
    };

    // A new filter: incoming and explicit runs, stops processing, named from
    // its pattern, enabled, for all accounts, with a new random identifier.
    MailFilter();
    // A filter read from one "Filter #n" configuration group (readConfig);
    // needUpdate tells whether it must be written back.
    MailFilter(const ZvConfigGroup &group, bool interactive, bool &needUpdate);
    // Copies everything but the actions, which are created anew through the
    // action registry from their stored form; actions the registry does not
    // know are left out. An empty stored toolbar name becomes the source
    // filter's name.
    MailFilter(const MailFilter &other);
    MailFilter &operator=(const MailFilter &) = delete;
    ~MailFilter();

    QString identifier() const;
    void generateRandomIdentifier();

    // The pattern's name.
    QString name() const;

    SearchPattern *pattern();
    const SearchPattern *pattern() const;

    QList<FilterAction *> *actions();
    const QList<FilterAction *> *actions() const;

    static int filterActionsMaximumSize();

    // Runs the actions in order on the context and writes each step into the
    // filter log. A failed action is logged and the next one runs; a critical
    // error stops the run and gives ExecCriticalError with stopIt untouched.
    // Otherwise stopIt becomes stopProcessingHere() and the result ExecGoOn.
    // Pattern, enabled flag and account are the caller's to test.
    int execActions(ItemContext &context, bool &stopIt, bool applyOnOutbound) const;

    // The part of a message this filter needs for messages of the account:
    // the envelope when the filter is disabled or does not apply there.
    SearchRule::RequiredPart requiredPart(const QString &accountId) const;

    // Collects why the filter is invalid (empty rules, empty actions, no
    // actions); with removeAction the empty rules and actions are removed.
    // Account ids are kept, also those the storage service does not list. An
    // empty result means the filter is valid.
    QString purify(bool removeAction = true);
    // True when the filter has neither rules nor actions, or applies to
    // incoming mail of listed accounts without listing any.
    bool isEmpty() const;

    // A multi-line description for debug output.
    QString asString() const;

    // Reads the filter from one configuration group (the pattern's keys and
    // the filter's own), replacing the actions. Unknown actions and actions
    // beyond filterActionsMaximumSize() are reported in an information box
    // and left out; actions that read as empty are dropped. With interactive,
    // actions and accounts that name something gone ask the user for a
    // replacement (MissingResourceRepair); returns true when an answer
    // changed the filter, so that the caller writes it back.
    bool readConfig(const ZvConfigGroup &group, bool interactive);
    // Writes the pattern's keys and the filter's own. With exportFilter the
    // actions write their export form (folders by path). Keys left out (an
    // empty shortcut or icon, no accounts, surplus action keys) are not
    // removed: the file writer starts from empty groups.
    void writeConfig(ZvConfigGroup &group, bool exportFilter) const;
    // Appends one Sieve "if" command (the pattern's test, the actions' commands
    // and "stop;" when stopProcessingHere()) and adds the extensions the
    // actions need to requiredExtensions.
    void generateSieveScript(QStringList &requiredExtensions, QString &code) const;

    bool applyOnInbound() const;
    void setApplyOnInbound(bool apply);
    bool applyBeforeOutbound() const;
    void setApplyBeforeOutbound(bool apply);
    bool applyOnOutbound() const;
    void setApplyOnOutbound(bool apply);
    bool applyOnExplicit() const;
    void setApplyOnExplicit(bool apply);
    bool applyOnAllFoldersInbound() const;
    void setApplyOnAllFoldersInbound(bool apply);
    bool stopProcessingHere() const;
    void setStopProcessingHere(bool stop);
    bool configureShortcut() const;
    // Clearing it also clears the toolbar flag.
    void setConfigureShortcut(bool configure);
    bool configureToolbar() const;
    // Only takes effect while configureShortcut() is set.
    void setConfigureToolbar(bool configure);
    bool isAutoNaming() const;
    void setAutoNaming(bool useAutomaticNames);
    bool isEnabled() const;
    void setEnabled(bool enabled);

    AccountType applicability() const;
    void setApplicability(AccountType applicability);
    bool applyOnAccount(const QString &accountId) const;
    void setApplyOnAccount(const QString &accountId, bool apply = true);
    void clearApplyOnAccount();
    void agentRemoved(const QString &accountId);

    // Lets every action follow a folder that went away.
    void folderRemoved(const Ombrel::Collection &oldFolder, const Ombrel::Collection &newFolder);

    QString icon() const;
    void setIcon(const QString &icon);
    // The stored toolbar name, or the filter's name when none is stored.
    QString toolbarName() const;
    void setToolbarName(const QString &toolbarName);
    QKeySequence shortcut() const;
    void setShortcut(const QKeySequence &shortcut);

private:
    friend QDataStream &operator<<(QDataStream &stream, const MailFilter &filter);
    friend QDataStream &operator>>(QDataStream &stream, MailFilter &filter);

    enum Bit : quint16 {
        Inbound = 0x001,
        BeforeOutbound = 0x002,
        Outbound = 0x004,
        Explicit = 0x008,
        AllFoldersInbound = 0x010,
        StopProcessing = 0x020,
        ConfigureShortcut = 0x040,
        ConfigureToolbar = 0x080,
        AutoNaming = 0x100,
        Enabled = 0x200,
    };
    bool testBit(Bit bit) const;
    void setBit(Bit bit, bool on);

    QString mIdentifier;
    SearchPattern mPattern;
    QList<FilterAction *> mActions;
    QStringList mAccounts;
    QString mIcon;
    QString mToolbarName;
    QKeySequence mShortcut;
    quint16 mFlags = Inbound | Explicit | StopProcessing | AutoNaming | Enabled;
    AccountType mApplicability = AllAccounts;
};
}
