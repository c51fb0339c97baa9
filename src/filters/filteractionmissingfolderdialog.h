#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QString>

// Asks the user for the folder a filter should use when its stored folder
// path no longer names one.
class TRAVIK_EXPORT FilterActionMissingFolderDialog
{
public:
    // The folders of the host's folder model that a stored folder path may
    // mean: those whose shown name is the path's last component, in the
    // model's depth-first row order. When one of them has exactly that full
    // path (with the account name), only that one is returned and exactMatch
    // is set; otherwise exactMatch is left alone. Nothing is shown.
    [[nodiscard]] static Ombrel::Collection::List candidateFolders(const QString &path, bool &exactMatch);
};
