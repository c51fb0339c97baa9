/*
 * Adjusts the style option of a collection row before it is painted: the base delegate fills in
 * text and font, then the unread count of the row's collection decides on bold type and a suffix.
 * The setters only store flags and request no repaint, so a change shows when the view next paints
 * the row.
 */
#include "ombrelwidgets/collectionstatisticsdelegate.h"

#include "ombrel/collection.h"
#include "ombrel/entitytreemodel.h"

#include <QAbstractItemView>
#include <QTreeView>

Ombrel::CollectionStatisticsDelegate::CollectionStatisticsDelegate(QAbstractItemView *parent)
    : QStyledItemDelegate(parent)
{
}

Ombrel::CollectionStatisticsDelegate::CollectionStatisticsDelegate(QTreeView *parent)
    : QStyledItemDelegate(parent)
{
}

Ombrel::CollectionStatisticsDelegate::~CollectionStatisticsDelegate() = default;

void Ombrel::CollectionStatisticsDelegate::setUnreadCountShown(bool enable)
{
    m_unreadCountShown = enable;
}

bool Ombrel::CollectionStatisticsDelegate::unreadCountShown() const
{
    return m_unreadCountShown;
}

void Ombrel::CollectionStatisticsDelegate::setProgressAnimationEnabled(bool enable)
{
    m_animation = enable;
}

bool Ombrel::CollectionStatisticsDelegate::progressAnimationEnabled() const
{
    return m_animation;
}

void Ombrel::CollectionStatisticsDelegate::updatePalette()
{
    // A parent that is not an item view is skipped.
    if (auto *view = qobject_cast<QAbstractItemView *>(parent())) {
        view->viewport()->update();
    }
}

void Ombrel::CollectionStatisticsDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // Has to run first: it sets the text and font from the model, which the lines below extend.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != 0) {
        return;
    }
    const auto collection = index.data(EntityTreeModel::CollectionRole).value<Collection>();
    const qint64 unread = collection.statistics().unreadCount();
    // With 12 unread, "Lists" turns bold and, if counts are shown, reads "Lists (12)"; at zero or
    // below the row stays as the base class made it.
    if (unread > 0) {
        option->font.setBold(true);
        if (m_unreadCountShown) {
            option->text = option->text + QStringLiteral(" (%1)").arg(unread);
        }
    }
}
