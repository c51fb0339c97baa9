#pragma once

#include "search/searchrule.h"

namespace Travik
{
/**
 * Whether the storage service marked the message as having an attachment
 * ("<attachment>"): FuncEquals tests the mark, FuncNotEqual its absence; other
 * functions never match. The contents are not used.
 */
class TRAVIK_EXPORT SearchRuleAttachment : public SearchRule
{
public:
    SearchRuleAttachment(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());

    bool matches(const Ombrel::Item &item) const override;
    // Never empty, whatever the contents.
    bool isEmpty() const override;
    RequiredPart requiredPart() const override;
    void addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const override;
};
}
