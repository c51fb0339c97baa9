#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include "ombrel/collection.h"

#include <QComboBox>
#include <QStringList>

namespace Ombrel
{
// A combo box of the store's collections that hold one of the given content
// MIME types and grant the given rights. The list is read from the store when
// a filter changes and when refresh() is called.
class OMBRELWIDGETS_EXPORT CollectionComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CollectionComboBox(QWidget *parent = nullptr);
    ~CollectionComboBox() override;

    void setMimeTypeFilter(const QStringList &mimeTypes);
    QStringList mimeTypeFilter() const;
    void setAccessRightsFilter(Collection::Rights rights);
    Collection::Rights accessRightsFilter() const;

    // The collection made current whenever the list is filled; it need not
    // be listed (then nothing is current).
    void setDefaultCollection(const Collection &collection);
    // The current collection; invalid when nothing is current.
    Collection currentCollection() const;

    void refresh();

private:
    QStringList m_mimeTypes;
    Collection::Rights m_rights;
    Collection::Id m_defaultCollection = -1;
};
}
