#pragma once

#include "travik_export.h"

#include "ombrelwidgets/entitylistview.h"

#include <memory>

class ZvXMLGUIClient;

namespace Travik
{
class TravikSettings;

// The compact list of the user's favourite folders with their unread
// counts. The user chooses icon size and list or icon mode through the two
// menus it registers ("favorite_icon_size", "favorite_mode"); folders dragged
// in become favourites, favourites are reordered by dragging, and messages
// can be dropped onto a favourite. The favourites model is the host's.
class TRAVIK_EXPORT FavoriteCollectionWidget : public Ombrel::EntityListView
{
    Q_OBJECT
public:
    // The settings are the host's and must outlive the widget.
    FavoriteCollectionWidget(TravikSettings *settings, ZvXMLGUIClient *xmlGuiClient, QWidget *parent = nullptr);
    ~FavoriteCollectionWidget() override;

    // Applies the general font and the stored icon size.
    void readConfig();
    // Marks the mode menu entry that matches the current view mode.
    void updateMode();
    void changeViewMode(QListView::ViewMode mode);
    // Whether the drag or drop may happen here; a refused event is ignored.
    bool acceptEvent(QDropEvent *event) const;

Q_SIGNALS:
    // On every mouse press: true for the middle button.
    void newTabRequested(bool isChecked);

protected Q_SLOTS:
    void slotGeneralFontChanged();
    void slotGeneralPaletteChanged();
    void slotChangeIconSize(bool toggle);
    void slotChangeMode(bool toggle);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // Where a drag comes from; tests stand in for a drag of the view itself.
    virtual QObject *dragSource(const QDropEvent *event) const;

private:
    void createMenu(ZvXMLGUIClient *xmlGuiClient);

    class Private;
    std::unique_ptr<Private> d;
};
}
