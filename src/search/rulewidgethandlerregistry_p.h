#pragma once

// The rule-widget registry's seam for the tests.

#include "travik_tests_export_p.h"

namespace Travik
{
// Back to the built-in handlers only: deletes the process-wide registry, and
// the next RuleWidgetHandlerRegistry::instance() makes a new one.
TRAVIK_TESTS_EXPORT void resetRuleWidgetHandlerRegistryForTests();
}
