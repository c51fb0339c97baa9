#pragma once

// The snippets model's seam for the tests.

#include "travik_tests_export_p.h"

namespace Travik
{
// Destroys the process-wide model; the next SnippetsModel::instance() reads
// the file afresh.
TRAVIK_TESTS_EXPORT void resetSnippetsModelForTests();
}
