#pragma once

#include "zvpim/zvpim_export.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace ZvPIM
{

// A column of rows of one kind, at least widgetsMinimum() and at most
// widgetsMaximum() of them. Rows are made by createWidget() and blanked by
// clearWidget() when the lister keeps them for reuse; both are hooks for the
// subclass. The constructor makes no row (a base constructor cannot reach the
// subclass's hooks): call slotClear() or setNumberOfShownWidgetsTo() once the
// subclass is built.
class ZVPIM_EXPORT ZvWidgetLister : public QWidget
{
    Q_OBJECT
public:
    // With fewerMoreButton the lister shows "More", "Fewer" and "Clear"
    // buttons below its rows; without, rows come and go only through the
    // calls below.
    explicit ZvWidgetLister(bool fewerMoreButton, int minWidgets = 1, int maxWidgets = 8, QWidget *parent = nullptr);
    ~ZvWidgetLister() override;

    // The rows in display order.
    QList<QWidget *> widgets() const;
    int widgetsMinimum() const;
    int widgetsMaximum() const;

    // Afterwards exactly count rows are shown (bounded by minimum and maximum);
    // rows are added at or removed from the end.
    void setNumberOfShownWidgetsTo(int count);
    // Inserts widget (or, when null, a new row from createWidget()) after
    // currentWidget (at the end when currentWidget is not a row). Nothing
    // happens at the maximum; a given widget is then deleted.
    void addWidgetAfterThisWidget(QWidget *currentWidget, QWidget *widget = nullptr);
    // Removes the row unless the minimum is reached.
    void removeWidget(QWidget *widget);

public Q_SLOTS:
    // One row more at the end.
    virtual void slotMore();
    // The last row removed.
    virtual void slotFewer();
    // Back to the minimum number of rows (at least one); the rows that stay
    // are blanked through clearWidget().
    virtual void slotClear();

Q_SIGNALS:
    void widgetAdded(QWidget *widget);
    void widgetRemoved();
    void clearWidgets();

protected:
    // Adds widget (a new row when null) at the end.
    virtual void addWidgetAtEnd(QWidget *widget = nullptr);
    virtual void removeLastWidget();
    // Blanks a row that is kept for reuse. The base does nothing.
    virtual void clearWidget(QWidget *widget);
    // Makes a new row with the given parent. The base makes an empty QWidget.
    virtual QWidget *createWidget(QWidget *parent);

private:
    void insertRow(int position, QWidget *widget);
    void takeRow(QWidget *widget);
    void updateButtons();

    QList<QWidget *> m_rows;
    int m_minimum;
    int m_maximum;
    QVBoxLayout *m_rowLayout = nullptr;
    QWidget *m_buttonBox = nullptr;
    QPushButton *m_moreButton = nullptr;
    QPushButton *m_fewerButton = nullptr;
    QPushButton *m_clearButton = nullptr;
};

} // namespace ZvPIM
