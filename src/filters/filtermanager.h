#pragma once

#include "travik_export.h"

#include <QObject>

namespace Travik
{
class FilterActionDict;

/**
 * The process-wide owner of the filter list.
 *
 * filterActionDict() gives the process-wide action registry; it needs nothing
 * of the manager and does not create it.
 */
class TRAVIK_EXPORT FilterManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide action registry, built on the first call and kept
    // until the process ends.
    static FilterActionDict *filterActionDict();
    // Tests: drops the registry; the next filterActionDict() builds it anew
    // (for instance in another language).
    static void resetFilterActionDict();

private:
    FilterManager() = delete;
};
}
