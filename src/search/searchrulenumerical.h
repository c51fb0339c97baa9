#pragma once

#include "search/searchrule.h"

#include <QDateTime>

#include <functional>

namespace Travik
{
/**
 * A rule on a number of the message: its size in bytes ("<size>") or its age
 * in days ("<age in days>"), compared with the contents read as a decimal
 * integer.
 */
class TRAVIK_EXPORT SearchRuleNumerical : public SearchRule
{
public:
    SearchRuleNumerical(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());

    bool matches(const Ombrel::Item &item) const override;
    // True when the contents are not a 64-bit decimal integer.
    bool isEmpty() const override;
    RequiredPart requiredPart() const override;
    void addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const override;
    QString informationAboutNotValidRules() const override;

    // The clock that message ages are measured against. Tests set a fixed one;
    // an empty function restores the system's local time.
    static void setClock(const std::function<QDateTime()> &clock);
    static QDateTime currentDateTime();

private:
    // Compares the message value with the rule value by the rule's function;
    // the text functions search the message value's decimal text.
    bool compareValue(qint64 ruleValue, qint64 messageValue) const;
};
}
