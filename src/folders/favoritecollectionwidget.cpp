/*
 * Shows the favourite folders as a list or as icons, offers menus for icon size and mode, and
 * decides which drags may land where. A menu entry carries its value as action data; the slots
 * read it from the sender, apply it to the view and save it when there are settings. Drag moves
 * and drops both pass acceptEvent(); an accepted drop then goes to QListView for a folder and to
 * EntityListView for anything else.
 */
#include "folders/favoritecollectionwidget.h"

#include "kernel/traviksettings.h"

#include "nucra/nucrasettings.h"
#include "ombrel/collection.h"
#include "ombrelwidgets/collectionstatisticsdelegate.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvactioncollection.h"
#include "zvwidgets/zvxmlguiclient.h"

#include <QActionGroup>
#include <QDropEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
namespace
{
constexpr int defaultIconSize = 22;

// Both ends count: 16 and 32 pass, while 0, 15 and 33 become 22. A size between the menu's own,
// such as 24, passes too, and createMenu() then ticks no entry for it.
int validIconSize(int size)
{
    return size >= 16 && size <= 32 ? size : defaultIconSize;
}

// The number a menu entry carries; none for other senders.
std::optional<int> actionData(const QObject *sender)
{
    const auto *action = qobject_cast<const QAction *>(sender);
    bool ok = false;
    // A failed conversion also yields 0, so ok tells an entry that carries 0 from an action
    // without a number or no action at all.
    const int value = action ? action->data().toInt(&ok) : 0;
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool namesFolder(const QMimeData *data)
{
    if (!data) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) {
        return Ombrel::Collection::fromUrl(url).isValid();
    });
}
}

class TRAVIK_NO_EXPORT FavoriteCollectionWidget::Private
{
public:
    // Colour of the hint in an empty view; invalid until slotGeneralPaletteChanged() first runs,
    // which paintEvent() takes as the sign to work it out.
    QColor textColor;
    QAction *listMode = nullptr;
    QAction *iconMode = nullptr;
    // May be null: the default icon size then applies and the user's choices last only as long as
    // the widget.
    TravikSettings *settings = nullptr;
    Ombrel::CollectionStatisticsDelegate *delegate = nullptr;
};

FavoriteCollectionWidget::FavoriteCollectionWidget(TravikSettings *settings, ZvXMLGUIClient *xmlGuiClient, QWidget *parent)
    : Ombrel::EntityListView(xmlGuiClient, parent)
    , d(std::make_unique<Private>())
{
    d->settings = settings;
    setFocusPolicy(Qt::NoFocus);

    d->delegate = new Ombrel::CollectionStatisticsDelegate(this);
    d->delegate->setProgressAnimationEnabled(true);
    setItemDelegate(d->delegate);
    d->delegate->setUnreadCountShown(true);

    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const int size = validIconSize(d->settings ? d->settings->iconSize() : defaultIconSize);
    setIconSize(QSize(size, size));

    // Must come after setIconSize(): createMenu() ticks the entry that equals iconSize(), so with
    // the calls swapped the tick would show the size from before.
    createMenu(xmlGuiClient);
    setResizeMode(QListView::Adjust);
}

FavoriteCollectionWidget::~FavoriteCollectionWidget() = default;

void FavoriteCollectionWidget::readConfig()
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const int size = validIconSize(d->settings ? d->settings->iconSize() : defaultIconSize);
    setIconSize(QSize(size, size));
}

// Without a client the menus are still built as children of the widget, but registered nowhere.
void FavoriteCollectionWidget::createMenu(ZvXMLGUIClient *xmlGuiClient)
{
    ZvActionCollection *collection = xmlGuiClient ? xmlGuiClient->actionCollection() : nullptr;

    auto *iconSizeMenu = new ZvActionMenu(zvTr("Icon size"), this);
    if (collection) {
        collection->addAction(u"favorite_icon_size"_s, iconSizeMenu);
    }
    auto *iconSizeGroup = new QActionGroup(iconSizeMenu);
    iconSizeGroup->setExclusive(true);
    for (const int size : {16, 22, 32}) {
        auto *action = new QAction(u"%1x%2"_s.arg(size).arg(size), iconSizeMenu);
        iconSizeMenu->addAction(action);
        action->setCheckable(true);
        iconSizeGroup->addAction(action);
        action->setChecked(iconSize().width() == size);
        action->setData(QVariant(size));
        // triggered() comes from a user's choice and not from setChecked(), so ticking entries
        // here or in updateMode() does not run a slot that writes the settings.
        connect(action, &QAction::triggered, this, &FavoriteCollectionWidget::slotChangeIconSize);
    }

    auto *modeMenu = new ZvActionMenu(zvTr("Mode"), this);
    if (collection) {
        collection->addAction(u"favorite_mode"_s, modeMenu);
    }
    auto *modeGroup = new QActionGroup(modeMenu);
    modeGroup->setExclusive(true);

    d->listMode = new QAction(zvTrc("@action", "List Mode"), modeMenu);
    modeGroup->addAction(d->listMode);
    d->listMode->setCheckable(true);
    d->listMode->setChecked(viewMode() == QListView::ListMode);
    // The data is the settings' enum value, not QListView's: slotChangeMode() stores it as it
    // stands and translates it for the view.
    d->listMode->setData(QVariant(int(TravikSettings::EnumFavoriteCollectionViewMode::ListMode)));
    modeMenu->addAction(d->listMode);
    connect(d->listMode, &QAction::triggered, this, &FavoriteCollectionWidget::slotChangeMode);

    d->iconMode = new QAction(zvTrc("@action", "Icon Mode"), modeMenu);
    modeGroup->addAction(d->iconMode);
    d->iconMode->setCheckable(true);
    d->iconMode->setChecked(viewMode() == QListView::IconMode);
    d->iconMode->setData(QVariant(int(TravikSettings::EnumFavoriteCollectionViewMode::IconMode)));
    modeMenu->addAction(d->iconMode);
    connect(d->iconMode, &QAction::triggered, this, &FavoriteCollectionWidget::slotChangeMode);
}

// Moves only the ticks. After a direct call of changeViewMode(), which leaves the menu alone, this
// brings the two into line.
void FavoriteCollectionWidget::updateMode()
{
    switch (viewMode()) {
    case QListView::ListMode:
        d->listMode->setChecked(true);
        d->iconMode->setChecked(false);
        break;
    case QListView::IconMode:
        d->listMode->setChecked(false);
        d->iconMode->setChecked(true);
        break;
    }
}

void FavoriteCollectionWidget::changeViewMode(QListView::ViewMode mode)
{
    setViewMode(mode);
    // Must follow setViewMode(), which switches drag and drop off for list mode with its default
    // static movement; otherwise reordering and dropping would stop after a change to the list.
    setDragEnabled(true);
    setAcceptDrops(true);
}

void FavoriteCollectionWidget::slotGeneralFontChanged()
{
    if (Nucra::NucraSettings::self()->useDefaultFonts()) {
        setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
}

void FavoriteCollectionWidget::slotGeneralPaletteChanged()
{
    const QPalette palette = viewport()->palette();
    QColor color = palette.color(palette.currentColorGroup(), QPalette::Text);
    color.setAlpha(128);
    d->textColor = color;
}

void FavoriteCollectionWidget::slotChangeIconSize(bool toggle)
{
    Q_UNUSED(toggle)
    const std::optional<int> data = actionData(sender());
    if (!data) {
        return;
    }
    const int size = *data;
    // Choosing the ticked entry again triggers it too; returning here avoids a needless write of
    // the settings.
    if (QSize(size, size) == iconSize()) {
        return;
    }
    setIconSize(QSize(size, size));
    if (d->settings) {
        d->settings->setIconSize(iconSize().width());
        d->settings->save();
    }
}

void FavoriteCollectionWidget::slotChangeMode(bool toggle)
{
    Q_UNUSED(toggle)
    const std::optional<int> data = actionData(sender());
    if (!data) {
        return;
    }
    const int mode = *data;
    switch (mode) {
    case TravikSettings::EnumFavoriteCollectionViewMode::IconMode:
        changeViewMode(QListView::IconMode);
        break;
    case TravikSettings::EnumFavoriteCollectionViewMode::ListMode:
        changeViewMode(QListView::ListMode);
        break;
    default:
        break;
    }
    if (d->settings) {
        d->settings->setFavoriteCollectionViewMode(mode);
        d->settings->save();
    }
}

bool FavoriteCollectionWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange) {
        d->delegate->updatePalette();
    }
    return QListView::event(event);
}

void FavoriteCollectionWidget::mousePressEvent(QMouseEvent *event)
{
    // Emitted before the base class handles the press, so a listener knows whether a new tab is
    // wanted before the selection changes.
    Q_EMIT newTabRequested(event->button() == Qt::MiddleButton);
    QAbstractItemView::mousePressEvent(event);
}

void FavoriteCollectionWidget::paintEvent(QPaintEvent *event)
{
    if (model() && model()->rowCount() > 0) {
        QListView::paintEvent(event);
        return;
    }
    if (!d->textColor.isValid()) {
        slotGeneralPaletteChanged();
    }
    QPainter painter(viewport());
    QFont font = painter.font();
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(d->textColor);
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, zvTr("Drop your favorite folders here…"));
}

QObject *FavoriteCollectionWidget::dragSource(const QDropEvent *event) const
{
    return event->source();
}

// Relies on the drop position from the latest drag move. A folder passes between two favourites
// but not on one; a message passes on a favourite, but not between two or when dragged from this
// view. Only a refusal changes the event, so after a true result the caller still has to accept it
// or hand it on.
bool FavoriteCollectionWidget::acceptEvent(QDropEvent *event) const
{
    const bool fromThisView = dragSource(event) == this;
    const bool folder = namesFolder(event->mimeData());
    const bool onItem = dropIndicatorPosition() == QAbstractItemView::OnItem;
    bool accepted = false;
    if (folder) {
        // Folders are reordered or added between favourites, never onto one.
        accepted = !onItem;
    } else {
        // Messages from elsewhere go onto a favourite.
        accepted = !fromThisView && onItem;
    }
    if (!accepted) {
        event->setAccepted(false);
    }
    return accepted;
}

void FavoriteCollectionWidget::dragEnterEvent(QDragEnterEvent *event)
{
    QAbstractItemView::dragEnterEvent(event);
}

void FavoriteCollectionWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Runs first because the base class works out the drop indicator position here and
    // acceptEvent() reads it; otherwise the verdict would rest on the previous move.
    QListView::dragMoveEvent(event);
    if (!acceptEvent(event)) {
        return;
    }
    if (dragSource(event) == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        Ombrel::EntityListView::dragMoveEvent(event);
    }
}

void FavoriteCollectionWidget::dropEvent(QDropEvent *event)
{
    if (!acceptEvent(event)) {
        return;
    }
    // An accepted drop from elsewhere onto an item cannot be a folder, since acceptEvent() refuses
    // those there. What remains for QListView is a folder placed between items.
    if (dragSource(event) != this && dropIndicatorPosition() == QAbstractItemView::OnItem) {
        Ombrel::EntityListView::dropEvent(event);
    } else {
        QListView::dropEvent(event);
    }
}

void FavoriteCollectionWidget::startDrag(Qt::DropActions supportedActions)
{
    QListView::startDrag(supportedActions);
}
}
