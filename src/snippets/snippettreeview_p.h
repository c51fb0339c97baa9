#pragma once

#include "travik_tests_export_p.h"

class QMenu;

namespace Travik
{
class SnippetsManager;

// Fills the snippet tree's context menu from the manager's selection and
// actions (kept apart from the event so that it can be checked without
// running the menu).
TRAVIK_TESTS_EXPORT void fillSnippetContextMenu(QMenu *popup, const SnippetsManager *manager);
}
