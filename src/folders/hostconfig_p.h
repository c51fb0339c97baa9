#pragma once

#include "kernel/ikernel.h"
#include "kernel/kernel.h"

#include "zvconfig/zvconfiggroup.h"

#include <optional>

namespace Travik
{
// A group of the host's configuration; none while no host is registered.
inline std::optional<ZvConfigGroup> hostConfigGroup(const QString &name)
{
    IKernel *kernel = Kernel::self()->kernelIf();
    if (!kernel) {
        return std::nullopt;
    }
    return ZvConfigGroup(kernel->config(), name);
}
}
