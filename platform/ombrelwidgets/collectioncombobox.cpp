/*
 * Offers the stored collections that pass a rights and a MIME type filter. Each entry carries only
 * the collection id as data, and currentCollection() looks the collection up in the store again.
 * refresh() rebuilds the list on construction and after each filter change.
 */
#include "ombrelwidgets/collectioncombobox.h"

#include "ombrel/store.h"

namespace Ombrel
{
CollectionComboBox::CollectionComboBox(QWidget *parent)
    : QComboBox(parent)
{
    refresh();
}

CollectionComboBox::~CollectionComboBox() = default;

void CollectionComboBox::setMimeTypeFilter(const QStringList &mimeTypes)
{
    m_mimeTypes = mimeTypes;
    refresh();
}

QStringList CollectionComboBox::mimeTypeFilter() const
{
    return m_mimeTypes;
}

void CollectionComboBox::setAccessRightsFilter(Collection::Rights rights)
{
    m_rights = rights;
    refresh();
}

Collection::Rights CollectionComboBox::accessRightsFilter() const
{
    return m_rights;
}

void CollectionComboBox::setDefaultCollection(const Collection &collection)
{
    m_defaultCollection = collection.id();
    // findData() gives -1 for a collection that is not listed, which clears the selection. The id
    // is kept for the next refresh().
    setCurrentIndex(findData(m_defaultCollection));
}

Collection CollectionComboBox::currentCollection() const
{
    const QVariant id = currentData();
    if (!id.isValid()) {
        return Collection();
    }
    return Store::instance()->collection(id.toLongLong());
}

void CollectionComboBox::refresh()
{
    // Keeps the index changes of clearing and refilling from reaching listeners, the final
    // selection included.
    const QSignalBlocker blocker(this);
    clear();
    const Collection::List collections = Store::instance()->collections();
    for (const Collection &collection : collections) {
        // Every wanted right must be present; one of two is not enough.
        if ((collection.rights() & m_rights) != m_rights) {
            continue;
        }
        // An empty filter admits every type; otherwise one matching type suffices.
        bool matches = m_mimeTypes.isEmpty();
        for (const QString &mimeType : std::as_const(m_mimeTypes)) {
            matches = matches || collection.contentMimeTypes().contains(mimeType);
        }
        if (matches) {
            addItem(collection.displayName(), collection.id());
        }
    }
    // The user's choice is not kept: the selection returns to the default collection.
    setCurrentIndex(findData(m_defaultCollection));
}
}
