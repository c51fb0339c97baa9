#pragma once

#include <QString>

namespace Travik
{
// What an action writes into a Sieve script in place of a command it cannot
// write: a comment, so that the rest of the script still compiles.
inline QString invalidFilterSieveRemark()
{
    return QStringLiteral("# invalid filter. Need to fix it by hand");
}
}
