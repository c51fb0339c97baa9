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

// What becomes of the host's IKernel registered with the process-wide kernel.
enum class HostChange { Registered, Unregistered, Replaced, KernelEnded };

// Told by the process-wide kernel before the change takes effect. A host
// that leaves, in whichever way, first gets what was changed for it: the
// cache is flushed and every object held elsewhere that is marked for
// writing is written, through the IKernel still registered; none of them
// writes into a later host. A host that registers gets no object read
// before it came.
void folderSettingsHostChanging(HostChange change);
}
