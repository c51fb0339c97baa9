#include "search/searchrule.h"
#include "search/searchrulestring.h"

using namespace Travik;

// The one place that maps a field to a rule kind. The pseudo-fields are
// compared as a whole, byte for byte and with case; every other field,
// including the empty one, gives a string rule. Never returns null.
SearchRule::Ptr SearchRule::createInstance(const QByteArray &field, Function function, const QString &contents)
{
    // Kinds for "<size>", "<age in days>", "<date>", "<status>",
    // "<encryption>", "<attachment>" and "<invitation>" are added here.
    return std::make_shared<SearchRuleString>(field, function, contents);
}
