/*
 * Maps each variable to its fixed placeholder with a plain switch; it keeps no state. A new
 * enumerator needs its own case here, or it yields no text.
 */
#include "drafna/convertsnippetvariablesutil.h"

using namespace Qt::Literals::StringLiterals;

namespace Drafna::ConvertSnippetVariablesUtil
{
QString snippetVariableFromEnum(VariableType type)
{
    switch (type) {
    case CurrentDate:
        return u"%DATE"_s;
    case CurrentTime:
        return u"%TIME"_s;
    case Year:
        return u"%YEAR"_s;
    case Month:
        return u"%MONTH"_s;
    case Day:
        return u"%DAY"_s;
    case Subject:
        return u"%SUBJECT"_s;
    case To:
        return u"%TO"_s;
    case Cc:
        return u"%CC"_s;
    case FromName:
        return u"%FROMNAME"_s;
    case FromEmail:
        return u"%FROMEMAIL"_s;
    case FullName:
        return u"%FULLNAME"_s;
    case FirstName:
        return u"%FIRSTNAME"_s;
    case LastName:
        return u"%LASTNAME"_s;
    }
    // Reached only by a value outside the listed cases, such as an integer cast to the enum.
    return QString();
}
}
