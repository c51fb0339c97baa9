#pragma once

// The folder settings' side of the host unregistering its IKernel.

namespace Travik
{
// Flushes the cache and writes every object still alive that is marked for
// writing, through the IKernel that is still registered.
void writeFolderSettingsForLeavingHost();
}
