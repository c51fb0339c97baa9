#include "search/searchrule.h"
#include "search/searchruleattachment.h"
#include "search/searchruledate.h"
#include "search/searchruleencryption.h"
#include "search/searchruleinvitation.h"
#include "search/searchrulenumerical.h"
#include "search/searchrulestatus.h"
#include "search/searchrulestring.h"

using namespace Travik;

// The one place that maps a field to a rule kind. The pseudo-fields are
// compared as a whole, byte for byte and with case; every other field,
// including the empty one, gives a string rule. Never returns null.
SearchRule::Ptr SearchRule::createInstance(const QByteArray &field, Function function, const QString &contents)
{
    if (field == "<size>" || field == "<age in days>") {
        return std::make_shared<SearchRuleNumerical>(field, function, contents);
    }
    if (field == "<date>") {
        return std::make_shared<SearchRuleDate>(field, function, contents);
    }
    if (field == "<status>") {
        return std::make_shared<SearchRuleStatus>(field, function, contents);
    }
    if (field == "<encryption>") {
        return std::make_shared<SearchRuleEncryption>(field, function, contents);
    }
    if (field == "<attachment>") {
        return std::make_shared<SearchRuleAttachment>(field, function, contents);
    }
    if (field == "<invitation>") {
        return std::make_shared<SearchRuleInvitation>(field, function, contents);
    }
    return std::make_shared<SearchRuleString>(field, function, contents);
}
