#include "filters/filtermanager.h"

#include "filters/filteractiondict.h"

using namespace Travik;

class FilterManager::FilterManagerPrivate
{
public:
    static FilterActionDict *mFilterActionDict;
};

FilterActionDict *FilterManager::FilterManagerPrivate::mFilterActionDict = nullptr;

FilterActionDict *FilterManager::filterActionDict()
{
    if (!FilterManagerPrivate::mFilterActionDict) {
        FilterManagerPrivate::mFilterActionDict = new FilterActionDict;
    }
    return FilterManagerPrivate::mFilterActionDict;
}

void FilterManager::resetFilterActionDict()
{
    delete FilterManagerPrivate::mFilterActionDict;
    FilterManagerPrivate::mFilterActionDict = nullptr;
}
