/*
 * Shows the snippet tree and hands user input to the actions of the SnippetsManager that the
 * constructor creates. The view takes its model and its selection model from that manager, so the
 * menu and the actions work on whatever is selected here. Activating an item triggers the insert
 * action, and the manager's insertSnippetInfo signal is passed on as the view's own.
 */
#include "snippets/snippettreeview.h"

#include "snippets/snippetsmanager.h"
#include "snippets/snippetsmodel.h"
#include "snippets/snippettreeview_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>

namespace Travik
{
SnippetTreeView::SnippetTreeView(ZvActionCollection *actionCollection, QWidget *parent)
    : QTreeView(parent)
{
    header()->hide();
    setDragDropMode(QAbstractItemView::DragDrop);
    setRootIsDecorated(true);
    setAlternatingRowColors(true);
    setDefaultDropAction(Qt::MoveAction);

    // Must come before setModel(), because the model, the selection model and the insert action
    // are all fetched from the manager.
    mSnippetsManager = new SnippetsManager(actionCollection, this, this);
    connect(mSnippetsManager, &SnippetsManager::insertSnippetInfo, this, &SnippetTreeView::insertSnippetInfo);

    setModel(mSnippetsManager->model());
    // Has to follow setModel(), which gives the view a new selection model of its own and would
    // replace this one.
    setSelectionModel(mSnippetsManager->selectionModel());

    connect(this, &QAbstractItemView::activated, mSnippetsManager->insertSnippetAction(), &QAction::trigger);
    // A row inserted or removed anywhere expands the whole tree, so groups the user had collapsed
    // open again.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &QTreeView::expandAll);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &QTreeView::expandAll);
    expandAll();
}

SnippetTreeView::~SnippetTreeView() = default;

SnippetsManager *SnippetTreeView::snippetsManager() const
{
    return mSnippetsManager;
}

void fillSnippetContextMenu(QMenu *popup, const SnippetsManager *manager)
{
    const bool itemSelected = manager->selectionModel()->hasSelection();
    // Whether a group is selected is asked only when there is a selection; a lone "no" could not
    // tell a snippet from nothing selected.
    if (itemSelected && manager->snippetGroupSelected()) {
        popup->setTitle(manager->selectedName());
        popup->addAction(manager->editSnippetGroupAction());
        popup->addAction(manager->deleteSnippetGroupAction());
        popup->addSeparator();
        popup->addAction(manager->addSnippetAction());
        popup->addAction(manager->addSnippetGroupAction());
    } else if (itemSelected) {
        popup->setTitle(manager->selectedName());
        popup->addAction(manager->addSnippetAction());
        popup->addAction(manager->editSnippetAction());
        popup->addAction(manager->deleteSnippetAction());
        popup->addAction(manager->insertSnippetAction());
        popup->addSeparator();
        popup->addAction(manager->addSnippetGroupAction());
    } else {
        popup->setTitle(zvTr("Text Snippets"));
        popup->addAction(manager->addSnippetAction());
        popup->addAction(manager->addSnippetGroupAction());
    }
}

void SnippetTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    // exec() runs a nested event loop in which the menu may be destroyed. The QPointer then turns
    // null, and deleting null does nothing.
    QPointer<QMenu> popup = new QMenu;
    fillSnippetContextMenu(popup, mSnippetsManager);
    popup->exec(event->globalPos());
    delete popup;
}

void SnippetTreeView::dropEvent(QDropEvent *event)
{
    auto *snippets = qobject_cast<SnippetsModel *>(model());
    if (!snippets) {
        QTreeView::dropEvent(event);
        return;
    }
    // Has to stay alive across the base class call, which hands the drop to the model; its scope
    // ends once the drop is done.
    const SnippetDropReceiver receiver(snippets, mSnippetsManager);
    QTreeView::dropEvent(event);
}
}
