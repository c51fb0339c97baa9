#pragma once

// Helpers the importers of foreign filter files share to build rules that
// never match more messages than the foreign condition did.

#include "search/searchpattern.h"
#include "search/searchrule.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

namespace Travik::ImporterRules
{
// One rule to be appended to a pattern.
struct Rule {
    QByteArray field;
    SearchRule::Function function = SearchRule::FuncContains;
    QString contents;
};
using RuleList = QList<Rule>;

// A negated comparison holds when the compared thing is absent; the
// functions are laid out in pairs, the negation at the odd value.
inline bool isNegated(SearchRule::Function function)
{
    return function != SearchRule::FuncNone && (int(function) % 2) == 1;
}

// The contents the address-book rules of this library are stored with.
inline QString addressBookContents(SearchRule::Function function)
{
    return function == SearchRule::FuncIsNotInAddressbook ? QStringLiteral("is not in address book") : QStringLiteral("is in address book");
}

// The rule field for a header named in a foreign file, lower-cased, or empty
// when the name is no header name: a name in angle brackets would turn the
// rule into a test of the body, the whole message or the status.
inline QByteArray headerField(const QString &name)
{
    if (name.isEmpty() || name.size() > 200 || name.startsWith(QLatin1Char('<'))) {
        return {};
    }
    for (const QChar c : name) {
        if (c.unicode() < 33 || c.unicode() > 126 || c == QLatin1Char(':')) {
            return {};
        }
    }
    return name.toLower().toLatin1();
}

// A foreign condition on several headers at once ("To or Cc") as one rule per
// header: a positive comparison holds when it holds for one of them (rules
// joined by "any of"), a negated one when it holds for all of them ("all
// of"). That join is possible when the pattern already has it, or when the
// condition is the filter's only one.
struct Split {
    bool possible = false;
    SearchPattern::Operator matchOperator = SearchPattern::MatchAllOf;
    RuleList rules;
};

inline Split splitOverHeaders(std::initializer_list<const char *> headers, SearchRule::Function function, const QString &contents,
                              const SearchPattern &pattern, int conditionCount)
{
    Split split;
    const SearchPattern::Operator needed = isNegated(function) ? SearchPattern::MatchAllOf : SearchPattern::MatchAnyOf;
    if (pattern.matchOperator() != needed && conditionCount != 1) {
        return split;
    }
    split.possible = true;
    split.matchOperator = needed;
    for (const char *header : headers) {
        split.rules.append({QByteArray(header), function, contents});
    }
    return split;
}
}
