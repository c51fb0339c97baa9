#pragma once

#include "search/searchrule.h"

namespace Travik
{
/**
 * A rule on the calendar date of the message's Date header ("<date>"),
 * compared with the contents read as an ISO date (year-month-day).
 */
class TRAVIK_EXPORT SearchRuleDate : public SearchRule
{
public:
    SearchRuleDate(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());

    bool matches(const Ombrel::Item &item) const override;
    // True when the contents are not a valid ISO date.
    bool isEmpty() const override;
    RequiredPart requiredPart() const override;
    void addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const override;
    QString informationAboutNotValidRules() const override;
};
}
