#pragma once

// The folder settings' side of the host unregistering its IKernel, and
// what the folder views ask of every folder.

#include "ombrel/collection.h"

namespace Travik
{
// Whether the folder is hidden in selection dialogs, as its settings object
// would say. A dialog's filter asks this for every folder it lists, many
// thousands when a large account arrives; a folder nobody asked about yet is
// read from its configuration group alone, without making and keeping its
// settings object.
bool isHiddenInSelectionDialog(const Ombrel::Collection &collection);

// Flushes the cache and writes every object still alive that is marked for
// writing, through the IKernel that is still registered.
void writeFolderSettingsForLeavingHost();
}
