#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QAction>
#include <QPointer>

#include <memory>

class QMenu;
class ZvActionCollection;

// A part of a program that brings its own actions: widgets register their
// menus in its action collection under fixed names, and the program places
// them. The menu and toolbar description files are left out.
class ZVWIDGETS_EXPORT ZvXMLGUIClient
{
public:
    ZvXMLGUIClient();
    virtual ~ZvXMLGUIClient();
    ZvXMLGUIClient(const ZvXMLGUIClient &) = delete;
    ZvXMLGUIClient &operator=(const ZvXMLGUIClient &) = delete;

    ZvActionCollection *actionCollection() const;

private:
    std::unique_ptr<ZvActionCollection> m_actionCollection;
};

// An action that opens a sub-menu of its own; the entries added to it
// belong to whoever created them.
class ZVWIDGETS_EXPORT ZvActionMenu : public QAction
{
    Q_OBJECT
public:
    ZvActionMenu(const QString &text, QObject *parent);
    ZvActionMenu(const QIcon &icon, const QString &text, QObject *parent);
    ~ZvActionMenu() override;

    void addAction(QAction *action);
    void removeAction(QAction *action);
    QMenu *menu() const;

private:
    std::unique_ptr<QMenu> m_menu;
};
