#include "kernel/travik_debug.h"

Q_LOGGING_CATEGORY(TRAVIK_LOG, "org.zarvo.pim.travik", QtInfoMsg)

const QLoggingCategory &travikLogCategory()
{
    return TRAVIK_LOG();
}
