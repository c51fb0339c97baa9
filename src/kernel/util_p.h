#pragma once

// Kernel helpers that only the library's own subsystems (and the tests)
// use: the seams through which upper subsystems register their calls.

#include "kernel/util.h"
#include "travik_tests_export_p.h"

#include <memory>

namespace Travik
{
namespace Util
{
// Whether new mail in the folder is not to be announced.
[[nodiscard]] TRAVIK_TESTS_EXPORT bool isNewMailIgnored(const Ombrel::Collection &collection);

// How expireOldMessages() queues the run. The scheduler's tasks live above
// the kernel, so the folders subsystem registers this when the library loads;
// without it nothing is queued.
using ExpiryQueue = void (*)(JobScheduler *scheduler, const Ombrel::Collection &collection, bool immediate);
void setExpiryQueue(ExpiryQueue queue);

// Lets the user pick the folder a stored path meant among the candidates;
// the folder's id, or -1 for none. The missing-folder dialog lives in the
// filters, above the kernel, which register the chooser when the library
// loads; without a chooser a path without an exact match names no folder.
using MissingFolderChooser = qint64 (*)(const QString &path, const Ombrel::Collection::List &candidates);
void setMissingFolderChooser(MissingFolderChooser chooser);

// Answers candidateFolders() for many paths in a row, as an import of a
// filter set asks: the shown names of the host's folder model are read once
// into an index instead of the model being walked for every path. What was
// read is dropped whenever the model changes (the user may create a folder
// while asked to choose one) or the host shows another model, and read again
// at the next question.
class TRAVIK_TESTS_EXPORT FolderPathIndex
{
public:
    FolderPathIndex();
    ~FolderPathIndex();
    FolderPathIndex(const FolderPathIndex &) = delete;
    FolderPathIndex &operator=(const FolderPathIndex &) = delete;

    [[nodiscard]] Ombrel::Collection::List candidateFolders(const QString &path, bool &exactMatch);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
}
}
