#pragma once

#include "zvcoreaddons/zvcoreaddons_export.h"

#include <QString>

namespace ZvRandom
{
// A string of length letters and digits (A-Z, a-z, 0-9) from the system's
// cryptographically secure random source; empty for a length below 1.
ZVCOREADDONS_EXPORT QString randomString(int length);
}
