#pragma once

// The filter manager's seam for the tests.

#include "travik_tests_export_p.h"

namespace Travik
{
// Destroys the process-wide filter manager (with its filters); the next
// FilterManager::instance() builds a new one.
TRAVIK_TESTS_EXPORT void resetFilterManagerForTests();
}
