/*
 * Routes drags and drops by the row under the pointer. Over a valid collection the model alone
 * decides, first whether the data may be dropped and then by carrying out the drop; elsewhere
 * QListView handles the event. Both event handlers use the same row test, so hovering and dropping
 * follow the same path.
 */
#include "ombrelwidgets/entitylistview.h"

#include "ombrel/entitytreemodel.h"

#include <QDragMoveEvent>
#include <QDropEvent>

namespace
{
// False for empty space, where indexAt() gives an invalid index, and for rows whose collection
// role holds no valid collection.
bool isCollectionRow(const QModelIndex &index)
{
    return index.isValid() && index.data(Ombrel::EntityTreeModel::CollectionRole).value<Ombrel::Collection>().isValid();
}
}

Ombrel::EntityListView::EntityListView(QWidget *parent)
    : EntityListView(nullptr, parent)
{
}

Ombrel::EntityListView::EntityListView(ZvXMLGUIClient *xmlGuiClient, QWidget *parent)
    : QListView(parent)
    , m_xmlGuiClient(xmlGuiClient)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

Ombrel::EntityListView::~EntityListView() = default;

ZvXMLGUIClient *Ombrel::EntityListView::xmlGuiClient() const
{
    return m_xmlGuiClient;
}

void Ombrel::EntityListView::setXmlGuiClient(ZvXMLGUIClient *xmlGuiClient)
{
    m_xmlGuiClient = xmlGuiClient;
}

void Ombrel::EntityListView::dragMoveEvent(QDragMoveEvent *event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    if (!isCollectionRow(target) || !model()) {
        QListView::dragMoveEvent(event);
        return;
    }
    // Row and column -1 with the target as parent mean "onto this row", not between two rows.
    if (model()->canDropMimeData(event->mimeData(), event->proposedAction(), -1, -1, target)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Ombrel::EntityListView::dropEvent(QDropEvent *event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    if (!isCollectionRow(target) || !model()) {
        QListView::dropEvent(event);
        return;
    }
    // The event is accepted only if the model took the data; otherwise the drag's source sees the
    // drop as refused.
    if (model()->dropMimeData(event->mimeData(), event->proposedAction(), -1, -1, target)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
