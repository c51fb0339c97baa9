#pragma once

// The filter log's seam for the tests.

#include "travik_tests_export_p.h"

namespace Travik
{
// Puts the process-wide log back into its initial state (off, empty, default
// limit, every content type allowed) without signals.
TRAVIK_TESTS_EXPORT void resetFilterLogForTests();
}
