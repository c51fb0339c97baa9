#pragma once

#include "travik_export.h"

#include "snippets/snippetinfo.h"

#include <QTreeView>

class ZvActionCollection;

namespace Travik
{
class SnippetsManager;

/**
 * The composer's tree of snippet groups and snippets, ready to place in a
 * window: it owns a snippet manager over the shared model, offers its actions
 * in a context menu, moves snippets by drag and drop, inserts a snippet when
 * an item is activated and passes it on through insertSnippetInfo().
 */
class TRAVIK_EXPORT SnippetTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit SnippetTreeView(ZvActionCollection *actionCollection, QWidget *parent = nullptr);
    ~SnippetTreeView() override;

    SnippetsManager *snippetsManager() const;

Q_SIGNALS:
    void insertSnippetInfo(const Travik::SnippetInfo &info);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Marks this view's manager as the one a drop is meant for.
    void dropEvent(QDropEvent *event) override;

private:
    SnippetsManager *mSnippetsManager;
};
}
