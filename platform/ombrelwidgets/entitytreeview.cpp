/*
 * Sets up a tree view for dragging, multiple selection and sorting, and stores a GUI client
 * pointer and two flags that no method here acts on. Both constructors go through init(), so a
 * view behaves the same with or without a client.
 */
#include "ombrelwidgets/entitytreeview.h"

#include <QHeaderView>

Ombrel::EntityTreeView::EntityTreeView(QWidget *parent)
    : QTreeView(parent)
{
    init();
}

Ombrel::EntityTreeView::EntityTreeView(ZvXMLGUIClient *xmlGuiClient, QWidget *parent)
    : QTreeView(parent)
    , m_xmlGuiClient(xmlGuiClient)
{
    init();
}

Ombrel::EntityTreeView::~EntityTreeView() = default;

void Ombrel::EntityTreeView::init()
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    // Replaces the default triggers, so a double click does not start editing; the platform's edit
    // key does.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setSortingEnabled(true);
    // Sets column and direction explicitly instead of relying on the header's initial sort
    // indicator.
    sortByColumn(0, Qt::AscendingOrder);
}

ZvXMLGUIClient *Ombrel::EntityTreeView::xmlGuiClient() const
{
    return m_xmlGuiClient;
}

void Ombrel::EntityTreeView::setXmlGuiClient(ZvXMLGUIClient *xmlGuiClient)
{
    m_xmlGuiClient = xmlGuiClient;
}

void Ombrel::EntityTreeView::setDropActionMenuEnabled(bool enabled)
{
    m_dropActionMenu = enabled;
}

bool Ombrel::EntityTreeView::isDropActionMenuEnabled() const
{
    return m_dropActionMenu;
}

void Ombrel::EntityTreeView::setManualSortingActive(bool active)
{
    m_manualSorting = active;
}

bool Ombrel::EntityTreeView::isManualSortingActive() const
{
    return m_manualSorting;
}
