#pragma once

#include "search/searchrule.h"

namespace Travik
{
/**
 * The rule for every field that no other kind claims: a header name, or one of
 * the pseudo-fields "<message>", "<body>", "<any header>", "<recipients>" and
 * "<tag>". Compares a text of the message (on "<tag>": the URL of each of the
 * item's tags) with the contents, tests for attachments, or looks addresses up
 * in the address book.
 */
class TRAVIK_EXPORT SearchRuleString : public SearchRule
{
public:
    SearchRuleString(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());
    SearchRuleString(const SearchRuleString &other);
    SearchRuleString &operator=(const SearchRuleString &other);
    ~SearchRuleString() override;

    bool matches(const Ombrel::Item &item) const override;
    bool isEmpty() const override;
    RequiredPart requiredPart() const override;
    void addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const override;
    QString informationAboutNotValidRules() const override;

private:
    bool matchesText(const QString &text) const;
    bool matchesText(const QString &text, Function func) const;
    bool matchesTags(const Ombrel::Item &item) const;
    bool matchesAddresses(const QString &text) const;
    void logResult(bool matched, const QString &text, bool withText) const;

    class Private;
    // What matching prepares from the contents, made at the first match: a
    // filter read, copied or written never matches, and a user with many
    // filters has thousands of rules.
    Private &matchCache() const;
    mutable std::unique_ptr<Private> d;
};
}
