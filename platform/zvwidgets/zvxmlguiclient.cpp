/*
 * Gives a client object an action collection of its own, and provides an action that owns the
 * sub-menu it opens.
 */
#include "zvwidgets/zvxmlguiclient.h"

#include "zvwidgets/zvactioncollection.h"

#include <QMenu>

ZvXMLGUIClient::ZvXMLGUIClient()
    : m_actionCollection(std::make_unique<ZvActionCollection>())
{
}

ZvXMLGUIClient::~ZvXMLGUIClient() = default;

ZvActionCollection *ZvXMLGUIClient::actionCollection() const
{
    return m_actionCollection.get();
}

ZvActionMenu::ZvActionMenu(const QString &text, QObject *parent)
    : ZvActionMenu(QIcon(), text, parent)
{
}

ZvActionMenu::ZvActionMenu(const QIcon &icon, const QString &text, QObject *parent)
    : QAction(icon, text, parent)
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setTitle(text);
    setMenu(m_menu.get());
}

ZvActionMenu::~ZvActionMenu()
{
    // The menu is destroyed with the members, before the QAction base; detaching it first keeps
    // the base from holding a dangling pointer.
    setMenu(static_cast<QMenu *>(nullptr));
}

void ZvActionMenu::addAction(QAction *action)
{
    m_menu->addAction(action);
}

void ZvActionMenu::removeAction(QAction *action)
{
    m_menu->removeAction(action);
}

QMenu *ZvActionMenu::menu() const
{
    return m_menu.get();
}
