/*
 * Holds search conditions as a tree of values: a term carries a key with a value, sub-terms joined
 * by a relation, or both. E-mail terms add only a mapping between fields and key strings, and a
 * query wraps one top term together with a limit. Nothing here runs a search.
 */
#include "ombrel/searchquery.h"

#include <array>

using namespace Ombrel;

SearchTerm::SearchTerm(Relation relation)
    : m_relation(relation)
{
}

SearchTerm::SearchTerm(const QString &key, const QVariant &value, Condition condition)
    : m_key(key)
    , m_value(value)
    , m_condition(condition)
{
}

QString SearchTerm::key() const
{
    return m_key;
}

QVariant SearchTerm::value() const
{
    return m_value;
}

SearchTerm::Condition SearchTerm::condition() const
{
    return m_condition;
}

SearchTerm::Relation SearchTerm::relation() const
{
    return m_relation;
}

void SearchTerm::addSubTerm(const SearchTerm &term)
{
    m_subTerms.append(term);
}

QList<SearchTerm> SearchTerm::subTerms() const
{
    return m_subTerms;
}

void SearchTerm::setIsNegated(bool negated)
{
    m_negated = negated;
}

bool SearchTerm::isNegated() const
{
    return m_negated;
}

// Value, condition and negation do not count: a negated group without sub-terms is still null.
bool SearchTerm::isNull() const
{
    return m_key.isEmpty() && m_subTerms.isEmpty();
}

// Sub-terms are compared recursively and in order, so the same two conditions added the other way
// round make a different term.
bool SearchTerm::operator==(const SearchTerm &other) const
{
    return m_key == other.m_key && m_value == other.m_value && m_condition == other.m_condition && m_relation == other.m_relation
        && m_negated == other.m_negated && m_subTerms == other.m_subTerms;
}

namespace
{
// Key of each field, indexed by the field's value.
constexpr std::array<const char *, 22> kEmailKeys = {
    "unknown",      "subject",     "body",         "message",   "headers",       "from",      "to",     "cc",
    "bcc",          "replyto",     "organization", "listid",    "resentfrom",    "xloop",     "xmailinglist",
    "xspamflag",    "date",        "onlydate",     "status",    "size",          "bodytext",  "tag",
};
}

EmailSearchTerm::EmailSearchTerm(EmailSearchField field, const QVariant &value, Condition condition)
    : SearchTerm(toKey(field), value, condition)
{
}

QString EmailSearchTerm::toKey(EmailSearchField field)
{
    // The unsigned cast turns a negative value into a huge one, so a single bound check covers
    // both ends. Field 5 gives "from"; 22 is past the table and gives "unknown".
    const auto index = size_t(field);
    return QLatin1String(index < kEmailKeys.size() ? kEmailKeys[index] : kEmailKeys[0]);
}

EmailSearchTerm::EmailSearchField EmailSearchTerm::fromKey(const QString &key)
{
    // Starts at 1 because "unknown" ends in the same result as no match. The comparison is
    // case-sensitive: "from" gives HeaderFrom, "From" gives Unknown.
    for (size_t i = 1; i < kEmailKeys.size(); ++i) {
        if (key == QLatin1String(kEmailKeys[i])) {
            return EmailSearchField(i);
        }
    }
    return Unknown;
}

SearchQuery::SearchQuery(SearchTerm::Relation relation)
    : m_term(relation)
{
}

SearchTerm SearchQuery::term() const
{
    return m_term;
}

void SearchQuery::setTerm(const SearchTerm &term)
{
    // Replaces the relation and any terms added before, so addTerm() calls belong after this one.
    m_term = term;
}

void SearchQuery::addTerm(const SearchTerm &term)
{
    m_term.addSubTerm(term);
}

int SearchQuery::limit() const
{
    return m_limit;
}

void SearchQuery::setLimit(int limit)
{
    m_limit = limit;
}

bool SearchQuery::isNull() const
{
    // The limit is left out: a query with only a limit set is still null.
    return m_term.isNull();
}

bool SearchQuery::operator==(const SearchQuery &other) const
{
    return m_term == other.m_term && m_limit == other.m_limit;
}
