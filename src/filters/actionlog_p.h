#pragma once

#include "kernel/filterlog.h"

#include <QString>

namespace Travik
{
// A line of the filter log about an action: a step it took, or a problem
// (shown in red). The text is HTML as the log holds it.
inline void logActionStep(const QString &text)
{
    FilterLog::instance()->add(text, FilterLog::ActionSteps);
}

inline void logActionProblem(const QString &text)
{
    logActionStep(QLatin1String("<font color=#FF0000>") + text + QLatin1String("</font>"));
}
}
