#include "zvwidgets/zvlistwidgetsearchline.h"

#include <QAbstractItemModel>
#include <QListWidget>

ZvListWidgetSearchLine::ZvListWidgetSearchLine(QWidget *parent, QListWidget *listWidget)
    : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &ZvListWidgetSearchLine::updateSearch);
    setListWidget(listWidget);
}

ZvListWidgetSearchLine::~ZvListWidgetSearchLine() = default;

QListWidget *ZvListWidgetSearchLine::listWidget() const
{
    return m_listWidget;
}

void ZvListWidgetSearchLine::setListWidget(QListWidget *listWidget)
{
    disconnect(m_rowsInserted);
    m_listWidget = listWidget;
    if (m_listWidget) {
        m_rowsInserted = connect(m_listWidget->model(), &QAbstractItemModel::rowsInserted, this, &ZvListWidgetSearchLine::queueSearch);
    }
    updateSearch();
}

void ZvListWidgetSearchLine::queueSearch()
{
    // Later: a QListWidget announces a new row before its text is set. And
    // once for all the rows added before the event loop turns, so that a
    // list filled row by row is not filtered again for every row.
    if (m_searchQueued) {
        return;
    }
    m_searchQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_searchQueued = false;
            updateSearch();
        },
        Qt::QueuedConnection);
}

bool ZvListWidgetSearchLine::itemMatches(const QListWidgetItem *item, const QString &search) const
{
    return search.isEmpty() || item->text().contains(search, Qt::CaseInsensitive);
}

void ZvListWidgetSearchLine::updateSearch()
{
    if (!m_listWidget) {
        return;
    }
    const QString search = text();
    for (int row = 0; row < m_listWidget->count(); ++row) {
        QListWidgetItem *item = m_listWidget->item(row);
        item->setHidden(!itemMatches(item, search));
    }
}
