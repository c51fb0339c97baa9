#pragma once

// The folder settings' side of the host unregistering its IKernel, and
// what the folder views ask of every folder.

#include "ombrel/collection.h"
#include "travik_tests_export_p.h"

namespace Travik
{
// Whether the folder is hidden in selection dialogs, as its settings object
// would say. A dialog's filter asks this for every folder it lists, many
// thousands when a large account arrives; a folder nobody asked about yet is
// read from its configuration group alone, without making and keeping its
// settings object, and a folder without a group is told from a list of the
// groups once many were asked for.
[[nodiscard]] TRAVIK_TESTS_EXPORT bool isHiddenInSelectionDialog(const Ombrel::Collection &collection);

// Flushes the cache and writes every object still alive that is marked for
// writing, through the IKernel that is still registered.
void writeFolderSettingsForLeavingHost();
}
