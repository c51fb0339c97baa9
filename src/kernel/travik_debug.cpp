/*
 * Defines the library's logging category, which lets info messages and above through by default.
 */
#include "kernel/travik_debug.h"

Q_LOGGING_CATEGORY(travikLogCategory, "org.zarvo.pim.travik", QtInfoMsg)
