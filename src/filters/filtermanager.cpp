#include "filters/filtermanager.h"

#include "filters/filteractiondict.h"

#include <memory>

using namespace Travik;

namespace
{
struct ActionDictHolder {
    std::unique_ptr<FilterActionDict> dict;
};
Q_GLOBAL_STATIC(ActionDictHolder, actionDictHolder)
}

FilterActionDict *FilterManager::filterActionDict()
{
    ActionDictHolder *holder = actionDictHolder();
    if (!holder->dict) {
        holder->dict = std::make_unique<FilterActionDict>();
    }
    return holder->dict.get();
}

void FilterManager::resetFilterActionDict()
{
    actionDictHolder()->dict.reset();
}
