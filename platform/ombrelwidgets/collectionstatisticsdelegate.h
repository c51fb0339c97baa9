#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include <QStyledItemDelegate>

class QAbstractItemView;
class QTreeView;

namespace Ombrel
{
// Draws collection rows: a collection with unread messages in bold, and, when
// unread counts are shown in the name column, the count after the name
// ("Inbox (3)"). The progress animation flag is kept; no animation is drawn.
class OMBRELWIDGETS_EXPORT CollectionStatisticsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CollectionStatisticsDelegate(QAbstractItemView *parent);
    explicit CollectionStatisticsDelegate(QTreeView *parent);
    ~CollectionStatisticsDelegate() override;

    void setUnreadCountShown(bool enable);
    bool unreadCountShown() const;
    void setProgressAnimationEnabled(bool enable);
    bool progressAnimationEnabled() const;
    // Re-reads the colours of the application palette.
    void updatePalette();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool m_unreadCountShown = false;
    bool m_animation = false;
};
}
