#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QLineEdit>

class QListWidget;
class QListWidgetItem;

// A line edit that hides the rows of a list widget whose text does not hold
// what was typed (ignoring case). Rows added later are filtered too. Hiding
// is all it does: rows keep their order, check state and data.
class ZVWIDGETS_EXPORT ZvListWidgetSearchLine : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZvListWidgetSearchLine(QWidget *parent = nullptr, QListWidget *listWidget = nullptr);
    ~ZvListWidgetSearchLine() override;

    QListWidget *listWidget() const;
    void setListWidget(QListWidget *listWidget);

    // Applies the current text again, e.g. after rows changed their text.
    void updateSearch();

private:
    bool itemMatches(const QListWidgetItem *item, const QString &search) const;
    void queueSearch();

    QListWidget *m_listWidget = nullptr;
    QMetaObject::Connection m_rowsInserted;
    bool m_searchQueued = false;
};
