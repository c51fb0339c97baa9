#pragma once

// Helpers the importers of foreign filter files share to build rules that
// never match more messages than the foreign condition did.

#include "search/searchrule.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// Other programs compare an address condition address by address and a
// mailing-list condition with the list's id alone. A negated comparison with
// the whole header ("Joe <joe@example.org>" is not "joe@example.org") holds
// for the very mail the condition was to leave alone; the header not
// containing the text at all is narrower than every one of them.
inline SearchRule::Function narrowedForWholeHeader(SearchRule::Function function)
{
    switch (function) {
    case SearchRule::FuncNotEqual:
    case SearchRule::FuncNotStartWith:
    case SearchRule::FuncNotEndWith:
        return SearchRule::FuncContainsNot;
    default:
        return function;
    }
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

// The report's reason for a header name that headerField() refuses.
inline QString untestableHeaderReason(const QString &name)
{
    return zvTr("the header name \"%1\" cannot be tested", name);
}
}
