#pragma once

#include "travik_export.h"

namespace Travik
{
// The host's filter services. The library stores the registered pointer and
// hands it back through Kernel::filterIf(); it calls nothing of it.
class TRAVIK_EXPORT IFilter
{
public:
    virtual ~IFilter();
};
}
