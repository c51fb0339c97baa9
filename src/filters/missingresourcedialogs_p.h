#pragma once

#include "filters/missingresourcerepair.h"

namespace Travik::MissingResourceRepair
{
// The interactive answer: opens the missing-resource dialog of the request's
// kind modally, without parent. Needs a QApplication.
Answer askWithDialog(const Request &request);
}
