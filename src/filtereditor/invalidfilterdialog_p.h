#pragma once

// The parts of the invalid-filter dialog: its list model, the delegate of
// its rows, the list view and the inline explanation. Private to the
// library; the tests reach them.

#include "filtereditor/invalidfilterdialog.h"
#include "travik_tests_export_p.h"

#include "zvwidgets/zvmessagewidget.h"
#include "zvwidgets/zvwidgetitemdelegate.h"

#include <QAbstractListModel>
#include <QListView>

namespace Travik
{
// The refused filters as a flat list: the name in the display role, the
// explanation in InformationRole.
class TRAVIK_TESTS_EXPORT InvalidFilterListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum InvalidFilterRoles {
        InformationRole = Qt::UserRole + 1,
    };

    explicit InvalidFilterListModel(QObject *parent = nullptr);
    ~InvalidFilterListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    QList<InvalidFilterInfo> mInvalidFilterItems;
};

// Each row: the name and a help button that asks for the explanation.
class TRAVIK_TESTS_EXPORT InvalidFilterListItemDelegate : public ZvWidgetItemDelegate
{
    Q_OBJECT
public:
    explicit InvalidFilterListItemDelegate(QAbstractItemView *itemView, QObject *parent = nullptr);
    ~InvalidFilterListItemDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The list's names changed: where a long name is elided is chosen anew.
    void forgetElision();

Q_SIGNALS:
    void showDetails(const QString &details);

protected:
    QList<QWidget *> createItemWidgets(const QModelIndex &index) const override;
    void updateItemWidgets(const QList<QWidget *> &widgets, const QStyleOptionViewItem &option,
                           const QPersistentModelIndex &index) const override;

private:
    void slotShowDetails();
    Qt::TextElideMode elideModeFor(const QFontMetrics &metrics, int width) const;

    // The elision chosen for the list's names at a width, until they change.
    mutable int mElisionWidth = -1;
    mutable Qt::TextElideMode mElision = Qt::ElideMiddle;
};

class TRAVIK_TESTS_EXPORT InvalidFilterListView : public QListView
{
    Q_OBJECT
public:
    explicit InvalidFilterListView(QWidget *parent = nullptr);
    ~InvalidFilterListView() override;

    void setInvalidFilters(const QList<InvalidFilterInfo> &lst);

Q_SIGNALS:
    void showDetails(const QString &details);
    void hideInformationWidget();

private:
    InvalidFilterListModel *mInvalidFilterModel = nullptr;
};

// The inline message that shows why one filter is invalid.
class TRAVIK_TESTS_EXPORT InvalidFilterInfoWidget : public ZvMessageWidget
{
    Q_OBJECT
public:
    explicit InvalidFilterInfoWidget(QWidget *parent = nullptr);
    ~InvalidFilterInfoWidget() override;

public Q_SLOTS:
    void slotShowDetails(const QString &details);
};

}
