#pragma once

#include <QString>

namespace ZvRandom
{
// A string of length letters and digits (A-Z, a-z, 0-9) from the system's
// cryptographically secure random source; empty for a length below 1.
QString randomString(int length);
}
