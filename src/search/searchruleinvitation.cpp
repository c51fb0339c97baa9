/*
 * Tests the invitation flag of a message's status; the direct match and the search query both go
 * through SearchRulePrivate helpers with the same flag, so they ask about the same thing.
 */
#include "search/searchruleinvitation.h"
#include "search/statusflagrule_p.h"

#include "ombrel/item.h"

using namespace Travik;

SearchRuleInvitation::SearchRuleInvitation(const QByteArray &field, Function function, const QString &contents)
    : SearchRule(field, function, contents)
{
}

bool SearchRuleInvitation::isEmpty() const
{
    // No contents make this rule count as empty, not even an empty string.
    return false;
}

SearchRule::RequiredPart SearchRuleInvitation::requiredPart() const
{
    return EnvelopePart;
}

bool SearchRuleInvitation::matches(const Ombrel::Item &item) const
{
    return SearchRulePrivate::matchesStatusFlag(*this, item, Ombrel::MessageStatus::statusHasInvitation());
}

void SearchRuleInvitation::addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const
{
    SearchRulePrivate::addStatusFlagTerm(*this, groupTerm, emptyQueryOk, Ombrel::MessageStatus::statusHasInvitation());
}
