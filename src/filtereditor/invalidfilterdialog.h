#pragma once

#include "travik_export.h"

#include "zvwidgets/zvmessagewidget.h"
#include "zvwidgets/zvwidgetitemdelegate.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QListView>
#include <QString>

#include <memory>

namespace Travik
{
/**
 * One filter refused before the editor saves: its name and why it is
 * invalid (possibly empty).
 */
class TRAVIK_EXPORT InvalidFilterInfo
{
public:
    InvalidFilterInfo() = default;
    InvalidFilterInfo(const QString &name, const QString &information);

    QString name() const;
    QString information() const;
    void setName(const QString &name);
    void setInformation(const QString &information);

    bool operator==(const InvalidFilterInfo &other) const;

private:
    QString mName;
    QString mInformation;
};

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

Q_SIGNALS:
    void showDetails(const QString &details);

protected:
    QList<QWidget *> createItemWidgets(const QModelIndex &index) const override;
    void updateItemWidgets(const QList<QWidget *> &widgets, const QStyleOptionViewItem &option,
                           const QPersistentModelIndex &index) const override;

private:
    void slotShowDetails();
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

/**
 * The explanation above the list of refused filters.
 */
class TRAVIK_EXPORT InvalidFilterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InvalidFilterWidget(QWidget *parent = nullptr);
    ~InvalidFilterWidget() override;

    void setInvalidFilters(const QList<InvalidFilterInfo> &lst);

Q_SIGNALS:
    void showDetails(const QString &details);
    void hideInformationWidget();

private:
    InvalidFilterListView *mInvalidFilterListWidget = nullptr;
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

/**
 * Reports the filters that a save would drop. "Discard" (accept) lets the
 * save go on without them; Cancel stops it. Keeps its size.
 */
class TRAVIK_EXPORT InvalidFilterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InvalidFilterDialog(QWidget *parent = nullptr);
    ~InvalidFilterDialog() override;

    void setInvalidFilters(const QList<InvalidFilterInfo> &lst);

private:
    InvalidFilterWidget *mInvalidFilterWidget = nullptr;
    InvalidFilterInfoWidget *mInvalidFilterInfoWidget = nullptr;
};
}
