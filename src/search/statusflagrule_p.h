#pragma once

#include "search/searchrule.h"

#include "ombrel/messagestatus.h"

namespace Travik::SearchRulePrivate
{
// The common test of the rules on one status flag that the storage service
// sets when it stores a message: FuncEquals tests the flag, FuncNotEqual its
// absence, other functions never match; items without a message never match.
// Writes the rule's match-result line.
bool matchesStatusFlag(const SearchRule &rule, const Ombrel::Item &item, const Ombrel::MessageStatus &flag);
// Their storage query: one term on the flag, negated with the rule.
void addStatusFlagTerm(const SearchRule &rule, Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk, const Ombrel::MessageStatus &flag);
}
