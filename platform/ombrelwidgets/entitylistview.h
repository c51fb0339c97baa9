#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include <QListView>

class ZvXMLGUIClient;

namespace Ombrel
{
// A list view of the storage service's collections onto which items
// (messages) can be dropped: a drop on a collection row is handed to the
// model with that row as parent, and the model moves or copies the items.
// Other drops get the standard list-view handling. The drop-action menu is
// left out.
class OMBRELWIDGETS_EXPORT EntityListView : public QListView
{
    Q_OBJECT
public:
    explicit EntityListView(QWidget *parent = nullptr);
    // The GUI client is kept for the owner.
    explicit EntityListView(ZvXMLGUIClient *xmlGuiClient, QWidget *parent = nullptr);
    ~EntityListView() override;

    ZvXMLGUIClient *xmlGuiClient() const;
    void setXmlGuiClient(ZvXMLGUIClient *xmlGuiClient);

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ZvXMLGUIClient *m_xmlGuiClient = nullptr;
};
}
