/*
 * Evaluates rules that ask for a message status flag, either on a fetched item or as a
 * storage-service search term. The two helpers take the flag as a parameter, and
 * SearchRuleAttachment passes the attachment flag to both.
 */
#include "search/searchruleattachment.h"
#include "search/statusflagrule_p.h"

#include "ombrel/item.h"
#include "ombrel/searchquery.h"

using namespace Travik;

bool SearchRulePrivate::matchesStatusFlag(const SearchRule &rule, const Ombrel::Item &item, const Ombrel::MessageStatus &flag)
{
    // An item without a message fails even FuncNotEqual, and no log line is written for it.
    if (!item.messagePayload()) {
        return false;
    }
    Ombrel::MessageStatus status;
    status.setStatusFromFlags(item.flags());
    // Functions other than the two below keep this false, and that result is still logged.
    bool rc = false;
    if (rule.function() == SearchRule::FuncEquals) {
        rc = status & flag;
    } else if (rule.function() == SearchRule::FuncNotEqual) {
        rc = !(status & flag);
    }
    rule.maybeLogMatchResult(rc);
    return rc;
}

void SearchRulePrivate::addStatusFlagTerm(const SearchRule &rule, Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk,
                                          const Ombrel::MessageStatus &flag)
{
    using Term = Ombrel::EmailSearchTerm;
    emptyQueryOk = true;
    // Dereferences the first status flag, so the flag passed in must carry at least one; further
    // ones would not enter the term.
    Term term(Term::MessageStatus, *flag.statusFlags().cbegin(), Ombrel::SearchTerm::Condition(rule.ombrelComparator()));
    term.setIsNegated(rule.isNegated());
    groupTerm.addSubTerm(term);
}

SearchRuleAttachment::SearchRuleAttachment(const QByteArray &field, Function function, const QString &contents)
    : SearchRule(field, function, contents)
{
}

bool SearchRuleAttachment::isEmpty() const
{
    return false;
}

SearchRule::RequiredPart SearchRuleAttachment::requiredPart() const
{
    // Matching reads the item's flags and not the message text, so the smallest part is enough.
    return EnvelopePart;
}

bool SearchRuleAttachment::matches(const Ombrel::Item &item) const
{
    return SearchRulePrivate::matchesStatusFlag(*this, item, Ombrel::MessageStatus::statusHasAttachment());
}

void SearchRuleAttachment::addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const
{
    SearchRulePrivate::addStatusFlagTerm(*this, groupTerm, emptyQueryOk, Ombrel::MessageStatus::statusHasAttachment());
}
