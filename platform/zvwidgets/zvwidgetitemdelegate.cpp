/*
 * Keeps a set of real widgets over each row of an item view and moves them along with the rows.
 * Events on the viewport queue a layout pass, which drops the widgets of removed rows, creates
 * those of new rows and lets the subclass update and place them all. Events on the row widgets
 * record which row was last used. The hash from persistent index to widgets ties these steps
 * together, so entries follow their rows when the model shifts them.
 */
#include "zvwidgets/zvwidgetitemdelegate.h"

#include <QAbstractItemView>
#include <QListView>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

ZvWidgetItemDelegate::ZvWidgetItemDelegate(QAbstractItemView *itemView, QObject *parent)
    : QAbstractItemDelegate(parent)
    , m_view(itemView)
{
    if (itemView) {
        m_viewport = itemView->viewport();
        m_viewport->installEventFilter(this);
    }
}

ZvWidgetItemDelegate::~ZvWidgetItemDelegate()
{
    // The viewport is the widgets' parent and may have deleted them already; their QPointers are
    // then null, and deleting null does nothing.
    for (const QList<QPointer<QWidget>> &widgets : std::as_const(m_widgets)) {
        for (const QPointer<QWidget> &widget : widgets) {
            delete widget.data();
        }
    }
}

QAbstractItemView *ZvWidgetItemDelegate::itemView() const
{
    return m_view;
}

QPersistentModelIndex ZvWidgetItemDelegate::focusedIndex() const
{
    return m_focused;
}

QList<QWidget *> ZvWidgetItemDelegate::itemWidgets(const QModelIndex &index) const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &widget : m_widgets.value(QPersistentModelIndex(index))) {
        result.append(widget.data());
    }
    return result;
}

bool ZvWidgetItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport.data()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Paint:
        case QEvent::LayoutRequest:
            scheduleLayout();
            break;
        default:
            break;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::KeyPress:
        for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
            for (const QPointer<QWidget> &widget : it.value()) {
                if (widget == watched) {
                    // A filter sees the event before the widget does, so focusedIndex() is already
                    // right when a button's clicked signal follows.
                    m_focused = it.key();
                }
            }
        }
        break;
    default:
        break;
    }
    return false;
}

void ZvWidgetItemDelegate::scheduleLayout()
{
    if (m_layoutScheduled) {
        return;
    }
    // Several events before the next turn of the event loop share one queued pass.
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(this, &ZvWidgetItemDelegate::layoutWidgets, Qt::QueuedConnection);
}

void ZvWidgetItemDelegate::layoutWidgets()
{
    // Cleared first, so that an event raised during this pass can queue another one.
    m_layoutScheduled = false;
    if (!m_view || !m_view->model()) {
        return;
    }
    QAbstractItemModel *model = m_view->model();
    // Rows that went away take their widgets with them.
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
        if (!it.key().isValid()) {
            for (const QPointer<QWidget> &widget : std::as_const(it.value())) {
                delete widget.data();
            }
            it = m_widgets.erase(it);
        } else {
            ++it;
        }
    }
    const int rows = model->rowCount(m_view->rootIndex());
    for (int row = 0; row < rows; ++row) {
        const QPersistentModelIndex index(model->index(row, 0, m_view->rootIndex()));
        QList<QPointer<QWidget>> &widgets = m_widgets[index];
        // A row for which createItemWidgets() returned nothing is asked again in each pass.
        if (widgets.isEmpty()) {
            const QList<QWidget *> created = createItemWidgets(index);
            for (QWidget *widget : created) {
                widget->setParent(m_view->viewport());
                widget->installEventFilter(this);
                widgets.append(widget);
            }
        }
        QStyleOptionViewItem option;
        option.initFrom(m_view);
        option.rect = m_view->visualRect(index);
        QList<QWidget *> plain;
        for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
            plain.append(widget.data());
        }
        updateItemWidgets(plain, option, index);
        // Subclasses place the widgets within the row; move them into it.
        for (QWidget *widget : std::as_const(plain)) {
            if (!widget) {
                continue;
            }
            // The offset is added to the present position, so updateItemWidgets() must place each
            // widget afresh in every pass. A widget put at x 10 in a row starting at y 60 lands at
            // (10, 60); left alone, it would drift by 60 again next time.
            widget->move(widget->pos() + option.rect.topLeft());
            const auto *list = qobject_cast<QListView *>(m_view.data());
            widget->setVisible(option.rect.isValid() && !(list && list->isRowHidden(row)));
        }
    }
}
