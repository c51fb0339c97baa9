#pragma once

#include "travik_export.h"

#include <QLoggingCategory>

// Every diagnostic of the library goes through this category,
// "org.zarvo.pim.travik". Its threshold is QtInfoMsg: debug lines stay off
// unless enabled through Qt's logging rules.
TRAVIK_EXPORT const QLoggingCategory &travikLogCategory();

// The name the library's own code logs with (qCDebug(TRAVIK_LOG) and the
// like); inline, so that it adds no symbol of its own.
inline const QLoggingCategory &TRAVIK_LOG()
{
    return travikLogCategory();
}
