#pragma once

#include "folders/foldertreewidget.h"
#include "scalingtable.h"

#include <memory>

namespace TravikBench
{
// The main folder tree as a user has it on screen: its settings read, every
// folder expanded, shown and laid out.
inline std::unique_ptr<Travik::FolderTreeWidget> shownFolderTree()
{
    auto tree = std::make_unique<Travik::FolderTreeWidget>(nullptr, nullptr);
    tree->readConfig();
    tree->expandAll();
    tree->resize(400, 800);
    tree->show();
    settle();
    return tree;
}
}
