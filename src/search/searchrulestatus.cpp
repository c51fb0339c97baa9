/*
 * Tests a message's status flags against one fixed status, and offers the same test as a term for
 * a search query. A table ties stored English names to statuses: one constructor goes from name to
 * status, the other from status to name. Matching and query building then work from the status,
 * while the emptiness check looks at the text.
 */
#include "search/searchrulestatus.h"

#include "kernel/filterlog.h"

#include "ombrel/item.h"
#include "ombrel/searchquery.h"

#include <QList>

using namespace Travik;

namespace
{
struct StatusName {
    QString name;
    Ombrel::MessageStatus status;
};

// The stored names of the statuses, in the order they are looked up; never translated.
const QList<StatusName> &statusNames()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<StatusName> names{
        {QStringLiteral("Important"), Ombrel::MessageStatus::statusImportant()},
        {QStringLiteral("Unread"), Ombrel::MessageStatus::statusUnread()},
        {QStringLiteral("Read"), Ombrel::MessageStatus::statusRead()},
        {QStringLiteral("Deleted"), Ombrel::MessageStatus::statusDeleted()},
        {QStringLiteral("Replied"), Ombrel::MessageStatus::statusReplied()},
        {QStringLiteral("Forwarded"), Ombrel::MessageStatus::statusForwarded()},
        {QStringLiteral("Queued"), Ombrel::MessageStatus::statusQueued()},
        {QStringLiteral("Sent"), Ombrel::MessageStatus::statusSent()},
        {QStringLiteral("Watched"), Ombrel::MessageStatus::statusWatched()},
        {QStringLiteral("Ignored"), Ombrel::MessageStatus::statusIgnored()},
        {QStringLiteral("Action Item"), Ombrel::MessageStatus::statusToAct()},
        {QStringLiteral("Spam"), Ombrel::MessageStatus::statusSpam()},
        {QStringLiteral("Ham"), Ombrel::MessageStatus::statusHam()},
        {QStringLiteral("Has Attachment"), Ombrel::MessageStatus::statusHasAttachment()},
    };
    return names;
}
}

SearchRuleStatus::SearchRuleStatus(const QByteArray &field, Function function, const QString &contents)
    : SearchRule(field, function, contents)
    , mStatus(statusFromEnglishName(contents))
{
}

SearchRuleStatus::SearchRuleStatus(Ombrel::MessageStatus status, Function function)
    : SearchRule(QByteArrayLiteral("<status>"), function, englishNameFromStatus(status))
    , mStatus(status)
{
}

Ombrel::MessageStatus SearchRuleStatus::statusFromEnglishName(const QString &name)
{
    for (const StatusName &entry : statusNames()) {
        if (entry.name == name) {
            return entry.status;
        }
    }
    // Empty contents end here too, so a default-built rule holds an empty status.
    return Ombrel::MessageStatus();
}

QString SearchRuleStatus::englishNameFromStatus(const Ombrel::MessageStatus &status)
{
    for (const StatusName &entry : statusNames()) {
        // Compares whole statuses, so a combination of flags gets a name only if an entry equals
        // it.
        if (entry.status == status) {
            return entry.name;
        }
    }
    return QString();
}

Ombrel::MessageStatus SearchRuleStatus::status() const
{
    return mStatus;
}

bool SearchRuleStatus::isEmpty() const
{
    // A rule built from a status that is not in the table has empty contents and counts as empty,
    // even though mStatus is set.
    return field().trimmed().isEmpty() || contents().isEmpty();
}

SearchRule::RequiredPart SearchRuleStatus::requiredPart() const
{
    // matches() reads nothing but the item's flags, so it needs no complete message.
    return EnvelopePart;
}

void SearchRuleStatus::addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const
{
    using Term = Ombrel::EmailSearchTerm;
    emptyQueryOk = true;
    const QSet<QByteArray> flags = mStatus.statusFlags();
    if (!flags.isEmpty()) {
        Term term(Term::MessageStatus, *flags.cbegin(), Ombrel::SearchTerm::Condition(ombrelComparator()));
        term.setIsNegated(isNegated());
        groupTerm.addSubTerm(term);
        return;
    }
    // A status without a flag of its own (unread) is the absence of the read flag.
    Ombrel::MessageStatus read;
    read.setRead(true);
    Term term(Term::MessageStatus, *read.statusFlags().cbegin(), Ombrel::SearchTerm::Condition(ombrelComparator()));
    // The negation is flipped because the term tests the opposite flag: "contains Unread" becomes
    // "not read", and "contains not Unread" becomes plain "read".
    term.setIsNegated(!isNegated());
    groupTerm.addSubTerm(term);
}

bool SearchRuleStatus::matches(const Ombrel::Item &item) const
{
    Ombrel::MessageStatus status;
    status.setStatusFromFlags(item.flags());

    // Stays false for functions outside the four below, negated ones such as FuncNotRegExp
    // included.
    bool rc = false;
    switch (function()) {
    case FuncContains:
    case FuncEquals:
        // FuncEquals is the same test as FuncContains: it uses & and does not ask for the two
        // statuses to be equal.
        rc = status & mStatus;
        break;
    case FuncContainsNot:
    case FuncNotEqual:
        rc = !(status & mStatus);
        break;
    default:
        break;
    }
    // Asked first so that the log line is not built for every message while logging is off.
    if (FilterLog::instance()->isLogging()) {
        FilterLog::instance()->add(matchResultPrefix(rc) + FilterLog::recode(asString()), FilterLog::RuleMatches);
    }
    return rc;
}
