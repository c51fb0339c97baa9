/*
 * Asks CryptoUtils whether the message as a whole is encrypted, then logs and returns that answer
 * or its opposite, depending on the function.
 */
#include "search/searchruleencryption.h"

#include "kernel/cryptoutils.h"

#include "ombrel/item.h"

using namespace Travik;

SearchRuleEncryption::SearchRuleEncryption(const QByteArray &field, Function function, const QString &contents)
    : SearchRule(field, function, contents)
{
}

bool SearchRuleEncryption::isEmpty() const
{
    return false;
}

SearchRule::RequiredPart SearchRuleEncryption::requiredPart() const
{
    return CompleteMessagePart;
}

bool SearchRuleEncryption::matches(const Ombrel::Item &item) const
{
    const Ombrel::MessagePtr message = item.messagePayload();
    // Without a payload neither answer is given: the rule fails for every function, and nothing is
    // logged.
    if (!message) {
        return false;
    }
    const bool encrypted = CryptoUtils::isEncrypted(message.get());
    const bool rc = function() == FuncEquals ? encrypted : !encrypted;
    maybeLogMatchResult(rc);
    return rc;
}
