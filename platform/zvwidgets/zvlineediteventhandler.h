#pragma once

#include "zvwidgets/zvwidgets_export.h"

class QObject;

namespace ZvLineEditEventHandler
{
// Makes a line edit consume Return and Enter, so that they do not press the
// default button of the dialog around it. Other objects are left alone.
ZVWIDGETS_EXPORT void catchReturnKey(QObject *lineEdit);
}
