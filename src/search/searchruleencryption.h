#pragma once

#include "search/searchrule.h"

namespace Travik
{
/**
 * Whether the message is encrypted ("<encryption>"): FuncEquals matches an
 * encrypted message, every other function an unencrypted one. The contents
 * are not used.
 */
class TRAVIK_EXPORT SearchRuleEncryption : public SearchRule
{
public:
    SearchRuleEncryption(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());

    bool matches(const Ombrel::Item &item) const override;
    // Never empty, whatever the contents.
    bool isEmpty() const override;
    RequiredPart requiredPart() const override;
};
}
