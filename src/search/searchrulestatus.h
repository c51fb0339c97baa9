#pragma once

#include "search/searchrule.h"

#include "ombrel/messagestatus.h"

namespace Travik
{
/**
 * A rule on the message's status flags ("<status>"). The contents hold the
 * English name of a status (see statusFromEnglishName()); the status is fixed
 * when the rule is built.
 */
class TRAVIK_EXPORT SearchRuleStatus : public SearchRule
{
public:
    SearchRuleStatus(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());
    // A rule on "<status>" whose contents are the English name of the status
    // (empty when the status has no name in the table).
    explicit SearchRuleStatus(Ombrel::MessageStatus status, Function function = FuncContains);

    bool matches(const Ombrel::Item &item) const override;
    bool isEmpty() const override;
    RequiredPart requiredPart() const override;
    void addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const override;

    Ombrel::MessageStatus status() const;

    // The status of the first table entry whose name equals the text exactly
    // (with case); an empty status when there is none. The names are the ones
    // stored in configuration: "Important", "Unread", "Read", "Deleted",
    // "Replied", "Forwarded", "Queued", "Sent", "Watched", "Ignored",
    // "Action Item", "Spam", "Ham", "Has Attachment".
    static Ombrel::MessageStatus statusFromEnglishName(const QString &name);
    // The English name of the first table entry equal to the status; empty when none is.
    static QString englishNameFromStatus(const Ombrel::MessageStatus &status);

private:
    Ombrel::MessageStatus mStatus;
};
}
