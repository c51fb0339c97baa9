#include "filtereditor/qyfilterlistbox.h"

#include "filtereditor/invalidfilterdialog.h"
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"
#include "search/searchpattern.h"
#include "search/searchrule.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvguiitem.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvlistwidgetsearchline.h"
#include "zvwidgets/zvmessagebox.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using namespace Travik;

QListWidgetFilterItem::QListWidgetFilterItem(const QString &text, QListWidget *parent)
    : QListWidgetItem(text, parent)
{
}

QListWidgetFilterItem::~QListWidgetFilterItem()
{
    delete mFilter;
}

void QListWidgetFilterItem::setFilter(MailFilter *filter)
{
    if (filter != mFilter) {
        delete mFilter;
        mFilter = filter;
    }
    setCheckState(filter && filter->isEnabled() ? Qt::Checked : Qt::Unchecked);
}

MailFilter *QListWidgetFilterItem::filter()
{
    return mFilter;
}

MailFilter *QListWidgetFilterItem::takeFilter()
{
    return std::exchange(mFilter, nullptr);
}

class TRAVIK_NO_EXPORT QyFilterListBox::Private
{
public:
    QListWidget *listWidget = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QPushButton *btnRename = nullptr;
    QPushButton *btnTop = nullptr;
    QPushButton *btnBottom = nullptr;
    ZvListWidgetSearchLine *searchListWidget = nullptr;

    QListWidgetFilterItem *itemAt(int row) const { return static_cast<QListWidgetFilterItem *>(listWidget->item(row)); }
    QListWidgetFilterItem *currentItem() const { return static_cast<QListWidgetFilterItem *>(listWidget->currentItem()); }
};

namespace
{
void logNoFilterSelected()
{
    qCDebug(TRAVIK_LOG) << "Called while no filter is selected, ignoring.";
}

QPushButton *makeButton(QWidget *parent, const char *icon, const QString &toolTip, const QString &whatsThis)
{
    auto *button = new QPushButton(parent);
    const QIcon themed = QIcon::fromTheme(QLatin1String(icon));
    button->setIcon(themed);
    // Without an icon theme that has the icon, the button would be blank.
    if (themed.isNull()) {
        button->setText(toolTip);
    }
    button->setToolTip(toolTip);
    button->setWhatsThis(whatsThis);
    const QSize hint = button->sizeHint();
    int width = qRound(hint.width() * 1.2);
    if (themed.isNull()) {
        // The room an icon button is given is meant for an icon: a text
        // button, which the style makes at least as wide as OK, needs only
        // its text, its margins and its frame.
        const QStyle *style = button->style();
        width = button->fontMetrics().horizontalAdvance(button->text()) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
            + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    }
    button->setMinimumSize(width, qRound(hint.height() * 1.2));
    return button;
}

// The style sheets that apply to the list, its own first.
QStringList styleSheetsOver(const QWidget *list)
{
    QStringList sheets;
    for (const QWidget *widget = list; widget; widget = widget->parentWidget()) {
        sheets.append(widget->styleSheet());
    }
    sheets.append(qApp->styleSheet());
    return sheets;
}

// Filter rows' sizes, kept by their text. The list lays out all its rows
// after every move, insertion or removal and asks each row for its size,
// which shapes the row's text each time: with a long list the user waited
// for that at every move. The sizes outlive the list, since the filter
// dialog is made anew at every opening and shaping every name again was
// most of what opening it again cost. A size depends on nothing but the
// text, the font at the list's resolution, and the style. Style sheets can
// change sizes under one style and one font, and can tell two lists apart:
// under a style sheet the sizes are kept for one list and its sheets' text.
// Used on the GUI thread only.
class FilterRowSizes
{
public:
    template<typename Measure>
    QSize size(const QStyleOptionViewItem &option, const QModelIndex &index, Measure measure)
    {
        const QWidget *list = option.widget;
        const QStyle *style = list->style();
        if (!holdFor(list, style, option.font)) {
            m_sizes.clear();
            m_style = style;
            m_font = option.font;
            m_dpi = list->logicalDpiY();
            m_sheeted = style->inherits("QStyleSheetStyle");
            m_sheetedList = m_sheeted ? list : nullptr;
            m_sheets = m_sheeted ? styleSheetsOver(list) : QStringList();
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        auto known = m_sizes.constFind(text);
        if (known == m_sizes.cend()) {
            // Sizes of names renamed away are not kept for ever.
            if (m_sizes.size() > 4 * index.model()->rowCount() + 256) {
                m_sizes.clear();
            }
            known = m_sizes.insert(text, measure());
        }
        return known.value();
    }

private:
    // Asked for every row of every layout, so the cheap questions come
    // first: one style object is a style sheet's for every list or for
    // none, and a font that shares its data with the one measured with was
    // resolved for the same resolution.
    bool holdFor(const QWidget *list, const QStyle *style, const QFont &font)
    {
        if (m_style != style || (m_sheeted && (m_sheetedList != list || m_sheets != styleSheetsOver(list)))) {
            return false;
        }
        if (font.isCopyOf(m_font)) {
            return true;
        }
        if (font != m_font || list->logicalDpiY() != m_dpi) {
            return false;
        }
        m_font = font;
        return true;
    }

    QPointer<const QStyle> m_style;
    QFont m_font;
    int m_dpi = 0;
    bool m_sheeted = false;
    QPointer<const QWidget> m_sheetedList;
    QStringList m_sheets;
    QHash<QString, QSize> m_sizes;
};
Q_GLOBAL_STATIC(FilterRowSizes, s_filterRowSizes)

class FilterRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Without its list a row's font resolution is not known.
        if (!option.widget || !option.widget->style()) {
            return QStyledItemDelegate::sizeHint(option, index);
        }
        return s_filterRowSizes->size(option, index, [&] {
            return QStyledItemDelegate::sizeHint(option, index);
        });
    }
};

// Whether purify(true) on a copy of the filter would give the filter again:
// no empty rule or action to drop, nothing to report, and not empty.
bool purifiesToItself(const MailFilter &filter)
{
    if (filter.isEmpty() || filter.actions()->isEmpty()) {
        return false;
    }
    for (const SearchRule::Ptr &rule : *filter.pattern()) {
        if (rule->isEmpty()) {
            return false;
        }
    }
    for (const FilterAction *action : *filter.actions()) {
        if (action->isEmpty()) {
            return false;
        }
    }
    return true;
}

// A purified copy of the filter to save; null when the filter is invalid,
// which is recorded.
MailFilter *purifiedCopy(const MailFilter &source, QList<InvalidFilterInfo> &invalidFilters)
{
    auto *copy = new MailFilter(source);
    const QString information = copy->purify(true);
    if (copy->isEmpty() || !information.isEmpty()) {
        invalidFilters.append(InvalidFilterInfo(copy->name(), information));
        delete copy;
        return nullptr;
    }
    return copy;
}

// Reports the invalid filters of a save; false when the user stops the save
// there.
bool confirmLeavingOut(const QList<InvalidFilterInfo> &invalidFilters)
{
    if (invalidFilters.isEmpty()) {
        return true;
    }
    QPointer<InvalidFilterDialog> dlg = new InvalidFilterDialog(nullptr);
    dlg->setInvalidFilters(invalidFilters);
    const bool accepted = ZvDialogRunner::exec(dlg) != QDialog::Rejected;
    delete dlg.data();
    return accepted;
}

QString autoName(const SearchPattern *pattern)
{
    if (!pattern->isEmpty() && !QString::fromLatin1(pattern->constFirst()->field()).trimmed().isEmpty()) {
        const SearchRule::Ptr &rule = pattern->constFirst();
        return QStringLiteral("<%1>: %2").arg(QString::fromLatin1(rule->field()), rule->contents());
    }
    return QLatin1Char('<') + zvTr("unnamed") + QLatin1Char('>');
}
}

QyFilterListBox::QyFilterListBox(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
    , d(new Private)
{
    auto *layout = new QVBoxLayout(this);

    d->listWidget = new QListWidget(this);
    d->listWidget->setMinimumWidth(150);
    d->listWidget->setDragDropMode(QAbstractItemView::InternalMove);
    d->listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->listWidget->setItemDelegate(new FilterRowDelegate(d->listWidget));
    d->listWidget->setAccessibleName(zvTrc("@info accessible name of the list of filters", "Filters"));
    d->listWidget->setWhatsThis(
        zvTr("<qt><p>This is the list of defined filters. They are processed top-to-bottom.</p><p>Click on any filter to edit it using the controls in the "
             "right-hand half of the dialog.</p></qt>"));

    d->searchListWidget = new ZvListWidgetSearchLine(this, d->listWidget);
    d->searchListWidget->setPlaceholderText(zvTrc("@info Displayed grayed-out inside the textbox, verb to search", "Search"));
    d->searchListWidget->installEventFilter(this);
    layout->addWidget(d->searchListWidget);
    layout->addWidget(d->listWidget);

    auto *moveRow = new QWidget(this);
    auto *moveLayout = new QHBoxLayout(moveRow);
    moveLayout->setContentsMargins({});
    moveLayout->setSpacing(4);
    d->btnTop = makeButton(moveRow, "go-top", zvTrc("Move selected filter to the top.", "Top"),
                           zvTr("<qt><p>Click this button to move the currently-selected filter to top of list.</p><p>This is useful since the order of "
                                "the filters in the list determines the order in which they are tried on messages: The topmost filter gets tried "
                                "first.</p></qt>"));
    d->btnUp = makeButton(moveRow, "go-up", zvTrc("Move selected filter up.", "Up"),
                          zvTr("<qt><p>Click this button to move the currently-selected filter <em>up</em> one in the list above.</p><p>This is useful "
                               "since the order of the filters in the list determines the order in which they are tried on messages: The topmost "
                               "filter gets tried first.</p><p>If you have clicked this button accidentally, you can undo this by clicking on the "
                               "<em>Down</em> button.</p></qt>"));
    d->btnDown = makeButton(moveRow, "go-down", zvTrc("Move selected filter down.", "Down"),
                            zvTr("<qt><p>Click this button to move the currently-selected filter <em>down</em> one in the list above.</p><p>This is "
                                 "useful since the order of the filters in the list determines the order in which they are tried on messages: The "
                                 "topmost filter gets tried first.</p><p>If you have clicked this button accidentally, you can undo this by clicking "
                                 "on the <em>Up</em> button.</p></qt>"));
    d->btnBottom = makeButton(moveRow, "go-bottom", zvTrc("Move selected filter to the bottom.", "Bottom"),
                              zvTr("<qt><p>Click this button to move the currently-selected filter to bottom of list.</p><p>This is useful since the "
                                   "order of the filters in the list determines the order in which they are tried on messages: The topmost filter gets "
                                   "tried first.</p></qt>"));
    // The tooltip's word ("Up") does not say what moves: a screen reader
    // says the button's name instead.
    d->btnTop->setAccessibleName(zvTrc("@info accessible name of a button", "Move filter to the top"));
    d->btnUp->setAccessibleName(zvTrc("@info accessible name of a button", "Move filter up"));
    d->btnDown->setAccessibleName(zvTrc("@info accessible name of a button", "Move filter down"));
    d->btnBottom->setAccessibleName(zvTrc("@info accessible name of a button", "Move filter to the bottom"));
    d->btnUp->setAutoRepeat(true);
    d->btnDown->setAutoRepeat(true);
    moveLayout->addWidget(d->btnTop);
    moveLayout->addWidget(d->btnUp);
    moveLayout->addWidget(d->btnDown);
    moveLayout->addWidget(d->btnBottom);
    layout->addWidget(moveRow);

    auto *editRow = new QWidget(this);
    auto *editLayout = new QHBoxLayout(editRow);
    editLayout->setContentsMargins({});
    editLayout->setSpacing(4);
    d->btnNew = makeButton(editRow, "document-new", zvTrc("@action:button in filter list manipulator", "New"),
                           zvTr("<qt><p>Click this button to create a new filter.</p><p>The filter will be inserted just before the currently-selected "
                                "one, but you can always change that later on.</p><p>If you have clicked this button accidentally, you can undo this "
                                "by clicking on the <em>Delete</em> button.</p></qt>"));
    d->btnCopy = makeButton(editRow, "edit-copy", zvTrc("@info:tooltip", "Copy"),
                            zvTr("<qt><p>Click this button to copy a filter.</p><p>If you have clicked this button accidentally, you can undo this by "
                                 "clicking on the <em>Delete</em> button.</p></qt>"));
    d->btnDelete = makeButton(editRow, "edit-delete", zvTrc("@info:tooltip", "Delete"),
                              zvTr("<qt><p>Click this button to <em>delete</em> the currently-selected filter from the list above.</p><p>There is no "
                                   "way to get the filter back once it is deleted, but you can always leave the dialog by clicking <em>Cancel</em> to "
                                   "discard the changes made.</p></qt>"));
    d->btnRename = makeButton(editRow, "edit-rename", zvTrc("@info:tooltip", "Rename"),
                              zvTr("<qt><p>Click this button to rename the currently-selected filter.</p><p>Filters are named automatically, as long as "
                                   "they start with \"&lt;\".</p><p>If you have renamed a filter accidentally and want automatic naming back, click this "
                                   "button and select <em>Clear</em> followed by <em>OK</em> in the appearing dialog.</p></qt>"));
    editLayout->addWidget(d->btnNew);
    editLayout->addWidget(d->btnCopy);
    editLayout->addWidget(d->btnDelete);
    editLayout->addWidget(d->btnRename);
    layout->addWidget(editRow);

    connect(d->listWidget->model(), &QAbstractItemModel::rowsMoved, this, &QyFilterListBox::slotRowsMoved);
    auto *deleteShortcut = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    deleteShortcut->setContext(Qt::WindowShortcut);
    connect(deleteShortcut, &QShortcut::activated, this, &QyFilterListBox::slotDelete);
    connect(d->listWidget, &QListWidget::currentRowChanged, this, &QyFilterListBox::slotSelected);
    connect(d->listWidget, &QListWidget::itemDoubleClicked, this, &QyFilterListBox::slotRename);
    connect(d->listWidget, &QListWidget::itemChanged, this, &QyFilterListBox::slotFilterEnabledChanged);
    connect(d->listWidget, &QListWidget::itemSelectionChanged, this, &QyFilterListBox::slotSelectionChanged);
    connect(d->btnUp, &QPushButton::clicked, this, &QyFilterListBox::slotUp);
    connect(d->btnDown, &QPushButton::clicked, this, &QyFilterListBox::slotDown);
    connect(d->btnTop, &QPushButton::clicked, this, &QyFilterListBox::slotTop);
    connect(d->btnBottom, &QPushButton::clicked, this, &QyFilterListBox::slotBottom);
    connect(d->btnNew, &QPushButton::clicked, this, &QyFilterListBox::slotNew);
    connect(d->btnCopy, &QPushButton::clicked, this, &QyFilterListBox::slotCopy);
    connect(d->btnDelete, &QPushButton::clicked, this, &QyFilterListBox::slotDelete);
    connect(d->btnRename, &QPushButton::clicked, this, &QyFilterListBox::slotRename);

    enableControls();
}

QyFilterListBox::~QyFilterListBox() = default;

QListWidget *QyFilterListBox::listWidget() const
{
    return d->listWidget;
}

bool QyFilterListBox::eventFilter(QObject *object, QEvent *event)
{
    if (object == d->searchListWidget && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QGroupBox::eventFilter(object, event);
}

bool QyFilterListBox::itemIsValid(QListWidgetItem *item) const
{
    if (!item) {
        logNoFilterSelected();
        return false;
    }
    return !item->isHidden();
}

void QyFilterListBox::enableControls()
{
    const int currentIndex = d->listWidget->currentRow();
    const int count = d->listWidget->count();
    const int selected = int(d->listWidget->selectedItems().size());
    const bool theFirst = currentIndex == 0;
    const bool theLast = currentIndex >= count - 1;
    const bool aFilterIsSelected = currentIndex >= 0;
    const bool allSelected = count == selected;
    const bool oneSelected = selected == 1;

    d->btnUp->setEnabled(!allSelected && aFilterIsSelected && (!oneSelected || !theFirst));
    d->btnTop->setEnabled(d->btnUp->isEnabled());
    d->btnDown->setEnabled(!allSelected && aFilterIsSelected && (!oneSelected || !theLast));
    d->btnBottom->setEnabled(d->btnDown->isEnabled());
    d->btnCopy->setEnabled(oneSelected && aFilterIsSelected);
    d->btnRename->setEnabled(oneSelected && aFilterIsSelected);
    d->btnDelete->setEnabled(aFilterIsSelected);
    if (aFilterIsSelected) {
        d->listWidget->scrollToItem(d->listWidget->currentItem());
    }
}

void QyFilterListBox::slotSelected(int aIdx)
{
    MailFilter *filter = aIdx >= 0 && aIdx < d->listWidget->count() ? d->itemAt(aIdx)->filter() : nullptr;
    if (filter) {
        Q_EMIT filterSelected(filter);
    } else {
        Q_EMIT resetWidgets();
    }
    enableControls();
}

void QyFilterListBox::slotSelectionChanged()
{
    if (d->listWidget->selectedItems().size() > 1) {
        Q_EMIT resetWidgets();
    }
    enableControls();
}

void QyFilterListBox::insertFilter(MailFilter *aFilter)
{
    const int row = d->listWidget->currentRow();
    auto *item = new QListWidgetFilterItem(aFilter->pattern()->name());
    item->setFilter(aFilter);
    // The list's own signals would load filters half-way; the new row is
    // announced once it stands where it belongs.
    {
        const QSignalBlocker blocker(d->listWidget);
        if (row < 0) {
            d->listWidget->addItem(item);
        } else {
            d->listWidget->insertItem(row, item);
        }
        d->listWidget->clearSelection();
        d->listWidget->setCurrentItem(item);
    }
    slotSelected(d->listWidget->row(item));
    Q_EMIT filterCreated();
    Q_EMIT filterOrderAltered();
}

void QyFilterListBox::slotNew()
{
    QListWidgetItem *item = d->listWidget->currentItem();
    if (item && item->isHidden()) {
        return;
    }
    insertFilter(new MailFilter());
    enableControls();
}

void QyFilterListBox::slotCopy()
{
    QListWidgetFilterItem *item = d->currentItem();
    if (!itemIsValid(item)) {
        return;
    }
    Q_EMIT applyWidgets();
    auto *copy = new MailFilter(*item->filter());
    copy->generateRandomIdentifier();
    copy->setShortcut(QKeySequence());
    insertFilter(copy);
    enableControls();
}

void QyFilterListBox::createFilter(const QByteArray &field, const QString &value)
{
    SearchRule::Ptr rule = SearchRule::createInstance(field, SearchRule::FuncContains, value);
    auto *filter = new MailFilter();
    filter->pattern()->append(rule);
    filter->pattern()->setName(QStringLiteral("<%1>: %2").arg(QString::fromLatin1(field), value));
    if (const FilterActionDesc *desc = FilterManager::filterActionDict()->value(QStringLiteral("transfer"))) {
        if (FilterAction *action = desc->create()) {
            filter->actions()->append(action);
        }
    }
    insertFilter(filter);
    enableControls();
}

void QyFilterListBox::appendFilter(MailFilter *filter)
{
    auto *item = new QListWidgetFilterItem(filter->name(), d->listWidget);
    item->setFilter(filter);
    Q_EMIT filterCreated();
}

QList<QListWidgetFilterItem *> QyFilterListBox::selectedFilterItems() const
{
    QList<QListWidgetFilterItem *> result;
    for (int row = 0; row < d->listWidget->count(); ++row) {
        QListWidgetItem *item = d->listWidget->item(row);
        if (item->isSelected() && !item->isHidden()) {
            result.append(static_cast<QListWidgetFilterItem *>(item));
        }
    }
    return result;
}

void QyFilterListBox::slotDelete()
{
    if (!itemIsValid(d->listWidget->currentItem())) {
        return;
    }
    // Only what the user sees goes: rows hidden by the search line stay, and
    // the question names or counts exactly the rows that will be deleted.
    const QList<QListWidgetFilterItem *> doomed = selectedFilterItems();
    if (doomed.isEmpty()) {
        return;
    }
    QString text;
    QString title;
    if (doomed.size() == 1) {
        text = zvTr("Do you want to remove the filter \"%1\"?", doomed.constFirst()->filter()->pattern()->name());
        title = zvTrc("@title:window", "Remove Filter");
    } else {
        text = zvTr("Do you want to remove selected filters?");
        title = zvTrc("@title:window", "Remove Filters");
    }
    if (ZvMessageBox::questionTwoActions(this, text, title, ZvStandardGuiItem::remove(), ZvStandardGuiItem::cancel(), QString(), ZvMessageBox::Notify)
        == ZvMessageBox::SecondaryAction) {
        return;
    }

    const int oIdxSelItem = d->listWidget->currentRow();
    // The editor lets go of the current filter while it still exists.
    Q_EMIT resetWidgets();

    QList<MailFilter *> deletedFilters;
    {
        const QSignalBlocker blocker(d->listWidget);
        for (QListWidgetFilterItem *item : doomed) {
            deletedFilters.append(item->filter());
            delete d->listWidget->takeItem(d->listWidget->row(item));
        }
        const int count = d->listWidget->count();
        if (oIdxSelItem < count) {
            d->listWidget->setCurrentRow(oIdxSelItem);
        } else if (count > 0) {
            d->listWidget->setCurrentRow(count - 1);
        }
    }
    slotSelected(d->listWidget->currentRow());
    enableControls();
    Q_EMIT filterRemoved(deletedFilters);
}

void QyFilterListBox::slotRename()
{
    QListWidgetFilterItem *item = d->currentItem();
    if (!itemIsValid(item)) {
        return;
    }
    MailFilter *filter = item->filter();
    bool okPressed = false;
    const QString newName = ZvInputDialog::getText(window(), zvTr("Rename Filter"),
                                                   zvTr("Rename filter \"%1\" to:\n(leave the field empty for automatic naming)", filter->pattern()->name()),
                                                   QLineEdit::Normal, filter->pattern()->name(), &okPressed);
    if (!okPressed) {
        return;
    }
    if (newName.isEmpty()) {
        filter->pattern()->setName(QStringLiteral("<>"));
        filter->setAutoNaming(true);
    } else {
        filter->pattern()->setName(newName);
        filter->setAutoNaming(false);
    }
    slotUpdateFilterName();
    Q_EMIT filterUpdated(filter);
}

void QyFilterListBox::slotUpdateFilterName()
{
    QListWidgetFilterItem *item = d->currentItem();
    if (!item || !item->filter()) {
        logNoFilterSelected();
        return;
    }
    MailFilter *filter = item->filter();
    SearchPattern *pattern = filter->pattern();
    QString name = pattern->name();
    const QString shown = item->text();
    if (name.trimmed().isEmpty()) {
        filter->setAutoNaming(true);
    }
    if (filter->isAutoNaming()) {
        name = autoName(pattern);
        pattern->setName(name);
    }
    if (name != shown) {
        filter->setToolbarName(name);
        const QSignalBlocker blocker(d->listWidget);
        item->setText(name);
    }
}

void QyFilterListBox::slotFilterEnabledChanged(QListWidgetItem *item)
{
    if (!item) {
        logNoFilterSelected();
        return;
    }
    MailFilter *filter = static_cast<QListWidgetFilterItem *>(item)->filter();
    if (!filter) {
        return;
    }
    filter->setEnabled(item->checkState() == Qt::Checked);
    Q_EMIT filterUpdated(filter);
}

void QyFilterListBox::slotRowsMoved(const QModelIndex &, int, int, const QModelIndex &, int)
{
    enableControls();
    Q_EMIT filterOrderAltered();
}

namespace
{
// Moves rows without letting the list announce half-way states; the current
// row and the selection follow the moved items.
class MoveGuard
{
public:
    explicit MoveGuard(QListWidget *list)
        : m_list(list)
        , m_current(list->currentItem())
        , m_blocker(list)
    {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->isSelected()) {
                m_selected.append(list->item(row));
            }
        }
    }
    ~MoveGuard()
    {
        if (m_current && m_list->row(m_current) >= 0) {
            m_list->setCurrentItem(m_current, QItemSelectionModel::NoUpdate);
        }
        m_list->clearSelection();
        for (QListWidgetItem *item : std::as_const(m_selected)) {
            item->setSelected(true);
        }
    }
    MoveGuard(const MoveGuard &) = delete;
    MoveGuard &operator=(const MoveGuard &) = delete;

    void move(QListWidgetItem *item, int to)
    {
        m_list->takeItem(m_list->row(item));
        m_list->insertItem(to, item);
    }

private:
    QListWidget *m_list;
    QListWidgetItem *m_current;
    QList<QListWidgetItem *> m_selected;
    QSignalBlocker m_blocker;
};
}

void QyFilterListBox::slotUp()
{
    moveSelectedFilters(MoveUp);
}

void QyFilterListBox::slotDown()
{
    moveSelectedFilters(MoveDown);
}

void QyFilterListBox::slotTop()
{
    moveSelectedFilters(MoveTop);
}

void QyFilterListBox::slotBottom()
{
    moveSelectedFilters(MoveBottom);
}

void QyFilterListBox::moveSelectedFilters(MoveKind kind)
{
    const QList<QListWidgetFilterItem *> items = selectedFilterItems();
    if (items.isEmpty()) {
        return;
    }
    const bool upwards = kind == MoveUp || kind == MoveTop;
    const int count = d->listWidget->count();
    if (items.size() == 1 && upwards && d->listWidget->currentRow() == 0) {
        qCDebug(TRAVIK_LOG) << "Called while the _topmost_ filter is selected, ignoring.";
        return;
    }
    if (items.size() == 1 && !upwards && d->listWidget->currentRow() == count - 1) {
        qCDebug(TRAVIK_LOG) << "Called while the _last_ filter is selected, ignoring.";
        return;
    }
    // Rows already in the compact block at the top (or bottom) stay; the
    // others move towards it and keep their order.
    bool moved = false;
    {
        MoveGuard guard(d->listWidget);
        for (int k = 0; k < items.size(); ++k) {
            QListWidgetFilterItem *item = upwards ? items.at(k) : items.at(items.size() - 1 - k);
            const int row = d->listWidget->row(item);
            const int blockRow = upwards ? k : count - 1 - k;
            if (row == blockRow) {
                continue;
            }
            switch (kind) {
            case MoveUp:
                guard.move(d->listWidget->item(row - 1), row);
                break;
            case MoveDown:
                guard.move(d->listWidget->item(row + 1), row);
                break;
            case MoveTop:
            case MoveBottom:
                guard.move(item, blockRow);
                break;
            }
            moved = true;
        }
    }
    if (moved) {
        enableControls();
        Q_EMIT filterOrderAltered();
    }
}

void QyFilterListBox::loadFilterList(bool createDummyFilter)
{
    setEnabled(false);
    Q_EMIT resetWidgets();
    {
        const QSignalBlocker blocker(this);
        // The search line looks at the list once it is full, not once per
        // row; and each row is complete before it joins the list, so that
        // the list announces its insertion and nothing else.
        d->searchListWidget->setListWidget(nullptr);
        d->listWidget->clear();
        // The rows are measured as the list shows them: a style sheet's
        // rules for them hold once the list is polished, which showing it
        // would do only after they had been laid out.
        d->listWidget->ensurePolished();
        const QList<MailFilter *> filters = FilterManager::instance()->filters();
        for (const MailFilter *filter : filters) {
            auto *item = new QListWidgetFilterItem(filter->pattern()->name());
            item->setFilter(new MailFilter(*filter));
            d->listWidget->addItem(item);
        }
        d->searchListWidget->setListWidget(d->listWidget);
    }
    setEnabled(true);
    if (d->listWidget->count() > 0) {
        {
            const QSignalBlocker blocker(d->listWidget);
            d->listWidget->setCurrentRow(0);
        }
        slotSelected(0);
    } else if (createDummyFilter) {
        slotNew();
    }
    enableControls();
}

QStringList QyFilterListBox::selectedFilterIds(int &requiredPart, const QString &resource) const
{
    requiredPart = SearchRule::EnvelopePart;
    QStringList ids;
    for (int row = 0; row < d->listWidget->count(); ++row) {
        QListWidgetFilterItem *item = d->itemAt(row);
        MailFilter *filter = item->filter();
        if (!item->isSelected() || item->isHidden() || !filter || filter->isEmpty()) {
            continue;
        }
        ids.append(filter->identifier());
        requiredPart = qMax(requiredPart, int(filter->requiredPart(resource)));
    }
    return ids;
}

QStringList QyFilterListBox::filterIds() const
{
    QStringList ids;
    for (int row = 0; row < d->listWidget->count(); ++row) {
        if (const MailFilter *filter = d->itemAt(row)->filter()) {
            ids.append(filter->identifier());
        }
    }
    return ids;
}

bool QyFilterListBox::slotApplied()
{
    return applyFilterChanges(false);
}

bool QyFilterListBox::slotAccepted()
{
    return applyFilterChanges(true);
}

bool QyFilterListBox::applyFilterChanges(bool closeAfterSaving)
{
    // The editor shows the current filter again once its edits are taken
    // in. OK closes the dialog after saving, so there it is shown again only
    // when the save is called off and the dialog stays: rebuilding its rows
    // for a dialog about to close is work the user waits for.
    const int current = d->listWidget->currentRow();
    if (current >= 0) {
        Q_EMIT applyWidgets();
        if (!closeAfterSaving) {
            slotSelected(current);
        }
    }
    bool wasCanceled = false;
    const QList<MailFilter *> newFilters = filtersForSaving(closeAfterSaving, wasCanceled);
    if (wasCanceled) {
        qDeleteAll(newFilters);
        if (closeAfterSaving && current >= 0) {
            slotSelected(current);
        }
        return false;
    }
    FilterManager::instance()->setFilters(newFilters);
    return true;
}

QList<MailFilter *> QyFilterListBox::filtersForSaving(bool closeAfterSaving, bool &wasCanceled)
{
    Q_EMIT applyWidgets();
    QList<MailFilter *> filters;
    QList<InvalidFilterInfo> invalidFilters;
    for (int row = 0; row < d->listWidget->count(); ++row) {
        const MailFilter *source = d->itemAt(row)->filter();
        if (!source) {
            continue;
        }
        if (MailFilter *copy = purifiedCopy(*source, invalidFilters)) {
            filters.append(copy);
        }
    }
    if (!confirmLeavingOut(invalidFilters)) {
        if (closeAfterSaving) {
            Q_EMIT abortClosing();
        }
        wasCanceled = true;
    }
    return filters;
}

bool QyFilterListBox::saveForClosing()
{
    // Copying every filter for the manager, and then deleting the rows'
    // filters with the closing dialog, was most of what a user with many
    // filters waited for at OK; the copies only repeat the rows' filters
    // whenever purifying has nothing to drop.
    const int current = d->listWidget->currentRow();
    Q_EMIT applyWidgets();
    struct Kept {
        QListWidgetFilterItem *item;
        MailFilter *copy; // null: the row's own filter is stored
    };
    QList<Kept> kept;
    kept.reserve(d->listWidget->count());
    QList<InvalidFilterInfo> invalidFilters;
    for (int row = 0; row < d->listWidget->count(); ++row) {
        QListWidgetFilterItem *item = d->itemAt(row);
        const MailFilter *source = item->filter();
        if (!source) {
            continue;
        }
        if (purifiesToItself(*source)) {
            kept.append({item, nullptr});
            continue;
        }
        if (MailFilter *copy = purifiedCopy(*source, invalidFilters)) {
            kept.append({item, copy});
        }
    }
    if (!confirmLeavingOut(invalidFilters)) {
        Q_EMIT abortClosing();
        for (const Kept &filter : std::as_const(kept)) {
            delete filter.copy;
        }
        if (current >= 0) {
            slotSelected(current);
        }
        return false;
    }
    // The editor lets go of the filter it shows before that filter changes
    // hands.
    Q_EMIT resetWidgets();
    QList<MailFilter *> filters;
    filters.reserve(kept.size());
    for (const Kept &filter : std::as_const(kept)) {
        if (filter.copy) {
            filters.append(filter.copy);
            continue;
        }
        MailFilter *own = filter.item->takeFilter();
        // What a copy holds: the toolbar name it shows.
        own->setToolbarName(own->toolbarName());
        filters.append(own);
    }
    FilterManager::instance()->setFilters(filters);
    return true;
}
