#pragma once

#include "travik_export.h"

#include <QLoggingCategory>

// Every diagnostic of the library goes through this category. Its threshold is
// QtInfoMsg: debug lines stay off unless enabled through Qt's logging rules.
// (What Q_DECLARE_LOGGING_CATEGORY declares, visible to the tests.)
TRAVIK_TESTS_EXPORT const QLoggingCategory &TRAVIK_LOG();

// The same category as a plain exported function, for code that reaches it
// by that name.
TRAVIK_EXPORT const QLoggingCategory &travikLogCategory();
