#pragma once

#include "travik_tests_export_p.h"

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>

namespace Travik
{
// A reference to the environment variable that an unquoted shell word reads
// as exactly the variable's value: "${NAME}".
QString quotedShellReference(const QString &variable);

// Puts references to environment variables into a shell command line in place
// of the user's placeholders, each quoted for the spot where it stands, so
// that /bin/sh and bash read the variable's value as exactly its bytes in one
// word, never as shell code.
//
// The scan follows the shell's grammar as far as it decides that spot: bare,
// single or double quoted, a here-document body, a case pattern, inside
// $(...), `...` and ${...}. variableFor gives the variable for a match of
// pattern, or an empty name to drop the placeholder. A match right after a
// backslash or inside a comment stays as written.
//
// Returns nothing when a placeholder stands where no quoting keeps its value
// data: a quoted here-document body, arithmetic ($((...)), ((...)), $[...],
// an array subscript or substring offset in ${...}, a [[ ... ]] with an
// arithmetic or -v test), $'...', the arguments of eval and let, or anywhere
// after a construct the scan cannot follow. refusal, when given, then gets a
// short reason that names the construct.
TRAVIK_TESTS_EXPORT std::optional<QString> substituteShellPlaceholders(const QString &command, const QRegularExpression &pattern,
                                                                       const std::function<QString(const QRegularExpressionMatch &)> &variableFor,
                                                                       QString *refusal = nullptr);
}
