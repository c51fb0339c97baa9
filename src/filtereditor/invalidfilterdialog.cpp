/*
 * Shows a modal dialog that lists invalid filters and explains, on request, what is wrong with
 * one. The filters are handed down from the dialog to the list view, which stores them in its
 * model; the delegate shows each as a name and a button. A click on a button travels the other
 * way, by signals from the delegate through the view and the list widget, and ends in the message
 * below the list. The delegate caches how names are shortened, and changes in the model clear that
 * cache.
 */
#include "filtereditor/invalidfilterdialog_p.h"

#include "kernel/dialogsize_p.h"
#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
// One name for both restoring and saving, so that the dialog finds the size it stored.
QString sizeGroupName()
{
    return QStringLiteral("InvalidFilterDialog");
}
}

InvalidFilterInfo::InvalidFilterInfo(const QString &name, const QString &information)
    : mName(name)
    , mInformation(information)
{
}

QString InvalidFilterInfo::name() const
{
    return mName;
}

QString InvalidFilterInfo::information() const
{
    return mInformation;
}

void InvalidFilterInfo::setName(const QString &name)
{
    mName = name;
}

void InvalidFilterInfo::setInformation(const QString &information)
{
    mInformation = information;
}

bool InvalidFilterInfo::operator==(const InvalidFilterInfo &other) const
{
    return mName == other.mName && mInformation == other.mInformation;
}

InvalidFilterListModel::InvalidFilterListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

InvalidFilterListModel::~InvalidFilterListModel() = default;

// The list is flat, so an item has no children and a valid parent gives 0.
int InvalidFilterListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mInvalidFilterItems.size());
}

QVariant InvalidFilterListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mInvalidFilterItems.size()) {
        return {};
    }
    const InvalidFilterInfo &info = mInvalidFilterItems.at(index.row());
    if (role == Qt::DisplayRole) {
        return info.name();
    }
    if (role == InformationRole) {
        return info.information();
    }
    return {};
}

// Accepts just the two roles that data() returns. The row must exist already, as this does not add
// one.
bool InvalidFilterListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= mInvalidFilterItems.size()) {
        return false;
    }
    InvalidFilterInfo &info = mInvalidFilterItems[index.row()];
    if (role == Qt::DisplayRole) {
        info.setName(value.toString());
    } else if (role == InformationRole) {
        info.setInformation(value.toString());
    } else {
        return false;
    }
    // An empty role list tells the views that any role may have changed.
    Q_EMIT dataChanged(index, index, {});
    return true;
}

// Inserts blank entries for setData() to fill. A row equal to the present size appends, and a
// count below 1 is taken as 1.
bool InvalidFilterListModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > mInvalidFilterItems.size()) {
        return false;
    }
    count = qMax(1, count);
    // The last row is included in the range: 3 rows inserted at 2 are announced as 2 to 4.
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // Inserting at the same place each time is fine, as the new entries are all alike.
        mInvalidFilterItems.insert(row, InvalidFilterInfo());
    }
    endInsertRows();
    return true;
}

InvalidFilterListItemDelegate::InvalidFilterListItemDelegate(QAbstractItemView *itemView, QObject *parent)
    : ZvWidgetItemDelegate(itemView, parent)
{
}

InvalidFilterListItemDelegate::~InvalidFilterListItemDelegate() = default;

// The row is as high as the text or the button, whichever needs more. With an icon of 16, a margin
// of 6 and a font height of 17, that is 16 + 2 * 6 = 28. updateItemWidgets() centres the widgets
// in this same height.
QSize InvalidFilterListItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QStyle *style = itemView() ? itemView()->style() : QApplication::style();
    const int buttonHeight = style->pixelMetric(QStyle::PM_ButtonIconSize) + style->pixelMetric(QStyle::PM_ButtonMargin) * 2;
    return {100, qMax(option.fontMetrics.height(), buttonHeight)};
}

void InvalidFilterListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    painter->save();
    const QStyle *style = itemView() ? itemView()->style() : QApplication::style();
    // Only the item's panel, such as its selection, is painted here; name and button are widgets
    // lying on top.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, itemView());
    painter->restore();
}

QList<QWidget *> InvalidFilterListItemDelegate::createItemWidgets(const QModelIndex &index) const
{
    Q_UNUSED(index)
    auto *label = new QLabel;
    // Filter names are the user's or an imported file's text, never markup.
    label->setTextFormat(Qt::PlainText);
    auto *button = new QToolButton;
    connect(button, &QToolButton::clicked, this, &InvalidFilterListItemDelegate::slotShowDetails);
    // updateItemWidgets() finds the widgets by this order: label first, button second.
    return {label, button};
}

// Runs for each row in every layout pass, so it sets text, size and position anew from the model.
// Positions are relative to the row; the base class then adds the row's own offset.
void InvalidFilterListItemDelegate::updateItemWidgets(const QList<QWidget *> &widgets, const QStyleOptionViewItem &option,
                                                      const QPersistentModelIndex &index) const
{
    auto *label = qobject_cast<QLabel *>(widgets.value(0));
    auto *button = qobject_cast<QToolButton *>(widgets.value(1));
    // value() gives null for a missing entry, and a widget deleted meanwhile arrives as null too.
    if (!label || !button) {
        return;
    }
    const QString information = index.data(InvalidFilterListModel::InformationRole).toString();
    // Without information there is nothing to show, and slotShowDetails() would do nothing.
    button->setEnabled(!information.isEmpty());
    // Common themes lack "help-hint"; one without either icon gets a text.
    const QString iconName = QIcon::hasThemeIcon(QStringLiteral("help-hint")) ? QStringLiteral("help-hint") : QStringLiteral("dialog-information");
    setThemeIcon(button, iconName, QStringLiteral("?"), zvTrc("@info:tooltip", "Why this filter is invalid"));
    // Every row has such a button: its name says which filter it explains,
    // by row too, as two filters may have the same name.
    const QString name = index.data(Qt::DisplayRole).toString();
    button->setAccessibleName(zvTrc("@info accessible name of the button that explains an invalid filter: row, filter name",
                                    "Why the filter in row %1, \"%2\", is invalid")
                                  .arg(index.row() + 1)
                                  .arg(name));
    button->resize(button->sizeHint());

    const int itemHeight = sizeHint(option, index).height();
    // right() is the last pixel inside, so right() - left() is the width less 1. In a row 400
    // wide, a button of 28 starts at 371 and leaves one pixel free at the edge.
    button->move(option.rect.right() - option.rect.left() - button->width(), (itemHeight - button->height()) / 2);
    // A long name is elided before the button, the whole name in the tooltip.
    const int labelWidth = qMax(0, button->x());
    const QString shown = label->fontMetrics().elidedText(name, elideModeFor(label->fontMetrics(), labelWidth), labelWidth);
    label->setText(shown);
    // A name shown whole gets no tooltip, which also clears one left from a narrower layout.
    label->setToolTip(shown == name ? QString() : name);
    label->resize(labelWidth, label->sizeHint().height());
    label->move(0, (itemHeight - label->height()) / 2);
    // The view made the row's widgets after the dialog's buttons: Tab
    // would reach them last. They come right after the list.
    if (QAbstractItemView *view = itemView()) {
        chainTabOrder({view});
    }
}

void InvalidFilterListItemDelegate::forgetElision()
{
    // Label widths are at least 0, so -1 matches none of them and the next call to elideModeFor()
    // works the mode out again.
    mElisionWidth = -1;
}

// Names that differ must read differently as shown. Imported or numbered
// filters often differ only at their end ("… mailing list 1", "… list 2"),
// so a long name loses its middle first; where that leaves two different
// names alike, the list takes the first elision that tells them all apart.
Qt::TextElideMode InvalidFilterListItemDelegate::elideModeFor(const QFontMetrics &metrics, int width) const
{
    const QAbstractItemModel *model = itemView() ? itemView()->model() : nullptr;
    // The first row laid out at a new width decides for the whole list, and the other rows reuse
    // the result. Only the width is compared, so a change of names has to go through
    // forgetElision().
    if (!model || width == mElisionWidth) {
        return mElision;
    }
    // A set, so that filters sharing one name count once; they could not be told apart by any
    // shortening.
    QSet<QString> names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names.insert(model->index(row, 0).data(Qt::DisplayRole).toString());
    }
    mElisionWidth = width;
    // Stays in force when none of the three modes keeps all names apart.
    mElision = Qt::ElideMiddle;
    for (const Qt::TextElideMode mode : {Qt::ElideMiddle, Qt::ElideRight, Qt::ElideLeft}) {
        QSet<QString> shown;
        for (const QString &name : std::as_const(names)) {
            shown.insert(metrics.elidedText(name, mode, width));
        }
        // Equal sizes mean that no two names were shortened to the same text. If 3 names give only
        // 2 different texts, the next mode is tried.
        if (shown.size() == names.size()) {
            mElision = mode;
            break;
        }
    }
    return mElision;
}

void InvalidFilterListItemDelegate::slotShowDetails()
{
    // The press or key that caused the click has already set focusedIndex() through the event
    // filter. An invalid index gives an empty text, and no signal is sent.
    const QString information = focusedIndex().data(InvalidFilterListModel::InformationRole).toString();
    if (!information.isEmpty()) {
        Q_EMIT showDetails(information);
    }
}

InvalidFilterListView::InvalidFilterListView(QWidget *parent)
    : QListView(parent)
{
    // A view does not take ownership of its delegate or model, so both get the view as parent and
    // are deleted with it.
    auto *delegate = new InvalidFilterListItemDelegate(this, this);
    mInvalidFilterModel = new InvalidFilterListModel(this);
    connect(delegate, &InvalidFilterListItemDelegate::showDetails, this, &InvalidFilterListView::showDetails);
    setModel(mInvalidFilterModel);
    setItemDelegate(delegate);
    // These two signals have the same signature and so fit one loop; the ones below differ and are
    // connected singly.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(mInvalidFilterModel, signal, delegate, &InvalidFilterListItemDelegate::forgetElision);
    }
    connect(mInvalidFilterModel, &QAbstractItemModel::dataChanged, delegate, &InvalidFilterListItemDelegate::forgetElision);
    connect(mInvalidFilterModel, &QAbstractItemModel::modelReset, delegate, &InvalidFilterListItemDelegate::forgetElision);
    connect(mInvalidFilterModel, &QAbstractItemModel::layoutChanged, delegate, &InvalidFilterListItemDelegate::forgetElision);
}

InvalidFilterListView::~InvalidFilterListView() = default;

// Adds the filters to those already listed, without clearing the list first. Each one goes in at
// row 0, pushing down those inserted before it.
void InvalidFilterListView::setInvalidFilters(const QList<InvalidFilterInfo> &lst)
{
    for (const InvalidFilterInfo &info : lst) {
        // The row has to exist before it is filled, as setData() refuses an index outside the
        // list.
        mInvalidFilterModel->insertRow(0);
        const QModelIndex index = mInvalidFilterModel->index(0, 0);
        mInvalidFilterModel->setData(index, info.name(), Qt::DisplayRole);
        mInvalidFilterModel->setData(index, info.information(), InvalidFilterListModel::InformationRole);
    }
    mInvalidFilterModel->sort(0);
}

InvalidFilterWidget::InvalidFilterWidget(QWidget *parent)
    : QWidget(parent)
{
    mInvalidFilterListWidget = new InvalidFilterListView(this);
    mInvalidFilterListWidget->setObjectName(QStringLiteral("invalidfilterlist"));
    mInvalidFilterListWidget->setAccessibleName(zvTrc("@info accessible name of the list of invalid filters", "Invalid filters"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    auto *label = new QLabel(
        zvTrc("@label:textbox", "The following filters are invalid (e.g. containing no actions or no search rules). Discard or edit invalid filters?"),
        this);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(mInvalidFilterListWidget);
    // Passes the signals on unchanged, so that the dialog needs to know only this widget and not
    // the list inside it.
    connect(mInvalidFilterListWidget, &InvalidFilterListView::showDetails, this, &InvalidFilterWidget::showDetails);
    connect(mInvalidFilterListWidget, &InvalidFilterListView::hideInformationWidget, this, &InvalidFilterWidget::hideInformationWidget);
}

InvalidFilterWidget::~InvalidFilterWidget() = default;

void InvalidFilterWidget::setInvalidFilters(const QList<InvalidFilterInfo> &lst)
{
    mInvalidFilterListWidget->setInvalidFilters(lst);
}

InvalidFilterInfoWidget::InvalidFilterInfoWidget(QWidget *parent)
    : ZvMessageWidget(parent)
{
    // Hidden explicitly, so that showing the dialog does not show the empty message with it.
    setVisible(false);
    setCloseButtonVisible(false);
    setMessageType(Information);
    setWordWrap(true);
}

InvalidFilterInfoWidget::~InvalidFilterInfoWidget() = default;

// The text is set before the message appears. With a message already open, another row's details
// simply replace it.
void InvalidFilterInfoWidget::slotShowDetails(const QString &details)
{
    setText(details);
    animatedShow();
}

InvalidFilterDialog::InvalidFilterDialog(QWidget *parent)
    : QDialog(parent)
    , mInvalidFilterWidget(new InvalidFilterWidget(this))
    , mInvalidFilterInfoWidget(new InvalidFilterInfoWidget(this))
{
    mInvalidFilterWidget->setObjectName(QStringLiteral("invalid_filter_widget"));
    mInvalidFilterInfoWidget->setObjectName(QStringLiteral("invalid_filter_infowidget"));
    setWindowTitle(zvTrc("@title:window", "Invalid Filters"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("quelby")));

    auto *mainLayout = new QVBoxLayout(this);
    auto *inner = new QWidget(this);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins({});
    innerLayout->addWidget(mInvalidFilterWidget);
    innerLayout->addWidget(mInvalidFilterInfoWidget);
    mainLayout->addWidget(inner);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    okButton->setDefault(true);
    // Only the text changes: the button keeps its accepting role, so an accepted dialog means
    // discarding and Cancel rejects.
    okButton->setText(zvTr("Discard"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    mainLayout->addWidget(buttonBox);
    setModal(true);

    // The list and the message do not know each other; the dialog joins them here.
    connect(mInvalidFilterWidget, &InvalidFilterWidget::showDetails, mInvalidFilterInfoWidget, &InvalidFilterInfoWidget::slotShowDetails);
    connect(mInvalidFilterWidget, &InvalidFilterWidget::hideInformationWidget, mInvalidFilterInfoWidget, &InvalidFilterInfoWidget::animatedHide);

    restoreDialogSize(this, sizeGroupName(), QSize(400, 500));
}

InvalidFilterDialog::~InvalidFilterDialog()
{
    // Done in the destructor, so the size is stored whichever way the dialog was closed.
    saveDialogSize(this, sizeGroupName());
}

void InvalidFilterDialog::setInvalidFilters(const QList<InvalidFilterInfo> &lst)
{
    mInvalidFilterWidget->setInvalidFilters(lst);
}
