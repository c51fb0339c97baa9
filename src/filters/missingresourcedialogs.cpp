#include "filters/missingresourcedialogs_p.h"

#include "kernel/travik_debug.h"

namespace Travik::MissingResourceRepair
{
Answer askWithDialog(const Request &request)
{
    qCWarning(TRAVIK_LOG) << "No dialog to replace a missing resource of kind" << int(request.kind) << "for filter"
                          << request.filterName;
    return {};
}
}
