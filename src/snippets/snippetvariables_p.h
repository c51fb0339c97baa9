#pragma once

#include "travik_tests_export_p.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace Travik::SnippetVariables
{
// A variable is a token: a dollar sign, letters, digits, '-', '_' or white
// space, and a closing dollar sign. "$$" stands for one dollar sign.

// The value for a token nobody knows yet; nullopt when the user cancelled.
using Ask = std::function<std::optional<QString>(const QString &token)>;

// Replaces the tokens of `text` in one pass over it: text a value brings in is
// never searched again, and a token that occurs several times is asked for
// once. `known` gives the values that need no question. nullopt when a
// question was cancelled.
TRAVIK_TESTS_EXPORT std::optional<QString> replace(const QString &text, const QMap<QString, QString> &known,
                                             const Ask &ask);
}
