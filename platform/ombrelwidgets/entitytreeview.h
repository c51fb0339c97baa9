#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include <QTreeView>

class ZvXMLGUIClient;

namespace Ombrel
{
// A tree view of the storage service's collections. Collections can be
// dragged onto other collections (the model moves or copies them); the drop
// menu flag and the manual sorting flag are kept for the owner, which decides
// what they mean.
class OMBRELWIDGETS_EXPORT EntityTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit EntityTreeView(QWidget *parent = nullptr);
    // The GUI client is kept for the owner; the view itself builds no menus.
    explicit EntityTreeView(ZvXMLGUIClient *xmlGuiClient, QWidget *parent = nullptr);
    ~EntityTreeView() override;

    ZvXMLGUIClient *xmlGuiClient() const;
    void setXmlGuiClient(ZvXMLGUIClient *xmlGuiClient);

    void setDropActionMenuEnabled(bool enabled);
    bool isDropActionMenuEnabled() const;

    void setManualSortingActive(bool active);
    bool isManualSortingActive() const;

private:
    void init();
    ZvXMLGUIClient *m_xmlGuiClient = nullptr;
    bool m_dropActionMenu = true;
    bool m_manualSorting = false;
};
}
