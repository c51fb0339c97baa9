#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QAbstractItemDelegate>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyleOptionViewItem>

class QAbstractItemView;

// A delegate that gives every row of a flat list view its own widgets
// (labels, buttons). Subclasses make a row's widgets in createItemWidgets()
// and place and fill them in updateItemWidgets(), in coordinates relative to
// the row's rectangle. The widgets live in the view's viewport and are
// deleted with their row.
class ZVWIDGETS_EXPORT ZvWidgetItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit ZvWidgetItemDelegate(QAbstractItemView *itemView, QObject *parent = nullptr);
    ~ZvWidgetItemDelegate() override;

    QAbstractItemView *itemView() const;
    // The row whose widget was last pressed or focused.
    QPersistentModelIndex focusedIndex() const;
    // The widgets of a row (empty before the view laid them out).
    QList<QWidget *> itemWidgets(const QModelIndex &index) const;

protected:
    // New widgets for the row, without parent.
    virtual QList<QWidget *> createItemWidgets(const QModelIndex &index) const = 0;
    virtual void updateItemWidgets(const QList<QWidget *> &widgets, const QStyleOptionViewItem &option,
                                   const QPersistentModelIndex &index) const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleLayout();
    void layoutWidgets();

    QPointer<QAbstractItemView> m_view;
    // Compared with the watched object only: a view being destroyed still
    // sends its viewport's events here.
    QPointer<QWidget> m_viewport;
    QHash<QPersistentModelIndex, QList<QPointer<QWidget>>> m_widgets;
    QPersistentModelIndex m_focused;
    bool m_layoutScheduled = false;
};
